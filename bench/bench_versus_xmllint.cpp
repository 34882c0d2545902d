// The command line's whole processes beside xmllint on the same file, in one run: convert of a
// text export, then load --json, validate and check of the file it wrote, and xmllint --noout and
// xmllint --noout --schema of that file. Each figure is the child's CPU time (user + system, from
// wait4), the median of the runs, and its ratio to the xmllint run it is measured against; convert
// also shows its peak memory beside the memory that its rows alone take.
//
//   bench_versus_xmllint [--rows N] [--runs N] [--cli PATH] [--examples DIR] [--keep DIR]
//
// The export is the example's (examples/wyciag_2024_03.txt, Windows-1250, read with
// examples/ustawienia_przyklad.ini) grown to N rows (1,000,000 by default): its header with the
// period of a year and the closing balance that the rows give, then its rows over and over with
// running numbers, dates through the year and running balances. --keep leaves the files in DIR.
#include "bench_catalog.h"
#include "bench_child.h"

#include "common/encoding.h"
#include "common/file_io.h"
#include "common/money.h"
#include "statement/statement_row.h"
#include "validation/schema_resolver.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <vector>

#ifndef JPKWB_EXAMPLES_DIR
#define JPKWB_EXAMPLES_DIR "examples"
#endif

using namespace jpkwb;

namespace {

struct ExampleRow {
    QString middle; // the counterparty and description fields as written, quotes and all
    qint64 cents = 0;
};

struct Example {
    QStringList headerLines; // up to and with the header's title line
    QStringList headerFields;
    QStringList betweenLines; // from the header's end marker to the rows' title line
    std::vector<ExampleRow> rows;
};

qint64 CentsOf(QString text) {
    text.remove(u' ');
    text.replace(u',', u'.');
    const std::optional<Money> money = readPlainMoney(text);
    return money ? static_cast<qint64>(money->cents()) : 0;
}

QString AmountText(qint64 cents) {
    QString whole = QString::number(std::llabs(cents) / 100);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u' ');
    return (cents < 0 ? QStringLiteral("-") : QString()) + whole + u',' +
           QStringLiteral("%1").arg(std::llabs(cents) % 100, 2, 10, QLatin1Char('0'));
}

bool ReadExample(const QString& path, Example& example) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = DecodeWindows1250(file.readAll()).split(QStringLiteral("\r\n"));
    enum { Head, Header, Between, Rows, End } part = Head;
    for (const QString& line : lines) {
        switch (part) {
        case Head:
            example.headerLines.append(line);
            if (line == QLatin1String("[Naglowek_Start]"))
                part = Header;
            break;
        case Header:
            if (example.headerLines.last() == QLatin1String("[Naglowek_Start]")) {
                example.headerLines.append(line); // the title line
            } else {
                example.headerFields = line.split(u';'); // the values hold no separator
                part = Between;
            }
            break;
        case Between:
            example.betweenLines.append(line);
            if (line.startsWith(QLatin1String("Lp;")))
                part = Rows;
            break;
        case Rows: {
            if (line == QLatin1String("[Wyciagi_Koniec]")) {
                part = End;
                break;
            }
            const qsizetype second = line.indexOf(u';', line.indexOf(u';') + 1);
            const qsizetype lastButOne = line.lastIndexOf(u';', line.lastIndexOf(u';') - 1);
            const qsizetype last = line.lastIndexOf(u';');
            example.rows.push_back({line.mid(second + 1, lastButOne - second - 1),
                                    CentsOf(line.mid(lastButOne + 1, last - lastButOne - 1))});
            break;
        }
        case End:
            break;
        }
    }
    return part == End && !example.rows.empty() && example.headerFields.size() >= 5;
}

// The export of `rows` rows; `rowsAlone` receives the bytes that the rows take in memory as the
// program holds them (the texts as they stand in the row, fields unquoted).
QByteArray MakeExport(const Example& example, qint64 rows, double& rowsAlone) {
    const qint64 opening = CentsOf(example.headerFields[3]);
    const QDate first(2024, 1, 1);
    const qint64 days = first.daysTo(QDate(2024, 12, 31)) + 1;
    QByteArray body;
    body.reserve(rows * 100);
    qint64 balance = opening;
    const size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
    {
        QList<StatementRow> held;
        held.reserve(rows);
        for (qint64 i = 0; i < rows; ++i) {
            const ExampleRow& pattern = example.rows[static_cast<size_t>(i) % example.rows.size()];
            balance += pattern.cents;
            const QString line = QString::number(i + 1) + u';' + first.addDays(i * days / rows).toString(Qt::ISODate) +
                                 u';' + pattern.middle + u';' + AmountText(pattern.cents) + u';' + AmountText(balance) +
                                 QStringLiteral("\r\n");
            body += EncodeWindows1250(line);
            // The row as the import makes it: two texts of their own, the numbers in place.
            StatementRow row;
            row.setInteger(kRowNumberColumn, static_cast<qint32>(i + 1));
            row.setAmount(kAmountColumn, Money::fromCents(pattern.cents));
            row.setAmount(kBalanceColumn, Money::fromCents(balance));
            const qsizetype split = pattern.middle.indexOf(u';');
            row.setText(kCounterpartyColumn, QString(pattern.middle.left(split)).remove(u'"'));
            row.setText(kDescriptionColumn, QString(pattern.middle.mid(split + 1)));
            held.append(std::move(row));
        }
        rowsAlone = static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd - before);
    }
    QStringList header = example.headerFields;
    header[0] = first.toString(Qt::ISODate);
    header[1] = QStringLiteral("2024-12-31");
    header[4] = AmountText(balance);
    QString head = example.headerLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + header.join(u';') +
                   QStringLiteral("\r\n") + example.betweenLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return EncodeWindows1250(head) + body + "[Wyciagi_Koniec]\r\n";
}

struct Figure {
    std::vector<double> cpu;
    double peakMegabytes = 0;
    int exitCode = 0;
    double median() const {
        std::vector<double> sorted = cpu;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n == 0 ? 0 : (n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2);
    }
};

void RunInto(Figure& figure, const QString& program, const QStringList& args) {
    const ChildRun run = RunChild(program, args);
    figure.cpu.push_back(run.cpuSeconds);
    figure.peakMegabytes = std::max(figure.peakMegabytes, run.peakMegabytes);
    if (run.exitCode != 0)
        figure.exitCode = run.exitCode;
}

QString LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qint64 rows = 1'000'000;
    int runs = 5;
    QString cli = QDir(ProgramDir()).filePath(QStringLiteral("jpkwb-cli"));
    QString examples = QStringLiteral(JPKWB_EXAMPLES_DIR);
    QString keep, makeExport;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--rows"))
            rows = std::max(1LL, args[i + 1].toLongLong());
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--cli"))
            cli = args[i + 1];
        else if (args[i] == QLatin1String("--examples"))
            examples = args[i + 1];
        else if (args[i] == QLatin1String("--keep"))
            keep = args[i + 1];
        else if (args[i] == QLatin1String("--make-export"))
            makeExport = args[i + 1];
    }
    const QString programDir = QFileInfo(cli).absolutePath();
    const QString schema = QDir(programDir).filePath(QString::fromLatin1(kJpkWbSchemaFileName));
    if (makeExport.isEmpty() && !QFileInfo(cli).isExecutable()) {
        std::fprintf(stderr, "no jpkwb-cli at %s\n", qPrintable(cli));
        return 2;
    }
    Example example;
    if (!ReadExample(QDir(examples).filePath(QStringLiteral("wyciag_2024_03.txt")), example)) {
        std::fprintf(stderr, "cannot read the example export in %s (--examples DIR)\n", qPrintable(examples));
        return 2;
    }
    const QString settings = QDir(examples).filePath(QStringLiteral("ustawienia_przyklad.ini"));

    if (!makeExport.isEmpty()) {
        // The child that makes the export: its memory never counts in the figures of the runs.
        double rowsAlone = 0;
        WriteFileAtomically(makeExport, MakeExport(example, rows, rowsAlone));
        WriteFileAtomically(makeExport + QStringLiteral(".rows"), QByteArray::number(rowsAlone, 'f', 0));
        return 0;
    }

    std::printf("load average at start: %s\n", qPrintable(LoadAverage()));
    QTemporaryDir temp;
    const QString dir = keep.isEmpty() ? temp.path() : keep;
    QDir().mkpath(dir);
    const QString input = QDir(dir).filePath(QStringLiteral("wyciag.txt"));
    const QString output = QDir(dir).filePath(QStringLiteral("JPK_WB.xml"));
    const QString catalog = QDir(dir).filePath(QStringLiteral("catalog.xml"));
    // The export is made by a child: a child's peak memory as the system counts it includes what
    // its parent held when it was started, so this process stays small.
    if (RunChild(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--make-export"), input, QStringLiteral("--rows"), QString::number(rows),
                  QStringLiteral("--examples"), examples})
            .exitCode != 0) {
        std::fprintf(stderr, "cannot make the export %s\n", qPrintable(input));
        return 2;
    }
    QFile rowsFile(input + QStringLiteral(".rows"));
    const double rowsAlone = rowsFile.open(QIODevice::ReadOnly) ? rowsFile.readAll().toDouble() : 0;
    if (!WriteCatalog(catalog, programDir)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(catalog));
        return 2;
    }
    std::printf("export: %lld rows, %.1f MB; jpkwb-cli: %s; %d runs each, CPU time (user + system), median\n",
                static_cast<long long>(rows), QFileInfo(input).size() / 1e6, qPrintable(cli), runs);
    std::fflush(stdout);

    const bool haveXmllint = RunChild(QStringLiteral("xmllint"), {QStringLiteral("--version")}).exitCode == 0;
    qputenv("XML_CATALOG_FILES", QFile::encodeName(catalog));

    Figure convert, load, validate, check, lint, lintSchema;
    for (int run = 0; run < runs; ++run) {
        // Every run writes a new file: an existing one would need the overwrite question's answer.
        QFile::remove(output);
        RunInto(convert, cli,
                {QStringLiteral("convert"), QStringLiteral("-c"), settings, input, QStringLiteral("-o"), output,
                 QStringLiteral("--quiet")});
        RunInto(load, cli, {QStringLiteral("load"), output, QStringLiteral("--json")});
        RunInto(validate, cli, {QStringLiteral("validate"), output});
        RunInto(check, cli, {QStringLiteral("check"), output});
        if (haveXmllint) {
            RunInto(lint, QStringLiteral("xmllint"), {QStringLiteral("--noout"), output});
            RunInto(lintSchema, QStringLiteral("xmllint"),
                    {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"), schema, output});
        }
    }
    std::printf("JPK file: %.1f MB\n", QFileInfo(output).size() / 1e6);

    auto line = [&](const char* name, const Figure& figure, const Figure* anchor, const char* anchorName,
                    const char* goal) {
        std::printf("%-38s %8.2f s", name, figure.median());
        if (anchor && anchor->median() > 0)
            std::printf("  %5.2fx %-30s goal %s", figure.median() / anchor->median(), anchorName, goal);
        if (figure.exitCode != 0)
            std::printf("  (exit %d)", figure.exitCode);
        std::printf("\n");
    };
    if (!haveXmllint)
        std::printf("xmllint is not installed (Debian: libxml2-utils): absolute figures only\n");
    const Figure* noout = haveXmllint ? &lint : nullptr;
    const Figure* withSchema = haveXmllint ? &lintSchema : nullptr;
    line("jpkwb-cli convert", convert, noout, "of xmllint --noout", "<= 0.30x");
    line("jpkwb-cli load --json", load, noout, "of xmllint --noout", "<= 0.50x");
    line("jpkwb-cli validate", validate, withSchema, "of xmllint --noout --schema", "<= 0.50x");
    line("jpkwb-cli check", check, withSchema, "of xmllint --noout --schema", "<= 0.50x");
    if (haveXmllint) {
        line("xmllint --noout", lint, nullptr, "", "");
        line("xmllint --noout --nonet --schema", lintSchema, nullptr, "", "");
    }
    const double rowsMb = rowsAlone / 1048576.0;
    std::printf("convert peak memory: %.1f MiB; rows alone %.1f MiB; peak - rows %.1f MiB (goal <= 64)\n",
                convert.peakMegabytes, rowsMb, convert.peakMegabytes - rowsMb);
    std::printf("load average at end: %s\n", qPrintable(LoadAverage()));
    return convert.exitCode == 0 && load.exitCode == 0 ? 0 : 1;
}
