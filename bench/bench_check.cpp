// Times `jpkwb-cli check` (the content checks) beside `jpkwb-cli validate` on one large JPK_WB(1)
// file, and shows that the memory of the checks does not grow with the rows.
//
//   bench_check [--rows N] [--file PATH]     1,000,000 rows by default; --file keeps the largest file
//
// The benchmark writes valid files of N/4, N/2 and N rows, runs `jpkwb-cli check` on each in a
// child process (so that each peak memory is its own) and `jpkwb-cli validate` on the largest, then
// prints the times, the peak memories and the ratio of the times.
#include "bench_child.h"
#include "bench_jpk_file_text.h"
#include "common/file_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();

    long rows = 1'000'000;
    QString keep;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--rows"))
            rows = args[i + 1].toLong();
        else if (args[i] == QLatin1String("--file"))
            keep = args[i + 1];
    }
    QTextStream out(stdout);
    const QString programDir = jpkwb::ProgramDir();
    const QString cli = QDir(programDir).filePath(QStringLiteral("jpkwb-cli"));
    if (!QFileInfo(cli).isExecutable()) {
        out << "jpkwb-cli must lie beside this program (" << programDir << ")\n";
        return 1;
    }
    QTemporaryDir temp;
    int failures = 0;
    ChildRun largest;
    for (const long count : {rows / 4, rows / 2, rows}) {
        const QString file =
            count == rows && !keep.isEmpty() ? keep : temp.filePath(QStringLiteral("JPK_WB_check_%1.xml").arg(count));
        if (!jpkbench::WriteJpkFile(file, count)) {
            out << "cannot write " << file << "\n";
            return 1;
        }
        const ChildRun check = RunChild(cli, {QStringLiteral("check"), QStringLiteral("--no-progress"), file});
        out << "jpkwb-cli check " << count << " rows (" << QString::number(QFileInfo(file).size() / 1e6, 'f', 1)
            << " MB): " << QString::number(check.seconds, 'f', 2) << " s, peak memory "
            << QString::number(check.peakMegabytes, 'f', 1) << " MB (exit " << check.exitCode << ")" << Qt::endl;
        failures += check.exitCode != 0;
        if (count == rows) {
            largest = check;
            const ChildRun validate =
                RunChild(cli, {QStringLiteral("validate"), QStringLiteral("--no-progress"), file});
            out << "jpkwb-cli validate " << count << " rows: " << QString::number(validate.seconds, 'f', 2)
                << " s, peak memory " << QString::number(validate.peakMegabytes, 'f', 1) << " MB (exit "
                << validate.exitCode << ")\n";
            out << "ratio check / validate: " << QString::number(largest.seconds / validate.seconds, 'f', 2)
                << " (goal: at most 1.50)\n";
            failures += validate.exitCode != 0;
        }
        QFile::remove(file == keep ? QString() : file);
    }
    return failures == 0 ? 0 : 1;
}
