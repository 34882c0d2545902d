// Statements by account: one pass to gather them, a stable sort per account, one hash of what makes a
// statement the same to take repeated statements once, and their chains of numbers and balances.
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

// One account's statements (positions in `statements`, in order of day and number) put in the order
// of their chain: a statement is followed by the one numbered next ("5/1", then "5/2" or "6/1"), else
// by the only one that opens with its closing balance, where that balance is closed by it alone. The
// chains come in the order of the day of their first statement; statements outside any chain keep
// their place by day. Dates say little where a bank dates a balance by the last operation before it.
QList<qsizetype> chainOrder(const QList<BankStatement>& statements, const QList<qsizetype>& byDay) {
    const qsizetype n = byDay.size();
    if (n < 2)
        return byDay;
    QList<qsizetype> next(n, -1), previous(n, -1);
    auto link = [&](qsizetype from, qsizetype to) {
        next[from] = to;
        previous[to] = from;
    };

    // By number: the keys that read and stand once, in order; each is followed by the key after it
    // when that has the same number (a later page) or the next one.
    QList<std::pair<std::pair<qint64, qint64>, qsizetype>> keys;
    for (qsizetype k = 0; k < n; ++k) {
        const OrderKey key = orderKey(statements[byDay[k]]);
        if (key.numbered == 0)
            keys.append({{key.number, key.page}, k});
    }
    std::sort(keys.begin(), keys.end());
    for (qsizetype k = 0; k + 1 < keys.size(); ++k) {
        const auto& [here, from] = keys[k];
        const auto& [there, to] = keys[k + 1];
        const bool unique =
            (k == 0 || keys[k - 1].first != here) && (k + 2 >= keys.size() || keys[k + 2].first != there);
        if (unique && here != there && (there.first == here.first || there.first == here.first + 1))
            link(from, to);
    }

    // By balance, where no number links: a closing balance that one statement alone closes with and
    // one alone opens with.
    auto cents = [](const std::optional<BankBalance>& b) { return std::llround(b->amount * 100); };
    QHash<qint64, int> closings;
    QHash<qint64, QList<qsizetype>> openings;
    for (qsizetype k = 0; k < n; ++k) {
        const BankStatement& s = statements[byDay[k]];
        if (next[k] < 0 && s.closing)
            ++closings[cents(s.closing)];
        if (previous[k] < 0 && s.opening)
            openings[cents(s.opening)].append(k);
    }
    for (qsizetype k = 0; k < n; ++k) {
        const BankStatement& s = statements[byDay[k]];
        if (next[k] >= 0 || !s.closing || closings.value(cents(s.closing)) != 1)
            continue;
        const QList<qsizetype> candidates = openings.value(cents(s.closing));
        if (candidates.size() == 1 && candidates[0] != k && previous[candidates[0]] < 0)
            link(k, candidates[0]);
    }

    // The chains, each from its first statement; a chain that closes on itself starts where its
    // earliest statement stands.
    QList<qsizetype> out;
    out.reserve(n);
    QList<bool> taken(n, false);
    auto follow = [&](qsizetype k) {
        for (; k >= 0 && !taken[k]; k = next[k]) {
            taken[k] = true;
            out.append(byDay[k]);
        }
    };
    for (qsizetype k = 0; k < n; ++k)
        if (previous[k] < 0)
            follow(k);
    for (qsizetype k = 0; k < n; ++k)
        follow(k);
    return out;
}

// What makes two statements the same one: the number, both balances with their days, and the
// operations' count and total to the grosz.
QString sameness(const BankStatement& s) {
    double total = 0;
    for (const BankOperation& op : s.operations)
        total += op.amount;
    auto balance = [](const std::optional<BankBalance>& b) {
        return b ? QStringLiteral("%1@%2").arg(std::llround(b->amount * 100)).arg(b->date) : QStringLiteral("-");
    };
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(s.number.trimmed(), balance(s.opening), balance(s.closing))
        .arg(s.operations.size())
        .arg(std::llround(total * 100));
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
        QList<qsizetype> kept;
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
            kept.append(i);
        }
        for (const qsizetype i : chainOrder(statements, kept))
            account.statements.append(statements[i]);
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
