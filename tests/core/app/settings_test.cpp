/*
 * Tests the settings declaration table and the change signals of Settings and HeaderValues,
 * including values applied through a Workspace from the settings file. A QSignalSpy records each
 * changed emission, and the helpers turn the recorded arguments into ordered lists of Setting or
 * HeaderItem to compare with what each case expects. The declaration tests check the stored
 * properties against kStoredKeys one by one, along with each setting's kind, initial value and
 * radio group. The signal tests check for one signal per real change, none for a no-op,
 * radio-group exclusivity and the rule that unticks ImportThroughApp.
 */
#include "app/settings.h"
#include "app/settings_file.h"
#include "app/workspace.h"
#include "money_support.h"
#include "qt_printers.h"

#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <set>

using namespace jpkwb;

namespace {

// The stored properties in the order in which the settings file writes and restores them.
const char* const kStoredKeys[] = {
    "PageControl_ActivePage",
    "ed_DomyslnyKodWaluty_Text",
    "ed_KodUrzedu_Text",
    "cb_data_ItemIndex",
    "cb_koma_ItemIndex",
    "cb_PL_ItemIndex",
    "cb_separator_ItemIndex",
    "ed_Gmina_Text",
    "ed_KodKraju_Text",
    "ed_KodPocztowy_Text",
    "ed_KodUrzedu_TextHint",
    "ed_Miejscowosc_Text",
    "ed_NIP_Text",
    "ed_NrDomu_Text",
    "ed_NrLokalu_Text",
    "ed_PelnaNazwa_Text",
    "ed_Poczta_Text",
    "ed_Powiat_Text",
    "ed_REGON_Text",
    "ed_Ulica_Text",
    "ed_Wojewodztwo_Text",
    "edx_Nag_Koniec_Text",
    "edx_Nag_Start_Text",
    "edx_wb_koniec_Text",
    "edx_wb_start_Text",
    "edx_Wyroznik_Text",
    "fn_JPK_Text",
    "rb_nag_kolumny_Checked",
    "rb_nag_OsobnyPlik_Checked",
    "rb_nag_wiersz_Checked",
    "rb_nag_WspolnyPlik_Checked",
    "rb_sp_BrakPliku_Checked",
    "rb_wb_kolumny_Checked",
    "rb_wb_OsobnyPlik_Checked",
    "rb_wb_wiersze_Checked",
    "rb_wb_WspolnyPlik_Checked",
    "chb_nag_OdDrugiegoWiersza_Checked",
    "chb_wb_OdDrugiegoWiersza_Checked",
    "chb_wyroznik_Checked",
    "chb_zaslon_Checked",
    "chb_wb_append_Checked",
    "chb_wb_OdNajstarszej_Checked",
    "chb_wb_PominBezKwoty_Checked",
    "chb_Imp_Application_Checked",
    "fn_Imp_Aplikacja_FileName",
    "fn_Imp_PlikWymiany_FileName",
    "chb_Weryfikuj_Checked",
};

// Casts every integer from 0 to kSettingCount - 1, so it relies on Setting values running
// contiguously from zero. The list is therefore in the enum's own order.
QList<Setting> allSettings() {
    QList<Setting> out;
    for (int i = 0; i < kSettingCount; ++i)
        out << static_cast<Setting>(i);
    return out;
}

// The settings named by the signals a spy caught, in order.
QList<Setting> changedSettings(const QSignalSpy& spy) {
    QList<Setting> out;
    // Each spy entry is the argument list of one emission, and its first argument carries the
    // setting.
    for (const QList<QVariant>& arguments : spy)
        out << arguments.at(0).value<Setting>();
    return out;
}

// Same as changedSettings, for HeaderValues::changed, whose first argument is the header item.
QList<HeaderItem> changedItems(const QSignalSpy& spy) {
    QList<HeaderItem> out;
    for (const QList<QVariant>& arguments : spy)
        out << arguments.at(0).value<HeaderItem>();
    return out;
}

} // namespace

TEST(SettingsDeclaration, StoredPropertiesInTheirOrderEachOnce) {
    const QList<StoredProperty>& properties = storedProperties();
    // ASSERT rather than EXPECT stops the test on a size mismatch, so the loop never indexes past
    // the end of kStoredKeys.
    ASSERT_EQ(properties.size(), static_cast<qsizetype>(std::size(kStoredKeys)));
    std::set<Setting> storedSettings;
    std::set<HeaderItem> storedItems;
    for (qsizetype i = 0; i < properties.size(); ++i) {
        const StoredProperty& property = properties[i];
        SCOPED_TRACE(kStoredKeys[i]);
        EXPECT_EQ(property.key, QLatin1String(kStoredKeys[i]));
        // Each names either a setting or a header item, and nothing else names the same one.
        ASSERT_NE(property.setting.has_value(), property.headerItem.has_value());
        if (property.setting) {
            // insert().second is false for a repeat, so a setting that appears twice in the table
            // fails here.
            EXPECT_TRUE(storedSettings.insert(*property.setting).second);
            const SettingInfo& info = settingInfo(*property.setting);
            EXPECT_EQ(info.key, property.key);
            EXPECT_TRUE(info.stored);
            // The lookup must still find the setting from the upper-cased key, so settingByKey
            // ignores case.
            EXPECT_EQ(settingByKey(property.key.toUpper()), property.setting);
        } else {
            EXPECT_TRUE(storedItems.insert(*property.headerItem).second);
            // A header item's stored key is its control name with "_Text" appended.
            EXPECT_EQ(headerItemInfo(*property.headerItem).controlName() + QStringLiteral("_Text"), property.key);
        }
        EXPECT_TRUE(isSettingKey(property.key));
    }
    // Every other setting starts with its initial value at every start.
    QStringList forTheRun;
    for (Setting setting : allSettings()) {
        const SettingInfo& info = settingInfo(setting);
        EXPECT_EQ(info.setting, setting) << info.key.toStdString();
        EXPECT_EQ(settingByKey(info.key), setting) << info.key.toStdString();
        // A setting's stored flag must agree with whether the stored table named it.
        EXPECT_EQ(storedSettings.count(setting) == 1, info.stored) << info.key.toStdString();
        if (!info.stored)
            forTheRun << info.key;
    }
    // The expected list is in enum order because allSettings walks the settings by index.
    EXPECT_EQ(forTheRun, (QStringList{"edx_TRUE_Text", "edx_FALSE_Text", "e_Params_Text"}));
}

// In each case, initialIndex doubles as the initial state for Checked settings, where nonzero
// means ticked. An empty radioGroup means the setting belongs to no group.
TEST(SettingsDeclaration, KindsItemsAndRadioGroups) {
    struct Case {
        Setting setting;
        SettingKind kind;
        int initialIndex;
        const char* initialText;
        const char* radioGroup;
    } cases[] = {
        {Setting::Encoding, SettingKind::ItemIndex, 0, "", ""},
        {Setting::FieldSeparator, SettingKind::ItemIndex, 0, "", ""},
        {Setting::DateLayout, SettingKind::ItemIndex, 0, "", ""},
        {Setting::HeaderFromCommonFile, SettingKind::Checked, 1, "", "nag_plik"},
        {Setting::HeaderFromOwnFile, SettingKind::Checked, 0, "", "nag_plik"},
        {Setting::NoHeaderImport, SettingKind::Checked, 0, "", "nag_plik"},
        {Setting::HeaderInOneLine, SettingKind::Checked, 0, "", "nag_uklad"},
        {Setting::HeaderInColumn, SettingKind::Checked, 1, "", "nag_uklad"},
        {Setting::RowsFromCommonFile, SettingKind::Checked, 1, "", "wb_plik"},
        {Setting::RowsFromOwnFile, SettingKind::Checked, 0, "", "wb_plik"},
        {Setting::RowsInLines, SettingKind::Checked, 1, "", "wb_uklad"},
        {Setting::RowsInColumns, SettingKind::Checked, 0, "", "wb_uklad"},
        {Setting::CheckDiscriminator, SettingKind::Checked, 0, "", ""},
        {Setting::ImportThroughApp, SettingKind::Checked, 0, "", ""},
        {Setting::ActivePage, SettingKind::Text, 0, "ts_Naglowek", ""},
        {Setting::Discriminator, SettingKind::Text, 0, "*JPK_WB(1)*", ""},
        {Setting::JpkFileName, SettingKind::Text, 0, "JPK_WB1.XML", ""},
    };
    Settings settings;
    for (const Case& c : cases) {
        const SettingInfo& info = settingInfo(c.setting);
        SCOPED_TRACE(info.key.toStdString());
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.radioGroup, QLatin1String(c.radioGroup));
        // The accessor used to read the initial value is the one matching the declared kind.
        switch (c.kind) {
        case SettingKind::ItemIndex:
            EXPECT_EQ(settings.itemIndex(c.setting), c.initialIndex);
            break;
        case SettingKind::Checked:
            EXPECT_EQ(settings.isChecked(c.setting), c.initialIndex != 0);
            break;
        case SettingKind::Text:
            EXPECT_EQ(settings.text(c.setting), QLatin1String(c.initialText));
            break;
        }
    }
    // The active page takes only the window's page names, written as there.
    EXPECT_EQ(settingInfo(Setting::ActivePage).items, pageNames());
    // A name outside pageNames() is refused: setText returns false and leaves "ts_Naglowek" in
    // place.
    EXPECT_FALSE(settings.setText(Setting::ActivePage, QStringLiteral("ts_Brak")));
    EXPECT_EQ(settings.text(Setting::ActivePage), QStringLiteral("ts_Naglowek"));
    // The match ignores case, and the stored text takes the list's spelling, so "TS_XML" is kept
    // as "ts_XML".
    EXPECT_TRUE(settings.setText(Setting::ActivePage, QStringLiteral("TS_XML")));
    EXPECT_EQ(settings.text(Setting::ActivePage), QStringLiteral("ts_XML"));
}

// Every case runs against the same Settings object, so each expectation depends on the state
// earlier cases left behind. For example, setting index 9 signals, but the following -1 signals
// nothing, so the out-of-range index was held as no selection. Likewise, RowsFromCommonFile is
// already the selected button of its group, so ticking it again is a no-op.
TEST(SettingsSignals, OneSignalNamingTheChangedSetting) {
    Settings settings;
    QSignalSpy spy(&settings, &Settings::changed);
    ASSERT_TRUE(spy.isValid());
    struct Case {
        const char* name;
        std::function<void(Settings&)> change;
        QList<Setting> signalled;
    } cases[] = {
        {"an item index", [](Settings& s) { s.setItemIndex(Setting::DateLayout, 2); }, {Setting::DateLayout}},
        {"the same item index again", [](Settings& s) { s.setItemIndex(Setting::DateLayout, 2); }, {}},
        {"an index beyond the items",
         [](Settings& s) { s.setItemIndex(Setting::DateLayout, 9); },
         {Setting::DateLayout}},
        {"no selection again", [](Settings& s) { s.setItemIndex(Setting::DateLayout, -1); }, {}},
        {"a text",
         [](Settings& s) { s.setText(Setting::Discriminator, QStringLiteral("WB")); },
         {Setting::Discriminator}},
        {"the same text", [](Settings& s) { s.setText(Setting::Discriminator, QStringLiteral("WB")); }, {}},
        {"a refused page name", [](Settings& s) { s.setText(Setting::ActivePage, QStringLiteral("ts_Brak")); }, {}},
        {"a check box", [](Settings& s) { s.setChecked(Setting::AppendRows, true); }, {Setting::AppendRows}},
        {"the same state", [](Settings& s) { s.setChecked(Setting::AppendRows, true); }, {}},
        {"a check box has no group",
         [](Settings& s) { s.setChecked(Setting::CheckDiscriminator, true); },
         {Setting::CheckDiscriminator}},
        {"the selected radio button again", [](Settings& s) { s.setChecked(Setting::RowsFromCommonFile, true); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the spy before each case makes only that case's emissions count.
        spy.clear();
        c.change(settings);
        EXPECT_EQ(changedSettings(spy), c.signalled);
    }

    // A reset names each setting that was not at its initial value, once.
    spy.clear();
    // The expected order is not the order of the changes (AppendRows was changed before
    // CheckDiscriminator), so reset walks the settings in their own order. The refused page name
    // and the no-op radio button left nothing to restore.
    settings.reset();
    EXPECT_EQ(changedSettings(spy), (QList<Setting>{Setting::DateLayout, Setting::CheckDiscriminator,
                                                    Setting::Discriminator, Setting::AppendRows}));
    spy.clear();
    // Everything is back at its initial value, so a second reset emits nothing.
    settings.reset();
    EXPECT_TRUE(spy.isEmpty());
}

// Each case gets a fresh Settings object. The expected signals name the chosen button first, then
// the button it cleared, then ImportThroughApp if the rule unticked it. The cases show the rule: a
// header-group change that leaves HeaderFromCommonFile unticked also unticks ImportThroughApp,
// statement-group changes never touch it, and ticking it directly is not re-checked.
TEST(SettingsSignals, RadioGroupsAndTheClientApplicationRule) {
    struct Case {
        const char* name;
        QList<std::pair<Setting, bool>> before; // set before the spy listens
        Setting setting;
        bool checked;
        QList<Setting> signalled;
        bool importThroughApp; // chb_Imp_Application afterwards
    } cases[] = {
        {"choosing clears the selected one of its group only",
         {},
         Setting::HeaderFromOwnFile,
         true,
         {Setting::HeaderFromOwnFile, Setting::HeaderFromCommonFile},
         false},
        {"the other groups stay",
         {},
         Setting::RowsInColumns,
         true,
         {Setting::RowsInColumns, Setting::RowsInLines},
         false},
        {"clearing a radio button selects no other", {}, Setting::RowsInLines, false, {Setting::RowsInLines}, false},
        {"ticking the client application", {}, Setting::ImportThroughApp, true, {Setting::ImportThroughApp}, true},
        {"the header from no file unticks the client application",
         {{Setting::ImportThroughApp, true}},
         Setting::NoHeaderImport,
         true,
         {Setting::NoHeaderImport, Setting::HeaderFromCommonFile, Setting::ImportThroughApp},
         false},
        {"clearing the common header file alone unticks it too",
         {{Setting::ImportThroughApp, true}},
         Setting::HeaderFromCommonFile,
         false,
         {Setting::HeaderFromCommonFile, Setting::ImportThroughApp},
         false},
        {"the header layout keeps it while the header comes from the common file",
         {{Setting::ImportThroughApp, true}},
         Setting::HeaderInOneLine,
         true,
         {Setting::HeaderInOneLine, Setting::HeaderInColumn},
         true},
        {"the header layout unticks it when the header comes from its own file",
         {{Setting::HeaderFromOwnFile, true}, {Setting::ImportThroughApp, true}},
         Setting::HeaderInOneLine,
         true,
         {Setting::HeaderInOneLine, Setting::HeaderInColumn, Setting::ImportThroughApp},
         false},
        {"the statement choices leave it",
         {{Setting::HeaderFromOwnFile, true}, {Setting::ImportThroughApp, true}},
         Setting::RowsFromOwnFile,
         true,
         {Setting::RowsFromOwnFile, Setting::RowsFromCommonFile},
         true},
        {"ticked after the header choice it stays, as a settings file restores it",
         {{Setting::HeaderFromOwnFile, true}},
         Setting::ImportThroughApp,
         true,
         {Setting::ImportThroughApp},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        // The setup steps run in order, and that order matters. HeaderFromOwnFile is chosen before
        // ImportThroughApp is ticked; the other way round, the header choice would untick it
        // during setup.
        for (const auto& [setting, checked] : c.before)
            settings.setChecked(setting, checked);
        // The spy is attached only after setup, so the setup changes are not among the recorded
        // signals.
        QSignalSpy spy(&settings, &Settings::changed);
        settings.setChecked(c.setting, c.checked);
        EXPECT_EQ(changedSettings(spy), c.signalled);
        EXPECT_EQ(settings.isChecked(c.setting), c.checked);
        EXPECT_EQ(settings.isChecked(Setting::ImportThroughApp), c.importThroughApp);
        // At most one button of a group is selected.
        for (const QString& group : QStringList{"nag_plik", "nag_uklad", "wb_plik", "wb_uklad"}) {
            int selected = 0;
            for (Setting setting : allSettings())
                if (settingInfo(setting).radioGroup == group && settings.isChecked(setting))
                    ++selected;
            EXPECT_LE(selected, 1) << group.toStdString();
        }
    }
}

TEST(SettingsSignals, WorkspaceSettingsFromTheSettingsFile) {
    // A value applied from the settings file is set as the user sets it: the same signals follow.
    Workspace ws;
    QSignalSpy spy(&ws.settings(), &Settings::changed);
    // A "TRUE" for the no-header button clears HeaderFromCommonFile exactly as a user's choice
    // would, and so produces the same two signals.
    ASSERT_TRUE(applySettingValue(ws, QStringLiteral("rb_sp_BrakPliku_Checked"), QStringLiteral("TRUE")));
    EXPECT_EQ(changedSettings(spy), (QList<Setting>{Setting::NoHeaderImport, Setting::HeaderFromCommonFile}));
    spy.clear();
    // A value that does not read as an index is rejected with false, and no setting changes.
    EXPECT_FALSE(applySettingValue(ws, QStringLiteral("cb_PL_ItemIndex"), QStringLiteral("dwa")));
    EXPECT_TRUE(spy.isEmpty());
}

// All cases share one HeaderValues object in order. An amount item compares by text: the amount's
// own formatted text is a no-op, while "1234.5" reads as the same amount but differs as text, so
// it signals.
TEST(HeaderSignals, OneSignalNamingTheChangedItem) {
    HeaderValues header;
    QSignalSpy spy(&header, &HeaderValues::changed);
    ASSERT_TRUE(spy.isValid());
    struct Case {
        const char* name;
        std::function<void(HeaderValues&)> change;
        QList<HeaderItem> signalled;
    } cases[] = {
        {"a text",
         [](HeaderValues& h) { h.setText(HeaderItem::Nip, QStringLiteral("9542751368")); },
         {HeaderItem::Nip}},
        {"the same text", [](HeaderValues& h) { h.setText(HeaderItem::Nip, QStringLiteral("9542751368")); }, {}},
        {"a date",
         [](HeaderValues& h) { h.setDate(HeaderItem::PeriodFrom, EncodeDate(2024, 3, 1)); },
         {HeaderItem::PeriodFrom}},
        {"the same date", [](HeaderValues& h) { h.setDate(HeaderItem::PeriodFrom, EncodeDate(2024, 3, 1)); }, {}},
        {"the correction box", [](HeaderValues& h) { h.setCorrection(true); }, {HeaderItem::Correction}},
        {"the same state", [](HeaderValues& h) { h.setCorrection(true); }, {}},
        {"an amount",
         [](HeaderValues& h) { h.setAmount(HeaderItem::OpeningBalance, Zl(1234.5)); },
         {HeaderItem::OpeningBalance}},
        {"the amount's own text",
         [](HeaderValues& h) { h.setText(HeaderItem::OpeningBalance, QStringLiteral("1 234,50")); },
         {}},
        {"another text of the same amount",
         [](HeaderValues& h) { h.setText(HeaderItem::OpeningBalance, QStringLiteral("1234.5")); },
         {HeaderItem::OpeningBalance}},
        {"a text that does not read changes the text only",
         [](HeaderValues& h) { h.setText(HeaderItem::ClosingBalance, QStringLiteral("abc")); },
         {HeaderItem::ClosingBalance}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spy.clear();
        c.change(header);
        EXPECT_EQ(changedItems(spy), c.signalled);
    }
    // The text "1234.5" left the amount at 1234.5, and "abc" failed to read, so the closing
    // balance amount stayed zero while its text was still stored.
    EXPECT_EQ(header.amount(HeaderItem::OpeningBalance), Zl(1234.5));
    EXPECT_EQ(header.amount(HeaderItem::ClosingBalance), Zl(0.0));
    EXPECT_EQ(header.text(HeaderItem::ClosingBalance), QStringLiteral("abc"));

    // Taking over a whole header names each item that differs, in the items' order.
    StatementHeader values = header.values();
    values.setText(HeaderItem::FullName, QStringLiteral("Firma"));
    values.setText(HeaderItem::Regon, QStringLiteral("243567891"));
    spy.clear();
    // The copy changed FullName before Regon, but assign signals in the items' order, so Regon
    // comes first.
    header.assign(values);
    EXPECT_EQ(changedItems(spy), (QList<HeaderItem>{HeaderItem::Regon, HeaderItem::FullName}));
    EXPECT_EQ(header.values(), values);
    spy.clear();
    // Assigning values that already match emits nothing.
    header.assign(values);
    EXPECT_TRUE(spy.isEmpty());

    spy.clear();
    // reset names every item that differs from a default header. ClosingBalance is included
    // because its text "abc" differs even though its amount is already zero.
    header.reset();
    EXPECT_EQ(changedItems(spy),
              (QList<HeaderItem>{HeaderItem::PeriodFrom, HeaderItem::Correction, HeaderItem::Nip, HeaderItem::Regon,
                                 HeaderItem::FullName, HeaderItem::OpeningBalance, HeaderItem::ClosingBalance}));
    EXPECT_EQ(header.values(), StatementHeader());
}
