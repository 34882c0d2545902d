#include "app/import_settings.h"

namespace jpkwb {

namespace {

struct Definition {
    const char* key;
    SettingKind kind;
    bool stored;
    int initialInt;          // item index, or 1 / 0 for checked
    const char* initialText; // texts
    QStringList items;       // combo box items
};

constexpr auto kItem = SettingKind::ItemIndex;
[[maybe_unused]] constexpr auto kCheck = SettingKind::Checked; // for the check boxes and radio buttons
constexpr auto kText = SettingKind::Text;
constexpr bool kStored = true;
constexpr bool kNotStored = false;

// One line per setting: key, kind, kept in the settings file, initial value, combo box items.
const QList<Definition>& Definitions() {
    static const QList<Definition> definitions = {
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
    return true;
}

bool ImportSettings::setText(QStringView key, const QString& text) {
    Setting* s = findMutable(key, SettingKind::Text);
    if (!s)
        return false;
    s->m_text = text;
    return true;
}

void ImportSettings::resetAll() {
    for (Setting& s : m_settings)
        s.reset();
}

} // namespace jpkwb
