// jpkwb-cli wizard FILE -o SETTINGS.ini: the column wizard without a window. It proposes the layout
// of a CSV file, takes the user's corrections (--column), shows the rows the layout gives and writes
// the settings file that imports it.
#include "app/csv_wizard.h"
#include "cli_options.h"
#include "cli_session.h"
#include "cli_ui.h"
#include "common/error.h"
#include "common/file_io.h"
#include "file_command.h"

namespace jpkwb::cli {

namespace {

// Number of rows the trial import shows; the heading above them still reports the full row count
// of the preview.
constexpr int kPreviewRows = 10;

// Maps dateLayout values 0 to 3 to their pattern names; any other value, such as -1, shows "?".
QString dateLayoutName(int item) {
    static const char* const names[] = {"DD-MM-RRRR", "RRRR-MM-DD", "DDMMRRRR", "RRRRMMDD"};
    return item >= 0 && item < 4 ? QString::fromLatin1(names[item]) : QStringLiteral("?");
}

// The proposal as the user reads it.
QString proposalText(const CsvLayout& layout, const QString& fileName) {
    QString out;
    out += QStringLiteral("Plik: %1\n").arg(fileName);
    out += QStringLiteral("Kodowanie: %1\n").arg(EncodingName(layout.encoding));
    out += QStringLiteral("Separator pola: %1\n").arg(csvSeparatorCaption(layout.separator));
    out +=
        QStringLiteral("Pola w cudzysłowach: %1\n").arg(layout.quoted ? QStringLiteral("tak") : QStringLiteral("nie"));
    // startLine and firstRow are zero-based, so they are printed plus one; a startLine of -1 means
    // no line comes before the data.
    if (layout.startLine < 0)
        out += QStringLiteral("Wiersz przed danymi: brak (dane od pierwszego wiersza)\n");
    else
        out += QStringLiteral("%1: %2 „%3”\n")
                   .arg(layout.titled ? QStringLiteral("Wiersz tytułów") : QStringLiteral("Wiersz przed danymi"))
                   .arg(layout.startLine + 1)
                   .arg(layout.startMarker);
    // An endLine of -1 means the data runs to the end of the file. Otherwise endLine is printed
    // without the plus one, as the last data row before the line with the end marker.
    out += layout.endLine < 0 ? QStringLiteral("Wiersze danych: od %1 do końca pliku\n").arg(layout.firstRow + 1)
                              : QStringLiteral("Wiersze danych: od %1 do %2, koniec przed wierszem „%3”\n")
                                    .arg(layout.firstRow + 1)
                                    .arg(layout.endLine)
                                    .arg(layout.endMarker);
    out += QStringLiteral("Format daty: %1\n").arg(dateLayoutName(layout.dateLayout));
    out += QStringLiteral("Separator dziesiętny: %1\n").arg(layout.decimalSign);
    out += QStringLiteral("Kolumny (numer, tytuł, rola):\n");
    // Titles and roles share the index k, so roles must have at least as many entries as titles.
    // The number is right-aligned in 2 characters and the title left-aligned in 30, since a
    // negative width means left alignment.
    for (int k = 0; k < layout.titles.size(); ++k)
        out += QStringLiteral("  %1  %2  %3\n")
                   .arg(k + 1, 2)
                   .arg(layout.titles[k], -30)
                   .arg(columnRoleKey(layout.roles[k]));
    return out;
}

struct WizardOptions {
    FileCommandOptions file;
    // When unset, no settings file is written, and the wizard only shows the proposal and the
    // preview.
    std::optional<QString> output;
    QList<std::pair<QString, QString>> columns; // --column NAME=ROLE, in order
};

std::optional<WizardOptions> ParseWizard(const QStringList& args) {
    WizardOptions options;
    // value accepts both the NAME=VALUE form and the NAME VALUE form. It returns true once the
    // argument is recognised, even when the value is missing and error is set, so every caller
    // checks error before it uses text.
    const auto own = [&options](const QStringList& args, qsizetype& i, QString& error) {
        const QString& arg = args[i];
        auto value = [&](const QString& name, QString& out) {
            if (arg.startsWith(name + u'=')) {
                out = arg.mid(name.size() + 1);
                return true;
            }
            if (arg != name)
                return false;
            if (i + 1 >= args.size()) {
                error = QStringLiteral("brak wartości opcji %1").arg(name);
                return true;
            }
            out = args[++i];
            return true;
        };
        QString text;
        if (value(QStringLiteral("-o"), text) || value(QStringLiteral("--output"), text)) {
            if (!error.isEmpty())
                return OwnOption::Wrong;
            options.output = text;
            return OwnOption::Taken;
        }
        if (value(QStringLiteral("--column"), text) || value(QStringLiteral("--kolumna"), text)) {
            if (!error.isEmpty())
                return OwnOption::Wrong;
            // lastIndexOf lets a column title contain '=': "Kwota=x=ROLE" splits into the name
            // "Kwota=x" and the role "ROLE". An eq of 0 or less rejects both a missing '=' and an
            // empty name such as "=ROLE".
            const qsizetype eq = text.lastIndexOf(u'=');
            if (eq <= 0) {
                error = QStringLiteral("--column oczekuje KOLUMNA=ROLA, podano \"%1\"").arg(text);
                return OwnOption::Wrong;
            }
            // The role is checked while parsing, so RunWizard can dereference columnRoleByName
            // without checking again; the error lists every known role key.
            if (!columnRoleByName(text.mid(eq + 1))) {
                QStringList keys;
                for (ColumnRole role : columnRoles())
                    keys << columnRoleKey(role);
                error =
                    QStringLiteral("--column: nieznana rola \"%1\"; role: %2").arg(text.mid(eq + 1), keys.join(u", "));
                return OwnOption::Wrong;
            }
            // The column name stays unresolved here, because a number or title only means
            // something once the file's layout has been detected.
            options.columns.append({text.left(eq), text.mid(eq + 1)});
            return OwnOption::Taken;
        }
        return OwnOption::NotOwn;
    };
    std::optional<FileCommandOptions> file =
        ParseFileCommand("wizard", args, own, QStringLiteral("podaj plik CSV, którego układ ma rozpoznać kreator"));
    if (!file)
        return std::nullopt;
    options.file = *file;
    return options;
}

} // namespace

// The role list is built from columnRoles, with each key padded to 22 characters before its
// caption, so the help lists exactly the roles the code knows.
QString WizardHelp() {
    QStringList keys;
    for (ColumnRole role : columnRoles())
        keys << QStringLiteral("  %1%2").arg(columnRoleKey(role), -22).arg(columnRoleCaption(role));
    return QStringLiteral(
               "Użycie: jpkwb-cli wizard PLIK.csv [-o USTAWIENIA.ini] [--column KOLUMNA=ROLA ...]\n"
               "Kreator importu CSV: rozpoznaje kodowanie, separator pola, cudzysłowy, wiersz tytułów, format\n"
               "daty i separator dziesiętny pliku, proponuje rolę każdej kolumny, pokazuje pierwsze wiersze, które\n"
               "z tego wynikają, i zapisuje plik ustawień z tabelą połączeń Wyciągów; potem plik tego układu\n"
               "importuje jpkwb-cli convert -c USTAWIENIA.ini PLIK.csv (w oknie: wczytaj ustawienia i Importuj Dane).\n"
               "\n"
               "Opcje:\n"
               "  -o, --output F       zapisz plik ustawień F (bez tej opcji kreator tylko pokazuje propozycję)\n"
               "  --column KOLUMNA=ROLA\n"
               "                       poprawia rolę kolumny; KOLUMNA to jej numer (od 1) albo tytuł;\n"
               "                       opcja powtarzalna (także --kolumna)\n"
               "\n"
               "Role:\n") +
           keys.join(u'\n') +
           QStringLiteral(
               "\n\nKwota w dwóch kolumnach: role Uznania i Obciazenia (obciążenia ze znakiem minus albo bez).\n"
               "\n"
               "Kod wyjścia: 0 propozycja pokazana (i zapisana), 1 pliku nie rozpoznano, układ nie ma daty\n"
               "albo kwoty, import próbny zgłosił błąd albo nie dał wierszy, plik ustawień nie powstał;\n"
               "2 błędne wywołanie.\n");
}

// The steps run in order: detect the layout, apply the corrections, show the proposal, check the
// roles, run the trial import, write the settings. Each failing step returns before anything is
// written.
int RunWizard(const QStringList& args) {
    const std::optional<WizardOptions> options = ParseWizard(args);
    if (!options)
        return kExitUsage;
    const QString& fileName = options->file.fileName;
    CsvLayout layout;
    try {
        layout = detectCsvLayout(ReadWholeFile(fileName));
    } catch (const Error& e) {
        PrintError(QStringLiteral("Kreator importu CSV: %1\n\n").arg(e.message()));
        return kExitFailed;
    }
    // Corrections apply in the order given, so a later --column for the same column wins. An
    // unknown column gives the usage exit code 2, not a failure.
    for (const auto& [name, roleName] : options->columns) {
        const int column = layout.columnByName(name);
        if (column < 0) {
            PrintError(QStringLiteral("jpkwb-cli wizard: --column: plik nie ma kolumny \"%1\"\n").arg(name));
            return kExitUsage;
        }
        layout.setRole(column, *columnRoleByName(roleName));
    }
    PrintOut(proposalText(layout, fileName));

    // The proposal has already been printed, so the user can see which roles still need --column.
    if (const QString missing = layout.missingRoles(); !missing.isEmpty()) {
        PrintError(missing + QStringLiteral("; popraw role opcją --column\n\n"));
        return kExitFailed;
    }
    const CsvPreview preview = previewCsvLayout(layout, fileName, kPreviewRows);
    // Messages may separate their lines with \r\n or a lone \r. The \r\n pairs are replaced first,
    // so each pair becomes one newline rather than two.
    for (const QString& message : preview.messages)
        PrintError(QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n') +
                   QStringLiteral("\n\n"));
    PrintOut(QStringLiteral("Pierwsze wiersze (%1 z %2):\n").arg(preview.rows.size()).arg(preview.rowCount));
    for (const QStringList& row : preview.rows)
        PrintOut(QStringLiteral("  ") + row.join(QStringLiteral(" | ")) + u'\n');
    // Zero rows counts as a failure just as a failed import does, so a layout that reads nothing
    // never produces a settings file.
    if (preview.failed || preview.rowCount == 0) {
        PrintError(QStringLiteral("Import próbny nie wczytał wierszy poprawnie; plik ustawień nie powstał\n\n"));
        return kExitFailed;
    }
    // Without -o, a proposal that passed every check is the whole result.
    if (!options->output)
        return kExitOk;
    try {
        writeCsvLayoutSettings(layout, *options->output);
    } catch (const Error& e) {
        PrintError(e.message() + QStringLiteral("\n\n"));
        return kExitFailed;
    }
    PrintOut(QStringLiteral("Zapisano ustawienia: %1\n").arg(*options->output));
    return kExitOk;
}

} // namespace jpkwb::cli
