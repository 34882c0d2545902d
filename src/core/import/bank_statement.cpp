// Helpers of the bank statement model: IBAN derivation, amounts, balances and their checks.
#include "import/bank_statement.h"

#include "common/number_text.h"

#include <QSet>

#include <algorithm>

namespace jpkwb {

namespace {

// Only '0'..'9' count, unlike QChar::isDigit, which also takes the digits of other scripts, so
// that every later `c.unicode() - u'0'` gives 0..9.
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isAsciiUpper(QChar c) {
    return c >= u'A' && c <= u'Z';
}

// The ISO 13616 check: the country code and check digits moved to the end, letters as 10..35,
// the whole number modulo 97 must be 1.
bool ibanChecks(const QString& iban) {
    // Lengths outside 15..34 are refused before any arithmetic.
    if (iban.size() < 15 || iban.size() > 34)
        return false;
    if (!isAsciiUpper(iban[0]) || !isAsciiUpper(iban[1]) || !isAsciiDigit(iban[2]) || !isAsciiDigit(iban[3]))
        return false;
    int remainder = 0;
    // Reading index (k + 4) % size starts at the fifth character and wraps round, so the country
    // code and check digits come last without building a rotated copy. The remainder stays below
    // 97, so `remainder * 100 + 35` is at most 9635 and never overflows an int.
    for (qsizetype k = 0; k < iban.size(); ++k) {
        const QChar c = iban[(k + 4) % iban.size()];
        if (isAsciiDigit(c)) {
            remainder = (remainder * 10 + (c.unicode() - u'0')) % 97;
        } else if (isAsciiUpper(c)) {
            // A letter stands for two decimal digits (A = 10 … Z = 35), hence the shift by 100
            // instead of 10.
            remainder = (remainder * 100 + (c.unicode() - u'A' + 10)) % 97;
        } else {
            return false;
        }
    }
    return remainder == 1;
}

// The amount `whole`.`decimals` (ASCII digits; decimals past the second are zeros, checked before).
Money decimalValue(QStringView whole, QStringView decimals) {
    // Whole digits first, then exactly two decimal places, padding with zeros: "18" and "5" give
    // 18 → 185 → 1850, that is 18,50. Decimals past the second are dropped, so callers must have
    // refused any non-zero ones.
    Money::Cents cents = 0;
    for (const QChar c : whole)
        cents = cents * 10 + (c.unicode() - u'0');
    for (qsizetype k = 0; k < 2; ++k)
        cents = cents * 10 + (k < decimals.size() ? decimals[k].unicode() - u'0' : 0);
    return Money::fromCents(cents);
}

// The number of digits before the point, leading zeros not counted.
qsizetype significantDigits(QStringView whole) {
    // "000123" gives 3, and "0" or an empty text gives 0.
    qsizetype k = 0;
    while (k < whole.size() && whole[k] == u'0')
        ++k;
    return whole.size() - k;
}

// The checks an amount's decimals go through in both formats: no more than the currency has (zeros
// beyond them aside), and none beyond the grosz that a JPK file could not hold.
QString decimalsRefusal(QStringView decimals, QStringView currency) {
    // The currency check comes first. With JPY (0 decimals), "100.5" is refused for its currency.
    // With KWD (3 decimals), "1.125" passes that check but is refused as a fraction of a grosz.
    // Empty decimals pass both checks.
    const int allowed = currencyDecimals(currency);
    // Zeros beyond the currency's decimals change nothing ("18.150" is 18,15 exactly).
    bool extraDigits = false;
    for (qsizetype k = allowed; k < decimals.size(); ++k)
        extraDigits = extraDigits || decimals[k] != u'0';
    if (extraDigits)
        return QStringLiteral("więcej cyfr po przecinku (%1), niż ma waluta %2 (%3)")
            .arg(QString::number(decimals.size()), currency.isEmpty() ? QStringLiteral("?") : currency.toString(),
                 QString::number(allowed));
    for (qsizetype k = 2; k < decimals.size(); ++k)
        if (decimals[k] != u'0')
            return QStringLiteral("ułamek grosza, którego plik JPK_WB nie zapisuje");
    return QString();
}

// The number of a statement ("5/1": 5 and page 1, "0000123": 123), when it is one.
struct StatementNumber {
    qint64 number = 0;
    qint64 page = 0;
};

// "5/1" gives {5, 1} and "0000123" gives {123, 0}. "5/", "/1", "A5" and inner blanks give nothing.
// The cap of 12 digits keeps toLongLong well inside qint64.
std::optional<StatementNumber> statementNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    const qsizetype slash = trimmed.indexOf(u'/');
    const QString numberText = slash < 0 ? trimmed : trimmed.left(slash);
    const QString pageText = slash < 0 ? QString() : trimmed.mid(slash + 1);
    auto digitsOnly = [](const QString& t) {
        return !t.isEmpty() && t.size() <= 12 && std::all_of(t.cbegin(), t.cend(), isAsciiDigit);
    };
    if (!digitsOnly(numberText) || (slash >= 0 && !digitsOnly(pageText)))
        return std::nullopt;
    return StatementNumber{numberText.toLongLong(), slash < 0 ? 0 : pageText.toLongLong()};
}

// A date that cannot be decoded counts as year 0, so two undated statements share a year.
int yearOf(DateValue date) {
    int year = 0, month = 0, day = 0;
    return DecodeDate(date, year, month, day) ? year : 0;
}

// The day a statement starts on, for the check of its numbers: its period, else its balances.
DateValue startDay(const BankStatement& s) {
    // Uses the period start first, then the opening balance's day, then the closing balance's day.
    if (s.fromDate != kNoDate)
        return s.fromDate;
    if (s.opening)
        return s.opening->date;
    return s.closing ? s.closing->date : kNoDate;
}

// A gap between two statements of one account: a number missing between them, or a closing
// balance that the next statement does not open with.
void reportGap(const BankStatement& previous, const BankStatement& s, qsizetype index, const QString& previousLabel,
               const QString& label, QStringList& warnings, QList<StatementGap>* gaps) {
    // Every gap becomes a warning. It also goes to `gaps` only when the caller asked for them,
    // keyed by the later statement's index. Its row is left empty here; fillFromBankStatements
    // sets it.
    const auto tell = [&](StatementGap::Kind kind, const QString& text) {
        warnings << text;
        if (gaps)
            gaps->append({kind, index, text, std::nullopt});
    };
    const std::optional<StatementNumber> before = statementNumber(previous.number);
    const std::optional<StatementNumber> after = statementNumber(s.number);
    // Numbers start again with a new year.
    const bool newYear = yearOf(startDay(s)) != yearOf(startDay(previous)) && after && after->number <= 1;
    if (before && after && !newYear &&
        (after->number > before->number + 1 || (after->number == before->number && after->page > before->page + 1)))
        tell(StatementGap::Kind::MissingNumber,
             QStringLiteral("Między wyciągami %1 i %2 brakuje wyciągu: po numerze %3 jest numer %4")
                 .arg(previousLabel, label, previous.number.trimmed(), s.number.trimmed()));
    // Only balances the files state are compared, and the comparison is exact. A balance derived
    // from the other one is never checked here.
    if (previous.closing && s.opening && previous.closing->amount != s.opening->amount) {
        tell(StatementGap::Kind::Balance,
             QStringLiteral("Wyciągi %1 i %2 nie łączą się: saldo końcowe %3 wyciągu %1 różni się od salda "
                            "początkowego %4 wyciągu %2")
                 .arg(previousLabel, label, FormatAmount(previous.closing->amount), FormatAmount(s.opening->amount)));
    }
}

} // namespace

// Uses the IBAN when the reader found one. Otherwise the account as written, less blanks and
// leading slashes: "/PL61 1090" becomes "PL611090". Unlike ibanFromAccount, letters keep their
// case.
QString accountKey(const BankStatement& statement) {
    if (!statement.iban.isEmpty())
        return statement.iban;
    QString compact;
    for (const QChar c : statement.account)
        if (!c.isSpace())
            compact.append(c);
    while (compact.startsWith(u'/'))
        compact.remove(0, 1);
    return compact;
}

// Any code not listed, an empty one included, gets 2 decimals.
int currencyDecimals(QStringView currency) {
    static const QSet<QString> none{"BIF", "CLP", "DJF", "GNF", "ISK", "JPY", "KMF", "KRW", "PYG",
                                    "RWF", "UGX", "UYI", "VND", "VUV", "XAF", "XOF", "XPF"};
    static const QSet<QString> three{"BHD", "IQD", "JOD", "KWD", "LYD", "OMR", "TND"};
    static const QSet<QString> four{"CLF", "UYW"};
    const QString code = currency.toString();
    if (none.contains(code))
        return 0;
    if (three.contains(code))
        return 3;
    if (four.contains(code))
        return 4;
    return 2;
}

// Either `refusal` is set or `value` is; callers must look at the refusal first. "1234,5" gives
// 1234,50, and "5," gives 5,00.
BankAmount readMt940Amount(QStringView text, QStringView currency) {
    BankAmount out;
    if (text.isEmpty()) {
        out.refusal = QStringLiteral("brak kwoty");
        return out;
    }
    qsizetype comma = -1;
    // Points are let through here and judged once the whole text has been seen.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u',') {
            if (comma >= 0) {
                out.refusal = QStringLiteral("dwa przecinki");
                return out;
            }
            comma = i;
        } else if (!isAsciiDigit(c) && c != u'.') {
            out.refusal =
                QStringLiteral("znak „%1” nie jest cyfrą").arg(c.unicode() < 0x20 ? QStringLiteral("?") : QString(c));
            return out;
        }
    }
    // A text with both a comma and a point is refused.
    const qsizetype firstPoint = text.indexOf(u'.');
    if (comma >= 0 && firstPoint >= 0) {
        out.refusal = QStringLiteral("znak „.” nie jest cyfrą");
        return out;
    }
    // Without a comma, only a single point counts as the decimal mark: "100.5" in PLN gives
    // 100,50. "1.000" (three digits after the point), "100.50" in JPY and a text with no point at
    // all are refused as lacking a comma.
    if (comma < 0) {
        // A point instead of the comma, when it can be nothing else: the only one, with fewer than
        // three digits after it ("000000000000.00"); "1.000" might be a thousand.
        const qsizetype point = firstPoint;
        // When there is no point, `point` is -1 and the check `point > 0` below rejects it before
        // `after` matters.
        const qsizetype after = text.size() - point - 1;
        if (point > 0 && text.lastIndexOf(u'.') == point && after >= 1 && after <= 2 &&
            after <= currencyDecimals(currency)) {
            // The same 15-character limit as on the comma path. With at most two decimals, all
            // allowed by the currency, decimalsRefusal has nothing to refuse, so it is skipped.
            if (text.size() > 15)
                out.refusal = QStringLiteral("więcej niż 15 znaków");
            else
                out.value = decimalValue(text.left(point), text.mid(point + 1));
            return out;
        }
        out.refusal = QStringLiteral("brak przecinka dziesiętnego");
        return out;
    }
    // ",50" has no whole part and is refused.
    if (comma == 0) {
        out.refusal = QStringLiteral("brak cyfr przed przecinkiem");
        return out;
    }
    if (text.size() > 15) {
        out.refusal = QStringLiteral("więcej niż 15 znaków");
        return out;
    }
    const QStringView decimals = text.mid(comma + 1);
    out.refusal = decimalsRefusal(decimals, currency);
    if (!out.refusal.isEmpty())
        return out;
    out.value = decimalValue(text.left(comma), decimals);
    return out;
}

// Only digits and a single point are accepted, so a sign, a second point or an empty text is
// refused. "12." gives 12,00 and ".5" gives 0,50.
BankAmount readCamtAmount(QStringView text, QStringView currency) {
    BankAmount out;
    qsizetype point = -1;
    bool digits = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && point < 0) {
            point = i;
        } else if (isAsciiDigit(c)) {
            digits = true;
        } else {
            digits = false;
            break;
        }
    }
    // The 30-character cap bounds the text; leading zeros do not count towards
    // kMaxAmountIntegerDigits.
    if (!digits || text.size() > 30) {
        out.refusal = QStringLiteral("nie jest liczbą nieujemną");
        return out;
    }
    if (significantDigits(point < 0 ? text : text.left(point)) > kMaxAmountIntegerDigits) {
        out.refusal = QStringLiteral("więcej niż %1 cyfr przed kropką").arg(kMaxAmountIntegerDigits);
        return out;
    }
    const QStringView decimals = point < 0 ? QStringView() : text.mid(point + 1);
    out.refusal = decimalsRefusal(decimals, currency);
    if (!out.refusal.isEmpty())
        return out;
    out.value = decimalValue(point < 0 ? text : text.left(point), decimals);
    return out;
}

// Blanks are removed, letters are upper-cased and leading slashes are stripped. Exactly 26 digits
// are taken as a Polish account and get "PL" in front: "61 1090 1014 0000 0712 1981 2874" becomes
// "PL61109010140000071219812874". An empty string is returned when the result fails the check.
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

// The statement's own number, else its 1-based position: index 0 without a number gives "1". With
// a file name this becomes "5/1 (NAME)".
QString statementLabel(const BankStatement& statement, qsizetype index, bool withFile) {
    const QString label = statement.number.isEmpty() ? QString::number(index + 1) : statement.number;
    if (!withFile || statement.source.isEmpty())
        return label;
    return QStringLiteral("%1 (%2)").arg(label, statement.source);
}

namespace {

// kNoDate means "no day", not an early day: the other value wins.
DateValue earlier(DateValue a, DateValue b) {
    if (a == kNoDate)
        return b;
    if (b == kNoDate)
        return a;
    return std::min(a, b);
}

DateValue later(DateValue a, DateValue b) {
    if (a == kNoDate)
        return b;
    if (b == kNoDate)
        return a;
    return std::max(a, b);
}

} // namespace

// Takes the earliest of every day the statement holds; the result is kNoDate only when it holds
// none.
DateValue firstDayOf(const BankStatement& s) {
    DateValue day = earlier(s.fromDate, s.opening ? s.opening->date : kNoDate);
    day = earlier(day, s.closing ? s.closing->date : kNoDate);
    for (const BankOperation& op : s.operations)
        day = earlier(day, op.bookingDate);
    return day;
}

DateValue lastDayOf(const BankStatement& s) {
    DateValue day = later(s.toDate, s.closing ? s.closing->date : kNoDate);
    day = later(day, s.opening ? s.opening->date : kNoDate);
    for (const BankOperation& op : s.operations)
        day = later(day, op.bookingDate);
    return day;
}

DateValue firstDayOf(const QList<BankStatement>& statements) {
    DateValue day = kNoDate;
    for (const BankStatement& s : statements)
        day = earlier(day, firstDayOf(s));
    return day;
}

DateValue lastDayOf(const QList<BankStatement>& statements) {
    DateValue day = kNoDate;
    for (const BankStatement& s : statements)
        day = later(day, lastDayOf(s));
    return day;
}

// Zero for a statement without operations.
Money operationsTotal(const BankStatement& statement) {
    Money sum;
    for (const BankOperation& operation : statement.operations)
        sum += operation.amount;
    return sum;
}

// Derived backwards when only the closing balance is stated: closing 150 with operations +70 and
// −20 gives 150 − 50 = 100.
std::optional<Money> openingBalanceOf(const BankStatement& statement) {
    if (statement.opening)
        return statement.opening->amount;
    if (!statement.closing)
        return std::nullopt;
    return statement.closing->amount - operationsTotal(statement);
}

std::optional<Money> closingBalanceOf(const BankStatement& statement) {
    if (statement.closing)
        return statement.closing->amount;
    if (!statement.opening)
        return std::nullopt;
    return statement.opening->amount + operationsTotal(statement);
}

// One balance per operation, at the same index, each taken after that operation: opening 100 with
// +50 and −30 gives [150, 120]. The balance before an operation is its entry minus its amount.
QList<Money> runningBalances(const BankStatement& statement, Money opening) {
    QList<Money> balances;
    balances.reserve(statement.operations.size());
    Money sum = opening;
    for (const BankOperation& operation : statement.operations) {
        sum += operation.amount;
        balances.append(sum);
    }
    return balances;
}

// A statement with neither balance is counted from zero.
QList<Money> runningBalances(const BankStatement& statement) {
    return runningBalances(statement, openingBalanceOf(statement).value_or(Money()));
}

// Neighbours are compared in the order given, so the list should already be grouped and ordered.
// File names join the labels only when the statements come from more than one source.
QStringList reconcileStatements(const QList<BankStatement>& statements, QList<StatementGap>* gaps) {
    QSet<QString> sources;
    for (const BankStatement& s : statements)
        sources.insert(s.source);
    const bool withFiles = sources.size() > 1;
    QStringList warnings;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const BankStatement& s = statements[i];
        const QString label = statementLabel(s, i, withFiles);
        if (i > 0) {
            const BankStatement& previous = statements[i - 1];
            const QString previousLabel = statementLabel(previous, i - 1, withFiles);
            // Statements of different accounts get only this warning; no gap is looked for between
            // them.
            if (accountKey(previous) != accountKey(s)) {
                warnings << QStringLiteral("Wyciągi %1 i %2 dotyczą różnych rachunków: %3 i %4")
                                .arg(previousLabel, label, accountKey(previous), accountKey(s));
            } else {
                reportGap(previous, s, i, previousLabel, label, warnings, gaps);
            }
        }
        // Only checked when both balances carry a day.
        if (s.opening && s.closing && s.opening->date != kNoDate && s.closing->date != kNoDate &&
            s.closing->date < s.opening->date)
            warnings << QStringLiteral("Wyciąg %1: saldo końcowe z dnia %2 poprzedza saldo początkowe z dnia %3")
                            .arg(label, DateToText(s.closing->date), DateToText(s.opening->date));
        if (!s.opening || !s.closing)
            continue; // a balance that is not stated follows from the other one
        const Money opening = s.opening->amount;
        const Money sum = operationsTotal(s);
        const Money expected = opening + sum;
        // The check is exact: opening 100,00 with operations totalling −30,00 must close at 70,00,
        // and the sum is shown with a minus sign when negative.
        if (expected != s.closing->amount) {
            const QString sumText = sum.isNegative()
                                        ? QStringLiteral("%1 - %2").arg(FormatAmount(opening), FormatAmount(-sum))
                                        : QStringLiteral("%1 + %2").arg(FormatAmount(opening), FormatAmount(sum));
            warnings << QStringLiteral("Wyciąg %1: saldo końcowe %2 nie wynika z salda początkowego %3 i sumy operacji "
                                       "%4 (%5 = %6)")
                            .arg(label, FormatAmount(s.closing->amount), FormatAmount(opening), FormatAmount(sum),
                                 sumText, FormatAmount(expected));
        }
    }
    return warnings;
}

} // namespace jpkwb
