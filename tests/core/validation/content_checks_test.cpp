/*
 * Tests the JPK_WB content checks in three ways: checkJpkFile over XML that a JpkFixture writes
 * into a temporary directory, checkStatementData over in-memory ContentHeader and ContentRow
 * values, and addFindings merging findings made elsewhere into a result. Most cases start from a
 * statement whose sums, balances, dates and identifiers all agree, change one thing, and compare
 * every finding as a "rule|severity|row|item|text" string, so a mismatch prints as readable text.
 * RunFileCases and RunDataCases drive the table-driven cases, and Sink records progress and asks
 * to stop after a set number of reports. Progress tests shorten ProgressMeter's interval and set
 * it back to kInterval afterwards.
 */
#include "test_paths.h"
#include "validation/content_checks.h"

#include "common/date_value.h"
#include "common/error.h"
#include "common/progress.h"
#include "statement/statement_header.h"
#include "statement/statement_row.h"

#include "entity_bomb.h"
#include "money_support.h"
#include "qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace jpkwb;

namespace {

// Directory of the shared sample files, two levels above JPKWB_SCHEMA_DIR. It is joined by literal
// concatenation, so the macro must expand to a string literal.
const QString kSamples = QStringLiteral(JPKWB_SCHEMA_DIR "/../../samples/jpk_wb/");

// Runs checkJpkFile with a NoProgress sink, so file cases need not deal with progress. The options
// default to a plain ContentCheckOptions.
ContentCheckResult CheckFile(const QString& path, const ContentCheckOptions& options = {}) {
    NoProgress none;
    return checkJpkFile(path, none, options);
}

// Keeps the reports; asks to stop once it has had `cancelAfterReports` of them.
class Sink : public ProgressSink {
public:
    // Stores each (done, total) pair in call order, so tests can compare the first and last
    // reports and count them.
    void progress(qint64 done, qint64 total) override { reports.emplace_back(done, total); }
    bool cancelRequested() const override {
        // With cancelAfterReports at 0 it never asks to stop. With 2 it asks from the moment the
        // second report is stored onward.
        return cancelAfterReports > 0 && reports.size() >= static_cast<size_t>(cancelAfterReports);
    }
    std::vector<std::pair<qint64, qint64>> reports;
    // Zero means never cancel; a positive value is the number of reports after which a stop is
    // requested.
    int cancelAfterReports = 0;
};

// ---- a small JPK_WB file, valid in form and content, and its variants ------------------------------

struct RowValues {
    // Kept as text and written into the XML exactly as given, so a case can use forms such as
    // "-150.5" or a non-numeric value.
    QString number, date, name, description, amount;
    QString balance; // empty: the previous balance plus the amount
};

qint64 Cents(const QString& amount) {
    return std::llround(amount.toDouble() * 100);
}

// Formats cents back as "[-]units.fraction" with a two-digit fraction. For example, -15050 gives
// "-150.50" and 5 gives "0.05". It divides the absolute value so that the quotient and remainder
// are never negative.
QString AmountText(qint64 cents) {
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3").arg(cents < 0 ? "-" : "").arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

// Every value the rules read can be changed; the balances, the closing balance and the control
// sums follow from the rows unless they are given.
struct JpkFixture {
    // Each default value gives a statement with no findings. The dates put creation after the end
    // of March, so no creation-date warning appears.
    QString created = QStringLiteral("2024-04-02T10:00:00");
    QString from = QStringLiteral("2024-03-01");
    QString to = QStringLiteral("2024-03-31");
    QString nip = QStringLiteral("5261040828");
    QString regon = QStringLiteral("357359470");
    QString account = QStringLiteral("PL61109010140000071219812874");
    QString opening = QStringLiteral("1000.00");
    // Left empty, these are computed by xml(): closing from the opening balance plus all amounts,
    // count from rows.size(), and debits and credits from the row amounts.
    QString closing, count, debits, credits;
    // With the 1000.00 opening balance these rows give balances 849.50, 2849.50, 2529.50 and
    // 2574.75. The debit sum is 470.50, the credit sum 2045.25 and the closing balance 2574.75.
    std::vector<RowValues> rows = {
        {"1", "2024-03-04", "Sklep Alfa", "Zakup materiałów", "-150.50", ""},
        {"2", "2024-03-04", "Firma Beta", "Zapłata za fakturę 12/2024", "2000.00", ""},
        {"3", "2024-03-15", "Urząd Skarbowy", "Podatek VAT", "-320.00", ""},
        {"4", "2024-03-29", "Jan Kowalski", "Zwrot zaliczki", "45.25", ""},
    };
    // Each pair replaces every occurrence of its first string in the finished XML, after all
    // computed values are in place. Later edits see the result of earlier ones.
    std::vector<std::pair<QString, QString>> edits; // applied to the finished text, in order

    // Builds the whole document. The header and Salda come first, then one WyciagWiersz block of
    // eight lines per row, then WyciagCtrl with the control sums.
    QString xml() const {
        // The running balance and the total both start at the opening balance but are kept apart.
        // A given row balance resets only the running balance, while the total keeps adding the
        // amounts, so the computed closing balance ignores given balances.
        qint64 balance = Cents(opening), total = Cents(opening), debitSum = 0, creditSum = 0;
        QString body;
        for (const RowValues& row : rows) {
            const qint64 amount = Cents(row.amount);
            // A given balance becomes the base for the rows after it. For example, a row 2 of
            // 1990.00 with balance 2849.50 leaves rows 3 and 4 at 2529.50 and 2574.75, yet the
            // total closes at 2564.75.
            balance = row.balance.isEmpty() ? balance + amount : Cents(row.balance);
            total += amount;
            (amount < 0 ? debitSum : creditSum) += amount < 0 ? -amount : amount;
            // The amount goes out as the row's own text, not reformatted. The balance is the given
            // text, or else the running balance formatted by AmountText.
            body += QStringLiteral("  <WyciagWiersz typ=\"G\">\n"
                                   "    <NumerWiersza>%1</NumerWiersza>\n"
                                   "    <DataOperacji>%2</DataOperacji>\n"
                                   "    <NazwaPodmiotu>%3</NazwaPodmiotu>\n"
                                   "    <OpisOperacji>%4</OpisOperacji>\n"
                                   "    <KwotaOperacji>%5</KwotaOperacji>\n"
                                   "    <SaldoOperacji>%6</SaldoOperacji>\n"
                                   "  </WyciagWiersz>\n")
                        .arg(row.number, row.date, row.name, row.description, row.amount,
                             row.balance.isEmpty() ? AmountText(balance) : row.balance);
        }
        // An empty regon drops the whole REGON element rather than writing an empty one. Each
        // control value falls back to its computed form only when its field is empty.
        QString text =
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<JPK xmlns:etd=\"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/\" "
                "xmlns=\"http://jpk.mf.gov.pl/wzor/2016/03/09/03092/\">\n"
                "  <Naglowek>\n"
                "    <KodFormularza kodSystemowy=\"JPK_WB (1)\" wersjaSchemy=\"1-0\">JPK_WB</KodFormularza>\n"
                "    <WariantFormularza>1</WariantFormularza>\n"
                "    <CelZlozenia>1</CelZlozenia>\n"
                "    <DataWytworzeniaJPK>%1</DataWytworzeniaJPK>\n"
                "    <DataOd>%2</DataOd>\n"
                "    <DataDo>%3</DataDo>\n"
                "    <DomyslnyKodWaluty>PLN</DomyslnyKodWaluty>\n"
                "    <KodUrzedu>1471</KodUrzedu>\n"
                "  </Naglowek>\n"
                "  <Podmiot1>\n"
                "    <IdentyfikatorPodmiotu>\n"
                "      <etd:NIP>%4</etd:NIP>\n"
                "      <etd:PelnaNazwa>Przedsiębiorstwo Przykładowe Sp. z o.o.</etd:PelnaNazwa>\n"
                "%5"
                "    </IdentyfikatorPodmiotu>\n"
                "    <AdresPodmiotu>\n"
                "      <etd:KodKraju>PL</etd:KodKraju>\n"
                "      <etd:Wojewodztwo>mazowieckie</etd:Wojewodztwo>\n"
                "      <etd:Powiat>Warszawa</etd:Powiat>\n"
                "      <etd:Gmina>Warszawa</etd:Gmina>\n"
                "      <etd:Ulica>Świętokrzyska</etd:Ulica>\n"
                "      <etd:NrDomu>12</etd:NrDomu>\n"
                "      <etd:Miejscowosc>Warszawa</etd:Miejscowosc>\n"
                "      <etd:KodPocztowy>00-916</etd:KodPocztowy>\n"
                "      <etd:Poczta>Warszawa</etd:Poczta>\n"
                "    </AdresPodmiotu>\n"
                "  </Podmiot1>\n"
                "  <NumerRachunku>%6</NumerRachunku>\n"
                "  <Salda>\n"
                "    <SaldoPoczatkowe>%7</SaldoPoczatkowe>\n"
                "    <SaldoKoncowe>%8</SaldoKoncowe>\n"
                "  </Salda>\n")
                .arg(created, from, to, nip,
                     regon.isEmpty() ? QString() : QStringLiteral("      <etd:REGON>%1</etd:REGON>\n").arg(regon),
                     account, opening, closing.isEmpty() ? AmountText(total) : closing) +
            body +
            QStringLiteral("  <WyciagCtrl>\n"
                           "    <LiczbaWierszy>%1</LiczbaWierszy>\n"
                           "    <SumaObciazen>%2</SumaObciazen>\n"
                           "    <SumaUznan>%3</SumaUznan>\n"
                           "  </WyciagCtrl>\n"
                           "</JPK>\n")
                .arg(count.isEmpty() ? QString::number(rows.size()) : count,
                     debits.isEmpty() ? AmountText(debitSum) : debits,
                     credits.isEmpty() ? AmountText(creditSum) : credits);
        // The expectation makes an edit that no longer matches the template fail loudly instead of
        // silently leaving the XML unchanged. The bound names shadow the from and to members
        // inside this loop.
        for (const auto& [from, to] : edits) {
            EXPECT_TRUE(text.contains(from)) << from.toStdString();
            text.replace(from, to);
        }
        return text;
    }
};

// The line (from 1) of the first occurrence of `needle`.
int LineOf(const QString& text, const QString& needle) {
    // Counts the newlines before the first match. The expectation records a failure when the
    // needle is absent, so a bad needle does not pass unnoticed.
    const qsizetype at = text.indexOf(needle);
    EXPECT_GE(at, 0) << needle.toStdString();
    return static_cast<int>(text.left(at).count(u'\n')) + 1;
}

// ---- expected findings -------------------------------------------------------------------------------

struct Expect {
    // Rule identifier as the checker reports it, such as "saldo-ciaglosc".
    const char* rule;
    char severity; // 'E' or 'W'
    // Row position from 1, not the NumerWiersza value. Show turns 0 into "-", which is how
    // findings without a row appear.
    int row;       // 0: a header finding
    // Name of the element the finding is about; empty for the summary finding of a capped rule.
    const char* item;
    QString text;
};

// Joins the five parts with '|', so one string comparison covers rule, severity, row, item and
// text. A missing row is shown as "-".
QString Show(const QString& rule, bool error, const std::optional<int>& row, const QString& item, const QString& text) {
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(rule, error ? QStringLiteral("E") : QStringLiteral("W"), row ? QString::number(*row) : QStringLiteral("-"),
             item, text);
}

// Keeps the checker's order, so each comparison also checks the order of findings.
std::vector<QString> Shown(const std::vector<Finding>& findings) {
    std::vector<QString> out;
    for (const Finding& f : findings)
        out.push_back(Show(f.rule, f.severity == Finding::Error, f.row, f.item, f.text));
    return out;
}

// Turns a row of 0 into no row, so an Expect can describe header findings the same way the checker
// reports them.
std::vector<QString> Shown(const std::vector<Expect>& expected) {
    std::vector<QString> out;
    for (const Expect& e : expected)
        out.push_back(Show(QString::fromLatin1(e.rule), e.severity == 'E',
                           e.row ? std::optional<int>(e.row) : std::nullopt, QString::fromLatin1(e.item), e.text));
    return out;
}

// Each instance owns its own QTemporaryDir, which is removed with it. The paths it returns are
// only good while the TempFile lives.
class TempFile {
public:
    // Writes the text as UTF-8, the encoding the fixture's XML declaration names. Writing the same
    // name again replaces the earlier file.
    QString write(const QString& text, const char* name = "JPK_WB.xml") {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }
    // Writes the bytes unchanged, for content that is not built from a QString, such as the
    // entity-bomb document.
    QString write(const QByteArray& bytes, const char* name) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

private:
    QTemporaryDir m_dir;
};

// One file case: a label for the trace, a change made to a fresh fixture, and the findings
// expected in order.
struct FileCase {
    const char* name;
    std::function<void(JpkFixture&)> change;
    std::vector<Expect> expected;
};

// Gives each case its own fixture and temporary directory, so no change carries over to the next
// case. It derives the expected error and warning counts from the severities in the expected list.
void RunFileCases(const std::vector<FileCase>& cases) {
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        JpkFixture fixture;
        c.change(fixture);
        TempFile temp;
        const ContentCheckResult result = CheckFile(temp.write(fixture.xml()));
        // Every file case is well-formed XML, so all rows are read and the row count must equal
        // the fixture's.
        EXPECT_EQ(result.rows, static_cast<qint64>(fixture.rows.size()));
        EXPECT_EQ(Shown(result.findings), Shown(c.expected));
        // Counts the expected 'E' findings. Every other expected finding is taken as a warning
        // when the warning count is checked below.
        const auto errors =
            std::count_if(c.expected.begin(), c.expected.end(), [](const Expect& e) { return e.severity == 'E'; });
        EXPECT_EQ(result.errorCount, errors);
        EXPECT_EQ(result.warningCount, static_cast<qint64>(c.expected.size()) - errors);
        EXPECT_EQ(result.hasErrors(), errors > 0);
    }
}

// Change for the cases that use the fixture as it is.
const auto kUnchanged = [](JpkFixture&) {};

// ---- the file checks, rule by rule -------------------------------------------------------------------

TEST(ContentCheckFile, ControlSums) {
    // The counts and sums shown in the messages use a space between thousands and a comma before
    // the grosze, such as "2 045,26". A count with blanks around it passes. A negative debit sum
    // gets an extra note that it is given without a minus.
    RunFileCases({
        {"valid", kUnchanged, {}},
        {"count with blanks around it", [](JpkFixture& f) { f.count = QStringLiteral(" 4 "); }, {}},
        {"count",
         [](JpkFixture& f) { f.count = QStringLiteral("5"); },
         {{"liczba-wierszy", 'E', 0, "LiczbaWierszy", "LiczbaWierszy 5 różni się od liczby wierszy wyciągu: 4"}}},
        {"debits",
         [](JpkFixture& f) { f.debits = QStringLiteral("470.00"); },
         {{"suma-obciazen", 'E', 0, "SumaObciazen",
           "SumaObciazen 470,00 różni się od sumy obciążeń w wierszach: 470,50"}}},
        {"debits with a minus",
         [](JpkFixture& f) { f.debits = QStringLiteral("-470.50"); },
         {{"suma-obciazen", 'E', 0, "SumaObciazen",
           "SumaObciazen -470,50 różni się od sumy obciążeń w wierszach: 470,50 (sumę obciążeń podaje się bez "
           "minusa)"}}},
        {"credits",
         [](JpkFixture& f) { f.credits = QStringLiteral("2045.26"); },
         {{"suma-uznan", 'E', 0, "SumaUznan", "SumaUznan 2 045,26 różni się od sumy uznań w wierszach: 2 045,25"}}},
        {"a zero amount is a credit of zero", [](JpkFixture& f) { f.rows[3].amount = QStringLiteral("0.00"); }, {}},
    });
}

// A balance error in a row is checked against that row's previous balance, not the computed
// running total, so a single wrong balance does not flag every row after it.
TEST(ContentCheckFile, Balances) {
    RunFileCases({
        {"amounts with one decimal", [](JpkFixture& f) { f.rows[0].amount = QStringLiteral("-150.5"); }, {}},
        {"closing balance",
         [](JpkFixture& f) { f.closing = QStringLiteral("2574.76"); },
         {{"saldo-koncowe", 'E', 0, "SaldoKoncowe",
           "SaldoKoncowe 2 574,76 nie wynika z salda początkowego 1 000,00 i kwot operacji (razem 1 574,75); "
           "powinno być 2 574,75"}}},
        {"the first row against the opening balance",
         [](JpkFixture& f) { f.rows[0].balance = QStringLiteral("850.50"); },
         {{"saldo-ciaglosc", 'E', 1, "SaldoOperacji",
           "Wiersz 1: saldo 850,50 nie wynika z salda początkowego 1 000,00 i kwoty -150,50"}}},
        {"an amount that differs: one break, the rows after it follow from its balance",
         [](JpkFixture& f) {
             // Row 2 now reads 849.50 + 1990.00 but keeps 2849.50, so only row 2 breaks; rows 3
             // and 4 follow from 2849.50. The amounts now total 1564.75, so the given closing
             // 2574.75 is also reported, and being a header finding it comes first.
             f.rows[1].amount = QStringLiteral("1990.00");
             f.rows[1].balance = QStringLiteral("2849.50");
             f.closing = QStringLiteral("2574.75");
         },
         {{"saldo-koncowe", 'E', 0, "SaldoKoncowe",
           "SaldoKoncowe 2 574,75 nie wynika z salda początkowego 1 000,00 i kwot operacji (razem 1 564,75); "
           "powinno być 2 564,75"},
          {"saldo-ciaglosc", 'E', 2, "SaldoOperacji",
           "Wiersz 2: saldo 2 849,50 nie wynika z poprzedniego salda 849,50 i kwoty 1 990,00"}}},
    });
}

// Operation dates on the first and last day of the period pass, so both ends are inclusive. With
// DataOd after DataDo only the period finding appears, and the rows are not reported as outside
// it.
TEST(ContentCheckFile, Dates) {
    RunFileCases({
        {"operations on the first and last day",
         [](JpkFixture& f) {
             // Moves two rows onto the period's first and last days; the rows stay in date order.
             f.rows[0].date = QStringLiteral("2024-03-01");
             f.rows[3].date = QStringLiteral("2024-03-31");
         },
         {}},
        {"period the wrong way round, rows not reported again",
         [](JpkFixture& f) { f.from = QStringLiteral("2024-04-01"); },
         {{"okres", 'E', 0, "DataOd", "DataOd 2024-04-01 jest późniejsza niż DataDo 2024-03-31"}}},
        {"operation after the period",
         [](JpkFixture& f) { f.rows[2].date = QStringLiteral("2024-04-15"); },
         {{"data-poza-okresem", 'E', 3, "DataOperacji",
           "Wiersz 3: DataOperacji 2024-04-15 poza okresem od 2024-03-01 do 2024-03-31"}}},
        {"operation before the period",
         [](JpkFixture& f) { f.rows[0].date = QStringLiteral("2024-02-29"); },
         {{"data-poza-okresem", 'E', 1, "DataOperacji",
           "Wiersz 1: DataOperacji 2024-02-29 poza okresem od 2024-03-01 do 2024-03-31"}}},
        {"made on the last day of the period",
         [](JpkFixture& f) { f.created = QStringLiteral("2024-03-31T00:00:00"); },
         {}},
        {"made before the period ended",
         [](JpkFixture& f) { f.created = QStringLiteral("2024-03-30T23:59:59"); },
         {{"data-wytworzenia", 'W', 0, "DataWytworzeniaJPK",
           "DataWytworzeniaJPK 2024-03-30 jest wcześniejsza niż koniec okresu (DataDo 2024-03-31)"}}},
    });
}

// NIP, REGON and IBAN findings carry the digit found and the one expected. The "no REGON" case
// shows that an absent REGON element raises no finding.
TEST(ContentCheckFile, Identifiers) {
    RunFileCases({
        {"another valid NIP, no REGON, a foreign IBAN",
         [](JpkFixture& f) {
             // A different NIP, no REGON and a foreign-country IBAN, all expected to pass
             // together.
             f.nip = QStringLiteral("8117960116");
             f.regon.clear();
             f.account = QStringLiteral("DE89370400440532013000");
         },
         {}},
        {"valid 14-digit REGON", [](JpkFixture& f) { f.regon = QStringLiteral("35735947000014"); }, {}},
        {"NIP check digit",
         [](JpkFixture& f) { f.nip = QStringLiteral("5261040827"); },
         {{"nip", 'E', 0, "NIP", "NIP 5261040827: błędna cyfra kontrolna 7 (powinna być 8)"}}},
        {"NIP that no check digit fits",
         [](JpkFixture& f) { f.nip = QStringLiteral("1234567890"); },
         {{"nip", 'E', 0, "NIP",
           "NIP 1234567890: błędny numer, żadna cyfra kontrolna nie pasuje do jego pierwszych dziewięciu cyfr"}}},
        {"9-digit REGON",
         [](JpkFixture& f) { f.regon = QStringLiteral("357359471"); },
         {{"regon", 'E', 0, "REGON", "REGON 357359471: błędna cyfra kontrolna 1 (powinna być 0)"}}},
        {"14-digit REGON",
         [](JpkFixture& f) { f.regon = QStringLiteral("35735947000015"); },
         {{"regon", 'E', 0, "REGON", "REGON 35735947000015: błędna cyfra kontrolna 5 (powinna być 4)"}}},
        {"14-digit REGON whose unit number is wrong",
         [](JpkFixture& f) { f.regon = QStringLiteral("12345678901235"); },
         {{"regon", 'E', 0, "REGON",
           "REGON 12345678901235: pierwsze dziewięć cyfr nie jest poprawnym numerem REGON (dziewiąta cyfra 9, "
           "powinna być 5)"}}},
        {"IBAN check digits",
         [](JpkFixture& f) { f.account = QStringLiteral("PL62109010140000071219812874"); },
         {{"iban", 'E', 0, "NumerRachunku",
           "NumerRachunku PL62109010140000071219812874: błędne cyfry kontrolne IBAN 62 (dla tego numeru powinny być "
           "61)"}}},
        {"IBAN length",
         [](JpkFixture& f) { f.account = QStringLiteral("PL6110901014000007121981287"); },
         {{"iban", 'E', 0, "NumerRachunku",
           "NumerRachunku PL6110901014000007121981287: IBAN z kodem kraju PL ma 28 znaków, ten ma 27"}}},
        {"bank settlement number",
         [](JpkFixture& f) { f.account = QStringLiteral("PL36109010150000071219812874"); },
         {{"numer-rozliczeniowy", 'E', 0, "NumerRachunku",
           "NumerRachunku PL36109010150000071219812874: błędna cyfra kontrolna 5 numeru rozliczeniowego banku "
           "10901015 (powinna być 4)"}}},
    });
}

// As the expected texts show, a row number passes when it equals its position or follows the
// previous number. Otherwise the row is reported with the previous number plus one as the number
// wanted. For example, in 1, 2, 4, 5 only position 3 is reported, and in 1, 2, 7, 4 the 4 passes
// because it matches its position.
TEST(ContentCheckFile, Rows) {
    RunFileCases({
        {"names with letters outside ASCII, the same operation on another day",
         [](JpkFixture& f) {
             // Makes row 2 a copy of row 1 except for the date, to show that the duplicate check
             // needs the same day.
             f.rows[2].name = QStringLiteral("Żółć");
             f.rows[1].name = QStringLiteral("Sklep Alfa");
             f.rows[1].description = QStringLiteral("Zakup materiałów");
             f.rows[1].amount = QStringLiteral("-150.50");
             f.rows[1].date = QStringLiteral("2024-03-05");
         },
         {}},
        {"a number missing",
         [](JpkFixture& f) {
             // Rows read 1, 2, 4, 5: only the 4 at position 3 breaks the sequence.
             f.rows[2].number = QStringLiteral("4");
             f.rows[3].number = QStringLiteral("5");
         },
         {{"numeracja-wierszy", 'E', 3, "NumerWiersza", "Wiersz 4 (pozycja 3): NumerWiersza 4 zamiast 3"}}},
        {"a number repeated",
         [](JpkFixture& f) {
             // Rows read 1, 2, 2, 3: the repeated 2 is reported and the 3 after it passes.
             f.rows[2].number = QStringLiteral("2");
             f.rows[3].number = QStringLiteral("3");
         },
         {{"numeracja-wierszy", 'E', 3, "NumerWiersza", "Wiersz 2 (pozycja 3): NumerWiersza 2 zamiast 3"}}},
        {"one wrong number",
         [](JpkFixture& f) { f.rows[2].number = QStringLiteral("7"); },
         {{"numeracja-wierszy", 'E', 3, "NumerWiersza", "Wiersz 7 (pozycja 3): NumerWiersza 7 zamiast 3"}}},
        {"a name without letters or digits",
         [](JpkFixture& f) { f.rows[0].name = QStringLiteral("-"); },
         {{"pusta-nazwa", 'W', 1, "NazwaPodmiotu",
           "Wiersz 1: NazwaPodmiotu \"-\" nie zawiera żadnej litery ani cyfry"}}},
        {"a description without letters or digits",
         [](JpkFixture& f) { f.rows[3].description = QStringLiteral(" ... "); },
         {{"pusty-opis", 'W', 4, "OpisOperacji",
           "Wiersz 4: OpisOperacji \"...\" nie zawiera żadnej litery ani cyfry"}}},
        {"the same operation twice on one day",
         [](JpkFixture& f) {
             // Row 2 keeps row 1's date and now matches it in amount, name and description as
             // well, so it is warned about. The balances and sums are recomputed, so no other rule
             // fires.
             f.rows[1].name = QStringLiteral("Sklep Alfa");
             f.rows[1].description = QStringLiteral("Zakup materiałów");
             f.rows[1].amount = QStringLiteral("-150.50");
         },
         {{"powtorzona-operacja", 'W', 2, "KwotaOperacji",
           "Wiersz 2: ta sama operacja co w wierszu 1 (ta sama data, kwota, nazwa i opis)"}}},
    });
}

// Five edits each break the schema once. Removing NazwaPodmiotu from row 3 shows up at the next
// element, OpisOperacji. The 0 in row 4 also fails the numbering rule, and that finding follows
// the schema finding for the same row.
TEST(ContentCheckFile, EverySchemaErrorWithItsLineAndRow) {
    JpkFixture fixture;
    fixture.edits = {
        {QStringLiteral("<KodUrzedu>1471</KodUrzedu>"), QStringLiteral("<KodUrzedu>026</KodUrzedu>")},
        {QStringLiteral("<WyciagWiersz typ=\"G\">\n    <NumerWiersza>1<"),
         QStringLiteral("<WyciagWiersz typ=\"X\">\n    <NumerWiersza>1<")},
        {QStringLiteral("<KwotaOperacji>2000.00</KwotaOperacji>"),
         QStringLiteral("<KwotaOperacji>2000,00</KwotaOperacji>")},
        {QStringLiteral("    <NazwaPodmiotu>Urząd Skarbowy</NazwaPodmiotu>\n"), QString()},
        {QStringLiteral("<NumerWiersza>4</NumerWiersza>"), QStringLiteral("<NumerWiersza>0</NumerWiersza>")},
    };
    // Lines are located in the edited text itself, so the expected line numbers follow any change
    // to the template.
    const QString text = fixture.xml();
    TempFile temp;
    const ContentCheckResult result = CheckFile(temp.write(text));
    const int office = LineOf(text, QStringLiteral("<KodUrzedu>"));
    const int type = LineOf(text, QStringLiteral("typ=\"X\""));
    const int amount = LineOf(text, QStringLiteral("2000,00"));
    const int description = LineOf(text, QStringLiteral("<OpisOperacji>Podatek VAT"));
    const int number = LineOf(text, QStringLiteral("<NumerWiersza>0<"));
    const std::vector<Expect> expected = {
        {"schemat", 'E', 0, "KodUrzedu",
         QStringLiteral("Linia %1: niezgodność ze schemą: wartość '026' elementu KodUrzedu nie należy do dozwolonych "
                        "wartości")
             .arg(office)},
        {"schemat", 'E', 1, "WyciagWiersz",
         QStringLiteral("Wiersz 1, linia %1: niezgodność ze schemą: atrybut typ elementu WyciagWiersz ma wartość 'X' "
                        "zamiast 'G'")
             .arg(type)},
        {"schemat", 'E', 2, "KwotaOperacji",
         QStringLiteral("Wiersz 2, linia %1: niezgodność ze schemą: wartość '2000,00' elementu KwotaOperacji nie jest "
                        "poprawną wartością typu TKwotowy")
             .arg(amount)},
        {"schemat", 'E', 3, "OpisOperacji",
         QStringLiteral("Wiersz 3, linia %1: niezgodność ze schemą: element OpisOperacji nie jest tu oczekiwany; "
                        "oczekiwano: NazwaPodmiotu")
             .arg(description)},
        {"schemat", 'E', 4, "NumerWiersza",
         QStringLiteral("Wiersz 0 (pozycja 4), linia %1: niezgodność ze schemą: wartość '0' elementu NumerWiersza musi "
                        "być większa niż 0")
             .arg(number)},
        {"numeracja-wierszy", 'E', 4, "NumerWiersza", "Wiersz 0 (pozycja 4): NumerWiersza 0 zamiast 4"},
    };
    EXPECT_EQ(Shown(result.findings), Shown(expected));
    ASSERT_EQ(result.findings.size(), expected.size());
    // Only these two line fields are checked directly; the other lines appear in the compared
    // texts.
    EXPECT_EQ(result.findings[0].line, office);
    EXPECT_EQ(result.findings[3].line, description);
}

TEST(ContentCheckFile, FileOfAnotherNamespaceIsNamedAndItsContentStillChecked) {
    JpkFixture fixture;
    fixture.edits = {{QStringLiteral("xmlns=\"http://jpk.mf.gov.pl/wzor/2016/03/09/03092/\""),
                      QStringLiteral("xmlns=\"http://jpk.mf.gov.pl/wzor/2016/03/09/03092//\"")}};
    fixture.debits = QStringLiteral("1.00");
    TempFile temp;
    const ContentCheckResult result = CheckFile(temp.write(fixture.xml()));
    const std::vector<Expect> expected = {
        {"schemat", 'E', 0, "JPK",
         "Linia 2: element główny JPK w przestrzeni nazw \"http://jpk.mf.gov.pl/wzor/2016/03/09/03092//\" nie jest "
         "elementem JPK pliku JPK_WB(1) (przestrzeń nazw \"http://jpk.mf.gov.pl/wzor/2016/03/09/03092/\")"},
        {"suma-obciazen", 'E', 0, "SumaObciazen", "SumaObciazen 1,00 różni się od sumy obciążeń w wierszach: 470,50"},
    };
    EXPECT_EQ(Shown(result.findings), Shown(expected));
}

TEST(ContentCheckFile, BrokenXmlEndsTheCheckWithoutTheWholeFileRules) {
    JpkFixture fixture;
    // Row 2's balance is wrong, so a row finding is made before the file breaks.
    fixture.rows[1].balance = QStringLiteral("1.00");
    QString text = fixture.xml();
    // Cut inside the third row: the rows read before it are checked, the sums are not.
    text.truncate(text.indexOf(QStringLiteral("VAT</OpisOperacji>")));
    // Line and column of the end of the cut text. The column is the length of the last line plus
    // one, the position just after its last character.
    const int line = static_cast<int>(text.count(u'\n')) + 1;
    TempFile temp;
    const ContentCheckResult result = CheckFile(temp.write(text));
    const std::vector<Expect> expected = {
        {"saldo-ciaglosc", 'E', 2, "SaldoOperacji",
         "Wiersz 2: saldo 1,00 nie wynika z poprzedniego salda 849,50 i kwoty 2 000,00"},
        {"xml-skladnia", 'E', 3, "OpisOperacji",
         QStringLiteral("Wiersz 3, linia %1: nie można odczytać pliku XML: Plik kończy się w środku dokumentu XML "
                        "(ucięty plik?) (wiersz %1, kolumna %2); szczegóły: Premature end of data in tag OpisOperacji "
                        "line %1")
             .arg(line)
             .arg(text.size() - text.lastIndexOf(u'\n'))},
    };
    EXPECT_EQ(Shown(result.findings), Shown(expected));
    // Three rows were started before the cut, so three are counted even though the whole-file
    // rules did not run.
    EXPECT_EQ(result.rows, 3);
}

TEST(ContentCheckFile, EntityBombIsRefusedQuickly) {
    TempFile temp;
    // The document comes from the shared helper; only the findings, the error flag and the count
    // of rows read are checked.
    const ContentCheckResult result = CheckFile(temp.write(jpktest::EntityBombJpk(), "bomb.xml"));
    ASSERT_FALSE(result.findings.empty());
    EXPECT_TRUE(result.hasErrors());
    EXPECT_EQ(result.rows, 0);
}

// An unreadable path throws Error instead of returning a finding. The message starts by naming the
// quoted path.
TEST(ContentCheckFile, MissingFileIsAnError) {
    try {
        CheckFile(QStringLiteral("/nonexistent/JPK_WB.xml"));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie można otworzyć pliku \"/nonexistent/JPK_WB.xml\"")))
            << e.message().toStdString();
    }
}

// With a cap of 2, the first two findings of a rule are listed and the rest are summed up in one
// "dalsze-ustalenia" finding with no row or item. The error count includes the unlisted findings
// but not the summary.
TEST(ContentCheckFile, FindingsOfOneRuleAreCappedAndCounted) {
    JpkFixture fixture;
    for (RowValues& row : fixture.rows)
        row.number = QStringLiteral("9"); // 9 after 9 after 9: each row is reported
    TempFile temp;
    ContentCheckOptions options;
    options.maxFindingsPerRule = 2;
    const ContentCheckResult result = CheckFile(temp.write(fixture.xml()), options);
    const std::vector<Expect> expected = {
        {"numeracja-wierszy", 'E', 1, "NumerWiersza", "Wiersz 9 (pozycja 1): NumerWiersza 9 zamiast 1"},
        {"numeracja-wierszy", 'E', 2, "NumerWiersza", "Wiersz 9 (pozycja 2): NumerWiersza 9 zamiast 10"},
        {"dalsze-ustalenia", 'E', 0, "", "Reguła numeracja-wierszy: pominięto dalsze ustalenia (2)"},
    };
    EXPECT_EQ(Shown(result.findings), Shown(expected));
    EXPECT_EQ(result.errorCount, 4); // the two listed and the two only counted
    EXPECT_EQ(result.warningCount, 0);
}

// The cap also covers the schema rule. Each description is 300 characters against the 256 allowed,
// and the rows are eight lines apart, so row 2's OpisOperacji is on line first + 8.
TEST(ContentCheckFile, SchemaErrorsPastTheCapAreOnlyCounted) {
    JpkFixture fixture;
    for (RowValues& row : fixture.rows)
        row.description = QString(300, u'x'); // longer than the schema allows, in every row
    TempFile temp;
    const QString text = fixture.xml();
    ContentCheckOptions options;
    options.maxFindingsPerRule = 2;
    const ContentCheckResult result = CheckFile(temp.write(text), options);
    const QString tooLong = QStringLiteral("niezgodność ze schemą: wartość elementu OpisOperacji ma 300 znaków, "
                                           "dozwolone najwyżej 256");
    const int first = LineOf(text, QStringLiteral("<OpisOperacji>"));
    const std::vector<Expect> expected = {
        {"schemat", 'E', 1, "OpisOperacji", QStringLiteral("Wiersz 1, linia %1: %2").arg(first).arg(tooLong)},
        {"schemat", 'E', 2, "OpisOperacji", QStringLiteral("Wiersz 2, linia %1: %2").arg(first + 8).arg(tooLong)},
        {"dalsze-ustalenia", 'E', 0, "", "Reguła schemat: pominięto dalsze ustalenia (2)"},
    };
    EXPECT_EQ(Shown(result.findings), Shown(expected));
    EXPECT_EQ(result.errorCount, 4);
}

// The wrong closing balance gives exactly one finding. The file check reports progress in bytes,
// starting at (0, size) and ending at (size, size).
TEST(ContentCheckFile, ProgressReachesTheEndAndCancelStops) {
    JpkFixture fixture;
    fixture.closing = QStringLiteral("1.00");
    TempFile temp;
    const QString path = temp.write(fixture.xml());
    Sink sink;
    const ContentCheckResult done = checkJpkFile(path, sink);
    ASSERT_FALSE(sink.reports.empty());
    EXPECT_EQ(sink.reports.front(), std::make_pair(qint64(0), QFile(path).size()));
    EXPECT_EQ(sink.reports.back(), std::make_pair(QFile(path).size(), QFile(path).size()));
    EXPECT_EQ(done.findings.size(), 1u);

    // A cancel asked for while the rows are read stops the check; nothing comes back.
    JpkFixture many;
    // Adds rows numbered 5 to 600 so the reading lasts long enough for several reports. Every one
    // stays inside the period and differs by name, so it raises no finding.
    for (int i = 5; i <= 600; ++i)
        many.rows.push_back(
            {QString::number(i), "2024-03-30", QStringLiteral("Kontrahent %1").arg(i), "Przelew", "1.00", ""});
    const QString manyPath = temp.write(many.xml(), "many.xml");
    // An interval of zero lets the meter report at each chance. The interval is set back so later
    // tests see the normal rate.
    ProgressMeter::setIntervalForTesting(std::chrono::milliseconds(0));
    Sink cancelling;
    cancelling.cancelAfterReports = 2;
    EXPECT_THROW(checkJpkFile(manyPath, cancelling), Cancelled);
    ProgressMeter::setIntervalForTesting(ProgressMeter::kInterval);
    // The check stops at the second report without making another.
    EXPECT_EQ(cancelling.reports.size(), 2u);
}

// ---- the shared samples: true findings only ----------------------------------------------------------

TEST(ContentCheckFile, SharedSamples) {
    // The shared sample files are checked for their exact list of findings, in order.
    struct Case {
        const char* file;
        std::vector<Expect> expected;
    };
    const Case cases[] = {
        {"JpkEdytor__jpk_wb1_valid.xml",
         {{"saldo-koncowe", 'E', 0, "SaldoKoncowe",
           "SaldoKoncowe 13 123 414,32 nie wynika z salda początkowego 23 453 456,62 i kwot operacji (razem 301,62); "
           "powinno być 23 453 758,24"},
          {"saldo-ciaglosc", 'E', 1, "SaldoOperacji",
           "Wiersz 1: saldo 1 003,54 nie wynika z salda początkowego 23 453 456,62 i kwoty 100,54"},
          {"powtorzona-operacja", 'W', 2, "KwotaOperacji",
           "Wiersz 2: ta sama operacja co w wierszu 1 (ta sama data, kwota, nazwa i opis)"},
          {"saldo-ciaglosc", 'E', 2, "SaldoOperacji",
           "Wiersz 2: saldo 1 003,54 nie wynika z poprzedniego salda 1 003,54 i kwoty 100,54"},
          {"powtorzona-operacja", 'W', 3, "KwotaOperacji",
           "Wiersz 3: ta sama operacja co w wierszu 2 (ta sama data, kwota, nazwa i opis)"},
          {"saldo-ciaglosc", 'E', 3, "SaldoOperacji",
           "Wiersz 3: saldo 1 003,54 nie wynika z poprzedniego salda 1 003,54 i kwoty 100,54"},
          {"suma-obciazen", 'E', 0, "SumaObciazen", "SumaObciazen 301,62 różni się od sumy obciążeń w wierszach: 0,00"},
          {"suma-uznan", 'E', 0, "SumaUznan", "SumaUznan 3 010,62 różni się od sumy uznań w wierszach: 301,62"}}},
        {"ochnios__5474886762_PL80109024023367267123281484_2024-02-01_2024-02-29_2.xml",
         {{"regon", 'E', 0, "REGON", "REGON 234567890: błędna cyfra kontrolna 0 (powinna być 5)"},
          {"suma-obciazen", 'E', 0, "SumaObciazen",
           "SumaObciazen -3 000,00 różni się od sumy obciążeń w wierszach: 3 000,00 (sumę obciążeń podaje się bez "
           "minusa)"}}},
        {"zczyzowska__JPK_WB.xml",
         {{"nip", 'E', 0, "NIP",
           "NIP 1234567890: błędny numer, żadna cyfra kontrolna nie pasuje do jego pierwszych dziewięciu cyfr"},
          {"iban", 'E', 0, "NumerRachunku",
           "NumerRachunku PL12123456781234567890123456: błędne cyfry kontrolne IBAN 12 (dla tego numeru powinny być "
           "19)"},
          {"numer-rozliczeniowy", 'E', 0, "NumerRachunku",
           "NumerRachunku PL12123456781234567890123456: błędna cyfra kontrolna 8 numeru rozliczeniowego banku "
           "12345678 (powinna być 6)"},
          {"saldo-koncowe", 'E', 0, "SaldoKoncowe",
           "SaldoKoncowe 1 000,00 nie wynika z salda początkowego 0,00 i kwot operacji (razem 400,00); powinno być "
           "400,00"},
          {"saldo-ciaglosc", 'E', 2, "SaldoOperacji",
           "Wiersz 2: saldo -500,00 nie wynika z poprzedniego salda 1 000,00 i kwoty -500,00"},
          {"saldo-ciaglosc", 'E', 3, "SaldoOperacji",
           "Wiersz 3: saldo -100,00 nie wynika z poprzedniego salda -500,00 i kwoty -100,00"}}},
    };
    // Each sample path is the sample directory joined to the file name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ContentCheckResult result = CheckFile(kSamples + QString::fromLatin1(c.file));
        EXPECT_EQ(Shown(result.findings), Shown(c.expected));
    }
}

// ---- the data checks ---------------------------------------------------------------------------------

ContentHeader ValidHeader() {
    // The same statement as the default JpkFixture, in the typed form checkStatementData reads.
    // Its closing balance is 1000.00 plus the 1574.75 net of the rows.
    ContentHeader header;
    header.dataOd = EncodeDate(2024, 3, 1);
    header.dataDo = EncodeDate(2024, 3, 31);
    header.dataWytworzeniaJPK = EncodeDate(2024, 4, 2);
    header.nip = QStringLiteral("5261040828");
    header.regon = QStringLiteral("357359470");
    header.numerRachunku = QStringLiteral("PL61109010140000071219812874");
    header.saldoPoczatkowe = 1000.0_zl;
    header.saldoKoncowe = 2574.75_zl;
    return header;
}

// The fixture's four rows with their balances written out. An amount or balance of zero would
// still be set, because Zl always produces a value.
std::vector<ContentRow> ValidRows() {
    const auto row = [](qint32 number, int day, const char* name, const char* description, double amount,
                        double balance) {
        ContentRow r;
        r.numerWiersza = number;
        r.dataOperacji = EncodeDate(2024, 3, day);
        r.nazwaPodmiotu = QString::fromUtf8(name);
        r.opisOperacji = QString::fromUtf8(description);
        r.kwotaOperacji = Zl(amount);
        r.saldoOperacji = Zl(balance);
        return r;
    };
    return {row(1, 4, "Sklep Alfa", "Zakup materiałów", -150.5, 849.5),
            row(2, 4, "Firma Beta", "Zapłata za fakturę 12/2024", 2000.0, 2849.5),
            row(3, 15, "Urząd Skarbowy", "Podatek VAT", -320.0, 2529.5),
            row(4, 29, "Jan Kowalski", "Zwrot zaliczki", 45.25, 2574.75)};
}

// One data case: a label, a change to the header, the rows or the options, and the findings
// expected in order.
struct DataCase {
    const char* name;
    std::function<void(ContentHeader&, std::vector<ContentRow>&, ContentCheckOptions&)> change;
    std::vector<Expect> expected;
};

// Each case gets a fresh header, rows and options. The change runs before the check, so a case can
// also switch options such as rowNumbersAsGiven.
void RunDataCases(const std::vector<DataCase>& cases) {
    for (const DataCase& c : cases) {
        SCOPED_TRACE(c.name);
        ContentHeader header = ValidHeader();
        std::vector<ContentRow> rows = ValidRows();
        ContentCheckOptions options;
        NoProgress none;
        c.change(header, rows, options);
        const ContentCheckResult result = checkStatementData(header, rows, none, options);
        EXPECT_EQ(result.rows, static_cast<qint64>(rows.size()));
        EXPECT_EQ(Shown(result.findings), Shown(c.expected));
    }
}

using Rows = std::vector<ContentRow>;

// Values shaped as the program's writer would give them, checked with the default options.
TEST(ContentCheckData, AsTheWriterWouldWriteThem) {
    RunDataCases({
        {"valid", [](ContentHeader&, Rows&, ContentCheckOptions&) {}, {}},
        {"a balance a grosz off",
         [](ContentHeader&, Rows& rows, ContentCheckOptions&) { rows[0].saldoOperacji = 849.49_zl; },
         {{"saldo-ciaglosc", 'E', 1, "SaldoOperacji",
           "Wiersz 1: saldo 849,49 nie wynika z salda początkowego 1 000,00 i kwoty -150,50"},
          {"saldo-ciaglosc", 'E', 2, "SaldoOperacji",
           "Wiersz 2: saldo 2 849,50 nie wynika z poprzedniego salda 849,49 i kwoty 2 000,00"}}},
        {"closing balance",
         [](ContentHeader& header, Rows&, ContentCheckOptions&) { header.saldoKoncowe = 2574.0_zl; },
         {{"saldo-koncowe", 'E', 0, "SaldoKoncowe",
           "SaldoKoncowe 2 574,00 nie wynika z salda początkowego 1 000,00 i kwot operacji (razem 1 574,75); "
           "powinno być 2 574,75"}}},
        {"file made today, before the period ends",
         [](ContentHeader& header, Rows&, ContentCheckOptions&) {
             // A creation date before DataDo is a warning, not an error.
             header.dataWytworzeniaJPK = EncodeDate(2024, 3, 20);
         },
         {{"data-wytworzenia", 'W', 0, "DataWytworzeniaJPK",
           "DataWytworzeniaJPK 2024-03-20 jest wcześniejsza niż koniec okresu (DataDo 2024-03-31)"}}},
    });
}

// Missing header values are reported before the missing row values. A text that is absent or only
// spaces is "brak", while one with no letter or digit is quoted back.
TEST(ContentCheckData, ValuesAndForms) {
    RunDataCases({
        {"values the file needs",
         [](ContentHeader& header, Rows& rows, ContentCheckOptions&) {
             // A reset optional and an empty string both count as a missing element.
             header.dataOd.reset();
             header.nip.clear();
             rows[1].kwotaOperacji.reset();
         },
         {{"brak-danych", 'E', 0, "DataOd", "Brak DataOd (element wymagany w pliku JPK_WB)"},
          {"brak-danych", 'E', 0, "NIP", "Brak NIP (element wymagany w pliku JPK_WB)"},
          {"brak-danych", 'E', 2, "KwotaOperacji", "Wiersz 2: brak KwotaOperacji (element wymagany w pliku JPK_WB)"}}},
        {"empty texts",
         [](ContentHeader&, Rows& rows, ContentCheckOptions&) {
             rows[0].nazwaPodmiotu.reset();
             rows[2].opisOperacji = QStringLiteral("  ");
             rows[3].opisOperacji = QStringLiteral("—");
         },
         {{"pusta-nazwa", 'W', 1, "NazwaPodmiotu", "Wiersz 1: brak NazwaPodmiotu"},
          {"pusty-opis", 'W', 3, "OpisOperacji", "Wiersz 3: brak OpisOperacji"},
          {"pusty-opis", 'W', 4, "OpisOperacji", "Wiersz 4: OpisOperacji \"—\" nie zawiera żadnej litery ani cyfry"}}},
        {"identifiers as typed",
         [](ContentHeader& header, Rows&, ContentCheckOptions&) {
             // Each value fails on its form, with its separators, length or spaces, rather than on
             // its check digits.
             header.nip = QStringLiteral("526-104-08-28");
             header.regon = QStringLiteral("35735947");
             header.numerRachunku = QStringLiteral("PL61 1090 1014 0000 0712 1981 2874");
         },
         {{"nip", 'E', 0, "NIP", "NIP 526-104-08-28: numer NIP to 10 cyfr, bez kresek i odstępów"},
          {"regon", 'E', 0, "REGON", "REGON 35735947: numer REGON to 9 albo 14 cyfr"},
          {"iban", 'E', 0, "NumerRachunku",
           "NumerRachunku PL61 1090 1014 0000 0712 1981 2874: numer rachunku podaje się jako IBAN: dwuliterowy kod "
           "kraju, dwie cyfry kontrolne i numer, bez odstępów"}}},
        {"own numbers are not written, so not checked",
         [](ContentHeader&, Rows& rows, ContentCheckOptions&) {
             // By default the check ignores ContentRow's row numbers, so any value passes.
             rows[0].numerWiersza = 7;
             rows[1].numerWiersza = 3;
         },
         {}},
        {"own numbers checked when asked",
         [](ContentHeader&, Rows& rows, ContentCheckOptions& options) {
             // With the option set, the numbers 1, 3, 4, 5 break only at position 2, because each
             // later number follows the one before.
             options.rowNumbersAsGiven = true;
             rows[1].numerWiersza = 3;
             rows[2].numerWiersza = 4;
             rows[3].numerWiersza = 5;
         },
         {{"numeracja-wierszy", 'E', 2, "NumerWiersza", "Wiersz 3 (pozycja 2): NumerWiersza 3 zamiast 2"}}},
    });
}

// This overload asks for each row by index through rowAt instead of taking a vector, and reports
// progress in rows, not bytes.
TEST(ContentCheckData, RowsComeOneByOneWithProgressAndCancel) {
    const qint64 count = 5000;
    qint64 asked = 0;
    // Row i adds 1.00, so its balance is 1000.00 plus i + 1 zloty: 100100 + 100·i cents. The day
    // cycles through the 1st to the 28th of March, and the name makes every row distinct.
    const auto rowAt = [&asked](qint64 i) {
        ++asked;
        ContentRow row;
        row.dataOperacji = EncodeDate(2024, 3, 1 + static_cast<int>(i % 28));
        row.nazwaPodmiotu = QStringLiteral("Kontrahent %1").arg(i);
        row.opisOperacji = QStringLiteral("Przelew");
        row.kwotaOperacji = 1.0_zl;
        row.saldoOperacji = Money::fromCents(100100 + 100 * i);
        return row;
    };
    ContentHeader header = ValidHeader();
    // The closing balance is 1000.00 plus 5000 rows of 1.00, that is 6000.00, so the run ends with
    // no finding.
    header.saldoKoncowe = Money::fromCents(100000 + 100 * Money::Cents(count));
    Sink sink;
    const ContentCheckResult result = checkStatementData(header, count, rowAt, sink);
    EXPECT_EQ(Shown(result.findings), Shown(std::vector<Expect>{}));
    // Each row is asked for exactly once.
    EXPECT_EQ(asked, count);
    ASSERT_FALSE(sink.reports.empty());
    EXPECT_EQ(sink.reports.front(), std::make_pair(qint64(0), count));
    EXPECT_EQ(sink.reports.back(), std::make_pair(count, count));

    // Stopped after the first report in the middle: the rows after it are never asked for.
    ProgressMeter::setIntervalForTesting(std::chrono::milliseconds(0));
    Sink cancelling;
    cancelling.cancelAfterReports = 2;
    asked = 0;
    // The stop request arrives midway, so Cancelled is thrown and rowAt is never called for the
    // rows after it.
    EXPECT_THROW(checkStatementData(header, count, rowAt, cancelling), Cancelled);
    ProgressMeter::setIntervalForTesting(ProgressMeter::kInterval);
    EXPECT_LT(asked, count);
}

// contentHeaderOf and contentRowOf turn the program's own header and row into the values the
// checks read, with the creation date passed in.
TEST(ContentCheckData, TheProgramsValuesAsTheWriterWritesThem) {
    StatementHeader header;
    header.setDate(HeaderItem::PeriodFrom, EncodeDate(2024, 3, 1));
    header.setText(HeaderItem::Nip, QStringLiteral("5261040828"));
    header.setText(HeaderItem::Account, QStringLiteral("PL61109010140000071219812874"));
    header.setAmount(HeaderItem::OpeningBalance, Zl(12.5));
    const ContentHeader checked = contentHeaderOf(header, QDate(2024, 4, 2));
    EXPECT_EQ(checked.dataOd, std::optional<DateValue>(EncodeDate(2024, 3, 1)));
    EXPECT_EQ(checked.dataDo, std::nullopt); // no date: no element
    EXPECT_EQ(checked.dataWytworzeniaJPK, std::optional<DateValue>(EncodeDate(2024, 4, 2)));
    EXPECT_EQ(checked.nip, QStringLiteral("5261040828"));
    // An unset REGON becomes an empty string rather than no value.
    EXPECT_EQ(checked.regon, QString());
    EXPECT_EQ(checked.numerRachunku, QStringLiteral("PL61109010140000071219812874"));
    EXPECT_EQ(checked.saldoPoczatkowe, std::optional<Money>(12.5_zl));
    // An unset closing balance becomes zero instead of nullopt.
    EXPECT_EQ(checked.saldoKoncowe, std::optional<Money>(Money())); // an amount is always written

    StatementRow row;
    row.setInteger(kRowNumberColumn, 7);
    row.setDate(kOperationDateColumn, EncodeDate(2024, 3, 4));
    row.setText(kCounterpartyColumn, QString()); // an empty text has no element
    // The surrounding spaces are kept; contentRowOf passes the text on unchanged.
    row.setText(kDescriptionColumn, QStringLiteral(" Przelew "));
    row.setAmount(kAmountColumn, Zl(-1.5));
    const ContentRow full = contentRowOf(row);
    EXPECT_EQ(full.numerWiersza, std::optional<qint32>(7));
    EXPECT_EQ(full.dataOperacji, std::optional<DateValue>(EncodeDate(2024, 3, 4)));
    EXPECT_EQ(full.nazwaPodmiotu, std::nullopt);
    EXPECT_EQ(full.opisOperacji, std::optional<QString>(QStringLiteral(" Przelew ")));
    EXPECT_EQ(full.kwotaOperacji, std::optional<Money>(-1.5_zl));
    EXPECT_EQ(full.saldoOperacji, std::nullopt);

    // A row with nothing set gives no value in any of the six fields.
    const ContentRow empty = contentRowOf(StatementRow());
    EXPECT_FALSE(empty.numerWiersza || empty.dataOperacji || empty.nazwaPodmiotu || empty.opisOperacji ||
                 empty.kwotaOperacji || empty.saldoOperacji);
}

} // namespace

// Findings made elsewhere join a result in file order (after the header's, after those of the rows
// up to their own) and are counted.
TEST(ContentCheckResult, AddedFindingsTakeTheirPlaceInFileOrder) {
    // Builds a finding with a fixed rule name; only the row, severity and text vary.
    const auto finding = [](std::optional<int> row, Finding::Severity severity, const char* text) {
        Finding f;
        f.rule = QStringLiteral("r");
        f.severity = severity;
        f.row = row;
        f.text = QString::fromLatin1(text);
        return f;
    };
    ContentCheckResult result;
    result.findings = {finding(std::nullopt, Finding::Error, "header"), finding(2, Finding::Warning, "row 2"),
                       finding(5, Finding::Error, "row 5")};
    result.errorCount = 2;
    result.warningCount = 1;
    // Each added finding goes after those already present for its row, with header findings (no
    // row) first. The counts rise by the added severities: 1 error and 3 warnings, giving 3 and 4.
    addFindings(result, {finding(5, Finding::Warning, "gap at 5"), finding(std::nullopt, Finding::Warning, "gap"),
                         finding(3, Finding::Warning, "gap at 3"), finding(9, Finding::Error, "gap at 9")});
    QStringList order;
    for (const Finding& f : result.findings)
        order << f.text;
    EXPECT_EQ(order, (QStringList{"header", "gap", "row 2", "gap at 3", "row 5", "gap at 5", "gap at 9"}));
    EXPECT_EQ(result.errorCount, 3);
    EXPECT_EQ(result.warningCount, 4);
}
