#pragma once
// Sums over the statement rows, each built by adding the rows one at a time in table order, as
// 64-bit floating-point numbers: the credit and debit totals, the sum of one amount column, the
// running balances from an opening balance and the closing balance that follows from it. An empty
// amount counts as 0.
#include <QList>

namespace jpkwb {

class StatementRow;

struct CreditsAndDebits {
    double credits = 0; // the positive amounts
    double debits = 0;  // the sizes of the negative amounts (and zeros add to neither)
};
CreditsAndDebits creditsAndDebits(const QList<StatementRow>& rows);

// The sum of an amount column.
double columnSum(const QList<StatementRow>& rows, int column);

// The opening balance plus every amount.
double closingBalanceOf(const QList<StatementRow>& rows, double openingBalance);

// Every row's SaldoOperacji set to the balance after its own operation, from the opening balance.
QList<StatementRow> withRunningBalances(QList<StatementRow> rows, double openingBalance);

// Whether two balances agree to within half a grosz (a difference below 0.005 either way).
bool balancesAgree(double a, double b);

} // namespace jpkwb
