// jpkwb-cli validate FILE.xml: "Weryfikuj gotowy JPK-VAT(2).XML" on FILE.xml.
#include "cli_ui.h"
#include "commands.h"

#include "validation/xml_validator.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace jpkwb::cli {

namespace {

// Writes the reason with the command's name in front and gives exit status 2, so a wrong command
// line stops before any file is read.
int Usage(const QString& text) {
    PrintError(QStringLiteral("jpkwb-cli validate: %1\n").arg(text));
    return kExitUsage;
}

} // namespace

int RunValidate(const QStringList& args) {
    bool json = false;
    bool yes = false;
    QString fileName;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--json")) {
            json = true;
        } else if (arg == QLatin1String("--yes")) {
            yes = true;
        } else if (arg == QLatin1String("--no-config")) {
            // The validator reads no settings; accepted so that scripts can pass their usual options.
        } else if (arg == QLatin1String("-c") || arg == QLatin1String("--config") || arg == QLatin1String("--cnf")) {
            // An option that needs a value but ends the list is rejected; otherwise its value is
            // consumed by advancing i. For -c and --config the value must name an existing file,
            // while the --cnf value is taken unchecked.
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

    CliUi ui(yes);
    const bool valid = VerifyJpkFile(fileName, ui);
    if (json) {
        const QJsonObject out{{QStringLiteral("messages"), ui.messagesJson()}, {QStringLiteral("valid"), valid}};
        PrintOut(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Indented)));
    }
    // Exit 0 only when the validator found the file conforming and no error message went through
    // the ui; otherwise 1.
    return valid && !ui.hasError() ? kExitOk : kExitFailed;
}

} // namespace jpkwb::cli
