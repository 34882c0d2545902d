// jpkwb: the window.
#include "app/workspace.h"
#include "command_line.h"
#include "common/file_io.h"
#include "main_window.h"
#include "presenter.h"
#include "termination.h"
#include "translations.h"
#include "validation/xml_validator.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The schema set compiled for the session's verifications and checks is freed on the way out.
    const jpkwb::CompiledSchemasRelease compiledSchemas;
    QApplication::setApplicationName(QStringLiteral("jpkwb"));
    QApplication::setApplicationVersion(QStringLiteral(JPKWB_VERSION));
    QTranslator qtTexts;
    // The Qt translator is a local of main, so it outlives app.exec().
    jpkwb::gui::installQtTranslations(qtTexts);
    jpkwb::gui::installOwnTranslations();
    // The program path in argument 0 is dropped before parsing.
    const jpkwb::gui::CommandLine commandLine = jpkwb::gui::parseCommandLine(QApplication::arguments().mid(1));
    jpkwb::Workspace workspace;
    jpkwb::gui::DialogPresenter presenter;
    // The workspace and the presenter are declared before the window, and locals are destroyed in
    // reverse order, so both outlive the window that holds references to them.
    jpkwb::gui::MainWindow window(workspace, presenter, commandLine, jpkwb::ProgramDir());
    window.show();
    jpkwb::gui::closeWindowsOnTerminationSignals();
    return app.exec();
}
