#include "app/ui_rules.h"

#include "app/import_settings.h"

namespace jpkwb {

namespace {

bool On(const ImportSettings& s, const char16_t* key) {
    return s.checked(QStringView(key));
}

// rb_nag_WspolnyPlikClick, also the tail of rb_nag_wierszClick.
void rb_nag_WspolnyPlikClick(ImportSettings& s) {
    if (!On(s, u"rb_nag_WspolnyPlik_Checked") && On(s, u"chb_Imp_Application_Checked"))
        s.setChecked(u"chb_Imp_Application_Checked", false);
}

} // namespace

bool UpdateImportActions(const ImportSettings& s) {
    return (On(s, u"rb_nag_WspolnyPlik_Checked") || On(s, u"rb_wb_WspolnyPlik_Checked")) &&
           !On(s, u"chb_Imp_Application_Checked");
}

ImportUiState ImportUiRules(const ImportSettings& s, bool importRunning) {
    ImportUiState state;
    const bool nagCommon = On(s, u"rb_nag_WspolnyPlik_Checked");
    const bool wbCommon = On(s, u"rb_wb_WspolnyPlik_Checked");
    const bool application = On(s, u"chb_Imp_Application_Checked");
    state.act_Importuj = UpdateImportActions(s) && !importRunning;
    state.Act_ImportNaglowek = On(s, u"rb_nag_OsobnyPlik_Checked");
    state.Act_ImportujWB = On(s, u"rb_wb_OsobnyPlik_Checked");
    state.act_ImportujZAplikacji_visible = application;
    state.edx_Nag_Start = nagCommon;
    state.edx_Nag_Koniec = nagCommon && On(s, u"rb_nag_kolumny_Checked");
    state.chb_nag_OdDrugiegoWiersza = On(s, u"rb_nag_wiersz_Checked");
    state.edx_wb_start = wbCommon;
    state.edx_wb_koniec = wbCommon;
    state.edx_Wyroznik = On(s, u"chb_wyroznik_Checked");
    state.gb_Exe_visible = nagCommon;
    state.chb_Imp_Application_checked = application;
    return state;
}

QList<std::pair<QString, bool>> ImportUiItems(const ImportUiState& state) {
    return {
        {QStringLiteral("act_Importuj"), state.act_Importuj},
        {QStringLiteral("Act_ImportNaglowek"), state.Act_ImportNaglowek},
        {QStringLiteral("Act_ImportujWB"), state.Act_ImportujWB},
        {QStringLiteral("act_ImportujZAplikacji.visible"), state.act_ImportujZAplikacji_visible},
        {QStringLiteral("edx_Nag_Start"), state.edx_Nag_Start},
        {QStringLiteral("edx_Nag_Koniec"), state.edx_Nag_Koniec},
        {QStringLiteral("chb_nag_OdDrugiegoWiersza"), state.chb_nag_OdDrugiegoWiersza},
        {QStringLiteral("edx_wb_start"), state.edx_wb_start},
        {QStringLiteral("edx_wb_koniec"), state.edx_wb_koniec},
        {QStringLiteral("edx_Wyroznik"), state.edx_Wyroznik},
        {QStringLiteral("gb_Exe.visible"), state.gb_Exe_visible},
        {QStringLiteral("chb_Imp_Application.checked"), state.chb_Imp_Application_checked},
    };
}

void RunSettingHandler(ImportSettings& settings, const Setting& setting, bool wasChecked) {
    if (setting.kind() != SettingKind::Checked)
        return;
    // The header radio buttons all end in rb_nag_WspolnyPlikClick. It runs on every change of
    // their state, also when one is cleared without another being selected (only a settings file
    // or the command line can do that): gb_Exe is hidden then, and hiding it unticks the box.
    const QString& group = setting.radioGroup();
    if ((group == u"nag_plik" || group == u"nag_uklad") && setting.checked() != wasChecked)
        rb_nag_WspolnyPlikClick(settings);
    // The other handlers (rb_wb_WspolnyPlikClick, chb_wyroznikClick, chb_Imp_ApplicationClick)
    // only enable or show items, which ImportUiRules reads from the settings.
}

} // namespace jpkwb
