#pragma once
// The settings file: one INI file beside the program (Windows-1250) that keeps the stored
// properties of the main window, its placement and the three connection tables from one run to
// the next. The whole file is read into memory at start; everything during the run goes to that
// copy, which is written back (atomically) when the program ends.
//
// Section [Form_ImportJPKVAT]: "FormVersion" (0), the window placement keys, one key per stored
// property ("cb_data_ItemIndex", "rb_nag_wiersz_Checked", "ed_NIP_Text", "PageControl_ActivePage",
// ...) and the stored tables "NAG", "WB", "DEF". Values stand as they are: texts as text, item
// indexes as decimal numbers, states as TRUE / FALSE, the active page by its name. A line break
// inside a text is written as a space, so that no value can break the file.
#include "app/ini_file.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace jpkwb {

class ConnectionTable;
class Workspace;
enum class TableKind;

// The section of the main window.
QString settingsSection();

// "JPK_WB1_Ustawienia.ini"; with the "cnf" switch (even with an empty value)
// "JPK_WB1_Config<name>.ini", where a folder part of the name is dropped.
QString settingsFileName(const std::optional<QString>& cnf);

// Where the settings file lies. It belongs beside the program; when the program's folder cannot
// be written, or the program is installed (its data in ../share/jpkwb), it lives under the same
// name in the user's configuration folder, and is read from there once it exists there (until
// then the copy beside the program, if any, is read).
struct SettingsLocation {
    QString readPath;
    QString writePath;
};
SettingsLocation locateSettingsFile(const QString& fileName, const QString& programDir);

// Whether the key names a stored property, or one of the settings that are kept only for the run
// (edx_TRUE_Text, edx_FALSE_Text, e_Params_Text). Letter case is ignored.
bool isSettingKey(const QString& key);

// Sets a property from a value in the settings file's form, as if the user had set it: choosing a
// radio button clears the others of its group and the handlers run. States read "TRUE", "YES",
// "Y" or a non-zero number as ticked and "FALSE", "NO", "N" or 0 as not ticked (letter case
// ignored); an item index is one of the items or -1 (no item). False, with nothing changed, for an
// unknown key and for a value that does not apply (a state that is neither, an index that does not
// read or lies outside the items, an unknown page name).
bool applySettingValue(Workspace& workspace, const QString& key, const QString& value);

// A setting as the user may write it on the command line, turned into the settings file's key and
// value: the key also without its property's name ("cb_separator" for cb_separator_ItemIndex), a
// combo box's item also by its text, whole or either side of its " - " ("; - semicolon", ";",
// "semicolon", "Windows 1250", "UTF-8"), letter case ignored. What matches nothing is returned as
// given (applySettingValue refuses it then).
std::pair<QString, QString> settingFromUserText(const QString& key, const QString& value);

// The property's value in the settings file's form; nothing for an unknown key.
std::optional<QString> settingValueText(const Workspace& workspace, const QString& key);

class SettingsStore {
public:
    // An empty memory copy: every property keeps its current value, every table its layout.
    SettingsStore() = default;

    // Reads the file into the memory copy. A missing file gives an empty copy; a file that exists
    // but cannot be read throws jpkwb::Error.
    void load(const QString& path);
    // The file read by load(), when it existed.
    const QString& readPath() const { return m_readPath; }

    // The memory copy: the window keeps its placement and grid layout keys there itself.
    IniFile& ini() { return m_ini; }
    const IniFile& ini() const { return m_ini; }

    // Start: the stored properties in their order, then the tables NAG, WB and DEF. A missing
    // key leaves its property as it is; with a "FormVersion" below 0 nothing is restored. What
    // cannot be used goes to `problems`, for the user: a file read without the window's section, a
    // value that its property does not take (the property keeps its value), a stored table that is
    // no table.
    void restoreSettings(Workspace& workspace, QStringList* problems = nullptr) const;
    // Re-applies the stored properties only.
    void restoreProperties(Workspace& workspace, QStringList* problems = nullptr) const;

    // Close: each flagged table (SaveNAG, SaveWB, SaveDEF in turn) is stored and its flag cleared;
    // then "FormVersion", every stored property and the three stored tables go into the memory
    // copy. Keys this program does not know stay as they were.
    void saveSettings(Workspace& workspace);

    // The table's text under its name (NAG, WB, DEF) in the memory copy, and reading it back over
    // the workspace's table (an empty or missing value leaves the table as it is).
    void storeTable(const Workspace& workspace, TableKind kind);
    void restoreTable(Workspace& workspace, TableKind kind, QStringList* problems = nullptr) const;

    // Writes the memory copy to the file, aside and renamed into place; throws jpkwb::Error.
    void writeFile(const QString& path) const;

private:
    IniFile m_ini;
    QString m_readPath;
};

// The engine's part of the program start: the three tables back to their default layouts (tab_WB,
// SG_NAG, SG_DEFAULT, each flag cleared), every setting and header value to its initial value,
// the settings restored, and "JPK_WB1.XML" for an empty fn_JPK. What of the settings file cannot be
// used goes to `problems` (SettingsStore::restoreSettings).
void prepareWorkspace(Workspace& workspace, const SettingsStore& store, QStringList* problems = nullptr);

} // namespace jpkwb
