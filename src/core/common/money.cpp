#include "common/money.h"

#include <QList>

namespace jpkwb {

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IsGroupSeparator(QChar c) {
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F) || c == u'\'';
}

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == QChar(0x00A0) || c == QChar(0x202F);
}

// The decimal digits of a non-negative count, at least one.
QString Digits(Money::Cents value) {
    if (value == 0)
        return QStringLiteral("0");
    QString out;
    while (value > 0) {
        out.prepend(QChar(u'0' + static_cast<int>(value % 10)));
        value /= 10;
    }
    return out;
}

// The whole part's digits and the two decimals of the amount's size.
void Split(Money amount, QString& whole, QString& decimals) {
    const Money::Cents size = amount.abs().cents();
    whole = Digits(size / 100);
    const int hundredths = static_cast<int>(size % 100);
    decimals = QString(QChar(u'0' + hundredths / 10)) + QChar(u'0' + hundredths % 10);
}

AmountReading Refused(const char* why) {
    return {std::nullopt, QString::fromUtf8(why)};
}

} // namespace

int Money::integerDigits() const {
    Cents whole = abs().cents() / 100;
    int digits = 1;
    while (whole >= 10) {
        whole /= 10;
        ++digits;
    }
    return digits;
}

double Money::toDouble() const {
    return static_cast<double>(m_cents) / 100.0;
}

bool fitsJpkAmount(Money amount) {
    return amount.integerDigits() <= kMaxAmountIntegerDigits;
}

QString moneyXmlText(Money amount) {
    QString whole, decimals;
    Split(amount, whole, decimals);
    return (amount.isNegative() ? QStringLiteral("-") : QString()) + whole + u'.' + decimals;
}

QString moneyDisplayText(Money amount) {
    QString whole, decimals;
    Split(amount, whole, decimals);
    QString out;
    out.reserve(whole.size() + whole.size() / 3 + 4);
    if (amount.isNegative())
        out.append(u'-');
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out.append(u' ');
        out.append(whole[i]);
    }
    return out + u',' + decimals;
}

QString moneyEditText(Money amount) {
    QString whole, decimals;
    Split(amount, whole, decimals);
    return (amount.isNegative() ? QStringLiteral("-") : QString()) + whole + u',' + decimals;
}

std::optional<Money> readPlainMoney(QStringView text, QChar point) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    Money::Cents whole = 0;
    int wholeDigits = 0, decimals = 0, digits = 0;
    Money::Cents fraction = 0;
    for (; i < n && IsDigit(text[i]); ++i, ++digits) {
        if (whole != 0 || text[i] != u'0')
            ++wholeDigits;
        if (wholeDigits > 30)
            return std::nullopt;
        whole = whole * 10 + (text[i].unicode() - u'0');
    }
    if (i < n && text[i] == point) {
        for (++i; i < n && IsDigit(text[i]); ++i, ++digits) {
            if (decimals < 2)
                fraction = fraction * 10 + (text[i].unicode() - u'0');
            else if (text[i] != u'0')
                return std::nullopt; // a part of a grosz
            ++decimals;
        }
    }
    if (i != n || digits == 0)
        return std::nullopt;
    for (int d = decimals; d < 2; ++d)
        fraction *= 10;
    const Money::Cents cents = whole * 100 + fraction;
    return Money::fromCents(negative ? -cents : cents);
}

AmountReading readAmountText(QStringView text, QChar decimalSign, QStringView currency) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    QStringView t = text.mid(begin, end - begin);
    if (t.isEmpty())
        return Refused("pusta kwota");
    // A currency code after the number.
    if (t.size() > 4 && t[t.size() - 4] == u' ') {
        const QStringView code = t.right(3);
        bool capitals = true;
        for (QChar c : code)
            capitals = capitals && c >= u'A' && c <= u'Z';
        if (capitals) {
            if (!currency.isEmpty() && code != currency)
                return Refused("kwota w innej walucie");
            t = t.left(t.size() - 4);
            while (!t.isEmpty() && IsBlank(t.back()))
                t.chop(1);
        }
    }
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';
    QChar separator; // the grouping separator met first; none yet
    // The other decimal sign ("9.839,29" of a bank that groups by points) groups thousands only
    // where nothing else can be meant: exact groups of three and the chosen decimal sign after them.
    const QChar otherSign = decimalSign == u',' ? u'.' : u',';
    QList<int> groups{0};
    Money::Cents whole = 0;
    int significant = 0;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (IsDigit(c)) {
            ++groups.back();
            if (whole != 0 || c != u'0')
                ++significant;
            if (significant > kMaxAmountIntegerDigits)
                return Refused("więcej niż 16 cyfr przed przecinkiem");
            whole = whole * 10 + (c.unicode() - u'0');
        } else if (IsGroupSeparator(c) || (c == otherSign && otherSign != decimalSign)) {
            if (separator.isNull())
                separator = c;
            else if (c != separator)
                return Refused("różne separatory tysięcy");
            groups.append(0);
        } else {
            break;
        }
    }
    if (groups.front() == 0) {
        if (i < n && (t[i] == u'(' || t[i] == u')'))
            return Refused("kwota w nawiasach");
        return Refused(i < n && t[i] == decimalSign ? "brak cyfr przed przecinkiem" : "znaki inne niż cyfry");
    }
    if (groups.size() > 1) {
        bool exact = groups.front() <= 3;
        for (qsizetype g = 1; g < groups.size(); ++g)
            exact = exact && groups[g] == 3;
        if (separator == otherSign && (!exact || i >= n || t[i] != decimalSign))
            return Refused("inny znak dziesiętny niż ustalony");
        if (!exact)
            return Refused("błędne grupy tysięcy");
    }
    Money::Cents fraction = 0;
    if (i < n && t[i] == decimalSign) {
        int decimals = 0;
        for (++i; i < n && IsDigit(t[i]); ++i) {
            if (++decimals > 2)
                return Refused("więcej niż dwa miejsca po przecinku");
            fraction = fraction * 10 + (t[i].unicode() - u'0');
        }
        if (decimals == 0)
            return Refused("brak cyfr po znaku dziesiętnym");
        if (decimals == 1)
            fraction *= 10;
    }
    if (i < n) {
        const QChar c = t[i];
        if (c == decimalSign)
            return Refused("drugi znak dziesiętny");
        if (c == u'.' || c == u',')
            return Refused("inny znak dziesiętny niż ustalony");
        if (c == u'(' || c == u')')
            return Refused("kwota w nawiasach");
        return Refused("znaki inne niż cyfry");
    }
    const Money::Cents cents = whole * 100 + fraction;
    return {Money::fromCents(negative ? -cents : cents), QString()};
}

} // namespace jpkwb
