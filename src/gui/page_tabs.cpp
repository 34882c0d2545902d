#include "page_tabs.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollArea>
#include <QTabBar>

namespace jpkwb::gui {

namespace {

// The application's style with half its room beside a tab's caption, for the tab bar alone. One
// for the program, owned by the application, since a widget does not own its style.
class CompactTabStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_TabBarTabHSpace ? value / 2 : value;
    }
};

QStyle* CompactTabs() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new CompactTabStyle(QApplication::style()->name());
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

class PageScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
    }
};

} // namespace

QWidget* scrollablePage(QWidget* content) {
    auto* area = new PageScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // Only the page's own inputs are Tab stops; the area still scrolls to the one that has the focus.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    area->setWidget(content);
    return area;
}

PageTabs::PageTabs(QWidget* parent) : QTabWidget(parent) {
    tabBar()->setStyle(CompactTabs());
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
}

void PageTabs::addPage(QWidget* page, const QString& caption) {
    m_pages.append(page);
    m_captions.append(caption);
    addTab(page, caption);
}

void PageTabs::setPageVisible(QWidget* page, bool visible) {
    const qsizetype order = m_pages.indexOf(page);
    if (order < 0 || isPageVisible(page) == visible)
        return;
    if (!visible) {
        removeTab(indexOf(page));
        return;
    }
    // Back at its place: after the shown pages that come before it.
    int at = 0;
    for (qsizetype i = 0; i < order; ++i)
        if (isPageVisible(m_pages[i]))
            ++at;
    insertTab(at, page, m_captions[order]);
}

QStringList PageTabs::shownPageNames() const {
    QStringList names;
    for (int i = 0; i < count(); ++i)
        names << widget(i)->objectName();
    return names;
}

} // namespace jpkwb::gui
