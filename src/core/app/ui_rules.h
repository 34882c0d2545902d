#pragma once
// The rules that enable and show the import actions and the import setting inputs. They read only
// the settings, so the window, the command line and the tests get the same answer from the same
// state. The one rule with an effect on the settings (hiding the client application's group
// unticks its check box) runs as the handler of the header choices.
#include <QList>
#include <QString>

#include <utility>

namespace jpkwb {

class Settings;
enum class Setting;

struct ImportUiState {
    bool importCommonFile = false;       // act_Importuj
    bool importHeaderFile = false;       // Act_ImportNaglowek
    bool importRowsFile = false;         // Act_ImportujWB
    bool importThroughAppVisible = false; // act_ImportujZAplikacji
    bool headerStartMarker = false;      // edx_Nag_Start
    bool headerEndMarker = false;        // edx_Nag_Koniec
    bool headerSkipFirstLine = false;    // chb_nag_OdDrugiegoWiersza
    bool rowsStartMarker = false;        // edx_wb_start
    bool rowsEndMarker = false;          // edx_wb_koniec
    bool discriminator = false;          // edx_Wyroznik
    bool clientAppGroupVisible = false;  // gb_Exe
    bool importThroughAppChecked = false; // chb_Imp_Application
};

// act_Importuj by its rule: a common file for the header or the statements, and no client
// application.
bool commonFileImportEnabled(const Settings& settings);

// Every governed item. While long work runs, act_Importuj is disabled whatever the rule says.
ImportUiState importUiRules(const Settings& settings, bool busy = false);

// The items in a fixed order under their window names ("act_Importuj", "gb_Exe.visible",
// "chb_Imp_Application.checked", ...).
QList<std::pair<QString, bool>> importUiItems(const ImportUiState& state);

// The import actions that the rules enable or not.
enum class ImportAction { CommonFile, HeaderFile, RowsFile, ThroughApp };
// Why the action is disabled in these settings, naming the setting that enables it; empty when it
// is enabled.
QString whyDisabled(ImportAction action, const Settings& settings);

// The handler of a check box or radio button whose state the user (or a settings file) just
// changed. Only the header choices have an effect: with the header not from the common file the
// client application's group is hidden, and hiding it unticks chb_Imp_Application.
void runChoiceHandler(Settings& settings, Setting changed);

} // namespace jpkwb
