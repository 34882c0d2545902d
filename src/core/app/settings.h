#pragma once
// The program's settings: the choices of the import tabs, the file names and check boxes of the
// window. Every setting is declared once, in settings.cpp: its key in the settings file (the
// control's name, "_", the property's name), its kind, its initial value, its items or radio group,
// and whether the settings file keeps it. Code reads and writes a setting through its Setting
// value; a key string is looked up only where it comes from outside (the settings file, --set).
#include "import/import_options.h"
#include "statement/statement_header.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

namespace jpkwb {

enum class Setting {
    // The import file's format (tab "Ustawienia pliku importu").
    Encoding,      // cb_PL: Windows-1250, UTF-8, CP852
    FieldSeparator, // cb_separator: Tab, "|", ";", ","
    DecimalSign,   // cb_koma: ",", "."
    DateLayout,    // cb_data: the date layout code
    TrueWords,     // edx_TRUE
    FalseWords,    // edx_FALSE
    // The header import (tab "Ustawienia importu nagłówka").
    CheckDiscriminator,   // chb_wyroznik
    Discriminator,        // edx_Wyroznik
    HeaderFromCommonFile, // rb_nag_WspolnyPlik
    HeaderFromOwnFile,    // rb_nag_OsobnyPlik
    NoHeaderImport,       // rb_sp_BrakPliku
    HeaderStartMarker,    // edx_Nag_Start
    HeaderEndMarker,      // edx_Nag_Koniec
    HeaderInOneLine,      // rb_nag_wiersz
    HeaderInColumn,       // rb_nag_kolumny
    HeaderSkipFirstLine,  // chb_nag_OdDrugiegoWiersza
    // The statement import (tab "Ustawienia importu Wyciągów").
    RowsFromCommonFile, // rb_wb_WspolnyPlik
    RowsFromOwnFile,    // rb_wb_OsobnyPlik
    RowsStartMarker,    // edx_wb_start
    RowsEndMarker,      // edx_wb_koniec
    AppendRows,         // chb_wb_append
    RowsInLines,        // rb_wb_wiersze
    RowsInColumns,      // rb_wb_kolumny
    RowsSkipFirstLine,  // chb_wb_OdDrugiegoWiersza
    RowsOldestFirst,    // chb_wb_OdNajstarszej: rows written newest first are put oldest first
    RowsWithoutAmountLeftOut, // chb_wb_PominBezKwoty: rows without an amount are left out
    // The window.
    ActivePage,          // PageControl: the name of the tab page shown
    TaxOfficeHint,       // ed_KodUrzedu.TextHint
    HideConfigTabs,      // chb_zaslon
    VerifyAfterGenerate, // chb_Weryfikuj
    JpkFileName,         // fn_JPK
    // The client application (group gb_Exe).
    ImportThroughApp, // chb_Imp_Application
    ClientAppPath,    // fn_Imp_Aplikacja
    ExchangeFilePath, // fn_Imp_PlikWymiany
    ClientAppParams,  // e_Params
};
constexpr int kSettingCount = static_cast<int>(Setting::ClientAppParams) + 1;

enum class SettingKind {
    ItemIndex, // a combo box's chosen item; -1 for no selection
    Checked,   // a check box or radio button
    Text,      // a text or file name
};

struct SettingInfo {
    Setting setting;
    QString key; // in the settings file: "cb_separator_ItemIndex"
    SettingKind kind;
    bool stored; // kept in the settings file; the others start with their initial value every time
    int initialIndex; // ItemIndex: the item; Checked: 1 or 0
    QString initialText;
    QStringList items; // a combo box's items; for a text, the only values it takes (empty: any text)
    QString radioGroup; // radio buttons: the group of which one is selected at most
};
const SettingInfo& settingInfo(Setting setting);
// The setting of a key, letter case ignored; for keys that come from outside.
std::optional<Setting> settingByKey(QStringView key);

// A property that the settings file keeps: a setting, or a header value typed into its input
// ("ed_NIP_Text"). In the order in which they are written and restored.
struct StoredProperty {
    QString key;
    std::optional<Setting> setting;
    std::optional<HeaderItem> headerItem;
};
const QList<StoredProperty>& storedProperties();

// The window's tab pages, in their order.
enum class Page { Header, Rows, HeaderImport, RowsImport, Template, ImportFile, Schema };
constexpr int kPageCount = static_cast<int>(Page::Schema) + 1;
// The page names that ActivePage takes, in the window's order.
const QStringList& pageNames();
QString pageName(Page page);
// The page of a name (as the settings file writes it), letter case ignored.
std::optional<Page> pageByName(QStringView name);

class Settings : public QObject {
    Q_OBJECT
public:
    // Every setting with its initial value.
    explicit Settings(QObject* parent = nullptr);

    int itemIndex(Setting setting) const;
    bool isChecked(Setting setting) const;
    QString text(Setting setting) const;

    // An index outside the combo box's items means no selection (-1).
    void setItemIndex(Setting setting, int index);
    // As the user sets it: checking a radio button clears the others of its group, and the
    // window's handler of the header choices runs (see ui_rules.h).
    void setChecked(Setting setting, bool checked);
    // A text with a fixed set of values takes only one of them, letter case ignored (false
    // otherwise, nothing changed).
    bool setText(Setting setting, const QString& text);

    // Every setting back to its initial value.
    void reset();

    // Whether the user chose the setting's value in this session (in the window or with --set),
    // whatever it is; for cb_PL this fixes the encoding, which the content decides otherwise.
    bool wasChosen(Setting setting) const { return m_chosen[static_cast<size_t>(setting)]; }
    void markChosen(Setting setting) { m_chosen[static_cast<size_t>(setting)] = true; }

    // The encoding to read import and bank files in: cb_PL's, fixed when the user chose it (or the
    // settings keep another item than the initial Windows-1250), else left to each file's content.
    EncodingChoice fileEncoding() const;

Q_SIGNALS:
    void changed(jpkwb::Setting setting);

private:
    void store(Setting setting, int number, const QString& text);
    struct Value {
        int number = 0;
        QString text;
    };
    std::array<Value, kSettingCount> m_values;
    std::array<bool, kSettingCount> m_chosen{};
};

// What an import run takes of the settings, read once when it starts.
ImportOptions importOptionsOf(const Settings& settings);

} // namespace jpkwb
