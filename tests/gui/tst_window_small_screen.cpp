// The window on a screen of 1024×768 (ctest gives this test such a screen): a place stored on a
// larger screen, or off this one, starts with every edge and the status bar on the screen.
#include "gui_support.h"

#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>

using namespace jpkwb;
using namespace jpkwb::gui;
using jpktest::TestWindow;

class TestWindowSmallScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aStoredPlaceStartsFullyOnTheScreen() {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(available.size(), QSize(1024, 768));
        const struct {
            const char* name;
            const char* normPos; // left, top, right, bottom
        } cases[] = {
            {"larger than the screen", "0,0,1600,1200"},
            {"right and below the screen", "900,700,1900,1500"},
            {"left and above the screen", "-500,-400,400,300"},
            {"fits already", "100,100,1000,740"},
        };
        for (const auto& c : cases) {
            QTemporaryDir dir;
            QFile settings(dir.filePath(QStringLiteral("ustawienia.ini")));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write(QByteArray("[Form_ImportJPKVAT]\r\nNormPos=") + c.normPos + "\r\n");
            settings.close();
            TestWindow w({}, settings.fileName());
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
            const QRect frame = w->frameGeometry();
            QVERIFY2(available.contains(frame), c.name);
            QVERIFY2(frame.width() >= w->minimumWidth() && frame.height() >= w->minimumHeight(), c.name);
            // The status bar with the stop button is on the screen.
            QStatusBar* bar = w->statusBar();
            const QRect barOnScreen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
            QVERIFY2(available.contains(barOnScreen), c.name);
            if (QByteArray(c.name) == "fits already")
                QCOMPARE(w->geometry(), QRect(100, 100, 900, 640));
        }
    }
};

QTEST_MAIN(TestWindowSmallScreen)
#include "tst_window_small_screen.moc"
