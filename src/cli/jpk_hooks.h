#pragma once
// The JPK actions of the command line: "Załaduj dane z pliku JPK_XML" (act_LoadFromJPKExecute) and
// "Generuj JPK" (act_Generuj_JPKExecute). The command-line framework parses --jpk, load and
// convert (-o, --validate), checks the files and calls these two functions at their place in the
// order of actions. They run the window's action with the given file instead of a dialog; every
// message goes through the Ui (an error message makes the exit status 1).
#include <QString>
#include <optional>

namespace jpkwb {
class Ui;
class Workspace;
} // namespace jpkwb

namespace jpkwb::cli {

// Loads the JPK_WB file (it exists; the framework checked it). True when its data were loaded.
bool RunLoadAction(Workspace& workspace, Ui& ui, const QString& fileName);

// "Generuj JPK". Before the call the framework has set the text of fn_JPK to outputName and ticked
// chb_Weryfikuj when validate is true. writtenFile receives the name of the written file (after the
// file name rule), or stays empty when none was written; valid receives the validation's verdict
// when the file was validated. True when the file was written (and, with validate, conforms).
bool RunGenerateAction(Workspace& workspace, Ui& ui, const QString& outputName, bool validate, QString* writtenFile,
                       std::optional<bool>* valid);

} // namespace jpkwb::cli
