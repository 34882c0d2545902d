#include "app/import_settings.h"

namespace jpkwb {

namespace {

struct Definition {
    const char* key;
    SettingKind kind;
    bool stored;
    int initialInt;          // item index, or 1 / 0 for checked
    const char* initialText; // texts
    QStringList items;       // combo box items; for a text, the only values it takes (none: any text)
    const char* group = "";  // radio buttons: the group of which one is selected
};

constexpr auto kItem = SettingKind::ItemIndex;
constexpr auto kCheck = SettingKind::Checked; // for the check boxes and radio buttons
constexpr auto kText = SettingKind::Text;
constexpr bool kStored = true;
constexpr bool kNotStored = false;

// One line per setting: key, kind, kept in the settings file, initial value, combo box items,
// radio group.
const QList<Definition>& Definitions() {
    static const QList<Definition> definitions = {
        // Tab "Ustawienia pliku importu": the import file format.
        {"cb_PL_ItemIndex", kItem, kStored, 0, "", {"Windows 1250", "UFT-8", "DOS-CP852"}},
        {"cb_separator_ItemIndex",
         kItem,
         kStored,
         0,
         "",
         {"#9 - tabulator", "| - pionowa linia", "; - semicolon", ", - koma"}},
        {"cb_koma_ItemIndex", kItem, kStored, 0, "", {", - (przecinek)", ". - (kropka)"}},
        {"cb_data_ItemIndex", kItem, kStored, 0, "", {"DD-MM-RRRR", "RRRR-MM-DD", "DDMMRRRR", "RRRRMMDD"}},
        {"edx_TRUE_Text", kText, kNotStored, 0, "TAK;TRUE;true;T;1;", {}},
        {"edx_FALSE_Text", kText, kNotStored, 0, "NIE;FALSE;false;F;0;", {}},
        // Tab "Ustawienia importu nagłówka": the discriminator and the header block.
        {"chb_wyroznik_Checked", kCheck, kStored, 0, "", {}},
        {"edx_Wyroznik_Text", kText, kStored, 0, "*JPK_WB(1)*", {}},
        {"rb_nag_WspolnyPlik_Checked", kCheck, kStored, 1, "", {}, "nag_plik"},
        {"rb_nag_OsobnyPlik_Checked", kCheck, kStored, 0, "", {}, "nag_plik"},
        {"rb_sp_BrakPliku_Checked", kCheck, kStored, 0, "", {}, "nag_plik"},
        {"edx_Nag_Start_Text", kText, kStored, 0, "[Naglowek_Start]", {}},
        {"edx_Nag_Koniec_Text", kText, kStored, 0, "[Naglowek_Koniec]", {}},
        {"rb_nag_wiersz_Checked", kCheck, kStored, 0, "", {}, "nag_uklad"},
        {"rb_nag_kolumny_Checked", kCheck, kStored, 1, "", {}, "nag_uklad"},
        {"chb_nag_OdDrugiegoWiersza_Checked", kCheck, kStored, 0, "", {}},
        // Tab "Ustawienia importu Wyciągów": the statement blocks.
        {"rb_wb_WspolnyPlik_Checked", kCheck, kStored, 1, "", {}, "wb_plik"},
        {"rb_wb_OsobnyPlik_Checked", kCheck, kStored, 0, "", {}, "wb_plik"},
        {"edx_wb_start_Text", kText, kStored, 0, "[Wyciagi_Start]", {}},
        {"edx_wb_koniec_Text", kText, kStored, 0, "[Wyciagi_Koniec]", {}},
        {"chb_wb_append_Checked", kCheck, kStored, 0, "", {}},
        {"rb_wb_wiersze_Checked", kCheck, kStored, 1, "", {}, "wb_uklad"},
        {"rb_wb_kolumny_Checked", kCheck, kStored, 0, "", {}, "wb_uklad"},
        {"chb_wb_OdDrugiegoWiersza_Checked", kCheck, kStored, 0, "", {}},
        // The rest of the window's stored properties that are no header values.
        {"PageControl_ActivePage",
         kText,
         kStored,
         0,
         "ts_Naglowek",
         {"ts_Naglowek", "ts_WB", "ts_Konfigurator", "ts_imp_WB", "ts_XML", "ts_Config", "ts_Help"}},
        {"ed_KodUrzedu_TextHint", kText, kStored, 0, "", {}},
        {"chb_zaslon_Checked", kCheck, kStored, 0, "", {}},
        {"chb_Weryfikuj_Checked", kCheck, kStored, 0, "", {}},
        // The client application (group gb_Exe).
        {"chb_Imp_Application_Checked", kCheck, kStored, 0, "", {}},
        {"fn_Imp_Aplikacja_FileName", kText, kStored, 0, "", {}},
        {"fn_Imp_PlikWymiany_FileName", kText, kStored, 0, "", {}},
        {"e_Params_Text", kText, kNotStored, 0, "-JPK_WB -od:%0:s -do:%1:s -plik:%2:s", {}},
    };
    return definitions;
}

} // namespace

QString Setting::controlName() const {
    return m_key.left(m_key.lastIndexOf(u'_'));
}

QString Setting::propertyName() const {
    return m_key.mid(m_key.lastIndexOf(u'_') + 1);
}

void Setting::reset() {
    m_int = m_initialInt;
    m_text = m_initialText;
}

ImportSettings::ImportSettings() {
    for (const Definition& d : Definitions()) {
        Setting s;
        s.m_key = QString::fromLatin1(d.key);
        s.m_kind = d.kind;
        s.m_stored = d.stored;
        s.m_items = d.items;
        s.m_group = QString::fromLatin1(d.group);
        s.m_initialInt = d.initialInt;
        s.m_initialText = QString::fromUtf8(d.initialText);
        s.reset();
        m_settings.push_back(s);
    }
}

const Setting* ImportSettings::find(QStringView key) const {
    for (const Setting& s : m_settings)
        if (key.compare(s.m_key, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

Setting* ImportSettings::findMutable(QStringView key, SettingKind kind) {
    for (Setting& s : m_settings)
        if (key.compare(s.m_key, Qt::CaseInsensitive) == 0)
            return s.kind() == kind ? &s : nullptr;
    return nullptr;
}

int ImportSettings::itemIndex(QStringView key) const {
    const Setting* s = find(key);
    return s && s->kind() == SettingKind::ItemIndex ? s->m_int : -1;
}

bool ImportSettings::checked(QStringView key) const {
    const Setting* s = find(key);
    return s && s->kind() == SettingKind::Checked && s->m_int != 0;
}

QString ImportSettings::text(QStringView key) const {
    const Setting* s = find(key);
    return s && s->kind() == SettingKind::Text ? s->m_text : QString();
}

bool ImportSettings::setItemIndex(QStringView key, int index) {
    Setting* s = findMutable(key, SettingKind::ItemIndex);
    if (!s)
        return false;
    s->m_int = (index >= 0 && index < s->m_items.size()) ? index : -1;
    return true;
}

bool ImportSettings::setChecked(QStringView key, bool checked) {
    Setting* s = findMutable(key, SettingKind::Checked);
    if (!s)
        return false;
    s->m_int = checked ? 1 : 0;
    // Selecting a radio button clears the others of its group; clearing one selects nothing else.
    if (checked && !s->m_group.isEmpty())
        for (Setting& other : m_settings)
            if (&other != s && other.m_group == s->m_group)
                other.m_int = 0;
    return true;
}

bool ImportSettings::setText(QStringView key, const QString& text) {
    Setting* s = findMutable(key, SettingKind::Text);
    if (!s)
        return false;
    if (s->m_items.isEmpty()) {
        s->m_text = text;
        return true;
    }
    // A text with a fixed set of values (the active page) takes only one of them, as written there.
    for (const QString& item : std::as_const(s->m_items)) {
        if (item.compare(text, Qt::CaseInsensitive) == 0) {
            s->m_text = item;
            return true;
        }
    }
    return false;
}

void ImportSettings::resetAll() {
    for (Setting& s : m_settings)
        s.reset();
}

} // namespace jpkwb
