#pragma once
// The import settings: the combo boxes, radio buttons, check boxes and texts of the import tabs,
// held as data and keyed exactly as in the settings file: control name, "_", property name
// ("cb_separator_ItemIndex", "edx_TRUE_Text"). Every setting is one line of the table in
// import_settings.cpp; the settings file and the window go over settings() by key.
#include <QString>
#include <QStringList>
#include <vector>

namespace jpkwb {

enum class SettingKind {
    ItemIndex, // a combo box's chosen item; -1 for no selection
    Checked,   // a check box or radio button
    Text,      // a text or file name
};

class Setting {
public:
    const QString& key() const { return m_key; }
    QString controlName() const;  // the key up to its last "_"
    QString propertyName() const; // the key after its last "_"
    SettingKind kind() const { return m_kind; }
    // Whether the settings file keeps it; the others start with their initial value every time.
    bool stored() const { return m_stored; }
    // The items of a combo box, in order; for a text, the only values it takes (empty: any text).
    const QStringList& items() const { return m_items; }
    // A radio button's group (one selected at most); empty for every other setting.
    const QString& radioGroup() const { return m_group; }

    int itemIndex() const { return m_int; }
    bool checked() const { return m_int != 0; }
    const QString& text() const { return m_text; }

    void reset(); // back to the initial value

private:
    friend class ImportSettings;
    QString m_key;
    SettingKind m_kind = SettingKind::Text;
    bool m_stored = true;
    QStringList m_items;
    QString m_group;
    int m_initialInt = 0;
    QString m_initialText;
    int m_int = 0;
    QString m_text;
};

class ImportSettings {
public:
    // Every setting with its initial value.
    ImportSettings();

    // The setting of that key, letter case ignored; null when there is none.
    const Setting* find(QStringView key) const;
    // All settings in table order.
    const std::vector<Setting>& settings() const { return m_settings; }

    // Typed access; an unknown key or a setting of another kind reads as -1 / false / empty and
    // is not written. An item index outside the combo box's items means no selection (-1).
    // Checking a radio button clears the others of its group. A text with a fixed set of values
    // refuses any other text (false).
    int itemIndex(QStringView key) const;
    bool checked(QStringView key) const;
    QString text(QStringView key) const;
    bool setItemIndex(QStringView key, int index);
    bool setChecked(QStringView key, bool checked);
    bool setText(QStringView key, const QString& text);

    void resetAll();

private:
    Setting* findMutable(QStringView key, SettingKind kind);
    std::vector<Setting> m_settings;
};

} // namespace jpkwb
