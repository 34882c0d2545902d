#pragma once
// The window's side of bank files of several accounts: the question which account to take (a list
// of the accounts with their IBAN, currency, number of operations and period, or "wszystkie" into
// separate files), and the choice of the account shown while several are held.
#include "import/bank_accounts.h"

#include <QDialog>
#include <QList>

#include <optional>

class QTreeWidget;

namespace jpkwb {
class HeldAccounts;
}

namespace jpkwb::gui {

class AccountChoiceDialog : public QDialog {
    Q_OBJECT
public:
    AccountChoiceDialog(const QList<BankAccount>& accounts, QWidget* parent = nullptr,
                        const QString& preferred = QString());

    // The index of the account chosen, kAllAccounts for "wszystkie", nothing when cancelled.
    std::optional<int> choice() const { return m_choice; }

private:
    QTreeWidget* m_list = nullptr;
    std::optional<int> m_choice;
};

// Asks which account to take; the answer as AccountChoiceDialog::choice().
// The list starts on `preferred` when it is among the accounts (blanks ignored), else on the first.
std::optional<int> askForAccount(QWidget* parent, const QList<BankAccount>& accounts,
                                 const QString& preferred = QString());

// A strip "Rachunek: [the accounts held]" that shows whichever account the user picks and is
// visible only while several accounts are held.
QWidget* createAccountSwitch(HeldAccounts& held, QWidget* parent);

} // namespace jpkwb::gui
