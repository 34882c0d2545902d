/*
 * Lays out items left to right in rows that wrap when the next item would pass the available
 * width, each item at its own size hint. arrange does both the measuring and the placing:
 * heightForWidth calls it with apply false to get the height a width needs, and setGeometry calls
 * it with apply true to give each item its rectangle. minimumSize and sizeHint give the two
 * extremes, the widest item alone and every item on one row. The layout owns its items and deletes
 * them when it is destroyed.
 */
#include "flow_layout.h"

#include <QWidget>

namespace jpkwb::gui {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), m_spacing(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    // The widest item alone on its row.
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->sizeHint());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // Everything on one row.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // Spacing goes only between items: widths 40 and 60 with spacing 6 give 106.
        width += (width > 0 ? m_spacing : 0) + item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    QList<QLayoutItem*> row;
    int rowWidth = 0;
    int rowHeight = 0;
    // Places the items of the finished row, centred on the row's height.
    auto placeRow = [&] {
        if (apply) {
            int x = area.x();
            for (QLayoutItem* item : std::as_const(row)) {
                const QSize size = item->sizeHint();
                // Centred in the row: an item 20 high in a row 30 high is placed 5 below the row's
                // top.
                item->setGeometry(QRect(QPoint(x, y + (rowHeight - size.height()) / 2), size));
                x += size.width() + m_spacing;
            }
        }
        y += rowHeight + m_spacing;
        row.clear();
        rowWidth = 0;
        rowHeight = 0;
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        const int widthWith = rowWidth + (row.isEmpty() ? 0 : m_spacing) + size.width();
        // A row always takes its first item, even one wider than the area, so an oversized item
        // gets a row of its own instead of being dropped.
        if (!row.isEmpty() && widthWith > area.width())
            placeRow();
        rowWidth += (row.isEmpty() ? 0 : m_spacing) + size.width();
        rowHeight = qMax(rowHeight, size.height());
        row.append(item);
    }
    if (!row.isEmpty())
        placeRow();
    // Each placed row added a trailing spacing; the last one is taken off. With no rows the height
    // is just the margins.
    const int used = y - area.y() - (y > area.y() ? m_spacing : 0);
    const QMargins m = contentsMargins();
    return used + m.top() + m.bottom();
}

} // namespace jpkwb::gui
