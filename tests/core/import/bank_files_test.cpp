// Bank files as banks write them: one small file per :86: separator, per preamble, per encoding;
// statements of several files and accounts gathered, ordered and checked; a period taken out.
#include "test_paths.h"
#include "common/error.h"
#include "common/file_io.h"
#include "common/notes.h"
#include "common/progress.h"
#include "import/bank_accounts.h"
#include "import/bank_format.h"
#include "import/bank_import.h"
#include "import/mt940_reader.h"

#include "bank_statement_expect.h"
#include "money_support.h"
#include "qt_printers.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace jpkwb;
using namespace jpktest;

namespace {

// The trailing slash lets file names be appended directly.
const QString kBank = QStringLiteral(JPKWB_TEST_DATA "/bank/");

// A bank file as the program reads it when the user has fixed no encoding.
QList<BankStatement> readFile(const QString& name, NoteList& notes) {
    NoProgress progress;
    // The false flag is the unfixed case: ThreeEncodingsOfOneStatementReadTheSame shows that UTF-8
    // and CP852 content is still read, with a note naming what was detected.
    return readBankFile(ReadWholeFile(kBank + name), EncodingChoice{TextEncoding::Windows1250, false}, name, notes,
                        progress);
}

// Returns the message of the Error that groupByAccount throws, or an empty string when the
// statements group without one. The notes are thrown away.
QString errorOf(const QList<BankStatement>& statements) {
    NoteList notes;
    try {
        groupByAccount(statements, notes);
    } catch (const Error& e) {
        return e.message();
    }
    return QString();
}

DateValue day(const char* text) {
    DateValue date = kNoDate;
    // A text that does not parse fails the test, and kNoDate is returned.
    EXPECT_TRUE(TextToDateValue(QString::fromLatin1(text), date)) << text;
    return date;
}

// A statement of one operation a day, for the checks across statements.
BankStatement monthly(const char* source, const char* number, const char* from, const char* to, double opening,
                      std::initializer_list<std::pair<const char*, double>> operations,
                      const char* account = "PL61109010140000071219812874", const char* currency = "PLN") {
    BankStatement s;
    s.source = QString::fromLatin1(source);
    s.account = QString::fromLatin1(account);
    s.iban = ibanFromAccount(s.account);
    s.currency = QString::fromLatin1(currency);
    s.number = QString::fromLatin1(number);
    // The closing balance follows from the opening balance and the amounts, so the statement
    // agrees with itself. For example, 1000 with +100 and −50 closes at 1050.
    double closing = opening;
    for (const auto& [booking, amount] : operations) {
        BankOperation op;
        // Booking and value date are the same day.
        op.bookingDate = op.valueDate = day(booking);
        op.amount = Zl(amount);
        op.description = QStringLiteral("operacja");
        s.operations.append(op);
        closing += amount;
    }
    // The opening and closing balances are dated with from and to, which the ordering and gap
    // tests set apart from the operation days.
    s.opening = BankBalance{day(from), Zl(opening)};
    s.closing = BankBalance{day(to), Zl(closing)};
    return s;
}

} // namespace

// One operation written with each separator and its own table (and each in another encoding): the
// same name, title and counterparty account, and no account number in the title.
TEST(BankFiles, EverySeparatorReadsTheSameOperation) {
    for (const char* file :
         {"separator_tilde.sta", "separator_caret.sta", "separator_angle.sta", "separator_question.sta"}) {
        SCOPED_TRACE(file);
        NoteList notes;
        const QList<BankStatement> read = readFile(QString::fromLatin1(file), notes);
        ASSERT_EQ(read.size(), 1);
        ASSERT_EQ(read[0].operations.size(), 1);
        const BankOperation& op = read[0].operations[0];
        EXPECT_EQ(op.counterpartyName, text("Biuro Rachunkowe Kowalska sp. z o.o."));
        EXPECT_EQ(op.description, text("Faktura FV/3/2024 za usługi księgowe"));
        // Compared after ibanFromAccount, so the stored counterparty account may be in any form
        // that yields this IBAN.
        EXPECT_EQ(ibanFromAccount(op.counterpartyAccount), "PL27114020040000300201355387")
            << op.counterpartyAccount.toStdString();
        EXPECT_EQ(op.operationCode, text("PRZELEW ZEWNĘTRZNY"));
        EXPECT_EQ(op.amount, -150.5_zl);
        for (const NoteList::Note& note : notes.notes) // the encoding may be named; nothing was lost
            EXPECT_EQ(note.kind, NoteSink::Kind::Info) << note.text.toStdString();
    }
}

TEST(BankFiles, SubfieldTablesDifferWhereTheBanksDo) {
    struct Case {
        char separator;
        int number;
        SubfieldRole role;
    } cases[] = {
        {'~', 27, SubfieldRole::NameAndAddress}, {'^', 27, SubfieldRole::Title},   {'<', 26, SubfieldRole::Account},
        {'?', 27, SubfieldRole::Title},          {'~', 26, SubfieldRole::Ignored}, {'?', 10, SubfieldRole::Ignored},
        {'|', 38, SubfieldRole::Iban}, // another separator: the association's table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.separator) + std::to_string(c.number));
        // The role depends on both separator and number: 27 is the name and address after '~' but
        // the title after '^' and '?'.
        EXPECT_EQ(subfieldRole(QChar(c.separator), c.number), c.role);
    }
}

// The bank's header lines before the first :20: are passed over; an entry date of blanks is none;
// details before the first operation describe the statement.
TEST(BankFiles, PreamblesAndABlankEntryDate) {
    for (const char* file :
         {"preamble_bank_header.sta", "preamble_940.sta", "preamble_dash.sta", "blank_entry_date.sta"}) {
        SCOPED_TRACE(file);
        // With its preamble, each file is still recognised as MT940 from its bytes alone.
        EXPECT_EQ(detectBankFileFormat(ReadWholeFile(kBank + QString::fromLatin1(file))), BankFileFormat::Mt940);
        NoteList notes;
        const QList<BankStatement> read = readFile(QString::fromLatin1(file), notes);
        // Each expected statement is: account, IBAN, number, currency, opening, closing, then its
        // operations; 1000 − 150.5 gives 849.5.
        expectStatements(read, {{"PL61109010140000071219812874",
                                 "PL61109010140000071219812874",
                                 "15/1",
                                 "PLN",
                                 1000.0,
                                 849.5,
                                 {{"2024-03-15", "2024-03-15", -150.5, false, "Operator Sieci sp. z o.o.", "",
                                   "Opłata za abonament", "", "B240315001", "NTRF", "PRZELEW"}}}});
    }
    NoteList notes;
    // In this file, text given before the first operation becomes the statement's information.
    EXPECT_EQ(readFile(QStringLiteral("blank_entry_date.sta"), notes)[0].information,
              text("Wyciąg dzienny; rachunek bieżący"));
}

// Files that banks write a little off the common form: a transaction type right after the amount
// (ING NL), the bank's header lines before every statement (ABN AMRO), subfields that end with their
// text or are cut at full width and names continued in ^62 (Pekao), balances with a decimal point,
// and a camt.053 amount with a zero beyond the currency's decimals.
TEST(BankFiles, FilesALittleOffTheCommonForm) {
    struct Case {
        const char* file;
        std::vector<ExpectedStatement> statements;
    };
    // In each case the closing follows from the opening and the amounts. For example, 100 + 25.03
    // − 10 + 0.97 = 116 in type_after_amount.sta, and 100 − 18.15 = 81.85 in the camt.053 file.
    const Case cases[] = {
        {"type_after_amount.sta",
         {{"NL91ABNA0417164300",
           "NL91ABNA0417164300",
           "3/1",
           "EUR",
           100.0,
           116.0,
           {{"2024-03-15", "2024-03-15", 25.03, false, "", "", "Terugbetaling abonnement", "", "", "NOV", ""},
            {"2024-03-15", "2024-03-15", -10.0, false, "", "", "Kosten internationale betaling", "", "", "NIT", ""},
            {"2024-03-15", "2024-03-15", 0.97, false, "", "", "Rente", "REF-7", "B1", "NTRF", ""}}}}},
        {"repeated_bank_header.sta",
         {{"417164300",
           "",
           "00001/1",
           "EUR",
           1000.0,
           1050.0,
           {{"2024-03-01", "2024-03-01", 50.0, false, "", "", "/TRTP/SEPA OVERBOEKING/NAME/Jansen/REMI/Factuur 12", "",
             "", "N196", ""}}},
          {"417164300",
           "",
           "00002/1",
           "EUR",
           1050.0,
           1030.0,
           {{"2024-03-02", "2024-03-02", -20.0, false, "", "", "/TRTP/SEPA INCASSO/NAME/Energie BV/REMI/Maart", "", "",
             "N426", ""}}}}},
        {"subfields_joined.sta",
         {{"PL61109010140000071219812874",
           "PL61109010140000071219812874",
           "16/1",
           "PLN",
           500.0,
           700.0,
           {{"2024-04-02", "2024-04-02", -100.0, false, "SPÓŁDZIELNIA PRACY ROBOTNICZA IM. J. KOWALSKIEGO",
             "PL27114020040000300201355387", "Zapłata za fakturę FVS/019/EUR/2024 33B zaliczka", "", "P1", "NTRF",
             "PRZELEW"},
            {"2024-04-02", "2024-04-02", 300.0, false, "Hurtownia Żółw", "", "Umowa 6547/2006 KOD REKONCYLIACJI 12", "",
             "P2", "NTRF", "PRZELEW"}}}}},
        {"balance_point.sta",
         {{"PL61109010140000071219812874",
           "PL61109010140000071219812874",
           "1",
           "PLN",
           0.0,
           12.5,
           {{"2024-03-01", "2024-03-01", 12.5, false, "", "", "Wpłata własna", "", "", "NTRF", ""}}}}},
        {"camt_extra_zero.xml",
         {{"NL91ABNA0417164300",
           "NL91ABNA0417164300",
           "4",
           "EUR",
           100.0,
           81.85,
           {{"2024-03-01", "2024-03-01", -18.15, false, "", "", "Abonnement", "", "", "", ""}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        NoteList notes;
        const QList<BankStatement> read = readFile(QString::fromLatin1(c.file), notes);
        expectStatements(read, c.statements);
        // An empty list means reconcileStatements found no gap and no balance mismatch.
        EXPECT_EQ(reconcileStatements(read), QStringList());
    }
}

// Statements whose bank dates their opening balances earlier than the statement before them come in
// the order of their numbers and balances, not of those dates; where nothing chains them the day
// decides.
TEST(BankFiles, StatementsFollowTheirChain) {
    {
        NoteList notes;
        const QList<BankAccount> accounts = groupByAccount(readFile(QStringLiteral("chain_order.sta"), notes), notes);
        ASSERT_EQ(accounts.size(), 1);
        QStringList numbers;
        for (const BankStatement& s : accounts[0].statements)
            numbers << s.number;
        // The numbers come out in order, whatever the file order or the balance dates.
        EXPECT_EQ(numbers, (QStringList{"00011/001", "00012/001", "00013/001"}));
        // In that order the statements chain: each closing balance is the next opening balance.
        EXPECT_EQ(reconcileStatements(accounts[0].statements), QStringList());
        EXPECT_EQ(accounts[0].statements[0].operations[0].counterpartyName, "Hausverwaltung Nord");
    }
    struct Case {
        const char* name;
        QList<BankStatement> statements;
        QStringList order;
    } cases[] = {
        {"numbers against days",
         {monthly("b.sta", "2", "2024-01-30", "2024-02-29", 200.0, {{"2024-02-04", 100.0}}),
          monthly("a.sta", "1", "2024-01-31", "2024-01-31", 100.0, {{"2024-01-31", 100.0}})},
         {"a.sta", "b.sta"}},
        {"pages, then the next number",
         {monthly("c.sta", "5/2", "2024-03-01", "2024-03-31", 110.0, {{"2024-03-20", 5.0}}),
          monthly("d.sta", "6/1", "2024-02-28", "2024-04-30", 115.0, {{"2024-04-04", 1.0}}),
          monthly("b.sta", "5/1", "2024-03-02", "2024-03-31", 100.0, {{"2024-03-10", 10.0}})},
         {"b.sta", "c.sta", "d.sta"}},
        {"balances where the numbers do not read, also across the year's new numbering",
         {monthly("jan.sta", "", "2023-12-20", "2024-01-31", 150.0, {{"2024-01-10", 20.0}}),
          monthly("dec.sta", "", "2023-12-21", "2023-12-31", 100.0, {{"2023-12-28", 50.0}}),
          monthly("feb.sta", "1/2024", "2023-12-19", "2024-02-29", 170.0, {{"2024-02-10", -60.0}})},
         {"dec.sta", "jan.sta", "feb.sta"}},
        {"balances met twice chain nothing: by day",
         {monthly("b.sta", "", "2024-02-01", "2024-02-29", 0.0, {}),
          monthly("a.sta", "", "2024-01-01", "2024-01-31", 0.0, {}),
          monthly("c.sta", "", "2024-03-01", "2024-03-31", 0.0, {})},
         {"a.sta", "b.sta", "c.sta"}},
        {"a number missing: by day",
         {monthly("c.sta", "7", "2024-06-30", "2024-07-31", 700.0, {}),
          monthly("a.sta", "5", "2024-04-30", "2024-05-31", 500.0, {})},
         {"a.sta", "c.sta"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteList notes;
        const QList<BankAccount> accounts = groupByAccount(c.statements, notes);
        ASSERT_EQ(accounts.size(), 1);
        QStringList order;
        for (const BankStatement& s : accounts[0].statements)
            order << s.source;
        EXPECT_EQ(order, c.order);
    }
}

// The same statement in UTF-8 without a byte order mark, Windows-1250 and CP852 reads the same with
// no encoding fixed; the encoding the content chose is named when it is not the one set.
TEST(BankFiles, ThreeEncodingsOfOneStatementReadTheSame) {
    NoteList reference;
    const QList<BankStatement> expected = readFile(QStringLiteral("encoding_cp1250.sta"), reference);
    // The file is in the encoding that was set, so there is nothing to note.
    EXPECT_TRUE(reference.notes.isEmpty());
    ASSERT_EQ(expected.size(), 1);
    ASSERT_EQ(expected[0].operations.size(), 2);
    EXPECT_EQ(expected[0].operations[0].counterpartyName, text("Spółdzielnia Mleczarska \"Łąka\""));
    EXPECT_EQ(expected[0].operations[0].description, text("Zapłata za fakturę 4/2024 - dziękujemy"));
    struct Case {
        const char* file;
        const char* encoding;
    } cases[] = {{"encoding_utf8.sta", "UTF-8"}, {"encoding_cp852.sta", "CP852"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        NoteList notes;
        const QList<BankStatement> read = readFile(QString::fromLatin1(c.file), notes);
        ASSERT_EQ(read.size(), 1);
        ASSERT_EQ(read[0].operations.size(), 2);
        // Names, descriptions and amounts of both operations are compared one by one with the
        // Windows-1250 reading.
        for (qsizetype k = 0; k < 2; ++k) {
            EXPECT_EQ(read[0].operations[k].counterpartyName, expected[0].operations[k].counterpartyName);
            EXPECT_EQ(read[0].operations[k].description, expected[0].operations[k].description);
            EXPECT_EQ(read[0].operations[k].amount, expected[0].operations[k].amount);
        }
        // There is exactly one note: the file, the encoding detected and the one set.
        EXPECT_EQ(notes.texts(), QStringList{text("Plik %1: kodowanie znaków rozpoznane po treści: %2 (w ustawieniach "
                                                  "wybrano Windows-1250)")
                                                 .arg(QString::fromLatin1(c.file), QString::fromLatin1(c.encoding))});
    }
}

// A byte that the encoding has no character for and a control character are told with their
// lines, as losses, and never reach the texts.
TEST(BankFiles, BytesTheEncodingCannotMapAreTold) {
    // Records each loss with its file and line, then passes it to NoteList so the list still keeps
    // it.
    struct LossSink : NoteList {
        void loss(const QString& text, const QString& file, qsizetype line) override {
            losses.append({text, file, line});
            NoteList::loss(text, file, line);
        }
        struct Loss {
            QString text, file;
            qsizetype line;
        };
        QList<Loss> losses;
    } notes;
    NoProgress progress;
    const QList<BankStatement> read =
        readBankFile(ReadWholeFile(kBank + "encoding_unmapped.sta"), EncodingChoice{TextEncoding::Windows1250, false},
                     QStringLiteral("wyciag.sta"), notes, progress);
    // There are exactly two losses: one byte with no character, and one control character.
    ASSERT_EQ(notes.losses.size(), 2);
    EXPECT_EQ(notes.losses[0].text, text("Plik wyciag.sta, wiersz 6: bajt 0x81 nie ma znaku w kodowaniu Windows-1250 "
                                         "i został pominięty"));
    EXPECT_EQ(notes.losses[0].file, "wyciag.sta");
    EXPECT_EQ(notes.losses[0].line, 6);
    EXPECT_EQ(notes.losses[1].text, text("Plik wyciag.sta, wiersz 9: usunięto znak sterujący 0x07"));
    EXPECT_EQ(notes.losses[1].line, 9);
    ASSERT_EQ(read.size(), 1);
    // The skipped byte leaves its word one letter short: nothing stands in for it.
    EXPECT_EQ(read[0].operations[0].description, text("Zapłata za fakturę 4/2024 - dzikujemy"));
    EXPECT_EQ(read[0].operations[1].description, text("Opłata za prowadzenie rachunku - kwiecień"));
}

TEST(BankFiles, EncodingFromTheContent) {
    const QString polish = text("Zażółć gęślą jaźń ŻÓŁTĄ ĆMĘ");
    QStringEncoder cp852("IBM852");
    struct Case {
        const char* name;
        QByteArray bytes;
        TextEncoding detected;
    } cases[] = {
        {"UTF-8 without a mark", polish.toUtf8(), TextEncoding::Utf8},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + polish.toUtf8(), TextEncoding::Utf8},
        {"Windows-1250", EncodeWindows1250(polish), TextEncoding::Windows1250},
        {"CP852", cp852.encode(polish), TextEncoding::Cp852},
        {"CP852, capitals only", cp852.encode(text("PRZELEW ŚRODKÓW ZA ŁÓDŹ")), TextEncoding::Cp852},
        {"Windows-1250, capitals only", EncodeWindows1250(text("PRZELEW ŚRODKÓW ZA ŁÓDŹ")), TextEncoding::Windows1250},
        {"ASCII", "PRZELEW", TextEncoding::Windows1250},
        {"UTF-16 LE mark",
         QByteArray("\xFF\xFE"
                    "a\0",
                    4),
         TextEncoding::Utf16Le},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectEncoding(c.bytes), c.detected);
    }
}

// Statements of several files: gathered by account, ordered by day and number whatever the order of
// the files, a repeated statement taken once, one currency per account.
TEST(BankFiles, StatementsGatheredByAccount) {
    // The list is out of month order, holds a second account in EUR, and ends with a copy of the
    // February statement.
    const QList<BankStatement> statements{
        monthly("marzec.sta", "3", "2024-02-29", "2024-03-31", 300.0, {{"2024-03-04", 10.0}}),
        monthly("eur.sta", "1", "2023-12-31", "2024-01-31", 5.0, {{"2024-01-04", 1.0}}, "PL27114020040000300201355387",
                "EUR"),
        monthly("styczen.sta", "1", "2023-12-31", "2024-01-31", 100.0, {{"2024-01-04", 100.0}}),
        monthly("luty.sta", "2", "2024-01-31", "2024-02-29", 200.0, {{"2024-02-04", 100.0}}),
        monthly("luty (kopia).sta", "2", "2024-01-31", "2024-02-29", 200.0, {{"2024-02-04", 100.0}}),
    };
    NoteList notes;
    const QList<BankAccount> accounts = groupByAccount(statements, notes);
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts[0].account, "PL61109010140000071219812874");
    EXPECT_EQ(accounts[0].currency, "PLN");
    QStringList order;
    for (const BankStatement& s : accounts[0].statements)
        order << s.source;
    // Ordered by number whatever the file order; the copy is left out.
    EXPECT_EQ(order, (QStringList{"styczen.sta", "luty.sta", "marzec.sta"}));
    EXPECT_EQ(accounts[1].account, "PL27114020040000300201355387");
    EXPECT_EQ(accounts[1].currency, "EUR");
    EXPECT_EQ(notes.texts(),
              QStringList{text("Wyciąg 2 z pliku luty (kopia).sta powtarza wyciąg z pliku luty.sta: wzięto go raz")});
    // Three operations, since the copy's operation is counted once; the range runs from the first
    // opening date to the last closing date.
    EXPECT_EQ(accountSummary(accounts[0]),
              text("PL61109010140000071219812874 (PLN, 3 operacje, 2023-12-31 – 2024-03-31)"));
    EXPECT_TRUE(reconcileStatements(accounts[0].statements).isEmpty());

    // Another currency for one account is refused, naming both statements.
    QList<BankStatement> mixed = statements.mid(2, 2);
    mixed[1].currency = QStringLiteral("EUR");
    EXPECT_EQ(errorOf(mixed), text("Rachunek PL61109010140000071219812874 ma wyciągi w różnych walutach: PLN w wyciągu "
                                   "1 (styczen.sta) i EUR w wyciągu 2 (luty.sta); plik JPK_WB obejmuje rachunek w "
                                   "jednej walucie"));
}

// Gaps between statements are findings that name both statements: a number that is missing, a
// closing balance the next one does not open with; and a closing balance dated before the opening.
TEST(BankFiles, GapsNameTheTwoStatements) {
    struct Case {
        const char* name;
        QList<BankStatement> statements;
        QStringList findings;
    } cases[] = {
        {"a month missing",
         {monthly("2024_05.sta", "5", "2024-04-30", "2024-05-31", 500.0, {{"2024-05-06", 100.0}}),
          monthly("2024_07.sta", "7", "2024-06-30", "2024-07-31", 700.0, {{"2024-07-08", 100.0}})},
         {text("Między wyciągami 5 (2024_05.sta) i 7 (2024_07.sta) brakuje wyciągu: po numerze 5 jest numer 7"),
          text("Wyciągi 5 (2024_05.sta) i 7 (2024_07.sta) nie łączą się: saldo końcowe 600,00 wyciągu 5 (2024_05.sta) "
               "różni się od salda początkowego 700,00 wyciągu 7 (2024_07.sta)")}},
        {"numbers that start again with the year",
         {monthly("a.sta", "12/1", "2023-11-30", "2023-12-31", 0.0, {}),
          monthly("b.sta", "1/1", "2023-12-31", "2024-01-31", 0.0, {})},
         {}},
        {"pages of one statement",
         {monthly("a.sta", "4/1", "2024-03-31", "2024-04-30", 0.0, {}),
          monthly("a.sta", "4/2", "2024-03-31", "2024-04-30", 0.0, {})},
         {}},
        {"a closing balance before the opening one",
         {monthly("a.sta", "4/1", "2024-04-30", "2024-04-01", 0.0, {})},
         {text("Wyciąg 4/1: saldo końcowe z dnia 2024-04-01 poprzedza saldo początkowe z dnia 2024-04-30")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reconcileStatements(c.statements), c.findings);
    }
}

// Only the operations of the period become rows; the period is the header's, and the balances are
// the running balance at its edges.
TEST(BankFiles, APeriodKeepsItsOperationsWithTheBalancesAtItsEdges) {
    const QList<BankStatement> quarter{
        monthly("q.sta", "1", "2023-12-31", "2024-01-31", 1000.0, {{"2024-01-10", 100.0}, {"2024-01-20", -50.0}}),
        monthly("q.sta", "2", "2024-01-31", "2024-02-29", 1050.0, {{"2024-02-05", 200.0}, {"2024-02-25", -25.0}}),
        monthly("q.sta", "3", "2024-02-29", "2024-03-31", 1225.0, {{"2024-03-15", 75.0}}),
    };
    struct Case {
        const char* name;
        BankPeriod period;
        std::vector<double> amounts;
        double opening;
        double closing;
        const char* from;
        const char* to;
        QStringList warnings;
    } cases[] = {
        {"the whole", BankPeriod(), {100, -50, 200, -25, 75}, 1000, 1300, "2023-12-31", "2024-03-31", {}},
        {"across two statements",
         {day("2024-01-15"), day("2024-02-10")},
         {-50, 200},
         1100,
         1250,
         "2024-01-15",
         "2024-02-10",
         {}},
        {"from a day on", {day("2024-02-01"), kNoDate}, {200, -25, 75}, 1050, 1300, "2024-02-01", "2024-03-31", {}},
        {"no operation in it", {day("2024-02-26"), day("2024-03-10")}, {}, 1225, 1225, "2024-02-26", "2024-03-10", {}},
        {"beyond the statements",
         {day("2023-12-01"), day("2024-04-30")},
         {100, -50, 200, -25, 75},
         1000,
         1300,
         "2023-12-01",
         "2024-04-30",
         {text("Okres zaczyna się 2023-12-01, a wyciągi dopiero 2023-12-31: saldo początkowe wzięto z pierwszego "
               "wyciągu"),
          text("Okres kończy się 2024-04-30, a wyciągi już 2024-03-31: saldo końcowe wzięto z ostatniego wyciągu")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BankImportState state;
        NoteList notes;
        NoProgress progress;
        // The return value is the number of rows filled.
        EXPECT_EQ(fillFromBankStatements(quarter, false, state, notes, progress, c.period),
                  static_cast<int>(c.amounts.size()));
        EXPECT_EQ(notes.texts(), c.warnings);
        ASSERT_EQ(state.rows.rows.size(), static_cast<qsizetype>(c.amounts.size()));
        double balance = c.opening;
        // Rows are numbered from 1, and each balance is the running balance from the period's
        // opening balance.
        for (size_t k = 0; k < c.amounts.size(); ++k) {
            const StatementRow& row = state.rows.rows[qsizetype(k)];
            EXPECT_EQ(row.integer(kRowNumberColumn), int(k) + 1);
            EXPECT_EQ(row.amount(kAmountColumn), Zl(c.amounts[k]));
            balance += c.amounts[k];
            EXPECT_EQ(row.amount(kBalanceColumn), Zl(balance));
        }
        EXPECT_EQ(state.header.amount(HeaderItem::OpeningBalance), Zl(c.opening));
        EXPECT_EQ(state.header.amount(HeaderItem::ClosingBalance), Zl(c.closing));
        EXPECT_EQ(DateToText(state.header.date(HeaderItem::PeriodFrom)), c.from);
        EXPECT_EQ(DateToText(state.header.date(HeaderItem::PeriodTo)), c.to);
    }
}

// One statement met in two forms (the opening balance on the period's first day or the day before
// it, its number with or without a page) is taken once; two different statements under one number
// of one year are refused, naming both files; the same number in another year is another statement.
TEST(BankFiles, OneStatementOnceWhateverItsFormAndOneNumberOneStatement) {
    struct Case {
        const char* name;
        BankStatement second;
        int statements; // taken, or 0 for the error
        QString text;   // the note or the error
    };
    const BankStatement march = monthly("marzec.sta", "3/1", "2024-02-29", "2024-03-31", 300.0, {{"2024-03-04", 10.0}});
    BankStatement camtForm = monthly("marzec.xml", "3", "2024-03-01", "2024-03-31", 300.0, {{"2024-03-04", 10.0}});
    // The camt.053 form opens on the period's first day and has no page in its number, yet it
    // matches march.
    camtForm.fromDate = day("2024-03-01");
    camtForm.toDate = day("2024-03-31");
    const Case cases[] = {
        {"the same in camt.053", camtForm, 1,
         text("Wyciąg 3 z pliku marzec.xml powtarza wyciąg z pliku marzec.sta: wzięto go raz")},
        {"another operation under the same number",
         monthly("marzec_inny.sta", "3/1", "2024-02-29", "2024-03-31", 300.0, {{"2024-03-05", 12.0}}), 0,
         text("Rachunek PL61109010140000071219812874 ma dwa różne wyciągi o numerze 3/1: w pliku marzec.sta i w pliku "
              "marzec_inny.sta; usuń z importu ten, który nie należy do rachunku")},
        {"number 3 in 2025",
         monthly("marzec_2025.sta", "3/1", "2025-02-28", "2025-03-31", 900.0, {{"2025-03-04", 1.0}}), 2, QString()},
        {"the same balances under another number and period",
         monthly("kwiecien.sta", "4/1", "2024-03-31", "2024-04-30", 300.0, {{"2024-03-04", 10.0}}), 2, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteList notes;
        if (c.statements == 0) {
            // The error case goes through errorOf, since groupByAccount throws.
            EXPECT_EQ(errorOf({march, c.second}), c.text);
            continue;
        }
        const QList<BankAccount> accounts = groupByAccount({march, c.second}, notes);
        ASSERT_EQ(accounts.size(), 1);
        EXPECT_EQ(accounts[0].statements.size(), c.statements);
        EXPECT_EQ(notes.texts(), c.text.isEmpty() ? QStringList() : QStringList{c.text});
    }
}

// Details that an MT940 statement gives for itself (a :86: outside the operations) have no place
// in the rows: they stay the statement's information and are told with the file and the statement,
// while the operations keep their own details.
TEST(BankFiles, StatementDetailsOutsideTheOperationsAreTold) {
    const QString head = QStringLiteral(":20:S1\r\n:25:PL61109010140000071219812874\r\n:28C:7/1\r\n");
    const QString opening = QStringLiteral(":60F:C240301PLN100,00\r\n");
    // The :86: subfields put "Faktura 1" in the description and "Hurtownia" in the counterparty;
    // 100 − 10 gives the closing 90.
    const QString operation =
        QStringLiteral(":61:2403040304D10,00NTRFNONREF\r\n:86:020~00PRZELEW~20Faktura 1~32Hurtownia\r\n");
    const QString closing = QStringLiteral(":62F:C240304PLN90,00\r\n-\r\n");
    struct Case {
        const char* name;
        QString file;
        const char* information; // the statement's, and the note's quoted text; "" for no note
    };
    const Case cases[] = {
        {"no details of the statement", head + opening + operation + closing, ""},
        {"before the first operation",
         head + opening + QStringLiteral(":86:Saldo dostępne 100,00\r\n") + operation + closing,
         "Saldo dostępne 100,00"},
        {"before the opening balance, over two lines",
         head + QStringLiteral(":86:Wyciąg miesięczny\r\n za marzec\r\n") + opening + operation + closing,
         "Wyciąg miesięczny za marzec"},
        {"after the closing balance",
         head + opening + operation + QStringLiteral(":62F:C240304PLN90,00\r\n:86:Koniec\r\n-\r\n"), "Koniec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteList notes;
        NoProgress progress;
        // The text was built as a QString and encoded as UTF-8, so the encoding is given and
        // fixed.
        const QList<BankStatement> read = readBankFile(c.file.toUtf8(), EncodingChoice{TextEncoding::Utf8, true},
                                                       QStringLiteral("/dane/marzec.sta"), notes, progress);
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read[0].information, text(c.information));
        BankImportState state;
        ASSERT_EQ(fillFromBankStatements(read, false, state, notes, progress), 1);
        EXPECT_EQ(state.rows.rows[0].text(kCounterpartyColumn), "Hurtownia");
        EXPECT_EQ(state.rows.rows[0].text(kDescriptionColumn), "Faktura 1");
        // A note, quoting the statement's information, is expected only when there is information;
        // the two-line case is quoted joined with a space.
        const QStringList expected =
            *c.information ? QStringList{text("Plik marzec.sta, wyciąg 7/1: informacja o wyciągu (pole :86: poza "
                                              "operacjami) nie ma miejsca w pliku JPK_WB: „%1”")
                                             .arg(text(c.information))}
                           : QStringList();
        EXPECT_EQ(notes.texts(), expected);
        // The statement's information is a note, not a loss.
        EXPECT_TRUE(notes.losses.isEmpty());
    }
}
