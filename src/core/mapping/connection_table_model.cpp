/*
 * Shows one table of a ConnectionTables object to views, caching its row and column counts so they
 * change only inside a model reset. Edits go from setData to ConnectionTables::setCell, whose
 * cellChanged signal comes back as dataChanged, but only for this model's kind. A tableReset of
 * the same kind resets the model and reads the new shape. Cell text is always read from the live
 * table.
 */
#include "mapping/connection_table_model.h"

#include "mapping/connection_tables.h"

namespace jpkwb {

ConnectionTableModel::ConnectionTableModel(ConnectionTables& tables, TableKind kind, QObject* parent)
    : QAbstractTableModel(parent), m_tables(tables), m_kind(kind) {
    // The cached counts change only between beginResetModel and endResetModel, so the view is
    // never told a shape that differs from rowCount.
    m_rows = tables.table(kind).rowCount();
    m_cols = tables.table(kind).colCount();
    connect(&tables, &ConnectionTables::cellChanged, this, [this](TableKind changed, int col, int row) {
        if (changed == m_kind)
            Q_EMIT dataChanged(index(row, col), index(row, col));
    });
    connect(&tables, &ConnectionTables::tableReset, this, [this](TableKind changed) {
        if (changed != m_kind)
            return;
        beginResetModel();
        m_rows = m_tables.table(m_kind).rowCount();
        m_cols = m_tables.table(m_kind).colCount();
        endResetModel();
    });
}

int ConnectionTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int ConnectionTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_cols;
}

bool ConnectionTableModel::isFixed(const QModelIndex& index) const {
    // Row 0 and the kind's leftmost columns are fixed: in the statement table the cell at row 2,
    // column 1 is fixed, while row 2, column 3 is editable.
    return index.row() < kFixedRowCount || index.column() < fixedColumnCount(m_kind);
}

QVariant ConnectionTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_tables.table(m_kind).cell(index.column(), index.row());
    case FixedRole:
        return isFixed(index);
    default:
        return QVariant();
    }
}

Qt::ItemFlags ConnectionTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags shown = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return isFixed(index) ? shown : shown | Qt::ItemIsEditable;
}

bool ConnectionTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Fixed cells and other roles are refused. No dataChanged is sent here; it arrives through
    // cellChanged, and only when the text actually differs.
    if (role != Qt::EditRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || isFixed(index))
        return false;
    m_tables.setCell(m_kind, index.column(), index.row(), value.toString());
    return true;
}

void ConnectionTableModel::noteKeyTyped(QChar ch) {
    m_tables.noteKeyTyped(m_kind, ch);
}

} // namespace jpkwb
