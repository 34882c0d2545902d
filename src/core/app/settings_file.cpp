#include "app/settings_file.h"

#include "app/ui_rules.h"
#include "app/workspace.h"
#include "common/error.h"
#include "common/file_io.h"
#include "mapping/connection_table.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace jpkwb {

namespace {

const char* const kPlacementKeys[] = {"Flags", "PixelsPerInch", "MinMaxPos", "NormPos"};

struct StoredTable {
    const char* name;
    Workspace::TableId id;
};
const StoredTable kStoredTables[] = {
    {"NAG", Workspace::TableId::NAG},
    {"WB", Workspace::TableId::WB},
    {"DEF", Workspace::TableId::DEF},
};

// A stored header value: "ed_NIP_Text" names the input ed_NIP; only the inputs of the stored list.
HeaderEntry* StoredHeaderEntry(Workspace& workspace, const QString& key) {
    if (!key.endsWith(QLatin1String("_Text"), Qt::CaseInsensitive))
        return nullptr;
    for (const QString& stored : StoredPropertyKeys())
        if (stored.compare(key, Qt::CaseInsensitive) == 0)
            return workspace.findHeader(QStringView(key).chopped(5));
    return nullptr;
}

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

int FormVersionOf(const IniFile& ini) {
    bool ok = false;
    const int version = ini.value(SettingsSection(), QStringLiteral("FormVersion")).trimmed().toInt(&ok);
    return ok ? version : 0; // absent or unreadable: as the current version
}

} // namespace

QString SettingsSection() {
    return QStringLiteral("Form_ImportJPKVAT");
}

QString SettingsFileName(const std::optional<QString>& cnf) {
    if (!cnf)
        return QStringLiteral("JPK_WB1_Ustawienia.ini");
    // Only the name part counts: whatever stands up to the last "/", "\" or ":" is dropped.
    qsizetype cut = -1;
    for (QChar separator : {u'/', u'\\', u':'})
        cut = qMax(cut, cnf->lastIndexOf(separator));
    return QStringLiteral("JPK_WB1_Config%1.ini").arg(cnf->mid(cut + 1));
}

SettingsLocation LocateSettingsFile(const QString& fileName, const QString& programDir) {
    const QString besideProgram = QDir(programDir).filePath(fileName);
    const QFileInfo dir(programDir);
    if (dir.isDir() && dir.isWritable())
        return {besideProgram, besideProgram};
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString inConfig = QDir(configDir).filePath(fileName);
    return {QFileInfo::exists(inConfig) ? inConfig : besideProgram, inConfig};
}

const QStringList& StoredPropertyKeys() {
    static const QStringList keys = {
        QStringLiteral("PageControl_ActivePage"),
        QStringLiteral("ed_DomyslnyKodWaluty_Text"),
        QStringLiteral("ed_KodUrzedu_Text"),
        QStringLiteral("cb_data_ItemIndex"),
        QStringLiteral("cb_koma_ItemIndex"),
        QStringLiteral("cb_PL_ItemIndex"),
        QStringLiteral("cb_separator_ItemIndex"),
        QStringLiteral("ed_Gmina_Text"),
        QStringLiteral("ed_KodKraju_Text"),
        QStringLiteral("ed_KodPocztowy_Text"),
        QStringLiteral("ed_KodUrzedu_TextHint"),
        QStringLiteral("ed_Miejscowosc_Text"),
        QStringLiteral("ed_NIP_Text"),
        QStringLiteral("ed_NrDomu_Text"),
        QStringLiteral("ed_NrLokalu_Text"),
        QStringLiteral("ed_PelnaNazwa_Text"),
        QStringLiteral("ed_Poczta_Text"),
        QStringLiteral("ed_Powiat_Text"),
        QStringLiteral("ed_REGON_Text"),
        QStringLiteral("ed_Ulica_Text"),
        QStringLiteral("ed_Wojewodztwo_Text"),
        QStringLiteral("edx_Nag_Koniec_Text"),
        QStringLiteral("edx_Nag_Start_Text"),
        QStringLiteral("edx_wb_koniec_Text"),
        QStringLiteral("edx_wb_start_Text"),
        QStringLiteral("edx_Wyroznik_Text"),
        QStringLiteral("fn_JPK_Text"),
        QStringLiteral("rb_nag_kolumny_Checked"),
        QStringLiteral("rb_nag_OsobnyPlik_Checked"),
        QStringLiteral("rb_nag_wiersz_Checked"),
        QStringLiteral("rb_nag_WspolnyPlik_Checked"),
        QStringLiteral("rb_sp_BrakPliku_Checked"),
        QStringLiteral("rb_wb_kolumny_Checked"),
        QStringLiteral("rb_wb_OsobnyPlik_Checked"),
        QStringLiteral("rb_wb_wiersze_Checked"),
        QStringLiteral("rb_wb_WspolnyPlik_Checked"),
        QStringLiteral("chb_nag_OdDrugiegoWiersza_Checked"),
        QStringLiteral("chb_wb_OdDrugiegoWiersza_Checked"),
        QStringLiteral("chb_wyroznik_Checked"),
        QStringLiteral("chb_zaslon_Checked"),
        QStringLiteral("chb_wb_append_Checked"),
        QStringLiteral("chb_Imp_Application_Checked"),
        QStringLiteral("fn_Imp_Aplikacja_FileName"),
        QStringLiteral("fn_Imp_PlikWymiany_FileName"),
        QStringLiteral("chb_Weryfikuj_Checked"),
    };
    return keys;
}

bool IsSettingKey(const QString& key) {
    for (const QString& stored : StoredPropertyKeys())
        if (stored.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    static const ImportSettings kAll;
    return kAll.find(key) != nullptr;
}

bool ApplySettingValue(Workspace& workspace, const QString& key, const QString& value) {
    if (HeaderEntry* entry = StoredHeaderEntry(workspace, key)) {
        entry->setText(value);
        return true;
    }
    ImportSettings& settings = workspace.settings();
    const Setting* setting = settings.find(key);
    if (!setting)
        return false;
    switch (setting->kind()) {
    case SettingKind::ItemIndex: {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        return ok && settings.setItemIndex(setting->key(), index);
    }
    case SettingKind::Checked: {
        const std::optional<bool> state = ReadState(value);
        if (!state)
            return false;
        const bool was = setting->checked();
        settings.setChecked(setting->key(), *state);
        RunSettingHandler(settings, *setting, was);
        return true;
    }
    case SettingKind::Text:
        return settings.setText(setting->key(), value);
    }
    return false;
}

std::optional<QString> SettingValueText(const Workspace& workspace, const QString& key) {
    if (const HeaderEntry* entry = StoredHeaderEntry(const_cast<Workspace&>(workspace), key))
        return entry->text();
    const Setting* setting = workspace.settings().find(key);
    if (!setting)
        return std::nullopt;
    switch (setting->kind()) {
    case SettingKind::ItemIndex:
        return QString::number(setting->itemIndex());
    case SettingKind::Checked:
        return setting->checked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case SettingKind::Text:
        return setting->text();
    }
    return std::nullopt;
}

void SettingsStore::load(const QString& path) {
    if (!QFileInfo::exists(path)) {
        m_ini = IniFile();
        return;
    }
    m_ini = IniFile::fromBytes(ReadWholeFile(path));
}

void SettingsStore::RestoreProperties(Workspace& workspace) const {
    if (FormVersionOf(m_ini) < 0)
        return;
    const QString section = SettingsSection();
    for (const QString& key : StoredPropertyKeys())
        if (m_ini.contains(section, key))
            ApplySettingValue(workspace, key, m_ini.value(section, key));
}

void SettingsStore::RestoreSettings(Workspace& workspace) const {
    if (FormVersionOf(m_ini) < 0)
        return;
    RestoreProperties(workspace);
    for (const StoredTable& t : kStoredTables)
        RestoreGrid(workspace.table(t.id), QString::fromLatin1(t.name));
}

void SettingsStore::SaveSettings(Workspace& workspace) {
    for (const StoredTable& t : kStoredTables) {
        bool& flag = workspace.changeFlag(t.id);
        if (flag) {
            StoreGrid(workspace.table(t.id), QString::fromLatin1(t.name));
            flag = false;
        }
    }
    // The window's section is written in a fixed order: the version, the placement, the stored
    // properties, the tables, then whatever else the file held. Other sections stay as they were.
    const QString section = SettingsSection();
    IniFile out;
    auto writeSection = [&]() {
        out.setValue(section, QStringLiteral("FormVersion"), QStringLiteral("0"));
        for (const char* key : kPlacementKeys)
            if (m_ini.contains(section, QString::fromLatin1(key)))
                out.setValue(section, QString::fromLatin1(key), m_ini.value(section, QString::fromLatin1(key)));
        for (const QString& key : StoredPropertyKeys())
            out.setValue(section, key, SettingValueText(workspace, key).value_or(QString()));
        for (const StoredTable& t : kStoredTables)
            out.setValue(section, QString::fromLatin1(t.name), m_ini.value(section, QString::fromLatin1(t.name)));
        for (const QString& key : m_ini.keys(section))
            if (!out.contains(section, key))
                out.setValue(section, key, m_ini.value(section, key));
    };
    // A file without the section gets it first.
    if (!m_ini.sections().contains(section, Qt::CaseInsensitive))
        writeSection();
    for (const QString& name : m_ini.sections()) {
        if (name.compare(section, Qt::CaseInsensitive) == 0) {
            writeSection();
            continue;
        }
        for (const QString& key : m_ini.keys(name))
            out.setValue(name, key, m_ini.value(name, key));
    }
    m_ini = out;
}

void SettingsStore::StoreGrid(const ConnectionTable& grid, const QString& name) {
    m_ini.setValue(SettingsSection(), name, jpkwb::StoreGrid(grid));
}

void SettingsStore::RestoreGrid(ConnectionTable& grid, const QString& name) const {
    jpkwb::RestoreGrid(grid, m_ini.value(SettingsSection(), name));
}

void SettingsStore::writeFile(const QString& path) const {
    WriteFileAtomically(path, m_ini.toBytes());
}

void PrepareWorkspace(Workspace& workspace, const SettingsStore& store) {
    workspace.resetTable(Workspace::TableId::WB);
    workspace.SaveWB = false;
    workspace.resetTable(Workspace::TableId::NAG);
    workspace.SaveNAG = false;
    workspace.resetTable(Workspace::TableId::DEF);
    workspace.SaveDEF = false;
    workspace.header().resetAll();
    workspace.settings().resetAll();
    store.RestoreSettings(workspace);
    HeaderEntry* fnJpk = workspace.findHeader(u"fn_JPK");
    if (fnJpk && fnJpk->text().isEmpty())
        fnJpk->setText(QStringLiteral("JPK_WB1.XML"));
}

} // namespace jpkwb
