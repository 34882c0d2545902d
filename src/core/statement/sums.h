#pragma once
// Sums over the statement rows, each built by adding the rows one at a time in table order, exactly
// (in grosze): the credit and debit totals, the sum of one amount column, the running balances from
// an opening balance and the closing balance that follows from it. An empty amount counts as 0.
#include "common/money.h"

#include <QList>

namespace jpkwb {

class StatementRow;

struct CreditsAndDebits {
    Money credits; // the positive amounts
    Money debits;  // the sizes of the negative amounts (and zeros add to neither)
};
CreditsAndDebits creditsAndDebits(const QList<StatementRow>& rows);

// The sum of an amount column.
Money columnSum(const QList<StatementRow>& rows, int column);

// The opening balance plus every amount.
Money closingBalanceOf(const QList<StatementRow>& rows, Money openingBalance);

// Every row's SaldoOperacji set to the balance after its own operation, from the opening balance.
QList<StatementRow> withRunningBalances(QList<StatementRow> rows, Money openingBalance);

} // namespace jpkwb
