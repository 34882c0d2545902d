// jpkwb-cli preview, convert and load: the actions of the window run on the engine, then the
// result is printed (or written).
#include "cli_session.h"
#include "commands.h"

namespace jpkwb::cli {

int RunPreview(const QStringList& args) {
    return RunCommand(Command::Preview, args);
}
int RunConvert(const QStringList& args) {
    return RunCommand(Command::Convert, args);
}
int RunLoad(const QStringList& args) {
    return RunCommand(Command::Load, args);
}

} // namespace jpkwb::cli
