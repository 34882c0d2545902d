// jpkwb-cli check FILE.xml: "Kontrola zgodności" (the content checks) on FILE.xml.
#include "app/actions.h"
#include "cli_output.h"
#include "cli_session.h"
#include "cli_ui.h"
#include "file_command.h"
#include "json_writer.h"

namespace jpkwb::cli {

int RunCheck(const QStringList& args) {
    // An empty result means a wrong command line: the command returns exit status 2 without
    // reading the file.
    const std::optional<FileCommandOptions> options = ParseFileCommand("check", args);
    if (!options)
        return kExitUsage;
    // Progress is shown when asked for; if neither --progress nor --no-progress is given, it is
    // shown when standard error is a terminal.
    CliUi ui(options->yes, options->progress.value_or(StandardErrorIsTerminal()));
    ui.setQuiet(options->quiet);
    const ContentCheckOutcome outcome = checkJpkFileContent(ui, options->fileName);
    // The findings always go to standard error, while with --json the document goes to standard
    // output.
    PrintFindings(outcome.result.findings);
    if (options->json) {
        JsonWriter out(stdout);
        out.raw("{\n  ");
        WriteMessages(out, ui);
        out.raw(",\n  ");
        WriteFindings(out, outcome.result.findings);
        out.raw("\n}\n");
    }
    // Exit status 0 needs a completed check with no errors in the outcome and no error message in
    // the UI.
    const bool done = outcome.kind == ContentCheckOutcome::Kind::Checked && !outcome.hasErrors();
    return done && !ui.hasError() ? kExitOk : kExitFailed;
}

} // namespace jpkwb::cli
