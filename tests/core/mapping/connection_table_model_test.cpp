/*
 * Tests ConnectionTableModel, a Qt item model over the one table of a ConnectionTables set chosen
 * by its TableKind. Reads come from the shared tables and edits through setData go back into them.
 * A single cell set on the tables reaches the model as dataChanged for that index, and setTable,
 * resetToDefault and loadFile each reach it as one modelReset. Cells in the first kFixedRowCount
 * rows or in the first fixedColumnCount columns of a kind are shown but cannot be edited.
 * noteKeyTyped sets the table's change flag for some characters only. ModelCheck follows each
 * model and reports whether its indexes, counts and signals stay consistent.
 */
#include "mapping/connection_table_model.h"
#include "mapping/connection_tables.h"

#include "../statement/model_check.h"
#include "qt_printers.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

// One case per table kind: the name is used in traces and file names, and fixedColumns is the
// count expected from fixedColumnCount.
struct KindCase {
    TableKind kind;
    const char* name;
    int fixedColumns;
};
const KindCase kKindCases[] = {
    {TableKind::Header, "NAG", 1},
    {TableKind::Rows, "WB", 3},
    {TableKind::Substitutions, "DEF", 1},
};

} // namespace

TEST(ConnectionTableModel, ShowsEveryCellOfItsTable) {
    for (const KindCase& c : kKindCases) {
        SCOPED_TRACE(c.name);
        ConnectionTables tables;
        ConnectionTableModel model(tables, c.kind);
        ModelCheck check(&model);
        const ConnectionTable& table = tables.table(c.kind);
        EXPECT_EQ(model.kind(), c.kind);
        ASSERT_EQ(model.rowCount(), table.rowCount());
        ASSERT_EQ(model.columnCount(), table.colCount());
        for (int row = 0; row < model.rowCount(); ++row)
            for (int col = 0; col < model.columnCount(); ++col) {
                const QModelIndex index = model.index(row, col);
                EXPECT_EQ(index.data(Qt::DisplayRole).toString(), table.cell(col, row)) << row << "," << col;
                EXPECT_EQ(index.data(Qt::EditRole).toString(), table.cell(col, row)) << row << "," << col;
            }
        // A cell of another table changes nothing here.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        for (const KindCase& other : kKindCases)
            if (other.kind != c.kind) {
                tables.setCell(other.kind, 1, 1, QStringLiteral("inna"));
                tables.resetToDefault(other.kind);
            }
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(reset.count(), 0);
        EXPECT_MODEL_SOUND(check);
    }
}

TEST(ConnectionTableModel, FixedRowAndColumnsAreShownButNotEditable) {
    for (const KindCase& c : kKindCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fixedColumnCount(c.kind), c.fixedColumns);
        ConnectionTables tables;
        ConnectionTableModel model(tables, c.kind);
        ModelCheck check(&model);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        for (int row = 0; row < model.rowCount(); ++row)
            for (int col = 0; col < model.columnCount(); ++col) {
                SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
                const QModelIndex index = model.index(row, col);
                // A cell is fixed if it lies in a fixed row or in a fixed column.
                const bool fixed = row < kFixedRowCount || col < c.fixedColumns;
                EXPECT_EQ(model.isFixed(index), fixed);
                EXPECT_EQ(index.data(ConnectionTableModel::FixedRole).toBool(), fixed);
                EXPECT_TRUE(model.flags(index).testFlag(Qt::ItemIsEnabled));
                EXPECT_TRUE(model.flags(index).testFlag(Qt::ItemIsSelectable));
                EXPECT_EQ(model.flags(index).testFlag(Qt::ItemIsEditable), !fixed);

                const QString before = tables.table(c.kind).cell(col, row);
                // The text differs for each cell, so a write that lands in the wrong cell shows
                // up: row 2, column 4 gets "#(@24)".
                const QString typed = QStringLiteral("#(@%1)").arg(row * 10 + col);
                changed.clear();
                // setData uses its default edit role here; it returns false for a fixed cell, the
                // table keeps the cell's old text, and no dataChanged is sent.
                EXPECT_EQ(model.setData(index, typed), !fixed);
                EXPECT_EQ(tables.table(c.kind).cell(col, row), fixed ? before : typed);
                EXPECT_EQ(index.data().toString(), fixed ? before : typed);
                if (fixed) {
                    EXPECT_EQ(changed.count(), 0);
                } else {
                    ASSERT_EQ(changed.count(), 1);
                    EXPECT_EQ(changed.first().at(0).value<QModelIndex>(), index);
                    EXPECT_EQ(changed.first().at(1).value<QModelIndex>(), index);
                }
            }
        // Editing cells never sets the change flag: only the key-press rule does.
        EXPECT_FALSE(tables.isChanged(c.kind));
        EXPECT_MODEL_SOUND(check);
    }
}

// Any role other than edit is refused, as is an invalid index, and the cell stays empty; an
// invalid index has no flags at all.
TEST(ConnectionTableModel, OnlyTheEditRoleIsTaken) {
    ConnectionTables tables;
    ConnectionTableModel model(tables, TableKind::Rows);
    const QModelIndex index = model.index(2, 4);
    ASSERT_FALSE(model.isFixed(index));
    EXPECT_FALSE(model.setData(index, QStringLiteral("x"), Qt::DisplayRole));
    EXPECT_FALSE(model.setData(index, QStringLiteral("x"), ConnectionTableModel::FixedRole));
    EXPECT_FALSE(model.setData(QModelIndex(), QStringLiteral("x")));
    EXPECT_EQ(tables.table(TableKind::Rows).cell(4, 2), QString());
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
}

TEST(ConnectionTableModel, CellsSetOnTheTablesAreShown) {
    ConnectionTables tables;
    ConnectionTableModel model(tables, TableKind::Header);
    ModelCheck check(&model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    tables.setCell(TableKind::Header, 2, 5, QStringLiteral("PLN"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).value<QModelIndex>(), model.index(5, 2));
    EXPECT_EQ(model.index(5, 2).data().toString(), QStringLiteral("PLN"));
    // A cell outside the table is no cell: nothing changes and nothing is told.
    changed.clear();
    // Column 7 and row 300 lie outside the header table, and -1 is below it; comparing the whole
    // table with the default plus the one cell shows that nothing was added or grown.
    tables.setCell(TableKind::Header, 7, 3, QStringLiteral("x"));
    tables.setCell(TableKind::Header, 1, 300, QStringLiteral("x"));
    tables.setCell(TableKind::Header, -1, 0, QStringLiteral("x"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(tables.table(TableKind::Header), [] {
        ConnectionTable t = defaultTable(TableKind::Header);
        t.setCell(2, 5, QStringLiteral("PLN"));
        return t;
    }());
    EXPECT_MODEL_SOUND(check);
}

TEST(ConnectionTableModel, KeyPressRuleSetsTheChangeFlag) {
    // The characters that set the flag are "#", "(", ")", "@", "|", the digits and the ASCII
    // letters in both cases; everything in notSetting, including non-ASCII letters, blanks and
    // other punctuation, does not.
    QString setting = QStringLiteral("#()@|");
    for (char16_t c = u'0'; c <= u'9'; ++c)
        setting += QChar(c);
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        setting += QChar(c);
        setting += QChar(c + (u'a' - u'A'));
    }
    const QString notSetting = QString::fromUtf8(" :[]=-ąĄśé\u00ff\u0100€漢_!;\t\r\"'.,/\\{}~^$%&*+<>?`");
    struct Case {
        QChar ch;
        bool sets;
    };
    std::vector<Case> cases;
    for (QChar ch : setting)
        cases.push_back({ch, true});
    for (QChar ch : notSetting)
        cases.push_back({ch, false});
    // 5 symbols, 10 digits and 26 letters in two cases make 67 setting characters.
    ASSERT_EQ(cases.size(), size_t(5 + 10 + 52 + notSetting.size()));

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(c.ch.unicode()));
        for (const KindCase& k : kKindCases) {
            SCOPED_TRACE(k.name);
            ConnectionTables tables;
            ConnectionTableModel model(tables, k.kind);
            // changeFlagChanged is sent once when a character sets the flag, and never for a
            // character that does not.
            QSignalSpy flagged(&tables, &ConnectionTables::changeFlagChanged);
            model.noteKeyTyped(c.ch);
            EXPECT_EQ(tables.isChanged(k.kind), c.sets);
            EXPECT_EQ(flagged.count(), c.sets ? 1 : 0);
            for (const KindCase& other : kKindCases)
                if (other.kind != k.kind) {
                    EXPECT_FALSE(tables.isChanged(other.kind));
                }

            // A set flag stays, whatever is typed next.
            tables.setChanged(k.kind, true);
            model.noteKeyTyped(c.ch);
            model.noteKeyTyped(u' ');
            EXPECT_TRUE(tables.isChanged(k.kind));
        }
    }
}

// Each whole-table replacement gives exactly one reset, counted from 1 to 4, and the model's size
// follows the new table. resetToDefault clears the change flag, and loadFile sets it.
TEST(ConnectionTableModel, ResetAndLoadingResetTheModel) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const KindCase& c : kKindCases) {
        SCOPED_TRACE(c.name);
        ConnectionTables tables;
        ConnectionTableModel model(tables, c.kind);
        ModelCheck check(&model);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        // A bigger table, then the default layout again.
        ConnectionTable bigger = defaultTable(c.kind);
        bigger.setRowCount(bigger.rowCount() + 5);
        bigger.setColCount(bigger.colCount() + 2);
        bigger.setCell(bigger.colCount() - 1, bigger.rowCount() - 1, QStringLiteral("róg"));
        tables.setTable(c.kind, bigger);
        EXPECT_MODEL_SOUND(check);
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(model.rowCount(), bigger.rowCount());
        EXPECT_EQ(model.columnCount(), bigger.colCount());
        EXPECT_EQ(model.index(bigger.rowCount() - 1, bigger.colCount() - 1).data().toString(), QStringLiteral("róg"));

        tables.resetToDefault(c.kind);
        EXPECT_MODEL_SOUND(check);
        EXPECT_EQ(resets.count(), 2);
        EXPECT_EQ(model.rowCount(), defaultTable(c.kind).rowCount());
        EXPECT_EQ(model.columnCount(), defaultTable(c.kind).colCount());
        EXPECT_FALSE(tables.isChanged(c.kind));

        // A file with more rows and columns than the table: the model grows with it.
        const QString path = dir.filePath(QStringLiteral("%1.ccv").arg(QLatin1String(c.name)));
        // The constructor takes the column count first and then the row count, the same order as
        // the cell coordinates in setCell.
        ConnectionTable wide(defaultTable(c.kind).colCount() + 3, defaultTable(c.kind).rowCount() + 4);
        wide.setCell(wide.colCount() - 1, wide.rowCount() - 1, QStringLiteral("z pliku"));
        wide.saveToFile(path);
        tables.loadFile(c.kind, path);
        EXPECT_MODEL_SOUND(check);
        EXPECT_EQ(resets.count(), 3);
        EXPECT_EQ(model.rowCount(), wide.rowCount());
        EXPECT_EQ(model.columnCount(), wide.colCount());
        EXPECT_EQ(model.index(wide.rowCount() - 1, wide.colCount() - 1).data().toString(), QStringLiteral("z pliku"));
        EXPECT_TRUE(tables.isChanged(c.kind));

        // A smaller table: the model shrinks.
        tables.setTable(c.kind, ConnectionTable(2, 2));
        EXPECT_MODEL_SOUND(check);
        EXPECT_EQ(resets.count(), 4);
        EXPECT_EQ(model.rowCount(), 2);
        EXPECT_EQ(model.columnCount(), 2);
    }
}
