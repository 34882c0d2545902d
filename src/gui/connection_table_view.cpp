/*
 * Builds the grid of one connection table over a ConnectionTableModel, laid out by the table kind,
 * with fixed cells painted as buttons. Typed characters reach noteTyped along two paths, which
 * then hands each one to the model's noteKeyTyped. The first is the grid's own keyPressEvent. The
 * second is eventFilter, for key presses in cell editors, because the delegate installs the view
 * as the filter on each editor it creates. For header and statement tables, Insert, Delete and the
 * context menu call addRow and removeRow, which change the shared ConnectionTables and then move
 * the cursor.
 */
#include "connection_table_view.h"

#include "mapping/connection_table_model.h"
#include "mapping/connection_tables.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace jpkwb::gui {

namespace {

// Per kind: the form's column widths in pixels, the row height, whether Tab moves between cells,
// and the object and accessible names.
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
    // Substitutions breaks out to this layout; a kind outside the listed cases gets it too.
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
            // Clearing Selected keeps a fixed cell from taking the highlight, and ButtonText keeps
            // its text readable on the button fill.
            fixed.state &= ~QStyle::State_Selected;
            fixed.palette.setColor(QPalette::Text, option.palette.color(QPalette::ButtonText));
            QStyledItemDelegate::paint(painter, fixed, index);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The delegate's parent is this view (see the constructor), so key presses in an editor
        // pass through ConnectionTableView::eventFilter.
        if (editor && this->parent())
            editor->installEventFilter(this->parent());
        return editor;
    }
};

} // namespace

ConnectionTableView::ConnectionTableView(ConnectionTables& tables, TableKind kind, QWidget* parent)
    : QTableView(parent), m_tables(tables), m_model(new ConnectionTableModel(tables, kind, this)) {
    const Layout layout = LayoutOf(kind);
    setObjectName(QLatin1String(layout.name));
    setAccessibleName(QString::fromUtf8(layout.accessibleName));
    setModel(m_model);
    setItemDelegate(new FixedCellDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(layout.rowHeight);
    // The form's widths, widened where a cell's text ("#pozycji", "String[128]") would be cut.
    auto applyWidths = [this, layout] {
        for (int column = 0; column < layout.widths.size(); ++column)
            setColumnWidth(column, qMax(layout.widths[column], sizeHintForColumn(column)));
    };
    applyWidths();
    connect(m_model, &QAbstractItemModel::modelReset, this, applyWidths);
    setTabKeyNavigation(layout.tabBetweenCells);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);

    // Rows by hand where the table's rows are the user's: the context menu, Insert and Delete.
    if (kind == TableKind::Substitutions)
        return;
    // Substitutions returned above, so m_addRow stays null there, and keyPressEvent relies on that
    // to leave Insert and Delete alone.
    m_addRow = new QAction(QStringLiteral("Dodaj wiersz"), this);
    m_addRow->setObjectName(QStringLiteral("act_DodajWiersz"));
    m_addRow->setShortcut(QKeySequence(Qt::Key_Insert));
    // WidgetShortcut: the keys act only while the grid itself has focus.
    m_addRow->setShortcutContext(Qt::WidgetShortcut);
    m_addRow->setToolTip(QStringLiteral("Nowy wiersz pod bieżącym, dla tej samej pozycji (drugie źródło wartości)"));
    connect(m_addRow, &QAction::triggered, this, &ConnectionTableView::addRow);
    m_removeRow = new QAction(QStringLiteral("Usuń wiersz"), this);
    m_removeRow->setObjectName(QStringLiteral("act_UsunWiersz"));
    m_removeRow->setShortcut(QKeySequence(Qt::Key_Delete));
    m_removeRow->setShortcutContext(Qt::WidgetShortcut);
    connect(m_removeRow, &QAction::triggered, this, &ConnectionTableView::removeRow);
    addAction(m_addRow);
    addAction(m_removeRow);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void ConnectionTableView::addRow() {
    const QModelIndex current = currentIndex();
    // With no current cell, the new row goes after the last row and the cursor aims at the first
    // non-fixed column.
    const int row = current.isValid() ? current.row() : m_model->rowCount() - 1;
    const int column = current.isValid() ? current.column() : fixedColumnCount(m_model->kind());
    // qMax guards an empty model, where rowCount() - 1 is -1.
    if (!m_tables.addRowAfter(m_model->kind(), qMax(row, 0)))
        return;
    // The cursor goes to the row after the current one, but never into the fixed rows: from any
    // row inside them it lands on row kFixedRowCount.
    const int added = qMax(row, kFixedRowCount - 1) + 1;
    setCurrentIndex(m_model->index(added, qMax(column, fixedColumnCount(m_model->kind()))));
    setFocus();
}

void ConnectionTableView::removeRow() {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !m_tables.removeRow(m_model->kind(), current.row()))
        return;
    // The cursor is clamped to the new last row: removing row 4 of five leaves four rows, so it
    // goes to row 3.
    const int row = qMin(current.row(), m_model->rowCount() - 1);
    setCurrentIndex(m_model->index(row, current.column()));
    setFocus();
}

void ConnectionTableView::noteTyped(const QString& text) {
    for (QChar c : text)
        m_model->noteKeyTyped(c);
}

void ConnectionTableView::keyPressEvent(QKeyEvent* event) {
    // Insert and Delete are taken here only outside editing and without modifiers; while a cell is
    // being edited they reach the editor.
    if (m_addRow && state() != EditingState && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_Insert) {
            addRow();
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            removeRow();
            return;
        }
    }
    // Typing on a fixed cell changes nothing, and so sets nothing.
    if (!event->text().isEmpty() && currentIndex().isValid() && !m_model->isFixed(currentIndex()))
        noteTyped(event->text());
    // The character is noted before the base class runs, because AnyKeyPressed may open an editor
    // with this very key.
    QTableView::keyPressEvent(event);
}

bool ConnectionTableView::eventFilter(QObject* watched, QEvent* event) {
    // The view's own key presses are already counted in keyPressEvent; only the editors' presses
    // are counted here, so none is counted twice.
    if (event->type() == QEvent::KeyPress && watched != this)
        noteTyped(static_cast<QKeyEvent*>(event)->text());
    // The base result is returned, so the key press still reaches the editor.
    return QTableView::eventFilter(watched, event);
}

} // namespace jpkwb::gui
