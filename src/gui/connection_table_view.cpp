#include "connection_table_view.h"

#include "mapping/connection_table_model.h"
#include "mapping/connection_tables.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace jpkwb::gui {

namespace {

struct Layout {
    QList<int> widths;
    int rowHeight;
    bool tabBetweenCells;
    const char* name;
    const char* accessibleName;
};

Layout LayoutOf(TableKind kind) {
    switch (kind) {
    case TableKind::Header:
        return {{180, 60, 180}, 20, true, "SG_NAG", "Tabela połączenia Nagłówka"};
    case TableKind::Rows:
        return {{110, 270, 65, 50, 140, 180}, 20, true, "tab_WB", "Tabela połączenia wiersza danych Wyciągi"};
    case TableKind::Substitutions:
        break;
    }
    return {{40, 360}, 18, false, "SG_DEFAULT", "Tablica wartości podstawialnych"};
}

// Fixed cells look like buttons, as in any grid with fixed rows and columns.
class FixedCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (index.data(ConnectionTableModel::FixedRole).toBool()) {
            painter->fillRect(option.rect, option.palette.button());
            QStyleOptionViewItem fixed = option;
            fixed.state &= ~QStyle::State_Selected;
            fixed.palette.setColor(QPalette::Text, option.palette.color(QPalette::ButtonText));
            QStyledItemDelegate::paint(painter, fixed, index);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor && this->parent())
            editor->installEventFilter(this->parent());
        return editor;
    }
};

} // namespace

ConnectionTableView::ConnectionTableView(ConnectionTables& tables, TableKind kind, QWidget* parent)
    : QTableView(parent), m_model(new ConnectionTableModel(tables, kind, this)) {
    const Layout layout = LayoutOf(kind);
    setObjectName(QLatin1String(layout.name));
    setAccessibleName(QString::fromUtf8(layout.accessibleName));
    setModel(m_model);
    setItemDelegate(new FixedCellDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(layout.rowHeight);
    auto applyWidths = [this, layout] {
        for (int column = 0; column < layout.widths.size(); ++column)
            setColumnWidth(column, layout.widths[column]);
    };
    applyWidths();
    connect(m_model, &QAbstractItemModel::modelReset, this, applyWidths);
    setTabKeyNavigation(layout.tabBetweenCells);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
}

void ConnectionTableView::noteTyped(const QString& text) {
    for (QChar c : text)
        m_model->noteKeyTyped(c);
}

void ConnectionTableView::keyPressEvent(QKeyEvent* event) {
    // Typing on a fixed cell changes nothing, and so sets nothing.
    if (!event->text().isEmpty() && currentIndex().isValid() && !m_model->isFixed(currentIndex()))
        noteTyped(event->text());
    QTableView::keyPressEvent(event);
}

bool ConnectionTableView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched != this)
        noteTyped(static_cast<QKeyEvent*>(event)->text());
    return QTableView::eventFilter(watched, event);
}

} // namespace jpkwb::gui
