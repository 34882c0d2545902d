// jpkwb-cli: the batch front end of jpkwb.
#include "cli_session.h"
#include "cli_ui.h"
#include "report_command.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstring>

using namespace jpkwb::cli;

namespace {

const char kHelp[] =
    "jpkwb-cli - pliki JPK_WB(1) z wyciągów bankowych w postaci tekstowej\n"
    "\n"
    "Użycie:\n"
    "  jpkwb-cli preview [AKCJE] [OPCJE]                 wykonuje akcje, pokazuje nagłówek i pozycje\n"
    "  jpkwb-cli convert [AKCJE] [-o PLIK] [--validate]  wykonuje akcje i zapisuje plik JPK_WB\n"
    "  jpkwb-cli load PLIK.xml [AKCJE] [OPCJE]           wczytuje plik JPK_WB (preview --jpk PLIK.xml)\n"
    "  jpkwb-cli validate PLIK.xml                        sprawdza plik ze schemą XSD\n"
    "  jpkwb-cli check PLIK.xml                           kontrola zgodności pliku JPK_WB\n"
    "  jpkwb-cli report PLIK.xml -o RAPORT.pdf            raport pliku JPK_WB (PDF; --bez-pozycji, --json)\n"
    "  jpkwb-cli --help | --version\n"
    "\n"
    "Akcje (w kolejności podanej):\n"
    "  PLIK                 Importuj Dane (wspólny plik importu)\n"
    "  --header-file F      Importuj Naglowek z osobnego pliku\n"
    "  --rows-file F        Importuj Wyciągi z osobnego pliku\n"
    "  --jpk F              Załaduj dane z pliku JPK_XML\n"
    "  --bank-file F        Importuj wyciąg bankowy (MT940, camt.053)\n"
    "                       F: plik, folder albo wzorzec (\"wyciagi/*.sta\"); opcja powtarzalna,\n"
    "                       wszystkie pliki to jeden import, po kolei wg rachunku, daty i numeru\n"
    "  --od DATA, --do DATA tylko operacje wyciągów z okresu (rrrr-mm-dd), salda na jego brzegach\n"
    "  --client-app         Importuj z aplikacji: uruchamia aplikację klienta dla okresu DataOd-DataDo\n"
    "                       i importuje jej plik wymiany (wymaga chb_Imp_Application_Checked=TRUE)\n"
    "  --do sumy|ustaw-saldo|saldo-koncowe|suma:KOLUMNA|maxlen\n"
    "  --header NAZWA=WARTOŚĆ\n"
    "\n"
    "Opcje:\n"
    "  -c, --config F       plik ustawień\n"
    "  --cnf NAZWA          plik JPK_WB1_ConfigNAZWA.ini obok programu\n"
    "  --no-config          ustawienia początkowe i domyślne tabele\n"
    "  --set KLUCZ=WARTOŚĆ  jedno ustawienie (klucz jak w pliku ustawień)\n"
    "  --table NAG|WB|DEF=F wczytaj tabelę połączeń (.ccv)\n"
    "  --save-table NAG|WB|DEF=F, --save-config F\n"
    "  --yes                odpowiedź Tak na każde pytanie\n"
    "  --json               wynik jako dokument JSON\n"
    "  --progress, --no-progress\n"
    "                       postęp długiej pracy na standardowym wyjściu błędów\n"
    "  -o PLIK              convert: plik JPK_WB; dla wyciągów kilku rachunków folder albo nazwa\n"
    "                       z {rachunek} (IBAN), po jednym pliku na rachunek\n"
    "  --check              kontrola zgodności po akcjach (convert: zapisanego pliku);\n"
    "                       ustalenia na standardowym wyjściu błędów, po jednym w wierszu\n"
    "\n"
    "Kod wyjścia: 0 wykonano bez błędów, 1 wystąpił błąd (także błąd kontroli zgodności),\n"
    "2 błędne wywołanie.\n";

} // namespace

int main(int argc, char** argv) {
    // The report paints pages and so starts an application object of its own.
    if (argc > 1 && std::strcmp(argv[1], "report") == 0)
        return RunReportProgram(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("jpkwb"));
    QCoreApplication::setApplicationVersion(QStringLiteral(JPKWB_VERSION));
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        PrintError(QString::fromUtf8(kHelp));
        return kExitUsage;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        PrintOut(QString::fromUtf8(kHelp));
        return kExitOk;
    }
    if (command == QLatin1String("--version")) {
        PrintOut(QStringLiteral("jpkwb-cli %1\n").arg(QStringLiteral(JPKWB_VERSION)));
        return kExitOk;
    }
    if (command == QLatin1String("preview"))
        return RunCommand(Command::Preview, args);
    if (command == QLatin1String("convert"))
        return RunCommand(Command::Convert, args);
    if (command == QLatin1String("load"))
        return RunCommand(Command::Load, args);
    if (command == QLatin1String("validate"))
        return RunValidate(args);
    if (command == QLatin1String("check"))
        return RunCheck(args);
    PrintError(QStringLiteral("jpkwb-cli: nieznane polecenie \"%1\"; zobacz jpkwb-cli --help\n").arg(command));
    return kExitUsage;
}
