// Statements by account: one pass to gather them, a stable sort per account, one hash of what makes a
// statement the same to take repeated statements once, and their chains of numbers and balances.
#include "import/bank_accounts.h"

#include "common/money.h"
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
    auto cents = [](const std::optional<BankBalance>& b) { return static_cast<qint64>(b->amount.cents()); };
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

// What two copies of one statement have in common in any format: both balances and the operations'
// count, total to the grosz and first and last booking days. The days of the balances are left out:
// formats put the opening balance on the day before the period or on its first day.
QString contentKey(const BankStatement& s) {
    Money total;
    DateValue first = kNoDate, last = kNoDate;
    for (const BankOperation& op : s.operations) {
        total += op.amount;
        if (op.bookingDate != kNoDate) {
            first = first == kNoDate ? op.bookingDate : std::min(first, op.bookingDate);
            last = last == kNoDate ? op.bookingDate : std::max(last, op.bookingDate);
        }
    }
    auto balance = [](const std::optional<BankBalance>& b) {
        return b ? moneyXmlText(b->amount) : QStringLiteral("-");
    };
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(balance(s.opening), balance(s.closing))
        .arg(s.operations.size())
        .arg(moneyXmlText(total))
        .arg(first)
        .arg(last);
}

// The statement's number as it identifies the statement: "3", "3/1" and "0003/001" are one number
// (a page 1 is the page of a statement without pages); the text itself when it is no number.
QString numberKey(const BankStatement& s) {
    const OrderKey key = orderKey(s);
    if (key.numbered != 0)
        return s.number.trimmed();
    return QStringLiteral("%1/%2").arg(key.number).arg(key.page == 0 ? 1 : key.page);
}

// The year a statement starts in: numbers start again every year at many banks.
int yearOf(const BankStatement& s) {
    const DateValue day = orderKey(s).day;
    return day == kNoDate ? 0 : DateValueToQDate(day).year();
}

// Whether a statement with the same content is the same statement: its number, its period or its
// closing day says so too.
bool sameStatement(const BankStatement& a, const BankStatement& b) {
    if (!a.number.trimmed().isEmpty() && numberKey(a) == numberKey(b))
        return true;
    if (a.fromDate != kNoDate && a.fromDate == b.fromDate && a.toDate == b.toDate)
        return true;
    return a.closing && b.closing && a.closing->date == b.closing->date;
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
        QMultiHash<QString, qsizetype> taken; // contentKey -> positions in `statements`
        QHash<QString, qsizetype> numbered;   // number and year -> position in `statements`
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
            const QString same = contentKey(s);
            const BankStatement* earlier = nullptr;
            for (auto it = taken.constFind(same); it != taken.constEnd() && it.key() == same; ++it)
                if (sameStatement(statements[*it], s))
                    earlier = &statements[*it];
            if (earlier) {
                notes.info(earlier->source == s.source
                               ? QStringLiteral("Wyciąg %1 występuje dwa razy w pliku %2: wzięto go raz")
                                     .arg(statementLabel(s, i), s.source)
                               : QStringLiteral("Wyciąg %1 z pliku %2 powtarza wyciąg z pliku %3: wzięto go raz")
                                     .arg(statementLabel(s, i), s.source, earlier->source));
                continue;
            }
            // Two different statements under one number: one of them is not this account's, or
            // one was changed; which one counts is not for the import to guess.
            if (!s.number.trimmed().isEmpty()) {
                const QString number = QStringLiteral("%1@%2").arg(numberKey(s)).arg(yearOf(s));
                if (const auto other = numbered.constFind(number); other != numbered.constEnd()) {
                    const BankStatement& o = statements[*other];
                    throw Error(QStringLiteral("Rachunek %1 ma dwa różne wyciągi o numerze %2: w pliku %3 i w pliku "
                                               "%4; usuń z importu ten, który nie należy do rachunku")
                                    .arg(account.account, s.number.trimmed(), o.source, s.source));
                }
                numbered.insert(number, i);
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
