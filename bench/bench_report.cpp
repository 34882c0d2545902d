// The readable report of a large JPK_WB(1) file beside `jpkwb-cli check` on it.
//
//   bench_report [--rows N] [--file PATH] [--keep FOLDER] [--summary-only]
//
// Writes a valid file of N rows (1,000,000 by default; at PATH, kept, when PATH does not exist yet,
// or takes the file at PATH) and runs, each in a child
// process so that each peak memory is its own:
//   - `jpkwb-cli check` on it;
//   - `jpkwb-cli report --bez-pozycji` (the summary pages only): its CPU time beside the check's
//     (goal: under 1.5 times);
//   - `jpkwb-cli report` with every operation: its peak memory above the idle program's, which is
//     the same report of a file of one row (goal: at most 64 MB above);
// and prints the CPU times (user and system), the wall times, the peak memories, the pages and the
// size of the PDF. With --keep the PDF files stay in FOLDER.
#include "bench_child.h"
#include "bench_jpk_file_text.h"
#include "common/file_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QString Figures(const ChildRun& run) {
    return QStringLiteral("%1 s CPU (%2 s wall), peak memory %3 MB (exit %4)")
        .arg(run.cpuSeconds, 0, 'f', 2)
        .arg(run.seconds, 0, 'f', 2)
        .arg(run.peakMegabytes, 0, 'f', 1)
        .arg(run.exitCode);
}

// The page count that pdfinfo reads, or -1 without pdfinfo.
int PdfPages(const QString& pdf) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(120'000))
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    long rows = 1'000'000;
    QString given;
    QString keep;
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows"))
            rows = args[++i].toLong();
        else if (args[i] == QLatin1String("--file"))
            given = args[++i];
        else if (args[i] == QLatin1String("--keep"))
            keep = args[++i];
    }
    // Without the full report, which takes minutes on a million rows.
    const bool summaryOnly = args.contains(QStringLiteral("--summary-only"));
    QTextStream out(stdout);
    const QString cli = QDir(jpkwb::ProgramDir()).filePath(QStringLiteral("jpkwb-cli"));
    if (!QFileInfo(cli).isExecutable()) {
        out << "jpkwb-cli must lie beside this program (" << jpkwb::ProgramDir() << ")\n";
        return 1;
    }
    QTemporaryDir temp;
    const QDir pdfs(keep.isEmpty() ? temp.path() : keep);
    const QString file = given.isEmpty() ? temp.filePath(QStringLiteral("JPK_WB_report.xml")) : given;
    const QString tiny = temp.filePath(QStringLiteral("JPK_WB_one_row.xml"));
    // A file given that does not exist yet is written there and kept.
    if ((!QFileInfo::exists(file) && !jpkbench::WriteJpkFile(file, rows)) || !jpkbench::WriteJpkFile(tiny, 1)) {
        out << "cannot write the JPK files\n";
        return 1;
    }
    out << "file: " << file << ", " << QFileInfo(file).size() / 1'000'000 << " MB" << Qt::endl;

    const QString summaryPdf = pdfs.filePath(QStringLiteral("raport_bez_pozycji.pdf"));
    const QString fullPdf = pdfs.filePath(QStringLiteral("raport.pdf"));
    const QString idlePdf = pdfs.filePath(QStringLiteral("raport_jednego_wiersza.pdf"));
    const QString noProgress = QStringLiteral("--no-progress");

    const ChildRun check = RunChild(cli, {QStringLiteral("check"), noProgress, file});
    out << "jpkwb-cli check:                    " << Figures(check) << Qt::endl;
    const ChildRun summary = RunChild(cli, {QStringLiteral("report"), noProgress, QStringLiteral("--bez-pozycji"), file,
                                            QStringLiteral("-o"), summaryPdf});
    out << "jpkwb-cli report --bez-pozycji:     " << Figures(summary) << ", " << PdfPages(summaryPdf) << " pages"
        << Qt::endl;
    out << "CPU ratio report --bez-pozycji / check: " << QString::number(summary.cpuSeconds / check.cpuSeconds, 'f', 2)
        << " (goal: under 1.50)" << Qt::endl;

    if (summaryOnly)
        return check.exitCode == 0 && summary.exitCode == 0 ? 0 : 1;
    const ChildRun idle = RunChild(cli, {QStringLiteral("report"), noProgress, tiny, QStringLiteral("-o"), idlePdf});
    out << "jpkwb-cli report, one row (idle):   " << Figures(idle) << Qt::endl;
    const ChildRun full = RunChild(cli, {QStringLiteral("report"), noProgress, file, QStringLiteral("-o"), fullPdf});
    out << "jpkwb-cli report, every operation:  " << Figures(full) << ", " << PdfPages(fullPdf) << " pages, "
        << QString::number(QFileInfo(fullPdf).size() / 1e6, 'f', 1) << " MB" << Qt::endl;
    out << "peak memory above the idle program: " << QString::number(full.peakMegabytes - idle.peakMegabytes, 'f', 1)
        << " MB (goal: at most 64)" << Qt::endl;
    const int failures = (check.exitCode != 0) + (summary.exitCode != 0) + (idle.exitCode != 0) + (full.exitCode != 0);
    return failures == 0 ? 0 : 1;
}
