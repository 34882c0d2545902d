#pragma once
// The statements of one or many bank files gathered by account: each account's statements in the
// order of their chain of numbers and balances, a statement met twice taken once, and one currency
// per account.
#include "import/bank_statement.h"

#include <QList>
#include <QString>

namespace jpkwb {

class NoteSink;

// The statements of one account, in order.
struct BankAccount {
    QString account;  // as NumerRachunku gets it: the IBAN, else the account as written less blanks
    QString currency; // ISO 4217
    QList<BankStatement> statements;

    qsizetype operationCount() const;
    // The first and the last day that the statements and their operations touch: the statements'
    // periods, the days of their balances and the booking days of the operations.
    DateValue firstDay() const;
    DateValue lastDay() const;
};

// Gathers the statements by account (accountKey), in the order in which the accounts first appear.
// Each account's statements are ordered by their chain: the next number ("5/1", "5/2", "6/1"), else
// the one statement that opens with the balance that one statement alone closes with; only where
// neither links them, by the day they start, then by number. A statement met again (the same
// balances and operations, and the same number, period or closing day) is taken once and told as a
// note that names both files. Throws jpkwb::Error when one account's statements are in different
// currencies, naming the two statements, and when two different statements of one account and one
// year have the same number, naming both files. Nothing else is checked here (see
// reconcileStatements).
QList<BankAccount> groupByAccount(const QList<BankStatement>& statements, NoteSink& notes);

// "PL61109010140000071219812874 (PLN, 12 operacji, 2024-01-01 – 2024-01-31)": an account as lists
// and messages name it.
QString accountSummary(const BankAccount& account);

} // namespace jpkwb
