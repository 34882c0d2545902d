// Writes a JPK_WB file from a statement of N rows (default 1,000,000) with "Generuj JPK" and loads
// it back with "Załaduj dane z pliku JPK_XML", for N/4, N/2 and N, printing rows per second and the
// peak memory of each (a non-linear cost shows as a falling rate), and the time that xmllint takes
// to parse the same file. Each write and each load runs in a process of its own so that its peak
// memory is its own.
//
//   bench_jpk_file [N] [folder]     the folder for the files (default: the system's temporary folder)
#include "app/actions.h"
#include "app/workspace.h"
#include "common/date_value.h"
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

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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
    header.setAmount(HeaderItem::OpeningBalance, 100000);
}

void FillRows(StatementTable& table, int count) {
    const DateValue start = EncodeDate(2024, 1, 1);
    double balance = 100000;
    QList<StatementRow> rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i) {
        const double amount = (i % 2 ? -1 : 1) * (i % 100000) / 100.0;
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
    std::printf("  convert %8d rows %7.3f s (cpu %7.3f s) %10.0f rows/s   peak %6.0f MB (table alone %5.0f MB)   "
                "%5.0f MB file   %d progress reports\n",
                rows, seconds, cpu, rows / seconds, PeakMegabytes(), tableMb, QFileInfo(file).size() / 1048576.0,
                ui.reports);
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
    std::printf("  load    %8d rows %7.3f s (cpu %7.3f s) %10.0f rows/s   peak %6.0f MB   %d progress reports\n", rows,
                seconds, cpu, rows / seconds, PeakMegabytes(), ui.reports);
    return 0;
}

bool RunChild(const QString& phase, int rows, const QString& file) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), phase, QString::number(rows), file});
    return child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

void TimeXmllint(int rows, const QString& file) {
    QProcess xmllint;
    QElapsedTimer timer;
    timer.start();
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), file});
    if (!xmllint.waitForFinished(-1) || xmllint.exitCode() != 0) {
        std::printf("  xmllint --noout could not be run\n");
        return;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("  xmllint --noout %8d rows %7.3f s %10.0f rows/s\n", rows, seconds, rows / seconds);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == u"--child") {
        const int rows = args[3].toInt();
        return args[2] == u"write" ? ChildWrite(rows, args[4]) : ChildLoad(rows, args[4]);
    }
    const int n = args.size() > 1 ? args[1].toInt() : 1000000;
    const QString folder = args.size() > 2 ? args[2] : QDir::tempPath();
    std::printf("Generuj JPK and Załaduj dane z pliku JPK_XML on a statement of N rows\n");
    std::fflush(stdout);
    for (const int rows : {n / 4, n / 2, n}) {
        const QString file = QDir(folder).filePath(QStringLiteral("bench_JPK_WB_%1.xml").arg(rows));
        std::printf("%d rows\n", rows);
        std::fflush(stdout);
        if (!RunChild(QStringLiteral("write"), rows, file) || !RunChild(QStringLiteral("load"), rows, file))
            return 1;
        TimeXmllint(rows, file);
        std::fflush(stdout);
        QFile::remove(file);
    }
    return 0;
}
