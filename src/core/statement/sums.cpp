/*
 * Each sum walks the rows once in table order, reading the amount column or the given column
 * through StatementRow::amount and adding exactly in Money.
 */
#include "statement/sums.h"

#include "statement/statement_row.h"

namespace jpkwb {

CreditsAndDebits creditsAndDebits(const QList<StatementRow>& rows) {
    CreditsAndDebits sums;
    for (const StatementRow& row : rows) {
        const Money x = row.amount(kAmountColumn);
        // A zero falls to the else branch and subtracting it changes nothing; -12.50 adds 12.50 to
        // debits.
        if (x.isPositive())
            sums.credits += x;
        else
            sums.debits -= x;
    }
    return sums;
}

Money columnSum(const QList<StatementRow>& rows, int column) {
    Money sum;
    for (const StatementRow& row : rows)
        sum += row.amount(column);
    return sum;
}

Money closingBalanceOf(const QList<StatementRow>& rows, Money openingBalance) {
    Money sum = openingBalance;
    for (const StatementRow& row : rows)
        sum += row.amount(kAmountColumn);
    return sum;
}

QList<StatementRow> withRunningBalances(QList<StatementRow> rows, Money openingBalance) {
    Money balance = openingBalance;
    for (StatementRow& row : rows) {
        balance += row.amount(kAmountColumn);
        // The balance includes this row's own amount: opening 100 with amounts 20 and -5 gives
        // 120, then 115.
        row.setAmount(kBalanceColumn, balance);
    }
    return rows;
}

} // namespace jpkwb
