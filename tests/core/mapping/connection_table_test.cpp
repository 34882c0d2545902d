/*
 * Tests for the connection tables, covering the three kinds (Header, Rows and Substitutions) and
 * the ConnectionTables holder. For a single ConnectionTable they check the default layouts, the
 * CCV byte form (cells split by a zero byte, each row ended by byte 0x01, text in Windows-1250),
 * file round trips, reading that grows the table, refusals that leave the table untouched, the
 * stored text form of StoreGrid and RestoreGrid, the rule for edit keys and the stored kind names.
 * The ConnectionTables fixture records every cellChanged, tableReset and changeFlagChanged signal
 * as a line in events, so each test can check which signals fired and in what order.
 */
#include "common/encoding.h"
#include "common/error.h"
#include "common/file_io.h"
#include "mapping/connection_table.h"
#include "mapping/connection_tables.h"

#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

// The bytes of a literal, the zero bytes inside it included.
template <size_t N> QByteArray Bytes(const char (&literal)[N]) {
    // N counts the terminating zero the compiler adds, so N - 1 keeps exactly the written bytes.
    // Building a QByteArray from a plain const char* would stop at the first embedded zero
    // instead.
    return QByteArray(literal, N - 1);
}

ConnectionTable DefaultHeader() {
    return defaultTable(TableKind::Header);
}

ConnectionTable DefaultStatement() {
    return defaultTable(TableKind::Rows);
}

ConnectionTable DefaultSubstitution() {
    return defaultTable(TableKind::Substitutions);
}

// Collects one row left to right. cell takes the column first and the row second, the order every
// test here uses.
QStringList Row(const ConnectionTable& t, int row) {
    QStringList out;
    for (int c = 0; c < t.colCount(); ++c)
        out << t.cell(c, row);
    return out;
}

} // namespace

TEST(ConnectionTable, DefaultHeaderTable) {
    const ConnectionTable t = DefaultHeader();
    // 3 columns and 21 rows: one title row followed by the 20 named positions.
    ASSERT_EQ(t.colCount(), 3);
    ASSERT_EQ(t.rowCount(), 21);
    EXPECT_EQ(fixedColumnCount(TableKind::Header), 1);
    // Row 0 holds the column titles in every kind of table.
    EXPECT_EQ(kFixedRowCount, 1);
    EXPECT_EQ(Row(t, 0), (QStringList{"Opis", "#pozycji", QString::fromUtf8("wartość domyślna")}));
    const char* names[] = {
        "DataOd",      "DataDo", "NumerRachunku", "SaldoPoczatkowe", "SaldoKoncowe", "DomyslnyKodWaluty",
        "KodUrzedu",   "NIP",    "PelnaNazwa",    "REGON",           "KodKraju",     "Wojewodztwo",
        "Powiat",      "Gmina",  "Ulica",         "NrDomu",          "NrLokalu",     "Miejscowosc",
        "KodPocztowy", "Poczta"};
    // Each position row holds its name, its 1-based number as text and an empty default value. Row
    // r holds names[r - 1] and the number r.
    for (int r = 1; r <= 20; ++r)
        EXPECT_EQ(Row(t, r), (QStringList{names[r - 1], QString::number(r), ""})) << r;
}

TEST(ConnectionTable, DefaultStatementTableComesFromTheColumnDescriptors) {
    const ConnectionTable t = DefaultStatement();
    // Three descriptor columns (name, description, type) that fixedColumnCount reports as fixed,
    // then three columns for the user. The user columns are empty in every data row.
    ASSERT_EQ(t.colCount(), 6);
    ASSERT_EQ(t.rowCount(), 7);
    EXPECT_EQ(fixedColumnCount(TableKind::Rows), 3);
    const QStringList expected[] = {
        {"Nazwa pola", "Opis pola", "Typ pola", "#pozycji", QString::fromUtf8("wartość domyślna"), "warunek IF"},
        {"NumerWiersza", "Numer wiersza", "Integer", "", "", ""},
        {"DataOperacji", "Data operacji", "Date", "", "", ""},
        {"NazwaPodmiotu", "Nazwa podmiotu", "String[256]", "", "", ""},
        {"OpisOperacji", "Opis operacji", "String[256]", "", "", ""},
        {"KwotaOperacji", "Kwota operacji", "Float", "", "", ""},
        {"SaldoOperacji", "Saldo operacji", "Float", "", "", ""},
    };
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(Row(t, r), expected[r]) << r;
}

TEST(ConnectionTable, DefaultSubstitutionTable) {
    const ConnectionTable t = DefaultSubstitution();
    ASSERT_EQ(t.colCount(), 2);
    // Row 0 holds titles, then 40 rows numbered 1 to 40 whose substitution text starts empty.
    ASSERT_EQ(t.rowCount(), 41);
    EXPECT_EQ(fixedColumnCount(TableKind::Substitutions), 1);
    EXPECT_EQ(Row(t, 0), (QStringList{"#def", "podstaw"}));
    EXPECT_EQ(Row(t, 1), (QStringList{"1", ""}));
    EXPECT_EQ(Row(t, 40), (QStringList{"40", ""}));
}

TEST(ConnectionTable, ResetEmptiesEveryCell) {
    ConnectionTable t = DefaultHeader();
    t.setCell(2, 5, QStringLiteral("x"));
    t.setRowCount(30);
    t.setCell(1, 29, QStringLiteral("y"));
    // Assigning a fresh default table replaces both the edited cells and the rows added by
    // setRowCount(30), so the result equals a new default.
    t = defaultTable(TableKind::Header);
    EXPECT_EQ(t, DefaultHeader());
}

TEST(ConnectionTable, CcvBytesOfTheDefaultHeaderTable) {
    const QByteArray bytes = DefaultHeader().toCcvBytes();
    // "wartość domyślna" in Windows-1250: one byte per character, 0x9C for "ś" and 0xE6 for "ć".
    const QByteArray start = Bytes("Opis\0#pozycji\0warto\x9c\xe6 domy\x9clna\x01"
                                   "DataOd\0"
                                   "1\0\x01"
                                   "DataDo\0"
                                   "2\0\x01");
    EXPECT_EQ(bytes.left(start.size()), start);
    EXPECT_TRUE(bytes.endsWith(Bytes("Poczta\0"
                                     "20\0\x01")));
    // 21 rows give 21 row ends. Each row has 3 cells and so 2 zero separators, which makes 42
    // zeros.
    EXPECT_EQ(bytes.count('\x01'), 21);
    EXPECT_EQ(bytes.count('\0'), 42);
}

TEST(ConnectionTable, DefaultTablesRoundTripByteForByte) {
    struct Case {
        const char* name;
        TableKind kind;
        ConnectionTable table;
        int cols, rows;
    } cases[] = {{"header", TableKind::Header, DefaultHeader(), 3, 21},
                 {"statement", TableKind::Rows, DefaultStatement(), 6, 7},
                 {"substitution", TableKind::Substitutions, DefaultSubstitution(), 2, 41}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some user text with Polish letters and the characters of expressions.
        c.table.setCell(c.cols - 1, 2, QString::fromUtf8("Łódź #(@3:[A=x|B=y]) ąę"));
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".ccv");
        c.table.saveToFile(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        // saveToFile writes the same bytes that toCcvBytes returns.
        EXPECT_EQ(written, c.table.toCcvBytes());

        // Read into a table of the same default shape: the same cells, and the same bytes again.
        ConnectionTable back = defaultTable(c.kind);
        back.loadFromFile(path);
        EXPECT_EQ(back.colCount(), c.cols);
        EXPECT_EQ(back.rowCount(), c.rows);
        EXPECT_EQ(back, c.table);
        EXPECT_EQ(back.toCcvBytes(), written);

        // Read into an empty table: it grows to the written shape.
        ConnectionTable grown;
        // readCcvBytes on an empty table adds columns and rows until the input fits.
        grown.readCcvBytes(written);
        EXPECT_EQ(grown, c.table);
    }
}

TEST(ConnectionTable, TextFormOfEmptyCells) {
    ConnectionTable t(3, 2);
    // toText has the same layout as the bytes: 3 empty cells give 2 zeros per row, then the row
    // end.
    EXPECT_EQ(t.toText(), QString::fromLatin1(Bytes("\0\0\x01\0\0\x01")));
    t.setCell(1, 1, QStringLiteral("b"));
    EXPECT_EQ(t.toCcvBytes(), Bytes("\0\0\x01\0b\0\x01"));
}

TEST(ConnectionTable, ReadingGrowsAndKeepsCellsOutsideTheInput) {
    ConnectionTable t(2, 2);
    t.setCell(0, 0, QStringLiteral("keep"));
    t.setCell(1, 1, QStringLiteral("keep too"));
    // Row 0 with four cells, row 1 with one cell, row 2 with two; then an unterminated row.
    t.readCcvBytes(Bytes("a\0b\0c\0d\x01"
                         "e\x01"
                         "\0f\x01"
                         "lost\0lost"));
    EXPECT_EQ(t.colCount(), 4);
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(Row(t, 0), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(Row(t, 1), (QStringList{"e", "keep too", "", ""}));
    EXPECT_EQ(Row(t, 2), (QStringList{"", "f", "", ""}));
}

// A table holds every row of its input; an input that is no table, or one past the limits, is
// refused with the reason and changes nothing.
TEST(ConnectionTable, ReadingHoldsEveryRowAndRefusesWhatIsNoTable) {
    QByteArray tall;
    // 70,007 rows check that row count has no limit below that. The second cell is row % 7, so row
    // 70006 ends with "6" (70006 = 7 × 10000 + 6).
    for (int row = 0; row < 70'007; ++row)
        tall += "Pole" + QByteArray::number(row) + '\0' + QByteArray::number(row % 7) + "\x01";
    ConnectionTable t(2, 2);
    t.readCcvBytes(tall);
    EXPECT_EQ(t.rowCount(), 70'007);
    EXPECT_EQ(t.cell(0, 70'006), QStringLiteral("Pole70006"));
    EXPECT_EQ(t.cell(1, 70'006), QStringLiteral("6"));
    EXPECT_EQ(t.toCcvBytes(), tall);

    struct Case {
        const char* name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"no row mark", Bytes("no rows\0here"),
         QString::fromUtf8("brak choćby jednego wiersza tabeli (znaku końca wiersza)")},
        {"nothing at all", QByteArray(), QString::fromUtf8("brak choćby jednego wiersza tabeli (znaku końca wiersza)")},
        {"a row of more cells than a table has columns", "a\x01" + QByteArray(ConnectionTable::kMaxCols, '\0') + "\x01",
         QString::fromUtf8("wiersz 2 ma więcej niż 256 komórek")},
        {"more cells than a table holds",
         QByteArray(255, '\0') + "\x01" + QByteArray(ConnectionTable::kMaxCells / 256, '\x01'),
         QString::fromUtf8("tabela o 32769 wierszach i 256 kolumnach ma więcej niż 8388608 komórek")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each refusal must throw Error with the exact message and leave a default header table
        // exactly as it was. Reading is all or nothing.
        ConnectionTable u = DefaultHeader();
        try {
            u.readCcvBytes(c.bytes);
            ADD_FAILURE() << "read";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), c.reason);
        }
        EXPECT_EQ(u, DefaultHeader());
    }

    // The file names itself in the refusal.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nie_tabela.ccv"));
    // Semicolon-and-CRLF text contains no 0x01 byte. loadFromFile therefore refuses it with the
    // "no row mark" reason, prefixed by the quoted path.
    WriteFileAtomically(path, "Opis;#pozycji\r\nDataOd;1\r\n");
    ConnectionTable u = DefaultHeader();
    try {
        u.loadFromFile(path);
        ADD_FAILURE() << "read";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Plik \"%1\" nie jest plikiem tabeli połączeń: brak choćby jednego "
                                                 "wiersza tabeli (znaku końca wiersza)")
                                   .arg(path));
    }
}

TEST(ConnectionTable, CellsNeverHoldTheSeparators) {
    ConnectionTable t(2, 2);
    // Zero bytes and 0x01 bytes inside the given text are removed, so "a\0b\x01c" is stored as
    // "abc".
    t.setCell(0, 0,
              QString::fromLatin1(Bytes("a\0b\x01"
                                        "c")));
    EXPECT_EQ(t.cell(0, 0), QStringLiteral("abc"));
    // Coordinates outside the table are ignored. setCell does not grow the table, and cell returns
    // an empty QString for them.
    t.setCell(5, 0, QStringLiteral("outside"));
    t.setCell(0, -1, QStringLiteral("outside"));
    EXPECT_EQ(t.colCount(), 2);
    EXPECT_EQ(t.cell(5, 0), QString());
}

TEST(ConnectionTable, StoredTextReplacesTheSeparators) {
    ConnectionTable t(2, 2);
    t.setCell(0, 0, QString::fromUtf8("ś"));
    t.setCell(1, 1, QStringLiteral("x"));
    // The stored form writes "ű" where the bytes have the cell separator and "˙" where they have
    // the row end. The grid ś / empty / empty / x therefore becomes "ś", "ű", "˙", "ű", "x", "˙".
    EXPECT_EQ(StoreGrid(t), QString::fromUtf8("śű˙űx˙"));

    const ConnectionTable header = DefaultHeader();
    const QString stored = StoreGrid(header);
    EXPECT_FALSE(stored.contains(QChar(0)));
    EXPECT_FALSE(stored.contains(QChar(1)));
    EXPECT_TRUE(stored.startsWith(QString::fromUtf8("Opisű#pozycjiűwartość domyślna˙DataOdű1ű˙")));

    // Restored over a table of the same shape with other contents, it gives the stored table.
    ConnectionTable other = DefaultHeader();
    other.setCell(1, 3, QStringLiteral("7"));
    other.setCell(2, 4, QStringLiteral("zero"));
    // RestoreGrid overwrites every cell of a table of the same shape, so the edits at (1,3) and
    // (2,4) are undone.
    RestoreGrid(other, stored);
    EXPECT_EQ(other, header);

    // An empty stored value leaves the table as it is.
    RestoreGrid(other, QString());
    EXPECT_EQ(other, header);
}

TEST(ConnectionTable, StoredMarkerCharactersInACellDoNotShiftTheOthers) {
    ConnectionTable t = DefaultHeader();
    // The marker characters inside a cell's text are lost rather than read as separators. The cell
    // comes back as "Győr", and the cells after it keep their places and the table keeps its 21 ×
    // 3 shape.
    t.setCell(2, 1, QString::fromUtf8("Győr˙ű"));
    t.setCell(2, 2, QStringLiteral("after"));
    ConnectionTable back = DefaultHeader();
    RestoreGrid(back, StoreGrid(t));
    EXPECT_EQ(back.cell(2, 1), QString::fromUtf8("Győr"));
    EXPECT_EQ(back.cell(2, 2), QStringLiteral("after"));
    EXPECT_EQ(back.cell(0, 20), QStringLiteral("Poczta"));
    EXPECT_EQ(back.rowCount(), 21);
    EXPECT_EQ(back.colCount(), 3);
}

TEST(ConnectionTable, IsTableEditChar) {
    // ASCII letters and digits and the expression characters # ( ) @ | count as edit keys. Blanks,
    // other punctuation, non-ASCII letters and control characters do not.
    for (const char* yes : {"#", "(", ")", "0", "5", "9", "@", "A", "Z", "a", "z", "|", "m"})
        EXPECT_TRUE(isTableEditChar(QChar::fromLatin1(yes[0]))) << yes;
    for (const char* no : {" ", ":", "[", "]", "=", "-", "ą", "ś", "Ł", "é", "\t", "\r", "€", "漢", "_", "!", ";"}) {
        const QString s = QString::fromUtf8(no);
        EXPECT_FALSE(isTableEditChar(s[0])) << no;
    }
}

TEST(ConnectionTable, LoadingAMissingFileFailsAndKeepsTheTable) {
    ConnectionTable t = DefaultHeader();
    // The path lies in a directory that does not exist under the temp folder, so loading throws
    // and the table stays the default.
    EXPECT_THROW(t.loadFromFile(QDir::temp().filePath(QStringLiteral("no-such-dir-jpkwb/none.ccv"))), Error);
    EXPECT_EQ(t, DefaultHeader());
}

TEST(ConnectionTable, StoredNamesOfTheKinds) {
    struct Case {
        TableKind kind;
        const char* name;
    } cases[] = {{TableKind::Header, "NAG"}, {TableKind::Rows, "WB"}, {TableKind::Substitutions, "DEF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(storedTableName(c.kind), QLatin1String(c.name));
        // Names are matched regardless of letter case, but only as whole names: prefixes, extra
        // letters and the empty string give no kind.
        EXPECT_EQ(tableKindByName(QString::fromLatin1(c.name)), c.kind);
        EXPECT_EQ(tableKindByName(QString::fromLatin1(c.name).toLower()), c.kind);
    }
    for (const char* name : {"", "NA", "WBX", "tab_WB", "SG_NAG"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(tableKindByName(QString::fromLatin1(name)).has_value());
    }
}

// ---- the program's three tables with their change flags -------------------------------------------

namespace {

constexpr TableKind kKinds[] = {TableKind::Header, TableKind::Rows, TableKind::Substitutions};

class ConnectionTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Each signal becomes one line in events, such as "cell WB 3 2", "reset NAG" or "flag NAG
        // 1". The flag is written as a number.
        QObject::connect(&tables, &ConnectionTables::cellChanged, [this](TableKind kind, int col, int row) {
            events << QStringLiteral("cell %1 %2 %3").arg(storedTableName(kind)).arg(col).arg(row);
        });
        QObject::connect(&tables, &ConnectionTables::tableReset,
                         [this](TableKind kind) { events << QStringLiteral("reset ") + storedTableName(kind); });
        QObject::connect(&tables, &ConnectionTables::changeFlagChanged, [this](TableKind kind, bool changed) {
            events << QStringLiteral("flag %1 %2").arg(storedTableName(kind)).arg(changed);
        });
    }
    QTemporaryDir dir;
    ConnectionTables tables;
    QStringList events;
};

} // namespace

TEST_F(ConnectionTablesTest, StartWithTheDefaultLayoutsAndNoFlag) {
    for (TableKind kind : kKinds) {
        SCOPED_TRACE(storedTableName(kind).toStdString());
        EXPECT_EQ(tables.table(kind), defaultTable(kind));
        EXPECT_FALSE(tables.isChanged(kind));
    }
}

TEST_F(ConnectionTablesTest, SettingACellTellsItAndLeavesTheFlag) {
    // setCell emits cellChanged only when the text really changes, and it never touches the change
    // flag.
    tables.setCell(TableKind::Rows, 3, 2, QStringLiteral("2"));
    tables.setCell(TableKind::Rows, 3, 2, QStringLiteral("2")); // the same text again: nothing
    EXPECT_EQ(tables.table(TableKind::Rows).cell(3, 2), QStringLiteral("2"));
    EXPECT_FALSE(tables.isChanged(TableKind::Rows));
    EXPECT_EQ(events, QStringList{"cell WB 3 2"});
}

TEST_F(ConnectionTablesTest, KeyPressRuleSetsTheFlagOnce) {
    struct Case {
        const char* typed; // in order
        bool flagged;
    } cases[] = {
        {" :[]=-", false}, {"a", true}, {"#", true}, {"ą€ ", false}, {"x ", true}, // a set flag stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case uses its own fresh ConnectionTables so that earlier flags cannot leak in. told
        // counts how often changeFlagChanged fires.
        ConnectionTables fresh;
        int told = 0;
        QObject::connect(&fresh, &ConnectionTables::changeFlagChanged, [&] { ++told; });
        for (QChar ch : QString::fromUtf8(c.typed))
            fresh.noteKeyTyped(TableKind::Header, ch);
        // The first edit key sets the flag of the typed kind only, and signals it once. Keys typed
        // afterwards, edit keys or not, neither clear it nor signal again.
        EXPECT_EQ(fresh.isChanged(TableKind::Header), c.flagged);
        EXPECT_EQ(told, c.flagged ? 1 : 0);
        EXPECT_FALSE(fresh.isChanged(TableKind::Rows));
        EXPECT_FALSE(fresh.isChanged(TableKind::Substitutions));
    }
}

TEST_F(ConnectionTablesTest, ResetToDefaultKeepsTheFlag) {
    tables.setCell(TableKind::Substitutions, 1, 3, QStringLiteral("x"));
    tables.setChanged(TableKind::Substitutions, true);
    events.clear();
    // resetToDefault restores the default layout and emits only tableReset. The change flag set
    // before stays set.
    tables.resetToDefault(TableKind::Substitutions);
    EXPECT_EQ(tables.table(TableKind::Substitutions), defaultTable(TableKind::Substitutions));
    EXPECT_TRUE(tables.isChanged(TableKind::Substitutions));
    EXPECT_EQ(events, QStringList{"reset DEF"});
}

TEST_F(ConnectionTablesTest, LoadingAFileSetsTheFlagAndSavingLeavesIt) {
    ConnectionTable saved = DefaultHeader();
    saved.setCell(2, 4, QString::fromUtf8("Łódź"));
    const QString path = dir.filePath(QStringLiteral("nag.ccv"));
    saved.saveToFile(path);

    tables.loadFile(TableKind::Header, path);
    EXPECT_EQ(tables.table(TableKind::Header), saved);
    EXPECT_TRUE(tables.isChanged(TableKind::Header));
    // loadFile replaces the table and then sets the flag, in that order: tableReset first,
    // changeFlagChanged second.
    EXPECT_EQ(events, (QStringList{"reset NAG", "flag NAG 1"}));

    tables.setChanged(TableKind::Header, false);
    const QString copy = dir.filePath(QStringLiteral("kopia.ccv"));
    // saveFile writes the table but leaves the cleared flag as it is.
    tables.saveFile(TableKind::Header, copy);
    EXPECT_FALSE(tables.isChanged(TableKind::Header));
    ConnectionTable back;
    back.loadFromFile(copy);
    EXPECT_EQ(back, saved);
}

TEST_F(ConnectionTablesTest, AFileThatCannotBeReadChangesNothing) {
    tables.setCell(TableKind::Rows, 4, 1, QStringLiteral("keep"));
    const ConnectionTable before = tables.table(TableKind::Rows);
    events.clear();
    // A load that fails throws before anything changes: the table, the flag and the signals all
    // stay as they were.
    EXPECT_THROW(tables.loadFile(TableKind::Rows, dir.filePath(QStringLiteral("brak/none.ccv"))), Error);
    EXPECT_EQ(tables.table(TableKind::Rows), before);
    EXPECT_FALSE(tables.isChanged(TableKind::Rows));
    EXPECT_TRUE(events.isEmpty()) << events.join(u',').toStdString();
}
