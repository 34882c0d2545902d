/*
 * Owns the three connection tables and their change flags and makes every edit to them. Cell edits
 * emit cellChanged, whole-table replacements emit tableReset, and flag changes emit
 * changeFlagChanged. Inserting or removing a row rebuilds the table and replaces it, so views see
 * a reset rather than row signals. A load reads into a copy first.
 */
#include "mapping/connection_tables.h"

#include "common/file_io.h"

namespace jpkwb {

ConnectionTables::ConnectionTables(QObject* parent) : QObject(parent) {
    // Filled in the order of the program's start: statement, header, substitution table.
    for (TableKind kind : {TableKind::Rows, TableKind::Header, TableKind::Substitutions})
        m_tables[Index(kind)] = defaultTable(kind);
}

void ConnectionTables::setCell(TableKind kind, int col, int row, const QString& text) {
    ConnectionTable& table = m_tables[Index(kind)];
    // A cell outside the table is no cell: the table ignores it, and nobody is told of it.
    if (col < 0 || row < 0 || col >= table.colCount() || row >= table.rowCount())
        return;
    // Writing the same text again emits nothing.
    if (table.cell(col, row) == text)
        return;
    table.setCell(col, row, text);
    // The change flag is left alone here; it is set by noteKeyTyped, by row edits and by loads.
    Q_EMIT cellChanged(kind, col, row);
}

void ConnectionTables::setTable(TableKind kind, const ConnectionTable& table) {
    m_tables[Index(kind)] = table;
    Q_EMIT tableReset(kind);
}

bool ConnectionTables::addRowAfter(TableKind kind, int row) {
    const ConnectionTable& current = table(kind);
    if (row < 0 || row >= current.rowCount() ||
        qint64(current.rowCount() + 1) * current.colCount() > ConnectionTable::kMaxCells)
        return false;
    // With one fixed row this is row+1: row 0 inserts at 1, row 3 at 4.
    const int at = qMax(row, kFixedRowCount - 1) + 1;
    ConnectionTable grown(current.colCount(), current.rowCount() + 1);
    for (int r = 0; r < grown.rowCount(); ++r) {
        const int from = r < at ? r : r - 1;
        // The new row copies only the fixed columns of the row it follows, and only when that row
        // is not the title row; its other cells start empty and later rows shift down by one.
        for (int col = 0; col < grown.colCount(); ++col)
            if (r != at || (col < fixedColumnCount(kind) && row >= kFixedRowCount))
                grown.setCell(col, r, current.cell(col, r == at ? row : from));
    }
    setTable(kind, grown);
    // A row edit sets the change flag, unlike a cell edit.
    setChanged(kind, true);
    return true;
}

bool ConnectionTables::removeRow(TableKind kind, int row) {
    const ConnectionTable& current = table(kind);
    // The title row cannot be removed; the rows after the removed one move up by one.
    if (row < kFixedRowCount || row >= current.rowCount())
        return false;
    ConnectionTable shrunk(current.colCount(), current.rowCount() - 1);
    for (int r = 0; r < shrunk.rowCount(); ++r)
        for (int col = 0; col < shrunk.colCount(); ++col)
            shrunk.setCell(col, r, current.cell(col, r < row ? r : r + 1));
    setTable(kind, shrunk);
    setChanged(kind, true);
    return true;
}

void ConnectionTables::setChanged(TableKind kind, bool changed) {
    if (m_changed[Index(kind)] == changed)
        return;
    m_changed[Index(kind)] = changed;
    Q_EMIT changeFlagChanged(kind, changed);
}

void ConnectionTables::noteKeyTyped(TableKind kind, QChar ch) {
    // Only characters that isTableEditChar accepts raise the flag; nothing here clears it.
    if (!isChanged(kind) && isTableEditChar(ch))
        setChanged(kind, true);
}

void ConnectionTables::loadFile(TableKind kind, const QString& path) {
    // Read into a copy: a file that cannot be read, or is no table, leaves the table as it is.
    ConnectionTable table = m_tables[Index(kind)];
    // An error thrown here stops before setTable, so no signal is sent and the flag is unchanged.
    table.loadFromFile(path);
    setTable(kind, table);
    setChanged(kind, true);
}

void ConnectionTables::saveFile(TableKind kind, const QString& path) const {
    table(kind).saveToFile(path);
}

} // namespace jpkwb
