#include "statement_view.h"

#include "statement/statement_model.h"
#include "statement/statement_row.h"
#include "statement/statement_table.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace jpkwb::gui {

namespace {

// The widths of the columns, NumerWiersza (hidden) first.
constexpr int kColumnWidths[kStatementColumnCount] = {60, 90, 322, 272, 79, 69};

// The row indicator: a mark in front of the current row, another while it is being edited.
class IndicatorHeader : public QHeaderView {
public:
    explicit IndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        setSectionResizeMode(QHeaderView::Fixed);
        setDefaultAlignment(Qt::AlignCenter);
    }
    void setCurrent(int row, bool editing) {
        if (row == m_row && editing == m_editing)
            return;
        m_row = row;
        m_editing = editing;
        viewport()->update();
    }
    QSize sizeHint() const override { return QSize(16, QHeaderView::sizeHint().height()); }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        if (logicalIndex != m_row)
            return;
        painter->save();
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(rect, Qt::AlignCenter, m_editing ? QStringLiteral("I") : QStringLiteral("▶"));
        painter->restore();
    }

private:
    int m_row = -1;
    bool m_editing = false;
};

} // namespace

// ---- StatementDelegate -------------------------------------------------------------------------

StatementDelegate::StatementDelegate(StatementView* view) : QStyledItemDelegate(view), m_view(view) {}

QWidget* StatementDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    const ColumnInfo& column = columnInfo(index.column());
    if (column.type == ColumnType::Text)
        editor->setMaxLength(column.width);
    if (column.type == ColumnType::Amount || column.type == ColumnType::Integer)
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editor->setAccessibleName(column.displayLabel);
    m_view->m_editor = editor;
    return editor;
}

void StatementDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* edit = static_cast<QLineEdit*>(editor);
    if (m_view->m_retypeText) {
        edit->setText(*m_view->m_retypeText);
        m_view->m_retypeText.reset();
        return;
    }
    edit->setText(index.data(Qt::EditRole).toString());
}

void StatementDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* edit = static_cast<QLineEdit*>(editor);
    if (edit->text() == index.data(Qt::EditRole).toString())
        return;
    m_view->m_typed = edit->text();
    model->setData(index, edit->text(), Qt::EditRole);
}

// ---- StatementView -----------------------------------------------------------------------------

StatementView::StatementView(StatementModel& model, QWidget* parent) : QTableView(parent), m_model(model) {
    setObjectName(QStringLiteral("grid_WB"));
    setAccessibleName(QStringLiteral("Pozycje wyciągu"));
    setVerticalHeader(new IndicatorHeader(this));
    setModel(&model);
    setItemDelegate(new StatementDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Tab leaves the grid for the next control, as it leaves any other; the arrows move between
    // cells (in an open editor Tab still takes the value and goes on to the next cell).
    setTabKeyNavigation(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // The form's widths, widened where this font would cut the caption.
    const QFontMetrics captionFont(horizontalHeader()->font());
    for (int column = 0; column < kStatementColumnCount; ++column) {
        const QString caption = model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        setColumnWidth(column, std::max(kColumnWidths[column], captionFont.horizontalAdvance(caption) + 16));
    }
    setColumnHidden(kRowNumberColumn, true);

    // The top-left corner opens the column chooser instead of selecting everything.
    for (QAbstractButton* corner : findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        corner->disconnect();
        corner->setToolTip(QStringLiteral("Wybór widocznych kolumn"));
        connect(corner, &QAbstractButton::clicked, this, &StatementView::chooseColumns);
    }

    connect(&model, &StatementModel::editRefused, this, &StatementView::noteRefused);
    // Rows that come and go elsewhere make the remembered inserted row meaningless. Whenever the
    // rows change there is a current row while there are rows, so that the navigators and the row
    // dialog have one to show: the first after the rows were replaced, the next after a removal.
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        m_insertedRow.reset();
        keepCurrentRow(0);
    });
    connect(&model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int) {
        m_insertedRow.reset();
        keepCurrentRow(first);
    });
    connect(&model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int) {
        if (currentRow() < 0)
            keepCurrentRow(first);
    });
}

void StatementView::keepCurrentRow(int row) {
    const int count = m_model.rowCount();
    if (count == 0) {
        // The row went without a change of the current index that the view would tell.
        static_cast<IndicatorHeader*>(verticalHeader())->setCurrent(-1, false);
        Q_EMIT currentRowChanged(-1);
        return;
    }
    goToRow(qBound(0, row, count - 1));
}

void StatementView::goToRow(int row) {
    if (row < 0 || row >= m_model.rowCount())
        return;
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    if (column < 0 || isColumnHidden(column))
        column = horizontalHeader()->logicalIndex(0);
    for (int visual = 0; column >= 0 && isColumnHidden(column) && visual < kStatementColumnCount; ++visual)
        column = horizontalHeader()->logicalIndex(visual);
    setCurrentIndex(m_model.index(row, column));
    scrollTo(currentIndex());
}

void StatementView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    static_cast<IndicatorHeader*>(verticalHeader())->setCurrent(current.row(), isEditing());
    if (current.row() != previous.row()) {
        // Leaving an inserted row that was left unchanged drops it.
        if (m_insertedRow && previous.row() == *m_insertedRow)
            QTimer::singleShot(0, this, &StatementView::dropUnchangedInsertedRow);
        Q_EMIT currentRowChanged(current.row());
    }
}

bool StatementView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool opened = QTableView::edit(index, trigger, event);
    if (opened && m_editor) {
        static_cast<IndicatorHeader*>(verticalHeader())->setCurrent(index.row(), true);
        Q_EMIT editingChanged(true);
    }
    return opened;
}

void StatementView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const QModelIndex edited = currentIndex();
    if (m_refusal)
        hint = QAbstractItemDelegate::NoHint; // the cell stays where it is
    QTableView::closeEditor(editor, hint);
    if (editor == m_editor)
        m_editor = nullptr;
    // An inserted row that the edit gave a value is a row like any other from now on.
    if (m_insertedRow && *m_insertedRow < m_model.rowCount() && !m_model.table().row(*m_insertedRow).isEmpty())
        m_insertedRow.reset();
    static_cast<IndicatorHeader*>(verticalHeader())->setCurrent(currentIndex().row(), false);
    Q_EMIT editingChanged(false);
    if (!m_refusal)
        return;
    const QString message = *m_refusal;
    m_refusal.reset();
    const QString typed = m_typed;
    QTimer::singleShot(0, this, [this, message, typed, edited] {
        if (m_refusalHandler)
            m_refusalHandler(message);
        if (!edited.isValid())
            return;
        setCurrentIndex(edited);
        m_retypeText = typed;
        QTableView::edit(edited, QAbstractItemView::AllEditTriggers, nullptr);
        if (m_editor)
            Q_EMIT editingChanged(true);
        else
            m_retypeText.reset();
    });
}

void StatementView::noteRefused(const QString& message) {
    m_refusal = message;
}

void StatementView::insertRowHere() {
    if (isEditing() && !postEdit())
        return;
    const int row = qMax(0, currentRow());
    if (!m_model.insertRows(row, 1))
        return;
    m_insertedRow = row;
    goToRow(row);
    editCurrent();
}

void StatementView::editCurrent() {
    if (!currentIndex().isValid())
        goToRow(0);
    if (currentIndex().isValid())
        edit(currentIndex(), QAbstractItemView::AllEditTriggers, nullptr);
}

bool StatementView::postEdit() {
    if (!m_editor)
        return true;
    QWidget* editor = m_editor;
    commitData(editor);
    const bool refused = m_refusal.has_value();
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return !refused;
}

void StatementView::cancelEdit() {
    if (m_editor) {
        QWidget* editor = m_editor;
        QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        m_editor = nullptr;
        static_cast<IndicatorHeader*>(verticalHeader())->setCurrent(currentRow(), false);
        Q_EMIT editingChanged(false);
    }
    dropUnchangedInsertedRow();
}

void StatementView::dropUnchangedInsertedRow() {
    if (!m_insertedRow)
        return;
    const int row = *m_insertedRow;
    m_insertedRow.reset();
    if (m_editor || row >= m_model.rowCount())
        return;
    if (m_model.table().row(row).isEmpty())
        m_model.removeRows(row, 1);
}

void StatementView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    // Focus that goes to the cell's own editor stays in the grid.
    QWidget* next = QApplication::focusWidget();
    if (m_editor && (next == m_editor || !next))
        return;
    if (next && isAncestorOf(next))
        return;
    QTimer::singleShot(0, this, [this] {
        if (!hasFocus() && !(m_editor && m_editor->hasFocus()))
            dropUnchangedInsertedRow();
    });
}

void StatementView::keyPressEvent(QKeyEvent* event) {
    // The Menu key and Shift+F10 open the context menu (where the platform does not make a context
    // menu event of the Menu key itself).
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (!isEditing() && (menuKey || shiftF10)) {
        openContextMenu(QPoint(), true);
        return;
    }
    if (!isEditing() && event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        insertRowHere();
        return;
    }
    if (!isEditing() && event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        if (currentRow() >= 0)
            Q_EMIT deleteRowRequested(currentRow());
        return;
    }
    if (!isEditing() && event->key() == Qt::Key_Escape && m_insertedRow) {
        dropUnchangedInsertedRow();
        return;
    }
    QTableView::keyPressEvent(event);
}

void StatementView::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard) {
        openContextMenu(QPoint(), true);
        return;
    }
    // The mouse: the cell under it becomes current first, so the menu acts on that cell.
    const QModelIndex at = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    if (at.isValid())
        setCurrentIndex(at);
    openContextMenu(event->globalPos(), false);
}

void StatementView::openContextMenu(const QPoint& globalPos, bool fromKeyboard) {
    if (!m_contextMenu)
        return;
    QPoint at = globalPos;
    if (fromKeyboard) {
        // At the current cell, or at the top of the grid without one.
        const QRect cell = visualRect(currentIndex());
        at = viewport()->mapToGlobal(cell.isValid() ? cell.bottomLeft() : QPoint(0, 0));
    }
    m_contextMenu->popup(at);
    // From the keyboard its first entry is active at once, so that a screen reader says it.
    if (fromKeyboard && !m_contextMenu->actions().isEmpty())
        m_contextMenu->setActiveAction(m_contextMenu->actions().first());
}

void StatementView::chooseColumns() {
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Select columns"));
    auto* layout = new QVBoxLayout(&dialog);
    QList<QCheckBox*> boxes;
    for (int column = 0; column < kStatementColumnCount; ++column) {
        auto* box = new QCheckBox(columnInfo(column).displayLabel, &dialog);
        box->setChecked(!isColumnHidden(column));
        layout->addWidget(box);
        boxes << box;
    }
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    layout->addWidget(buttons);
    connect(ok, &QPushButton::clicked, &dialog, [&] {
        for (QCheckBox* box : boxes)
            if (box->isChecked()) {
                dialog.accept();
                return;
            }
        if (m_messageHandler)
            m_messageHandler(QStringLiteral("At least one column must be visible!"));
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (int column = 0; column < kStatementColumnCount; ++column)
        setColumnHidden(column, !boxes[column]->isChecked());
}

} // namespace jpkwb::gui
