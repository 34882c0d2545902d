/*
 * Reads and writes the INI settings file and maps its keys to settings or header values, in both
 * directions. SettingsStore::load reads the file into an IniFile. prepareWorkspace returns tables,
 * header and settings to their defaults and then restores from the store, so any key the file
 * lacks keeps its initial value. Restoring applies the stored properties first, then the three
 * connection tables. saveSettings only rebuilds the in-memory IniFile from the workspace, in a
 * fixed key order; writeFile must follow to put it on disk. settingFromUserText turns loose user
 * text into a full key and an item index.
 */
#include "app/settings_file.h"

#include "app/ui_rules.h"
#include "app/workspace.h"
#include "common/error.h"
#include "common/file_io.h"
#include "common/number_text.h"
#include "mapping/connection_tables.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace jpkwb {

namespace {

// Window-placement keys. Saving copies them unchanged from the read file, right after FormVersion.
const char* const kPlacementKeys[] = {"Flags", "PixelsPerInch", "MinMaxPos", "NormPos"};

// The tables in the order they are stored and restored.
constexpr TableKind kStoredTables[] = {TableKind::Header, TableKind::Rows, TableKind::Substitutions};

// The stored property of a key, letter case ignored.
const StoredProperty* StoredPropertyOf(const QString& key) {
    // Linear search over the stored list; keys kept only for the run are not found here.
    for (const StoredProperty& property : storedProperties())
        if (property.key.compare(key, Qt::CaseInsensitive) == 0)
            return &property;
    return nullptr;
}

// For example, " yes " gives true, "0" gives false, "2" gives true, and "maybe" gives nullopt,
// which applySettingValue reports as rejected.
std::optional<bool> ReadState(const QString& value) {
    const QString v = value.trimmed();
    for (const char* word : {"TRUE", "YES", "Y"})
        if (v.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    for (const char* word : {"FALSE", "NO", "N"})
        if (v.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return false;
    bool ok = false;
    const qlonglong number = v.toLongLong(&ok);
    if (ok)
        return number != 0;
    return std::nullopt;
}

// A negative version makes restoring skip the whole file. Saving always writes "0", so such a file
// loses the negative version on its next save.
int FormVersionOf(const IniFile& ini) {
    bool ok = false;
    const int version = ini.value(settingsSection(), QStringLiteral("FormVersion")).trimmed().toInt(&ok);
    return ok ? version : 0; // absent or unreadable: as the current version
}

} // namespace

QString settingsSection() {
    return QStringLiteral("Form_ImportJPKVAT");
}

// For example, "C:\dir\abc" is cut at the backslash (index 6, later than the colon at 1), leaving
// "abc" and giving "JPK_WB1_Configabc.ini". An empty name gives "JPK_WB1_Config.ini".
QString settingsFileName(const std::optional<QString>& cnf) {
    if (!cnf)
        return QStringLiteral("JPK_WB1_Ustawienia.ini");
    // Only the name part counts: whatever stands up to the last "/", "\" or ":" is dropped.
    qsizetype cut = -1;
    for (QChar separator : {u'/', u'\\', u':'})
        cut = qMax(cut, cnf->lastIndexOf(separator));
    return QStringLiteral("JPK_WB1_Config%1.ini").arg(cnf->mid(cut + 1));
}

// Returns the path to read and the path to write. A writable program folder that is not installed
// uses the file beside the program for both. Otherwise writing goes to the config location, and
// reading uses the file beside the program until one exists in the config location.
SettingsLocation locateSettingsFile(const QString& fileName, const QString& programDir) {
    const QString besideProgram = QDir(programDir).filePath(fileName);
    // An installed program (its data in <prefix>/share/jpkwb) keeps no settings in bin/, even when
    // the superuser could write there.
    const bool installed = QFileInfo(QDir(programDir).filePath(QStringLiteral("../share/jpkwb"))).isDir();
    const QFileInfo dir(programDir);
    if (!installed && dir.isDir() && dir.isWritable())
        return {besideProgram, besideProgram};
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString inConfig = QDir(configDir).filePath(fileName);
    return {QFileInfo::exists(inConfig) ? inConfig : besideProgram, inConfig};
}

bool isSettingKey(const QString& key) {
    return StoredPropertyOf(key) != nullptr || settingByKey(key).has_value();
}

// Header keys go to the header as text. Setting keys, including those kept only for the run, go
// through the setters, so a Checked value also clears its radio group and runs the choice handler.
// An item index must lie between -1 and the last item: for cb_koma, "2" is rejected and "-1"
// clears the selection. Returns false for an unknown key or a rejected value.
bool applySettingValue(Workspace& workspace, const QString& key, const QString& value) {
    const StoredProperty* property = StoredPropertyOf(key);
    if (property && property->headerItem) {
        workspace.header().setText(*property->headerItem, value);
        return true;
    }
    const std::optional<Setting> setting = settingByKey(key);
    if (!setting)
        return false;
    Settings& settings = workspace.settings();
    switch (settingInfo(*setting).kind) {
    case SettingKind::ItemIndex: {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        if (!ok || index < -1 || index >= settingInfo(*setting).items.size())
            return false;
        settings.setItemIndex(*setting, index);
        return true;
    }
    case SettingKind::Checked: {
        const std::optional<bool> state = ReadState(value);
        if (state)
            settings.setChecked(*setting, *state);
        return state.has_value();
    }
    case SettingKind::Text:
        return settings.setText(*setting, value);
    }
    return false;
}

// A bare key gets the first suffix that makes it known, so "cb_separator" becomes
// "cb_separator_ItemIndex". Numbers, unknown keys and non-item settings pass through unchanged.
// Otherwise the value is matched against each item's names, and a match is returned as the item's
// index.
std::pair<QString, QString> settingFromUserText(const QString& key, const QString& value) {
    QString settingKey = key;
    if (!isSettingKey(key))
        for (const char* suffix : {"_ItemIndex", "_Checked", "_Text"})
            if (isSettingKey(key + QLatin1String(suffix))) {
                settingKey = key + QLatin1String(suffix);
                break;
            }
    const std::optional<Setting> setting = settingByKey(settingKey);
    bool number = false;
    static_cast<void>(value.trimmed().toInt(&number));
    if (!setting || settingInfo(*setting).kind != SettingKind::ItemIndex || number)
        return {settingKey, value};
    // Names the items are known by besides their own texts.
    static const QList<std::pair<QString, QString>> kOtherNames = {
        {QStringLiteral("\t"), QStringLiteral("#9 - tabulator")},
        {QStringLiteral("\\t"), QStringLiteral("#9 - tabulator")},
        {QStringLiteral("tab"), QStringLiteral("#9 - tabulator")},
        {QStringLiteral("utf8"), QStringLiteral("UFT-8")},
        {QStringLiteral("utf-8"), QStringLiteral("UFT-8")},
        {QStringLiteral("windows-1250"), QStringLiteral("Windows 1250")},
        {QStringLiteral("cp1250"), QStringLiteral("Windows 1250")},
        {QStringLiteral("cp852"), QStringLiteral("DOS-CP852")},
        {QStringLiteral("przecinek"), QStringLiteral(", - koma")},
        {QStringLiteral("średnik"), QStringLiteral("; - semicolon")},
        {QStringLiteral("kropka"), QStringLiteral(". - (kropka)")},
    };
    const QStringList& items = settingInfo(*setting).items;
    // A tab itself stands for the tab item; any other value is compared without its blanks.
    const QString wanted = value == QLatin1String("\t") ? value : value.trimmed();
    // Each item is known by its whole text, by the part before " - ", and by the part after it
    // without brackets. For example, ". - (kropka)" is known as ".", and "kropka". dash > 0 keeps
    // an item that begins with " - " whole.
    auto names = [](const QString& item) {
        QStringList out{item};
        const qsizetype dash = item.indexOf(QLatin1String(" - "));
        if (dash > 0) {
            out << item.left(dash);
            QString after = item.mid(dash + 3).trimmed();
            if (after.startsWith(u'(') && after.endsWith(u')'))
                after = after.mid(1, after.size() - 2);
            out << after;
        }
        return out;
    };
    // The first item whose name matches wins. For example, cb_separator with value ";" matches ";
    // - semicolon" and gives "2". A value that matches no item is returned as it stands, for
    // applySettingValue to reject.
    for (int k = 0; k < items.size(); ++k) {
        QStringList known = names(items[k]);
        for (const auto& [other, item] : kOtherNames)
            if (item == items[k])
                known << other;
        for (const QString& name : known)
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                return {settingKey, QString::number(k)};
    }
    return {settingKey, value};
}

// Gives each value in a form that applySettingValue accepts back: the item index as a number, TRUE
// or FALSE, or the text unchanged. Gives nullopt for an unknown key.
std::optional<QString> settingValueText(const Workspace& workspace, const QString& key) {
    const StoredProperty* property = StoredPropertyOf(key);
    if (property && property->headerItem)
        return workspace.header().text(*property->headerItem);
    const std::optional<Setting> setting = settingByKey(key);
    if (!setting)
        return std::nullopt;
    const Settings& settings = workspace.settings();
    switch (settingInfo(*setting).kind) {
    case SettingKind::ItemIndex:
        return QString::number(settings.itemIndex(*setting));
    case SettingKind::Checked:
        return settings.isChecked(*setting) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case SettingKind::Text:
        return settings.text(*setting);
    }
    return std::nullopt;
}

// A missing path that is not a symlink leaves an empty IniFile and no read path, so
// restoreSettings reports no missing section. A dangling symlink is still passed to readFile.
void SettingsStore::load(const QString& path) {
    m_readPath.clear();
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        m_ini = IniFile();
        return;
    }
    m_ini = IniFile::readFile(path);
    m_readPath = path;
}

// A key the file lacks leaves its property as it is. A rejected value is reported, and the
// property keeps the value it had before.
void SettingsStore::restoreProperties(Workspace& workspace, QStringList* problems) const {
    if (FormVersionOf(m_ini) < 0)
        return;
    const QString section = settingsSection();
    for (const StoredProperty& property : storedProperties()) {
        if (!m_ini.contains(section, property.key))
            continue;
        const QString value = m_ini.value(section, property.key);
        if (!applySettingValue(workspace, property.key, value) && problems)
            problems->append(
                FormatMessage(QStringLiteral("Plik ustawień %s: wartość \"%s\" klucza %s jest niedozwolona; "
                                             "ustawienie ma wartość początkową"),
                              {m_readPath, value, property.key}));
    }
}

void SettingsStore::restoreSettings(Workspace& workspace, QStringList* problems) const {
    // The missing-section problem is reported only when a file was actually read.
    if (problems && !m_readPath.isEmpty() && !m_ini.sections().contains(settingsSection(), Qt::CaseInsensitive))
        problems->append(FormatMessage(QStringLiteral("Plik ustawień %s nie zawiera sekcji [%s]; użyto ustawień "
                                                      "początkowych"),
                                       {m_readPath, settingsSection()}));
    if (FormVersionOf(m_ini) < 0)
        return;
    restoreProperties(workspace, problems);
    for (TableKind kind : kStoredTables)
        restoreTable(workspace, kind, problems);
}

void SettingsStore::saveSettings(Workspace& workspace) {
    for (TableKind kind : kStoredTables) {
        // Only changed tables are written into the IniFile before their flags are cleared. An
        // unchanged table keeps the text the file already held, which writeSection copies below.
        if (workspace.tables().isChanged(kind)) {
            storeTable(workspace, kind);
            workspace.tables().setChanged(kind, false);
        }
    }
    // The window's section is written in a fixed order: the version, the placement, the stored
    // properties, the tables, then whatever else the file held. Other sections stay as they were.
    const QString section = settingsSection();
    IniFile out;
    auto writeSection = [&]() {
        out.setValue(section, QStringLiteral("FormVersion"), QStringLiteral("0"));
        for (const char* key : kPlacementKeys)
            if (m_ini.contains(section, QString::fromLatin1(key)))
                out.setValue(section, QString::fromLatin1(key), m_ini.value(section, QString::fromLatin1(key)));
        for (const StoredProperty& property : storedProperties())
            out.setValue(section, property.key, settingValueText(workspace, property.key).value_or(QString()));
        for (TableKind kind : kStoredTables)
            out.setValue(section, storedTableName(kind), m_ini.value(section, storedTableName(kind)));
        for (const QString& key : m_ini.keys(section))
            if (!out.contains(section, key))
                out.setValue(section, key, m_ini.value(section, key));
    };
    // A file without the section gets it first.
    if (!m_ini.sections().contains(section, Qt::CaseInsensitive))
        writeSection();
    for (const QString& name : m_ini.sections()) {
        if (name.compare(section, Qt::CaseInsensitive) == 0) {
            // The section is written under settingsSection()'s own spelling, whatever letter case
            // the file used.
            writeSection();
            continue;
        }
        for (const QString& key : m_ini.keys(name))
            out.setValue(name, key, m_ini.value(name, key));
    }
    // Only the in-memory copy changes here; writeFile puts it on disk.
    m_ini = out;
}

void SettingsStore::storeTable(const Workspace& workspace, TableKind kind) {
    m_ini.setValue(settingsSection(), storedTableName(kind), StoreGrid(workspace.tables().table(kind)));
}

void SettingsStore::restoreTable(Workspace& workspace, TableKind kind, QStringList* problems) const {
    // An absent or empty key leaves the table as it is, which after prepareWorkspace is its
    // default layout.
    const QString stored = m_ini.value(settingsSection(), storedTableName(kind));
    if (stored.isEmpty())
        return;
    // The stored text is parsed into a copy, so a failed parse leaves the workspace's table
    // untouched.
    ConnectionTable table = workspace.tables().table(kind);
    try {
        RestoreGrid(table, stored);
    } catch (const Error& e) {
        if (problems)
            problems->append(FormatMessage(QStringLiteral("Plik ustawień %s: wartość klucza %s nie jest tabelą "
                                                          "połączeń (%s); tabela ma układ domyślny"),
                                           {m_readPath, storedTableName(kind), e.message()}));
        return;
    }
    workspace.tables().setTable(kind, table);
}

void SettingsStore::writeFile(const QString& path) const {
    WriteFileAtomically(path, m_ini.toBytes());
}

// Tables, header and settings all return to their defaults before restoring, so keys the file
// lacks cannot keep values from an earlier load. The restored JPK file name is then checked;
// JpkFileName has no fixed items, so its setText always accepts the default.
void prepareWorkspace(Workspace& workspace, const SettingsStore& store, QStringList* problems) {
    ConnectionTables& tables = workspace.tables();
    for (TableKind kind : {TableKind::Rows, TableKind::Header, TableKind::Substitutions}) {
        tables.resetToDefault(kind);
        tables.setChanged(kind, false);
    }
    workspace.header().reset();
    workspace.settings().reset();
    store.restoreSettings(workspace, problems);
    if (workspace.settings().text(Setting::JpkFileName).isEmpty())
        workspace.settings().setText(Setting::JpkFileName, QStringLiteral("JPK_WB1.XML"));
}

} // namespace jpkwb
