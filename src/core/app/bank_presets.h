#pragma once
// Ready settings for the CSV exports of banks' internet banking, and the recognition of a file by
// them. Each preset is an ordinary settings file (examples/banki/*.ini, built into the program)
// whose section [Rozpoznawanie] says how its export looks: "Nazwa" is what the user is told,
// "Wzorzec1", "Wzorzec2", ... are regular expressions of which each must match one of the file's
// first "Wierszy" lines (40 when not given), and a preset that reads its rows from a block also needs
// the block's start marker among those lines. Adding a bank is adding such a file; nothing here
// knows one bank from another.
#include "import/import_options.h"
#include "import/import_run.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace jpkwb {

class Workspace;

struct BankPreset {
    QString name;     // "PKO BP — historia rachunku"
    QString fileName; // the settings file's name
    ImportOptions options;
    ImportTables tables;
    bool headerFromFirstLine = false; // a file of rows only: the header is its first line
    bool exportGivesPeriod = false;   // the header table takes DataOd and DataDo from the file
    bool exportGivesBalances = false; // ... SaldoPoczatkowe and SaldoKoncowe
    QStringList patterns;             // the recognition rule
    int linesLooked = 40;
};

// The presets built into the program, read once. A preset file that cannot be read is left out.
const QList<BankPreset>& bankPresets();

// Reads a preset from a settings file's text; throws jpkwb::Error when it has no recognition rule.
BankPreset readBankPreset(const QByteArray& settingsFileBytes, const QString& fileName);

// Whether the preset recognises the file whose first lines these are.
bool presetMatches(const BankPreset& preset, const QStringList& firstLines);

// The first lines of a file, decoded as its content shows (at most `count`).
QStringList firstLinesOf(const QString& fileName, int count);

// The one preset that recognises the file, or none. When several do, the one whose start marker
// compares the most fields wins; several such are none.
const BankPreset* recognizeBankExport(const QString& fileName, const QList<BankPreset>& presets = bankPresets());

// Whether an import with the workspace's own settings would find its tables: false when the
// statement connection table is the default one (a fresh start, --no-config, a settings file
// without tables), when an export is recognised instead.
bool hasOwnImportTables(const Workspace& workspace);

} // namespace jpkwb
