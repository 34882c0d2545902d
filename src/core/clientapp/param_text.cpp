#include "clientapp/param_text.h"

#include "common/error.h"

#include <algorithm>
#include <array>

namespace jpkwb {

namespace {

constexpr int kArgumentCount = 3;
constexpr qsizetype kMaxWidth = 32767;
// Numbers in a placeholder stop growing here: far above every limit, far below overflow.
constexpr qsizetype kNumberCeiling = 1'000'000'000;

QString TwoDigits(int value) {
    return QString::number(value).rightJustified(2, u'0');
}

// The messages name the placeholder as the user wrote it. They are built by concatenation: the
// texts hold "%0:s" and "%%", which QString::arg would take for its own markers.
Error BadPlaceholder(const QString& field) {
    return Error(QStringLiteral("Niepoprawne pole \"") + field +
                 QStringLiteral("\" w szablonie parametrów; pole ma postać %[nr:][-][szerokość][.długość]s, "
                                "a znak % zapisuje się jako %%"));
}

Error NoSuchArgument(const QString& field, const QString& number) {
    return Error(QStringLiteral("Pole \"") + field +
                 QStringLiteral("\" w szablonie parametrów odwołuje się do argumentu nr ") + number +
                 QStringLiteral(", a są tylko argumenty 0, 1 i 2 (data od, data do, plik wymiany)"));
}

Error WidthTooLarge(const QString& field) {
    return Error(QStringLiteral("Pole \"") + field +
                 QStringLiteral("\" w szablonie parametrów ma za dużą szerokość; największa to ") +
                 QString::number(kMaxWidth));
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Reads a run of digits from `pos`; returns the value (held at kNumberCeiling) and moves `pos`
// past the run. `found` tells whether there was a digit at all.
qsizetype ReadNumber(const QString& text, qsizetype& pos, bool& found) {
    qsizetype value = 0;
    found = false;
    while (pos < text.size() && IsDigit(text[pos])) {
        found = true;
        value = std::min(kNumberCeiling, value * 10 + (text[pos].unicode() - u'0'));
        ++pos;
    }
    return value;
}

// The first `length` UTF-16 units of `text`, one fewer when the cut would split a surrogate pair.
QString CutTo(const QString& text, qsizetype length) {
    if (length >= text.size())
        return text;
    if (length > 0 && text[length - 1].isHighSurrogate() && text[length].isLowSurrogate())
        --length;
    return text.left(length);
}

} // namespace

QString dateToParamText(DateValue value, int dateLayout) {
    int year = 0, month = 0, day = 0;
    if (!DecodeDate(value, year, month, day))
        return {};
    const QString y = QString::number(year).rightJustified(4, u'0');
    const QString m = TwoDigits(month);
    const QString d = TwoDigits(day);
    switch (dateLayout) {
    case 1:
        return y + u'-' + m + u'-' + d;
    case 2:
        return d + m + y;
    case 3:
        return y + m + d;
    case 0:
    default:
        return d + u'-' + m + u'-' + y;
    }
}

QString formatParamTemplate(const QString& paramTemplate, const QString& dateFrom, const QString& dateTo,
                            const QString& exchangeFile) {
    const std::array<const QString*, kArgumentCount> arguments = {&dateFrom, &dateTo, &exchangeFile};
    QString out;
    out.reserve(paramTemplate.size() + dateFrom.size() + dateTo.size() + exchangeFile.size());
    qsizetype nextArgument = 0;
    qsizetype i = 0;
    while (i < paramTemplate.size()) {
        const QChar c = paramTemplate[i];
        if (c != u'%') {
            out.append(c);
            ++i;
            continue;
        }
        const qsizetype start = i++;
        // The placeholder as far as it has been read, for the messages.
        const auto field = [&](qsizetype end) { return paramTemplate.mid(start, end - start); };
        const auto fieldThrough = [&](qsizetype pos) { return field(std::min(pos + 1, paramTemplate.size())); };

        if (i < paramTemplate.size() && paramTemplate[i] == u'%') {
            out.append(u'%');
            ++i;
            continue;
        }

        bool found = false;
        const qsizetype digitsStart = i;
        qsizetype number = ReadNumber(paramTemplate, i, found);
        qsizetype argument = nextArgument;
        QString argumentText;
        if (found && i < paramTemplate.size() && paramTemplate[i] == u':') {
            argument = number;
            argumentText = paramTemplate.mid(digitsStart, i - digitsStart);
            ++i;
            found = false;
        }

        bool leftJustify = false;
        qsizetype width = 0;
        if (found) {
            // Digits without ":" were the width already; a "-" cannot follow them.
            width = number;
        } else {
            if (i < paramTemplate.size() && paramTemplate[i] == u'-') {
                leftJustify = true;
                ++i;
            }
            width = ReadNumber(paramTemplate, i, found);
        }

        qsizetype precision = -1;
        if (i < paramTemplate.size() && paramTemplate[i] == u'.') {
            ++i;
            precision = ReadNumber(paramTemplate, i, found);
        }

        if (i >= paramTemplate.size() || paramTemplate[i] != u's')
            throw BadPlaceholder(fieldThrough(i));
        ++i;

        if (argument >= kArgumentCount)
            throw NoSuchArgument(field(i), argumentText.isEmpty() ? QString::number(argument) : argumentText);
        if (width > kMaxWidth)
            throw WidthTooLarge(field(i));

        QString text = precision >= 0 ? CutTo(*arguments[argument], precision) : *arguments[argument];
        if (text.size() < width)
            text = leftJustify ? text.leftJustified(width, u' ') : text.rightJustified(width, u' ');
        out.append(text);
        nextArgument = argument + 1;
    }
    return out;
}

QString buildParamText(const QString& paramTemplate, DateValue dateFrom, DateValue dateTo, const QString& exchangeFile,
                       int dateLayout) {
    return formatParamTemplate(paramTemplate, dateToParamText(dateFrom, dateLayout),
                               dateToParamText(dateTo, dateLayout), exchangeFile);
}

} // namespace jpkwb
