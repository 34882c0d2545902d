#include "statement/sums.h"

#include "statement/statement_row.h"

#include <cmath>

namespace jpkwb {

namespace {

double AmountOf(const StatementRow& row) {
    return row.isNull(kAmountColumn) ? 0.0 : row.number(kAmountColumn);
}

} // namespace

CreditsAndDebits creditsAndDebits(const QList<StatementRow>& rows) {
    CreditsAndDebits sums;
    for (const StatementRow& row : rows) {
        const double x = AmountOf(row);
        if (x > 0)
            sums.credits += x;
        else
            sums.debits -= x;
    }
    return sums;
}

double columnSum(const QList<StatementRow>& rows, int column) {
    double sum = 0;
    for (const StatementRow& row : rows)
        sum += row.isNull(column) ? 0.0 : row.number(column);
    return sum;
}

double closingBalanceOf(const QList<StatementRow>& rows, double openingBalance) {
    double sum = openingBalance;
    for (const StatementRow& row : rows)
        sum += AmountOf(row);
    return sum;
}

QList<StatementRow> withRunningBalances(QList<StatementRow> rows, double openingBalance) {
    double balance = openingBalance;
    for (StatementRow& row : rows) {
        balance += AmountOf(row);
        row.setAmount(kBalanceColumn, balance);
    }
    return rows;
}

bool balancesAgree(double a, double b) {
    return std::fabs(a - b) < 0.005;
}

} // namespace jpkwb
