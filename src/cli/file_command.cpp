/*
 * Parses the command line of the one-file commands in two passes: first "--config=F", "--cnf=N"
 * and "--output=V" are split into two arguments, then each argument is offered to the command's
 * own reader before the common options. The single file must exist and be readable; "-" is first
 * copied from standard input into a temporary file kept alive by the returned options, and
 * fileName then names that copy while givenName keeps "-".
 */
#include "file_command.h"

#include "cli_ui.h"
#include "common/file_io.h"

#include <QFile>
#include <QFileInfo>

namespace jpkwb::cli {

std::optional<FileCommandOptions> ParseFileCommand(const char* command, const QStringList& givenArgs,
                                                   const OwnOptionReader& own, const QString& missingFile) {
    const auto usage = [command](const QString& text) -> std::optional<FileCommandOptions> {
        PrintError(QStringLiteral("jpkwb-cli %1: %2\n").arg(QLatin1String(command), text));
        return std::nullopt;
    };
    FileCommandOptions options;
    // "--option=value" as two arguments, for the options that take a value.
    QStringList args;
    bool onlyFiles = false;
    for (const QString& arg : givenArgs) {
        const qsizetype eq = arg.indexOf(u'=');
        // Once "--" has been seen no later argument is split, so an argument such as "--output=x"
        // after it stays whole.
        onlyFiles = onlyFiles || arg == QLatin1String("--");
        // eq > 2 needs at least one character between "--" and "=": "--output=a.xml" becomes
        // "--output" and "a.xml".
        if (!onlyFiles && arg.startsWith(QLatin1String("--")) && eq > 2 &&
            QStringList{QStringLiteral("--config"), QStringLiteral("--cnf"), QStringLiteral("--output")}.contains(
                arg.left(eq))) {
            args << arg.left(eq) << arg.mid(eq + 1);
            continue;
        }
        args << arg;
    }
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (own) {
            QString error;
            // The reader may move i past its own value; Taken skips the common checks for that
            // argument.
            const OwnOption read = own(args, i, error);
            if (read == OwnOption::Wrong)
                return usage(error);
            if (read == OwnOption::Taken)
                continue;
        }
        if (arg == QLatin1String("--json")) {
            options.json = true;
        } else if (arg == QLatin1String("--yes")) {
            options.yes = true;
        } else if (arg == QLatin1String("--quiet")) {
            options.quiet = true;
        } else if (arg == QLatin1String("--progress") || arg == QLatin1String("--no-progress")) {
            // Of several --progress and --no-progress the last one wins; when neither is given
            // progress stays empty for the caller to decide.
            options.progress = arg == QLatin1String("--progress");
        } else if (arg == QLatin1String("--no-config")) {
            // No settings are read; accepted so that scripts can pass their usual options.
        } else if (arg == QLatin1String("-c") || arg == QLatin1String("--config") || arg == QLatin1String("--cnf")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("brak wartości opcji %1").arg(arg));
            const QString value = args[++i];
            if (arg != QLatin1String("--cnf") && !QFileInfo(value).isFile())
                return usage(QStringLiteral("brak pliku ustawień \"%1\"").arg(value));
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            return usage(QStringLiteral("nieznana opcja \"%1\"").arg(arg));
        } else if (options.fileName.isEmpty()) {
            options.fileName = arg;
        } else {
            return usage(QStringLiteral("podaj jeden plik XML (nadmiarowy argument \"%1\")").arg(arg));
        }
    }
    if (options.fileName.isEmpty())
        return usage(missingFile.isEmpty() ? QStringLiteral("podaj plik XML do sprawdzenia") : missingFile);
    options.givenName = options.fileName;
    if (options.fileName == QLatin1String("-")) {
        options.standardInput = std::make_shared<QTemporaryFile>();
        QFile in;
        if (!options.standardInput->open() || !in.open(stdin, QIODevice::ReadOnly))
            return usage(QStringLiteral("nie można odczytać standardowego wejścia"));
        // Standard input is copied in reads of up to 1 MiB until its end, then flushed so that the
        // checks below see all of it.
        while (!in.atEnd())
            options.standardInput->write(in.read(1 << 20));
        options.standardInput->flush();
        options.fileName = options.standardInput->fileName();
    }
    // The window's file dialog accepts only a file that exists; what stands there instead is named.
    const QFileInfo info(options.fileName);
    // A symbolic link whose target is missing passes here, so the readability check below can name
    // why it cannot be read.
    if (!info.exists() && !info.isSymLink())
        return usage(QStringLiteral("brak pliku \"%1\"").arg(options.fileName));
    if (const QString reason = NotReadableFileReason(options.fileName); !reason.isEmpty())
        return usage(QStringLiteral("nie można odczytać \"%1\": %2").arg(options.fileName, reason));
    return options;
}

} // namespace jpkwb::cli
