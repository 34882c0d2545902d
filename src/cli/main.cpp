// jpkwb-cli: the batch front end of jpkwb.
#include "cli_session.h"
#include "cli_ui.h"
#include "common/file_io.h"
#include "report_command.h"
#include "validation/xml_validator.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstring>

using namespace jpkwb::cli;

namespace {

// The general usage, one line per command with its arguments; GeneralHelp follows it with the
// actions, settings, convert options and exit codes.
const char kHelp[] =
    "jpkwb-cli - pliki JPK_WB(1) z wyciągów bankowych w postaci tekstowej\n"
    "\n"
    "Użycie:\n"
    "  jpkwb-cli preview [AKCJE] [OPCJE]                 wykonuje akcje, pokazuje nagłówek i pozycje\n"
    "  jpkwb-cli convert [AKCJE] [-o PLIK] [--validate]  wykonuje akcje i zapisuje plik JPK_WB\n"
    "  jpkwb-cli load PLIK.xml [AKCJE] [OPCJE]           wczytuje plik JPK_WB (preview --jpk PLIK.xml)\n"
    "  jpkwb-cli validate PLIK.xml                        sprawdza plik ze schemą XSD\n"
    "  jpkwb-cli check PLIK.xml                           kontrola zgodności pliku JPK_WB\n"
    "  jpkwb-cli report PLIK.xml -o RAPORT.pdf            raport pliku JPK_WB (PDF; --bez-pozycji, --podpisy,\n"
    "                                                     --json)\n"
    "  jpkwb-cli wizard PLIK.csv -o USTAWIENIA.ini        kreator importu CSV: układ pliku i tabela połączeń\n"
    "  jpkwb-cli POLECENIE --help                         pomoc do polecenia\n"
    "  jpkwb-cli --help | --version\n";

// The actions text, shared by the general help and the help of preview, convert and load.
const char kActions[] =
    "Akcje (w kolejności podanej):\n"
    "  PLIK                 Importuj Dane (wspólny plik importu; \"-\": standardowe wejście);\n"
    "                       plik MT940 albo camt.053 jak --bank-file\n"
    "  --header-file F      Importuj Naglowek z osobnego pliku\n"
    "  --rows-file F        Importuj Wyciągi z osobnego pliku\n"
    "  --jpk F              Załaduj dane z pliku JPK_XML\n"
    "  --bank-file F        Importuj wyciąg bankowy (MT940, camt.053)\n"
    "                       F: plik, folder albo wzorzec (\"wyciagi/*.sta\"); opcja powtarzalna,\n"
    "                       wszystkie pliki to jeden import, po kolei wg rachunku, daty i numeru\n"
    "  --od DATA, --do DATA tylko operacje wyciągów z okresu (rrrr-mm-dd), salda na jego brzegach;\n"
    "                       wyciągi każdego rachunku muszą pokryć okres bez przerwy\n"
    "  --rachunek IBAN      tylko wyciągi tego rachunku (opcja powtarzalna)\n"
    "  --client-app         Importuj z aplikacji: uruchamia aplikację klienta dla okresu DataOd-DataDo\n"
    "                       i importuje jej plik wymiany (wymaga chb_Imp_Application_Checked=TRUE)\n"
    "  --client-timeout S   czeka na aplikację klienta najwyżej S sekund\n"
    "  --do sumy|ustaw-saldo|saldo-koncowe|suma:KOLUMNA|maxlen\n"
    "  --header NAZWA=WARTOŚĆ\n";

// The settings and output options; shared by the general help and the help of preview, convert and
// load.
const char kSettings[] = "Opcje:\n"
                         "  -c, --config F       plik ustawień\n"
                         "  --cnf NAZWA          plik JPK_WB1_ConfigNAZWA.ini obok programu\n"
                         "  --no-config          ustawienia początkowe i domyślne tabele\n"
                         "  --set KLUCZ=WARTOŚĆ  jedno ustawienie (klucz jak w pliku ustawień, także bez _ItemIndex;\n"
                         "                       pozycję listy można podać numerem albo tekstem: cb_separator=;)\n"
                         "  --table NAG|WB|DEF=F wczytaj tabelę połączeń (.ccv albo tekst .csv: komórki\n"
                         "                       rozdzielone średnikiem, wiersz tabeli w wierszu pliku)\n"
                         "  --save-table NAG|WB|DEF=F, --save-config F\n"
                         "  --yes                odpowiedź Tak na każde pytanie\n"
                         "  --quiet              bez komunikatów, które tylko informują\n"
                         "  --json               wynik jako dokument JSON\n"
                         "  --progress, --no-progress\n"
                         "                       postęp długiej pracy na standardowym wyjściu błędów\n"
                         "  --check              kontrola zgodności po akcjach (convert: zapisanego pliku);\n"
                         "                       ustalenia na standardowym wyjściu błędów, po jednym w wierszu\n"
                         "Opcję z wartością można podać też jako --opcja=wartość.\n";

// The options only convert takes; part of the general help and of the help of convert.
const char kConvertOptions[] = "Opcje polecenia convert:\n"
                               "  -o PLIK              plik JPK_WB (fn_JPK); \"-\": standardowe wyjście; folder (FOLDER/)\n"
                               "                       albo nazwa z {rachunek} (litery i cyfry rachunku): po jednym\n"
                               "                       pliku na rachunek, w folderze JPK_WB_<rachunek>.xml\n"
                               "  --validate           weryfikacja ze schemą po zapisaniu\n"
                               "  --accept-loss        zapisz plik, choć część danych nie została wczytana tak,\n"
                               "                       jak zapisano ją w pliku (bez tej opcji plik nie powstaje)\n"
                               "  --accept-gaps        zapisz plik rachunku, którego wyciągi nie pokrywają okresu\n"
                               "                       bez przerwy (bez tej opcji plik nie powstaje)\n";

// The short option list of validate and check, which read no settings; it is not part of the
// general help.
const char kFileOptions[] = "Opcje:\n"
                            "  --json               wynik jako dokument JSON\n"
                            "  --quiet              bez komunikatów, które tylko informują\n"
                            "  --progress, --no-progress\n"
                            "                       postęp na standardowym wyjściu błędów\n";

// The exit codes of the import commands; validate and check spell out their own in CommandHelp.
const char kExit[] = "Kod wyjścia: 0 wykonano bez błędów, 1 wystąpił błąd (także błąd kontroli zgodności,\n"
                     "dane ze stratami bez --accept-loss, przerwy w wyciągach bez --accept-gaps, nieudany\n"
                     "import: wtedy plik JPK nie powstaje), 2 błędne wywołanie.\n";

// The texts are UTF-8 byte strings, so each is decoded as UTF-8 and the non-ASCII letters come
// through.
QString Text(const char* text) {
    return QString::fromUtf8(text);
}

// Each section ends in a newline, and the extra newline between sections leaves a blank line.
QString GeneralHelp() {
    return Text(kHelp) + u'\n' + Text(kActions) + u'\n' + Text(kSettings) + u'\n' + Text(kConvertOptions) + u'\n' +
           Text(kExit);
}

// The help of one command; empty for a name that is none.
QString CommandHelp(const QString& command) {
    // Only the six names below have a help text; report never reaches this, since main hands it to
    // RunReportProgram first, and --help and --version get none.
    if (command == QLatin1String("preview"))
        return QStringLiteral("Użycie: jpkwb-cli preview [AKCJE] [OPCJE]\n"
                              "Wykonuje akcje i pokazuje nagłówek oraz pozycje wyciągów; nie zapisuje pliku JPK.\n\n") +
               Text(kActions) + u'\n' + Text(kSettings) + u'\n' + Text(kExit);
    if (command == QLatin1String("convert"))
        return QStringLiteral("Użycie: jpkwb-cli convert [AKCJE] [-o PLIK] [--validate] [--accept-loss] [--accept-gaps] "
                              "[OPCJE]\n"
                              "Wykonuje akcje, potem Generuj JPK: zapisuje plik JPK_WB.\n\n") +
               Text(kActions) + u'\n' + Text(kConvertOptions) + u'\n' + Text(kSettings) + u'\n' + Text(kExit);
    if (command == QLatin1String("load"))
        return QStringLiteral("Użycie: jpkwb-cli load PLIK.xml [AKCJE] [OPCJE]\n"
                              "Wczytuje plik JPK_WB (jak preview --jpk PLIK.xml) i pokazuje jego dane.\n\n") +
               Text(kActions) + u'\n' + Text(kSettings) + u'\n' + Text(kExit);
    if (command == QLatin1String("validate"))
        return QStringLiteral("Użycie: jpkwb-cli validate PLIK.xml [OPCJE]\n"
                              "Weryfikuj gotowy JPK-VAT(2).XML: sprawdza plik ze schemą XSD.\n\n") +
               Text(kFileOptions) + u'\n' +
               QStringLiteral("Kod wyjścia: 0 plik zgodny ze schemą, 1 niezgodny lub nieczytelny, 2 błędne "
                              "wywołanie.\n");
    if (command == QLatin1String("check"))
        return QStringLiteral("Użycie: jpkwb-cli check PLIK.xml [OPCJE]\n"
                              "Kontrola zgodności: schemą, sumy, salda, NIP, REGON, IBAN i daty pliku JPK_WB;\n"
                              "ustalenia na standardowym wyjściu błędów, po jednym w wierszu.\n\n") +
               Text(kFileOptions) + u'\n' +
               QStringLiteral("Kod wyjścia: 0 bez błędów, 1 ustalenia o wadze błędu lub plik nieczytelny, 2 błędne "
                              "wywołanie.\n");
    // The wizard's help comes from the wizard command itself.
    if (command == QLatin1String("wizard"))
        return WizardHelp();
    return QString();
}

// Whether the arguments of a command ask for its help ("--help" before a "--").
bool AsksForHelp(const QStringList& args) {
    // Arguments after "--" belong to the command, so a "--help" there is passed on with them
    // instead of asking for help.
    for (const QString& arg : args) {
        if (arg == QLatin1String("--"))
            return false;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            return true;
    }
    return false;
}

} // namespace

// The order of checks matters: report leaves before the application object exists, "--help" or
// "-h" as the first argument prints the general help to standard output with status 0, a command's
// help comes before the command runs, and an unknown name ends with status 2.
int main(int argc, char** argv) {
    // The schema set compiled for the run's validations and checks is freed on the way out.
    const jpkwb::CompiledSchemasRelease compiledSchemas;
    // A write stopped by SIGTERM, SIGINT or SIGHUP leaves the old file and no temporary file.
    jpkwb::RemoveTemporaryFilesOnTerminationSignals();
    // The report paints pages and so starts an application object of its own.
    if (argc > 1 && std::strcmp(argv[1], "report") == 0)
        return RunReportProgram(argc, argv);
    // Created only after the report branch, because that branch starts its own application object
    // and Qt allows one per process.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("jpkwb"));
    QCoreApplication::setApplicationVersion(QStringLiteral(JPKWB_VERSION));
    // The program's own name is dropped, so the first element is the command.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        // With no arguments at all the general help goes to standard error with status 2, as for
        // any wrong command line.
        PrintError(GeneralHelp());
        return kExitUsage;
    }
    // takeFirst removes the command, so each Run function receives only the arguments after its
    // name.
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        PrintOut(GeneralHelp());
        return kExitOk;
    }
    // Help is given only for a known command: "convert --help" prints its text with status 0,
    // while an unknown name with --help falls through to the unknown-command message.
    if (const QString help = CommandHelp(command); !help.isEmpty() && AsksForHelp(args)) {
        PrintOut(help);
        return kExitOk;
    }
    // --version is checked after the help, but CommandHelp has no text for it, so "--version
    // --help" still prints the version.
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
    // validate and check parse their own command lines; preview, convert and load share
    // RunCommand, with the Command value naming which one runs.
    if (command == QLatin1String("validate"))
        return RunValidate(args);
    if (command == QLatin1String("check"))
        return RunCheck(args);
    if (command == QLatin1String("wizard"))
        return RunWizard(args);
    // Anything else, an unknown option as the first argument included, is a usage error written to
    // standard error.
    PrintError(QStringLiteral("jpkwb-cli: nieznane polecenie \"%1\"; zobacz jpkwb-cli --help\n").arg(command));
    return kExitUsage;
}
