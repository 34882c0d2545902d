// What a bank file fills: statements turned into statement rows and header items, replaced or
// appended, with the texts cut as an import cuts them, the warnings, and a stop that changes nothing.
#include "test_paths.h"
#include "common/error.h"
#include "common/notes.h"
#include "common/progress.h"
#include "import/bank_import.h"

#include "money_support.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace jpkwb;

namespace {

// Sample exports are found relative to the schema directory that the build passes in as
// JPKWB_SCHEMA_DIR, so the tests do not depend on the working directory.
const QString kSamples = QStringLiteral(JPKWB_SCHEMA_DIR "/../../samples/bank_exports/");
// The compact form of the helper's default account. The tests expect the header's Account item to
// carry this form, not the written one with a slash and blanks.
const QString kIban = QStringLiteral("PL61109010140000071219812874");

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// A date literal that does not parse fails the current test through EXPECT_TRUE, with the text in
// the message, and the helper then returns kNoDate rather than stopping.
DateValue day(const char* text) {
    DateValue date = kNoDate;
    EXPECT_TRUE(TextToDateValue(QString::fromLatin1(text), date)) << text;
    return date;
}

// One operation as a test writes it: amounts as doubles turned into Zl, texts as UTF-8, and an
// operation code that is empty unless given.
struct Op {
    const char* booking;
    double amount;
    const char* name;
    const char* description;
    const char* code = "";
};

// Builds a statement in PLN whose IBAN comes from the account through ibanFromAccount. A null from
// or to gives kNoDate. Each balance is left unset when its optional is empty, and otherwise is
// dated at the matching period end.
BankStatement statement(const char* number, const char* from, const char* to, std::optional<double> opening,
                        std::optional<double> closing, std::initializer_list<Op> operations,
                        const char* account = "/PL61 1090 1014 0000 0712 1981 2874") {
    BankStatement s;
    s.number = QString::fromLatin1(number);
    s.account = QString::fromLatin1(account);
    s.iban = ibanFromAccount(s.account);
    s.currency = QStringLiteral("PLN");
    s.fromDate = from ? day(from) : kNoDate;
    s.toDate = to ? day(to) : kNoDate;
    if (opening)
        s.opening = BankBalance{s.fromDate, Zl(*opening)};
    if (closing)
        s.closing = BankBalance{s.toDate, Zl(*closing)};
    for (const Op& o : operations) {
        BankOperation op;
        // Booking and value dates are set to the same day, so these tests never rely on the two
        // differing.
        op.bookingDate = op.valueDate = day(o.booking);
        op.amount = Zl(o.amount);
        op.counterpartyName = utf8(o.name);
        op.description = utf8(o.description);
        op.operationCode = utf8(o.code);
        s.operations.append(op);
    }
    return s;
}

// One expected statement row. It holds the row number, the date as text, both texts in UTF-8 as
// they should read after import, the amount and the running balance.
struct ExpectedRow {
    int number;
    const char* date;
    const char* name;
    const char* description;
    double amount;
    double balance;
};

// Compares the rows in order. The size check is an ASSERT so that a count mismatch returns before
// the loop could index past either list.
void expectRows(const QList<StatementRow>& rows, const std::vector<ExpectedRow>& expected) {
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(expected.size()));
    for (size_t k = 0; k < expected.size(); ++k) {
        // The trace numbers failures from 1, the same way the rows are numbered.
        SCOPED_TRACE(k + 1);
        const StatementRow& row = rows[qsizetype(k)];
        const ExpectedRow& e = expected[k];
        EXPECT_EQ(row.integer(kRowNumberColumn), e.number);
        EXPECT_EQ(DateToText(row.number(kOperationDateColumn)), e.date);
        EXPECT_EQ(row.text(kCounterpartyColumn), utf8(e.name));
        EXPECT_EQ(row.text(kDescriptionColumn), utf8(e.description));
        EXPECT_EQ(row.amount(kAmountColumn), Zl(e.amount));
        EXPECT_EQ(row.amount(kBalanceColumn), Zl(e.balance));
    }
}

// A state as the program hands it over: a header with the subject's NIP, and nothing staged.
BankImportState freshState() {
    BankImportState state;
    // The NIP is something no bank statement supplies, so tests can check that an import leaves it
    // in place.
    state.header.setText(HeaderItem::Nip, QStringLiteral("9542751368"));
    return state;
}

// Asks to stop once a report says the work has come this far.
class StopWhen : public ProgressSink {
public:
    explicit StopWhen(std::function<bool(qint64 done, qint64 total)> when) : m_when(std::move(when)) {}
    // The stop is latched: once the predicate has said yes, later reports cannot take the request
    // back.
    void progress(qint64 done, qint64 total) override { m_stop = m_stop || m_when(done, total); }
    bool cancelRequested() const override { return m_stop; }

private:
    std::function<bool(qint64, qint64)> m_when;
    bool m_stop = false;
};

// While an object of this class is alive, ProgressMeter uses a zero interval, so every check can
// report. The destructor restores kInterval. Copying is deleted so that only one object resets the
// interval.
class ReportAtEveryLook {
public:
    ReportAtEveryLook() { ProgressMeter::setIntervalForTesting(std::chrono::milliseconds(0)); }
    ~ReportAtEveryLook() { ProgressMeter::setIntervalForTesting(ProgressMeter::kInterval); }
    ReportAtEveryLook(const ReportAtEveryLook&) = delete;
    ReportAtEveryLook& operator=(const ReportAtEveryLook&) = delete;
};

} // namespace

// The first statement runs from 1000 to 1039.5 through -150.5, +200 and -10. The second opens at
// 1039.5 and adds 500 to reach 1539.5. Both reconcile, so no note is expected, and
// fillFromBankStatements returns 4, one per operation.
TEST(BankImport, RowsAndHeaderFromTheStatements) {
    const QList<BankStatement> statements{
        statement("12/1", "2024-03-01", "2024-03-15", 1000.0, 1039.5,
                  {{"2024-03-01", -150.5, "Biuro Rachunkowe", "Faktura FV/3/2024", "PRZELEW"},
                   // Nothing but a code in digits: "-" in both texts.
                   {"2024-03-02", 200.0, "", " ", "020"},
                   // A code in words stands in for the name.
                   {"2024-03-15", -10.0, "", "Opłata za prowadzenie", "OPŁATA"}}),
        statement("13/1", "2024-03-16", "2024-03-31", 1039.5, 1539.5,
                  {{"2024-03-20", 500.0, "  Hurtownia Żółw s.c. ", "Zapłata", ""}}),
    };
    BankImportState state = freshState();
    NoteList notes;
    NoProgress progress;
    EXPECT_EQ(fillFromBankStatements(statements, false, state, notes, progress), 4);
    EXPECT_EQ(notes.texts(), QStringList());

    // A replace, meaning append is false, is expected to mark the rows as touched and to replace
    // the existing table.
    EXPECT_TRUE(state.rows.touched);
    EXPECT_TRUE(state.rows.replace);
    // Running balances: 1000-150.5=849.5, +200=1049.5, -10=1039.5, then 1039.5+500=1539.5. Row 4's
    // name is expected trimmed of its outer blanks.
    expectRows(state.rows.rows, {{1, "2024-03-01", "Biuro Rachunkowe", "Faktura FV/3/2024", -150.5, 849.5},
                                 {2, "2024-03-02", "-", "-", 200.0, 1049.5},
                                 {3, "2024-03-15", "OPŁATA", "Opłata za prowadzenie", -10.0, 1039.5},
                                 {4, "2024-03-20", "Hurtownia Żółw s.c.", "Zapłata", 500.0, 1539.5}});
    // 19 is the trimmed length of "Hurtownia Żółw s.c." and 21 is the length of "Opłata za
    // prowadzenie". The longest texts are counted in characters after trimming.
    EXPECT_EQ(state.rows.longestSeen.of(kCounterpartyColumn), 19);
    EXPECT_EQ(state.rows.longestSeen.of(kDescriptionColumn), 21);

    const StatementHeader& h = state.header;
    EXPECT_EQ(h.text(HeaderItem::Account), kIban);
    EXPECT_EQ(h.text(HeaderItem::Currency), "PLN");
    // The period runs from the first statement's start to the last statement's end. The balances
    // are the first statement's opening balance and the last statement's closing balance.
    EXPECT_EQ(DateToText(h.date(HeaderItem::PeriodFrom)), "2024-03-01");
    EXPECT_EQ(DateToText(h.date(HeaderItem::PeriodTo)), "2024-03-31");
    EXPECT_EQ(h.amount(HeaderItem::OpeningBalance), Zl(1000.0));
    EXPECT_EQ(h.amount(HeaderItem::ClosingBalance), Zl(1539.5));
    EXPECT_EQ(h.text(HeaderItem::Nip), "9542751368"); // what the file does not know stays
}

// Statements that state one balance or none (camt.053 may), and dates only on the operations.
TEST(BankImport, BalancesAndPeriodThatTheStatementsLeaveOut) {
    // Each case gives the expected running balances, the header balances and period, and the
    // warnings, in order.
    struct Case {
        const char* name;
        QList<BankStatement> statements;
        std::vector<double> balances;
        double opening;
        double closing;
        const char* from;
        const char* to;
        QStringList warnings;
    } cases[] = {
        {"only the closing balance",
         {statement("1", nullptr, nullptr, std::nullopt, 100.0,
                    {{"2024-05-02", 30.0, "A", "a"}, {"2024-05-09", -10.0, "B", "b"}})},
         {110.0, 100.0},
         80.0,
         100.0,
         "2024-05-02",
         "2024-05-09",
         {}},
        {"only the opening balance",
         {statement("1", "2024-05-01", nullptr, 80.0, std::nullopt, {{"2024-05-02", 30.0, "A", "a"}})},
         {110.0},
         80.0,
         110.0,
         "2024-05-01",
         "2024-05-02",
         {}},
        {"no balance: from 0, then from the statement before",
         {statement("1", nullptr, nullptr, std::nullopt, std::nullopt, {{"2024-05-02", 30.0, "A", "a"}}),
          statement("2", nullptr, nullptr, std::nullopt, std::nullopt, {{"2024-05-03", -5.0, "B", "b"}})},
         {30.0, 25.0},
         0.0,
         25.0,
         "2024-05-02",
         "2024-05-03",
         {utf8("Wyciąg 1 nie podaje salda początkowego ani końcowego: salda operacji liczone od 0,00"),
          utf8("Wyciąg 2 nie podaje salda początkowego ani końcowego: salda operacji liczone od 30,00")}},
    };
    // A fresh state for each case keeps header values from leaking between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BankImportState state = freshState();
        NoteList notes;
        NoProgress progress;
        // Only closing given: 100-(30-10)=80 opens, so the rows read 110 and 100. Only opening
        // given: 80+30=110 closes. Neither given: statement 1 counts from 0 to 30 and statement 2
        // from 30 to 25, each with a warning. A missing period end is expected to come from the
        // operation dates.
        fillFromBankStatements(c.statements, false, state, notes, progress);
        EXPECT_EQ(notes.texts(), c.warnings);
        ASSERT_EQ(state.rows.rows.size(), static_cast<qsizetype>(c.balances.size()));
        for (size_t k = 0; k < c.balances.size(); ++k)
            EXPECT_EQ(state.rows.rows[qsizetype(k)].amount(kBalanceColumn), Zl(c.balances[k])) << k;
        EXPECT_EQ(state.header.amount(HeaderItem::OpeningBalance), Zl(c.opening));
        EXPECT_EQ(state.header.amount(HeaderItem::ClosingBalance), Zl(c.closing));
        EXPECT_EQ(DateToText(state.header.date(HeaderItem::PeriodFrom)), c.from);
        EXPECT_EQ(DateToText(state.header.date(HeaderItem::PeriodTo)), c.to);
    }
}

// A 300-character name is longer than the 256-character column. A description of 255 'o' plus 'ś'
// fills the column exactly and must not be cut.
TEST(BankImport, LongTextsAreCutAsAnImportCutsThem) {
    const QString longName = QString(300, u'n');
    const QString fullDescription = QString(255, u'o') + u'ś'; // exactly the column's width
    BankStatement s = statement("1", "2024-03-01", "2024-03-01", 0.0, 1.0, {{"2024-03-01", 1.0, "", "", ""}});
    s.operations[0].counterpartyName = longName;
    s.operations[0].description = fullDescription;

    BankImportState state = freshState();
    // Seeded maxima check that longestSeen only rises. The name's 300 is above 10 and replaces it,
    // while the description's 256 is below 300 and leaves it.
    state.rows.longestSeen.raise(kCounterpartyColumn, 10);
    state.rows.longestSeen.raise(kDescriptionColumn, 300); // only ever raised
    NoteList notes;
    NoProgress progress;
    fillFromBankStatements({s}, false, state, notes, progress);

    // A cut is a loss, with the statement that held the text.
    ASSERT_EQ(notes.losses.size(), 1);
    EXPECT_EQ(notes.losses[0].text, utf8("Wyciąg 1: Do pola NazwaPodmiotu[256] wczytywana wartość ma długość 300 !"));
    // The expected maximum is the length before the cut, 300, not the stored 256.
    EXPECT_EQ(state.rows.longestSeen.of(kCounterpartyColumn), 300);
    EXPECT_EQ(state.rows.longestSeen.of(kDescriptionColumn), 300);
    ASSERT_EQ(state.rows.rows.size(), 1);
    EXPECT_EQ(state.rows.rows[0].text(kCounterpartyColumn), longName.left(256));
    EXPECT_EQ(state.rows.rows[0].text(kDescriptionColumn), fullDescription);
}

// In every case the state holds February with opening 500 and closing 1000 and the same account,
// and the March statement opens at 1000. So no case should warn, and only the append flag and the
// prior row count change the result.
TEST(BankImport, ReplaceOrAppend) {
    const QList<BankStatement> march{
        statement("3/1", "2024-03-01", "2024-03-31", 1000.0, 1100.0, {{"2024-03-05", 100.0, "A", "a"}})};
    struct Case {
        const char* name;
        bool append;
        int rowsBefore;
        int number;       // of the new row
        const char* from; // DataOd after
        double opening;   // SaldoPoczatkowe after
    } cases[] = {
        {"replace", false, 2, 1, "2024-03-01", 1000.0},
        {"append after rows", true, 2, 3, "2024-02-01", 500.0},
        {"append to an empty table", true, 0, 1, "2024-03-01", 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BankImportState state = freshState();
        state.header.setDate(HeaderItem::PeriodFrom, day("2024-02-01"));
        state.header.setDate(HeaderItem::PeriodTo, day("2024-02-29"));
        state.header.setAmount(HeaderItem::OpeningBalance, Zl(500.0));
        state.header.setAmount(HeaderItem::ClosingBalance, Zl(1000.0));
        state.header.setText(HeaderItem::Account, kIban);
        state.rowCountBefore = c.rowsBefore;
        if (c.rowsBefore > 0)
            state.lastBalance = Zl(1000.0);
        NoteList notes;
        NoProgress progress;
        EXPECT_EQ(fillFromBankStatements(march, c.append, state, notes, progress), 1);
        EXPECT_EQ(notes.texts(), QStringList());
        EXPECT_TRUE(state.rows.touched);
        // An append, even to an empty table, is expected to leave replace false.
        EXPECT_EQ(state.rows.replace, !c.append);
        expectRows(state.rows.rows, {{c.number, "2024-03-05", "A", "a", 100.0, 1100.0}});
        EXPECT_EQ(DateToText(state.header.date(HeaderItem::PeriodFrom)), c.from);
        EXPECT_EQ(state.header.amount(HeaderItem::OpeningBalance), Zl(c.opening));
        // Whatever the mode, the period's end and the closing balance always come from the
        // statement.
        EXPECT_EQ(DateToText(state.header.date(HeaderItem::PeriodTo)), "2024-03-31");
        EXPECT_EQ(state.header.amount(HeaderItem::ClosingBalance), Zl(1100.0));
    }
}

TEST(BankImport, WarningsNameTheFigures) {
    struct Case {
        const char* name;
        QList<BankStatement> statements;
        bool append;
        std::optional<double> lastBalance;
        const char* headerAccount;
        QStringList warnings;
    } cases[] = {
        {"closing balance that does not follow",
         {statement("3/1", "2017-02-01", "2017-02-01", 0.46, 860.17,
                    {{"2017-02-01", 45.0, "A", "a"}, {"2017-02-01", 44.0, "B", "b"}})},
         false,
         std::nullopt,
         "",
         {utf8("Wyciąg 3/1: saldo końcowe 860,17 nie wynika z salda początkowego 0,46 i sumy operacji 89,00 (0,46 + "
               "89,00 = 89,46)")}},
        {"statements that do not chain",
         {statement("1", "2024-01-01", "2024-01-31", 0.0, 10.0, {{"2024-01-05", 10.0, "A", "a"}}),
          statement("2", "2024-02-01", "2024-02-29", 12.0, 12.0, {})},
         false,
         std::nullopt,
         "",
         {utf8("Wyciągi 1 i 2 nie łączą się: saldo końcowe 10,00 wyciągu 1 różni się od salda początkowego 12,00 "
               "wyciągu 2")}},
        {"appended after a balance the statement does not open with",
         {statement("2/1", "2024-02-01", "2024-02-29", 1000.0, 1000.0, {})},
         true,
         1234.5,
         "PL61109010140000071219812874",
         {utf8("Saldo początkowe 1 000,00 wyciągu 2/1 różni się od salda 1 234,50 ostatniej pozycji w tabeli: "
               "dopisane pozycje nie łączą się z poprzednimi")}},
        {"appended for another account",
         {statement("2/1", "2024-02-01", "2024-02-29", 1000.0, 1000.0, {})},
         true,
         1000.0,
         "PL29 1140 1081 0000 2670 0200 1002",
         {utf8("Wyciąg 2/1 dotyczy rachunku PL61109010140000071219812874, a w nagłówku jest rachunek PL29 1140 1081 "
               "0000 2670 0200 1002")}},
        {"appended for the same account written with blanks",
         {statement("2/1", "2024-02-01", "2024-02-29", 1000.0, 1000.0, {})},
         true,
         1000.0,
         "PL61 1090 1014 0000 0712 1981 2874",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BankImportState state = freshState();
        state.header.setText(HeaderItem::Account, QString::fromLatin1(c.headerAccount));
        // Five earlier rows make the append cases compare with lastBalance and the header account.
        // The replace cases have none.
        state.rowCountBefore = c.append ? 5 : 0;
        if (c.lastBalance)
            state.lastBalance = Zl(*c.lastBalance);
        NoteList notes;
        NoProgress progress;
        fillFromBankStatements(c.statements, c.append, state, notes, progress);
        EXPECT_EQ(notes.texts(), c.warnings);
        // Every note in these cases is expected to be a warning, not a loss.
        for (const NoteList::Note& note : notes.notes)
            EXPECT_EQ(note.kind, NoteSink::Kind::Warning);
    }
}

// Statement k opens and closes at k, so each of the 12 adjacent pairs breaks the chain by 1,00.
// The first 10 are expected as texts[0] to texts[9], with texts[9] for the pair 10 and 11. Then
// one line counts the remaining 2, giving 11 texts.
TEST(BankImport, ManyWarningsEndInOneThatCountsTheRest) {
    QList<BankStatement> statements;
    for (int k = 1; k <= 13; ++k) // each opens with 1,00 more than the one before closed
        statements << statement(QByteArray::number(k).constData(), "2024-01-01", "2024-01-01", k, k, {});
    BankImportState state = freshState();
    NoteList notes;
    NoProgress progress;
    fillFromBankStatements(statements, false, state, notes, progress);
    const QStringList texts = notes.texts();
    ASSERT_EQ(texts.size(), 11);
    EXPECT_EQ(texts[9], utf8("Wyciągi 10 i 11 nie łączą się: saldo końcowe 10,00 wyciągu 10 różni się od salda "
                             "początkowego 11,00 wyciągu 11"));
    EXPECT_EQ(texts[10], utf8("Pominięto dalsze ostrzeżenia o saldach wyciągów: jeszcze 2"));
    // The flood of warnings does not stop the import: the closing balance is still the last
    // statement's 13.
    EXPECT_EQ(state.header.amount(HeaderItem::ClosingBalance), Zl(13.0));
}

// The unreconciled sample keeps what the file states: the balances of its rows follow from its
// opening balance, SaldoKoncowe is the closing balance it gives.
TEST(BankImport, SampleThatDoesNotReconcileKeepsItsStatedClosingBalance) {
    BankImportState state = freshState();
    NoteList notes;
    NoProgress progress;
    // The file has one statement with two operations, so the call is expected to return 2. The
    // single note is the reconciliation warning: 0.46+45+44=89.46 against the stated 860.17.
    EXPECT_EQ(importBankStatementFile(kSamples + "mBank__with_newline_in_tnr.sta", TextEncoding::Windows1250, false,
                                      state, notes, progress),
              2);
    EXPECT_EQ(notes.notes.size(), 1);
    expectRows(state.rows.rows,
               {{1, "2017-02-01", "AAAAAA AAAAAA  UL.AAAAAAAAAAA 27 M.32 31-000 AAAAAA",
                 "_FAKTURA VAT NR FVD-0000/02/2017  A AAAAA AAAAAA UL. AAAAAAAAAAA 220/22", 45.0, 45.46},
                {2, "2017-02-01", "AAAAA AAAAAAAAA  UL.AAAAAAA AAAAAAAAAAAAA 22 31-000 AAAAAA", "AAAAAA AA AAAAAAAA",
                 44.0, 89.46}});
    EXPECT_EQ(state.header.amount(HeaderItem::OpeningBalance), Zl(0.46));
    EXPECT_EQ(state.header.amount(HeaderItem::ClosingBalance), Zl(860.17));
}

// Every one of the 20,000 names is 300 characters, so every row that gets processed adds a loss
// note. A non-empty note list then shows that the stop came after rows were under way.
TEST(BankImport, AStopChangesNothing) {
    QList<BankStatement> statements{statement("1", "2024-03-01", "2024-03-31", 0.0, std::nullopt, {})};
    statements[0].operations.resize(20'000);
    for (BankOperation& op : statements[0].operations) {
        op.bookingDate = day("2024-03-02");
        op.amount = Zl(1.0);
        op.counterpartyName = QString(300, u'k');
    }
    BankImportState state = freshState();
    // Seeded values that a finished import would change: longestSeen would rise to 300. The copy
    // in before is what the state must still equal after Cancelled.
    state.rows.longestSeen.raise(kCounterpartyColumn, 7);
    state.rowCountBefore = 3;
    const BankImportState before = state;

    ReportAtEveryLook reportAtEveryLook;
    NoteList notes;
    // The stop is requested at the first report with done at least half of a positive total.
    StopWhen halfway([](qint64 done, qint64 total) { return total > 0 && done * 2 >= total; });
    EXPECT_THROW(fillFromBankStatements(statements, false, state, notes, halfway), Cancelled);
    EXPECT_GT(notes.notes.size(), 0); // it was stopped in the middle of the rows
    EXPECT_EQ(state.header, before.header);
    EXPECT_FALSE(state.rows.touched);
    EXPECT_TRUE(state.rows.rows.isEmpty());
    EXPECT_EQ(state.rows.longestSeen, before.rows.longestSeen);

    // Stopped while the file is read: the same.
    qint64 stoppedAt = -1;
    // The predicate records each report and stops at the first one with done above 0, so stoppedAt
    // holds the point where reading was interrupted.
    StopWhen reading([&](qint64 done, qint64) {
        stoppedAt = done;
        return done > 0;
    });
    EXPECT_THROW(
        importBankStatementFile(kSamples + "mBank__mt940.sta", TextEncoding::Windows1250, false, state, notes, reading),
        Cancelled);
    // The test expects the first report after a start of 0 to be below 500 units. The state is
    // compared with before again, since the first part must not have changed it either.
    EXPECT_LT(stoppedAt, 500); // within the reading's part of the bar
    EXPECT_EQ(state.header, before.header);
    EXPECT_FALSE(state.rows.touched);
}

// One bar from the first byte to the last row: never back, always of the same length, full at the end.
TEST(BankImport, OneProgressForReadingAndRows) {
    // Records every report and never asks to stop, so the whole file goes through.
    struct Recording : ProgressSink {
        void progress(qint64 done, qint64 total) override { reports.append({done, total}); }
        bool cancelRequested() const override { return false; }
        QList<std::pair<qint64, qint64>> reports;
    } recording;
    ReportAtEveryLook reportAtEveryLook;
    BankImportState state = freshState();
    NoteList notes;
    importBankStatementFile(kSamples + "mBank__mt940.sta", TextEncoding::Windows1250, false, state, notes, recording);
    // More than two reports are required, so the checks below see reports beyond a start and an
    // end.
    ASSERT_GT(recording.reports.size(), 2);
    qint64 last = 0;
    // Every report must carry the final total, and done must never fall. Because last starts at 0,
    // a negative first done would also fail.
    for (const auto& [done, total] : recording.reports) {
        EXPECT_EQ(total, recording.reports.last().second);
        EXPECT_GE(done, last);
        last = done;
    }
    // The last report must have done equal to total, so the bar ends full.
    EXPECT_EQ(recording.reports.last().first, recording.reports.last().second);
}

TEST(BankImport, FileThatCannotBeReadThrowsItsReason) {
    BankImportState state = freshState();
    NoteList notes;
    NoProgress progress;
    try {
        importBankStatementFile(kSamples + "nie_ma.sta", TextEncoding::Windows1250, false, state, notes, progress);
        // Reaching this line means no exception was thrown, which fails the test.
        ADD_FAILURE();
    } catch (const Error& e) {
        // The error's message must name the missing file, and the state must be left untouched.
        EXPECT_TRUE(e.message().contains(u"nie_ma.sta")) << e.what();
    }
    EXPECT_FALSE(state.rows.touched);
}
