// jpkwb-cli validate FILE.xml: "Weryfikuj gotowy JPK-VAT(2).XML" on FILE.xml.
#include "app/actions.h"
#include "cli_output.h"
#include "cli_session.h"
#include "cli_ui.h"
#include "file_command.h"
#include "json_writer.h"

namespace jpkwb::cli {

// Parses only the shared file options. An invalid file, or any error recorded in ui, gives
// kExitFailed. With --json, the messages and the valid flag are printed as one document after
// verification, whatever the result.
int RunValidate(const QStringList& args) {
    const std::optional<FileCommandOptions> options = ParseFileCommand("validate", args);
    if (!options)
        return kExitUsage;
    CliUi ui(options->yes, options->progress.value_or(StandardErrorIsTerminal()));
    ui.setQuiet(options->quiet);
    const bool valid = verifyJpkFile(ui, options->fileName);
    if (options->json) {
        JsonWriter out(stdout);
        out.raw("{\n  ");
        WriteMessages(out, ui);
        out.raw(",\n  ").key("valid").boolean(valid).raw("\n}\n");
    }
    return valid && !ui.hasError() ? kExitOk : kExitFailed;
}

} // namespace jpkwb::cli
