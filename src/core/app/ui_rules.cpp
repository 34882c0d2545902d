/*
 * Derives the enabled, visible and ticked states of the import actions and inputs from the
 * settings alone. importUiRules computes one ImportUiState, and importUiItems pairs its fields
 * with window names. whyDisabled recomputes the same state with busy left false, so it never names
 * long work as the reason. runChoiceHandler is the only function here that writes to the settings,
 * and it only ever unticks ImportThroughApp.
 */
#include "app/ui_rules.h"

#include "app/settings.h"

namespace jpkwb {

// Example: HeaderFromCommonFile ticked together with ImportThroughApp gives false; unticking
// ImportThroughApp makes it true.
bool commonFileImportEnabled(const Settings& s) {
    return (s.isChecked(Setting::HeaderFromCommonFile) || s.isChecked(Setting::RowsFromCommonFile)) &&
           !s.isChecked(Setting::ImportThroughApp);
}

ImportUiState importUiRules(const Settings& s, bool busy) {
    ImportUiState state;
    const bool headerCommon = s.isChecked(Setting::HeaderFromCommonFile);
    const bool rowsCommon = s.isChecked(Setting::RowsFromCommonFile);
    const bool application = s.isChecked(Setting::ImportThroughApp);
    // Busy is the only input besides the settings, and it affects this one field only.
    state.importCommonFile = commonFileImportEnabled(s) && !busy;
    state.importHeaderFile = s.isChecked(Setting::HeaderFromOwnFile);
    state.importRowsFile = s.isChecked(Setting::RowsFromOwnFile);
    state.importThroughAppVisible = application;
    state.headerStartMarker = headerCommon;
    // The header end marker needs both the common file and HeaderInColumn; the start marker needs
    // only the common file.
    state.headerEndMarker = headerCommon && s.isChecked(Setting::HeaderInColumn);
    state.headerSkipFirstLine = s.isChecked(Setting::HeaderInOneLine);
    state.rowsStartMarker = rowsCommon;
    // Unlike the header, both row markers follow the same single setting.
    state.rowsEndMarker = rowsCommon;
    state.discriminator = s.isChecked(Setting::CheckDiscriminator);
    state.clientAppGroupVisible = headerCommon;
    state.importThroughAppChecked = application;
    return state;
}

// The order of the list is fixed here. The field values are copied unchanged, so an item's flag
// means whatever its name's suffix or window item says.
QList<std::pair<QString, bool>> importUiItems(const ImportUiState& state) {
    return {
        {QStringLiteral("act_Importuj"), state.importCommonFile},
        {QStringLiteral("Act_ImportNaglowek"), state.importHeaderFile},
        {QStringLiteral("Act_ImportujWB"), state.importRowsFile},
        {QStringLiteral("act_ImportujZAplikacji.visible"), state.importThroughAppVisible},
        {QStringLiteral("edx_Nag_Start"), state.headerStartMarker},
        {QStringLiteral("edx_Nag_Koniec"), state.headerEndMarker},
        {QStringLiteral("chb_nag_OdDrugiegoWiersza"), state.headerSkipFirstLine},
        {QStringLiteral("edx_wb_start"), state.rowsStartMarker},
        {QStringLiteral("edx_wb_koniec"), state.rowsEndMarker},
        {QStringLiteral("edx_Wyroznik"), state.discriminator},
        {QStringLiteral("gb_Exe.visible"), state.clientAppGroupVisible},
        {QStringLiteral("chb_Imp_Application.checked"), state.importThroughAppChecked},
    };
}

// The state is computed with busy false, so a busy workspace never shows up as a reason.
// CommonFile tells two cases apart: first whether neither common-file choice is ticked, and only
// then blames ImportThroughApp.
QString whyDisabled(ImportAction action, const Settings& s) {
    const ImportUiState state = importUiRules(s);
    switch (action) {
    case ImportAction::CommonFile:
        if (state.importCommonFile)
            return QString();
        if (!s.isChecked(Setting::HeaderFromCommonFile) && !s.isChecked(Setting::RowsFromCommonFile))
            return QStringLiteral("\"Importuj Dane\" (act_Importuj) jest wyłączone: włącza je "
                                  "rb_nag_WspolnyPlik_Checked=TRUE lub rb_wb_WspolnyPlik_Checked=TRUE");
        return QStringLiteral("\"Importuj Dane\" (act_Importuj) jest wyłączone, gdy "
                              "chb_Imp_Application_Checked=TRUE; włącza je chb_Imp_Application_Checked=FALSE");
    case ImportAction::HeaderFile:
        return state.importHeaderFile ? QString()
                                      : QStringLiteral("\"Importuj Naglowek\" (Act_ImportNaglowek) jest wyłączone: "
                                                       "włącza je rb_nag_OsobnyPlik_Checked=TRUE");
    case ImportAction::RowsFile:
        return state.importRowsFile ? QString()
                                    : QStringLiteral("\"Importuj Wyciągi\" (Act_ImportujWB) jest wyłączone: "
                                                     "włącza je rb_wb_OsobnyPlik_Checked=TRUE");
    case ImportAction::ThroughApp:
        return state.importThroughAppVisible
                   ? QString()
                   : QStringLiteral("\"Importuj z aplikacji\" (act_ImportujZAplikacji) jest niedostępne: "
                                    "włącza je chb_Imp_Application_Checked=TRUE");
    }
    // Reached only for a value outside the four enumerators, which counts as enabled.
    return QString();
}

void runChoiceHandler(Settings& settings, Setting changed) {
    // The header radio buttons all end in the same handler. It runs on every change of their state,
    // also when one is cleared without another being selected (only a settings file or the command
    // line can do that): the client application's group is hidden then, and hiding it unticks the
    // box. The other handlers only enable or show items, which importUiRules reads.
    const QString& group = settingInfo(changed).radioGroup;
    // Changes to any setting outside these two radio groups return without touching anything.
    if (group != u"nag_plik" && group != u"nag_uklad")
        return;
    // Example: the header is switched to its own file while ImportThroughApp is ticked, so the box
    // is unticked. With the header still from the common file, the box is kept.
    if (!settings.isChecked(Setting::HeaderFromCommonFile) && settings.isChecked(Setting::ImportThroughApp))
        settings.setChecked(Setting::ImportThroughApp, false);
}

} // namespace jpkwb
