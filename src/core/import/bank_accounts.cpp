// Statements by account: one pass to gather them, a stable sort per account, and one hash of what
// makes a statement the same to take repeated statements once.
#include "import/bank_accounts.h"

#include "common/error.h"
#include "common/notes.h"
#include "common/number_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace jpkwb {

namespace {

// The order within an account: the day a statement starts on (its period, else its opening
// balance's day), then its number ("5/1": 5, page 1) when it is one.
struct OrderKey {
    DateValue day = kNoDate;
    int numbered = 1; // 0: a number that reads, before those that do not
    qint64 number = 0;
    qint64 page = 0;

    bool operator<(const OrderKey& other) const {
        return std::tie(day, numbered, number, page) < std::tie(other.day, other.numbered, other.number, other.page);
    }
};

OrderKey orderKey(const BankStatement& s) {
    OrderKey key;
    key.day = s.fromDate != kNoDate ? s.fromDate : (s.opening ? s.opening->date : firstDayOf(s));
    const QString text = s.number.trimmed();
    const qsizetype slash = text.indexOf(u'/');
    bool numberOk = false, pageOk = true;
    key.number = (slash < 0 ? text : text.left(slash)).toLongLong(&numberOk);
    if (slash >= 0)
        key.page = text.mid(slash + 1).toLongLong(&pageOk);
    if (numberOk && pageOk)
        key.numbered = 0;
    else
        key.number = key.page = 0;
    return key;
}

// What makes two statements the same one: the number, both balances with their days, and the
// operations' count and total to the grosz.
QString sameness(const BankStatement& s) {
    Money total;
    for (const BankOperation& op : s.operations)
        total += op.amount;
    auto balance = [](const std::optional<BankBalance>& b) {
        return b ? QStringLiteral("%1@%2").arg(moneyXmlText(b->amount)).arg(b->date) : QStringLiteral("-");
    };
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(s.number.trimmed(), balance(s.opening), balance(s.closing))
        .arg(s.operations.size())
        .arg(moneyXmlText(total));
}

} // namespace

qsizetype BankAccount::operationCount() const {
    qsizetype count = 0;
    for (const BankStatement& s : statements)
        count += s.operations.size();
    return count;
}

DateValue BankAccount::firstDay() const {
    return firstDayOf(statements);
}

DateValue BankAccount::lastDay() const {
    return lastDayOf(statements);
}

QList<BankAccount> groupByAccount(const QList<BankStatement>& statements, NoteSink& notes) {
    QSet<QString> sources;
    for (const BankStatement& s : statements)
        sources.insert(s.source);
    const bool withFiles = sources.size() > 1;

    QList<BankAccount> accounts;
    QHash<QString, qsizetype> byKey;
    QList<QList<qsizetype>> members; // the positions (in `statements`) of each account's statements
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const QString key = accountKey(statements[i]);
        auto found = byKey.constFind(key);
        if (found == byKey.constEnd()) {
            found = byKey.insert(key, accounts.size());
            BankAccount account;
            account.account = key;
            accounts.append(account);
            members.append(QList<qsizetype>());
        }
        members[*found].append(i);
    }

    for (qsizetype a = 0; a < accounts.size(); ++a) {
        QList<qsizetype>& order = members[a];
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype x, qsizetype y) { return orderKey(statements[x]) < orderKey(statements[y]); });
        BankAccount& account = accounts[a];
        QHash<QString, qsizetype> taken; // sameness -> position in `statements`
        qsizetype currencyFrom = -1;
        for (const qsizetype i : order) {
            const BankStatement& s = statements[i];
            const QString label = statementLabel(s, i, withFiles);
            if (!s.currency.isEmpty()) {
                if (currencyFrom < 0) {
                    currencyFrom = i;
                    account.currency = s.currency;
                } else if (s.currency != account.currency) {
                    throw Error(QStringLiteral("Rachunek %1 ma wyciągi w różnych walutach: %2 w wyciągu %3 i %4 w "
                                               "wyciągu %5; plik JPK_WB obejmuje rachunek w jednej walucie")
                                    .arg(account.account, account.currency,
                                         statementLabel(statements[currencyFrom], currencyFrom, withFiles), s.currency,
                                         label));
                }
            }
            const QString same = sameness(s);
            if (const auto first = taken.constFind(same); first != taken.constEnd()) {
                const BankStatement& earlierOne = statements[*first];
                notes.info(earlierOne.source == s.source
                               ? QStringLiteral("Wyciąg %1 występuje dwa razy w pliku %2: wzięto go raz")
                                     .arg(statementLabel(s, i), s.source)
                               : QStringLiteral("Wyciąg %1 z pliku %2 powtarza wyciąg z pliku %3: wzięto go raz")
                                     .arg(statementLabel(s, i), s.source, earlierOne.source));
                continue;
            }
            taken.insert(same, i);
            account.statements.append(s);
        }
    }
    return accounts;
}

QString accountSummary(const BankAccount& account) {
    const DateValue from = account.firstDay();
    const DateValue to = account.lastDay();
    const QString period =
        from == kNoDate ? QStringLiteral("bez dat") : QStringLiteral("%1 – %2").arg(DateToText(from), DateToText(to));
    return QStringLiteral("%1 (%2, %3, %4)")
        .arg(account.account, account.currency.isEmpty() ? QStringLiteral("waluta nieznana") : account.currency,
             CountedNoun(account.operationCount(), "operacja", "operacje", "operacji"), period);
}

} // namespace jpkwb
