// jpkwb-cli validate FILE.xml: "Weryfikuj gotowy JPK-VAT(2).XML" on FILE.xml.
#include "app/actions.h"
#include "cli_output.h"
#include "cli_session.h"
#include "cli_ui.h"
#include "json_writer.h"

#include <QFileInfo>

namespace jpkwb::cli {

namespace {

int Usage(const QString& text) {
    PrintError(QStringLiteral("jpkwb-cli validate: %1\n").arg(text));
    return kExitUsage;
}

} // namespace

int RunValidate(const QStringList& args) {
    bool json = false;
    bool yes = false;
    std::optional<bool> progress;
    QString fileName;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--json")) {
            json = true;
        } else if (arg == QLatin1String("--yes")) {
            yes = true;
        } else if (arg == QLatin1String("--progress") || arg == QLatin1String("--no-progress")) {
            progress = arg == QLatin1String("--progress");
        } else if (arg == QLatin1String("--no-config")) {
            // The validator reads no settings; accepted so that scripts can pass their usual options.
        } else if (arg == QLatin1String("-c") || arg == QLatin1String("--config") || arg == QLatin1String("--cnf")) {
            if (i + 1 >= args.size())
                return Usage(QStringLiteral("brak wartości opcji %1").arg(arg));
            const QString value = args[++i];
            if (arg != QLatin1String("--cnf") && !QFileInfo(value).isFile())
                return Usage(QStringLiteral("brak pliku ustawień \"%1\"").arg(value));
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            return Usage(QStringLiteral("nieznana opcja \"%1\"").arg(arg));
        } else if (fileName.isEmpty()) {
            fileName = arg;
        } else {
            return Usage(QStringLiteral("podaj jeden plik XML (nadmiarowy argument \"%1\")").arg(arg));
        }
    }
    if (fileName.isEmpty())
        return Usage(QStringLiteral("podaj plik XML do sprawdzenia"));
    // The window's file dialog accepts only a file that exists.
    if (!QFileInfo(fileName).isFile())
        return Usage(QStringLiteral("brak pliku \"%1\"").arg(fileName));

    CliUi ui(yes, progress.value_or(StandardErrorIsTerminal()));
    const bool valid = verifyJpkFile(ui, fileName);
    if (json) {
        JsonWriter out(stdout);
        out.raw("{\n  ");
        WriteMessages(out, ui);
        out.raw(",\n  ").key("valid").boolean(valid).raw("\n}\n");
    }
    return valid && !ui.hasError() ? kExitOk : kExitFailed;
}

} // namespace jpkwb::cli
