#pragma once
// The statement grid (grid_WB): a view on the statement model with a row indicator, editing in
// place, arrows between cells (Tab goes on to the next control), Insert and Delete for rows, a
// column chooser behind the top-left corner, and the rule that a row
// inserted in the grid and left unchanged goes away when the grid is left. A typed value that does
// not convert is refused with a message and the cell stays in editing with the text as typed.
// There is a current row whenever there are rows: the first after the rows were replaced (an
// import, a load), the next one after a row went (the last when it was the last).
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <optional>

class QLineEdit;

namespace jpkwb {
class StatementModel;
}

namespace jpkwb::gui {

class StatementView;

// The editors of the cells: one line, at most 256 characters in a text column.
class StatementDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit StatementDelegate(StatementView* view);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    StatementView* m_view;
};

class StatementView : public QTableView {
    Q_OBJECT
public:
    StatementView(StatementModel& model, QWidget* parent = nullptr);

    StatementModel& statementModel() const { return m_model; }
    int currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
    // Makes the row current, keeping the column of the current cell.
    void goToRow(int row);
    bool isEditing() const { return state() == QAbstractItemView::EditingState || m_editor; }

    // A new empty row in front of the current one (or the first), made current and edited; it goes
    // away again when it is left unchanged.
    void insertRowHere();
    // Starts editing the current cell.
    void editCurrent();
    // Takes the open editor's text into the row; false when it was refused (the editor stays).
    bool postEdit();
    // Drops the open editor's text, and an inserted row left unchanged.
    void cancelEdit();

    // Who is told that a typed value was refused (the window shows the message).
    void setRefusalHandler(std::function<void(const QString&)> handler) { m_refusalHandler = std::move(handler); }
    // Who answers the column chooser's complaint that no column is left.
    void setMessageHandler(std::function<void(const QString&)> handler) { m_messageHandler = std::move(handler); }

    // The column chooser ("Select columns").
    void chooseColumns();

    // The context menu, opened by the right mouse button, the Menu key and Shift+F10 (at the
    // current cell).
    void setContextMenu(QMenu* menu) { m_contextMenu = menu; }

Q_SIGNALS:
    void currentRowChanged(int row);
    void editingChanged(bool editing);
    // Delete was pressed on the row (the window asks before the row goes).
    void deleteRowRequested(int row);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class StatementDelegate;
    void dropUnchangedInsertedRow();
    void noteRefused(const QString& message);
    // After the rows changed: a current row when there are rows (`row`, or the last).
    void keepCurrentRow(int row);
    void openContextMenu(const QPoint& globalPos, bool fromKeyboard);

    StatementModel& m_model;
    QPointer<QLineEdit> m_editor;
    std::optional<int> m_insertedRow; // a row inserted here and not yet changed
    QString m_typed;                  // the text of the editor being taken into the row
    std::optional<QString> m_refusal; // why the last value was refused
    std::optional<QString> m_retypeText; // the refused text, for the editor that opens again
    std::function<void(const QString&)> m_refusalHandler;
    std::function<void(const QString&)> m_messageHandler;
    QPointer<QMenu> m_contextMenu;
};

} // namespace jpkwb::gui
