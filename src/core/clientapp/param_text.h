#pragma once
// The parameter text handed to the client program: the statement period and the exchange file name
// filled into the user's template (e_Params).
#include "common/date_value.h"

#include <QString>

namespace jpkwb {

// What e_Params holds at every start of the program.
inline constexpr char16_t kDefaultParamTemplate[] = u"-JPK_WB -od:%0:s -do:%1:s -plik:%2:s";

// A date as the client program gets it, in the layout of the import files (the item of cb_data):
//   0 "dd-mm-yyyy", 1 "yyyy-mm-dd", 2 "ddmmyyyy", 3 "yyyymmdd".
// Day and month always take two digits, the year four.
// Any other layout value (-1 for no selection, or a number that a hand-edited settings file stored)
// writes "dd-mm-yyyy", the layout of item 0: it is the initial choice of cb_data, so the client gets
// the form it gets with untouched settings instead of an empty "-od:", and an import file in that
// form reads back with the same unselected layout, whose detection takes "dd-mm-yyyy".
// A value outside the calendar (years 1..9999) gives an empty text.
QString dateToParamText(DateValue value, int dateLayout);

// Fills a parameter template with its three arguments: 0 the start of the period, 1 its end,
// 2 the exchange file name. A placeholder is
//     "%" [index ":"] ["-"] [width] ["." precision] "s"
// index: the argument to take; without it the placeholder takes the argument after the one the
//        previous placeholder took (the first takes 0);
// "-":   pad on the right instead of the left;
// width: the minimum length, reached by padding with spaces (at most 32767, the longest command
//        line a program can be given on Windows);
// precision: the maximum length; the text is cut to it ("." without digits cuts to nothing).
// "%%" stands for one "%". Nothing is quoted or escaped: quotes belong in the template.
// Throws jpkwb::Error with a Polish text naming the placeholder for any other conversion letter
// (upper case "S" included), a placeholder cut off by the end of the template, an argument beyond
// the third, or a width above the limit.
QString formatParamTemplate(const QString& paramTemplate, const QString& dateFrom, const QString& dateTo,
                            const QString& exchangeFile);

// The whole parameter text: both dates by dateToParamText in `dateLayout`, then the template.
QString buildParamText(const QString& paramTemplate, DateValue dateFrom, DateValue dateTo, const QString& exchangeFile,
                       int dateLayout);

} // namespace jpkwb
