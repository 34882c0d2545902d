#pragma once
// The rules that enable and show the import actions and the import setting inputs. They read only
// the import settings, so the window, the command line and the tests get the same answer from the
// same state. The one rule with an effect on the settings (hiding the client application's group
// unticks its check box) runs as the handler of the header radio buttons.
#include <QList>
#include <QString>
#include <utility>

namespace jpkwb {

class ImportSettings;
class Setting;

struct ImportUiState {
    bool act_Importuj = false;
    bool Act_ImportNaglowek = false;
    bool Act_ImportujWB = false;
    bool act_ImportujZAplikacji_visible = false;
    bool edx_Nag_Start = false;
    bool edx_Nag_Koniec = false;
    bool chb_nag_OdDrugiegoWiersza = false;
    bool edx_wb_start = false;
    bool edx_wb_koniec = false;
    bool edx_Wyroznik = false;
    bool gb_Exe_visible = false;
    bool chb_Imp_Application_checked = false;
};

// act_Importuj by its rule: a common file for the header or the statements, and no client
// application.
bool UpdateImportActions(const ImportSettings& settings);

// Every governed item. While an import runs, act_Importuj is disabled whatever the rule says.
ImportUiState ImportUiRules(const ImportSettings& settings, bool importRunning = false);

// The items in a fixed order under their names ("act_Importuj", "gb_Exe.visible",
// "chb_Imp_Application.checked", ...).
QList<std::pair<QString, bool>> ImportUiItems(const ImportUiState& state);

// The handler of a radio button or check box whose setting was just set as the user would set it
// (wasChecked: its state before). Only rb_nag_WspolnyPlikClick, reached from every header radio
// button, changes a setting: with the header not from the common file gb_Exe is hidden, and
// chb_Imp_Application is unticked.
void RunSettingHandler(ImportSettings& settings, const Setting& setting, bool wasChecked);

} // namespace jpkwb
