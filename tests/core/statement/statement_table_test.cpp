/*
 * Checks StatementTable and StatementRow on their own. The tests cover the six column descriptors
 * and name lookup, empty versus zero values, where inserted rows land, how texts are cleaned and
 * cut, the only-rising LongestSeen record, snapshots, setValue by type, and staged runs applied in
 * one go. SignalLog connects every table signal to a recorder that writes each as a text line with
 * its arguments, so a test can compare the whole sequence. On the way it checks that a reset is
 * announced while the old count still holds and that the count is sent after the rows changed.
 */
#include "common/date_value.h"
#include "statement/statement_table.h"

#include "money_support.h"
#include "qt_printers.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

// A row with a number and, when given, a description.
StatementRow NumberedRow(int number, const QString& description = QString()) {
    // A null description leaves the column empty, while an empty but non-null one would set it to
    // an empty text.
    StatementRow row;
    row.setInteger(kRowNumberColumn, number);
    if (!description.isNull())
        row.setText(kDescriptionColumn, description);
    return row;
}

void AddRow(StatementTable& table, int number, const QString& description = QString()) {
    table.appendRow(NumberedRow(number, description));
}

QList<int> Numbers(const StatementTable& table) {
    QList<int> out;
    for (int i = 0; i < table.rowCount(); ++i)
        out << table.row(i).integer(kRowNumberColumn);
    return out;
}

QList<int> Numbers(const QList<StatementRow>& rows) {
    QList<int> out;
    for (const StatementRow& row : rows)
        out << row.integer(kRowNumberColumn);
    return out;
}

} // namespace

// Non-text columns have width 0, lookup ignores case, and a name that is only part of a column
// name, or empty, gives -1. LongestSeen starts at 0 for every column.
TEST(StatementTable, ColumnDescriptors) {
    StatementTable table;
    struct Case {
        const char* name;
        const char* label;
        ColumnType type;
        int width;
        const char* typeWord;
    } cases[] = {
        {"NumerWiersza", "Numer wiersza", ColumnType::Integer, 0, "Integer"},
        {"DataOperacji", "Data operacji", ColumnType::Date, 0, "Date"},
        {"NazwaPodmiotu", "Nazwa podmiotu", ColumnType::Text, 256, "String[256]"},
        {"OpisOperacji", "Opis operacji", ColumnType::Text, 256, "String[256]"},
        {"KwotaOperacji", "Kwota operacji", ColumnType::Amount, 0, "Float"},
        {"SaldoOperacji", "Saldo operacji", ColumnType::Amount, 0, "Float"},
    };
    // The case array has six entries, so this guards indexing it by column.
    ASSERT_EQ(kStatementColumnCount, 6);
    for (int i = 0; i < kStatementColumnCount; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const ColumnInfo& info = columnInfo(i);
        EXPECT_EQ(info.name, QLatin1String(c.name));
        EXPECT_EQ(info.displayLabel, QLatin1String(c.label));
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(table.longestSeen().of(i), 0);
        EXPECT_EQ(columnTypeWord(i), QLatin1String(c.typeWord));
        EXPECT_EQ(findColumn(QString::fromLatin1(c.name)), i);
        EXPECT_EQ(findColumn(QString::fromLatin1(c.name).toLower()), i);
        EXPECT_EQ(findColumn(QString::fromLatin1(c.name).toUpper()), i);
    }
    EXPECT_EQ(findColumn(u"Kwota"), -1);
    EXPECT_EQ(findColumn(u""), -1);
}

TEST(StatementTable, NewRowStartsEmptyAndAppendingKeepsOrder) {
    StatementRow fresh;
    EXPECT_TRUE(fresh.isEmpty());
    for (int c = 0; c < kStatementColumnCount; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(fresh.isNull(c));
        EXPECT_FALSE(fresh.value(c).isValid());
    }

    StatementTable table;
    StatementRow row;
    row.setAmount(kAmountColumn, Zl(0)); // a value of 0 is a value, not an empty column
    table.appendRow(row);
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_FALSE(table.row(0).isNull(kAmountColumn));
    EXPECT_TRUE(table.row(0).isNull(kBalanceColumn));
    EXPECT_FALSE(table.row(0).value(kAmountColumn).isNull());
    // A zero amount reads back as a default Money.
    EXPECT_EQ(table.row(0).value(kAmountColumn), QVariant::fromValue(Money()));
    EXPECT_FALSE(table.row(0).value(kBalanceColumn).isValid());

    for (int n : {5, 3, 9})
        AddRow(table, n);
    // The first row has no number set, and integer() reads it as 0.
    EXPECT_EQ(Numbers(table), (QList<int>{0, 5, 3, 9}));
}

// The index is clamped: one before the first row inserts first and one beyond the last inserts
// last.
TEST(StatementTable, InsertPutsTheRowAtItsPlace) {
    struct Case {
        int index;
        QList<int> numbers;
    } cases[] = {
        {0, {7, 1, 2, 3}},  {1, {1, 7, 2, 3}}, {3, {1, 2, 3, 7}}, {-5, {7, 1, 2, 3}}, // before the first: first
        {99, {1, 2, 3, 7}},                                                           // beyond the last: last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        StatementTable table;
        for (int n : {1, 2, 3})
            AddRow(table, n);
        table.insertRow(c.index, NumberedRow(7));
        EXPECT_EQ(Numbers(table), c.numbers);
    }
}

TEST(StatementTable, TextKeepsEveryScriptDropsControlsAndIsCutToTheWidth) {
    struct Case {
        QString offered;
        QString stored;
    } cases[] = {
        {QString::fromUtf8("Zażółć gęślą jaźń"), QString::fromUtf8("Zażółć gęślą jaźń")},
        {QString::fromUtf8("Sklep 漢字 €5 Ωμέγα Привет 🚚"), QString::fromUtf8("Sklep 漢字 €5 Ωμέγα Привет 🚚")},
        {QString(300, u'x'), QString(256, u'x')},
        {QString(257, u'z'), QString(256, u'z')},
        {QString(256, u'y'), QString(256, u'y')},
        // control characters go before the text is cut: 257 letters and one lost
        {QString(100, u'a') + QChar(0x07) + QChar(0x85) + QString(157, u'b'), QString(100, u'a') + QString(156, u'b')},
        // a character of two units is kept whole or not at all
        {QString(255, u'c') + QString::fromUtf8("🚚"), QString(255, u'c')},
        {QString(254, u'c') + QString::fromUtf8("🚚"), QString(254, u'c') + QString::fromUtf8("🚚")},
        {QString(), QString()},
    };
    StatementTable table;
    // Worked: 255 letters plus a two-unit character make 257 units, one over the width, so the
    // whole character goes; with 254 letters they make exactly 256 and it stays. In the control
    // case 100 + 2 + 157 = 259 units become 257 once the two controls go, and then one b is cut.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered.toStdString());
        StatementRow row;
        row.setText(kCounterpartyColumn, c.offered);
        table.appendRow(row);
        const StatementRow& stored = table.row(table.rowCount() - 1);
        EXPECT_EQ(stored.text(kCounterpartyColumn), c.stored);
        EXPECT_FALSE(stored.isNull(kCounterpartyColumn)); // an empty text is a value
    }
    // Storing a text never touches LongestSeen: the import raises it with the offered length.
    EXPECT_EQ(table.longestSeen().of(kCounterpartyColumn), 0);
}

// A raise sends longestSeenChanged only when the value grows; clearing the rows keeps the record.
// raise returns true only for an increase, so an equal or lower length gives false.
TEST(StatementTable, LongestSeenOnlyRisesAndSurvivesEmptying) {
    StatementTable table;
    int changes = 0;
    QObject::connect(&table, &StatementTable::longestSeenChanged, [&] { ++changes; });
    table.raiseLongestSeen(kDescriptionColumn, 130);
    table.raiseLongestSeen(kDescriptionColumn, 12);
    table.raiseLongestSeen(kDescriptionColumn, 130);
    EXPECT_EQ(table.longestSeen().of(kDescriptionColumn), 130);
    EXPECT_EQ(table.longestSeen().of(kCounterpartyColumn), 0);
    EXPECT_EQ(changes, 1); // only the raise itself is told
    AddRow(table, 1);
    table.clear();
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.longestSeen().of(kDescriptionColumn), 130);

    LongestSeen seen;
    EXPECT_TRUE(seen.raise(kCounterpartyColumn, 5));
    EXPECT_FALSE(seen.raise(kCounterpartyColumn, 5));
    EXPECT_FALSE(seen.raise(kCounterpartyColumn, 4));
    EXPECT_EQ(seen.of(kCounterpartyColumn), 5);
}

// rows() returns a list that later setRow, removeRow and appendRow calls do not reach.
TEST(StatementTable, SnapshotPassesOverAllRowsInOrderAndStaysWhileTheTableChanges) {
    StatementTable table;
    EXPECT_TRUE(table.rows().isEmpty());
    for (int n : {10, 20, 30})
        AddRow(table, n);
    const QList<StatementRow> snapshot = table.rows();
    EXPECT_EQ(Numbers(snapshot), (QList<int>{10, 20, 30}));
    table.setRow(1, NumberedRow(21));
    table.removeRow(0);
    AddRow(table, 40);
    EXPECT_EQ(Numbers(snapshot), (QList<int>{10, 20, 30}));
    EXPECT_EQ(Numbers(table), (QList<int>{21, 30, 40}));
}

// row() returns a copy, so an edit reaches the table only through setRow, which sends rowsChanged
// for that one row. Indexes outside the table are ignored and send nothing.
TEST(StatementTable, SetRowChangesOnlyThatRow) {
    StatementTable table;
    for (int n : {1, 2, 3})
        AddRow(table, n);
    QList<std::pair<int, int>> changed;
    QObject::connect(&table, &StatementTable::rowsChanged, [&](int first, int last) { changed.append({first, last}); });
    StatementRow edited = table.row(1);
    edited.setAmount(kBalanceColumn, Zl(100.25));
    EXPECT_TRUE(table.row(1).isNull(kBalanceColumn)); // a copy: the row itself not yet
    table.setRow(1, edited);
    EXPECT_EQ(table.row(1).amount(kBalanceColumn), Zl(100.25));
    EXPECT_EQ(table.row(1).integer(kRowNumberColumn), 2);
    EXPECT_TRUE(table.row(0).isNull(kBalanceColumn));
    EXPECT_TRUE(table.row(2).isNull(kBalanceColumn));
    EXPECT_EQ(changed, (QList<std::pair<int, int>>{{1, 1}}));

    // Rows outside the table are neither set nor removed.
    for (int index : {-1, 3, 99}) {
        SCOPED_TRACE(index);
        table.setRow(index, NumberedRow(99));
        table.removeRow(index);
        EXPECT_EQ(Numbers(table), (QList<int>{1, 2, 3}));
    }
    EXPECT_EQ(changed.size(), 1);
}

// Names are found whatever their case; a QDate is stored as an encoded number that reads back as
// the same QDate, and a double becomes Money.
TEST(StatementTable, SetValueByNameAndByType) {
    struct Case {
        const char* name;
        QVariant value;
    } cases[] = {
        {"dataoperacji", QDate(2018, 1, 5)},
        {"KWOTAOPERACJI", -150.5},
        {"NumerWiersza", 12},
        {"OpisOperacji", QStringLiteral("Przelew")},
    };
    StatementRow row;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int column = findColumn(QString::fromLatin1(c.name));
        ASSERT_GE(column, 0);
        EXPECT_TRUE(row.setValue(column, c.value));
    }
    // A name that is no column finds none, and no column takes a value.
    EXPECT_EQ(findColumn(u"Kwota"), -1);
    const StatementRow before = row;
    // Column -1, from a failed lookup, takes no value and the row stays as it was.
    EXPECT_FALSE(row.setValue(findColumn(u"Kwota"), 1.0));
    EXPECT_EQ(row, before);

    StatementTable table;
    table.appendRow(row);
    const StatementRow& stored = table.row(0);
    EXPECT_EQ(stored.number(kOperationDateColumn), EncodeDate(2018, 1, 5));
    EXPECT_EQ(stored.value(kOperationDateColumn).toDate(), QDate(2018, 1, 5));
    EXPECT_EQ(stored.amount(kAmountColumn), Zl(-150.5));
    EXPECT_EQ(stored.integer(kRowNumberColumn), 12);
    EXPECT_EQ(stored.text(kDescriptionColumn), QStringLiteral("Przelew"));
    EXPECT_TRUE(stored.isNull(kCounterpartyColumn));
    EXPECT_TRUE(stored.isNull(kBalanceColumn));
}

// A string that does not convert and an invalid QDate are refused and leave the row equal; an
// empty variant is accepted and empties the column.
TEST(StatementTable, SetValueRefusesWhatDoesNotConvertAndEmptiesForAnEmptyVariant) {
    struct Case {
        int column;
        QVariant value;
        bool accepted;
    } cases[] = {
        {kAmountColumn, QStringLiteral("abc"), false},
        {kRowNumberColumn, QStringLiteral("x1"), false},
        {kOperationDateColumn, QDate(), false},
        {kOperationDateColumn, QStringLiteral("jutro"), false},
        {kAmountColumn, QVariant(), true},
        {kCounterpartyColumn, QVariant(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        StatementRow row;
        row.setInteger(kRowNumberColumn, 3);
        row.setDate(kOperationDateColumn, EncodeDate(2018, 1, 5));
        row.setText(kCounterpartyColumn, QStringLiteral("Sklep"));
        row.setAmount(kAmountColumn, Zl(7.5));
        const StatementRow before = row;
        EXPECT_EQ(row.setValue(c.column, c.value), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(row.isNull(c.column));
        } else {
            EXPECT_EQ(row, before);
        }
    }
}

// Removing row 0 of an empty table does nothing.
TEST(StatementTable, RemoveTakesTheRowWithoutAsking) {
    StatementTable table;
    for (int n : {1, 2, 3})
        AddRow(table, n, QStringLiteral("op %1").arg(n));
    table.removeRow(1);
    EXPECT_EQ(Numbers(table), (QList<int>{1, 3}));
    table.removeRow(0);
    table.removeRow(0);
    EXPECT_EQ(table.rowCount(), 0);
    table.removeRow(0);
    EXPECT_EQ(table.rowCount(), 0);
}

// stage() starts with touched off, no rows and a copy of the table's LongestSeen. apply() always
// takes over the run's LongestSeen but takes its rows only when touched is set, appending them or,
// with replace, putting them in place of all rows.
TEST(StatementTable, StageStartsFromTheTableAndApplyTakesOverTheRun) {
    StatementTable table;
    for (int n : {1, 2})
        AddRow(table, n);
    table.raiseLongestSeen(kCounterpartyColumn, 40);

    StagedRows staged = table.stage();
    EXPECT_FALSE(staged.touched);
    EXPECT_TRUE(staged.rows.isEmpty());
    EXPECT_EQ(staged.longestSeen.of(kCounterpartyColumn), 40);

    // A run that did not touch the rows leaves them, but its LongestSeen counts.
    staged.rows = {NumberedRow(9)};
    staged.longestSeen.raise(kDescriptionColumn, 140);
    table.apply(staged);
    EXPECT_EQ(Numbers(table), (QList<int>{1, 2}));
    EXPECT_EQ(table.longestSeen().of(kDescriptionColumn), 140);
    EXPECT_EQ(table.longestSeen().of(kCounterpartyColumn), 40);

    struct Case {
        const char* name;
        bool replace;
        QList<int> staged;
        QList<int> after;
    } cases[] = {
        {"appended", false, {7, 8}, {1, 2, 7, 8}},
        {"replacing", true, {7, 8}, {7, 8}},
        {"replacing with nothing", true, {}, {}},
        {"appending nothing", false, {}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatementTable target;
        for (int n : {1, 2})
            AddRow(target, n);
        StagedRows run = target.stage();
        run.touched = true;
        run.replace = c.replace;
        for (int n : c.staged)
            run.rows.append(NumberedRow(n));
        target.apply(run);
        EXPECT_EQ(Numbers(target), c.after);
    }
}

// A recorder of the signals that a table model follows, in order.
class SignalLog : public ::testing::Test {
protected:
    void SetUp() override {
        // log gives a generic lambda that passes every argument of the signal it is connected to,
        // together with the name, to record.
        auto log = [this](const char* what) { return [this, what](auto... args) { record(what, args...); }; };
        QObject::connect(&table, &StatementTable::rowsAboutToBeInserted, log("aboutToInsert"));
        QObject::connect(&table, &StatementTable::rowsInserted, log("inserted"));
        QObject::connect(&table, &StatementTable::rowsAboutToBeRemoved, log("aboutToRemove"));
        QObject::connect(&table, &StatementTable::rowsRemoved, log("removed"));
        QObject::connect(&table, &StatementTable::rowsChanged, log("changed"));
        QObject::connect(&table, &StatementTable::aboutToBeReset, log("aboutToReset"));
        QObject::connect(&table, &StatementTable::wasReset, log("reset"));
        QObject::connect(&table, &StatementTable::rowCountChanged, log("count"));
    }
    template <typename... A> void record(const char* what, A... args) {
        // Each argument is added after a space, so rowsInserted(1, 1) becomes "inserted 1 1".
        QString entry = QString::fromLatin1(what);
        ((entry += QLatin1Char(' ') + QString::number(args)), ...);
        // The reset announcement must come before any row changed: the model sees the old count.
        if (entry == QLatin1String("aboutToReset"))
            rowsAtAnnouncement = table.rowCount();
        // The count is told after the rows have changed.
        if (entry.startsWith(QLatin1String("count "))) {
            EXPECT_EQ(entry, QStringLiteral("count %1").arg(table.rowCount()));
        }
        events << entry;
    }
    StatementTable table;
    QStringList events;
    int rowsAtAnnouncement = -1;
};

// Outside a bulk update an insert or remove sends its about and done pair followed by the new
// count; setRow sends only "changed" and no count.
TEST_F(SignalLog, EachChangeIsAnnouncedOutsideABulkUpdate) {
    AddRow(table, 1);
    AddRow(table, 2);
    table.insertRow(1, NumberedRow(3));
    StatementRow edited = table.row(0);
    edited.setInteger(kRowNumberColumn, 7);
    table.setRow(0, edited);
    table.removeRow(0);
    EXPECT_EQ(events, (QStringList{"aboutToInsert 0 0", "inserted 0 0", "count 1", "aboutToInsert 1 1", "inserted 1 1",
                                   "count 2", "aboutToInsert 1 1", "inserted 1 1", "count 3", "changed 0 0",
                                   "aboutToRemove 0 0", "removed 0 0", "count 2"}));
}

// The announcement goes out at the first change, while the row count is still 1. The nested update
// adds nothing, and the reset and count wait for the outer end: 1 + 1000 − 1 + 1 = 1001 rows.
TEST_F(SignalLog, BulkUpdateSendsOneResetAtTheEnd) {
    AddRow(table, 1);
    events.clear();
    {
        StatementTable::BulkUpdate outer(table);
        {
            StatementTable::BulkUpdate inner(table); // nested: only the outer end counts
            for (int i = 0; i < 1000; ++i)
                AddRow(table, i);
            StatementRow edited = table.row(3);
            edited.setInteger(kRowNumberColumn, 0);
            table.setRow(3, edited);
            table.removeRow(5);
            table.insertRow(0, NumberedRow(-1));
        }
        EXPECT_EQ(events, QStringList{"aboutToReset"});
        EXPECT_EQ(rowsAtAnnouncement, 1);
    }
    EXPECT_EQ(events, (QStringList{"aboutToReset", "reset", "count 1001"}));
    EXPECT_EQ(table.rowCount(), 1001);
}

// Reads, changes outside the table and an untouched apply change nothing, so the bulk update sends
// not even the announcement.
TEST_F(SignalLog, BulkUpdateWithoutChangesSendsNothing) {
    AddRow(table, 1);
    events.clear();
    {
        StatementTable::BulkUpdate bulk(table);
        for (int i = 0; i < table.rowCount(); ++i)
            (void)table.row(i);
        (void)table.rows();
        table.setRow(5, NumberedRow(5)); // outside the table
        table.removeRow(-1);
        table.apply(table.stage()); // an untouched run
    }
    EXPECT_TRUE(events.isEmpty()) << events.join(u',').toStdString();
}

// Clearing, replacing and applying each send one reset, announced while the old count holds. In
// the loop the appended run takes 2 rows to 302, and the replacing run leaves 300.
TEST_F(SignalLog, EmptyingReplacingAndApplyingAreOneResetEach) {
    for (int i = 0; i < 5; ++i)
        AddRow(table, i);
    events.clear();
    table.clear();
    EXPECT_EQ(events, (QStringList{"aboutToReset", "reset", "count 0"}));
    EXPECT_EQ(rowsAtAnnouncement, 5);

    events.clear();
    table.replaceRows({NumberedRow(1), NumberedRow(2)});
    EXPECT_EQ(events, (QStringList{"aboutToReset", "reset", "count 2"}));
    EXPECT_EQ(rowsAtAnnouncement, 0);

    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        events.clear();
        StagedRows staged = table.stage();
        staged.touched = true;
        staged.replace = replace;
        for (int i = 0; i < 300; ++i)
            staged.rows.append(NumberedRow(i));
        const int before = table.rowCount();
        table.apply(staged);
        EXPECT_EQ(events, (QStringList{"aboutToReset", "reset", QStringLiteral("count %1").arg(table.rowCount())}));
        EXPECT_EQ(rowsAtAnnouncement, before);
        EXPECT_EQ(table.rowCount(), replace ? 300 : before + 300);
    }
}
