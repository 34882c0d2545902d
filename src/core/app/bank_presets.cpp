/*
 * Turns the built-in settings files into bank presets and uses them to recognise a bank's CSV
 * export from its first lines. bankPresets reads every .ini in the resource folder once through
 * readBankPreset, which both parses the recognition section and prepares a throwaway workspace to
 * take the preset's import options and tables. recognizeBankExport reads as many first lines as
 * the longest linesLooked of any preset through firstLinesOf, then tests each preset with
 * presetMatches and scores the ones that match. The highest single score wins; a shared top score
 * gives no preset.
 */
#include "app/bank_presets.h"

#include "app/settings_file.h"
#include "app/workspace.h"
#include "common/encoding.h"
#include "common/error.h"
#include "common/number_text.h"
#include "import/block_marker.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace jpkwb {

namespace {

const QString kRecognitionSection = QStringLiteral("Rozpoznawanie");
// The ":/" prefix makes QDir look in the Qt resources compiled into the program, not on disk.
const QString kPresetFolder = QStringLiteral(":/banki");
// What recognition reads of a file: enough for the longest preamble a bank writes.
constexpr qint64 kFirstBytes = 64 * 1024;

// The fields that the preset's start marker compares, when it reads its rows from a block.
int MarkerFields(const BankPreset& preset) {
    // Without a block there is no start marker to compare, so only the pattern count decides this
    // preset's score.
    if (!preset.options.rowsFromCommonFile)
        return 0;
    return BlockMarker(preset.options.rowsStartMarker, preset.options.lineFormat).fieldCount();
}

} // namespace

// The patterns are read as Wzorzec1, Wzorzec2, … until the first missing number, so with Wzorzec1
// and Wzorzec3 only Wzorzec1 is taken.
BankPreset readBankPreset(const QByteArray& settingsFileBytes, const QString& fileName) {
    SettingsStore store;
    store.ini() = IniFile::fromBytes(settingsFileBytes);
    const IniFile& ini = store.ini();
    BankPreset preset;
    preset.fileName = fileName;
    preset.name = ini.value(kRecognitionSection, QStringLiteral("Nazwa"));
    for (int i = 1;; ++i) {
        const QString key = QStringLiteral("Wzorzec%1").arg(i);
        if (!ini.contains(kRecognitionSection, key))
            break;
        const QString pattern = ini.value(kRecognitionSection, key);
        // A pattern that does not compile throws here instead of quietly failing to match every
        // file.
        if (!QRegularExpression(pattern).isValid())
            throw Error(FormatMessage(QStringLiteral("Plik ustawień %s: wzorzec %s nie jest poprawnym wyrażeniem"),
                                      {fileName, key}));
        preset.patterns.append(pattern);
    }
    bool ok = false;
    // A missing, non-numeric, zero or negative value keeps the default of 40 lines.
    const int lines = ini.value(kRecognitionSection, QStringLiteral("Wierszy")).toInt(&ok);
    if (ok && lines > 0)
        preset.linesLooked = lines;

    Workspace workspace;
    QStringList problems;
    // The preset's import settings go through the same preparation as any settings file; each
    // problem it reports is joined into one error, one per line.
    prepareWorkspace(workspace, store, &problems);
    if (!problems.isEmpty())
        throw Error(problems.join(u'\n'));
    const Settings& settings = workspace.settings();
    preset.options = importOptionsOf(settings);
    // Only a preset that reads its rows from their own file can take its header from that file's
    // first line.
    preset.headerFromFirstLine = !preset.options.rowsFromCommonFile && settings.isChecked(Setting::HeaderFromOwnFile);
    const ConnectionTables& tables = workspace.tables();
    preset.tables = ImportTables{tables.table(TableKind::Header), tables.table(TableKind::Rows),
                                 tables.table(TableKind::Substitutions)};
    const bool headerRead = preset.options.headerFromCommonFile || preset.headerFromFirstLine;
    // An item counts as taken when a header-table row, from row 1 on, names it in column 0 and has
    // a non-empty column 1, and only if the header is read from the file at all.
    auto taken = [&](const char* item) {
        const ConnectionTable& header = preset.tables.header;
        for (int row = 1; row < header.rowCount(); ++row)
            if (header.cell(0, row) == QLatin1String(item) && !header.cell(1, row).isEmpty())
                return headerRead;
        return false;
    };
    // Both ends are needed; a table that takes only DataOd leaves exportGivesPeriod false.
    preset.exportGivesPeriod = taken("DataOd") && taken("DataDo");
    preset.exportGivesBalances = taken("SaldoPoczatkowe") && taken("SaldoKoncowe");
    // A block preset may have no patterns, since presetMatches still needs its start marker; a
    // preset with neither would match any file.
    if (preset.name.isEmpty() || (preset.patterns.isEmpty() && !preset.options.rowsFromCommonFile))
        throw Error(FormatMessage(QStringLiteral("Plik ustawień %s nie ma reguły rozpoznawania [%s]"),
                                  {fileName, kRecognitionSection}));
    return preset;
}

const QList<BankPreset>& bankPresets() {
    // A function-local static is built once, on the first call, and then shared; files that fail
    // to open or to read are skipped.
    static const QList<BankPreset> presets = [] {
        QList<BankPreset> out;
        const QDir folder(kPresetFolder);
        for (const QString& name : folder.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            try {
                out.append(readBankPreset(file.readAll(), name));
            } catch (const Error&) {
                // A preset that does not read recognises nothing; the tests read every one.
            }
        }
        return out;
    }();
    return presets;
}

QStringList firstLinesOf(const QString& fileName, int count) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most kFirstBytes are read, however large the file is.
    QByteArray bytes = file.read(kFirstBytes);
    // A character cut at the end would make a UTF-8 file look like another encoding.
    if (!file.atEnd()) {
        const qsizetype lastBreak = bytes.lastIndexOf('\n');
        // With no newline in the bytes read, or only one at offset 0, the bytes are left whole.
        if (lastBreak > 0)
            bytes.truncate(lastBreak + 1);
    }
    const QString text = DecodeFileText(bytes, EncodingChoice{}, ControlCharacters::ImportText).text;
    QStringList lines;
    qsizetype start = 0;
    // The loop also runs at i == text.size() so that a last line without a break is taken; a lone
    // CR, a lone LF and CRLF each end one line, so "a\r\nb" gives "a" and "b".
    for (qsizetype i = 0; i <= text.size() && lines.size() < count; ++i) {
        if (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
            continue;
        // This drops the empty tail after a final break: "a\n" gives only "a", while "\n\n" gives
        // two empty lines.
        if (i == text.size() && start == i)
            break;
        lines.append(text.mid(start, i - start));
        if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    return lines;
}

bool presetMatches(const BankPreset& preset, const QStringList& firstLines) {
    // mid copes with fewer lines than linesLooked and simply takes them all.
    const QStringList lines = firstLines.mid(0, preset.linesLooked);
    // Each pattern needs only some line of its own; two patterns may match the same line, and a
    // preset with no patterns passes this step.
    for (const QString& pattern : preset.patterns) {
        const QRegularExpression expression(pattern);
        bool found = false;
        for (const QString& line : lines)
            if ((found = expression.match(line).hasMatch()))
                break;
        if (!found)
            return false;
    }
    if (preset.options.rowsFromCommonFile) {
        const BlockMarker start(preset.options.rowsStartMarker, preset.options.lineFormat);
        for (const QString& line : lines)
            if (start.matches(line))
                return true;
        return false;
    }
    return true;
}

const BankPreset* recognizeBankExport(const QString& fileName, const QList<BankPreset>& presets) {
    // With no presets most stays 0, no lines are read, and the result is null; an empty or
    // unreadable file gives null too.
    int most = 0;
    for (const BankPreset& preset : presets)
        most = qMax(most, preset.linesLooked);
    const QStringList lines = firstLinesOf(fileName, most);
    if (lines.isEmpty())
        return nullptr;
    const BankPreset* best = nullptr;
    int bestScore = -1;
    bool tie = false;
    for (const BankPreset& preset : presets) {
        if (!presetMatches(preset, lines))
            continue;
        // Each marker field is worth 100, so one more marker field outweighs up to 99 patterns: 2
        // fields and 1 pattern score 201, while 0 fields and 5 patterns score 5.
        const int score = MarkerFields(preset) * 100 + static_cast<int>(preset.patterns.size());
        // A higher score clears any earlier tie, so only a tie at the final top score gives null.
        if (score > bestScore) {
            best = &preset;
            bestScore = score;
            tie = false;
        } else if (score == bestScore) {
            tie = true;
        }
    }
    return tie ? nullptr : best;
}

bool hasOwnImportTables(const Workspace& workspace) {
    // Only operator== is used, so "own" here means anything that differs from the default rows
    // table.
    return !(workspace.tables().table(TableKind::Rows) == defaultTable(TableKind::Rows));
}

} // namespace jpkwb
