// Validation ("Weryfikuj"), the content check ("Kontrola zgodności") and loading ("Załaduj dane z
// pliku JPK_XML") of the hostile inputs that once made a reader quadratic, at four sizes each,
// printing the CPU time and the outcome of each: a JPK_WB file whose description holds N
// references to one internal entity of 100 KB (20,000 of them: 174 KB), one whose control element
// holds N attributes (100,000: 1.1 MB), and one whose description holds N megabytes of blanks. All
// end at the limits shared by the three readers, in time that does not grow with N.
//
//   bench_hostile_xml [folder]     the folder for the files (default: the system's temporary folder)
#include "app/actions.h"
#include "app/workspace.h"
#include "common/ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>
#include <sys/resource.h>

using namespace jpkwb;

namespace {

// The process's user and system CPU time. The microseconds are added together before the division
// into seconds.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Keeps the last message.
class LastMessageUi : public SilentUi {
public:
    // Each of the three message kinds overwrites last, so only the most recent message of a run is
    // kept. The rest of the interface stays silent, as in SilentUi.
    void inform(const QString& text) override { last = text; }
    void warn(const QString& text) override { last = text; }
    void error(const QString& text) override { last = text; }
    QString last;
};

// A complete JPK_WB document up to the opening OpisOperacji tag of its single row. WriteFile
// replaces %DOCTYPE% with the given doctype, or with nothing when it is empty.
const char kHead[] = R"jpk(<?xml version="1.0" encoding="UTF-8"?>
%DOCTYPE%<JPK xmlns:etd="http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/" xmlns="http://jpk.mf.gov.pl/wzor/2016/03/09/03092/">
  <Naglowek>
    <KodFormularza kodSystemowy="JPK_WB (1)" wersjaSchemy="1-0">JPK_WB</KodFormularza>
    <WariantFormularza>1</WariantFormularza>
    <CelZlozenia>1</CelZlozenia>
    <DataWytworzeniaJPK>2018-03-05T14:07:09</DataWytworzeniaJPK>
    <DataOd>2018-01-01</DataOd>
    <DataDo>2018-01-31</DataDo>
    <DomyslnyKodWaluty>PLN</DomyslnyKodWaluty>
    <KodUrzedu>1471</KodUrzedu>
  </Naglowek>
  <Podmiot1>
    <IdentyfikatorPodmiotu>
      <etd:NIP>5261040828</etd:NIP>
      <etd:PelnaNazwa>Firma</etd:PelnaNazwa>
    </IdentyfikatorPodmiotu>
    <AdresPodmiotu>
      <etd:KodKraju>PL</etd:KodKraju>
      <etd:Wojewodztwo>mazowieckie</etd:Wojewodztwo>
      <etd:Powiat>Warszawa</etd:Powiat>
      <etd:Gmina>Warszawa</etd:Gmina>
      <etd:Ulica>Prosta</etd:Ulica>
      <etd:NrDomu>1</etd:NrDomu>
      <etd:Miejscowosc>Warszawa</etd:Miejscowosc>
      <etd:KodPocztowy>00-001</etd:KodPocztowy>
      <etd:Poczta>Warszawa</etd:Poczta>
    </AdresPodmiotu>
  </Podmiot1>
  <NumerRachunku>PL61109010140000071219812874</NumerRachunku>
  <Salda>
    <SaldoPoczatkowe>0.00</SaldoPoczatkowe>
    <SaldoKoncowe>1.00</SaldoKoncowe>
  </Salda>
  <WyciagWiersz typ="G">
    <NumerWiersza>1</NumerWiersza>
    <DataOperacji>2018-01-05</DataOperacji>
    <NazwaPodmiotu>Sklep</NazwaPodmiotu>
    <OpisOperacji>)jpk";
// Closes the description and the document. The WyciagCtrl tag is the point where WriteFile adds
// the extra attributes.
const char kTail[] = R"jpk(</OpisOperacji>
    <KwotaOperacji>1.00</KwotaOperacji>
    <SaldoOperacji>1.00</SaldoOperacji>
  </WyciagWiersz>
  <WyciagCtrl>
    <LiczbaWierszy>1</LiczbaWierszy>
    <SumaObciazen>0.00</SumaObciazen>
    <SumaUznan>1.00</SumaUznan>
  </WyciagCtrl>
</JPK>
)jpk";

// Writes the head, then lets description stream the body of the element straight into the file, so
// that 100 MB of blanks never has to be built in memory. The tail follows with controlAttributes
// put inside the WyciagCtrl tag, so each attribute in the list has to begin with a space. The
// function returns false when the file cannot be opened.
bool WriteFile(const QString& path, const QByteArray& doctype, const std::function<void(QFile&)>& description,
               const QByteArray& controlAttributes = QByteArray()) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray(kHead).replace("%DOCTYPE%", doctype));
    description(file);
    file.write(QByteArray(kTail).replace("<WyciagCtrl>", "<WyciagCtrl" + controlAttributes + ">"));
    return true;
}

// Keeps the first 110 characters and turns line breaks into spaces, so that each outcome prints on
// one line.
QString Shown(QString text) {
    return text.left(110).replace(u'\r', u' ').replace(u'\n', u' ');
}

// Times validation, the content check and loading one after another on the same file, each with
// its own interface so that each keeps its own last message. Loading uses a new Workspace.
void Measure(const char* input, const QString& size, const QString& path) {
    const double before = CpuSeconds();
    LastMessageUi validateUi;
    verifyJpkFile(validateUi, path);
    const double validateCpu = CpuSeconds() - before;
    LastMessageUi checkUi;
    const double beforeCheck = CpuSeconds();
    const ContentCheckOutcome checked = checkJpkFileContent(checkUi, path);
    const double checkCpu = CpuSeconds() - beforeCheck;
    Workspace ws;
    LastMessageUi loadUi;
    const double beforeLoad = CpuSeconds();
    loadJpk(ws, loadUi, path);
    const double loadCpu = CpuSeconds() - beforeLoad;
    // Shows the check's last finding, or the check's last message when it had no findings.
    const QString finding = checked.result.findings.empty() ? checkUi.last : checked.result.findings.back().text;
    std::printf("  %-30s %10s  cpu: validate %6.3f s  check %6.3f s  load %6.3f s\n      validate: %s\n      "
                "check:    %s\n      load:     %s\n",
                input, qPrintable(size), validateCpu, checkCpu, loadCpu, qPrintable(Shown(validateUi.last)),
                qPrintable(Shown(finding)), qPrintable(Shown(loadUi.last)));
    // Flushes so that each size appears as soon as it is measured, before the next, larger file is
    // written.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const QString path = QDir(folder).filePath(QStringLiteral("bench_hostile_JPK_WB.xml"));
    std::printf("Hostile inputs: validation, content check and loading, CPU time and outcome\n");
    // An internal entity of 100,000 characters. Each "&e;" costs three bytes in the file but would
    // expand to 100 KB, so 20,000 references would stand for 2,000,000,000 characters.
    const QByteArray entity = "<!DOCTYPE JPK [<!ENTITY e \"" + QByteArray(100000, 'x') + "\">]>\n";
    for (const int references : {2500, 5000, 10000, 20000}) {
        if (!WriteFile(path, entity, [&](QFile& f) { f.write(QByteArray("&e;").repeated(references)); }))
            return 1;
        Measure("references to a 100 KB entity", QString::number(references), path);
    }
    // Each attribute gets its own name (a0, a1, ...), all of them on the single WyciagCtrl
    // element.
    for (const int attributes : {12500, 25000, 50000, 100000}) {
        QByteArray list;
        for (int i = 0; i < attributes; ++i)
            list += " a" + QByteArray::number(i) + "=\"1\"";
        if (!WriteFile(
                path, QByteArray(), [](QFile& f) { f.write("Opis"); }, list))
            return 1;
        Measure("attributes on one element", QString::number(attributes), path);
    }
    for (const int megabytes : {12, 25, 50, 100}) {
        // A single 1 MiB buffer of blanks is written megabytes times, so memory use does not grow
        // with the size of the file.
        const QByteArray blanks(1 << 20, ' ');
        if (!WriteFile(path, QByteArray(), [&](QFile& f) {
                for (int i = 0; i < megabytes; ++i)
                    f.write(blanks);
            }))
            return 1;
        Measure("blanks in one text element", QStringLiteral("%1 MB").arg(megabytes), path);
    }
    // Every file is written to the same path, and each WriteFile truncates it. The path is removed
    // once, after the last file.
    QFile::remove(path);
    return 0;
}
