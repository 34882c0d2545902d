#pragma once
// The commands of jpkwb-cli. Each takes the arguments after its name and returns the exit status
// (cli_options.h).
#include "cli_options.h"

namespace jpkwb::cli {

// preview, convert and load: the settings (file, --set, --table), the checks of the whole command
// line against them, the actions in their order, the files written afterwards and the output. A
// wrong command line ends with exit status 2 before anything has run.
int RunCommand(Command command, const QStringList& args);

// validate FILE.xml: "Weryfikuj gotowy JPK-VAT(2).XML" on the file.
int RunValidate(const QStringList& args);

// check FILE.xml: "Kontrola zgodności" on the file; exit status 1 also for a finding of severity
// error.
int RunCheck(const QStringList& args);

// wizard FILE.csv [-o SETTINGS.ini] [--column NAME=ROLE]: the column wizard; and its help.
int RunWizard(const QStringList& args);
QString WizardHelp();

} // namespace jpkwb::cli
