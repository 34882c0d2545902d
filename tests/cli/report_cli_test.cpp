// jpkwb-cli report, run as a program; the PDF read back with poppler's pdftotext, pdfinfo and
// pdffonts (scripts/install-deps installs them).
#include "test_paths.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "cli_run.h"
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using jpktest::CliRun;
using jpktest::PolishAmount;
using jpktest::RunCli;

// The example JPK_WB file from the source tree, with its path fixed at build time.
const QString kExample = QStringLiteral(JPKWB_SOURCE_DIR "/examples/JPK_WB_2024_03.xml");

// Standard output of a poppler tool.
QString Poppler(const char* tool, const QStringList& args) {
    // The tool is looked up on PATH; an empty result is reported as a failure that names what to
    // install.
    const QString program = QStandardPaths::findExecutable(QLatin1String(tool));
    EXPECT_FALSE(program.isEmpty()) << tool << " is missing: scripts/install-deps installs poppler-utils";
    QProcess process;
    process.start(program, args);
    // The tool gets up to 60 seconds to finish. A non-zero exit is reported together with the
    // tool's standard error, and only standard output is returned.
    EXPECT_TRUE(process.waitForFinished(60'000));
    EXPECT_EQ(process.exitCode(), 0) << tool << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of the pages (all, or one), laid out as on the page, every run of blanks and line
// breaks made one space: a cell that wraps continues after the cells beside it.
QString PdfText(const QString& pdf, int page = 0) {
    // -layout keeps the cells of one table row on one text line, so a row's number, date and
    // amounts can be found in sequence. -enc UTF-8 matches the fromUtf8 decoding in Poppler.
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // Page 0 means the whole document; a positive page is passed as both the first (-f) and the
    // last (-l) page.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // The output file "-" sends the text to standard output.
    args << pdf << QStringLiteral("-");
    // simplified() trims both ends and turns each run of whitespace, line breaks included, into
    // one space, so the checks can be written with single spaces.
    return Poppler("pdftotext", args).simplified();
}

int PdfPages(const QString& pdf) {
    // pdfinfo prints a "Pages:" line; -1 is returned when no such line is found.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Poppler("pdfinfo", {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// "Strona 1 z M": the pages the report promises.
int PromisedPages(const QString& pdf) {
    // Only page 1 is read, where the footer states the total number of pages.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Strona 1 z (\\d+)")).match(PdfText(pdf, 1));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Turns an XML amount into whole cents without floating point. The sign is taken from the text
// because the whole part of "-0.50" reads as 0 and would lose it: "-0.50" gives 0·100 − 50 = −50.
// "12.5" pads its fraction to "50" and gives 1250, "-12.34" gives −1200 − 34 = −1234, and "7"
// gives 700.
qint64 Cents(const QString& xmlAmount) {
    const QStringList parts = xmlAmount.trimmed().split(u'.');
    const bool negative = xmlAmount.trimmed().startsWith(u'-');
    const qint64 whole = parts[0].toLongLong();
    const qint64 fraction = parts.size() > 1 ? parts[1].leftJustified(2, u'0').toLongLong() : 0;
    return whole * 100 + (negative ? -fraction : fraction);
}

// The header items and the rows of a JPK_WB file, read here with Qt's own XML reader.
struct JpkContent {
    // Header items keyed by element name; a name met twice keeps its last text.
    std::map<QString, QString> items;
    // One map per WyciagWiersz, in file order.
    std::vector<std::map<QString, QString>> rows;
};

// QXmlStreamReader::name() gives the local name, so a namespace prefix on an element does not
// change the keys. Attributes are not read.
JpkContent ReadJpk(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    JpkContent content;
    // Points at the map that receives leaf elements: the current row while inside the operations,
    // and nullptr (the header map) before the first row and from WyciagCtrl on.
    std::map<QString, QString>* row = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QString name = xml.name().toString();
        if (name == u"WyciagWiersz") {
            // The pointer is taken again after each emplace_back, because growing the vector can
            // move the earlier rows.
            content.rows.emplace_back();
            row = &content.rows.back();
        } else if (name == u"WyciagCtrl") {
            // The control sums after the rows go back into items.
            row = nullptr;
        } else if (name != u"JPK" && name != u"Naglowek" && name != u"Podmiot1" && name != u"Salda" &&
                   name != u"IdentyfikatorPodmiotu" && name != u"AdresPodmiotu") {
            // Container elements are passed over above, so readElementText is only called on
            // elements that hold text. By default it reports an error on an element with child
            // elements.
            const QString text = xml.readElementText();
            (row ? *row : content.items)[name] = text;
        }
    }
    return content;
}

TEST(CliReport, TheExampleReadsBackWithItsHeaderAndEveryOperationInOrder) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("raport.pdf"));
    // The report goes to a new file in a temporary folder, so no overwrite question comes up.
    const CliRun run = RunCli({QStringLiteral("report"), kExample, QStringLiteral("-o"), pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Standard output holds only the PDF's path. The messages, including the page count after
    // "Stron: ", go to standard error.
    EXPECT_EQ(run.out, pdf + u'\n');
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Utworzono raport PDF\n") + pdf + QStringLiteral("\nStron: ")))
        << run.err.toStdString();

    // The expected values come from the same XML, read here independently of the program.
    const QString text = PdfText(pdf);
    const JpkContent jpk = ReadJpk(kExample);
    // Each listed header item must be non-empty in the file and appear in the report text exactly
    // as written in the XML.
    for (const char* item :
         {"KodFormularza", "DataWytworzeniaJPK", "DataOd", "DataDo", "DomyslnyKodWaluty", "KodUrzedu", "NIP", "REGON",
          "PelnaNazwa", "Ulica", "Miejscowosc", "KodPocztowy", "Wojewodztwo", "NumerRachunku"}) {
        const QString value = jpk.items.at(QLatin1String(item));
        ASSERT_FALSE(value.isEmpty()) << item;
        EXPECT_TRUE(text.contains(value)) << item << ": " << value.toStdString();
    }
    // Each balance is expected as its cents formatted by PolishAmount, followed by " PLN".
    for (const char* balance : {"SaldoPoczatkowe", "SaldoKoncowe"})
        EXPECT_TRUE(text.contains(PolishAmount(Cents(jpk.items.at(QLatin1String(balance)))) + QStringLiteral(" PLN")))
            << balance;
    // The report's compliance check finds nothing in the example.
    EXPECT_TRUE(text.contains(QStringLiteral("Kontrola zgodności: brak uwag")));

    // Each operation starts with its number and date, in file order, and holds its counterparty,
    // its title, its amount and its balance before the next one starts.
    ASSERT_EQ(jpk.rows.size(), 38u);
    // Each search starts one character after the previous start, so the starts must occur in file
    // order. A row that is missing from that position on is not found and stops the test at the
    // ASSERT.
    std::vector<qsizetype> starts;
    for (const auto& row : jpk.rows) {
        // The row number and the date, followed by a space, open each operation in the layout
        // text.
        const QString start = row.at(QStringLiteral("NumerWiersza")) + u' ' + row.at(QStringLiteral("DataOperacji"));
        starts.push_back(text.indexOf(start + u' ', starts.empty() ? 0 : starts.back() + 1));
        ASSERT_GE(starts.back(), 0) << start.toStdString();
    }
    for (size_t i = 0; i < jpk.rows.size(); ++i) {
        const auto& row = jpk.rows[i];
        // A row's part ends where the next row starts. For the last row it runs to the end of the
        // text, and so also takes in whatever follows the table.
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        const QString part = text.mid(starts[i], end - starts[i]);
        SCOPED_TRACE(part.toStdString());
        // Amounts are compared through their cents, so "12.5" and "12.50" in the XML give the same
        // expected text.
        EXPECT_TRUE(part.contains(PolishAmount(Cents(row.at(QStringLiteral("KwotaOperacji"))))));
        EXPECT_TRUE(part.contains(PolishAmount(Cents(row.at(QStringLiteral("SaldoOperacji"))))));
        // A text that wraps continues after the cells beside it: its words are there.
        for (const char* column : {"NazwaPodmiotu", "OpisOperacji"})
            for (const QString& word : row.at(QLatin1String(column)).split(u' ', Qt::SkipEmptyParts))
                EXPECT_TRUE(part.contains(word)) << column << ": " << word.toStdString();
    }

    // The page count of the file must match the count printed on page 1, and the last page must
    // say it is page N of N.
    const int pages = PdfPages(pdf);
    EXPECT_EQ(pages, PromisedPages(pdf));
    EXPECT_TRUE(PdfText(pdf, pages).contains(QStringLiteral("Strona %1 z %1").arg(pages)));
    // Every font embedded, the Polish letters in DejaVu Sans.
    const QStringList fonts = Poppler("pdffonts", {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    // pdffonts prints two header lines, removed above with mid(2); an empty list means no font was
    // listed.
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& font : fonts) {
        EXPECT_TRUE(font.startsWith(QStringLiteral("DejaVuSans"))) << font.toStdString();
        // The fifth blank-separated field of each font line must read "yes".
        EXPECT_EQ(font.split(u' ', Qt::SkipEmptyParts).value(4), QStringLiteral("yes")) << font.toStdString();
    }
}

TEST(CliReport, MonthRowsOfTwoMonthsAsComputedFromTheOperations) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dwa_miesiace.xml"));
    // The two-month fixture is written once and reported twice, as a PDF and with --json, so both
    // outputs are checked against the same expected figures.
    ASSERT_TRUE(jpktest::WriteFile(file, jpktest::TwoMonthJpk()));
    const QString pdf = dir.filePath(QStringLiteral("raport.pdf"));
    const CliRun run = RunCli({QStringLiteral("report"), file, QStringLiteral("-o"), pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const CliRun json = RunCli({QStringLiteral("report"), file, QStringLiteral("--json")});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    // The JSON holds one object per month in the months array, in the order of expected.
    const QJsonArray months = json.json().value(QStringLiteral("months")).toArray();

    const QString text = PdfText(pdf);
    const std::vector<jpktest::MonthFigures> expected = jpktest::TwoMonthFigures();
    ASSERT_EQ(months.size(), qsizetype(expected.size()));
    const char* const names[] = {"luty 2024", "marzec 2024"};
    qint64 operations = 0, credits = 0, debits = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const jpktest::MonthFigures& m = expected[i];
        // One month's line in the PDF is the month name, the operation count, then credits,
        // debits, opening and closing balance, largest credit and largest debit, separated by
        // single spaces after simplified().
        const QString line =
            QStringList{QString::fromUtf8(names[i]),   QString::number(m.operations), PolishAmount(m.credits),
                        PolishAmount(m.debits),        PolishAmount(m.opening),       PolishAmount(m.closing),
                        PolishAmount(m.largestCredit), PolishAmount(m.largestDebit)}
                .join(u' ');
        EXPECT_TRUE(text.contains(line)) << line.toStdString();
        const QJsonObject month = months[qsizetype(i)].toObject();
        EXPECT_EQ(month.value(QStringLiteral("month")).toString(), m.month);
        EXPECT_EQ(month.value(QStringLiteral("operations")).toInteger(), m.operations);
        const std::pair<const char*, qint64> amounts[] = {{"credits", m.credits},
                                                          {"debits", m.debits},
                                                          {"openingBalance", m.opening},
                                                          {"closingBalance", m.closing},
                                                          {"largestCredit", m.largestCredit},
                                                          {"largestDebit", m.largestDebit}};
        // JSON amounts are numbers in whole units. Multiplying by 100 and rounding with qRound64
        // turns 12.5 into 1250 and absorbs the float error of the product.
        for (const auto& [key, cents] : amounts)
            EXPECT_EQ(qRound64(month.value(QLatin1String(key)).toDouble() * 100), cents) << key;
        // Running totals across the months, used for the Razem line and the control sums.
        operations += m.operations;
        credits += m.credits;
        debits += m.debits;
    }
    // The total line takes the opening balance of the first month and the closing balance of the
    // last, not sums of them.
    const QString total = QStringLiteral("Razem %1 %2 %3 %4 %5")
                              .arg(operations)
                              .arg(PolishAmount(credits), PolishAmount(debits), PolishAmount(expected.front().opening),
                                   PolishAmount(expected.back().closing));
    // Each control sum line shows the file's value and the computed value, equal here, followed by
    // "zgodne".
    EXPECT_TRUE(text.contains(total)) << total.toStdString();
    // The control sums of the file beside the computed ones.
    for (const QString& line : {QStringLiteral("Liczba wierszy (LiczbaWierszy) %1 %1 zgodne").arg(operations),
                                QStringLiteral("Suma obciążeń (SumaObciazen) %1 %1 zgodne").arg(PolishAmount(debits)),
                                QStringLiteral("Suma uznań (SumaUznan) %1 %1 zgodne").arg(PolishAmount(credits))})
        EXPECT_TRUE(text.contains(line)) << line.toStdString();
}

TEST(CliReport, TheFindingsOfABrokenBalance) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("saldo.xml"));
    // The fixture built with the argument 3 yields two findings, as checked below. The report must
    // still succeed with exit code 0.
    ASSERT_TRUE(jpktest::WriteFile(file, jpktest::TwoMonthJpk(3)));
    const QString pdf = dir.filePath(QStringLiteral("raport.pdf"));
    // The report is made all the same: the findings are part of it.
    const CliRun run = RunCli({QStringLiteral("report"), file, QStringLiteral("-o"), pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // check --json serves as the reference list of findings.
    const CliRun check = RunCli({QStringLiteral("check"), file, QStringLiteral("--json")});
    const QJsonArray findings = check.json().value(QStringLiteral("findings")).toArray();
    ASSERT_EQ(findings.size(), 2);
    const QString text = PdfText(pdf);
    // The number of findings appears in the summary line, and each finding's text appears after
    // the word "błąd".
    EXPECT_TRUE(text.contains(QStringLiteral("Kontrola zgodności: 2 błędy")));
    for (const QJsonValue& finding : findings) {
        const QString line = QStringLiteral("błąd ") + finding[QStringLiteral("text")].toString();
        EXPECT_TRUE(text.contains(line)) << line.toStdString();
    }
    const CliRun json = RunCli({QStringLiteral("report"), file, QStringLiteral("--json")});
    // report --json carries the same findings array, compared as a whole, order included.
    EXPECT_EQ(json.json().value(QStringLiteral("findings")).toArray(), findings);
}

TEST(CliReport, EveryPageNumberedAndEveryOperationsPageWithItsHeadings) {
    // 150 operations, every tenth with a title long enough to wrap.
    QByteArray rows;
    qint64 balance = 0;
    for (int i = 1; i <= 150; ++i) {
        // Odd rows are credits of 1000·i and even rows debits of 333. The running balance follows
        // every row, so the file's balances agree with its amounts.
        const qint64 amount = i % 2 ? 1000 * i : -333;
        balance += amount;
        // Every tenth title is long enough to wrap, which makes those rows taller than the rest.
        const QByteArray title = i % 10 ? "Zapłata " + QByteArray::number(i)
                                        : "Zapłata za fakturę VAT nr " + QByteArray::number(i) +
                                              " za dostawę materiałów budowlanych i transport na budowę w Łodzi";
        rows += "<WyciagWiersz><NumerWiersza>" + QByteArray::number(i) +
                "</NumerWiersza><DataOperacji>2024-05-10</DataOperacji><NazwaPodmiotu>Kontrahent " +
                QByteArray::number(i) + "</NazwaPodmiotu><OpisOperacji>" + title + "</OpisOperacji><KwotaOperacji>" +
                jpktest::XmlAmount(amount) + "</KwotaOperacji><SaldoOperacji>" + jpktest::XmlAmount(balance) +
                "</SaldoOperacji></WyciagWiersz>";
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dlugi.xml"));
    // The file holds only the form code, the two balances and the rows. Its closing balance is the
    // last running balance.
    ASSERT_TRUE(jpktest::WriteFile(
        file, "<JPK><Naglowek><KodFormularza kodSystemowy=\"JPK_WB (1)\">JPK_WB</KodFormularza></Naglowek>"
              "<Salda><SaldoPoczatkowe>0.00</SaldoPoczatkowe><SaldoKoncowe>" +
                  jpktest::XmlAmount(balance) + "</SaldoKoncowe></Salda>" + rows + "</JPK>"));
    const QString full = dir.filePath(QStringLiteral("pelny.pdf"));
    const QString summary = dir.filePath(QStringLiteral("bez_pozycji.pdf"));
    ASSERT_EQ(RunCli({QStringLiteral("report"), file, QStringLiteral("-o"), full}).exitCode, 0);
    // --bez-pozycji makes the same report without the list of operations, so its page count
    // measures the summary alone.
    ASSERT_EQ(RunCli({QStringLiteral("report"), file, QStringLiteral("--bez-pozycji"), QStringLiteral("-o"), summary})
                  .exitCode,
              0);

    const int pages = PdfPages(full);
    const int summaryPages = PdfPages(summary);
    EXPECT_EQ(pages, PromisedPages(full));
    EXPECT_EQ(summaryPages, PromisedPages(summary));
    // The 150 rows must take at least three pages beyond the summary.
    ASSERT_GE(pages, summaryPages + 3);
    const QString headings = QStringLiteral("Nr Data Kontrahent Tytuł operacji Kwota Saldo");
    // The column headings never appear in the summary-only report.
    EXPECT_FALSE(PdfText(summary).contains(headings));
    // The operations follow the summary (on its last page when there is room), their column
    // headings on top of every later page, each operation in order on exactly one page.
    int first = 0;
    // first is the page where the operations begin (0 until found); next is the lowest row number
    // not yet seen.
    int next = 1;
    for (int page = 1; page <= pages; ++page) {
        const QString text = PdfText(full, page);
        SCOPED_TRACE(page);
        // Every page ends with its own "Strona p z N" footer.
        EXPECT_TRUE(text.endsWith(QStringLiteral("Strona %1 z %2").arg(page).arg(pages)))
            << text.right(80).toStdString();
        // The first operations page carries the title "Operacje" directly before the headings;
        // finding it sets first.
        if (first == 0 && text.contains(QStringLiteral("Operacje ") + headings))
            first = page;
        // Before the operations no headings may appear, and on their first page exactly one. Every
        // later page must begin with them.
        if (first == 0 || page == first) {
            EXPECT_EQ(text.count(headings), first == 0 ? 0 : 1);
        } else {
            EXPECT_TRUE(text.startsWith(headings)) << text.left(120).toStdString();
        }
        // Rows are consumed in order: next only advances while the row with that number is on this
        // page. A missing row, or one placed after the page where the loop moved past it, leaves
        // next short of 151.
        while (next <= 150 && text.contains(QStringLiteral(" %1 2024-05-10 Kontrahent %1 ").arg(next)))
            ++next;
    }
    // The operations start either on the last summary page, when room is left there, or on the
    // page right after it.
    EXPECT_TRUE(first == summaryPages || first == summaryPages + 1) << first;
    EXPECT_EQ(next, 151);
}

TEST(CliReport, ThePromisedPageCountHoldsWhereverTheOperationsBegin) {
    // Findings of various numbers move the end of the summary, and with it where the operations
    // begin; the pages counted in the first pass must be the pages painted.
    const struct {
        int rows;
        int brokenEvery; // every n-th row's balance is wrong (0: none)
    } cases[] = {{1, 0}, {30, 0}, {30, 3}, {60, 5}, {90, 2}, {200, 7}};
    // One folder holds all the cases; the file names carry both numbers, so no case overwrites
    // another.
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 rows, every %2 broken").arg(c.rows).arg(c.brokenEvery).toStdString());
        QByteArray rows;
        qint64 balance = 0;
        for (int i = 1; i <= c.rows; ++i) {
            balance += 1250;
            // A broken row's written balance is one more than the running balance. The running
            // balance itself stays correct, adding 1250 per row alongside the written amount
            // 12.50, so only those rows are off.
            const qint64 written = c.brokenEvery && i % c.brokenEvery == 0 ? balance + 1 : balance;
            rows += "<WyciagWiersz><NumerWiersza>" + QByteArray::number(i) +
                    "</NumerWiersza><DataOperacji>2024-01-02</DataOperacji><NazwaPodmiotu>Firma " +
                    QByteArray::number(i) +
                    "</NazwaPodmiotu><OpisOperacji>Wpłata</OpisOperacji><KwotaOperacji>12.50"
                    "</KwotaOperacji><SaldoOperacji>" +
                    jpktest::XmlAmount(written) + "</SaldoOperacji></WyciagWiersz>";
        }
        const QString file = dir.filePath(QStringLiteral("plik_%1_%2.xml").arg(c.rows).arg(c.brokenEvery));
        ASSERT_TRUE(jpktest::WriteFile(
            file, "<JPK><Naglowek><KodFormularza kodSystemowy=\"JPK_WB (1)\">JPK_WB</KodFormularza></Naglowek><Salda>"
                  "<SaldoPoczatkowe>0.00</SaldoPoczatkowe><SaldoKoncowe>" +
                      jpktest::XmlAmount(balance) + "</SaldoKoncowe></Salda>" + rows + "</JPK>"));
        const QString pdf = file + QStringLiteral(".pdf");
        ASSERT_EQ(RunCli({QStringLiteral("report"), file, QStringLiteral("-o"), pdf}).exitCode, 0);
        // The promised total must equal pdfinfo's count, the last page must close with that number
        // twice, and the last row must be on the last page.
        const int pages = PdfPages(pdf);
        EXPECT_EQ(PromisedPages(pdf), pages);
        const QString last = PdfText(pdf, pages);
        EXPECT_TRUE(last.endsWith(QStringLiteral("Strona %1 z %1").arg(pages))) << last.right(60).toStdString();
        EXPECT_TRUE(last.contains(QStringLiteral(" %1 2024-01-02 Firma %1 ").arg(c.rows)));
    }
}

TEST(CliReport, CommandLineAndFailures) {
    QTemporaryDir dir;
    const QString notJpk = dir.filePath(QStringLiteral("faktura.xml"));
    ASSERT_TRUE(jpktest::WriteFile(notJpk, "<?xml version=\"1.0\"?><Faktura/>"));
    // stary.pdf starts with known text, so each case can tell whether it was overwritten.
    const QString old = dir.filePath(QStringLiteral("stary.pdf"));
    ASSERT_TRUE(jpktest::WriteFile(old, "stary raport"));
    // nowy.pdf must never be created: every case that names it is expected to fail with exit code
    // 2.
    const QString fresh = dir.filePath(QStringLiteral("nowy.pdf"));
    const QString o = QStringLiteral("-o");
    struct Case {
        QStringList args;
        int exitCode;
        QString err;        // the start of standard error
        QString oldContent; // what stary.pdf holds afterwards (its start)
    } cases[] = {
        {{QStringLiteral("--help")}, 0, QString(), QStringLiteral("stary raport")},
        {{kExample}, 2, QStringLiteral("jpkwb-cli report: podaj plik PDF raportu"), QStringLiteral("stary raport")},
        {{kExample, QStringLiteral("--json"), o, fresh},
         2,
         QStringLiteral("jpkwb-cli report: --json"),
         QStringLiteral("stary raport")},
        {{dir.filePath(QStringLiteral("brak.xml")), o, fresh},
         2,
         QStringLiteral("jpkwb-cli report: brak pliku"),
         QStringLiteral("stary raport")},
        // A folder is no JPK file, and is named for what it is.
        {{dir.path(), o, fresh},
         2,
         QStringLiteral("jpkwb-cli report: nie można odczytać \"%1\": ").arg(dir.path()),
         QStringLiteral("stary raport")},
        {{kExample, QStringLiteral("--szybko"), o, fresh},
         2,
         QStringLiteral("jpkwb-cli report: nieznana opcja"),
         QStringLiteral("stary raport")},
        // A file that gives no report leaves the old one as it was.
        {{notJpk, o, old, QStringLiteral("--yes")},
         1,
         QStringLiteral("Plik o podanej nazwie %1 istnieje, wymienić go na nowy (nadpisać) ?\n> Tak\n\n"
                        "Błąd raportu\nPlik XML nie zawiera bloku <JPK>\n")
             .arg(old),
         QStringLiteral("stary raport")},
        // Without --yes the question is answered No.
        {{kExample, o, old},
         1,
         QStringLiteral("Plik o podanej nazwie %1 istnieje, wymienić go na nowy (nadpisać) ?\n> Nie\n").arg(old),
         QStringLiteral("stary raport")},
        {{kExample, o, old, QStringLiteral("--yes")},
         0,
         QStringLiteral("Plik o podanej nazwie %1 istnieje, wymienić go na nowy (nadpisać) ?\n> Tak\n").arg(old),
         QStringLiteral("%PDF-")},
    };
    // After each case the old file is read back and its start compared, and the new file must
    // still be absent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun run = RunCli(QStringList{QStringLiteral("report")} + c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        // Standard error is checked by its start; an empty expected start matches anything.
        EXPECT_TRUE(run.err.startsWith(c.err)) << run.err.toStdString();
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().startsWith(c.oldContent.toUtf8()));
        EXPECT_FALSE(QFile::exists(fresh));
    }
    // --help prints its usage text to standard output.
    EXPECT_TRUE(RunCli({QStringLiteral("report"), QStringLiteral("--help")}).out.startsWith(QStringLiteral("Użycie:")));
    // --json on a file that gives no report is still one document, with the message.
    const CliRun json = RunCli({QStringLiteral("report"), notJpk, QStringLiteral("--json")});
    // A failed report with --json exits 1 and still gives one JSON document. Its message joins
    // title and body with a carriage return, where the standard error above used a line break.
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_EQ(json.json().value(QStringLiteral("messages")).toArray().at(0)[QStringLiteral("text")].toString(),
              QStringLiteral("Błąd raportu\rPlik XML nie zawiera bloku <JPK>"));
    // Nothing but the report's file is left in the folder: no temporary file of a failed write.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

} // namespace

// The page a signer reads first tells the verdict; a month of the period without operations has its
// line; the operations end with their totals and each full page carries its sums over; the footer
// names NIP and account on every page; a row number of a million and a large amount stay whole; the
// signature block comes with --podpisy only.
TEST(CliReport, AReportToSign) {
    QTemporaryDir dir;
    // January without operations: the period starts a month before them.
    QByteArray twoMonths = jpktest::TwoMonthJpk();
    // Moving DataOd from 2024-02-01 to 2024-01-01 adds January to the period without adding any
    // operation.
    twoMonths.replace("<DataOd>2024-02-01</DataOd>", "<DataOd>2024-01-01</DataOd>");
    const QString clean = dir.filePath(QStringLiteral("kwartal.xml"));
    ASSERT_TRUE(jpktest::WriteFile(clean, twoMonths));
    const QString pdf = dir.filePath(QStringLiteral("kwartal.pdf"));
    // --podpisy adds the signature block; a second run without it, below, must not show it.
    CliRun run = RunCli({QStringLiteral("report"), clean, QStringLiteral("-o"), pdf, QStringLiteral("--podpisy")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString first = PdfText(pdf, 1);
    // Page 1 carries the verdict: the schema state and the compliance check together on one line.
    EXPECT_TRUE(first.contains(QStringLiteral("Stan pliku: zgodny ze schemą XSD; kontrola zgodności: brak uwag")))
        << first.toStdString();
    const QString text = PdfText(pdf);
    // The empty month keeps its line with "brak operacji", directly followed by February.
    EXPECT_TRUE(text.contains(QStringLiteral("styczeń 2024 brak operacji luty 2024"))) << text.toStdString();
    qint64 credits = 0, debits = 0;
    // Credits and debits are summed separately by sign from the fixture's operations, with debits
    // as positive cents. The totals line then passes the debits negated back to PolishAmount.
    for (const jpktest::FixtureOperation& op : jpktest::kTwoMonths)
        (op.amount < 0 ? debits : credits) += op.amount < 0 ? -op.amount : op.amount;
    const QString totals =
        QStringLiteral("Razem (8) uznania %1 obciążenia %2").arg(PolishAmount(credits), PolishAmount(-debits));
    EXPECT_TRUE(text.contains(totals)) << totals.toStdString();
    // Each label, and the Podpisy heading, must appear somewhere in the text.
    for (const char* label : {"Sporządził", "Sprawdził", "Data"})
        EXPECT_TRUE(text.contains(QStringLiteral("Podpisy")) && text.contains(QString::fromUtf8(label))) << label;
    // The footer with NIP and account number must be on every page, not only the first.
    for (int page = 1; page <= PdfPages(pdf); ++page)
        EXPECT_TRUE(PdfText(pdf, page).contains(QStringLiteral("NIP 5261040828 · PL61109010140000071219812874")))
            << page;
    const QString unsigned_ = dir.filePath(QStringLiteral("bez_podpisow.pdf"));
    ASSERT_EQ(RunCli({QStringLiteral("report"), clean, QStringLiteral("-o"), unsigned_}).exitCode, 0);
    EXPECT_FALSE(PdfText(unsigned_).contains(QStringLiteral("Sporządził")));

    // A long file numbered up to 1 000 000, with an amount of eleven digits: findings told on page 1,
    // the sums carried over at the foot of each full page of operations.
    QByteArray rows;
    qint64 balance = 0;
    // Amounts alternate between 10000 and -2500, apart from the last row.
    const int count = 200;
    for (int i = 1; i <= count; ++i) {
        const qint64 amount = i == count ? 1234567890123 : (i % 2 ? 10000 : -2500);
        balance += amount;
        // Row numbers are 1 000 000 − 200 + i: for i = 1 that is 999 801, and for i = 200 it is 1
        // 000 000.
        rows += "<WyciagWiersz typ=\"G\"><NumerWiersza>" + QByteArray::number(1'000'000 - count + i) +
                "</NumerWiersza><DataOperacji>2024-05-10</DataOperacji><NazwaPodmiotu>Kontrahent</NazwaPodmiotu>"
                "<OpisOperacji>Zapłata</OpisOperacji><KwotaOperacji>" +
                jpktest::XmlAmount(amount) + "</KwotaOperacji><SaldoOperacji>" + jpktest::XmlAmount(balance) +
                "</SaldoOperacji></WyciagWiersz>";
    }
    const QString big = dir.filePath(QStringLiteral("milion.xml"));
    ASSERT_TRUE(jpktest::WriteFile(
        big, "<JPK><Naglowek><KodFormularza kodSystemowy=\"JPK_WB (1)\">JPK_WB</KodFormularza></Naglowek>"
             "<Salda><SaldoPoczatkowe>0.00</SaldoPoczatkowe><SaldoKoncowe>" +
                 jpktest::XmlAmount(balance) + "</SaldoKoncowe></Salda>" + rows + "</JPK>"));
    const QString bigPdf = dir.filePath(QStringLiteral("milion.pdf"));
    run = RunCli({QStringLiteral("report"), big, QStringLiteral("-o"), bigPdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Page 1 reports that this file does not match the XSD, and the report is made anyway.
    EXPECT_TRUE(PdfText(bigPdf, 1).contains(QStringLiteral("Stan pliku: niezgodny ze schemą XSD")));
    const int pages = PdfPages(bigPdf);
    const QString last = PdfText(bigPdf, pages);
    // The largest row number and the eleven-digit amount must appear whole on the last page.
    EXPECT_TRUE(last.contains(QStringLiteral("1000000 2024-05-10 Kontrahent Zapłata ") + PolishAmount(1234567890123)))
        << last.toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("Razem (200)"))) << last.toStdString();
    // Every page of operations but the last ends with the sums carried over; the last with the totals.
    int carried = 0;
    // Pages without any operation row are skipped. Every other page except the last must have
    // exactly one "Do przeniesienia (" line, and the last page none.
    for (int page = 1; page <= pages; ++page) {
        const QString onPage = PdfText(bigPdf, page);
        if (!onPage.contains(QStringLiteral("2024-05-10 Kontrahent")))
            continue;
        SCOPED_TRACE(page);
        EXPECT_EQ(onPage.count(QStringLiteral("Do przeniesienia (")), page < pages ? 1 : 0);
        carried += page < pages ? 1 : 0;
    }
    // At least two carried-over lines means the operations span at least three pages.
    EXPECT_GE(carried, 2);
}
