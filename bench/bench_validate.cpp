// Times `jpkwb-cli validate` against `xmllint --noout --nonet --schema` on one large JPK_WB(1) file.
//
//   bench_validate [--rows N] [--runs N] [--file PATH] [--catalog CATALOG.xml]
//
// Generates a valid file of N statement rows (1,000,000 by default; kept when --file names it),
// then runs both validators on it (the best of --runs runs each) and prints both times and their
// ratio. xmllint resolves the schema's imports through CATALOG, by default a catalog written next to
// the file that maps the published addresses to the schema copies beside this program, the same
// copies jpkwb-cli uses.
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

const char kHead[] = R"jpk(<?xml version="1.0" encoding="UTF-8"?>
<!-- xml:31.12.2016 -->
<JPK xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:etd="http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/" xmlns="http://jpk.mf.gov.pl/wzor/2016/03/09/03092/" xsi:noNamespaceSchemaLocation="http://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd">
  <Naglowek>
    <KodFormularza kodSystemowy="JPK_WB (1)" wersjaSchemy="1-0">JPK_WB</KodFormularza>
    <WariantFormularza>1</WariantFormularza>
    <CelZlozenia>1</CelZlozenia>
    <DataWytworzeniaJPK>2018-03-05T14:07:09</DataWytworzeniaJPK>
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

// Amounts in hundredths, written with two decimals.
QByteArray Amount(long long cents) {
    const char* sign = cents < 0 ? "-" : "";
    const long long a = cents < 0 ? -cents : cents;
    char text[40];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", sign, a / 100, a % 100);
    return text;
}

bool Generate(const QString& path, long rows) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    long long balance = 100000000, debits = 0, credits = 0;
    for (long i = 1; i <= rows; ++i) {
        const long long amount = (i % 3 == 0) ? 12345 + i % 1000 : -(4550 + i % 777);
        balance += amount;
        (amount < 0 ? debits : credits) += amount < 0 ? -amount : amount;
    }
    file.write(QByteArray(kHead).replace("%s", Amount(balance)));
    balance = 100000000;
    QByteArray chunk;
    chunk.reserve(1 << 20);
    char row[1024];
    for (long i = 1; i <= rows; ++i) {
        const long long amount = (i % 3 == 0) ? 12345 + i % 1000 : -(4550 + i % 777);
        balance += amount;
        const int month = 1 + static_cast<int>(i % 12), day = 1 + static_cast<int>(i % 28);
        const int n =
            std::snprintf(row, sizeof row,
                          "  <WyciagWiersz typ=\"G\">\n"
                          "    <NumerWiersza>%ld</NumerWiersza>\n"
                          "    <DataOperacji>2018-%02d-%02d</DataOperacji>\n"
                          "    <NazwaPodmiotu>Kontrahent numer %ld</NazwaPodmiotu>\n"
                          "    <OpisOperacji>Zapłata za fakturę FV/%ld/2018</OpisOperacji>\n"
                          "    <KwotaOperacji>%s</KwotaOperacji>\n"
                          "    <SaldoOperacji>%s</SaldoOperacji>\n"
                          "  </WyciagWiersz>\n",
                          i, month, day, i % 5000, i, Amount(amount).constData(), Amount(balance).constData());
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

bool WriteCatalog(const QString& path, const QString& schemaDir) {
    const QString base = QUrl::fromLocalFile(QDir(schemaDir).absolutePath() + u'/').toString();
    QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n"
                                 "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\" prefer=\"system\">\n");
    for (const char* folder : {"crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/",
                               "crd.gov.pl/xml/schematy/dziedzinowe/mf/2013/05/23/eD/KodyCECHKRAJOW/"})
        for (const char* scheme : {"http://", "https://"})
            xml += QStringLiteral("  <rewriteSystem systemIdStartString=\"%1%2\" rewritePrefix=\"%3\"/>\n"
                                  "  <rewriteURI uriStartString=\"%1%2\" rewritePrefix=\"%3\"/>\n")
                       .arg(QLatin1String(scheme), QLatin1String(folder), base);
    xml += QStringLiteral("</catalog>\n");
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(xml.toUtf8()) > 0;
}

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
    if (!Generate(file, rows)) {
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
