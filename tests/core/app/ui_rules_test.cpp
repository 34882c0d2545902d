/*
 * Checks the rules that decide which import actions, edit fields and group boxes are enabled,
 * visible or checked, based on the workspace settings and its busy flag. Items flattens the result
 * of importUiRules through importUiItems into "name=0/1" texts, so a whole rule result compares
 * with one space-separated expectation string. Each test builds a fresh Workspace and changes
 * settings only through applySettingValue, using stored key and value texts. importUiRules takes
 * the busy flag as its own argument next to the settings, and the last test relies on that.
 */
#include "app/settings.h"
#include "app/settings_file.h"
#include "app/ui_rules.h"
#include "app/workspace.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

// The governed items as "name=0/1" texts, in their order.
QStringList Items(const Workspace& ws) {
    QStringList out;
    // ws.isBusy() is passed next to the settings, so this helper reflects a BusyScope open on ws.
    // The list keeps the order importUiItems yields, so every expectation string must list the
    // items in that order.
    for (const auto& [name, state] : importUiItems(importUiRules(ws.settings(), ws.isBusy())))
        out << name + (state ? QStringLiteral("=1") : QStringLiteral("=0"));
    return out;
}

// Splits only on single blanks and keeps empty parts, so a double or trailing blank in an
// expectation gives an empty item and fails the comparison.
QStringList Items(const char* text) {
    return QString::fromLatin1(text).split(u' ');
}

} // namespace

TEST(UiRules, InitialSettings) {
    Workspace ws;
    struct Initial {
        const char* key;
        const char* value;
    } initial[] = {
        {"cb_PL_ItemIndex", "0"},
        {"chb_wyroznik_Checked", "FALSE"},
        {"edx_Wyroznik_Text", "*JPK_WB(1)*"},
        {"rb_nag_WspolnyPlik_Checked", "TRUE"},
        {"rb_nag_OsobnyPlik_Checked", "FALSE"},
        {"rb_sp_BrakPliku_Checked", "FALSE"},
        {"edx_Nag_Start_Text", "[Naglowek_Start]"},
        {"edx_Nag_Koniec_Text", "[Naglowek_Koniec]"},
        {"rb_nag_wiersz_Checked", "FALSE"},
        {"rb_nag_kolumny_Checked", "TRUE"},
        {"chb_nag_OdDrugiegoWiersza_Checked", "FALSE"},
        {"rb_wb_WspolnyPlik_Checked", "TRUE"},
        {"rb_wb_OsobnyPlik_Checked", "FALSE"},
        {"edx_wb_start_Text", "[Wyciagi_Start]"},
        {"edx_wb_koniec_Text", "[Wyciagi_Koniec]"},
        {"chb_wb_append_Checked", "FALSE"},
        {"rb_wb_wiersze_Checked", "TRUE"},
        {"rb_wb_kolumny_Checked", "FALSE"},
        {"chb_wb_OdDrugiegoWiersza_Checked", "FALSE"},
        {"PageControl_ActivePage", "ts_Naglowek"},
        {"ed_KodUrzedu_TextHint", ""},
        {"chb_zaslon_Checked", "FALSE"},
        {"chb_Imp_Application_Checked", "FALSE"},
        {"fn_Imp_Aplikacja_FileName", ""},
        {"fn_Imp_PlikWymiany_FileName", ""},
        {"chb_Weryfikuj_Checked", "FALSE"},
        {"e_Params_Text", "-JPK_WB -od:%0:s -do:%1:s -plik:%2:s"},
        {"fn_JPK_Text", "JPK_WB1.XML"},
    };
    // Every key is read back as its stored text, so check boxes and radio buttons compare as
    // "TRUE"/"FALSE" and the item index as "0". SCOPED_TRACE names the key that differs.
    for (const Initial& i : initial) {
        SCOPED_TRACE(i.key);
        EXPECT_EQ(settingValueText(ws, QString::fromLatin1(i.key)), QString::fromLatin1(i.value));
    }
    EXPECT_FALSE(settingInfo(Setting::ClientAppParams).stored);
    EXPECT_EQ(settingInfo(Setting::Encoding).items, (QStringList{"Windows 1250", "UFT-8", "DOS-CP852"}));
    // With these settings the header and rows come from the common file, the header is in columns
    // and the rows are in lines. So the common-file import and all four marker fields are on,
    // while the separate header and rows imports, the from-second-row box and the discriminator
    // field are off.
    EXPECT_EQ(Items(ws), Items("act_Importuj=1 Act_ImportNaglowek=0 Act_ImportujWB=0 act_ImportujZAplikacji.visible=0 "
                               "edx_Nag_Start=1 edx_Nag_Koniec=1 chb_nag_OdDrugiegoWiersza=0 edx_wb_start=1 "
                               "edx_wb_koniec=1 edx_Wyroznik=0 gb_Exe.visible=1 chb_Imp_Application.checked=0"));
}

TEST(UiRules, ItemsFollowTheSettings) {
    struct Case {
        const char* name;
        QList<std::pair<const char*, const char*>> sets;
        const char* items;
    } cases[] = {
        {"header from its own file",
         {{"rb_nag_OsobnyPlik_Checked", "TRUE"}},
         "act_Importuj=1 Act_ImportNaglowek=1 Act_ImportujWB=0 act_ImportujZAplikacji.visible=0 edx_Nag_Start=0 "
         "edx_Nag_Koniec=0 chb_nag_OdDrugiegoWiersza=0 edx_wb_start=1 edx_wb_koniec=1 edx_Wyroznik=0 gb_Exe.visible=0 "
         "chb_Imp_Application.checked=0"},
        {"no common file at all",
         {{"rb_sp_BrakPliku_Checked", "TRUE"}, {"rb_wb_OsobnyPlik_Checked", "TRUE"}},
         "act_Importuj=0 Act_ImportNaglowek=0 Act_ImportujWB=1 act_ImportujZAplikacji.visible=0 edx_Nag_Start=0 "
         "edx_Nag_Koniec=0 chb_nag_OdDrugiegoWiersza=0 edx_wb_start=0 edx_wb_koniec=0 edx_Wyroznik=0 gb_Exe.visible=0 "
         "chb_Imp_Application.checked=0"},
        {"row layout of the header, discriminator on",
         {{"rb_nag_wiersz_Checked", "TRUE"}, {"chb_wyroznik_Checked", "TRUE"}},
         "act_Importuj=1 Act_ImportNaglowek=0 Act_ImportujWB=0 act_ImportujZAplikacji.visible=0 edx_Nag_Start=1 "
         "edx_Nag_Koniec=0 chb_nag_OdDrugiegoWiersza=1 edx_wb_start=1 edx_wb_koniec=1 edx_Wyroznik=1 gb_Exe.visible=1 "
         "chb_Imp_Application.checked=0"},
        {"client application",
         {{"chb_Imp_Application_Checked", "TRUE"}},
         "act_Importuj=0 Act_ImportNaglowek=0 Act_ImportujWB=0 act_ImportujZAplikacji.visible=1 edx_Nag_Start=1 "
         "edx_Nag_Koniec=1 chb_nag_OdDrugiegoWiersza=0 edx_wb_start=1 edx_wb_koniec=1 edx_Wyroznik=0 gb_Exe.visible=1 "
         "chb_Imp_Application.checked=1"},
        {"hiding gb_Exe unticks the client application",
         {{"chb_Imp_Application_Checked", "TRUE"}, {"rb_sp_BrakPliku_Checked", "TRUE"}},
         "act_Importuj=1 Act_ImportNaglowek=0 Act_ImportujWB=0 act_ImportujZAplikacji.visible=0 edx_Nag_Start=0 "
         "edx_Nag_Koniec=0 chb_nag_OdDrugiegoWiersza=0 edx_wb_start=1 edx_wb_koniec=1 edx_Wyroznik=0 gb_Exe.visible=0 "
         "chb_Imp_Application.checked=0"},
        {"clearing the common header file alone also hides gb_Exe",
         {{"chb_Imp_Application_Checked", "TRUE"}, {"rb_nag_WspolnyPlik_Checked", "FALSE"}},
         "act_Importuj=1 Act_ImportNaglowek=0 Act_ImportujWB=0 act_ImportujZAplikacji.visible=0 edx_Nag_Start=0 "
         "edx_Nag_Koniec=0 chb_nag_OdDrugiegoWiersza=0 edx_wb_start=1 edx_wb_koniec=1 edx_Wyroznik=0 gb_Exe.visible=0 "
         "chb_Imp_Application.checked=0"},
        {"both common choices cleared",
         {{"rb_nag_WspolnyPlik_Checked", "FALSE"}, {"rb_wb_WspolnyPlik_Checked", "FALSE"}},
         "act_Importuj=0 Act_ImportNaglowek=0 Act_ImportujWB=0 act_ImportujZAplikacji.visible=0 edx_Nag_Start=0 "
         "edx_Nag_Koniec=0 chb_nag_OdDrugiegoWiersza=0 edx_wb_start=0 edx_wb_koniec=0 edx_Wyroznik=0 gb_Exe.visible=0 "
         "chb_Imp_Application.checked=0"},
    };
    // Only the listed keys change in each case; every other setting keeps the initial value
    // checked in the test above.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Workspace per case, so the settings of one case never carry into the next.
        Workspace ws;
        for (const auto& [key, value] : c.sets)
            ASSERT_TRUE(applySettingValue(ws, QString::fromLatin1(key), QString::fromLatin1(value)));
        // Example from the cases: ticking chb_Imp_Application alone turns act_Importuj off and
        // shows act_ImportujZAplikacji. Once gb_Exe is hidden because the header no longer comes
        // from the common file, the box reads as unticked and act_Importuj is back to 1.
        EXPECT_EQ(Items(ws), Items(c.items));
    }
}

TEST(UiRules, ChoosingARadioButtonClearsItsGroupOnly) {
    Workspace ws;
    const Settings& s = ws.settings();
    // The header-source group holds common file, own file and no import, so choosing own file must
    // clear the other two.
    ASSERT_TRUE(applySettingValue(ws, QStringLiteral("rb_nag_OsobnyPlik_Checked"), QStringLiteral("TRUE")));
    EXPECT_FALSE(s.isChecked(Setting::HeaderFromCommonFile));
    EXPECT_TRUE(s.isChecked(Setting::HeaderFromOwnFile));
    EXPECT_FALSE(s.isChecked(Setting::NoHeaderImport));
    EXPECT_TRUE(s.isChecked(Setting::HeaderInColumn)); // the layout group is another group
    // The rows group keeps its common-file choice, because choosing in the header group reaches no
    // other group.
    EXPECT_TRUE(s.isChecked(Setting::RowsFromCommonFile));

    ASSERT_TRUE(applySettingValue(ws, QStringLiteral("rb_wb_kolumny_Checked"), QStringLiteral("TRUE")));
    EXPECT_FALSE(s.isChecked(Setting::RowsInLines));
    // Clearing a radio button selects no other.
    ASSERT_TRUE(applySettingValue(ws, QStringLiteral("rb_wb_kolumny_Checked"), QStringLiteral("FALSE")));
    EXPECT_FALSE(s.isChecked(Setting::RowsInLines));
    EXPECT_FALSE(s.isChecked(Setting::RowsInColumns));
    // Check boxes have no group.
    ASSERT_TRUE(applySettingValue(ws, QStringLiteral("chb_wyroznik_Checked"), QStringLiteral("TRUE")));
    // Ticking a second, unrelated box afterwards must leave the first one ticked.
    ASSERT_TRUE(applySettingValue(ws, QStringLiteral("chb_zaslon_Checked"), QStringLiteral("TRUE")));
    EXPECT_TRUE(s.isChecked(Setting::CheckDiscriminator));
}

TEST(UiRules, LongWorkDisablesActImportuj) {
    Workspace ws;
    // The same settings give opposite answers for act_Importuj, because importUiRules takes busy
    // as a parameter rather than reading it from the workspace.
    EXPECT_TRUE(importUiRules(ws.settings(), false).importCommonFile);
    EXPECT_FALSE(importUiRules(ws.settings(), true).importCommonFile);
    EXPECT_TRUE(commonFileImportEnabled(ws.settings()));
    {
        // The scope marks ws busy until the closing brace, and Items reads ws.isBusy(), so
        // act_Importuj reads 0 only inside it.
        Workspace::BusyScope busy(ws);
        EXPECT_EQ(Items(ws).first(), QStringLiteral("act_Importuj=0"));
        EXPECT_TRUE(commonFileImportEnabled(ws.settings())); // the rule itself does not look at the work
    }
    // Leaving the scope clears busy, which turns the common-file import back on.
    EXPECT_EQ(Items(ws).first(), QStringLiteral("act_Importuj=1"));
}
