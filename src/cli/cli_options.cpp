/*
 * Turns the arguments after a command's name into one Options value, or into the text of the first
 * error it meets, at which point reading stops. Arguments are read from left to right. The loop
 * and the takeValue lambda share one index, and takeValue consumes either the inline part of
 * "--option=value" or the next argument. Non-option arguments, a lone "-" and everything after
 * "--" become Input actions. File and action options are added to options.actions in command-line
 * order. Checks that span several options, such as a single settings source and --od not being
 * later than --do, are made here as well.
 */
#include "cli_options.h"

namespace jpkwb::cli {

namespace {

// "NAME=VALUE" split at the first "="; nothing without one or with an empty name.
std::optional<std::pair<QString, QString>> SplitAssignment(const QString& text) {
    const qsizetype eq = text.indexOf(u'=');
    // An eq of 0 means an empty name and -1 means there is no '='. Both are refused, so "=x" and
    // "abc" give nothing, while "a=" gives ("a", "").
    if (eq <= 0)
        return std::nullopt;
    // Only the first '=' splits, so "K=a=b" gives ("K", "a=b").
    return std::make_pair(text.left(eq), text.mid(eq + 1));
}

// "2024-03-31", also a day that does not exist ("2024-02-30"), which the date check then refuses.
bool LooksLikeDate(const QString& text) {
    // Only the shape is checked: ten characters, with '-' at positions 4 and 7.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return false;
    // These are the eight digit positions; the two dashes are skipped.
    for (qsizetype k : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[k] < u'0' || text[k] > u'9')
            return false;
    return true;
}

// The options that take a value, the only ones that "--option=value" may name.
bool TakesValue(const QString& option) {
    // Flags such as --yes, --json and --check are not listed, so "--yes=1" is refused. -c and -o
    // do not start with "--", so they never reach this check.
    static const QStringList kWithValue{QStringLiteral("--config"),      QStringLiteral("--cnf"),
                                        QStringLiteral("--set"),         QStringLiteral("--table"),
                                        QStringLiteral("--save-table"),  QStringLiteral("--save-config"),
                                        QStringLiteral("--header-file"), QStringLiteral("--rows-file"),
                                        QStringLiteral("--jpk"),         QStringLiteral("--bank-file"),
                                        QStringLiteral("--od"),          QStringLiteral("--do"),
                                        QStringLiteral("--header"),      QStringLiteral("--client-timeout"),
                                        QStringLiteral("--rachunek"),    QStringLiteral("--output")};
    return kWithValue.contains(option);
}

} // namespace

// The first error ends the reading, so a partly filled Options is never returned.
std::variant<Options, QString> ParseOptions(Command command, const QStringList& args) {
    Options options;
    options.command = command;
    // The first of -c, --config, --cnf or --no-config sets this flag. Any second one is an error,
    // even the same option given twice.
    bool configGiven = false;
    // This is set by "--". From then on every argument is an Input file, even one that starts with
    // '-'.
    bool onlyFiles = false;
    // takeValue moves i past a value it consumes, so the loop's ++i then goes to the argument
    // after that value.
    qsizetype i = 0;

    // "--option=value": the value given in the argument itself.
    std::optional<QString> inlineValue;
    // Uses the inline value first and then clears it, so it serves only once. Otherwise it takes
    // the next argument whatever it looks like, so "--set --yes" takes "--yes" as the value. It
    // returns false only when no arguments are left.
    auto takeValue = [&](QString& value) -> bool {
        if (inlineValue) {
            value = *inlineValue;
            inlineValue.reset();
            return true;
        }
        if (i + 1 >= args.size())
            return false;
        value = args[++i];
        return true;
    };
    // Checks NAME=FILE for --table and --save-table. NAME must be known to tableKindByName and
    // FILE must not be empty. On failure the error text is filled in for the caller.
    auto tableFile = [&](const QString& option, const QString& text, TableFile& out, QString& error) -> bool {
        const auto assignment = SplitAssignment(text);
        const auto id = assignment ? tableKindByName(assignment->first) : std::nullopt;
        if (!assignment || !id) {
            error = QStringLiteral("%1 oczekuje NAG=PLIK, WB=PLIK lub DEF=PLIK, podano \"%2\"").arg(option, text);
            return false;
        }
        if (assignment->second.isEmpty()) {
            error = QStringLiteral("%1: brak nazwy pliku w \"%2\"").arg(option, text);
            return false;
        }
        out = {*id, assignment->second};
        return true;
    };

    // For load, args[0] is the JPK file. A lone "-" counts as a file, but any longer text starting
    // with '-' is taken as an option and refused. The loop then starts at the second argument.
    if (command == Command::Load) {
        if (args.isEmpty() || (args[0].startsWith(u'-') && args[0].size() > 1))
            return QStringLiteral("podaj plik JPK_WB (XML) jako pierwszy argument");
        options.actions.append({Action::Jpk, args[0], {}, {}, {}});
        i = 1;
    }

    for (; i < args.size(); ++i) {
        QString arg = args[i];
        // A lone "-" is a file name, not an option.
        if (onlyFiles || !arg.startsWith(u'-') || arg == QLatin1String("-")) {
            options.actions.append({Action::Input, arg, {}, {}, {}});
            continue;
        }
        if (arg == QLatin1String("--")) {
            onlyFiles = true;
            continue;
        }
        // Cleared for each option, so a value given inline to an earlier option cannot carry over
        // to this one.
        inlineValue.reset();
        // eq > 2 needs at least one character between "--" and '=', so "--=x" stays whole and ends
        // as an unknown option. For example, "--set=A=1" becomes arg "--set" with the inline value
        // "A=1".
        if (const qsizetype eq = arg.indexOf(u'='); arg.startsWith(QLatin1String("--")) && eq > 2) {
            inlineValue = arg.mid(eq + 1);
            arg = arg.left(eq);
            if (!TakesValue(arg))
                return QStringLiteral("opcja %1 nie przyjmuje wartości").arg(arg);
        }
        QString value;
        if (arg == QLatin1String("-c") || arg == QLatin1String("--config") || arg == QLatin1String("--cnf") ||
            arg == QLatin1String("--no-config")) {
            if (configGiven)
                return QStringLiteral("tylko jedna z opcji -c/--config, --cnf, --no-config");
            configGiven = true;
            if (arg == QLatin1String("--no-config")) {
                options.config = Options::Config::None;
                continue;
            }
            if (!takeValue(value))
                return QStringLiteral("brak wartości opcji %1").arg(arg);
            // -c and --config both name a file; the value of --cnf is kept as a name.
            options.config = arg == QLatin1String("--cnf") ? Options::Config::Cnf : Options::Config::File;
            options.configValue = value;
        } else if (arg == QLatin1String("--set")) {
            if (!takeValue(value))
                return QStringLiteral("brak wartości opcji --set");
            // A value with no '=', or starting with '=', is refused. "KEY=" is kept with an empty
            // value.
            const auto assignment = SplitAssignment(value);
            if (!assignment)
                return QStringLiteral("--set oczekuje KLUCZ=WARTOŚĆ, podano \"%1\"").arg(value);
            options.sets.append(*assignment);
        } else if (arg == QLatin1String("--table") || arg == QLatin1String("--save-table")) {
            if (!takeValue(value))
                return QStringLiteral("brak wartości opcji %1").arg(arg);
            TableFile table{};
            QString error;
            if (!tableFile(arg, value, table, error))
                return error;
            (arg == QLatin1String("--table") ? options.tables : options.saveTables).append(table);
        } else if (arg == QLatin1String("--save-config")) {
            if (!takeValue(value))
                return QStringLiteral("brak wartości opcji --save-config");
            options.saveConfig = value;
        } else if (arg == QLatin1String("--header-file") || arg == QLatin1String("--rows-file") ||
                   arg == QLatin1String("--jpk") || arg == QLatin1String("--bank-file")) {
            if (!takeValue(value))
                return QStringLiteral("brak wartości opcji %1").arg(arg);
            // These four options differ only in the kind of action they add; each keeps its value
            // as the action's file.
            const Action::Kind kind = arg == QLatin1String("--header-file") ? Action::HeaderFile
                                      : arg == QLatin1String("--rows-file") ? Action::RowsFile
                                      : arg == QLatin1String("--jpk")       ? Action::Jpk
                                                                            : Action::BankFile;
            options.actions.append({kind, value, {}, {}, {}});
        } else if (arg == QLatin1String("--client-app")) {
            // Takes no value. "--client-app=x" was already refused, because the option is not in
            // TakesValue.
            options.actions.append({Action::ClientApp, {}, {}, {}, {}});
        } else if (arg == QLatin1String("--od") ||
                   (arg == QLatin1String("--do") &&
                    (inlineValue ? LooksLikeDate(*inlineValue) : i + 1 < args.size() && LooksLikeDate(args[i + 1])))) {
            // --do with a date ends the period; with a word it is an action.
            if (!takeValue(value))
                return QStringLiteral("brak wartości opcji %1").arg(arg);
            // "--do 2024-03-31" sets periodTo here, while "--do X" goes to the action branch
            // below. If --od or --do is given again, the later value replaces the earlier one.
            DateValue date = kNoDate;
            if (!TextToDateValue(value, date))
                return QStringLiteral("%1: data w postaci rrrr-mm-dd, podano \"%2\"").arg(arg, value);
            (arg == QLatin1String("--od") ? options.periodFrom : options.periodTo) = date;
        } else if (arg == QLatin1String("--do")) {
            if (!takeValue(value))
                return QStringLiteral("brak wartości opcji --do");
            // Any --do value that does not look like a date is parsed as an action, and
            // ParseDoAction supplies the error text.
            QString error;
            const std::optional<DoAction> action = ParseDoAction(value, &error);
            if (!action)
                return error;
            // The action's text goes into name and the parsed action into doAction; file and value
            // stay empty.
            options.actions.append({Action::Do, {}, value, {}, action});
        } else if (arg == QLatin1String("--header")) {
            if (!takeValue(value))
                return QStringLiteral("brak wartości opcji --header");
            // Splits at the first '=', so the value may contain '=' or be empty, but the name may
            // not be empty.
            const auto assignment = SplitAssignment(value);
            if (!assignment)
                return QStringLiteral("--header oczekuje NAZWA=WARTOŚĆ, podano \"%1\"").arg(value);
            options.actions.append({Action::Header, {}, assignment->first, assignment->second, {}});
        } else if (arg == QLatin1String("--yes")) {
            options.yes = true;
        } else if (arg == QLatin1String("--accept-loss")) {
            options.acceptLoss = true;
        } else if (arg == QLatin1String("--accept-gaps")) {
            options.acceptGaps = true;
        } else if (arg == QLatin1String("--quiet")) {
            options.quiet = true;
        } else if (arg == QLatin1String("--rachunek")) {
            // A value of only spaces is refused, but an accepted value is stored untrimmed.
            if (!takeValue(value) || value.trimmed().isEmpty())
                return QStringLiteral("brak wartości opcji --rachunek");
            options.accounts << value;
        } else if (arg == QLatin1String("--client-timeout")) {
            if (!takeValue(value))
                return QStringLiteral("brak wartości opcji --client-timeout");
            bool ok = false;
            const int seconds = value.toInt(&ok);
            // Text that is not a whole number, such as "1.5" or "10s", fails toInt. Zero and
            // negative numbers are refused too.
            if (!ok || seconds <= 0)
                return QStringLiteral("--client-timeout oczekuje liczby sekund większej od 0, podano \"%1\"")
                    .arg(value);
            options.clientTimeout = seconds;
        } else if (arg == QLatin1String("--json")) {
            options.json = true;
        } else if (arg == QLatin1String("--progress") || arg == QLatin1String("--no-progress")) {
            // The last of --progress and --no-progress wins. With neither, progress stays unset
            // and the caller decides.
            options.progress = arg == QLatin1String("--progress");
        } else if (arg == QLatin1String("--check")) {
            options.check = true;
        } else if (arg == QLatin1String("-o") || arg == QLatin1String("--output") ||
                   arg == QLatin1String("--validate")) {
            // Preview and load refuse these three options before any value is read.
            if (command != Command::Convert)
                return QStringLiteral("opcja %1 należy do polecenia convert").arg(arg);
            if (arg == QLatin1String("--validate")) {
                options.validate = true;
                continue;
            }
            if (!takeValue(value))
                return QStringLiteral("brak wartości opcji %1").arg(arg);
            // An empty name, such as from "--output=", is refused.
            if (value.isEmpty())
                return QStringLiteral("-o: pusta nazwa pliku");
            options.output = value;
        } else {
            // Any other argument that starts with '-' ends the reading with this error.
            return QStringLiteral("nieznana opcja \"%1\"").arg(arg);
        }
    }
    // Checked only after all arguments are read, so the order of --od and --do does not matter,
    // and an open end (kNoDate) is never compared. For example, --od 2024-03-31 --do 2024-03-01 is
    // refused.
    if (options.periodFrom != kNoDate && options.periodTo != kNoDate && options.periodFrom > options.periodTo)
        return QStringLiteral("--od %1 jest późniejsza niż --do %2")
            .arg(DateToText(options.periodFrom), DateToText(options.periodTo));
    return options;
}

} // namespace jpkwb::cli
