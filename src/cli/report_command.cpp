/*
 * Runs the report command. It either prints the report summary as one JSON document on standard
 * output, or paints the report into a PDF file; for "-o -" the PDF goes into a temporary file that
 * is then copied to standard output. RunReportProgram is the entry point: it checks for help and
 * parses the options with ParseReport before any application object exists. It creates a
 * QGuiApplication on the offscreen platform only when a PDF is to be painted, and a
 * QCoreApplication otherwise. RunReport then builds a CliUi, and the errors that CliUi records
 * decide the exit status. The JSON helpers each write one value or member into the JsonWriter, and
 * the caller writes the separator in front of it.
 */
#include "report_command.h"

#include "app/report_actions.h"
#include "app/workspace.h"
#include "cli_options.h"
#include "cli_output.h"
#include "cli_ui.h"
#include "common/error.h"
#include "file_command.h"
#include "json_writer.h"
#include "report_pdf.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

#include <memory>
#include <optional>

namespace jpkwb::cli {

namespace {

// Printed as it stands by RunReportProgram when --help or -h appears anywhere among the arguments;
// the options are then never parsed.
const char kHelp[] = "Użycie:\n"
                     "  jpkwb-cli report PLIK.xml -o RAPORT.pdf [--bez-pozycji] [--podpisy]\n"
                     "  jpkwb-cli report PLIK.xml --json\n"
                     "\n"
                     "Raport pliku JPK_WB do czytania i wydruku: nagłówek, podmiot i rachunek, podsumowanie\n"
                     "miesięcy i całego okresu, sumy kontrolne pliku obok obliczonych, wykres salda na koniec\n"
                     "dnia, ustalenia kontroli zgodności i tabela operacji.\n"
                     "\n"
                     "Opcje:\n"
                     "  -o, --output PLIK    plik PDF raportu (zastępowany w całości dopiero po zapisaniu);\n"
                     "                       \"-\": na standardowe wyjście\n"
                     "  --bez-pozycji        raport bez tabeli operacji\n"
                     "  --podpisy            miejsce na podpisy: Sporządził, Sprawdził, Data\n"
                     "  --json               podsumowanie jako dokument JSON na standardowym wyjściu, bez pliku PDF\n"
                     "  --yes                odpowiedź Tak na każde pytanie (np. o zastąpienie pliku PDF)\n"
                     "  --quiet              bez komunikatów, które tylko informują\n"
                     "  --progress, --no-progress\n"
                     "                       postęp na standardowym wyjściu błędów\n"
                     "PLIK.xml \"-\": plik JPK_WB ze standardowego wejścia.\n"
                     "\n"
                     "Kod wyjścia: 0 raport gotowy (także gdy kontrola zgodności coś znalazła: ustalenia są\n"
                     "w raporcie), 1 wystąpił błąd, 2 błędne wywołanie.\n";

// Options of one report run: the shared file-command options, the PDF target, and two switches
// that only affect the PDF.
struct ReportOptions {
    FileCommandOptions file;
    // Holds the PDF path, or "-" for standard output; it stays empty when -o is not given, which
    // ParseReport accepts only together with --json.
    QString output;
    // Cleared by --bez-pozycji, which leaves the table of operations out of the PDF.
    bool operations = true;
    bool signatures = false;
};

// Returns nullopt on any usage error; the checks made here print their message through usage
// before returning.
std::optional<ReportOptions> ParseReport(const QStringList& args) {
    ReportOptions options;
    // ParseFileCommand calls this with the argument at index i. It returns Taken when it consumes
    // the argument, Wrong when it sets error, and NotOwn to leave the argument to the shared
    // parser.
    const auto own = [&options](const QStringList& args, qsizetype& i, QString& error) {
        const QString& arg = args[i];
        if (arg == QLatin1String("-o") || arg == QLatin1String("--output")) {
            // A trailing -o has no value: for args {"f.xml", "-o"}, i is 1 and the size is 2, so
            // the option is Wrong.
            if (i + 1 >= args.size()) {
                error = QStringLiteral("brak wartości opcji %1").arg(arg);
                return OwnOption::Wrong;
            }
            // The pre-increment moves i onto the value, so the shared parser does not take the PDF
            // name for the input file; a repeated -o overwrites the earlier one.
            options.output = args[++i];
            return OwnOption::Taken;
        }
        if (arg == QLatin1String("--bez-pozycji")) {
            options.operations = false;
            return OwnOption::Taken;
        }
        if (arg == QLatin1String("--podpisy")) {
            options.signatures = true;
            return OwnOption::Taken;
        }
        return OwnOption::NotOwn;
    };
    std::optional<FileCommandOptions> file =
        ParseFileCommand("report", args, own, QStringLiteral("podaj plik JPK_WB, którego raport ma powstać"));
    if (!file)
        return std::nullopt;
    options.file = *file;
    // Prints "jpkwb-cli report: " followed by the text, and yields nullopt, so each rule below is
    // one line.
    const auto usage = [](const QString& text) -> std::optional<ReportOptions> {
        PrintError(QStringLiteral("jpkwb-cli report: %1\n").arg(text));
        return std::nullopt;
    };
    // Exactly one output must be chosen, --json or -o; the PDF-only switches count as given only
    // when they differ from their defaults.
    if (options.file.json && !options.output.isEmpty())
        return usage(QStringLiteral("--json wypisuje podsumowanie zamiast pliku PDF; nie podawaj -o"));
    if (!options.file.json && options.output.isEmpty())
        return usage(QStringLiteral("podaj plik PDF raportu (-o RAPORT.pdf) albo --json"));
    if (options.file.json && !options.operations)
        return usage(QStringLiteral("--bez-pozycji dotyczy pliku PDF, nie --json"));
    if (options.file.json && options.signatures)
        return usage(QStringLiteral("--podpisy dotyczy pliku PDF, nie --json"));
    return options;
}

// The value decimalCents gives is written raw, unquoted, as a JSON number; a missing amount
// becomes null.
void Amount(JsonWriter& out, const std::optional<qint64>& cents) {
    if (cents)
        out.raw(decimalCents(*cents).toLatin1().constData());
    else
        out.null();
}

// The test with contains tells an absent item, written as null, apart from one present with empty
// text, written as "".
void Text(JsonWriter& out, const ReportModel& model, const char* item) {
    const QString name = QLatin1String(item);
    if (model.items.contains(name))
        out.string(model.items.value(name));
    else
        out.null();
}

// Every listed name gets a key in the given order, even when the model lacks it, so the object has
// the same keys for every file.
void Items(JsonWriter& out, const ReportModel& model, std::initializer_list<const char*> items) {
    out.raw("{");
    bool first = true;
    for (const char* item : items) {
        out.raw(first ? "" : ", ").key(item);
        Text(out, model, item);
        first = false;
    }
    out.raw("}");
}

// Writes members into an object the caller has already opened and closes afterwards; there is no
// leading comma and no brace.
void Summary(JsonWriter& out, const ReportSummary& s) {
    out.key("operations").integer(s.operations);
    out.raw(", ").key("credits");
    Amount(out, s.credits);
    out.raw(", ").key("debits");
    Amount(out, s.debits);
    out.raw(", ").key("openingBalance");
    Amount(out, s.openingBalance);
    out.raw(", ").key("closingBalance");
    Amount(out, s.closingBalance);
    out.raw(", ").key("largestCredit");
    Amount(out, s.largestCredit);
    out.raw(", ").key("largestDebit");
    Amount(out, s.largestDebit);
    out.raw(", ").key("uncounted").integer(s.uncounted);
}

// Writes the value stored in the file next to the value computed from the operations; amount
// selects the cents format, and false writes plain integers for counts.
void Control(JsonWriter& out, const char* name, const std::optional<qint64>& inFile,
             const std::optional<qint64>& computed, bool amount) {
    out.key(name).raw("{").key("file");
    if (amount)
        Amount(out, inFile);
    else if (inFile)
        out.integer(*inFile);
    else
        out.null();
    out.raw(", ").key("computed");
    if (amount)
        Amount(out, computed);
    else if (computed)
        out.integer(*computed);
    else
        out.null();
    out.raw("}");
}

// The summary model as one JSON document, with the findings and the messages as `check` has them.
void PrintReportJson(const ReportModel& m, const CliUi& ui) {
    // The layout is written by hand: each top-level member starts after ",\n  ", while nested
    // objects stay on one line.
    JsonWriter out(stdout);
    out.raw("{\n  ").key("file").string(m.title);
    out.raw(",\n  ").key("complete").boolean(m.complete);
    out.raw(",\n  ").key("header");
    Items(out, m,
          {"KodFormularza", "kodSystemowy", "wersjaSchemy", "WariantFormularza", "CelZlozenia", "DataWytworzeniaJPK",
           "DataOd", "DataDo", "DomyslnyKodWaluty", "KodUrzedu"});
    out.raw(",\n  ").key("subject");
    Items(out, m,
          {"NIP", "REGON", "PelnaNazwa", "KodKraju", "Wojewodztwo", "Powiat", "Gmina", "Ulica", "NrDomu", "NrLokalu",
           "Miejscowosc", "KodPocztowy", "Poczta"});
    out.raw(",\n  ").key("account").raw("{").key("NumerRachunku");
    Text(out, m, "NumerRachunku");
    out.raw(", ").key("SaldoPoczatkowe");
    Amount(out, m.openingBalance);
    out.raw(", ").key("SaldoKoncowe");
    Amount(out, m.closingBalance);
    out.raw("}");
    out.raw(",\n  ").key("months").raw("[");
    for (size_t i = 0; i < m.months.size(); ++i) {
        const ReportMonth& month = m.months[i];
        out.raw(i ? ",\n    {" : "\n    {").key("month");
        // A year of 0 is written as null rather than formatted; otherwise year 2024 and month 3
        // give "2024-03".
        if (month.year == 0)
            out.null();
        else
            out.string(QStringLiteral("%1-%2")
                           .arg(month.year, 4, 10, QLatin1Char('0'))
                           .arg(month.month, 2, 10, QLatin1Char('0')));
        out.raw(", ");
        Summary(out, month.summary);
        out.raw("}");
    }
    // An empty list closes as "[]" on the same line; a non-empty one puts its closing bracket on
    // its own line.
    out.raw(m.months.empty() ? "]" : "\n  ]");
    out.raw(",\n  ").key("total").raw("{");
    Summary(out, m.total);
    out.raw("}");
    out.raw(",\n  ").key("controls").raw("{");
    // Row counts are integers, so amount is false here. The closing balance is compared with
    // computedClosingBalance, not with a member of total.
    Control(out, "LiczbaWierszy", m.controlRowCount, m.total.operations, false);
    out.raw(", ");
    Control(out, "SumaObciazen", m.controlDebits, m.total.debits, true);
    out.raw(", ");
    Control(out, "SumaUznan", m.controlCredits, m.total.credits, true);
    out.raw(", ");
    Control(out, "SaldoKoncowe", m.closingBalance, m.computedClosingBalance(), true);
    out.raw("}");
    out.raw(",\n  ").key("balances").raw("[");
    for (size_t i = 0; i < m.balances.size(); ++i) {
        const ReportBalancePoint& p = m.balances[i];
        out.raw(i ? ", {" : "{").key("from").string(dayText(p.firstDay));
        out.raw(", ").key("to").string(dayText(p.lastDay));
        out.raw(", ").key("balance");
        Amount(out, p.balance);
        out.raw("}");
    }
    out.raw("],\n  ");
    WriteFindings(out, m.checks.findings);
    out.raw(",\n  ");
    WriteMessages(out, ui);
    out.raw("\n}\n");
}

// Progress goes to standard error when --progress or --no-progress says so, and otherwise only
// when standard error is a terminal.
int RunReport(const ReportOptions& options) {
    CliUi ui(options.file.yes, options.file.progress.value_or(StandardErrorIsTerminal()));
    ui.setQuiet(options.file.quiet);
    const ReportSource source = jpkFileReportSource(options.file.fileName);
    if (options.file.json) {
        // The JSON branch reads only the summary, with no Workspace and no renderer, so nothing is
        // painted.
        const std::optional<ReportModel> model = readReportSummary(ui, source);
        if (!model) {
            // Still one document, with the messages that say why.
            JsonWriter out(stdout);
            out.raw("{\n  ");
            WriteMessages(out, ui);
            out.raw("\n}\n");
            return kExitFailed;
        }
        PrintReportJson(*model, ui);
        // Findings of the consistency check do not fail the run; only an error recorded in ui
        // does.
        return ui.hasError() ? kExitFailed : kExitOk;
    }
    // The report never takes the place of the file it reports on.
    const QFileInfo input(options.file.fileName);
    const QFileInfo target(options.output);
    // canonicalFilePath is empty for a file that does not exist, so the test needs
    // target.exists(). Comparing canonical paths also catches the same file reached through
    // another name or a link.
    if (options.output != QLatin1String("-") && target.exists() &&
        target.canonicalFilePath() == input.canonicalFilePath()) {
        ui.error(QStringLiteral("Nie zapisano raportu: \"%1\" to plik JPK, z którego powstaje raport; podaj inną "
                                "nazwę pliku PDF")
                     .arg(options.output));
        return kExitFailed;
    }
    // "-o -": the report is painted aside, then written to standard output.
    const bool toStandardOutput = options.output == QLatin1String("-");
    // aside must live until the PDF has been read back below; the directory is removed with its
    // contents when the function returns.
    QTemporaryDir aside;
    const QString output = toStandardOutput ? aside.filePath(QStringLiteral("raport.pdf")) : options.output;
    Workspace workspace;
    std::optional<PdfReportRenderer> renderer;
    // If the renderer cannot be constructed, the run ends before the JPK file is read.
    try {
        renderer.emplace(output, ReportPaintOptions{options.operations, options.signatures});
    } catch (const Error& e) {
        ui.error(QStringLiteral("Błąd raportu\r") + e.message());
        return kExitFailed;
    }
    // makeFileReport reads the source and paints through the renderer; any outcome other than Done
    // returns kExitFailed with no further message here.
    const ReportOutcome outcome = makeFileReport(workspace, ui, source, *renderer);
    if (outcome.kind != ReportOutcome::Kind::Done)
        return kExitFailed;
    // The PDF bytes are written with fwrite, not PrintOut, because they are binary. The fflush
    // sends them out before the function returns.
    if (toStandardOutput) {
        QFile pdf(output);
        if (!pdf.open(QIODevice::ReadOnly)) {
            ui.error(QStringLiteral("Błąd raportu\r") + pdf.errorString());
            return kExitFailed;
        }
        const QByteArray bytes = pdf.readAll();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        std::fflush(stdout);
        return ui.hasError() ? kExitFailed : kExitOk;
    }
    // On success, the path of the written PDF is printed on standard output.
    PrintOut(options.output + u'\n');
    return ui.hasError() ? kExitFailed : kExitOk;
}

} // namespace

// argv[0] is the program and argv[1] is the command word "report", so the arguments start at index
// 2.
int RunReportProgram(int argc, char** argv) {
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const bool help = args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
    // Help wins over all other arguments, even invalid ones, because ParseReport is not run when
    // help is asked for.
    const std::optional<ReportOptions> options = help ? std::nullopt : ParseReport(args);
    // The summary alone paints nothing: no display, no fonts.
    std::unique_ptr<QCoreApplication> app;
    // Help, usage errors and --json all take the QCoreApplication branch, because they paint
    // nothing.
    if (options && !options->file.json) {
        // A report needs fonts and a painter, never a window: the offscreen platform serves on a
        // machine without a display, and a display named but out of reach cannot stop the report.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt's notes while it starts (a server has no runtime folder of a desktop session) are no
        // message of the report; what stops Qt is still told.
        static QtMessageHandler previous = nullptr;
        // previous is static because a capturing lambda cannot convert to the QtMessageHandler
        // function pointer; the handler reaches it without a capture. Only critical and fatal
        // messages are passed on.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                previous(type, context, text);
        });
        app = std::make_unique<QGuiApplication>(argc, argv);
        // The earlier handler is restored right after construction, so only the notes Qt prints
        // while it starts are filtered.
        qInstallMessageHandler(previous);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("jpkwb"));
    QCoreApplication::setApplicationVersion(QStringLiteral(JPKWB_VERSION));
    if (help) {
        PrintOut(QString::fromUtf8(kHelp));
        return kExitOk;
    }
    // Help is checked first because help also leaves options empty; an empty options here means a
    // usage error.
    if (!options)
        return kExitUsage;
    return RunReport(*options);
}

} // namespace jpkwb::cli
