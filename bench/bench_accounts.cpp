// Times `jpkwb-cli convert --bank-file F -o DIR/` on an MT940 file of many accounts (one statement
// of a few operations each, so one small JPK file per account), with and without --validate and
// --check, and prints the time per account file, so that a cost paid again for every file (such as
// compiling the schema set) shows at once.
//
//   bench_accounts [--accounts N[,N...]] [--runs N] [--cli PATH] [--settings INI] [--folder DIR]
//
// Defaults: 1000 and 10000 accounts, the best of 1 run, the jpkwb-cli beside this program, the
// example settings of the source tree (../examples/ustawienia_przyklad.ini from this program's
// folder), the system's temporary folder.
#include "bench_child.h"
#include "common/file_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <limits>

namespace {

// An IBAN of Poland with valid check digits for the 24 digits given.
QString PolishIban(const QString& digits24) {
    // The account digits, then "PL" as 25 21, then 00; the check digits make the remainder 1.
    const QString text = digits24 + QStringLiteral("252100");
    int remainder = 0;
    for (const QChar c : text)
        remainder = (remainder * 10 + (c.unicode() - '0')) % 97;
    return QStringLiteral("PL%1%2").arg(98 - remainder, 2, 10, QLatin1Char('0')).arg(digits24);
}

QByteArray MakeMt940(int accounts) {
    QByteArray text;
    text.reserve(qsizetype(accounts) * 400);
    for (int a = 0; a < accounts; ++a) {
        const QString iban = PolishIban(QStringLiteral("1090101400000%1").arg(a, 11, 10, QLatin1Char('0')));
        text += ":20:WB/6\r\n:25:/" + iban.toLatin1() + "\r\n:28C:6/1\r\n:60F:C240531PLN500,00\r\n";
        text += ":61:2406030603C120,00NTRFNONREF\r\n:86:020~00PRZELEW~20Zaplata za FV/6/2024~32Hurtownia\r\n";
        text += ":61:2406100610D20,00NTRFNONREF\r\n:86:020~00PRZELEW~20Oplata~32Dostawca\r\n";
        text += ":62F:C240630PLN600,00\r\n-\r\n";
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<int> counts = {1000, 10000};
    int runs = 1;
    const QString programDir = jpkwb::ProgramDir();
    QString cli = QDir(programDir).filePath(QStringLiteral("jpkwb-cli"));
    QString settings = QDir::cleanPath(programDir + QStringLiteral("/../examples/ustawienia_przyklad.ini"));
    QString folder = QDir::tempPath();
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--accounts")) {
            counts.clear();
            for (const QString& count : args[i + 1].split(u','))
                counts << count.toInt();
        } else if (args[i] == QLatin1String("--runs"))
            runs = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--cli"))
            cli = args[i + 1];
        else if (args[i] == QLatin1String("--settings"))
            settings = args[i + 1];
        else if (args[i] == QLatin1String("--folder"))
            folder = args[i + 1];
    }
    QTextStream out(stdout);
    if (!QFileInfo(cli).isExecutable() || !QFileInfo(settings).isFile()) {
        out << "no jpkwb-cli at " << cli << " or no settings at " << settings << "\n";
        return 1;
    }
    QTemporaryDir temp(QDir(folder).filePath(QStringLiteral("bench_accounts-XXXXXX")));
    if (!temp.isValid()) {
        out << "cannot make a folder in " << folder << "\n";
        return 1;
    }
    out << "jpkwb-cli: " << cli << "\n";
    int failures = 0;
    for (const int count : counts) {
        const QString bankFile = temp.filePath(QStringLiteral("konta_%1.sta").arg(count));
        QFile file(bankFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(MakeMt940(count)) < 0) {
            out << "cannot write " << bankFile << "\n";
            return 1;
        }
        file.close();
        const struct {
            const char* label;
            QStringList extra;
        } variants[] = {
            {"convert               ", {}},
            {"convert --validate    ", {QStringLiteral("--validate")}},
            {"convert --validate --check", {QStringLiteral("--validate"), QStringLiteral("--check")}},
        };
        double plain = 0;
        for (const auto& variant : variants) {
            double best = std::numeric_limits<double>::max();
            int code = 0;
            for (int run = 0; run < runs; ++run) {
                const QString outDir = temp.filePath(QStringLiteral("wyniki_%1_%2").arg(count).arg(run));
                QDir(outDir).removeRecursively();
                QDir().mkpath(outDir);
                QStringList arguments = {QStringLiteral("convert"),
                                         QStringLiteral("-c"),
                                         settings,
                                         QStringLiteral("--bank-file"),
                                         bankFile,
                                         QStringLiteral("-o"),
                                         outDir + u'/',
                                         QStringLiteral("--quiet")};
                arguments << variant.extra;
                const ChildRun child = RunChild(cli, arguments);
                code = child.exitCode;
                best = qMin(best, child.seconds);
                const qsizetype written = QDir(outDir).entryList(QDir::Files).size();
                if (code != 0 || written != count) {
                    out << "  exit " << code << ", " << written << " files of " << count << "\n";
                    ++failures;
                }
                QDir(outDir).removeRecursively();
            }
            if (variant.extra.isEmpty())
                plain = best;
            out << count << " accounts, " << variant.label << ": " << QString::number(best, 'f', 2) << " s, "
                << QString::number(best * 1000 / count, 'f', 2) << " ms per account file";
            if (!variant.extra.isEmpty())
                out << " (" << QString::number((best - plain) * 1000 / count, 'f', 2) << " ms more than convert)";
            out << Qt::endl;
        }
    }
    return failures == 0 ? 0 : 1;
}
