// The tab "Wyciagi" (ts_WB): the strip with the navigator, the row count and the buttons, and the
// statement grid below it. The strip wraps onto a second row when the window is narrow.
#include "app/actions.h"
#include "app/workspace.h"
#include "bank_accounts_ui.h"
#include "flow_layout.h"
#include "main_window.h"
#include "messages_panel.h"
#include "navigator.h"
#include "statement/statement_model.h"
#include "statement_view.h"
#include "window_ui.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace jpkwb::gui {

QWidget* MainWindow::buildStatementPage() {
    auto* page = new QWidget;
    // The model wraps the workspace's statement rows and is parented to the window, so it lives as
    // long as the window and not just the page.
    m_statementModel = new StatementModel(m_ws.statementRows(), this);
    m_grid = new StatementView(*m_statementModel, page);
    // Refusals from the grid are reported as errors and its other messages as information, both
    // through m_ui.
    m_grid->setRefusalHandler([this](const QString& message) { m_ui->error(message); });
    m_grid->setMessageHandler([this](const QString& message) { m_ui->inform(message); });

    m_navigator = new Navigator(page);
    m_navigator->setObjectName(QStringLiteral("dbnav_WB"));
    m_navigator->setAccessibleName(QStringLiteral("Nawigator wyciągów"));
    // The navigator's state is derived from the row count, the current row and the edit state. It
    // is recomputed on each of the three signals below and once at the end of this method, so it
    // is right before any signal arrives.
    auto updateNavigator = [this] {
        m_navigator->setState(m_ws.statementRows().rowCount(), m_grid->currentRow(), m_grid->isEditing());
    };
    connect(m_grid, &StatementView::currentRowChanged, this, updateNavigator);
    connect(m_grid, &StatementView::editingChanged, this, updateNavigator);
    connect(&m_ws.statementRows(), &StatementTable::rowCountChanged, this, updateNavigator);
    connect(m_navigator, &Navigator::pressed, this, [this](Navigator::Button button) {
        // The current row is read once before the switch. Prior and Next step from it, and Last
        // asks for rowCount() - 1, which is -1 on an empty table.
        const int row = m_grid->currentRow();
        switch (button) {
        case Navigator::First:
            m_grid->goToRow(0);
            break;
        case Navigator::Prior:
            m_grid->goToRow(row - 1);
            break;
        case Navigator::Next:
            m_grid->goToRow(row + 1);
            break;
        case Navigator::Last:
            m_grid->goToRow(m_ws.statementRows().rowCount() - 1);
            break;
        case Navigator::Insert:
            // Focus moves to the grid before the insert, so the new row is created and edited
            // where the keyboard is.
            m_grid->setFocus();
            m_grid->insertRowHere();
            break;
        case Navigator::Delete:
            // deleteRow checks the bounds and asks for confirmation.
            deleteRow(row);
            break;
        case Navigator::Edit:
            m_grid->setFocus();
            m_grid->editCurrent();
            break;
        case Navigator::Post:
            m_grid->postEdit();
            break;
        case Navigator::Cancel:
            m_grid->cancelEdit();
            break;
        case Navigator::Refresh:
            // Refresh only repaints the visible cells and reloads no data.
            m_grid->viewport()->update();
            break;
        // kButtonCount is not a button; it is listed so the switch names every enumerator.
        case Navigator::kButtonCount:
            break;
        }
        // After any button, focus goes back to the grid.
        m_grid->setFocus();
    });

    // The label shows "(*)" until rowCountChanged first reaches updateRowCount.
    m_rowCountLabel = new QLabel(QStringLiteral("(*)"), page);
    m_rowCountLabel->setObjectName(QStringLiteral("Label_poz_sp"));
    // Room for a count of millions, so that the strip does not wrap anew after an import.
    m_rowCountLabel->setMinimumWidth(
        m_rowCountLabel->fontMetrics().horizontalAdvance(QStringLiteral("Pozycji : 0000000")));
    connect(&m_ws.statementRows(), &StatementTable::rowCountChanged, this, &MainWindow::updateRowCount);

    auto* importRows = actionButton(action(QStringLiteral("Act_ImportujWB")), "bb_import_sprzedaz_add", page);
    auto* erase = new QToolButton(page);
    erase->setObjectName(QStringLiteral("sb_Erase_SP"));
    // With a default action, the tool button takes the action's text, icon and enabled state and
    // triggers it on click.
    erase->setDefaultAction(action(QStringLiteral("act_Erase_WB")));
    auto* totals = new QPushButton(QStringLiteral("Ʃ Suma Uznań, Obciażeń"), page);
    totals->setObjectName(QStringLiteral("Button_PodatekNalezny"));
    connect(totals, &QPushButton::clicked, this, [this] { showCreditAndDebitTotals(m_ws, *m_ui); });
    auto* balances = new QPushButton(QStringLiteral("Ustaw saldo"), page);
    balances->setObjectName(QStringLiteral("b_UstawSaldo"));
    connect(balances, &QPushButton::clicked, this, [this] { setRunningBalances(m_ws, *m_ui); });
    auto* rowDialog = actionButton(action(QStringLiteral("act_EditWB")), "bb_EditWB", page);

    // The navigator with the count stays together; the buttons follow, on a row of their own when
    // the window is too narrow for both.
    auto* rows = new QWidget(page);
    // Wrapping the navigator and the count in one widget makes the FlowLayout move them as one
    // item, so they are never split across rows.
    auto* rowsLayout = new QHBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->addWidget(m_navigator);
    rowsLayout->addSpacing(8);
    rowsLayout->addWidget(m_rowCountLabel);
    rowsLayout->addSpacing(8);
    auto* strip = new FlowLayout;
    strip->addWidget(rows);
    for (QWidget* button : std::initializer_list<QWidget*>{importRows, erase, totals, balances, rowDialog})
        strip->addWidget(button);

    // The grid's context menu holds the column sum; the mouse, the Menu key and Shift+F10 open it.
    auto* menu = new QMenu(m_grid);
    menu->setObjectName(QStringLiteral("PopupMenu_KOL"));
    menu->setAccessibleName(QStringLiteral("Menu pozycji wyciągu"));
    menu->addAction(action(QStringLiteral("act_SumaWgPola")));
    // Rows by hand: the menu, Insert and Delete, as the navigator's "+" and "−".
    menu->addSeparator();
    auto* addRow = menu->addAction(QStringLiteral("Dodaj wiersz"));
    addRow->setObjectName(QStringLiteral("act_DodajPozycje"));
    addRow->setShortcut(QKeySequence(Qt::Key_Insert));
    // With WidgetShortcut, the key fires the action only while the menu itself has focus. In the
    // grid the key shows in the menu, but the grid's own key handling does the work.
    addRow->setShortcutContext(Qt::WidgetShortcut); // the grid's own key handles it
    connect(addRow, &QAction::triggered, this, [this] {
        m_grid->setFocus();
        m_grid->insertRowHere();
    });
    auto* removeRow = menu->addAction(QStringLiteral("Usuń wiersz"));
    removeRow->setObjectName(QStringLiteral("act_UsunPozycje"));
    removeRow->setShortcut(QKeySequence(Qt::Key_Delete));
    removeRow->setShortcutContext(Qt::WidgetShortcut);
    // The menu, the navigator and the grid's deleteRowRequested all reach deleteRow, so each path
    // gets the same bounds check and confirmation.
    connect(removeRow, &QAction::triggered, this, [this] { deleteRow(m_grid->currentRow()); });
    connect(m_grid, &StatementView::deleteRowRequested, this, &MainWindow::deleteRow);
    m_grid->setContextMenu(menu);

    // The findings of the content checks, below the grid once a check has run.
    m_findingsBox = new QGroupBox(QStringLiteral(" Kontrola zgodności "), page);
    m_findingsBox->setObjectName(QStringLiteral("gb_Kontrola"));
    m_findings = new QTreeWidget(m_findingsBox);
    m_findings->setObjectName(QStringLiteral("lv_Uwagi"));
    m_findings->setAccessibleName(QStringLiteral("Uwagi kontroli zgodności"));
    m_findings->setRootIsDecorated(false);
    m_findings->setUniformRowHeights(true);
    // Four columns are set up; the first three get fixed widths and the last stretches to the
    // box's edge.
    m_findings->setHeaderLabels(
        {QStringLiteral("Waga"), QStringLiteral("Wiersz"), QStringLiteral("Pozycja"), QStringLiteral("Uwaga")});
    m_findings->header()->setStretchLastSection(true);
    m_findings->setColumnWidth(0, 80);
    m_findings->setColumnWidth(1, 60);
    m_findings->setColumnWidth(2, 140);
    // itemActivated fires on double-click or Enter and leads to goToFinding.
    connect(m_findings, &QTreeWidget::itemActivated, this, &MainWindow::goToFinding);
    auto* findingsLayout = new QVBoxLayout(m_findingsBox);
    findingsLayout->setContentsMargins(4, 4, 4, 4);
    findingsLayout->addWidget(m_findings);
    // The box starts hidden, and only showFindings makes it visible.
    m_findingsBox->hide();
    // Findings speak of the rows that were checked: rows imported, loaded or cleared since make them stale.
    connect(m_statementModel, &QAbstractItemModel::modelReset, this, [this] {
        m_findingsBox->hide();
        m_findings->clear();
    });
    auto* split = new QSplitter(Qt::Vertical, page);
    split->addWidget(m_grid);
    split->addWidget(m_findingsBox);
    // The grid gets three quarters of the spare height and the findings one quarter, and neither
    // pane can be collapsed to nothing.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(createAccountSwitch(m_ws.heldAccounts(), page));
    layout->addLayout(strip);
    layout->addWidget(split, 1);
    updateNavigator();
    return page;
}

void MainWindow::deleteRow(int row) {
    // Row bounds are checked first, so a row of -1 (no current row) never reaches the
    // confirmation, and removeRows runs only after a yes. Focus returns to the grid either way.
    if (row >= 0 && row < m_ws.statementRows().rowCount() && askDeleteRow(row))
        m_statementModel->removeRows(row, 1);
    m_grid->setFocus();
}

void MainWindow::checkContent() {
    const ContentCheckOutcome outcome = checkStatementContent(m_ws, *m_ui);
    showFindings(outcome);
}

void MainWindow::showFindings(const ContentCheckOutcome& outcome) {
    // Outcomes other than Checked return at once, leaving the earlier findings and the box as they
    // were.
    if (outcome.kind != ContentCheckOutcome::Kind::Checked)
        return;
    m_findings->clear();
    // Items are collected first and added in one call after the loop.
    QList<QTreeWidgetItem*> items;
    for (const Finding& finding : outcome.result.findings) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, finding.severity == Finding::Error ? QStringLiteral("błąd") : QStringLiteral("ostrzeżenie"));
        item->setText(1, finding.row ? QString::number(*finding.row) : QString());
        item->setText(2, finding.item);
        item->setText(3, finding.text);
        item->setToolTip(3, finding.text);
        // The row number is stored on the item, with 0 when the finding has none, and the item
        // name under UserRole + 1. goToFinding reads both back.
        item->setData(0, Qt::UserRole, finding.row ? *finding.row : 0);
        item->setData(0, Qt::UserRole + 1, finding.item);
        items << item;
        // Each finding is also added to the messages panel, with the same row number or 0.
        m_messages->add(
            {PanelMessage::Kind::Finding,
             (finding.severity == Finding::Error ? QStringLiteral("błąd: ") : QStringLiteral("ostrzeżenie: ")) +
                 finding.text,
             {},
             0,
             finding.row ? *finding.row : 0});
    }
    m_findings->addTopLevelItems(items);
    // section keeps everything after the first ": " of the summary, so "Wynik: 1 błąd" would give
    // "1 błąd". A summary with no ": " leaves the title's slot empty.
    m_findingsBox->setTitle(QStringLiteral(" Kontrola zgodności: %1 ")
                                .arg(contentCheckSummary(outcome.result).section(QStringLiteral(": "), 1)));
    m_findingsBox->setVisible(true);
    showPage(Page::Rows);
}

void MainWindow::goToFinding(QTreeWidgetItem* item) {
    if (!item)
        return;
    const int row = item->data(0, Qt::UserRole).toInt();
    // Stored rows count from 1, so row 5 selects grid row 4, and 0 means the finding belongs to no
    // row.
    if (row > 0) {
        // Rows are written in the table's order: the n-th row of the file is the table's n-th.
        showPage(Page::Rows);
        m_grid->setFocus();
        m_grid->goToRow(row - 1);
        return;
    }
    // Findings without a row are matched to a header item by their item name; an unknown name does
    // nothing.
    const std::optional<HeaderItem> headerItem = headerItemByElement(item->data(0, Qt::UserRole + 1).toString());
    if (!headerItem)
        return;
    showPage(Page::Header);
    // Focus is set only when an input was registered for that header item.
    if (QWidget* item = input(*headerItem))
        item->setFocus();
}

} // namespace jpkwb::gui
