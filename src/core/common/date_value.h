#pragma once
// The date value: days from 30 December 1899 as a double; 0 is that day and means "no date" in the
// header inputs. Only whole days are used; a time of day, where one arrives, is cut off.
#include <QDate>
#include <QString>

namespace jpkwb {

using DateValue = double;

constexpr DateValue kNoDate = 0.0;

// The proleptic Gregorian calendar check: year 1..9999, month 1..12, day within the month.
bool IsValidDate(int year, int month, int day);
// Throws nothing; returns false for a date that fails IsValidDate.
bool TryEncodeDate(int year, int month, int day, DateValue& out);
// The date value of a valid calendar date (asserts validity in debug builds; 0 otherwise).
DateValue EncodeDate(int year, int month, int day);
// The calendar date of a value; false when the value lies outside years 1..9999 or is not finite.
bool DecodeDate(DateValue value, int& year, int& month, int& day);

QDate DateValueToQDate(DateValue value);     // invalid QDate when out of range
DateValue QDateToDateValue(const QDate& date); // 0 for an invalid QDate

// "yyyy-mm-dd" with a four-digit year; empty for a value outside the calendar.
QString DateToText(DateValue value);
// Reads exactly "yyyy-mm-dd"; false when the text is not such a valid date.
bool TextToDateValue(const QString& text, DateValue& out);

} // namespace jpkwb
