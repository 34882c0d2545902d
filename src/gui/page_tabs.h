#pragma once
// The window's tab pages (PageControl). A hidden page is taken out of the tab bar altogether, so
// that neither the keyboard nor a screen reader meets its tab, and comes back at its place when it
// is shown. The tabs are a little narrower than the style makes them, so that all of them fit the
// window at its smallest size; they are never elided and never scroll: the window is at least as
// wide as its tabs.
#include <QTabWidget>

namespace jpkwb::gui {

class PageTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit PageTabs(QWidget* parent = nullptr);

    // Adds a page after the others, shown.
    void addPage(QWidget* page, const QString& caption);
    // Every page in its order, shown or hidden.
    const QList<QWidget*>& pages() const { return m_pages; }
    void setPageVisible(QWidget* page, bool visible);
    bool isPageVisible(QWidget* page) const { return indexOf(page) >= 0; }
    // The names (objectName) of the pages shown, in their order.
    QStringList shownPageNames() const;

private:
    QList<QWidget*> m_pages;
    QStringList m_captions;
};

// A page that scrolls when the window is too small for it (large fonts), instead of squeezing its
// inputs; it asks for the size of its content, so that the window opens large enough not to.
QWidget* scrollablePage(QWidget* content);

} // namespace jpkwb::gui
