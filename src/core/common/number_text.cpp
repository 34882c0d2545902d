#include "common/number_text.h"

#include <cmath>

namespace jpkwb {

QString FixedHalfAwayFromZero(double value, int significantDigits, int decimals) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const bool negative = std::signbit(value) && value != 0.0;
    QString digits(QLatin1Char('0'));
    int pointPos = 1; // number of digits before the decimal point
    if (value != 0.0) {
        // "d.ddd…e±xx": the decimal form with exactly significantDigits digits.
        const QString e = QString::number(std::fabs(value), 'e', significantDigits - 1);
        const qsizetype ePos = e.indexOf(u'e');
        digits = e.left(ePos);
        digits.remove(u'.');
        pointPos = e.mid(ePos + 1).toInt() + 1;
    }
    const int keep = pointPos + decimals; // digits that survive the rounding
    QString kept;
    if (keep <= 0) {
        kept = (keep == 0 && digits[0] >= u'5') ? QStringLiteral("1") : QStringLiteral("0");
    } else if (keep >= digits.size()) {
        kept = digits + QString(keep - digits.size(), u'0');
    } else {
        kept = digits.left(keep);
        if (digits[keep] >= u'5') {
            qsizetype i = kept.size() - 1;
            for (; i >= 0; --i) {
                if (kept[i] == u'9') {
                    kept[i] = u'0';
                } else {
                    kept[i] = QChar(kept[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0)
                kept.prepend(u'1');
        }
    }
    // kept holds the value times 10^decimals as an integer text.
    if (kept.size() <= decimals)
        kept = QString(decimals + 1 - kept.size(), u'0') + kept;
    QString out = kept.left(kept.size() - decimals);
    int lead = 0;
    while (lead < out.size() - 1 && out[lead] == u'0')
        ++lead;
    out.remove(0, lead);
    if (decimals > 0)
        out += u'.' + kept.right(decimals);
    return negative ? u'-' + out : out;
}

QString FormatAmount(double value) {
    QString fixed = FixedHalfAwayFromZero(value, 15, 2);
    if (!std::isfinite(value))
        return fixed;
    bool negative = fixed.startsWith(u'-');
    if (negative)
        fixed.remove(0, 1);
    if (fixed == QLatin1String("0.00"))
        negative = false;
    const qsizetype dot = fixed.indexOf(u'.');
    const QStringView intPart = QStringView(fixed).left(dot);
    QString out;
    out.reserve(fixed.size() + fixed.size() / 3 + 2);
    if (negative)
        out.append(u'-');
    for (qsizetype i = 0; i < intPart.size(); ++i) {
        if (i > 0 && (intPart.size() - i) % 3 == 0)
            out.append(u' ');
        out.append(intPart[i]);
    }
    out.append(u',');
    out.append(QStringView(fixed).mid(dot + 1));
    return out;
}

QString FormatMessage(const QString& pattern, const QStringList& args) {
    QString out;
    out.reserve(pattern.size() + 32);
    int next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size()) {
            const QChar k = pattern[i + 1];
            if (k == u'%') {
                out.append(u'%');
                ++i;
                continue;
            }
            if (k == u's' || k == u'd' || k == u'n') {
                if (next < args.size())
                    out.append(args[next]);
                ++next;
                ++i;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

} // namespace jpkwb
