#pragma once
// The content checks of a JPK file as long work, without their summary: "Kontrola zgodności" tells
// it, "Generuj JPK" leaves it to the window's list of findings.
#include "app/actions.h"

namespace jpkwb {

// The checks of the file through Ui::runLongWork; a failure is told, a cancel is not.
ContentCheckOutcome runJpkFileChecks(Ui& ui, const QString& fileName);
// The same for a file just written from the data, with the gaps between the bank statements its
// rows came from (Workspace::statementGaps), which the file itself cannot show.
ContentCheckOutcome runWrittenJpkFileChecks(Ui& ui, const QString& fileName, const std::vector<Finding>& statementGaps);

} // namespace jpkwb
