// The long work of the user's actions on N rows (default 1,000,000): "Importuj Dane" of a generated
// import file and "Generuj JPK" of the imported rows. For each it prints the time and rows per
// second, how many progress reports reached the user and how many that is per second of work,
// and, in a second run stopped when the work is halfway, the time from the cancel request to the
// return of the action (and that nothing changed).
//
//   bench_long_work [N] [folder]     the folder for the files (default: the system's temporary folder)
#include "app/actions.h"
#include "app/workspace.h"
#include "common/encoding.h"
#include "common/file_io.h"
#include "common/ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace jpkwb;

namespace {

// Counts the progress reports and, when asked, stops the work once it is halfway, noting when.
class BenchUi : public SilentUi {
public:
    void showProgress(const QString&, qint64 done, qint64 total) override {
        ++reports;
        if (cancelHalfway && !m_cancel && total > 0 && done * 2 >= total) {
            m_cancel = true;
            sinceCancel.start();
        }
    }
    bool cancelRequested() const override { return m_cancel; }
    void error(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }

    bool cancelHalfway = false;
    int reports = 0;
    QElapsedTimer sinceCancel;

private:
    bool m_cancel = false;
};

QByteArray ImportFile(int rows) {
    QByteArray out = "eksport wyciągu\r\n[Wyciagi_Start]\r\n";
    out.reserve(rows * 90);
    long long balance = 10000000;
    for (int i = 1; i <= rows; ++i) {
        const long long amount = (i % 2 ? -1 : 1) * (i % 100000);
        balance += amount;
        out += EncodeWindows1250(QStringLiteral("%1;2024-%2-%3;Kontrahent %4;Przelew za fakturę FV/%1/2024;%5,%6;%7,%8\r\n")
                                     .arg(i)
                                     .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                     .arg(i % 1000)
                                     .arg(amount / 100)
                                     .arg(std::llabs(amount) % 100, 2, 10, QLatin1Char('0'))
                                     .arg(balance / 100)
                                     .arg(balance % 100, 2, 10, QLatin1Char('0')));
    }
    out += "[Wyciagi_Koniec]\r\n";
    return out;
}

void PrepareImport(Workspace& ws) {
    Settings& s = ws.settings();
    s.setItemIndex(Setting::FieldSeparator, 2); // ";"
    s.setItemIndex(Setting::DecimalSign, 0);    // ","
    s.setItemIndex(Setting::DateLayout, 1);     // RRRR-MM-DD
    s.setChecked(Setting::NoHeaderImport, true);
    for (int row = 1; row <= 6; ++row)
        ws.tables().setCell(TableKind::Rows, 3, row, QString::number(row));
}

void Report(const char* what, int rows, double seconds, int reports) {
    std::printf("  %-9s %8d rows %7.3f s %10.0f rows/s   %4d progress reports (%4.1f per second)\n", what, rows,
                seconds, rows / seconds, reports, reports / seconds);
}

void ReportCancel(const char* what, const BenchUi& ui, bool unchanged) {
    if (!ui.sinceCancel.isValid()) {
        std::printf("  %-9s the run was not stopped (no report at half-way)\n", what);
        return;
    }
    std::printf("  %-9s stopped at half-way: returned %.4f s after the cancel request; %s\n", what,
                ui.sinceCancel.nsecsElapsed() / 1e9, unchanged ? "nothing changed" : "SOMETHING CHANGED");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int n = args.size() > 1 ? args[1].toInt() : 1000000;
    const QString folder = args.size() > 2 ? args[2] : QDir::tempPath();
    const QString importPath = QDir(folder).filePath(QStringLiteral("bench_long_work_import.txt"));
    const QString jpkPath = QDir(folder).filePath(QStringLiteral("bench_long_work_JPK.xml"));
    WriteFileAtomically(importPath, ImportFile(n));
    std::printf("Long work on %d rows\n", n);

    Workspace ws;
    PrepareImport(ws);
    {
        BenchUi ui;
        QElapsedTimer timer;
        timer.start();
        importCommonFile(ws, ui, importPath);
        Report("import", ws.statementRows().rowCount(), timer.nsecsElapsed() / 1e9, ui.reports);
    }
    {
        Workspace other;
        PrepareImport(other);
        BenchUi ui;
        ui.cancelHalfway = true;
        importCommonFile(other, ui, importPath);
        ReportCancel("import", ui, other.statementRows().rowCount() == 0);
    }

    ws.settings().setText(Setting::JpkFileName, jpkPath);
    QFile::remove(jpkPath);
    {
        BenchUi ui;
        QElapsedTimer timer;
        timer.start();
        const GenerateOutcome outcome = generateJpk(ws, ui);
        if (outcome.kind != GenerateOutcome::Kind::Written)
            return 1;
        Report("generate", ws.statementRows().rowCount(), timer.nsecsElapsed() / 1e9, ui.reports);
    }
    {
        const qint64 before = QFileInfo(jpkPath).size();
        struct YesUi : BenchUi {
            bool ask(const QString&, const QString&) override { return true; }
        } yes;
        yes.cancelHalfway = true;
        const GenerateOutcome outcome = generateJpk(ws, yes);
        const bool unchanged = outcome.kind == GenerateOutcome::Kind::Cancelled && QFileInfo(jpkPath).size() == before &&
                               QDir(folder).entryList({QStringLiteral("bench_long_work_JPK.xml.*")}).isEmpty();
        ReportCancel("generate", yes, unchanged);
    }
    {
        Workspace loaded;
        BenchUi ui;
        QElapsedTimer timer;
        timer.start();
        loadJpk(loaded, ui, jpkPath);
        Report("load", loaded.statementRows().rowCount(), timer.nsecsElapsed() / 1e9, ui.reports);
    }
    QFile::remove(importPath);
    QFile::remove(jpkPath);
    return 0;
}
