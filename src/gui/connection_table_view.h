#pragma once
// A connection table's grid (SG_NAG, tab_WB, SG_DEFAULT): every cell of the table, the title row
// and the fixed leftmost columns drawn as fixed and not editable. A character typed into the grid
// (also into a cell's editor) sets the table's change flag by the key-press rule. In the header
// and statement tables Tab moves between cells; in the substitution table it leaves the grid.
#include "mapping/connection_table.h"

#include <QTableView>

namespace jpkwb {
class ConnectionTableModel;
class ConnectionTables;
} // namespace jpkwb

namespace jpkwb::gui {

class ConnectionTableView : public QTableView {
    Q_OBJECT
public:
    ConnectionTableView(ConnectionTables& tables, TableKind kind, QWidget* parent = nullptr);
    ConnectionTableModel& tableModel() const { return *m_model; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void noteTyped(const QString& text);
    ConnectionTableModel* m_model;
};

} // namespace jpkwb::gui
