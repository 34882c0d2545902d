// Writes a JPK_WB file from a statement of N rows (default 1,000,000) with "Generuj JPK" and loads
// it back with "Załaduj dane z pliku JPK_XML", for N/4, N/2 and N, printing rows per second and the
// peak memory of each (a non-linear cost shows as a falling rate), and the time that xmllint takes
// to parse the same file. Each write and each load runs in a process of its own so that its peak
// memory is its own.
//
//   bench_jpk_file [N] [folder]     the folder for the files (default: the system's temporary folder)
#include "app/workspace.h"
#include "common/date_value.h"
#include "common/ui.h"
#include "jpk/jpk_reader.h"
#include "jpk/jpk_writer.h"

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

// Counts the event pumps, so that the writer's per-row pump is really made; says nothing.
class CountingUi : public SilentUi {
public:
    void processEvents() override { ++pumps; }
    void error(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
    int pumps = 0;
};

void FillHeader(Workspace& ws) {
    ws.findHeader(u"ed_DataOd")->setDate(EncodeDate(2024, 1, 1));
    ws.findHeader(u"ed_DataDo")->setDate(EncodeDate(2024, 12, 31));
    ws.findHeader(u"ed_KodUrzedu")->setText(QStringLiteral("2412"));
    ws.findHeader(u"ed_NIP")->setText(QStringLiteral("9542751368"));
    ws.findHeader(u"ed_PelnaNazwa")->setText(QStringLiteral("Przedsiębiorstwo Handlowe Sp. z o.o."));
    for (const char* name : {"ed_Wojewodztwo", "ed_Powiat", "ed_Gmina", "ed_Miejscowosc", "ed_Poczta"})
        ws.findHeader(QString::fromLatin1(name))->setText(QStringLiteral("Gliwice"));
    ws.findHeader(u"ed_KodKraju")->setText(QStringLiteral("PL"));
    ws.findHeader(u"ed_Ulica")->setText(QStringLiteral("ul. Zwycięstwa"));
    ws.findHeader(u"ed_NrDomu")->setText(QStringLiteral("27"));
    ws.findHeader(u"ed_KodPocztowy")->setText(QStringLiteral("44-100"));
    ws.findHeader(u"ed_NumerRachunku")->setText(QStringLiteral("PL57102024720000640201234567"));
    ws.findHeader(u"ed_SaldoPoczatkowe")->setAmount(100000);
}

void FillRows(StatementTable& table, int rows) {
    table.disableControls();
    const DateValue start = EncodeDate(2024, 1, 1);
    double balance = 100000;
    for (int i = 1; i <= rows; ++i) {
        const double amount = (i % 2 ? -1 : 1) * (i % 100000) / 100.0;
        balance += amount;
        table.append();
        table.setInteger(StatementTable::NumerWiersza, i);
        table.setDate(StatementTable::DataOperacji, start + i % 365);
        table.setText(StatementTable::NazwaPodmiotu, QStringLiteral("Kontrahent %1").arg(i % 1000));
        table.setText(StatementTable::OpisOperacji, QStringLiteral("Przelew za fakturę FV/%1/2024").arg(i));
        table.setFloat(StatementTable::KwotaOperacji, amount);
        table.setFloat(StatementTable::SaldoOperacji, balance);
        table.post();
    }
    table.enableControls();
}

int ChildWrite(int rows, const QString& file) {
    Workspace ws;
    FillHeader(ws);
    FillRows(ws.mt_WB_(), rows);
    const double tableMb = PeakMegabytes();
    QFile::remove(file);
    ws.findHeader(u"fn_JPK")->setText(file);
    CountingUi ui;
    QElapsedTimer timer;
    timer.start();
    const GenerateResult result = act_Generuj_JPKExecute(ws, ui);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (result.outcome != GenerateResult::Outcome::Written || ui.pumps != rows) {
        std::fprintf(stderr, "the file was not written\n");
        return 1;
    }
    std::printf("  convert %8d rows %7.3f s %10.0f rows/s   peak %6.0f MB (table alone %5.0f MB)   %5.0f MB file\n",
                rows, seconds, rows / seconds, PeakMegabytes(), tableMb, QFileInfo(file).size() / 1048576.0);
    return 0;
}

int ChildLoad(int rows, const QString& file) {
    Workspace ws;
    CountingUi ui;
    QElapsedTimer timer;
    timer.start();
    const bool loaded = act_LoadFromJPKExecute(ws, ui, file);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!loaded || ws.mt_WB_().rowCount() != rows) {
        std::fprintf(stderr, "the file was not loaded whole\n");
        return 1;
    }
    std::printf("  load    %8d rows %7.3f s %10.0f rows/s   peak %6.0f MB\n", rows, seconds, rows / seconds,
                PeakMegabytes());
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
