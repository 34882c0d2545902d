#pragma once
// One run of preview, convert or load: the settings (file, --set, --table), the checks of the
// whole command line against them, the actions in their order, the files written afterwards and
// the output. A wrong command line ends with exit status 2 before anything has run.
#include "cli_options.h"

namespace jpkwb::cli {

int RunCommand(Command command, const QStringList& args);

} // namespace jpkwb::cli
