/*
 * Converts between calendar dates, QDate and the day-count value by offsetting Qt's Julian day
 * numbers by the epoch's. Decoding and text output go through DateValueToQDate, which rejects
 * non-finite values and years outside 1..9999.
 */
#include "common/date_value.h"

#include "common/ascii_forms.h"

#include <cmath>

namespace jpkwb {

namespace {
// Subtracting this makes 30 December 1899 value 0 and 1 January 1900 value 2.
const qint64 kEpochJulianDay = QDate(1899, 12, 30).toJulianDay();
}

bool IsValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 1900 is not a leap year; 2000 is.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int length = (month == 2 && leap) ? 29 : kDays[month - 1];
    return day <= length;
}

bool TryEncodeDate(int year, int month, int day, DateValue& out) {
    if (!IsValidDate(year, month, day))
        return false;
    out = static_cast<double>(QDate(year, month, day).toJulianDay() - kEpochJulianDay);
    return true;
}

DateValue EncodeDate(int year, int month, int day) {
    DateValue v = 0;
    // Its result is ignored: an invalid date leaves v at 0.
    TryEncodeDate(year, month, day, v);
    return v;
}

QDate DateValueToQDate(DateValue value) {
    // The bound keeps the cast to qint64 in range, and all of years 1..9999 lie within it. floor
    // cuts off a time of day, also below zero: -0.5 gives 29 December 1899.
    if (!std::isfinite(value) || std::fabs(value) > 4.0e6)
        return {};
    const QDate d = QDate::fromJulianDay(kEpochJulianDay + static_cast<qint64>(std::floor(value)));
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return {};
    return d;
}

DateValue QDateToDateValue(const QDate& date) {
    if (!date.isValid())
        return 0;
    return static_cast<double>(date.toJulianDay() - kEpochJulianDay);
}

bool DecodeDate(DateValue value, int& year, int& month, int& day) {
    const QDate d = DateValueToQDate(value);
    if (!d.isValid())
        return false;
    d.getDate(&year, &month, &day);
    return true;
}

QString DateToText(DateValue value) {
    char text[10];
    const char* end = DateToChars(value, text);
    return QString::fromLatin1(text, end - text);
}

char* DateToChars(DateValue value, char* out) {
    int y, m, d;
    if (!DecodeDate(value, y, m, d))
        return out;
    // Each digit is the last one of the quotient: for 2024, 2024/100 = 20 gives '0'.
    const auto digit = [](int n) { return static_cast<char>('0' + n % 10); };
    *out++ = digit(y / 1000);
    *out++ = digit(y / 100);
    *out++ = digit(y / 10);
    *out++ = digit(y);
    *out++ = '-';
    *out++ = digit(m / 10);
    *out++ = digit(m);
    *out++ = '-';
    *out++ = digit(d / 10);
    *out++ = digit(d);
    return out;
}

bool TextToDateValue(const QString& text, DateValue& out) {
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return false;
    bool ok1, ok2, ok3;
    const int y = QStringView(text).mid(0, 4).toInt(&ok1);
    const int m = QStringView(text).mid(5, 2).toInt(&ok2);
    const int d = QStringView(text).mid(8, 2).toInt(&ok3);
    // The digits are checked apart from toInt, which also accepts a sign; isDigit passes non-ASCII
    // digits too, hence the bound.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!text[i].isDigit() || text[i].unicode() > '9')
            return false;
    return ok1 && ok2 && ok3 && TryEncodeDate(y, m, d, out);
}

} // namespace jpkwb
