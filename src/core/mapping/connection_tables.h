#pragma once
// The program's three connection tables with their change flags (SaveNAG, SaveWB, SaveDEF). A set
// flag means the table changed since it was last stored; the settings file keeps only flagged
// tables. Views follow the tables through the signals; the lower layers get copies of the tables.
#include "mapping/connection_table.h"

#include <QObject>

#include <array>

namespace jpkwb {

class ConnectionTables : public QObject {
    Q_OBJECT
public:
    // Every table in its default layout, every flag clear.
    explicit ConnectionTables(QObject* parent = nullptr);

    const ConnectionTable& table(TableKind kind) const { return m_tables[Index(kind)]; }

    // A cell as the user sets it (the flag is the key-press rule's business).
    void setCell(TableKind kind, int col, int row, const QString& text);
    // The whole table; the flag is not touched.
    void setTable(TableKind kind, const ConnectionTable& table);
    // Back to the default layout ("Domyślne", "Nowy wzorzec", "Wyczyść"); no flag is set.
    void resetToDefault(TableKind kind) { setTable(kind, defaultTable(kind)); }

    // A row added by hand right after `row` (after the title row at least) with the fixed cells of
    // `row` copied and the rest empty: in the statement table a second source of the same column,
    // applied after the first. Removing takes a row other than the title row away. Both set the
    // table's flag; false when nothing changed (a row outside, the title row, a full table).
    bool addRowAfter(TableKind kind, int row);
    bool removeRow(TableKind kind, int row);

    bool isChanged(TableKind kind) const { return m_changed[Index(kind)]; }
    void setChanged(TableKind kind, bool changed);
    // A character typed into the table: a clear flag becomes isTableEditChar of it; a set flag stays.
    void noteKeyTyped(TableKind kind, QChar ch);

    // "Wczytaj": reads a .ccv file over the table and sets its flag. A file that cannot be read
    // throws jpkwb::Error and leaves the table and the flag as they were.
    void loadFile(TableKind kind, const QString& path);
    // "Zachowaj": writes the table to a .ccv file; the flag is not touched.
    void saveFile(TableKind kind, const QString& path) const;

Q_SIGNALS:
    void cellChanged(jpkwb::TableKind kind, int col, int row);
    void tableReset(jpkwb::TableKind kind);
    void changeFlagChanged(jpkwb::TableKind kind, bool changed);

private:
    static size_t Index(TableKind kind) { return static_cast<size_t>(kind); }
    std::array<ConnectionTable, 3> m_tables;
    std::array<bool, 3> m_changed{};
};

} // namespace jpkwb
