/*
 * Holds the statement rows and their LongestSeen values, and turns each change into signals that a
 * table model can follow. Single-row edits send insert, remove or change signals around the edit,
 * and whole-list swaps send a reset around the swap. While a BulkUpdate lives, m_bulk is above
 * zero and each change first calls quiet(), which sends aboutToBeReset once and marks a reset
 * pending. The outermost BulkUpdate's destructor then sends wasReset and the new count. Lists that
 * a swap drops go through FreeDroppedRows.
 */
#include "statement/statement_table.h"

#include "common/free_elsewhere.h"

#include <utility>

namespace jpkwb {

namespace {

// Frees rows that the table dropped off this thread, unless they are few or a snapshot still
// holds them (then this is only a count going down).
void FreeDroppedRows(QList<StatementRow> rows) {
    if (rows.size() < 10000 || !rows.isDetached())
        return;
    freeElsewhere(std::move(rows));
}

} // namespace

StatementTable::StatementTable(QObject* parent) : QObject(parent) {}

bool StatementTable::quiet() {
    if (m_bulk == 0)
        return false;
    if (!m_resetPending) {
        m_resetPending = true;
        Q_EMIT aboutToBeReset();
    }
    return true;
}

void StatementTable::raiseLongestSeen(int column, int length) {
    if (m_longestSeen.raise(column, length))
        Q_EMIT longestSeenChanged();
}

void StatementTable::appendRow(const StatementRow& row) {
    insertRow(rowCount(), row);
}

void StatementTable::insertRow(int index, const StatementRow& row) {
    // An index past either end is pulled in: -3 inserts at 0, and rowCount() + 5 appends.
    index = qBound(0, index, rowCount());
    // Inside a bulk update the list changes with no row signal, since quiet() has already
    // announced the reset that the views will get at the end.
    if (quiet()) {
        m_rows.insert(index, row);
        return;
    }
    Q_EMIT rowsAboutToBeInserted(index, index);
    m_rows.insert(index, row);
    Q_EMIT rowsInserted(index, index);
    Q_EMIT rowCountChanged(rowCount());
}

void StatementTable::setRow(int index, const StatementRow& row) {
    if (index < 0 || index >= rowCount())
        return;
    m_rows[index] = row;
    if (!quiet())
        Q_EMIT rowsChanged(index, index);
}

void StatementTable::removeRow(int index) {
    if (index < 0 || index >= rowCount())
        return;
    if (quiet()) {
        m_rows.removeAt(index);
        return;
    }
    Q_EMIT rowsAboutToBeRemoved(index, index);
    m_rows.removeAt(index);
    Q_EMIT rowsRemoved(index, index);
    Q_EMIT rowCountChanged(rowCount());
}

void StatementTable::clear() {
    replaceRows({});
}

void StatementTable::replaceRows(QList<StatementRow> rows) {
    if (quiet()) {
        FreeDroppedRows(std::exchange(m_rows, std::move(rows)));
        return;
    }
    // The old list is kept in gone until every signal has gone out, and only then is it handed off
    // to be freed.
    Q_EMIT aboutToBeReset();
    QList<StatementRow> gone = std::exchange(m_rows, std::move(rows));
    Q_EMIT wasReset();
    Q_EMIT rowCountChanged(rowCount());
    FreeDroppedRows(std::move(gone));
}

void StatementTable::updateAllRows(QList<StatementRow> rows) {
    if (rows.size() != m_rows.size()) {
        replaceRows(std::move(rows));
        return;
    }
    const bool silent = quiet(); // announces the reset before anything changes
    FreeDroppedRows(std::exchange(m_rows, std::move(rows)));
    // An empty table has no range to report, because rowsChanged(0, -1) would name no row.
    if (!silent && !m_rows.isEmpty())
        Q_EMIT rowsChanged(0, rowCount() - 1);
}

void StatementTable::apply(const StagedRows& staged) {
    for (int column = 0; column < kStatementColumnCount; ++column)
        raiseLongestSeen(column, staged.longestSeen.of(column));
    // LongestSeen is taken over even from a run that left the rows untouched.
    if (!staged.touched)
        return;
    if (staged.replace) {
        replaceRows(staged.rows);
        return;
    }
    if (staged.rows.isEmpty())
        return;
    // The append goes under its own BulkUpdate, so it ends in one reset rather than a signal per
    // row. Calling quiet() by hand marks the reset pending, which is what makes this BulkUpdate's
    // end send it.
    BulkUpdate bulk(*this);
    quiet();
    m_rows.append(staged.rows);
}

StagedRows StatementTable::stage() const {
    StagedRows staged;
    staged.longestSeen = m_longestSeen;
    return staged;
}

StatementTable::BulkUpdate::BulkUpdate(StatementTable& table) : m_table(table) {
    ++m_table.m_bulk;
}

StatementTable::BulkUpdate::~BulkUpdate() {
    // Only the outermost end sends anything, and only when a change marked a reset pending; a
    // nested end just counts down.
    if (--m_table.m_bulk > 0 || !m_table.m_resetPending)
        return;
    m_table.m_resetPending = false;
    Q_EMIT m_table.wasReset();
    Q_EMIT m_table.rowCountChanged(m_table.rowCount());
}

} // namespace jpkwb
