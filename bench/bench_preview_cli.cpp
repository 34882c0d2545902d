// Runs `jpkwb-cli preview` on generated statements of 250,000, 500,000 and 1,000,000 rows (or N/4,
// N/2 and N for a given N) and prints rows per second and the peak resident memory of the CLI
// process, once with the text output and once with --json, both sent to /dev/null. A cost that
// grows faster than the number of rows shows as a falling rate; memory should grow in step with it.
//
// Usage: bench_preview_cli [path/to/jpkwb-cli] [rows]   (default: jpkwb-cli beside this program)
//
// The import file is a common file in Windows-1250: a discriminator line, a header block in the
// row layout with a descriptive first line, and one statement block with a descriptive first line;
// its settings file maps the six statement columns, NazwaPodmiotu under a DEF condition.
#include "app/settings_file.h"
#include "app/workspace.h"
#include "common/encoding.h"
#include "common/file_io.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace jpkwb;

namespace {

QByteArray MakeImportFile(int rows) {
    static const char* const kNames[] = {"Hurtownia \"Mazur\" Sp. z o.o.",
                                         "-",
                                         "Zakład Usług Komunalnych",
                                         "Kowalski i Wspólnicy Sp.j.",
                                         "Orange Polska S.A.",
                                         "Jan Nowak"};
    QByteArray out;
    out.reserve(static_cast<qsizetype>(rows) * 90 + 1024);
    const QString header = QStringLiteral(
        "*JPK_WB(1)* eksport wyciągu\r\n[Naglowek_Start]\r\nDataOd;DataDo;NumerRachunku;SaldoPoczatkowe;"
        "SaldoKoncowe;DomyslnyKodWaluty;KodUrzedu;NIP\r\n2024-01-01;2024-12-31;PL57102024720000640201234567;"
        "1 000,00;0,00;PLN;2412;9542751368\r\n[Naglowek_Koniec]\r\n[Wyciagi_Start]\r\nLp;Data;Kontrahent;Tytuł;"
        "Kwota;Saldo\r\n");
    out += EncodeWindows1250(header);
    long long balance = 100000; // in grosze
    QString line;
    for (int i = 1; i <= rows; ++i) {
        const long long amount = (i % 3 == 0 ? 1 : -1) * (1000 + (i * 7919LL) % 500000);
        balance += amount;
        line = QStringLiteral("%1;2024-%2-%3;%4;Zapłata za FV/%5/2024;%6,%7;%8,%9\r\n")
                   .arg(i)
                   .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                   .arg(QString::fromUtf8(kNames[i % 6]))
                   .arg(i)
                   .arg(amount / 100)
                   .arg(std::llabs(amount) % 100, 2, 10, QLatin1Char('0'))
                   .arg(balance / 100)
                   .arg(std::llabs(balance) % 100, 2, 10, QLatin1Char('0'));
        out += EncodeWindows1250(line);
    }
    out += "[Wyciagi_Koniec]\r\n";
    return out;
}

void WriteSettings(const QString& path) {
    Workspace ws;
    const std::pair<const char*, const char*> values[] = {
        {"cb_separator_ItemIndex", "2"},
        {"cb_data_ItemIndex", "1"},
        {"chb_wyroznik_Checked", "TRUE"},
        {"rb_nag_wiersz_Checked", "TRUE"},
        {"chb_nag_OdDrugiegoWiersza_Checked", "TRUE"},
        {"chb_wb_OdDrugiegoWiersza_Checked", "TRUE"},
    };
    for (const auto& [key, value] : values)
        applySettingValue(ws, QString::fromLatin1(key), QString::fromLatin1(value));
    ConnectionTables& tables = ws.tables();
    for (int row = 1; row <= 6; ++row)
        tables.setCell(TableKind::Rows, 3, row, QString::number(row));
    tables.setCell(TableKind::Rows, 4, 3, QStringLiteral("Bank - opłaty"));
    tables.setCell(TableKind::Rows, 5, 3, QStringLiteral("@IF(3|-|DEF)"));
    tables.setChanged(TableKind::Rows, true);
    SettingsStore store;
    store.saveSettings(ws);
    store.writeFile(path);
}

struct Measure {
    double seconds = 0;
    long maxRssKb = 0;
    int exitCode = -1;
};

// Runs the program with standard output and error sent to /dev/null; the peak memory is that of
// this one child, from its own resource usage.
Measure RunProgram(const QStringList& args) {
    std::vector<QByteArray> storage;
    for (const QString& a : args)
        storage.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Measure m;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        posix_spawn_file_actions_destroy(&actions);
        return m;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.maxRssKb = usage.ru_maxrss;
    m.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return m;
}

// A small file first, read back as JSON: every row must arrive and the only message is the count.
bool Check(const QString& cli, const QString& settings, const QTemporaryDir& dir) {
    const int rows = 100;
    const QString input = dir.filePath(QStringLiteral("sprawdzenie.txt"));
    WriteFileAtomically(input, MakeImportFile(rows));
    QProcess process;
    process.start(cli, {QStringLiteral("preview"), QStringLiteral("--json"), QStringLiteral("-c"), settings, input});
    process.waitForFinished(60'000);
    const QJsonObject json = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    const QJsonArray messages = json.value(QStringLiteral("messages")).toArray();
    const bool ok = process.exitCode() == 0 && json.value(QStringLiteral("rows")).toArray().size() == rows &&
                    messages.size() == 1 &&
                    messages[0].toObject().value(QStringLiteral("text")).toString() ==
                        QStringLiteral("Wczytano %1 pozycji Wyciągów").arg(rows) &&
                    json.value(QStringLiteral("rows")).toArray()[0].toObject().value(QStringLiteral("NazwaPodmiotu")) ==
                        QStringLiteral("Bank - opłaty");
    if (!ok)
        std::fprintf(stderr, "the check import did not give %d rows:\n%s\n", rows,
                     process.readAllStandardError().constData());
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString cli = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("jpkwb-cli"));
    int total = 1'000'000;
    if (argc > 1)
        cli = QString::fromLocal8Bit(argv[1]);
    if (argc > 2)
        total = std::atoi(argv[2]);
    if (!QFileInfo(cli).isExecutable() || total < 4) {
        std::fprintf(stderr, "usage: %s [path/to/jpkwb-cli] [rows >= 4]\n", argv[0]);
        return 2;
    }
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("ustawienia.ini"));
    WriteSettings(settings);
    if (!Check(cli, settings, dir))
        return 1;

    std::printf("jpkwb-cli preview: %s\n", qPrintable(cli));
    std::printf("%10s %8s %10s %8s %12s %10s\n", "rows", "output", "MB file", "seconds", "rows/s", "peak MB");
    for (const int rows : {total / 4, total / 2, total}) {
        const QString input = dir.filePath(QStringLiteral("wyciag_%1.txt").arg(rows));
        const QByteArray bytes = MakeImportFile(rows);
        WriteFileAtomically(input, bytes);
        for (const bool json : {false, true}) {
            QStringList args{cli, QStringLiteral("preview"), QStringLiteral("-c"), settings, input};
            if (json)
                args << QStringLiteral("--json");
            const Measure m = RunProgram(args);
            if (m.exitCode != 0) {
                std::fprintf(stderr, "jpkwb-cli ended with %d\n", m.exitCode);
                return 1;
            }
            std::printf("%10d %8s %10.1f %8.2f %12.0f %10.1f\n", rows, json ? "json" : "text", bytes.size() / 1048576.0,
                        m.seconds, rows / m.seconds, m.maxRssKb / 1024.0);
            std::fflush(stdout);
        }
        QFile::remove(input);
    }
    return 0;
}
