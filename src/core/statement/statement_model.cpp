/*
 * Adapts a StatementTable to Qt's table model so that grids and dialogs can show and edit its
 * rows. The constructor turns each change signal of the table into the matching begin/end call, so
 * views keep in step however the table is changed, whether through this model or not. Reads go
 * through cellText for the display and edit forms and through the row's value() for ValueRole. An
 * edit works on a copy of the row: a refused value leaves the table as it was, and a copy that
 * comes out equal is not written back. Inserting and removing rows go one row at a time through
 * the table, whose own signals then tell the views.
 */
#include "statement/statement_model.h"

#include "statement/statement_table.h"

namespace jpkwb {

StatementModel::StatementModel(StatementTable& table, QObject* parent) : QAbstractTableModel(parent), m_table(table) {
    // Each begin call made here must be matched by the table's following "done" signal; Qt
    // requires begin/end to come in pairs, so the table has to emit them in that order.
    connect(&table, &StatementTable::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(&table, &StatementTable::rowsInserted, this, [this] { endInsertRows(); });
    connect(&table, &StatementTable::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(&table, &StatementTable::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&table, &StatementTable::rowsChanged, this, [this](int first, int last) {
        // A changed row counts as changed in every column, from column 0 to the last.
        Q_EMIT dataChanged(index(first, 0), index(last, kStatementColumnCount - 1));
    });
    connect(&table, &StatementTable::aboutToBeReset, this, [this] { beginResetModel(); });
    connect(&table, &StatementTable::wasReset, this, [this] { endResetModel(); });
}

int StatementModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_table.rowCount();
}

int StatementModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kStatementColumnCount;
}

QVariant StatementModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes of another model, indexes out of range and indexes with a parent, so the
    // row() call below only sees valid rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const StatementRow& row = m_table.row(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, column, CellFormat::Display);
    case Qt::EditRole:
        return cellText(row, column, CellFormat::Edit);
    case ValueRole:
        return row.value(column);
    // Amount and integer columns are right-aligned so that digits line up; dates and texts are
    // left-aligned.
    case Qt::TextAlignmentRole: {
        const ColumnType type = columnInfo(column).type;
        const bool right = type == ColumnType::Amount || type == ColumnType::Integer;
        return QVariant::fromValue(Qt::Alignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    default:
        return QVariant();
    }
}

QVariant StatementModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < kStatementColumnCount ? QVariant(columnInfo(section).displayLabel)
                                                                : QVariant();
    // The vertical header shows the 1-based position in the table, not the row's NumerWiersza
    // value.
    return section + 1;
}

Qt::ItemFlags StatementModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool StatementModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    if (role != Qt::EditRole && role != ValueRole && role != Qt::DisplayRole)
        return false;
    StatementRow row = m_table.row(index.row());
    const int column = index.column();
    QString error;
    // A string or an empty variant under EditRole or DisplayRole is read as typed text (Polish
    // forms, with an empty text emptying the column). Any other variant, or anything under
    // ValueRole, goes through setValue. For example, the text "1 234,50" is read as typed text,
    // while the double 12.5 goes through setValue.
    const bool typed = role != ValueRole && (value.typeId() == QMetaType::QString || !value.isValid());
    const bool ok = typed ? readCellText(column, value.toString(), row, &error) : row.setValue(column, value);
    if (!ok) {
        // setValue gives no reason, so the message only names the column that refused the value.
        if (error.isEmpty())
            error = QStringLiteral("Wartość nie pasuje do kolumny %1").arg(columnInfo(column).displayLabel);
        Q_EMIT editRefused(error);
        return false;
    }
    // An edit that changes nothing is not written back, so no rowsChanged is emitted for it.
    if (row == m_table.row(index.row()))
        return true;
    m_table.setRow(index.row(), row);
    return true;
}

bool StatementModel::insertRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || row > m_table.rowCount() || count < 1)
        return false;
    // Each new row is inserted separately, so the table emits one pair of insert signals per row.
    for (int i = 0; i < count; ++i)
        m_table.insertRow(row + i, StatementRow());
    return true;
}

bool StatementModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_table.rowCount())
        return false;
    // Rows are removed from the highest index down, so each row + i still names the same row it
    // named before the loop started.
    for (int i = count - 1; i >= 0; --i)
        m_table.removeRow(row + i);
    return true;
}

} // namespace jpkwb
