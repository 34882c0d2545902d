/*
 * Implements the account-choice dialog, the account switch strip and the window's two bank-file
 * actions. importBankStatement collects the files and an optional period, then hands
 * importBankFiles a chooser callback that records the header's account as the preferred one before
 * asking through the presenter. The switch strip mirrors HeldAccounts both ways:
 * HeldAccounts::changed refills the combo, and a new combo index calls HeldAccounts::show.
 * generateForAccounts writes one JPK file per held account, reports every file written, and shows
 * the content findings only for the account currently shown in the grid.
 */
#include "bank_accounts_ui.h"

#include "app/actions.h"
#include "app/held_accounts.h"
#include "app/outcomes.h"
#include "app/workspace.h"
#include "inputs.h"
#include "main_window.h"
#include "presenter.h"
#include "window_ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace jpkwb::gui {

namespace {

QString periodText(DateValue from, DateValue to) {
    // A missing start date alone decides the "bez dat" text, whatever the end date holds.
    if (from == kNoDate)
        return QStringLiteral("bez dat");
    // Dates as every input of the window shows them: dd.mm.rrrr.
    return QStringLiteral("%1 – %2").arg(DateInput::dateText(from), DateInput::dateText(to));
}

} // namespace

AccountChoiceDialog::AccountChoiceDialog(const QList<BankAccount>& accounts, QWidget* parent, const QString& preferred)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dlg_WyborRachunku"));
    setWindowTitle(QStringLiteral("Wybór rachunku"));
    auto* text = new QLabel(QStringLiteral("Wyciągi dotyczą %1 rachunków. Plik JPK_WB obejmuje jeden rachunek: wybierz "
                                           "rachunek do wczytania albo wczytaj wszystkie, a „Generuj JPK” zapisze "
                                           "każdy w osobnym pliku.")
                                .arg(accounts.size()),
                            this);
    text->setWordWrap(true);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lv_Rachunki"));
    m_list->setAccessibleName(QStringLiteral("Rachunki w wyciągach"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({QStringLiteral("Rachunek (IBAN)"), QStringLiteral("Waluta"), QStringLiteral("Operacji"),
                             QStringLiteral("Okres")});
    text->setBuddy(m_list);
    for (const BankAccount& account : accounts) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, account.account);
        item->setText(1, account.currency);
        item->setText(2, QString::number(account.operationCount()));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(3, periodText(account.firstDay(), account.lastDay()));
    }
    // Row 0 is the fallback; an empty preferred account skips the search, and the first matching
    // account wins.
    int start = 0;
    QString wanted = preferred;
    wanted.remove(u' ');
    for (int k = 0; k < accounts.size() && !wanted.isEmpty(); ++k) {
        QString account = accounts[k].account;
        account.remove(u' ');
        // Blanks are removed and either side may be a suffix of the other, so preferred "61 1090
        // 1014 0000 0712 1981 2874" matches the account "PL61109010140000071219812874", because
        // the account ends with the blank-free preferred text.
        if (account == wanted || account.endsWith(wanted) || wanted.endsWith(account)) {
            start = k;
            break;
        }
    }
    // With no accounts, topLevelItem(0) is null and no row is current, so the accept button's
    // handler finds row -1 and does nothing.
    m_list->setCurrentItem(m_list->topLevelItem(start));
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* one = buttons->addButton(QStringLiteral("&Wczytaj wybrany"), QDialogButtonBox::AcceptRole);
    one->setObjectName(QStringLiteral("bt_WczytajRachunek"));
    one->setDefault(true);
    QPushButton* all = buttons->addButton(QStringLiteral("W&szystkie (osobne pliki)"), QDialogButtonBox::ActionRole);
    all->setObjectName(QStringLiteral("bt_WszystkieRachunki"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Anuluj"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("bt_Anuluj"));
    connect(one, &QPushButton::clicked, this, [this] {
        const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
        // Without a current row the dialog stays open and m_choice stays empty.
        if (row < 0)
            return;
        m_choice = row;
        accept();
    });
    // Activating a row (double-click or Enter) goes through the same handler as the accept button,
    // so the same row check applies.
    connect(m_list, &QTreeWidget::itemActivated, one, &QPushButton::click);
    connect(all, &QPushButton::clicked, this, [this] {
        // All accounts are signalled by the kAllAccounts value rather than by a row index.
        m_choice = kAllAccounts;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(640, 280);
}

std::optional<int> askForAccount(QWidget* parent, const QList<BankAccount>& accounts, const QString& preferred) {
    AccountChoiceDialog dialog(accounts, parent, preferred);
    // Any way of closing other than the two accepting buttons (Anuluj, Escape, the window's close)
    // yields nullopt.
    return dialog.exec() == QDialog::Accepted ? dialog.choice() : std::nullopt;
}

QWidget* createAccountSwitch(HeldAccounts& held, QWidget* parent) {
    auto* strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("pn_Rachunki"));
    auto* combo = new QComboBox(strip);
    combo->setObjectName(QStringLiteral("cb_Rachunek"));
    auto* label = new QLabel(QStringLiteral("&Rachunek:"), strip);
    label->setBuddy(combo);
    const QString note = QStringLiteral("„Generuj JPK” zapisze każdy rachunek w osobnym pliku");
    combo->setToolTip(note);
    combo->setAccessibleDescription(note);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(combo, 1);

    // held is captured by reference, so it must outlive the strip, whose lifetime bounds this
    // connection.
    auto refresh = [&held, combo, strip] {
        // Blocking the combo keeps clear, addItems and setCurrentIndex from emitting
        // currentIndexChanged, which would call held.show and start another change.
        const QSignalBlocker quiet(combo);
        const QList<HeldAccount>& accounts = held.accounts();
        QStringList texts;
        for (const HeldAccount& account : accounts)
            texts << QStringLiteral("%1 (%2, %3, %4)")
                         .arg(account.account, account.currency.isEmpty() ? QStringLiteral("?") : account.currency,
                              rowCountText(account.operations), periodText(account.firstDay, account.lastDay));
        // The same accounts only change their texts: the list is not rebuilt under the user's hand.
        if (combo->count() != texts.size()) {
            // A different count means the set of accounts changed, so the items are rebuilt from
            // scratch.
            combo->clear();
            combo->addItems(texts);
        } else {
            for (int k = 0; k < texts.size(); ++k)
                combo->setItemText(k, texts[k]);
        }
        combo->setCurrentIndex(held.shown());
        // With a single account the strip is hidden, but it is still filled.
        strip->setVisible(held.several());
    };
    QObject::connect(&held, &HeldAccounts::changed, strip, refresh);
    // Every change of the choice counts: the keyboard, the mouse and the accessibility interface.
    QObject::connect(combo, &QComboBox::currentIndexChanged, strip, [&held](int index) {
        // Index -1 (an empty or cleared combo) is not a valid account and is ignored.
        if (index >= 0)
            held.show(index);
    });
    // The first fill happens here, so the strip is correct before any change is signalled.
    refresh();
    return strip;
}

// ---- the window's actions of bank files ------------------------------------------------------------

namespace {

const QString kBankFileFilter =
    QStringLiteral("Wyciągi bankowe [MT940, camt.053]|*.sta;*.mt940;*.txt;*.xml|Wszystkie pliki [*.*]|*.*");

} // namespace

void MainWindow::importBankStatement() {
    // Several files at once; the format of each is recognised from its content; replace or append
    // follows chb_wb_append; with "tylko okres" only the operations of the header's period.
    const QStringList files = m_presenter.openFileNames(
        this, {QStringLiteral("Wskaż pliki wyciągów bankowych"), kBankFileFilter, QString(), QString()});
    if (files.isEmpty())
        return;
    BankPeriod period;
    // Unless "tylko okres" is checked, the period stays default-constructed.
    if (m_periodOnly->isChecked())
        period = {m_ws.header().date(HeaderItem::PeriodFrom), m_ws.header().date(HeaderItem::PeriodTo)};
    const QString preferred = m_ws.header().text(HeaderItem::Account);
    // preferred is read when the action starts and captured by value; it reaches the presenter
    // only if importBankFiles calls this chooser with the accounts it found.
    importBankFiles(m_ws, *m_ui, {files, period, [this, preferred](const QList<BankAccount>& accounts) {
                                      m_presenter.preferredAccount = preferred;
                                      return m_presenter.chooseBankAccount(this, accounts);
                                  }});
}

void MainWindow::generateForAccounts() {
    const QList<AccountJpkFile> files = generateJpkPerAccount(m_ws, *m_ui, true);
    // A missing file name is read from the first outcome only. The user is sent to the header page
    // with the file-name field focused, and nothing is reported.
    if (!files.isEmpty() && files.first().outcome.kind == GenerateOutcome::Kind::NoFileName) {
        showPage(Page::Header);
        m_jpkFileName->setFocus();
        return;
    }
    // The status bar tells all the files, not the last one alone.
    QStringList written;
    for (const AccountJpkFile& file : files)
        if (file.outcome.kind == GenerateOutcome::Kind::Written)
            written << file.outcome.fileName;
    // The summary appears only for several files and counts against all held accounts. For
    // example, 3 accounts with 2 written gives "Zapisano 2 z 3 plików JPK: a.xml, b.xml", and none
    // written gives "—" in place of the list.
    if (files.size() > 1)
        m_ui->showOutcome(QStringLiteral("Zapisano %1 z %2 plików JPK: %3")
                              .arg(written.size())
                              .arg(m_ws.heldAccounts().accounts().size())
                              .arg(written.isEmpty() ? QStringLiteral("—") : written.join(QStringLiteral(", "))));
    // The findings list speaks of the rows in the grid: those of the account shown.
    const int shown = m_ws.heldAccounts().shown();
    // The bounds check covers a shown index beyond the outcomes returned, and checks may be absent
    // for an account.
    if (shown < files.size() && files[shown].outcome.checks) {
        const ContentCheckOutcome& checks = *files[shown].outcome.checks;
        showFindings(checks);
        // The summary is told only when the checks actually ran and produced findings;
        // showFindings runs in every case where checks exist.
        if (checks.kind == ContentCheckOutcome::Kind::Checked && !checks.result.findings.empty())
            tellContentCheckSummary(*m_ui, checks);
    }
}

} // namespace jpkwb::gui
