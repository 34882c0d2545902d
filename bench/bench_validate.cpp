// Times `jpkwb-cli validate` against `xmllint --noout --nonet --schema` on one large JPK_WB(1) file.
//
//   bench_validate [--rows N] [--runs N] [--file PATH] [--catalog CATALOG.xml]
//
// Generates a valid file of N statement rows (1,000,000 by default; kept when --file names it),
// then runs both validators on it (the best of --runs runs each) and prints both times and their
// ratio. xmllint resolves the schema's imports through CATALOG, by default a catalog written next to
// the file that maps the published addresses to the schema copies beside this program, the same
// copies jpkwb-cli uses.
#include "bench_catalog.h"
#include "bench_jpk_file_text.h"
#include "common/file_io.h"
#include "validation/schema_resolver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

#include <cstdio>
#include <limits>

namespace {

// Seconds of one run; the exit code goes to `exitCode`.
double TimeRun(const QString& program, const QStringList& args, const QProcessEnvironment& env, int& exitCode) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForStarted(30'000)) {
        exitCode = -1;
        return 0;
    }
    process.waitForFinished(-1);
    exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    long rows = 1'000'000;
    int runs = 1;
    QString file, catalog;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--rows"))
            rows = args[i + 1].toLong();
        else if (args[i] == QLatin1String("--runs"))
            runs = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--file"))
            file = args[i + 1];
        else if (args[i] == QLatin1String("--catalog"))
            catalog = args[i + 1];
    }
    QTextStream out(stdout);
    const QString programDir = jpkwb::ProgramDir();
    const QString cli = QDir(programDir).filePath(QStringLiteral("jpkwb-cli"));
    const QString schema = QDir(programDir).filePath(QString::fromLatin1(jpkwb::kJpkWbSchemaFileName));
    if (!QFileInfo(cli).isExecutable() || !QFileInfo(schema).isFile()) {
        out << "jpkwb-cli and the schema files must lie beside this program (" << programDir << ")\n";
        return 1;
    }

    QTemporaryDir temp;
    if (file.isEmpty())
        file = temp.filePath(QStringLiteral("JPK_WB_bench.xml"));
    if (catalog.isEmpty()) {
        catalog = temp.filePath(QStringLiteral("catalog.xml"));
        if (!WriteCatalog(catalog, programDir)) {
            out << "cannot write " << catalog << "\n";
            return 1;
        }
    }
    out << "generating " << rows << " rows into " << file << " ..." << Qt::endl;
    if (!jpkbench::WriteJpkFile(file, rows)) {
        out << "cannot write " << file << "\n";
        return 1;
    }
    out << "file size: " << QString::number(QFileInfo(file).size() / 1e6, 'f', 1) << " MB" << Qt::endl;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XML_CATALOG_FILES"), catalog);
    double best[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    int codes[2] = {0, 0};
    for (int run = 0; run < runs; ++run) {
        best[0] = qMin(best[0], TimeRun(cli, {QStringLiteral("validate"), file}, env, codes[0]));
        best[1] = qMin(best[1], TimeRun(QStringLiteral("xmllint"),
                                        {QStringLiteral("--noout"), QStringLiteral("--nonet"),
                                         QStringLiteral("--schema"), schema, file},
                                        env, codes[1]));
    }
    out << "jpkwb-cli validate:               " << QString::number(best[0], 'f', 2) << " s (exit " << codes[0] << ")\n";
    out << "xmllint --noout --nonet --schema: " << QString::number(best[1], 'f', 2) << " s (exit " << codes[1] << ")\n";
    out << "ratio jpkwb-cli / xmllint:        " << QString::number(best[0] / best[1], 'f', 2)
        << " (required: at most 1.30)\n";
    return codes[0] == 0 && codes[1] == 0 ? 0 : 1;
}
