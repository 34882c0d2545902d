#include "common/date_value.h"
#include "common/error.h"
#include "statement/statement_table.h"

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

using T = StatementTable;

// Appends and posts one row with a number and a description.
void AddRow(StatementTable& table, int number, const QString& description = QString()) {
    table.append();
    table.setInteger(T::NumerWiersza, number);
    if (!description.isNull())
        table.setText(T::OpisOperacji, description);
    table.post();
}

QList<int> Numbers(const StatementTable& table) {
    QList<int> out;
    for (int i = 0; i < table.rowCount(); ++i)
        out << table.row(i).integer(T::NumerWiersza);
    return out;
}

} // namespace

TEST(StatementTable, ColumnDescriptors) {
    StatementTable table;
    struct Case {
        const char* name;
        const char* label;
        ColumnType type;
        int width;
        const char* format;
        const char* typeWord;
    } cases[] = {
        {"NumerWiersza", "Numer wiersza", ColumnType::Integer, 0, "", "Integer"},
        {"DataOperacji", "Data operacji", ColumnType::Date, 0, "", "Date"},
        {"NazwaPodmiotu", "Nazwa podmiotu", ColumnType::Text, 128, "", "String[128]"},
        {"OpisOperacji", "Opis operacji", ColumnType::Text, 128, "", "String[128]"},
        {"KwotaOperacji", "Kwota operacji", ColumnType::Float, 0, ",0.00", "Float"},
        {"SaldoOperacji", "Saldo operacji", ColumnType::Float, 0, ",0.00", "Float"},
    };
    ASSERT_EQ(table.columnCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const ColumnDescriptor& d = table.column(i);
        EXPECT_EQ(d.name, QLatin1String(c.name));
        EXPECT_EQ(d.displayLabel, QLatin1String(c.label));
        EXPECT_EQ(d.type, c.type);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.displayFormat, QLatin1String(c.format));
        EXPECT_EQ(d.LongestSeen, 0);
        EXPECT_EQ(ColumnTypeWord(d), QLatin1String(c.typeWord));
        EXPECT_EQ(table.findColumn(QString::fromLatin1(c.name).toLower()), i);
        EXPECT_EQ(table.findColumn(QString::fromLatin1(c.name).toUpper()), i);
    }
    EXPECT_EQ(table.findColumn(u"Kwota"), -1);
    EXPECT_EQ(table.findColumn(u""), -1);
}

TEST(StatementTable, AppendedRowStartsEmptyAndPostKeepsOrder) {
    StatementTable table;
    table.append();
    EXPECT_EQ(table.state(), T::State::Insert);
    EXPECT_EQ(table.rowCount(), 0); // not counted before it is posted
    for (int c = 0; c < T::kColumnCount; ++c)
        EXPECT_TRUE(table.current().isNull(c)) << c;
    table.setFloat(T::KwotaOperacji, 0); // a value of 0 is a value, not an empty column
    table.post();
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_FALSE(table.row(0).isNull(T::KwotaOperacji));
    EXPECT_TRUE(table.row(0).isNull(T::SaldoOperacji));
    EXPECT_FALSE(table.row(0).value(T::KwotaOperacji).isNull());
    EXPECT_FALSE(table.row(0).value(T::SaldoOperacji).isValid());

    for (int n : {5, 3, 9})
        AddRow(table, n);
    EXPECT_EQ(Numbers(table), (QList<int>{0, 5, 3, 9}));
    EXPECT_EQ(table.currentRow(), 3);
}

TEST(StatementTable, CancelledAppendLeavesNothing) {
    StatementTable table;
    AddRow(table, 1);
    AddRow(table, 2);
    table.setCurrentRow(0);
    int posts = 0, inserted = 0;
    QObject::connect(&table, &T::afterPost, [&] { ++posts; });
    QObject::connect(&table, &T::rowsInserted, [&] { ++inserted; });
    table.append();
    table.setInteger(T::NumerWiersza, 3);
    table.cancel();
    EXPECT_EQ(Numbers(table), (QList<int>{1, 2}));
    EXPECT_EQ(table.currentRow(), 0); // back where it was
    EXPECT_EQ(table.state(), T::State::Browse);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(inserted, 0);
}

TEST(StatementTable, TextKeepsWindows1250CharactersAndIsCutToTheWidth) {
    struct Case {
        QString offered;
        QString stored;
    } cases[] = {
        {QString::fromUtf8("Zażółć gęślą jaźń"), QString::fromUtf8("Zażółć gęślą jaźń")},
        {QString::fromUtf8("Sklep 漢字 €5"), QString::fromUtf8("Sklep  €5")},
        {QString(130, u'x'), QString(128, u'x')},
        {QString(128, u'y'), QString(128, u'y')},
        // characters the code page lacks go before the text is cut: 129 letters and one lost
        {QString(100, u'a') + QString::fromUtf8("漢") + QString(29, u'b'), QString(100, u'a') + QString(28, u'b')},
        {QString(), QString()},
    };
    StatementTable table;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered.toStdString());
        table.append();
        table.setText(T::NazwaPodmiotu, c.offered);
        table.post();
        const StatementRow& row = table.row(table.rowCount() - 1);
        EXPECT_EQ(row.text(T::NazwaPodmiotu), c.stored);
        EXPECT_FALSE(row.isNull(T::NazwaPodmiotu)); // an empty text is a value
    }
    // Storing a text never touches LongestSeen: the import raises it with the offered length.
    EXPECT_EQ(table.column(T::NazwaPodmiotu).LongestSeen, 0);
}

TEST(StatementTable, LongestSeenOnlyRisesAndSurvivesEmptying) {
    StatementTable table;
    table.raiseLongestSeen(T::OpisOperacji, 130);
    table.raiseLongestSeen(T::OpisOperacji, 12);
    EXPECT_EQ(table.column(T::OpisOperacji).LongestSeen, 130);
    EXPECT_EQ(table.column(T::NazwaPodmiotu).LongestSeen, 0);
    AddRow(table, 1);
    table.emptyTable();
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.currentRow(), -1);
    EXPECT_EQ(table.column(T::OpisOperacji).LongestSeen, 130);
}

TEST(StatementTable, PassOverAllRowsEndsOnTheLastRow) {
    StatementTable table;
    table.first();
    EXPECT_TRUE(table.eof());
    for (int n : {10, 20, 30})
        AddRow(table, n);
    QList<int> seen;
    for (table.first(); !table.eof(); table.next())
        seen << table.current().integer(T::NumerWiersza);
    EXPECT_EQ(seen, (QList<int>{10, 20, 30}));
    EXPECT_EQ(table.currentRow(), 2);
    table.prior();
    EXPECT_EQ(table.currentRow(), 1);
    table.last();
    EXPECT_EQ(table.currentRow(), 2);
    EXPECT_TRUE(table.eof());
}

TEST(StatementTable, EditCurrentRowAndMovingPostsThePendingEdit) {
    StatementTable table;
    for (int n : {1, 2, 3})
        AddRow(table, n);
    QList<int> changed;
    QObject::connect(&table, &T::rowChanged, [&](int row) { changed << row; });
    table.setCurrentRow(1);
    table.edit();
    table.setFloat(T::SaldoOperacji, 100.25);
    EXPECT_EQ(table.current().number(T::SaldoOperacji), 100.25); // the buffer is what the row shows
    EXPECT_TRUE(table.row(1).isNull(T::SaldoOperacji));          // the row itself not yet
    table.next();                                                // moving posts
    EXPECT_EQ(table.row(1).number(T::SaldoOperacji), 100.25);
    EXPECT_EQ(table.currentRow(), 2);
    EXPECT_EQ(changed, QList<int>{1});

    table.edit();
    table.setNull(T::NumerWiersza);
    table.cancel();
    EXPECT_EQ(table.row(2).integer(T::NumerWiersza), 3);

    // Setting columns outside editing changes nothing.
    table.setInteger(T::NumerWiersza, 99);
    EXPECT_EQ(table.row(2).integer(T::NumerWiersza), 3);
}

TEST(StatementTable, SetValueByNameAndByType) {
    StatementTable table;
    table.append();
    table.setValue(QStringLiteral("dataoperacji"), QDate(2018, 1, 5));
    table.setValue(QStringLiteral("KWOTAOPERACJI"), -150.5);
    table.setValue(QStringLiteral("NumerWiersza"), 12);
    table.setValue(QStringLiteral("OpisOperacji"), QStringLiteral("Przelew"));
    try {
        table.setValue(QStringLiteral("Kwota"), 1.0);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Brak szukanego pola [Kwota] ???"));
    }
    table.post();
    const StatementRow& row = table.row(0);
    EXPECT_EQ(row.number(T::DataOperacji), EncodeDate(2018, 1, 5));
    EXPECT_EQ(row.value(T::DataOperacji).toDate(), QDate(2018, 1, 5));
    EXPECT_EQ(row.number(T::KwotaOperacji), -150.5);
    EXPECT_EQ(row.integer(T::NumerWiersza), 12);
    EXPECT_EQ(row.text(T::OpisOperacji), QStringLiteral("Przelew"));
    EXPECT_TRUE(row.isNull(T::NazwaPodmiotu));
}

TEST(StatementTable, DeleteAsksTheHook) {
    StatementTable table;
    for (int n : {1, 2, 3})
        AddRow(table, n, QStringLiteral("op %1").arg(n));
    QList<int> asked;
    bool answer = false;
    table.setBeforeDelete([&](int row) {
        asked << row;
        return answer;
    });
    int deleted = 0;
    QObject::connect(&table, &T::afterDelete, [&] { ++deleted; });
    table.setCurrentRow(1);
    EXPECT_FALSE(table.deleteCurrent());
    EXPECT_EQ(Numbers(table), (QList<int>{1, 2, 3}));
    EXPECT_EQ(table.currentRow(), 1);
    answer = true;
    EXPECT_TRUE(table.deleteCurrent());
    EXPECT_EQ(Numbers(table), (QList<int>{1, 3}));
    EXPECT_EQ(table.currentRow(), 1);
    EXPECT_EQ(asked, (QList<int>{1, 1}));
    EXPECT_EQ(deleted, 1);
    table.setCurrentRow(0);
    EXPECT_TRUE(table.deleteCurrent());
    EXPECT_TRUE(table.deleteCurrent());
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.currentRow(), -1);
    EXPECT_FALSE(table.deleteCurrent());
}

// A recorder of the signals that a table model follows, in order.
class SignalLog : public ::testing::Test {
protected:
    void SetUp() override {
        auto log = [this](const char* what) { return [this, what](auto... args) { record(what, args...); }; };
        QObject::connect(&table, &T::rowsAboutToBeInserted, log("aboutToInsert"));
        QObject::connect(&table, &T::rowsInserted, log("inserted"));
        QObject::connect(&table, &T::rowsAboutToBeRemoved, log("aboutToRemove"));
        QObject::connect(&table, &T::rowsRemoved, log("removed"));
        QObject::connect(&table, &T::rowChanged, log("changed"));
        QObject::connect(&table, &T::tableAboutToBeReset, log("aboutToReset"));
        QObject::connect(&table, &T::tableReset, log("reset"));
        QObject::connect(&table, &T::afterPost, log("afterPost"));
        QObject::connect(&table, &T::afterDelete, log("afterDelete"));
    }
    template <typename... A> void record(const char* what, A... args) {
        QString entry = QString::fromLatin1(what);
        ((entry += QLatin1Char(' ') + QString::number(args)), ...);
        // The reset announcement must come before any row changed: the model sees the old count.
        if (entry == QLatin1String("aboutToReset"))
            rowsAtAnnouncement = table.rowCount();
        events << entry;
    }
    StatementTable table;
    QStringList events;
    int rowsAtAnnouncement = -1;
};

TEST_F(SignalLog, EachPostedRowIsAnnouncedWhileControlsAreEnabled) {
    AddRow(table, 1);
    AddRow(table, 2);
    table.setCurrentRow(0);
    table.edit();
    table.setInteger(T::NumerWiersza, 7);
    table.post();
    table.deleteCurrent();
    EXPECT_EQ(events,
              (QStringList{"aboutToInsert 0 0", "inserted 0 0", "afterPost", "aboutToInsert 1 1", "inserted 1 1",
                           "afterPost", "changed 0", "afterPost", "aboutToRemove 0 0", "removed 0 0", "afterDelete"}));
}

TEST_F(SignalLog, BulkAppendWhileDisabledSendsOneResetAtTheEnd) {
    AddRow(table, 1);
    events.clear();
    table.disableControls();
    table.disableControls(); // nested: only the outer enable counts
    for (int i = 0; i < 1000; ++i)
        AddRow(table, i);
    table.setCurrentRow(3);
    table.edit();
    table.setInteger(T::NumerWiersza, 0);
    table.post();
    table.enableControls();
    EXPECT_EQ(events, QStringList{"aboutToReset"});
    EXPECT_EQ(rowsAtAnnouncement, 1);
    table.enableControls();
    EXPECT_EQ(events, (QStringList{"aboutToReset", "reset"}));
    EXPECT_EQ(table.rowCount(), 1001);
}

TEST_F(SignalLog, DisabledSpanWithoutChangesSendsNothing) {
    AddRow(table, 1);
    events.clear();
    table.disableControls();
    table.append();
    table.cancel();
    for (table.first(); !table.eof(); table.next()) {
    }
    table.enableControls();
    EXPECT_TRUE(events.isEmpty()) << events.join(u',').toStdString();
}

TEST_F(SignalLog, EmptyingIsOneReset) {
    for (int i = 0; i < 5; ++i)
        AddRow(table, i);
    events.clear();
    table.emptyTable();
    EXPECT_EQ(events, (QStringList{"aboutToReset", "reset"}));
    EXPECT_EQ(rowsAtAnnouncement, 5);
}
