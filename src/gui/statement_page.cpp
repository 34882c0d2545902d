// The tab "Wyciagi" (ts_WB): the strip with the navigator, the row count and the buttons, and the
// statement grid below it.
#include "app/actions.h"
#include "app/workspace.h"
#include "main_window.h"
#include "navigator.h"
#include "statement/statement_model.h"
#include "statement_view.h"
#include "window_ui.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace jpkwb::gui {

QWidget* MainWindow::buildStatementPage() {
    auto* page = new QWidget;
    m_statementModel = new StatementModel(m_ws.statementRows(), this);
    m_grid = new StatementView(*m_statementModel, page);
    m_grid->setRefusalHandler([this](const QString& message) { m_ui->error(message); });
    m_grid->setMessageHandler([this](const QString& message) { m_ui->inform(message); });

    m_navigator = new Navigator(page);
    m_navigator->setObjectName(QStringLiteral("dbnav_WB"));
    m_navigator->setAccessibleName(QStringLiteral("Nawigator wyciągów"));
    auto updateNavigator = [this] {
        m_navigator->setState(m_ws.statementRows().rowCount(), m_grid->currentRow(), m_grid->isEditing());
    };
    connect(m_grid, &StatementView::currentRowChanged, this, updateNavigator);
    connect(m_grid, &StatementView::editingChanged, this, updateNavigator);
    connect(&m_ws.statementRows(), &StatementTable::rowCountChanged, this, updateNavigator);
    connect(m_navigator, &Navigator::pressed, this, [this](Navigator::Button button) {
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
            m_grid->setFocus();
            m_grid->insertRowHere();
            break;
        case Navigator::Delete:
            if (row >= 0 && askDeleteRow(row))
                m_statementModel->removeRows(row, 1);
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
            m_grid->viewport()->update();
            break;
        case Navigator::kButtonCount:
            break;
        }
        m_grid->setFocus();
    });

    m_rowCountLabel = new QLabel(QStringLiteral("(*)"), page);
    m_rowCountLabel->setObjectName(QStringLiteral("Label_poz_sp"));
    connect(&m_ws.statementRows(), &StatementTable::rowCountChanged, this, &MainWindow::updateRowCount);

    auto* importRows = actionButton(action(QStringLiteral("Act_ImportujWB")), "bb_import_sprzedaz_add", page);
    auto* erase = new QToolButton(page);
    erase->setObjectName(QStringLiteral("sb_Erase_SP"));
    erase->setDefaultAction(action(QStringLiteral("act_Erase_WB")));
    auto* totals = new QPushButton(QStringLiteral("Ʃ Suma Uznań, Obciażeń"), page);
    totals->setObjectName(QStringLiteral("Button_PodatekNalezny"));
    connect(totals, &QPushButton::clicked, this, [this] { showCreditAndDebitTotals(m_ws, *m_ui); });
    auto* balances = new QPushButton(QStringLiteral("Ustaw saldo"), page);
    balances->setObjectName(QStringLiteral("b_UstawSaldo"));
    connect(balances, &QPushButton::clicked, this, [this] { setRunningBalances(m_ws, *m_ui); });
    auto* rowDialog = actionButton(action(QStringLiteral("act_EditWB")), "bb_EditWB", page);

    auto* strip = new QHBoxLayout;
    strip->addWidget(m_navigator);
    strip->addSpacing(8);
    strip->addWidget(m_rowCountLabel);
    strip->addStretch();
    strip->addWidget(importRows);
    strip->addWidget(erase);
    strip->addWidget(totals);
    strip->addWidget(balances);
    strip->addWidget(rowDialog);

    // The grid's right-click menu holds the column sum.
    auto* menu = new QMenu(m_grid);
    menu->setObjectName(QStringLiteral("PopupMenu_KOL"));
    menu->addAction(action(QStringLiteral("act_SumaWgPola")));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(m_grid->viewport()->mapToGlobal(at)); });

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(strip);
    layout->addWidget(m_grid, 1);
    updateNavigator();
    return page;
}

} // namespace jpkwb::gui
