#include "main_window.h"

#include <QTabWidget>
#include <QtTest>

using jpkwb::gui::MainWindow;

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsWithTitleAndTabs() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), MainWindow::programTitle());
        QTabWidget* pages = w.pageControl();
        const QStringList names = {"ts_Naglowek", "ts_WB", "ts_Konfigurator", "ts_imp_WB",
                                   "ts_XML", "ts_Config", "ts_Help"};
        const QStringList captions = {QString::fromUtf8("Naglowek, Podmiot, Bank"), "Wyciagi",
                                      QString::fromUtf8("Ustawienia importu nagłówka"),
                                      QString::fromUtf8("Ustawienia importu Wyciągów"), "ts_XML",
                                      "Ustawienia pliku importu", QString::fromUtf8("Opis pól:")};
        QCOMPARE(pages->count(), names.size());
        for (int i = 0; i < pages->count(); ++i) {
            QCOMPARE(pages->widget(i)->objectName(), names[i]);
            QCOMPARE(pages->tabText(i), captions[i]);
        }
        QVERIFY(!pages->isTabVisible(4)); // ts_XML is hidden at start
        QVERIFY(w.minimumWidth() >= 855 && w.minimumHeight() >= 600);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
