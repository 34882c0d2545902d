/*
 * Checks StatementModel, the Qt item model over a StatementTable. It must follow every kind of
 * table change with the matching model signals, refuse inserts and removes outside the table, and
 * convert between stored values and their Polish display and edit texts. The fixture holds a table
 * and a model built on it. Changes are made on either side and then read through the model, with
 * ModelCheck running Qt's model tester and EXPECT_MODEL_SOUND failing on any complaint. LyingModel
 * exists only to prove that those complaints reach the test.
 */
#include "common/date_value.h"
#include "statement/statement_model.h"
#include "statement/statement_table.h"

#include "model_check.h"
#include "money_support.h"
#include "qt_printers.h"

#include <QAbstractListModel>
#include <QDate>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

using namespace jpkwb;

namespace {

// Only the number is set; every other column stays empty.
StatementRow NumberedRow(int number) {
    StatementRow row;
    row.setInteger(kRowNumberColumn, number);
    return row;
}

// A row with every column set.
StatementRow FullRow() {
    StatementRow row;
    row.setInteger(kRowNumberColumn, 12);
    row.setDate(kOperationDateColumn, EncodeDate(2018, 1, 5));
    row.setText(kCounterpartyColumn, QStringLiteral("Sklep"));
    row.setText(kDescriptionColumn, QStringLiteral("Przelew"));
    row.setAmount(kAmountColumn, Zl(-150.5));
    row.setAmount(kBalanceColumn, Zl(1234.5));
    return row;
}

// Reads the value role, so an empty number column gives an invalid variant that toInt turns into
// 0; that is why rows inserted through the model show up as 0.
QList<int> Numbers(const QAbstractItemModel& model) {
    QList<int> out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.index(r, kRowNumberColumn).data(StatementModel::ValueRole).toInt();
    return out;
}

// A model that says it inserted a row without having one more.
class LyingModel : public QAbstractListModel {
public:
    // The count stays at one whatever is announced, so the announced insert of row 1 leaves the
    // count unchanged and the tester has to complain.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
    void pretendInsert() {
        beginInsertRows(QModelIndex(), 1, 1);
        endInsertRows();
    }
};

// The table is declared first, so it is built before the model constructed from it and outlives
// it.
class StatementModelTest : public ::testing::Test {
protected:
    QModelIndex at(int row, int column) const { return model.index(row, column); }

    StatementTable table;
    StatementModel model{table};
};

} // namespace

TEST(ModelCheck, TheTestersComplaintsReachTheTest) {
    LyingModel lying;
    ModelCheck check(&lying);
    EXPECT_TRUE(check.takeComplaints().isEmpty());
    lying.pretendInsert();
    EXPECT_FALSE(check.takeComplaints().isEmpty());
}

// Each step changes the table, or in the last three steps the model, and then checks that the
// tester stayed quiet, that the rows match by number and how many of each model signal fired.
// Single-row changes map to one insert, remove or dataChanged signal; clearing, replacing, a bulk
// update and an applied stage each appear as one reset; an untouched stage sends nothing.
TEST_F(StatementModelTest, FollowsEveryChangeOfTheTable) {
    ModelCheck check(&model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_EQ(model.columnCount(), kStatementColumnCount);
    EXPECT_EQ(model.rowCount(), 0);

    // A model insertRows or removeRows of two rows is expected to give two signals, one per row,
    // rather than one for the range.
    struct Step {
        const char* name;
        std::function<void()> change;
        QList<int> numbers;
        int resets, inserted, removed, changed; // model signals of the step
    } steps[] = {
        {"append", [&] { table.appendRow(NumberedRow(1)); }, {1}, 0, 1, 0, 0},
        {"append again", [&] { table.appendRow(NumberedRow(2)); }, {1, 2}, 0, 1, 0, 0},
        {"insert first", [&] { table.insertRow(0, NumberedRow(0)); }, {0, 1, 2}, 0, 1, 0, 0},
        {"insert inside", [&] { table.insertRow(2, NumberedRow(5)); }, {0, 1, 5, 2}, 0, 1, 0, 0},
        {"change", [&] { table.setRow(1, FullRow()); }, {0, 12, 5, 2}, 0, 0, 0, 1},
        {"remove", [&] { table.removeRow(0); }, {12, 5, 2}, 0, 0, 1, 0},
        {"remove last", [&] { table.removeRow(2); }, {12, 5}, 0, 0, 1, 0},
        {"clear", [&] { table.clear(); }, {}, 1, 0, 0, 0},
        {"replace",
         [&] {
             table.replaceRows({NumberedRow(7), NumberedRow(8), NumberedRow(9)});
         },
         {7, 8, 9},
         1,
         0,
         0,
         0},
        {"bulk update",
         [&] {
             // Until the BulkUpdate goes out of scope the model sees only the reset. Traced:
             // appending 10 to 14 gives 7, 8, 9, 10 … 14; removing the first row leaves 8 first;
             // setting it makes 80; inserting 85 at index 1 gives 80, 85, 9, 10 … 14.
             StatementTable::BulkUpdate bulk(table);
             for (int n = 10; n < 15; ++n)
                 table.appendRow(NumberedRow(n));
             table.removeRow(0);
             table.setRow(0, NumberedRow(80));
             table.insertRow(1, NumberedRow(85));
         },
         {80, 85, 9, 10, 11, 12, 13, 14},
         1,
         0,
         0,
         0},
        {"staged rows appended",
         [&] {
             // A stage without replace adds its rows after the existing ones.
             StagedRows staged = table.stage();
             staged.touched = true;
             staged.rows = {NumberedRow(20), NumberedRow(21)};
             table.apply(staged);
         },
         {80, 85, 9, 10, 11, 12, 13, 14, 20, 21},
         1,
         0,
         0,
         0},
        {"staged rows replacing",
         [&] {
             StagedRows staged = table.stage();
             staged.touched = true;
             staged.replace = true;
             staged.rows = {NumberedRow(30)};
             table.apply(staged);
         },
         {30},
         1,
         0,
         0,
         0},
        {"untouched staged rows", [&] { table.apply(table.stage()); }, {30}, 0, 0, 0, 0},
        {"rows inserted through the model", [&] { model.insertRows(1, 2); }, {30, 0, 0}, 0, 2, 0, 0},
        {"rows removed through the model", [&] { model.removeRows(0, 2); }, {0}, 0, 0, 2, 0},
        {"a value set through the model",
         [&] { model.setData(at(0, kRowNumberColumn), QStringLiteral("4")); },
         {4},
         0,
         0,
         0,
         1},
    };
    // The spies are cleared before each step, so the expected counts cover that step alone.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        resets.clear();
        inserted.clear();
        removed.clear();
        changed.clear();
        step.change();
        EXPECT_MODEL_SOUND(check);
        EXPECT_EQ(model.rowCount(), table.rowCount());
        EXPECT_EQ(Numbers(model), step.numbers);
        EXPECT_EQ(resets.count(), step.resets);
        EXPECT_EQ(inserted.count(), step.inserted);
        EXPECT_EQ(removed.count(), step.removed);
        EXPECT_EQ(changed.count(), step.changed);
    }
    // The new rows of insertRows are empty.
    EXPECT_FALSE(table.row(0).isNull(kRowNumberColumn));
    EXPECT_TRUE(table.row(0).isNull(kAmountColumn));
}

// With one row, inserting at 2 or before 0, a count of 0, removing two rows, a negative row and a
// child of an item are all refused and leave the row and the tester untouched. Inserting at 1, the
// row count, would be appending and is not among them.
TEST_F(StatementModelTest, InsertAndRemoveOutsideTheTableAreRefused) {
    ModelCheck check(&model);
    table.appendRow(NumberedRow(1));
    EXPECT_FALSE(model.insertRows(-1, 1));
    EXPECT_FALSE(model.insertRows(2, 1));
    EXPECT_FALSE(model.insertRows(0, 0));
    EXPECT_FALSE(model.removeRows(0, 2));
    EXPECT_FALSE(model.removeRows(-1, 1));
    EXPECT_FALSE(model.insertRows(0, 1, at(0, 0))); // no children
    EXPECT_EQ(Numbers(model), QList<int>{1});
    EXPECT_MODEL_SOUND(check);
}

TEST_F(StatementModelTest, TitlesAndFlags) {
    for (int c = 0; c < kStatementColumnCount; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), columnInfo(c).displayLabel);
    }
    // Vertical headers number rows from 1.
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toInt(), 1);
    EXPECT_EQ(model.headerData(4, Qt::Vertical).toInt(), 5);
    table.appendRow(FullRow());
    for (int c = 0; c < kStatementColumnCount; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(model.flags(at(0, c)).testFlag(Qt::ItemIsEditable));
        EXPECT_TRUE(model.flags(at(0, c)).testFlag(Qt::ItemIsEnabled));
    }
    // The invalid index, the root, has no flags.
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
}

// The value role's variant for a case's value: an amount is Money.
QVariant ValueOf(int column, const QVariant& value) {
    // Amount columns compare against Money built with Zl from the double, the type the value role
    // returns; other columns compare the QDate, int or QString as given.
    if (columnInfo(column).type == ColumnType::Amount && value.isValid())
        return QVariant::fromValue(Zl(value.toDouble()));
    return value;
}

// Each case stores one value through setValue and replaces the table with that single row. Display
// groups thousands with a space, while the edit text drops the grouping but keeps the comma:
// 1234.5 shows as "1 234,50" and edits as "1234,50". Dates show as day.month.year with leading
// zeros.
TEST_F(StatementModelTest, DisplaysInThePolishFormAndKeepsEmptyApartFromZero) {
    struct Case {
        const char* name;
        int column;
        QVariant value; // empty: the column stays empty
        const char* display;
        const char* edit;
    } cases[] = {
        {"amount", kAmountColumn, 1234.5, "1 234,50", "1234,50"},
        {"negative amount", kAmountColumn, -30.5, "-30,50", "-30,50"},
        {"large balance", kBalanceColumn, 1234567.89, "1 234 567,89", "1234567,89"},
        {"zero amount", kAmountColumn, 0.0, "0,00", "0,00"},
        {"empty amount", kAmountColumn, QVariant(), "", ""},
        {"date", kOperationDateColumn, QDate(2018, 1, 5), "05.01.2018", "05.01.2018"},
        {"empty date", kOperationDateColumn, QVariant(), "", ""},
        {"number", kRowNumberColumn, 12, "12", "12"},
        {"zero number", kRowNumberColumn, 0, "0", "0"},
        {"empty number", kRowNumberColumn, QVariant(), "", ""},
        {"text", kDescriptionColumn, QString::fromUtf8("Zapłata 1/2018"), "Zapłata 1/2018", "Zapłata 1/2018"},
        {"empty text", kCounterpartyColumn, QString(""), "", ""},
        {"no text", kCounterpartyColumn, QVariant(), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatementRow row;
        ASSERT_TRUE(row.setValue(c.column, c.value));
        table.replaceRows({row});
        const QModelIndex index = at(0, c.column);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), QString::fromUtf8(c.display));
        EXPECT_EQ(index.data(Qt::EditRole).toString(), QString::fromUtf8(c.edit));
        // The value role tells an empty column (no value) from a zero or an empty text.
        const QVariant value = index.data(StatementModel::ValueRole);
        EXPECT_EQ(value.isValid(), c.value.isValid());
        if (c.value.isValid()) {
            EXPECT_EQ(value, ValueOf(c.column, c.value));
        }
    }
}

// Only the number, amount and balance columns align right; all other columns align left.
TEST_F(StatementModelTest, AmountsAndNumbersAlignRight) {
    table.appendRow(FullRow());
    for (int c = 0; c < kStatementColumnCount; ++c) {
        SCOPED_TRACE(c);
        const auto alignment = at(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        const bool right = c == kAmountColumn || c == kBalanceColumn || c == kRowNumberColumn;
        EXPECT_EQ(int(alignment & Qt::AlignHorizontal_Mask), int(right ? Qt::AlignRight : Qt::AlignLeft));
    }
}

// Typed text may use space or no-break-space grouping, a dot as the decimal sign, spaces around
// it, an ISO date or a date without leading zeros; an empty text empties the column.
TEST_F(StatementModelTest, TypedTextsAreReadInThePolishForm) {
    struct Case {
        int column;
        const char* typed;
        QVariant value; // empty: the column becomes empty
        const char* display;
    } cases[] = {
        {kAmountColumn, "1 234,50", 1234.5, "1 234,50"},
        {kAmountColumn, "12.5", 12.5, "12,50"},
        {kAmountColumn, "-5", -5.0, "-5,00"},
        {kAmountColumn, " 7,25 ", 7.25, "7,25"},
        {kAmountColumn, "0", 0.0, "0,00"},
        {kAmountColumn, "", QVariant(), ""},
        {kBalanceColumn, "1\u00a0000,00", 1000.0, "1 000,00"},
        {kOperationDateColumn, "05.01.2018", QDate(2018, 1, 5), "05.01.2018"},
        {kOperationDateColumn, "2018-01-05", QDate(2018, 1, 5), "05.01.2018"},
        {kOperationDateColumn, "5.1.2018", QDate(2018, 1, 5), "05.01.2018"},
        {kOperationDateColumn, "", QVariant(), ""},
        {kRowNumberColumn, "42", 42, "42"},
        {kRowNumberColumn, "-3", -3, "-3"},
        {kRowNumberColumn, "", QVariant(), ""},
        {kDescriptionColumn, "Przelew", QStringLiteral("Przelew"), "Przelew"},
        {kDescriptionColumn, "", QVariant(), ""},
    };
    // Every column of the row holds something other than what is typed.
    StatementRow base = FullRow();
    // FullRow's date and description equal some typed values, so both are changed here so that
    // every accepted edit is visible as a change.
    base.setDate(kOperationDateColumn, EncodeDate(2017, 12, 31));
    base.setText(kDescriptionColumn, QStringLiteral("Stary opis"));
    ModelCheck check(&model);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " [" << c.typed << "]");
        table.replaceRows({base});
        // The spies are made per case, so each count covers that case alone.
        QSignalSpy refused(&model, &StatementModel::editRefused);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QModelIndex index = at(0, c.column);
        // An empty text is accepted as well and empties the column.
        ASSERT_TRUE(model.setData(index, QString::fromUtf8(c.typed)));
        EXPECT_EQ(refused.count(), 0);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(table.row(0).isNull(c.column), !c.value.isValid());
        EXPECT_EQ(index.data(StatementModel::ValueRole), ValueOf(c.column, c.value));
        EXPECT_EQ(index.data().toString(), QString::fromUtf8(c.display));
        // The other columns stay as they were.
        for (int other = 0; other < kStatementColumnCount; ++other)
            if (other != c.column) {
                EXPECT_EQ(table.row(0).value(other), base.value(other)) << other;
            }

        // What the editor shows reads back to the same row, and nothing is told then.
        const StatementRow after = table.row(0);
        changed.clear();
        // Writing the editor's text back must leave the row equal and send no dataChanged, so an
        // edit that changes nothing goes unannounced.
        ASSERT_TRUE(model.setData(index, index.data(Qt::EditRole)));
        EXPECT_EQ(table.row(0), after);
        EXPECT_EQ(changed.count(), 0);
    }
    EXPECT_MODEL_SOUND(check);
}

// Through the value role a value of the column's own type is stored directly; a text column keeps
// "1.5" as text rather than reading it as a number.
TEST_F(StatementModelTest, ValuesOfTheColumnsTypeAreTakenAsTheyAre) {
    table.appendRow(StatementRow());
    EXPECT_TRUE(model.setData(at(0, kOperationDateColumn), QDate(2019, 12, 31), StatementModel::ValueRole));
    EXPECT_TRUE(model.setData(at(0, kAmountColumn), -0.01, StatementModel::ValueRole));
    EXPECT_TRUE(model.setData(at(0, kRowNumberColumn), 9, StatementModel::ValueRole));
    EXPECT_TRUE(model.setData(at(0, kCounterpartyColumn), QStringLiteral("1.5"), StatementModel::ValueRole));
    // A date is stored as the number EncodeDate gives.
    EXPECT_EQ(table.row(0).number(kOperationDateColumn), EncodeDate(2019, 12, 31));
    EXPECT_EQ(table.row(0).amount(kAmountColumn), Zl(-0.01));
    EXPECT_EQ(table.row(0).integer(kRowNumberColumn), 9);
    EXPECT_EQ(table.row(0).text(kCounterpartyColumn), QStringLiteral("1.5"));
    EXPECT_TRUE(model.setData(at(0, kAmountColumn), QVariant(), StatementModel::ValueRole));
    EXPECT_TRUE(table.row(0).isNull(kAmountColumn));
    // A role other than the edit and value roles is refused and leaves the column empty.
    EXPECT_FALSE(model.setData(at(0, kAmountColumn), 1.0, Qt::ToolTipRole));
    EXPECT_TRUE(table.row(0).isNull(kAmountColumn));
}

// Each refused text sends one editRefused signal with a Polish reason that quotes the text and
// names the expected kind, and it leaves the row and the tester untouched. "1,234.50" fails
// because it mixes both separators; 99999999999 fails although it is made only of digits.
TEST_F(StatementModelTest, TextsThatDoNotConvertAreRefusedWithTheReason) {
    struct Case {
        int column;
        const char* typed;
        const char* message;
    } cases[] = {
        {kAmountColumn, "12,5,0", "'12,5,0' nie jest poprawną liczbą zmiennoprzecinkową"},
        {kAmountColumn, "abc", "'abc' nie jest poprawną liczbą zmiennoprzecinkową"},
        {kBalanceColumn, "1,234.50", "'1,234.50' nie jest poprawną liczbą zmiennoprzecinkową"},
        {kOperationDateColumn, "31.02.2018", "'31.02.2018' nie jest poprawną datą"},
        {kOperationDateColumn, "2018-02-31", "'2018-02-31' nie jest poprawną datą"},
        {kOperationDateColumn, "jutro", "'jutro' nie jest poprawną datą"},
        {kRowNumberColumn, "1.5", "'1.5' nie jest poprawną liczbą całkowitą"},
        {kRowNumberColumn, "12a", "'12a' nie jest poprawną liczbą całkowitą"},
        {kRowNumberColumn, "99999999999", "'99999999999' nie jest poprawną liczbą całkowitą"},
    };
    ModelCheck check(&model);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        table.replaceRows({FullRow()});
        QSignalSpy refused(&model, &StatementModel::editRefused);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        EXPECT_FALSE(model.setData(at(0, c.column), QString::fromUtf8(c.typed)));
        ASSERT_EQ(refused.count(), 1);
        EXPECT_EQ(refused.first().first().toString(), QString::fromUtf8(c.message));
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(table.row(0), FullRow());
    }
    // A value of the wrong kind is refused too, with a reason.
    QSignalSpy refused(&model, &StatementModel::editRefused);
    // With the value role a QString for an amount column is refused; only the presence of a reason
    // is pinned.
    EXPECT_FALSE(model.setData(at(0, kAmountColumn), QStringLiteral("abc"), StatementModel::ValueRole));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_FALSE(refused.first().first().toString().isEmpty());
    EXPECT_EQ(table.row(0), FullRow());
    EXPECT_MODEL_SOUND(check);
}

// Typed text is cut to the column's width of 256 units, and letters from any script are kept.
TEST_F(StatementModelTest, TypedTextsAreCutToTheColumnAndKeepEveryScript) {
    struct Case {
        QString typed;
        QString stored;
    } cases[] = {
        {QString(257, u'x'), QString(256, u'x')},
        {QString(256, u'y'), QString(256, u'y')},
        {QString::fromUtf8("Sklep 漢字 Привет"), QString::fromUtf8("Sklep 漢字 Привет")},
        {QString::fromUtf8("Żółć €5"), QString::fromUtf8("Żółć €5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        table.replaceRows({StatementRow()});
        ASSERT_TRUE(model.setData(at(0, kCounterpartyColumn), c.typed));
        EXPECT_EQ(table.row(0).text(kCounterpartyColumn), c.stored);
        EXPECT_EQ(at(0, kCounterpartyColumn).data().toString(), c.stored);
    }
}
