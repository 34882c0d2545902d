#include "main_window.h"

#include <QTabWidget>
#include <QWidget>

namespace jpkwb::gui {

namespace {
struct Page {
    const char* name;
    const char* caption;
};
// The tab pages in their order, with their captions.
const Page kPages[] = {
    {"ts_Naglowek", "Naglowek, Podmiot, Bank"},
    {"ts_WB", "Wyciagi"},
    {"ts_Konfigurator", "Ustawienia importu nagłówka"},
    {"ts_imp_WB", "Ustawienia importu Wyciągów"},
    {"ts_XML", "ts_XML"},
    {"ts_Config", "Ustawienia pliku importu"},
    {"ts_Help", "Opis pól:"},
};
} // namespace

QString MainWindow::programTitle() { return QStringLiteral("jpkwb"); }

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form_ImportJPKVAT"));
    setWindowTitle(programTitle());
    setMinimumSize(855, 600);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    for (const Page& p : kPages) {
        auto* page = new QWidget(m_pages);
        page->setObjectName(QString::fromLatin1(p.name));
        m_pages->addTab(page, QString::fromUtf8(p.caption));
    }
    // The template page's tab is hidden until the "xml" switch asks for it.
    m_pages->setTabVisible(4, false);
    setCentralWidget(m_pages);
}

} // namespace jpkwb::gui
