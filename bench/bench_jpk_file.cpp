// Writes a JPK_WB file from a statement of N rows with "Generuj JPK" (convert) and loads it back
// with "Załaduj dane z pliku JPK_XML" (load), for 100,000 and 1,000,000 rows by default, printing
// the CPU time and the peak memory of each next to the CPU time of `xmllint --noout` on the same
// file, and the memory of the rows alone (a statement of that many rows held in the table, what
// `preview` of it peaks at). Each write and each load runs in a process of its own so that its
// peak memory is its own. The goals: convert at most 0.5 and load at most 1.0 times the CPU of
// xmllint; peak memory at most the rows' own plus 64 MB; from the smaller to the larger size the
// CPU grows at most 11 times for 10 times the rows.
//
//   bench_jpk_file [N...] [--dir folder]   the folder for the files (default: the system's temporary one)
#include "app/actions.h"
#include "app/workspace.h"
#include "common/date_value.h"
#include "common/money.h"
#include "common/ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

using namespace jpkwb;

namespace {

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double CpuSecondsOf(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double CpuSeconds() {
    return CpuSecondsOf(RUSAGE_SELF);
}

// Counts the progress reports; says nothing but errors.
class CountingUi : public SilentUi {
public:
    void showProgress(const QString&, qint64, qint64) override { ++reports; }
    void error(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    int reports = 0;
};

void FillHeader(Workspace& ws) {
    HeaderValues& header = ws.header();
    header.setDate(HeaderItem::PeriodFrom, EncodeDate(2024, 1, 1));
    header.setDate(HeaderItem::PeriodTo, EncodeDate(2024, 12, 31));
    header.setText(HeaderItem::TaxOffice, QStringLiteral("2412"));
    header.setText(HeaderItem::Nip, QStringLiteral("9542751368"));
    header.setText(HeaderItem::FullName, QStringLiteral("Przedsiębiorstwo Handlowe Sp. z o.o."));
    for (HeaderItem item : {HeaderItem::Voivodeship, HeaderItem::County, HeaderItem::Commune, HeaderItem::City,
                            HeaderItem::PostOffice})
        header.setText(item, QStringLiteral("Gliwice"));
    header.setText(HeaderItem::CountryCode, QStringLiteral("PL"));
    header.setText(HeaderItem::Street, QStringLiteral("ul. Zwycięstwa"));
    header.setText(HeaderItem::HouseNumber, QStringLiteral("27"));
    header.setText(HeaderItem::PostalCode, QStringLiteral("44-100"));
    header.setText(HeaderItem::Account, QStringLiteral("PL57102024720000640201234567"));
    header.setAmount(HeaderItem::OpeningBalance, Money::fromCents(10000000));
}

void FillRows(StatementTable& table, int count) {
    const DateValue start = EncodeDate(2024, 1, 1);
    Money balance = Money::fromCents(10000000);
    QList<StatementRow> rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i) {
        const Money amount = Money::fromCents((i % 2 ? -1 : 1) * (i % 100000));
        balance += amount;
        StatementRow row;
        row.setInteger(kRowNumberColumn, i);
        row.setDate(kOperationDateColumn, start + i % 365);
        row.setText(kCounterpartyColumn, QStringLiteral("Kontrahent %1").arg(i % 1000));
        row.setText(kDescriptionColumn, QStringLiteral("Przelew za fakturę FV/%1/2024").arg(i));
        row.setAmount(kAmountColumn, amount);
        row.setAmount(kBalanceColumn, balance);
        rows.append(row);
    }
    table.replaceRows(std::move(rows));
}

int ChildWrite(int rows, const QString& file) {
    Workspace ws;
    FillHeader(ws);
    FillRows(ws.statementRows(), rows);
    const double tableMb = PeakMegabytes();
    QFile::remove(file);
    ws.settings().setText(Setting::JpkFileName, file);
    CountingUi ui;
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = CpuSeconds();
    const GenerateOutcome result = generateJpk(ws, ui);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpuBefore;
    if (result.kind != GenerateOutcome::Kind::Written) {
        std::fprintf(stderr, "the file was not written\n");
        return 1;
    }
    std::printf("  convert %8d rows  cpu %7.3f s  (%7.3f s wall)  peak %6.0f MB  rows alone %6.0f MB  file %5.0f MB  "
                "%d progress reports\n",
                rows, cpu, seconds, PeakMegabytes(), tableMb, QFileInfo(file).size() / 1048576.0, ui.reports);
    std::printf("RESULT convert %d %.3f %.0f %.0f\n", rows, cpu, PeakMegabytes(), tableMb);
    return 0;
}

int ChildLoad(int rows, const QString& file) {
    Workspace ws;
    CountingUi ui;
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = CpuSeconds();
    const bool loaded = loadJpk(ws, ui, file);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpuBefore;
    if (!loaded || ws.statementRows().rowCount() != rows) {
        std::fprintf(stderr, "the file was not loaded whole\n");
        return 1;
    }
    std::printf("  load    %8d rows  cpu %7.3f s  (%7.3f s wall)  peak %6.0f MB  %d progress reports\n", rows, cpu,
                seconds, PeakMegabytes(), ui.reports);
    std::printf("RESULT load %d %.3f %.0f\n", rows, cpu, PeakMegabytes());
    return 0;
}

// Runs one phase in a child process; its result line ("RESULT ...") is handed back, the rest of its
// output passed on.
QStringList RunChild(const QString& phase, int rows, const QString& file) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), phase, QString::number(rows), file});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    QStringList result;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("RESULT "))
            result = QString::fromUtf8(line.mid(7)).split(u' ');
        else if (!line.isEmpty())
            std::printf("%s\n", line.constData());
    }
    return result;
}

// The CPU time of `xmllint --noout` on the file, or a negative value when it cannot be run.
double XmllintCpu(int rows, const QString& file) {
    const double before = CpuSecondsOf(RUSAGE_CHILDREN);
    QProcess xmllint;
    QElapsedTimer timer;
    timer.start();
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), file});
    if (!xmllint.waitForFinished(-1) || xmllint.exitCode() != 0) {
        std::printf("  xmllint --noout could not be run\n");
        return -1;
    }
    const double cpu = CpuSecondsOf(RUSAGE_CHILDREN) - before;
    std::printf("  xmllint --noout %8d rows  cpu %7.3f s  (%7.3f s wall)\n", rows, cpu, timer.nsecsElapsed() / 1e9);
    return cpu;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == u"--child") {
        const int rows = args[3].toInt();
        return args[2] == u"write" ? ChildWrite(rows, args[4]) : ChildLoad(rows, args[4]);
    }
    QList<int> sizes;
    QString folder = QDir::tempPath();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--dir" && i + 1 < args.size())
            folder = args[++i];
        else
            sizes << args[i].toInt();
    }
    if (sizes.isEmpty())
        sizes = {100000, 1000000};
    std::printf("Generuj JPK (convert) and Załaduj dane z pliku JPK_XML (load) beside xmllint --noout\n");
    std::fflush(stdout);
    struct Figures {
        int rows;
        double convert, load, xmllint;
    };
    QList<Figures> all;
    for (const int rows : sizes) {
        const QString file = QDir(folder).filePath(QStringLiteral("bench_JPK_WB_%1.xml").arg(rows));
        std::printf("%d rows\n", rows);
        std::fflush(stdout);
        const QStringList written = RunChild(QStringLiteral("write"), rows, file);
        const QStringList loaded = written.isEmpty() ? QStringList() : RunChild(QStringLiteral("load"), rows, file);
        if (written.size() < 5 || loaded.size() < 4)
            return 1;
        const double xmllint = XmllintCpu(rows, file);
        const double convertCpu = written[2].toDouble(), loadCpu = loaded[2].toDouble();
        const double rowsMb = written[4].toDouble();
        std::printf("  => convert %.2fx and load %.2fx the CPU of xmllint (goals 0.5 and 1.0); peak convert %s MB, "
                    "load %s MB against rows alone %.0f MB + 64 MB\n",
                    xmllint > 0 ? convertCpu / xmllint : 0.0, xmllint > 0 ? loadCpu / xmllint : 0.0,
                    qPrintable(written[3]), qPrintable(loaded[3]), rowsMb);
        all.append({rows, convertCpu, loadCpu, xmllint});
        std::fflush(stdout);
        QFile::remove(file);
    }
    for (qsizetype i = 1; i < all.size(); ++i)
        std::printf("growth %d -> %d rows (%.1fx): convert %.2fx, load %.2fx, xmllint %.2fx CPU\n", all[i - 1].rows,
                    all[i].rows, double(all[i].rows) / all[i - 1].rows, all[i].convert / all[i - 1].convert,
                    all[i].load / all[i - 1].load, all[i].xmllint / all[i - 1].xmllint);
    return 0;
}
