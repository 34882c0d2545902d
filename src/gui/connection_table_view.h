#pragma once
// A connection table's grid (SG_NAG, tab_WB, SG_DEFAULT): every cell of the table, the title row
// and the fixed leftmost columns drawn as fixed and not editable. A character typed into the grid
// (also into a cell's editor) sets the table's change flag by the key-press rule. In the header
// and statement tables Tab moves between cells; in the substitution table it leaves the grid. In
// the header and statement tables the user adds and removes rows ("Dodaj wiersz", "Usuń wiersz":
// the context menu, Insert and Delete); an added row takes the fixed cells of the current one.
#include "mapping/connection_table.h"

#include <QTableView>

class QAction;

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
    // A row after the current one with its fixed cells; the current row removed (not the titles).
    void addRow();
    void removeRow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void noteTyped(const QString& text);
    ConnectionTables& m_tables;
    ConnectionTableModel* m_model;
    QAction* m_addRow = nullptr; // none in the substitution table
    QAction* m_removeRow = nullptr;
};

} // namespace jpkwb::gui
