// The import of bank files beside the import of a text file: "Importuj wyciąg bankowy" on generated
// MT940 (Windows-1250, mBank-style free-text details, statements of 1000 operations) and camt.053
// files, and "Importuj Dane" on a text file of as many lines, each for N/4, N/2 and N operations
// (default N = 1,000,000). It prints operations (lines) per second for each, so that a cost that
// is not linear shows as a falling rate, and the reading alone for the two bank formats. Then the
// same N operations of MT940 as a year of twelve monthly files (structured ~NN details, encoding
// left to the content), imported at once, and as one file of the same statements. Last, each of the
// three files of N operations imported alone in a process of its own, side by side: the process's CPU
// time as operations per second, its peak memory (resident set) and the file's size.
//
//   bench_mt940 [N] [folder]     the folder for the files (default: the system's temporary folder)
//   bench_mt940 --side-by-side [N] [folder]   only the last part
//   bench_mt940 --alone KIND FILE N   (the child: imports FILE, KIND mt940, camt or text, and exits)
#include "app/actions.h"
#include "app/workspace.h"
#include "common/encoding.h"
#include "common/error.h"
#include "common/file_io.h"
#include "common/ui.h"
#include "import/bank_statement.h"
#include "import/camt053_reader.h"
#include "import/mt940_reader.h"

#include "bench_child.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace jpkwb;

namespace {

// Operations per statement in the generated MT940 and camt.053 files. The last statement holds the
// rest, so 2500 operations become statements of 1000, 1000 and 500.
constexpr int kPerStatement = 1000;

// Builds the whole text as a QString and encodes it to Windows-1250 only at the end. Each
// statement is wrapped in the \x01 and \x03 characters, and one statement's closing balance is
// carried on as the next one's opening balance.
QByteArray makeMt940(int operations) {
    QString text;
    text.reserve(qsizetype(operations) * 260);
    long long balanceCents = 0;
    // Marks the balance D or C by its sign, then gives the fixed date and currency and the
    // magnitude with a comma. For example, -12345 gives "D240105PLN123,45".
    auto balance = [](long long cents) {
        return QChar(cents < 0 ? u'D' : u'C') + QStringLiteral("240105PLN%1,%2")
                                                    .arg(std::llabs(cents) / 100)
                                                    .arg(std::llabs(cents) % 100, 2, 10, QLatin1Char('0'));
    };
    // `number` counts statements from 1 for the :20: and :28C: tags, while `done` counts
    // operations across all statements.
    for (int done = 0, number = 1; done < operations; ++number) {
        const int count = std::min(kPerStatement, operations - done);
        text += QStringLiteral("\x01\r\n:20:ST240105CYC/%1\r\n:25:PL29114010810000267002001002\r\n:28C:%1/1\r\n")
                    .arg(number);
        text += QStringLiteral(":60F:%1\r\n").arg(balance(balanceCents));
        for (int k = 0; k < count; ++k, ++done) {
            // Operations 0, 3, 6, and so on are debits. The amount runs from 1.00 to 5000.99, and
            // 7919LL keeps done*7919 from overflowing int at a million operations. For example,
            // done=1 gives 8019 cents, a credit of 80,19.
            const bool credit = done % 3 != 0;
            const long long cents = 100 + (done * 7919LL) % 500000;
            balanceCents += credit ? cents : -cents;
            // The reference ends in `done` padded to seven digits, so done=42 gives "0000042".
            text += QStringLiteral(":61:2401050105%1N%2,%3NTRFNONREF//MB2401050%4\r\n911-PRZELEW\r\n")
                        .arg(QChar(credit ? u'C' : u'D'))
                        .arg(cents / 100)
                        .arg(cents % 100, 2, 10, QLatin1Char('0'))
                        .arg(done, 7, 10, QLatin1Char('0'));
            // The free-text details are split across two lines and carry Polish letters, which
            // must survive the Windows-1250 encoding.
            text += QStringLiteral(":86:911 PRZELEW ZEWNĘTRZNY; Z RACH.: 56114010810000267002001001; OD: "
                                   "PRZEDSIĘBIORSTWO NR %1  UL. DŁUGA 1 \r\n31-234 KRAKÓW; TYT.: FAKTURA VAT "
                                   "FV/%1/2024   ; TNR: 17917107386%1.000001\r\n")
                        .arg(done);
        }
        text += QStringLiteral(":62F:%1\r\n-\x03\r\n").arg(balance(balanceCents));
    }
    return EncodeWindows1250(text);
}

// Uses the same amounts, the same credit and debit pattern and the same statement split as
// `makeMt940`, but as camt.053 XML built straight into bytes with a dot as the decimal sign.
QByteArray makeCamt053(int operations) {
    QByteArray xml;
    xml.reserve(qsizetype(operations) * 560);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
           "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">\n<BkToCstmrStmt>\n";
    long long balanceCents = 0;
    // Writes the magnitude and states the sign as CdtDbtInd, so -5 cents becomes "0.05" with DBIT,
    // and a zero balance is CRDT. `rightJustified` turns 5 into "05".
    auto balance = [](const char* type, long long cents) {
        return QByteArray("<Bal><Tp><CdOrPrtry><Cd>") + type + "</Cd></CdOrPrtry></Tp><Amt Ccy=\"PLN\">" +
               QByteArray::number(std::llabs(cents) / 100) + "." +
               QByteArray::number(std::llabs(cents) % 100).rightJustified(2, '0') + "</Amt><CdtDbtInd>" +
               (cents < 0 ? "DBIT" : "CRDT") + "</CdtDbtInd><Dt><Dt>2024-01-05</Dt></Dt></Bal>\n";
    };
    for (int done = 0, number = 1; done < operations; ++number) {
        const int count = std::min(kPerStatement, operations - done);
        xml += "<Stmt><Id>S" + QByteArray::number(number) +
               "</Id><Acct><Id><IBAN>PL29114010810000267002001002</IBAN></Id><Ccy>PLN</Ccy></Acct>\n";
        // The opening balance (OPBD) is the previous statement's closing balance (CLBD), or zero
        // for the first statement.
        xml += balance("OPBD", balanceCents);
        for (int k = 0; k < count; ++k, ++done) {
            const bool credit = done % 3 != 0;
            const long long cents = 100 + (done * 7919LL) % 500000;
            balanceCents += credit ? cents : -cents;
            // AcctSvcrRef, the debtor's name and the invoice number all carry `done`, so every
            // entry differs.
            xml += "<Ntry><Amt Ccy=\"PLN\">" + QByteArray::number(cents / 100) + "." +
                   QByteArray::number(cents % 100).rightJustified(2, '0') + "</Amt><CdtDbtInd>" +
                   (credit ? "CRDT" : "DBIT") +
                   "</CdtDbtInd><Sts>BOOK</Sts><BookgDt><Dt>2024-01-05</Dt></BookgDt><ValDt><Dt>2024-01-05</Dt>"
                   "</ValDt><AcctSvcrRef>R" +
                   QByteArray::number(done) +
                   "</AcctSvcrRef>\n<NtryDtls><TxDtls><RltdPties><Dbtr><Nm>Przedsiębiorstwo nr " +
                   QByteArray::number(done) +
                   "</Nm></Dbtr><DbtrAcct><Id><IBAN>PL61109010140000071219812874</IBAN></Id></DbtrAcct><Cdtr><Nm>"
                   "Odbiorca</Nm></Cdtr></RltdPties><RmtInf><Ustrd>Faktura VAT FV/" +
                   QByteArray::number(done) + "/2024</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
        }
        xml += balance("CLBD", balanceCents);
        xml += "</Stmt>\n";
    }
    xml += "</BkToCstmrStmt>\n</Document>\n";
    return xml;
}

// A month of the year 2024 as an MT940 statement of `operations` operations with "~NN" details, the
// balance carried on from `balanceCents`.
QByteArray makeMonth(int month, int operations, long long& balanceCents) {
    // Unlike `makeMt940`, the balance carries a real date. The opening balance is dated the day
    // before the month starts, which is 231231 for January.
    auto balance = [](const QDate& day, long long cents) {
        return QChar(cents < 0 ? u'D' : u'C') + day.toString(QStringLiteral("yyMMdd")) +
               QStringLiteral("PLN%1,%2")
                   .arg(std::llabs(cents) / 100)
                   .arg(std::llabs(cents) % 100, 2, 10, QLatin1Char('0'));
    };
    const QDate first(2024, month, 1);
    // The last day of the month, which is 2024-02-29 for February, dates the closing balance.
    const QDate last = first.addMonths(1).addDays(-1);
    QString text;
    text.reserve(qsizetype(operations) * 240);
    // The month statements have no \x01/\x03 wrapping, and their :25: account has a leading slash.
    text += QStringLiteral(":20:WB/2024/%1\r\n:25:/PL61109010140000071219812874\r\n:28C:%1/1\r\n:60F:%2\r\n")
                .arg(month)
                .arg(balance(first.addDays(-1), balanceCents));
    for (int k = 0; k < operations; ++k) {
        // Dates cycle through the days of the month, so in January k=31 falls on the 1st again.
        // With more operations than days, the dates are not in order.
        const QDate day = first.addDays(k % first.daysInMonth());
        const bool credit = k % 3 != 0;
        // Uses the same amount formula as `makeMt940` but counts from k, which restarts at 0 each
        // month.
        const long long cents = 100 + (k * 7919LL) % 500000;
        balanceCents += credit ? cents : -cents;
        // The :61: line gives the value date as yyMMdd and the entry date as MMdd. The :86: line
        // uses "~NN" subfields, with k as the reference, the invoice number and the counterparty
        // number.
        text +=
            QStringLiteral(":61:%1%2%3%4,%5NTRFNONREF//B%6\r\n:86:020~00PRZELEW ZEWNĘTRZNY~20Faktura VAT FV/%6/2024 "
                           "za usługi~21 księgowe~3010901014~310000071219812874~32PRZEDSIĘBIORSTWO NR %6\r\n"
                           "~33 SP. Z O.O.~38PL61109010140000071219812874\r\n")
                .arg(day.toString(QStringLiteral("yyMMdd")), day.toString(QStringLiteral("MMdd")))
                .arg(QChar(credit ? u'C' : u'D'))
                .arg(cents / 100)
                .arg(cents % 100, 2, 10, QLatin1Char('0'))
                .arg(k);
    }
    // The closing balance is left in `balanceCents` through the reference, so the next month opens
    // on it.
    text += QStringLiteral(":62F:%1\r\n-\r\n").arg(balance(last, balanceCents));
    return EncodeWindows1250(text);
}

// The same operations as lines of a common import file, for "Importuj Dane".
QByteArray makeTextFile(int operations) {
    QByteArray out = "eksport wyciągu\r\n[Wyciagi_Start]\r\n";
    out.reserve(qsizetype(operations) * 110);
    long long balance = 0;
    for (int i = 1; i <= operations; ++i) {
        const bool credit = (i - 1) % 3 != 0;
        const long long cents = 100 + ((i - 1) * 7919LL) % 500000;
        balance += credit ? cents : -cents;
        out += EncodeWindows1250(QStringLiteral("%1;2024-01-05;PRZEDSIĘBIORSTWO NR %1  UL. DŁUGA 1 31-234 KRAKÓW;"
                                                "FAKTURA VAT FV/%1/2024;%2%3,%4;%5%6,%7\r\n")
                                     .arg(i)
                                     .arg(credit ? "" : "-")
                                     .arg(cents / 100)
                                     .arg(cents % 100, 2, 10, QLatin1Char('0'))
                                     .arg(balance < 0 ? "-" : "")
                                     .arg(std::llabs(balance) / 100)
                                     .arg(std::llabs(balance) % 100, 2, 10, QLatin1Char('0')));
    }
    out += "[Wyciagi_Koniec]\r\n";
    return out;
}

// Counts errors so that `timeAction` can reject a run. Warnings are only printed.
class BenchUi : public SilentUi {
public:
    void error(const QString& text) override {
        ++errors;
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    void warn(const QString& text) override { std::fprintf(stderr, "warning: %s\n", qPrintable(text)); }
    int errors = 0;
};

// Times one action on a fresh workspace; operations per second, 0 after an error.
double timeAction(const std::function<void(Workspace&, Ui&)>& action, int expectedRows) {
    // Every action gets a new workspace with the same settings, so no run inherits rows from
    // another. The settings match the lines of `makeTextFile`.
    Workspace ws;
    Settings& s = ws.settings();
    s.setItemIndex(Setting::FieldSeparator, 2); // ";"
    s.setItemIndex(Setting::DecimalSign, 0);    // ","
    s.setItemIndex(Setting::DateLayout, 1);     // RRRR-MM-DD
    s.setChecked(Setting::NoHeaderImport, true);
    for (int row = 1; row <= 6; ++row)
        ws.tables().setCell(TableKind::Rows, 3, row, QString::number(row));
    BenchUi ui;
    QElapsedTimer timer;
    // The timer covers only the action, not the workspace setup.
    timer.start();
    action(ws, ui);
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Any error, or any row count other than the expected one, gives 0, so a failed run shows as 0
    // in the table.
    if (ui.errors > 0 || ws.statementRows().rowCount() != expectedRows) {
        std::fprintf(stderr, "%d rows instead of %d\n", ws.statementRows().rowCount(), expectedRows);
        return 0;
    }
    return expectedRows / seconds;
}

// Times only the reader on bytes already in memory, with no file or workspace. The result counts
// only if the operations add up to the expected number and `reconcileStatements` reports nothing.
double timeReading(const std::function<QList<BankStatement>()>& read, int expected) {
    QElapsedTimer timer;
    timer.start();
    const QList<BankStatement> statements = read();
    const double seconds = timer.nsecsElapsed() / 1e9;
    qsizetype operations = 0;
    for (const BankStatement& s : statements)
        operations += s.operations.size();
    if (operations != expected || !reconcileStatements(statements).isEmpty()) {
        std::fprintf(stderr, "read %lld operations instead of %d, or the balances do not hold\n",
                     static_cast<long long>(operations), expected);
        return 0;
    }
    return expected / seconds;
}

// The child: one import of one file, with nothing else in the process; exit 0 when every row was made.
int importAlone(const QString& kind, const QString& path, int expected) {
    const double rate = timeAction(
        [&](Workspace& ws, Ui& ui) {
            if (kind == u"text")
                importCommonFile(ws, ui, path);
            else
                importBankFile(ws, ui, path);
        },
        expected);
    return rate > 0 ? 0 : 1;
}

// Each kind of file of `n` operations imported in a process of its own.
void alone(int n, const QString& folder) {
    // `name` is both the KIND given to the child and part of the file name, while `caption` is
    // what the table prints.
    struct Kind {
        const char* name;
        const char* caption;
        QByteArray (*make)(int);
    };
    const Kind kinds[] = {
        {"mt940", "MT940", makeMt940}, {"camt", "camt.053", makeCamt053}, {"text", "text", makeTextFile}};
    std::printf("\nEach import alone in its own process (CPU time of the whole process; peak resident set)\n");
    std::printf("%-10s %10s %14s %12s %12s %14s\n", "file", "operations", "operations/s", "peak MiB", "file MiB",
                "vs text rate");
    struct Figures {
        double rate = 0;
        double peak = 0;
        double size = 0;
    };
    Figures figures[3];
    for (int k = 0; k < 3; ++k) {
        const QString path = QDir(folder).filePath(QStringLiteral("bench_alone_%1").arg(QLatin1String(kinds[k].name)));
        {
            const QByteArray bytes = kinds[k].make(n);
            figures[k].size = bytes.size() / 1048576.0;
            WriteFileAtomically(path, bytes);
        }
        // Runs this same program with --alone, so the child process does nothing but the one
        // import.
        const ChildRun run =
            RunChild(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--alone"), QLatin1String(kinds[k].name), path, QString::number(n)});
        // Removes the file whatever the child's outcome.
        QFile::remove(path);
        if (run.exitCode != 0)
            std::fprintf(stderr, "%s: the child ended with %d\n", kinds[k].name, run.exitCode);
        // A failed child, or zero CPU time, gives a rate of 0 instead of a division by zero.
        figures[k].rate = run.exitCode == 0 && run.cpuSeconds > 0 ? n / run.cpuSeconds : 0;
        figures[k].peak = run.peakMegabytes;
    }
    // The last column compares each rate with the text import's rate. For example, 500000 against
    // 250000 prints 2.00x, and 0 is printed when the text rate is 0.
    for (int k = 0; k < 3; ++k)
        std::printf("%-10s %10d %14.0f %12.0f %12.0f %13.2fx\n", kinds[k].caption, n, figures[k].rate, figures[k].peak,
                    figures[k].size, figures[2].rate > 0 ? figures[k].rate / figures[2].rate : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child mode needs exactly five arguments: the program, --alone, KIND, FILE and N.
    if (args.size() == 5 && args[1] == u"--alone")
        return importAlone(args[2], args[3], args[4].toInt());
    if (args.size() > 1 && args[1] == u"--side-by-side") {
        alone(args.size() > 2 ? args[2].toInt() : 1000000, args.size() > 3 ? args[3] : QDir::tempPath());
        return 0;
    }
    // A first argument that is not a number gives n=0.
    const int n = args.size() > 1 ? args[1].toInt() : 1000000;
    const QString folder = args.size() > 2 ? args[2] : QDir::tempPath();
    const QString mt940Path = QDir(folder).filePath(QStringLiteral("bench_mt940.sta"));
    const QString camtPath = QDir(folder).filePath(QStringLiteral("bench_camt053.xml"));
    const QString textPath = QDir(folder).filePath(QStringLiteral("bench_mt940_text.txt"));

    std::printf("Operations per second (the whole action: file read, rows made and taken over)\n");
    std::printf("%10s  %14s %14s %14s   %14s %14s\n", "operations", "MT940 import", "camt.053 imp.", "text import",
                "MT940 reading", "camt reading");
    try {
        // With n=1,000,000, the sizes are 250000, 500000 and 1000000, so a cost that is not linear
        // shows as a falling rate.
        for (int part : {n / 4, n / 2, n}) {
            // Keeps the bytes so that the reading is timed on exactly what the import read.
            const QByteArray mt940 = makeMt940(part);
            WriteFileAtomically(mt940Path, mt940);
            const double mt940Import =
                timeAction([&](Workspace& ws, Ui& ui) { importBankFile(ws, ui, mt940Path); }, part);
            const double mt940Reading = timeReading([&] { return readMt940(mt940, TextEncoding::Windows1250); }, part);

            const QByteArray camt = makeCamt053(part);
            WriteFileAtomically(camtPath, camt);
            const double camtImport =
                timeAction([&](Workspace& ws, Ui& ui) { importBankFile(ws, ui, camtPath); }, part);
            const double camtReading = timeReading([&] { return readCamt053(camt); }, part);

            WriteFileAtomically(textPath, makeTextFile(part));
            const double textImport =
                timeAction([&](Workspace& ws, Ui& ui) { importCommonFile(ws, ui, textPath); }, part);

            std::printf("%10d  %14.0f %14.0f %14.0f   %14.0f %14.0f\n", part, mt940Import, camtImport, textImport,
                        mt940Reading, camtReading);
            // Flushes each row so it shows as soon as it is measured.
            std::fflush(stdout);
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    QFile::remove(mt940Path);
    QFile::remove(camtPath);
    QFile::remove(textPath);

    // A year of monthly files against one file of the same twelve statements.
    QStringList months;
    QByteArray whole;
    long long balanceCents = 0;
    for (int month = 1; month <= 12; ++month) {
        // Splits n over the months, giving one more operation to each of the first n%12 months.
        // With n=1,000,000, months 1–4 get 83334 and the others 83333, which adds up to n.
        const QByteArray bytes = makeMonth(month, n / 12 + (month <= n % 12 ? 1 : 0), balanceCents);
        months << QDir(folder).filePath(QStringLiteral("bench_2024_%1.sta").arg(month, 2, 10, QLatin1Char('0')));
        WriteFileAtomically(months.last(), bytes);
        // The single file is the twelve month statements joined, so both runs import identical
        // operations.
        whole += bytes;
    }
    const QString wholePath = QDir(folder).filePath(QStringLiteral("bench_2024.sta"));
    WriteFileAtomically(wholePath, whole);
    // Frees the joined bytes before timing.
    whole.clear();
    // Passes the twelve paths as the first list and leaves the other two empty.
    const double year = timeAction([&](Workspace& ws, Ui& ui) { importBankFiles(ws, ui, {months, {}, {}}); }, n);
    const double one = timeAction([&](Workspace& ws, Ui& ui) { importBankFile(ws, ui, wholePath); }, n);
    std::printf("\n%10s  %14s %14s\n", "operations", "12 files", "one file");
    std::printf("%10d  %14.0f %14.0f\n", n, year, one);
    for (const QString& path : months)
        QFile::remove(path);
    QFile::remove(wholePath);

    // The side-by-side comparison runs last, on the same n and folder.
    alone(n, folder);
    return 0;
}
