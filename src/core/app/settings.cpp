/*
 * Builds one declaration table of every property the window keeps, and derives from it the
 * per-Setting info array, the stored-property list and the page names, each built once on first
 * use as a function-local static. A Settings object holds one number/text Value per Setting. It
 * starts and resets these from the info array and sends every write through store, which emits
 * changed only when the value really differs. setChecked keeps each radio group to at most one
 * selected button. importOptionsOf copies the values an import needs into one ImportOptions.
 */
#include "app/settings.h"

#include "app/ui_rules.h"

#include <variant>

namespace jpkwb {

namespace {

using Target = std::variant<Setting, HeaderItem>;

// One row of the table. target is either a Setting, whose value the Settings object holds, or a
// HeaderItem, which the header holds and which appears here only to get a key and a place in the
// stored order.
struct Declaration {
    const char* key;
    Target target;
    SettingKind kind;
    bool stored;
    int initialIndex = 0;          // item index, or 1 / 0 for checked
    const char* initialText = "";  // UTF-8
    QStringList items = {};        // combo box items; for a text, the only values it takes
    // Empty for everything but radio buttons; setChecked clears the other settings whose group
    // text equals this one.
    const char* radioGroup = "";
};

constexpr auto kItem = SettingKind::ItemIndex;
constexpr auto kCheck = SettingKind::Checked; // check boxes and radio buttons
constexpr auto kText = SettingKind::Text;
// Rows marked kForTheRun are skipped by storedProperties, so the settings file neither writes nor
// restores them; they return to their initial value at every start.
constexpr bool kStored = true;
constexpr bool kForTheRun = false;

// Every property the window keeps: the stored ones in the order in which the settings file writes
// and restores them, then the ones that start with their initial value at every start.
const QList<Declaration>& Declarations() {
    // HeaderItem rows give only a key, a kind and the stored flag: Infos skips them, so an initial
    // value there would never be read. The ActivePage row takes pageNames() as its items, which
    // limits it to those names.
    static const QList<Declaration> declarations = {
        {"PageControl_ActivePage", Setting::ActivePage, kText, kStored, 0, "ts_Naglowek", pageNames()},
        {"ed_DomyslnyKodWaluty_Text", HeaderItem::Currency, kText, kStored},
        {"ed_KodUrzedu_Text", HeaderItem::TaxOffice, kText, kStored},
        {"cb_data_ItemIndex", Setting::DateLayout, kItem, kStored, 0, "", {"DD-MM-RRRR", "RRRR-MM-DD", "DDMMRRRR", "RRRRMMDD"}},
        {"cb_koma_ItemIndex", Setting::DecimalSign, kItem, kStored, 0, "", {", - (przecinek)", ". - (kropka)"}},
        {"cb_PL_ItemIndex", Setting::Encoding, kItem, kStored, 0, "", {"Windows 1250", "UFT-8", "DOS-CP852"}},
        {"cb_separator_ItemIndex", Setting::FieldSeparator, kItem, kStored, 0, "",
         {"#9 - tabulator", "| - pionowa linia", "; - semicolon", ", - koma"}},
        {"ed_Gmina_Text", HeaderItem::Commune, kText, kStored},
        {"ed_KodKraju_Text", HeaderItem::CountryCode, kText, kStored},
        {"ed_KodPocztowy_Text", HeaderItem::PostalCode, kText, kStored},
        {"ed_KodUrzedu_TextHint", Setting::TaxOfficeHint, kText, kStored},
        {"ed_Miejscowosc_Text", HeaderItem::City, kText, kStored},
        {"ed_NIP_Text", HeaderItem::Nip, kText, kStored},
        {"ed_NrDomu_Text", HeaderItem::HouseNumber, kText, kStored},
        {"ed_NrLokalu_Text", HeaderItem::FlatNumber, kText, kStored},
        {"ed_PelnaNazwa_Text", HeaderItem::FullName, kText, kStored},
        {"ed_Poczta_Text", HeaderItem::PostOffice, kText, kStored},
        {"ed_Powiat_Text", HeaderItem::County, kText, kStored},
        {"ed_REGON_Text", HeaderItem::Regon, kText, kStored},
        {"ed_Ulica_Text", HeaderItem::Street, kText, kStored},
        {"ed_Wojewodztwo_Text", HeaderItem::Voivodeship, kText, kStored},
        {"edx_Nag_Koniec_Text", Setting::HeaderEndMarker, kText, kStored, 0, "[Naglowek_Koniec]"},
        {"edx_Nag_Start_Text", Setting::HeaderStartMarker, kText, kStored, 0, "[Naglowek_Start]"},
        {"edx_wb_koniec_Text", Setting::RowsEndMarker, kText, kStored, 0, "[Wyciagi_Koniec]"},
        {"edx_wb_start_Text", Setting::RowsStartMarker, kText, kStored, 0, "[Wyciagi_Start]"},
        {"edx_Wyroznik_Text", Setting::Discriminator, kText, kStored, 0, "*JPK_WB(1)*"},
        {"fn_JPK_Text", Setting::JpkFileName, kText, kStored, 0, "JPK_WB1.XML"},
        {"rb_nag_kolumny_Checked", Setting::HeaderInColumn, kCheck, kStored, 1, "", {}, "nag_uklad"},
        {"rb_nag_OsobnyPlik_Checked", Setting::HeaderFromOwnFile, kCheck, kStored, 0, "", {}, "nag_plik"},
        {"rb_nag_wiersz_Checked", Setting::HeaderInOneLine, kCheck, kStored, 0, "", {}, "nag_uklad"},
        {"rb_nag_WspolnyPlik_Checked", Setting::HeaderFromCommonFile, kCheck, kStored, 1, "", {}, "nag_plik"},
        {"rb_sp_BrakPliku_Checked", Setting::NoHeaderImport, kCheck, kStored, 0, "", {}, "nag_plik"},
        {"rb_wb_kolumny_Checked", Setting::RowsInColumns, kCheck, kStored, 0, "", {}, "wb_uklad"},
        {"rb_wb_OsobnyPlik_Checked", Setting::RowsFromOwnFile, kCheck, kStored, 0, "", {}, "wb_plik"},
        {"rb_wb_wiersze_Checked", Setting::RowsInLines, kCheck, kStored, 1, "", {}, "wb_uklad"},
        {"rb_wb_WspolnyPlik_Checked", Setting::RowsFromCommonFile, kCheck, kStored, 1, "", {}, "wb_plik"},
        {"chb_nag_OdDrugiegoWiersza_Checked", Setting::HeaderSkipFirstLine, kCheck, kStored},
        {"chb_wb_OdDrugiegoWiersza_Checked", Setting::RowsSkipFirstLine, kCheck, kStored},
        {"chb_wyroznik_Checked", Setting::CheckDiscriminator, kCheck, kStored},
        {"chb_zaslon_Checked", Setting::HideConfigTabs, kCheck, kStored},
        {"chb_wb_append_Checked", Setting::AppendRows, kCheck, kStored},
        {"chb_wb_OdNajstarszej_Checked", Setting::RowsOldestFirst, kCheck, kStored, 1},
        {"chb_wb_PominBezKwoty_Checked", Setting::RowsWithoutAmountLeftOut, kCheck, kStored},
        {"chb_Imp_Application_Checked", Setting::ImportThroughApp, kCheck, kStored},
        {"fn_Imp_Aplikacja_FileName", Setting::ClientAppPath, kText, kStored},
        {"fn_Imp_PlikWymiany_FileName", Setting::ExchangeFilePath, kText, kStored},
        {"chb_Weryfikuj_Checked", Setting::VerifyAfterGenerate, kCheck, kStored},
        {"edx_TRUE_Text", Setting::TrueWords, kText, kForTheRun, 0, "TAK;TRUE;true;T;1;"},
        {"edx_FALSE_Text", Setting::FalseWords, kText, kForTheRun, 0, "NIE;FALSE;false;F;0;"},
        {"e_Params_Text", Setting::ClientAppParams, kText, kForTheRun, 0, "-JPK_WB -od:%0:s -do:%1:s -plik:%2:s"},
    };
    return declarations;
}

// Indexed by the Setting's numeric value. If a Setting appears in two rows, the later row
// overwrites the earlier one.
const std::array<SettingInfo, kSettingCount>& Infos() {
    static const std::array<SettingInfo, kSettingCount> infos = [] {
        std::array<SettingInfo, kSettingCount> out{};
        std::array<bool, kSettingCount> declared{};
        for (const Declaration& d : Declarations()) {
            // Header rows have no slot in this array and are skipped.
            const Setting* setting = std::get_if<Setting>(&d.target);
            if (!setting)
                continue;
            const size_t i = static_cast<size_t>(*setting);
            // Keys and radio groups are ASCII and read as Latin-1. Initial texts are read as
            // UTF-8, as the Declaration notes.
            out[i] = {*setting,      QString::fromLatin1(d.key),       d.kind,
                      d.stored,      d.initialIndex,                   QString::fromUtf8(d.initialText),
                      d.items,       QString::fromLatin1(d.radioGroup)};
            declared[i] = true;
        }
        // In debug builds this stops on any Setting that has no row; otherwise that slot stays
        // value-initialised.
        for (bool isDeclared : declared)
            Q_ASSERT(isDeclared);
        return out;
    }();
    return infos;
}

} // namespace

// The order must match enum Page, because pageName indexes this list by the enum value and
// pageByName casts a list index back to a Page.
const QStringList& pageNames() {
    static const QStringList names = {"ts_Naglowek", "ts_WB",     "ts_Konfigurator", "ts_imp_WB",
                                      "ts_XML",      "ts_Config", "ts_Help"};
    return names;
}

QString pageName(Page page) {
    return pageNames()[static_cast<int>(page)];
}

// Linear search that ignores letter case; for example "TS_XML" is found at index 4 and gives
// Page::Template.
std::optional<Page> pageByName(QStringView name) {
    for (int i = 0; i < kPageCount; ++i)
        if (name.compare(pageNames()[i], Qt::CaseInsensitive) == 0)
            return static_cast<Page>(i);
    return std::nullopt;
}

const SettingInfo& settingInfo(Setting setting) {
    return Infos()[static_cast<size_t>(setting)];
}

// Only rows with a Setting target are searched, so a header key such as "ed_NIP_Text" gives
// nullopt; settings_file.cpp finds those keys through storedProperties.
std::optional<Setting> settingByKey(QStringView key) {
    for (const SettingInfo& info : Infos())
        if (key.compare(info.key, Qt::CaseInsensitive) == 0)
            return info.setting;
    return std::nullopt;
}

// In declaration order; each entry has exactly one of setting or headerItem set, depending on the
// row's target.
const QList<StoredProperty>& storedProperties() {
    static const QList<StoredProperty> properties = [] {
        QList<StoredProperty> out;
        for (const Declaration& d : Declarations()) {
            if (!d.stored)
                continue;
            StoredProperty property{QString::fromLatin1(d.key), std::nullopt, std::nullopt};
            if (const Setting* setting = std::get_if<Setting>(&d.target))
                property.setting = *setting;
            else
                property.headerItem = std::get<HeaderItem>(d.target);
            out.append(property);
        }
        return out;
    }();
    return properties;
}

// ---- Settings ------------------------------------------------------------------------------------

Settings::Settings(QObject* parent) : QObject(parent) {
    // m_chosen is zero-initialised, so a new object has no setting marked as chosen.
    for (const SettingInfo& info : Infos())
        m_values[static_cast<size_t>(info.setting)] = {info.initialIndex, info.initialText};
}

int Settings::itemIndex(Setting setting) const {
    Q_ASSERT(settingInfo(setting).kind == SettingKind::ItemIndex);
    // The assert checks the kind only in debug builds; the stored number is returned as is.
    return m_values[static_cast<size_t>(setting)].number;
}

bool Settings::isChecked(Setting setting) const {
    Q_ASSERT(settingInfo(setting).kind == SettingKind::Checked);
    return m_values[static_cast<size_t>(setting)].number != 0;
}

QString Settings::text(Setting setting) const {
    Q_ASSERT(settingInfo(setting).kind == SettingKind::Text);
    return m_values[static_cast<size_t>(setting)].text;
}

// The only write path. If both number and text are unchanged, nothing is emitted, so setting a
// value to itself is silent. Text kinds always store 0 as the number, and other kinds store an
// empty text.
void Settings::store(Setting setting, int number, const QString& text) {
    Value& value = m_values[static_cast<size_t>(setting)];
    if (value.number == number && value.text == text)
        return;
    value = {number, text};
    Q_EMIT changed(setting);
}

void Settings::setItemIndex(Setting setting, int index) {
    const SettingInfo& info = settingInfo(setting);
    Q_ASSERT(info.kind == SettingKind::ItemIndex);
    // For example, DecimalSign has two items, so index 2 is stored as -1; -1 itself also stays -1.
    store(setting, (index >= 0 && index < info.items.size()) ? index : -1, QString());
}

void Settings::setChecked(Setting setting, bool checked) {
    const SettingInfo& info = settingInfo(setting);
    Q_ASSERT(info.kind == SettingKind::Checked);
    // Read before store, so the choice handler runs only when this button's own state changes. The
    // group members cleared below go straight through store and run no handler of their own.
    const bool was = isChecked(setting);
    store(setting, checked ? 1 : 0, QString());
    // Selecting a radio button clears the others of its group; clearing one selects nothing else.
    if (checked && !info.radioGroup.isEmpty())
        for (const SettingInfo& other : Infos())
            if (other.setting != setting && other.radioGroup == info.radioGroup)
                store(other.setting, 0, QString());
    // The handler runs after the group has been cleared, so it sees the final state of every
    // button.
    if (was != checked)
        runChoiceHandler(*this, setting);
}

bool Settings::setText(Setting setting, const QString& text) {
    const SettingInfo& info = settingInfo(setting);
    Q_ASSERT(info.kind == SettingKind::Text);
    // Empty items means any text is accepted, including an empty one.
    if (info.items.isEmpty()) {
        store(setting, 0, text);
        return true;
    }
    // A text with a fixed set of values (the active page) takes only one of them, as written there.
    for (const QString& item : info.items) {
        if (item.compare(text, Qt::CaseInsensitive) == 0) {
            store(setting, 0, item);
            return true;
        }
    }
    return false;
}

// Emits changed for each setting whose value differs from its initial value, then forgets every
// chosen mark. The choice handler does not run here.
void Settings::reset() {
    for (const SettingInfo& info : Infos())
        store(info.setting, info.initialIndex, info.initialText);
    m_chosen = {};
}

// The encoding is fixed when the user chose it, or when the stored item is a real item other than
// the initial one. For example, item 1 read from the settings file is fixed even if nobody chose
// it; item 0, or -1 for no selection, is left to the file's content unless it was chosen.
EncodingChoice Settings::fileEncoding() const {
    const int item = itemIndex(Setting::Encoding);
    const SettingInfo& info = settingInfo(Setting::Encoding);
    return EncodingChoice{EncodingFromItemIndex(item),
                          wasChosen(Setting::Encoding) || (item >= 0 && item != info.initialIndex)};
}

// ---- what an import takes ------------------------------------------------------------------------

ImportOptions importOptionsOf(const Settings& s) {
    ImportOptions o;
    o.encoding = s.fileEncoding();
    // Items map in list order: 0 is tab, 1 "|", 2 ";", 3 ",". No selection (-1) gives a NUL
    // character.
    switch (s.itemIndex(Setting::FieldSeparator)) {
    case 0:
        o.lineFormat.separator = u'\t';
        break;
    case 1:
        o.lineFormat.separator = u'|';
        break;
    case 2:
        o.lineFormat.separator = u';';
        break;
    case 3:
        o.lineFormat.separator = u',';
        break;
    default:
        o.lineFormat.separator = QChar(u'\0');
        break;
    }
    // Only item 0 gives a comma; item 1 and no selection both give a dot.
    o.lineFormat.decimalSign = s.itemIndex(Setting::DecimalSign) == 0 ? u',' : u'.';
    // The date layout is passed on as the raw item index, so -1 (no selection) reaches the import
    // unchanged.
    o.lineFormat.dateLayout = s.itemIndex(Setting::DateLayout);
    o.trueWords = s.text(Setting::TrueWords);
    o.checkDiscriminator = s.isChecked(Setting::CheckDiscriminator);
    o.discriminator = s.text(Setting::Discriminator);
    o.headerFromCommonFile = s.isChecked(Setting::HeaderFromCommonFile);
    o.headerStartMarker = s.text(Setting::HeaderStartMarker);
    o.headerEndMarker = s.text(Setting::HeaderEndMarker);
    o.headerInOneLine = s.isChecked(Setting::HeaderInOneLine);
    o.headerSkipFirstLine = s.isChecked(Setting::HeaderSkipFirstLine);
    o.rowsFromCommonFile = s.isChecked(Setting::RowsFromCommonFile);
    o.rowsStartMarker = s.text(Setting::RowsStartMarker);
    o.rowsEndMarker = s.text(Setting::RowsEndMarker);
    o.appendRows = s.isChecked(Setting::AppendRows);
    o.rowsInLines = s.isChecked(Setting::RowsInLines);
    o.rowsSkipFirstLine = s.isChecked(Setting::RowsSkipFirstLine);
    o.rowsOldestFirst = s.isChecked(Setting::RowsOldestFirst);
    o.rowsWithoutAmountLeftOut = s.isChecked(Setting::RowsWithoutAmountLeftOut);
    return o;
}

} // namespace jpkwb
