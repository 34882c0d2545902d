// The JPK actions of the command line, run by the engine exactly as the window runs them.
#include "jpk_hooks.h"

#include "app/workspace.h"
#include "common/ui.h"
#include "jpk/jpk_reader.h"
#include "jpk/jpk_writer.h"

namespace jpkwb::cli {

bool RunLoadAction(Workspace& workspace, Ui& ui, const QString& fileName) {
    return act_LoadFromJPKExecute(workspace, ui, fileName);
}

bool RunGenerateAction(Workspace& workspace, Ui& ui, const QString& outputName, bool validate, QString* writtenFile,
                       std::optional<bool>* valid) {
    if (writtenFile)
        writtenFile->clear();
    if (valid)
        valid->reset();
    // The framework has set both already; setting them here keeps the call complete on its own.
    if (HeaderEntry* fileName = workspace.findHeader(u"fn_JPK"))
        fileName->setText(outputName);
    workspace.settings().setChecked(u"chb_Weryfikuj_Checked", validate);

    const GenerateResult result = act_Generuj_JPKExecute(workspace, ui);
    if (result.outcome != GenerateResult::Outcome::Written)
        return false;
    if (writtenFile)
        *writtenFile = result.fileName;
    if (valid)
        *valid = result.valid;
    return !validate || result.valid.value_or(false);
}

} // namespace jpkwb::cli
