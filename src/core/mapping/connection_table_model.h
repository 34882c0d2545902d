#pragma once
// One connection table as a table model for the window's grid: every cell of the table is one
// model cell, the title row and the fixed leftmost columns included; those fixed cells are shown
// but cannot be edited. Editing a cell does not set the table's change flag: the flag follows the
// key-press rule, which the view applies through noteKeyTyped().
#include "mapping/connection_table.h"

#include <QAbstractTableModel>

namespace jpkwb {

class ConnectionTables;

class ConnectionTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Whether a cell is one of the fixed ones (a bool), for the view to draw them apart.
    static constexpr int FixedRole = Qt::UserRole + 1;

    ConnectionTableModel(ConnectionTables& tables, TableKind kind, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    bool isFixed(const QModelIndex& index) const;
    TableKind kind() const { return m_kind; }
    // A character typed into the grid (the change flag's key-press rule).
    void noteKeyTyped(QChar ch);

private:
    ConnectionTables& m_tables;
    TableKind m_kind;
    int m_rows = 0;
    int m_cols = 0;
};

} // namespace jpkwb
