/*
 * Checks how readReportModel turns a JPK_WB statement file into month summaries, a whole-file
 * total, the file's own control figures and a bounded series of balance points, and which findings
 * or errors it gives for altered or broken files. Each test builds its bytes from the
 * report_fixture.h helpers, writes them into a temporary directory with Written and reads them
 * back with Read. Recorder turns every call a scanning pass makes on its visitor into a line of
 * text, so the checking pass and the reading pass can be compared line for line. The last test
 * pins the texts of amounts in cents, of counts and of month names.
 */
#include "test_paths.h"
#include "report/report_model.h"

#include "common/error.h"
#include "common/progress.h"
#include "validation/jpk_file_scan.h"

#include "report_fixture.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace jpkwb;

namespace {

const QString kExample = QStringLiteral(JPKWB_TEST_DATA "/../../examples/JPK_WB_2024_03.xml");

// Every read passes the same second argument and a NoProgress, so what a test sees depends only on
// the file's bytes.
ReportModel Read(const QString& path) {
    NoProgress none;
    return readReportModel(path, QStringLiteral("plik"), none);
}

// A failed write is only a non-fatal expectation failure and the path is still returned, so the
// read that follows then fails on its own.
QString Written(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QLatin1String(name));
    EXPECT_TRUE(jpktest::WriteFile(path, bytes));
    return path;
}

// Everything a pass hands to its visitor, as text, so that two passes can be compared whole.
class Recorder : public JpkFileVisitor {
public:
    // The keys are sorted before they are recorded, so the lines do not depend on the order in
    // which the items container hands them out.
    void header(const ScannedHeader& header) override {
        lines.push_back("header root=" + header.rootName.toStdString());
        QStringList keys = header.items.keys();
        keys.sort();
        for (const QString& key : keys)
            lines.push_back((key + u'=' + header.items.value(key)).toStdString());
    }
    void row(const ScannedRow& row) override {
        // An absent value prints as "-", which keeps a missing day or amount apart from a zero;
        // the brackets around name and description keep empty texts visible.
        const auto number = [](const std::optional<qint64>& v) { return v ? std::to_string(*v) : std::string("-"); };
        lines.push_back("row " + std::to_string(row.position) + " " + number(row.number) + " " + number(row.day) +
                        " [" + std::string(row.name) + "] [" + std::string(row.description) + "] " +
                        number(row.amount) + " " + number(row.balance));
    }
    // The closing line holds the file's control row count, debits and credits and whether the pass
    // reached the end, for example "end 8 630050 1646567 complete".
    void finished(const ScannedControls& controls, bool complete) override {
        const auto number = [](const std::optional<qint64>& v) { return v ? std::to_string(*v) : std::string("-"); };
        lines.push_back("end " + number(controls.rowCount) + " " + number(controls.debits) + " " +
                        number(controls.credits) + (complete ? " complete" : " broken off"));
    }
    // In the order the visitor calls arrived.
    std::vector<std::string> lines;
};

// Each month must match its expected figures; the total adds up operations, credits and debits,
// and takes its opening balance from the first month and its closing balance from the last.
TEST(ReportModel, MonthsAndTotalsOfTwoMonths) {
    QTemporaryDir dir;
    const ReportModel model = Read(Written(dir, "dwa.xml", jpktest::TwoMonthJpk()));
    const std::vector<jpktest::MonthFigures> expected = jpktest::TwoMonthFigures();
    ASSERT_EQ(model.months.size(), expected.size());
    // Only the three sums are accumulated here; the total's balances are checked against the first
    // and last months instead.
    jpktest::MonthFigures total{QStringLiteral("total")};
    for (size_t i = 0; i < expected.size(); ++i) {
        const jpktest::MonthFigures& want = expected[i];
        const ReportMonth& got = model.months[i];
        SCOPED_TRACE(want.month.toStdString());
        // The month is printed as year, dash and a two-digit month, so year 2024 with month 2
        // gives "2024-02", which is the fixture's form.
        EXPECT_EQ(QStringLiteral("%1-%2").arg(got.year).arg(got.month, 2, 10, QLatin1Char('0')), want.month);
        EXPECT_EQ(got.summary.operations, want.operations);
        EXPECT_EQ(got.summary.credits, want.credits);
        EXPECT_EQ(got.summary.debits, want.debits);
        EXPECT_EQ(got.summary.openingBalance, want.opening);
        EXPECT_EQ(got.summary.closingBalance, want.closing);
        EXPECT_EQ(got.summary.largestCredit, want.largestCredit);
        EXPECT_EQ(got.summary.largestDebit, want.largestDebit);
        total.operations += want.operations;
        total.credits += want.credits;
        total.debits += want.debits;
    }
    EXPECT_EQ(model.total.operations, total.operations);
    EXPECT_EQ(model.total.credits, total.credits);
    EXPECT_EQ(model.total.debits, total.debits);
    EXPECT_EQ(model.total.openingBalance, expected.front().opening);
    EXPECT_EQ(model.total.closingBalance, expected.back().closing);
    // The file's own control sums and balances, beside the computed ones.
    EXPECT_EQ(model.controlRowCount, total.operations);
    EXPECT_EQ(model.controlDebits, total.debits);
    EXPECT_EQ(model.controlCredits, total.credits);
    EXPECT_EQ(model.openingBalance, jpktest::kTwoMonthsOpening);
    // The closing balance computed from the operations and the one the file states must both equal
    // the last month's closing figure.
    EXPECT_EQ(model.computedClosingBalance(), expected.back().closing);
    EXPECT_EQ(model.closingBalance, expected.back().closing);
    // One point a day with operations, the last balance of the day.
    ASSERT_EQ(model.balances.size(), 7u);
    EXPECT_EQ(dayText(model.balances[1].firstDay), QStringLiteral("2024-02-05"));
    // The second point falls on 2024-02-05 and holds the opening balance after the three signed
    // amounts in cents up to and including that day.
    EXPECT_EQ(model.balances[1].balance, jpktest::kTwoMonthsOpening - 125050 + 300000 - 4999);
    EXPECT_EQ(model.item("PelnaNazwa"), QStringLiteral("Zakład Ślusarski „Wiórek” s.c."));
    EXPECT_TRUE(model.complete);
    // A file that agrees with itself gives no findings at all.
    EXPECT_TRUE(model.checks.findings.empty());
}

// Cases that name an error expect Read to throw an Error whose message starts with that text; the
// others expect a model with the given operation count and completeness, whose findings name every
// listed rule.
TEST(ReportModel, FindingsAndBrokenFiles) {
    QTemporaryDir dir;
    const QByteArray good = jpktest::TwoMonthJpk();
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error; // the start of the message, when the file gives no report
        qint64 operations;
        bool complete;
        std::vector<const char*> rules;
    } cases[] = {
        {"saldo", jpktest::TwoMonthJpk(3), nullptr, 8, true, {"saldo-ciaglosc", "saldo-ciaglosc"}},
        // Cut inside the fifth row: the report covers the four before it and says so.
        {"cut", good.left(good.indexOf("2024-03-01")), nullptr, 4, false, {"xml-skladnia"}},
        {"tns",
         QByteArray(good)
             .replace("<JPK xmlns:etd", "<tns:JPK xmlns:tns=\"urn:x\" xmlns:etd")
             .replace("</JPK>", "</tns:JPK>"),
         nullptr,
         8,
         true,
         {"schemat"}},
        {"inny",
         "<?xml version=\"1.0\"?><Faktura><Numer>1</Numer></Faktura>",
         "Plik XML nie zawiera bloku <JPK>",
         0,
         false,
         {}},
        {"kod",
         QByteArray(good).replace("JPK_WB (1)", "JPK_WB (2)"),
         "Plik XML nie zawiera odpowiedniego atrybutu KodSystemowy=\"JPK_WB (1)\"",
         0,
         false,
         {}},
        {"tekst", "to nie jest XML", "Błąd wczytania pliku XML\r", 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Written(dir, c.name, c.bytes);
        // An error case must throw: getting past Read means a model came back where none should.
        if (c.error) {
            try {
                Read(path);
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                // Only the start of the message is pinned, since the rest may carry further
                // detail.
                EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.error))) << e.message().toStdString();
            }
            continue;
        }
        const ReportModel model = Read(path);
        EXPECT_EQ(model.total.operations, c.operations);
        EXPECT_EQ(model.complete, c.complete);
        std::vector<std::string> rules;
        for (const Finding& f : model.checks.findings)
            rules.push_back(f.rule.toStdString());
        // The schema may say more than once what is wrong; the rules named must be among them.
        for (const char* rule : c.rules)
            EXPECT_NE(std::find(rules.begin(), rules.end(), rule), rules.end()) << rule;
        // Only the "saldo" case pins the number of findings: exactly the two breaks it lists,
        // nothing more.
        if (std::string(c.name) == "saldo") {
            EXPECT_EQ(rules.size(), 2u);
        }
    }
}

// Both passes must give their visitors identical lines for a file with unusual content; the report
// model read from the same file then shows how a dateless row and an unreadable amount are
// handled.
TEST(ReportModel, TheReadingPassSeesWhatTheCheckingPassSees) {
    QTemporaryDir dir;
    // A prefixed file with an empty REGON, a row without a date and a row whose amount does not read.
    QByteArray bytes = jpktest::TwoMonthJpk();
    // The REGON holds a single space, and the recorded header shows it as an empty value.
    bytes.replace("<etd:PelnaNazwa>", "<etd:REGON> </etd:REGON><etd:PelnaNazwa>");
    // Removes the date of the fourth row, whose day then records as "-".
    bytes.replace("<DataOperacji>2024-02-28</DataOperacji>", "");
    // A comma as the decimal sign makes this amount unreadable, so row 7 records "-" for it.
    bytes.replace("<KwotaOperacji>-0.01</KwotaOperacji>", "<KwotaOperacji>-0,01</KwotaOperacji>");
    const QString path = Written(dir, "odmiany.xml", bytes);
    NoProgress none;
    Recorder checking, reading;
    // The checking pass runs with default options.
    checkJpkFile(path, none, {}, checking);
    scanJpkFile(path, reading, none);
    EXPECT_EQ(checking.lines, reading.lines);
    // One header line, eight rows and the end line already make ten.
    ASSERT_GE(checking.lines.size(), 10u);
    const auto has = [&](const std::string& line) {
        return std::find(checking.lines.begin(), checking.lines.end(), line) != checking.lines.end();
    };
    EXPECT_TRUE(has("header root=JPK"));
    EXPECT_TRUE(has("REGON="));
    EXPECT_TRUE(has("kodSystemowy=JPK_WB (1)"));
    EXPECT_TRUE(has("NumerRachunku=PL61109010140000071219812874"));
    EXPECT_TRUE(has("row 4 4 - [Jan Kowalski] [Czynsz garażu luty] 12000 1181951"));
    // The day is QDate's Julian day number, here of 2024-03-29.
    EXPECT_TRUE(has("row 7 7 " + std::to_string(QDate(2024, 3, 29).toJulianDay()) +
                    " [Bank Śląski] [Korekta odsetek] - 1916517"));
    // The control figures come from the file itself, so they stay the same although one amount did
    // not read.
    EXPECT_EQ(checking.lines.back(), "end 8 630050 1646567 complete");

    // Without a date the operation has its own line in the summary; without an amount it is counted
    // but not summed.
    const ReportModel model = Read(path);
    // The two dated months come first and the dateless operation gets an extra month after them.
    ASSERT_EQ(model.months.size(), 3u);
    EXPECT_EQ(monthName(model.months.back().year, model.months.back().month), QStringLiteral("bez daty"));
    EXPECT_EQ(model.months.back().summary.operations, 1);
    EXPECT_EQ(model.total.uncounted, 1);
    // A single amount that was counted but not summed makes the computed closing balance unknown
    // rather than a partial sum.
    EXPECT_EQ(model.computedClosingBalance(), std::nullopt);
}

TEST(ReportModel, ALongSpanKeepsABoundedNumberOfBalancePoints) {
    // One operation a day for twelve years: the points merge into spans, in day order, the last
    // balance kept and the lowest and highest balance of each span.
    QByteArray rows;
    const QDate first(2010, 1, 1);
    qint64 balance = 0, lowest = 0, highest = 0;
    // 12 × 365 = 4380 days, three short of twelve full years because of the leap days, so the last
    // day is 2021-12-28 and December 2021 still gets its month.
    const int days = 12 * 365;
    for (int i = 0; i < days; ++i) {
        // Every seventh day, starting with day 3, is a credit of 90000; every other day is a debit
        // of 10000 plus the day's index in cents, for example -10000 on day 0.
        const qint64 amount = (i % 7 == 3) ? 90000 : -10000 - i;
        balance += amount;
        lowest = std::min(lowest, balance);
        highest = std::max(highest, balance);
        rows += "<WyciagWiersz><NumerWiersza>" + QByteArray::number(i + 1) + "</NumerWiersza><DataOperacji>" +
                first.addDays(i).toString(Qt::ISODate).toLatin1() + "</DataOperacji><KwotaOperacji>" +
                jpktest::XmlAmount(amount) + "</KwotaOperacji><SaldoOperacji>" + jpktest::XmlAmount(balance) +
                "</SaldoOperacji></WyciagWiersz>";
    }
    QTemporaryDir dir;
    // A header with nothing but the form code and its kodSystemowy attribute is enough for the
    // file to read.
    const ReportModel model =
        Read(Written(dir, "lata.xml",
                     "<JPK><Naglowek><KodFormularza kodSystemowy=\"JPK_WB (1)\">JPK_WB</KodFormularza></Naglowek>" +
                         rows + "</JPK>"));
    ASSERT_LE(model.balances.size(), kMaxBalancePoints);
    // The lower bound fails a merge that shrinks the series far below its limit.
    ASSERT_GT(model.balances.size(), kMaxBalancePoints / 4);
    EXPECT_EQ(model.balances.front().firstDay, first.toJulianDay());
    EXPECT_EQ(model.balances.back().lastDay, first.addDays(days - 1).toJulianDay());
    EXPECT_EQ(model.balances.back().balance, balance);
    qint64 low = model.balances.front().low, high = model.balances.front().high;
    for (size_t i = 1; i < model.balances.size(); ++i) {
        // Spans must follow each other in day order without overlapping.
        EXPECT_GT(model.balances[i].firstDay, model.balances[i - 1].lastDay);
        low = std::min(low, model.balances[i].low);
        high = std::max(high, model.balances[i].high);
    }
    // The lowest and highest running balances of the whole span must survive merging in some
    // span's low and high.
    EXPECT_EQ(low, lowest);
    EXPECT_EQ(high, highest);
    EXPECT_EQ(model.months.size(), 12u * 12u); // 2010-01 to 2021-12 (three leap days)
}

TEST(ReportModel, AmountTexts) {
    const struct {
        qint64 cents;
        const char* polish;
        const char* decimal;
    } cases[] = {
        {0, "0,00", "0.00"},
        {-5, "-0,05", "-0.05"},
        {100, "1,00", "1.00"},
        {123456789, "1 234 567,89", "1234567.89"},
        {-100000000, "-1 000 000,00", "-1000000.00"},
        {std::numeric_limits<qint64>::min(), "-92 233 720 368 547 758,08", "-92233720368547758.08"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cents);
        // The Polish form groups thousands with a space and uses a comma; the decimal form has
        // neither grouping nor comma. The qint64 minimum has no positive counterpart in qint64,
        // yet it must still print exactly.
        EXPECT_EQ(formatCents(c.cents), QString::fromUtf8(c.polish));
        EXPECT_EQ(decimalCents(c.cents), QString::fromUtf8(c.decimal));
    }
    // The month name is lower case and followed by the year.
    EXPECT_EQ(monthName(2024, 10), QStringLiteral("październik 2024"));
    EXPECT_EQ(formatCount(1000000), QStringLiteral("1 000 000"));
    EXPECT_EQ(formatCount(-1234), QStringLiteral("-1 234"));
}

} // namespace
