// Times `jpkwb-cli check` (the content checks) beside `jpkwb-cli validate` on one large JPK_WB(1)
// file, and shows that the memory of the checks does not grow with the rows.
//
//   bench_check [--rows N] [--file PATH]     1,000,000 rows by default; --file keeps the largest file
//
// The benchmark writes valid files of N/4, N/2 and N rows, runs `jpkwb-cli check` on each in a
// child process (so that each peak memory is its own) and `jpkwb-cli validate` on the largest, then
// prints the times, the peak memories and the ratio of the times.
#include "common/file_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

namespace {

const char kHead[] = R"jpk(<?xml version="1.0" encoding="UTF-8"?>
<!-- xml:31.12.2016 -->
<JPK xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:etd="http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/" xmlns="http://jpk.mf.gov.pl/wzor/2016/03/09/03092/" xsi:noNamespaceSchemaLocation="http://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd">
  <Naglowek>
    <KodFormularza kodSystemowy="JPK_WB (1)" wersjaSchemy="1-0">JPK_WB</KodFormularza>
    <WariantFormularza>1</WariantFormularza>
    <CelZlozenia>1</CelZlozenia>
    <DataWytworzeniaJPK>2019-01-05T14:07:09</DataWytworzeniaJPK>
    <DataOd>2018-01-01</DataOd>
    <DataDo>2018-12-31</DataDo>
    <DomyslnyKodWaluty>PLN</DomyslnyKodWaluty>
    <KodUrzedu>1471</KodUrzedu>
  </Naglowek>
  <Podmiot1>
    <IdentyfikatorPodmiotu>
      <etd:NIP>5261040828</etd:NIP>
      <etd:PelnaNazwa>Przedsiębiorstwo Przykładowe Sp. z o.o.</etd:PelnaNazwa>
    </IdentyfikatorPodmiotu>
    <AdresPodmiotu>
      <etd:KodKraju>PL</etd:KodKraju>
      <etd:Wojewodztwo>mazowieckie</etd:Wojewodztwo>
      <etd:Powiat>Warszawa</etd:Powiat>
      <etd:Gmina>Warszawa</etd:Gmina>
      <etd:Ulica>Świętokrzyska</etd:Ulica>
      <etd:NrDomu>12</etd:NrDomu>
      <etd:Miejscowosc>Warszawa</etd:Miejscowosc>
      <etd:KodPocztowy>00-916</etd:KodPocztowy>
      <etd:Poczta>Warszawa</etd:Poczta>
    </AdresPodmiotu>
  </Podmiot1>
  <NumerRachunku>PL61109010140000071219812874</NumerRachunku>
  <Salda>
    <SaldoPoczatkowe>1000000.00</SaldoPoczatkowe>
    <SaldoKoncowe>%s</SaldoKoncowe>
  </Salda>
)jpk";

QByteArray Amount(long long cents) {
    const char* sign = cents < 0 ? "-" : "";
    const long long a = cents < 0 ? -cents : cents;
    char text[40];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", sign, a / 100, a % 100);
    return text;
}

long long AmountOfRow(long i) {
    return (i % 3 == 0) ? 12345 + i % 1000 : -(4550 + i % 777);
}

// A valid file whose content passes every rule: the dates run through the year in order, and each
// row of a day is a different operation.
bool Generate(const QString& path, long rows) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    long long balance = 100000000, debits = 0, credits = 0;
    for (long i = 1; i <= rows; ++i) {
        const long long amount = AmountOfRow(i);
        balance += amount;
        (amount < 0 ? debits : credits) += amount < 0 ? -amount : amount;
    }
    file.write(QByteArray(kHead).replace("%s", Amount(balance)));
    balance = 100000000;
    QByteArray chunk;
    chunk.reserve(1 << 20);
    char row[1024];
    for (long i = 1; i <= rows; ++i) {
        const long long amount = AmountOfRow(i);
        balance += amount;
        const long dayOfYear = (i - 1) * 365 / rows; // 0..364, in order
        static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        int month = 0;
        long day = dayOfYear;
        while (day >= kMonthDays[month])
            day -= kMonthDays[month++];
        const int n =
            std::snprintf(row, sizeof row,
                          "  <WyciagWiersz typ=\"G\">\n"
                          "    <NumerWiersza>%ld</NumerWiersza>\n"
                          "    <DataOperacji>2018-%02d-%02ld</DataOperacji>\n"
                          "    <NazwaPodmiotu>Kontrahent numer %ld</NazwaPodmiotu>\n"
                          "    <OpisOperacji>Zapłata za fakturę FV/%ld/2018</OpisOperacji>\n"
                          "    <KwotaOperacji>%s</KwotaOperacji>\n"
                          "    <SaldoOperacji>%s</SaldoOperacji>\n"
                          "  </WyciagWiersz>\n",
                          i, month + 1, day + 1, i % 5000, i, Amount(amount).constData(), Amount(balance).constData());
        chunk.append(row, n);
        if (chunk.size() > (1 << 20) - 1024) {
            file.write(chunk);
            chunk.clear();
        }
    }
    chunk += "  <WyciagCtrl>\n    <LiczbaWierszy>" + QByteArray::number(static_cast<qlonglong>(rows)) +
             "</LiczbaWierszy>\n    <SumaObciazen>" + Amount(debits) + "</SumaObciazen>\n    <SumaUznan>" +
             Amount(credits) + "</SumaUznan>\n  </WyciagCtrl>\n</JPK>\n";
    file.write(chunk);
    return file.error() == QFileDevice::NoError;
}

struct ChildRun {
    double seconds = 0;
    double peakMegabytes = 0;
    int exitCode = -1;
};

// Runs a program to its end with its output discarded; its time and peak memory (the child's
// maximum resident set, from wait4).
ChildRun RunChild(const QString& program, const QStringList& args) {
    ChildRun run;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForStarted(30'000))
        return run;
    // wait4 rather than QProcess's own wait, for the child's resource use.
    const pid_t pid = static_cast<pid_t>(process.processId());
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
        run.seconds = timer.nsecsElapsed() / 1e9;
        run.peakMegabytes = usage.ru_maxrss / 1024.0;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    process.waitForFinished(1000);
    return run;
}

} // namespace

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
        if (!Generate(file, count)) {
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
