// Takes the screenshots of the user guide: the window with the bundled example imported, every tab
// and the row dialog, saved as PNG files into the folder given.
//
//   jpkwb-screenshots FOLDER [SETTINGS.ini IMPORT.txt]
#include "app/actions.h"
#include "app/workspace.h"
#include "command_line.h"
#include "main_window.h"
#include "presenter.h"
#include "row_dialog.h"
#include "statement_view.h"
#include "window_ui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace jpkwb;
using namespace jpkwb::gui;

namespace {

// Answers every box itself, so that the pictures can be taken without a person.
class SilentPresenter : public Presenter {
public:
    void showMessage(QWidget*, const QString&, const QString& text) override {
        std::printf("message: %s\n", qPrintable(withLineBreaks(text).replace(u'\n', u' ')));
    }
    bool askYesNo(QWidget*, const QString&, const QString&) override { return true; }
    QString openFileName(QWidget*, const FileRequest&) override { return QString(); }
    QString saveFileName(QWidget*, const FileRequest&) override { return QString(); }
    void beep() override {}
};

void Settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("jpkwb"));
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: jpkwb-screenshots FOLDER [SETTINGS.ini IMPORT.txt]\n");
        return 2;
    }
    const QString folder = args[1];
    QDir().mkpath(folder);
    QTemporaryDir programDir;
    if (args.size() > 2)
        QFile::copy(args[2], QDir(programDir.path()).filePath(QStringLiteral("JPK_WB1_Ustawienia.ini")));

    Workspace workspace;
    SilentPresenter presenter;
    MainWindow window(workspace, presenter, CommandLine{}, programDir.path());
    window.resize(1100, 720);
    window.show();
    Settle();
    if (args.size() > 3)
        importCommonFile(workspace, window.windowUi(), args[3]);
    window.pageControl()->setCurrentIndex(1);
    window.grid()->goToRow(0);
    Settle();

    QTabWidget* pages = window.pageControl();
    for (int i = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i))
            continue;
        pages->setCurrentIndex(i);
        Settle();
        const QString name = QDir(folder).filePath(QStringLiteral("okno_%1_%2.png").arg(i + 1).arg(pages->widget(i)->objectName()));
        window.grab().save(name);
        std::printf("%s\n", qPrintable(name));
    }
    pages->setCurrentIndex(1);
    window.grid()->goToRow(3);
    window.rowDialog()->showForCurrentRow();
    Settle();
    const QString dialog = QDir(folder).filePath(QStringLiteral("okno_pozycja_wyciagu.png"));
    window.rowDialog()->grab().save(dialog);
    std::printf("%s\n", qPrintable(dialog));
    return 0;
}
