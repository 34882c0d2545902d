// jpkwb: the window.
#include "main_window.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("jpkwb"));
    QApplication::setApplicationVersion(QStringLiteral(JPKWB_VERSION));
    jpkwb::gui::MainWindow window;
    window.show();
    return app.exec();
}
