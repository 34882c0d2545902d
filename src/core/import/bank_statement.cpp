// Helpers of the bank statement model: IBAN derivation, amounts, balances and their checks.
#include "import/bank_statement.h"

#include "common/number_text.h"

#include <algorithm>
#include <cmath>

namespace jpkwb {

namespace {

// Half a grosz: closer than this, two amounts are the same.
constexpr double kBalanceTolerance = 0.005;

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isAsciiUpper(QChar c) {
    return c >= u'A' && c <= u'Z';
}

// The ISO 13616 check: the country code and check digits moved to the end, letters as 10..35,
// the whole number modulo 97 must be 1.
bool ibanChecks(const QString& iban) {
    if (iban.size() < 15 || iban.size() > 34)
        return false;
    if (!isAsciiUpper(iban[0]) || !isAsciiUpper(iban[1]) || !isAsciiDigit(iban[2]) || !isAsciiDigit(iban[3]))
        return false;
    int remainder = 0;
    for (qsizetype k = 0; k < iban.size(); ++k) {
        const QChar c = iban[(k + 4) % iban.size()];
        if (isAsciiDigit(c)) {
            remainder = (remainder * 10 + (c.unicode() - u'0')) % 97;
        } else if (isAsciiUpper(c)) {
            remainder = (remainder * 100 + (c.unicode() - u'A' + 10)) % 97;
        } else {
            return false;
        }
    }
    return remainder == 1;
}

// A sum that keeps the rounding error of each addition (Neumaier), so that a million amounts of
// two decimals add up to the cent.
class CompensatedSum {
public:
    explicit CompensatedSum(double start = 0.0) : m_sum(start) {}
    void add(double value) {
        const double t = m_sum + value;
        if (std::fabs(m_sum) >= std::fabs(value))
            m_compensation += (m_sum - t) + value;
        else
            m_compensation += (value - t) + m_sum;
        m_sum = t;
    }
    double value() const { return m_sum + m_compensation; }

private:
    double m_sum = 0.0;
    double m_compensation = 0.0;
};

QString accountKey(const BankStatement& statement) {
    return statement.iban.isEmpty() ? statement.account.trimmed() : statement.iban;
}

} // namespace

QString ibanFromAccount(const QString& account) {
    QString compact;
    compact.reserve(account.size());
    for (const QChar c : account)
        if (!c.isSpace())
            compact.append(c.toUpper());
    while (compact.startsWith(u'/'))
        compact.remove(0, 1);
    if (compact.size() == 26 && std::all_of(compact.cbegin(), compact.cend(), isAsciiDigit))
        compact.prepend(QStringLiteral("PL"));
    return ibanChecks(compact) ? compact : QString();
}

std::optional<double> readBankAmount(QStringView text) {
    qsizetype digits = 0;
    qsizetype separator = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isAsciiDigit(c)) {
            ++digits;
        } else if ((c == u',' || c == u'.') && separator < 0 && i > 0) {
            separator = i;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || digits > 18)
        return std::nullopt;
    QString normal = text.toString();
    if (separator >= 0)
        normal[separator] = u'.';
    if (normal.endsWith(u'.'))
        normal.chop(1);
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString statementLabel(const BankStatement& statement, qsizetype index) {
    return statement.number.isEmpty() ? QString::number(index + 1) : statement.number;
}

double operationsTotal(const BankStatement& statement) {
    CompensatedSum sum;
    for (const BankOperation& operation : statement.operations)
        sum.add(operation.amount);
    return sum.value();
}

std::optional<double> openingBalanceOf(const BankStatement& statement) {
    if (statement.opening)
        return statement.opening->amount;
    if (!statement.closing)
        return std::nullopt;
    CompensatedSum opening(statement.closing->amount);
    opening.add(-operationsTotal(statement));
    return opening.value();
}

std::optional<double> closingBalanceOf(const BankStatement& statement) {
    if (statement.closing)
        return statement.closing->amount;
    if (!statement.opening)
        return std::nullopt;
    CompensatedSum closing(statement.opening->amount);
    closing.add(operationsTotal(statement));
    return closing.value();
}

QList<double> runningBalances(const BankStatement& statement, double opening) {
    QList<double> balances;
    balances.reserve(statement.operations.size());
    CompensatedSum sum(opening);
    for (const BankOperation& operation : statement.operations) {
        sum.add(operation.amount);
        balances.append(sum.value());
    }
    return balances;
}

QList<double> runningBalances(const BankStatement& statement) {
    return runningBalances(statement, openingBalanceOf(statement).value_or(0.0));
}

QStringList reconcileStatements(const QList<BankStatement>& statements) {
    QStringList warnings;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const BankStatement& s = statements[i];
        const QString label = statementLabel(s, i);
        if (i > 0) {
            const BankStatement& previous = statements[i - 1];
            const QString previousLabel = statementLabel(previous, i - 1);
            if (accountKey(previous) != accountKey(s)) {
                warnings << QStringLiteral("Wyciągi %1 i %2 dotyczą różnych rachunków: %3 i %4")
                                .arg(previousLabel, label, accountKey(previous), accountKey(s));
            } else if (previous.closing && s.opening &&
                       std::fabs(previous.closing->amount - s.opening->amount) >= kBalanceTolerance) {
                warnings << QStringLiteral("Wyciągi %1 i %2 nie łączą się: saldo końcowe %3 wyciągu %1 różni się od "
                                           "salda początkowego %4 wyciągu %2")
                                .arg(previousLabel, label, FormatAmount(previous.closing->amount),
                                     FormatAmount(s.opening->amount));
            }
        }
        if (!s.opening || !s.closing)
            continue; // a balance that is not stated follows from the other one
        const double opening = s.opening->amount;
        CompensatedSum expected(opening);
        const double sum = operationsTotal(s);
        expected.add(sum);
        if (std::fabs(expected.value() - s.closing->amount) >= kBalanceTolerance) {
            const QString sumText = sum < 0 ? QStringLiteral("%1 - %2").arg(FormatAmount(opening), FormatAmount(-sum))
                                            : QStringLiteral("%1 + %2").arg(FormatAmount(opening), FormatAmount(sum));
            warnings << QStringLiteral("Wyciąg %1: saldo końcowe %2 nie wynika z salda początkowego %3 i sumy operacji "
                                       "%4 (%5 = %6)")
                            .arg(label, FormatAmount(s.closing->amount), FormatAmount(opening), FormatAmount(sum),
                                 sumText, FormatAmount(expected.value()));
        }
    }
    return warnings;
}

} // namespace jpkwb
