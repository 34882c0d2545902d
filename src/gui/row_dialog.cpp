/*
 * Shows one statement row in five line edits through a QDataWidgetMapper with manual submit; its
 * delegate fills the inputs from the display text and never writes back. Changes reach the table
 * only in post(), which converts every input into a copy of the row and sets the row as a whole.
 * The dialog follows the grid through currentRowChanged, model reset and row removal. The
 * navigator's moves go to the grid, which then moves the dialog. Insert remembers the new row so
 * that cancel can remove it again while it is still empty.
 */
#include "row_dialog.h"

#include "inputs.h"
#include "navigator.h"
#include "statement/statement_model.h"
#include "statement/statement_row.h"
#include "statement/statement_table.h"
#include "statement_view.h"

#include <QCloseEvent>
#include <QDataWidgetMapper>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace jpkwb::gui {

namespace {

// The inputs show a row as the grid does: amounts grouped ("-12 450,00"), which reads back as
// typed. The inputs go into the row only when the navigator posts them.
class RowInputsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Editors that are not line edits fall back to the default; line edits get the DisplayRole
    // text, so they match the grid.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit)
            return QStyledItemDelegate::setEditorData(editor, index);
        edit->setText(index.data(Qt::DisplayRole).toString());
    }
    // Does nothing, so a mapper submit never changes the model; only post() writes.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
};

} // namespace

RowDialog::RowDialog(StatementView& grid, std::function<bool(int)> askDelete,
                     std::function<void(const QString&)> refuse, QWidget* parent)
    : QDialog(parent), m_grid(grid), m_model(grid.statementModel()), m_askDelete(std::move(askDelete)),
      m_refuse(std::move(refuse)) {
    setObjectName(QStringLiteral("Form_WB"));
    setWindowTitle(QStringLiteral("Pozycja wyciągu"));
    setModal(false);

    m_navigator = new Navigator(this);
    m_navigator->setObjectName(QStringLiteral("dbnav_sp"));
    m_navigator->setAccessibleName(QStringLiteral("Nawigator pozycji wyciągu"));
    connect(m_navigator, &Navigator::pressed, this, [this](Navigator::Button b) { press(b); });

    auto* group = new QGroupBox(QStringLiteral(" wyciąg "), this);
    auto* form = new QFormLayout(group);
    // The date input is made before the loop, which uses it for the date column. Invalid text is
    // kept so that post() can refuse it with a reason.
    m_date = new DateInput(group);
    m_date->setObjectName(QStringLiteral("ed_DataOperacji"));
    m_date->setKeepInvalidText(true);
    struct Input {
        const char* name;
        const char* label;
        int column;
    };
    // This order is the form's order, and it keeps m_inputs[i] and m_columns[i] paired for post().
    const Input inputs[] = {
        {"ed_DataOperacji", "Data operacji", kOperationDateColumn},
        {"ed_NazwaPodmiotu", "Nazwa Podmiotu", kCounterpartyColumn},
        {"ed_OpisOperacji", "Opis Operacji", kDescriptionColumn},
        {"ed_KwotaOperacji", "Kwota operacji", kAmountColumn},
        {"ed_SaldoOperacji", "Saldo po operacji", kBalanceColumn},
    };
    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setModel(&m_model);
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    m_mapper->setItemDelegate(new RowInputsDelegate(m_mapper));
    for (const Input& input : inputs) {
        QLineEdit* edit = input.column == kOperationDateColumn ? m_date : new QLineEdit(group);
        edit->setObjectName(QLatin1String(input.name));
        if (columnInfo(input.column).type == ColumnType::Text)
            edit->setMaxLength(kTextColumnWidth);
        if (columnInfo(input.column).type == ColumnType::Amount)
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Counterparty and description get 420 pixels; the other inputs get 140.
        edit->setMinimumWidth(input.column == kCounterpartyColumn || input.column == kDescriptionColumn ? 420 : 140);
        form->addRow(buddyLabel(QString::fromUtf8(input.label), edit, group), edit);
        m_mapper->addMapping(edit, input.column);
        m_inputs << edit;
        m_columns << input.column;
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_navigator);
    layout->addWidget(group);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(&m_grid, &StatementView::currentRowChanged, this, &RowDialog::follow);
    // A reset makes the remembered inserted index meaningless, so it is dropped before following
    // the grid.
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_insertedRow.reset();
        follow(m_grid.currentRow());
    });
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, [this] { follow(m_grid.currentRow()); });
    // Inserted rows change only the row count and position shown by the navigator.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, [this] { updateNavigator(); });
    setEditing(false);
}

void RowDialog::showForCurrentRow() {
    // With no current grid row, row 0 is shown if there is one, otherwise nothing (-1). The grid
    // is then moved to row 0 as well, so the two agree.
    follow(m_grid.currentRow() >= 0 ? m_grid.currentRow() : (m_model.rowCount() > 0 ? 0 : -1));
    if (m_grid.currentRow() < 0 && m_model.rowCount() > 0)
        m_grid.goToRow(0);
    // The dialog is centred over the main window only when it is first shown, so a dialog the user
    // moved keeps its place.
    if (!isVisible() && parentWidget()) {
        adjustSize();
        const QRect frame = parentWidget()->window()->frameGeometry();
        move(frame.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void RowDialog::follow(int row) {
    // If the pending edit is refused, this returns and the inputs stay on the edited row.
    if (m_editing && row != m_mapper->currentIndex()) {
        // Moving to another row takes a pending edit first.
        if (!post())
            return;
    }
    // An out-of-range row, such as -1 for an empty grid, leaves the mapper on no row with empty
    // inputs.
    if (row < 0 || row >= m_model.rowCount()) {
        m_mapper->setCurrentIndex(-1);
        for (QLineEdit* edit : m_inputs)
            edit->clear();
    } else if (row != m_mapper->currentIndex()) {
        m_mapper->setCurrentIndex(row);
    } else {
        // On the same row, revert() reloads the inputs from the model, dropping any unposted
        // typing.
        m_mapper->revert();
    }
    updateNavigator();
}

void RowDialog::setEditing(bool editing) {
    m_editing = editing;
    for (QLineEdit* edit : m_inputs)
        edit->setReadOnly(!editing);
    if (editing && !m_inputs.isEmpty())
        m_inputs.first()->setFocus();
    updateNavigator();
}

void RowDialog::updateNavigator() {
    m_navigator->setState(m_model.rowCount(), m_mapper->currentIndex(), m_editing);
}

bool RowDialog::post() {
    if (!m_editing)
        return true;
    const int row = m_mapper->currentIndex();
    // The edited row no longer exists, so the edit simply ends and the call counts as a success.
    if (row < 0 || row >= m_model.rowCount()) {
        setEditing(false);
        return true;
    }
    // The inputs go into the row together: one that does not convert refuses them all, says why,
    // and the edit goes on.
    StatementRow values = m_model.table().row(row);
    for (qsizetype i = 0; i < m_inputs.size(); ++i) {
        QString error;
        if (!readCellText(m_columns[i], m_inputs[i]->text(), values, &error)) {
            if (m_refuse)
                m_refuse(error);
            m_inputs[i]->setFocus();
            return false;
        }
    }
    // setRow runs only when some value actually changed.
    if (!(values == m_model.table().row(row)))
        m_model.table().setRow(row, values);
    // Once posted, an inserted row is kept even if it is empty, because cancel no longer knows of
    // it.
    m_insertedRow.reset();
    setEditing(false);
    m_mapper->revert();
    return true;
}

void RowDialog::cancel() {
    if (!m_editing)
        return;
    setEditing(false);
    // An inserted row is removed only if it is still in range and still empty.
    if (m_insertedRow) {
        const int row = *m_insertedRow;
        m_insertedRow.reset();
        if (row < m_model.rowCount() && m_model.table().row(row).isEmpty())
            m_model.removeRows(row, 1);
    }
    m_mapper->revert();
    // Afterwards the dialog goes back to the grid's current row, which may differ from the row
    // that was edited.
    follow(m_grid.currentRow());
}

void RowDialog::press(int which) {
    const int row = m_mapper->currentIndex();
    switch (static_cast<Navigator::Button>(which)) {
    case Navigator::First:
        m_grid.goToRow(0);
        break;
    case Navigator::Prior:
        m_grid.goToRow(row - 1);
        break;
    case Navigator::Next:
        m_grid.goToRow(row + 1);
        break;
    case Navigator::Last:
        m_grid.goToRow(m_model.rowCount() - 1);
        break;
    case Navigator::Insert: {
        // With no current row (-1), the new row goes in at 0; otherwise it takes the current row's
        // place and pushes that row down.
        const int at = qMax(0, row);
        if (!m_model.insertRows(at, 1))
            break;
        m_insertedRow = at;
        m_grid.goToRow(at);
        m_mapper->setCurrentIndex(at);
        setEditing(true);
        break;
    }
    case Navigator::Delete:
        // The user is asked only when a row is shown, and the row is removed only on a true
        // answer.
        if (row >= 0 && m_askDelete(row))
            m_model.removeRows(row, 1);
        break;
    case Navigator::Edit:
        if (row >= 0)
            setEditing(true);
        break;
    case Navigator::Post:
        post();
        break;
    case Navigator::Cancel:
        cancel();
        break;
    case Navigator::Refresh:
        // Reloads the inputs from the model; an edit in progress stays open.
        m_mapper->revert();
        break;
    case Navigator::kButtonCount:
        break;
    }
}

void RowDialog::closeEvent(QCloseEvent* event) {
    // Closing drops any pending edit and hides the dialog. The event is ignored so the dialog
    // lives on for the next showForCurrentRow().
    cancel();
    hide();
    event->ignore();
}

} // namespace jpkwb::gui
