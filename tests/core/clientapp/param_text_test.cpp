/*
 * Tests the text a parameter template produces for two dates and a file path. formatParamTemplate
 * fills printf-like fields of the form %[index:][-][width][.precision]s, dateToParamText writes a
 * date in one of four layouts, and buildParamText joins the two. Each test walks a table of cases
 * under SCOPED_TRACE, so a failing check names its row. Templates that break the grammar are
 * checked through FormatOrError, which turns the thrown Error into text so that the expected
 * message is compared like any other result.
 */
#include "clientapp/param_text.h"
#include "common/error.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

// The default template is held as UTF-16 data, so it is wrapped into a QString once for every
// test; the first test pins its exact text.
const QString kDefaultTemplate = QString::fromUtf16(kDefaultParamTemplate);

// Returns either the formatted text or "ERROR: " followed by the Error's message, so good and bad
// rows share one string comparison.
QString FormatOrError(const QString& paramTemplate, const QString& from, const QString& to, const QString& file) {
    try {
        return formatParamTemplate(paramTemplate, from, to, file);
    } catch (const Error& e) {
        return QStringLiteral("ERROR: ") + e.message();
    }
}

} // namespace

TEST(ClientAppParamText, DefaultTemplateInEveryDateLayout) {
    EXPECT_EQ(kDefaultTemplate, QStringLiteral("-JPK_WB -od:%0:s -do:%1:s -plik:%2:s"));
    const QString file = QStringLiteral("C:\\Dane\\wb.txt");
    struct Case {
        int layout;
        const char* expected;
    } cases[] = {
        {0, "-JPK_WB -od:01-02-2018 -do:28-02-2018 -plik:C:\\Dane\\wb.txt"},
        {1, "-JPK_WB -od:2018-02-01 -do:2018-02-28 -plik:C:\\Dane\\wb.txt"},
        {2, "-JPK_WB -od:01022018 -do:28022018 -plik:C:\\Dane\\wb.txt"},
        {3, "-JPK_WB -od:20180201 -do:20180228 -plik:C:\\Dane\\wb.txt"},
        // No selection, or a value no item has: the layout of the first item.
        {-1, "-JPK_WB -od:01-02-2018 -do:28-02-2018 -plik:C:\\Dane\\wb.txt"},
        {4, "-JPK_WB -od:01-02-2018 -do:28-02-2018 -plik:C:\\Dane\\wb.txt"},
        {7, "-JPK_WB -od:01-02-2018 -do:28-02-2018 -plik:C:\\Dane\\wb.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        // Both dates go through the same layout, so only the date part of the two fields changes
        // between rows, while the path is copied as given, backslashes included.
        EXPECT_EQ(buildParamText(kDefaultTemplate, EncodeDate(2018, 2, 1), EncodeDate(2018, 2, 28), file, c.layout),
                  QString::fromUtf8(c.expected));
    }
}

TEST(ClientAppParamText, DatesTakeTwoDigitDayAndMonthAndFourDigitYear) {
    struct Case {
        DateValue value;
        int layout;
        const char* expected;
    } cases[] = {
        {EncodeDate(2019, 7, 5), 0, "05-07-2019"},
        {EncodeDate(2019, 7, 5), 1, "2019-07-05"},
        {EncodeDate(2019, 7, 5), 2, "05072019"},
        {EncodeDate(2019, 7, 5), 3, "20190705"},
        {EncodeDate(2020, 12, 31), 3, "20201231"},
        {EncodeDate(99, 1, 9), 1, "0099-01-09"},
        {kNoDate, 1, "1899-12-30"},
        {EncodeDate(9999, 12, 31), 0, "31-12-9999"},
        {-1.0e9, 0, ""}, // outside the calendar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Years are padded to four digits, so year 99 gives "0099". kNoDate is not written as
        // empty: it prints as day zero of the calendar, 1899-12-30. Only a value the calendar
        // cannot hold, such as -1e9, gives empty text.
        EXPECT_EQ(dateToParamText(c.value, c.layout), QString::fromUtf8(c.expected));
    }
}

TEST(ClientAppParamText, PlaceholderGrammar) {
    // Arguments of different lengths let each row show which one a field took and how width and
    // precision cut or padded it.
    const QString from = QStringLiteral("2018");
    const QString to = QStringLiteral("X");
    const QString file = QStringLiteral("wb.txt");
    struct Case {
        const char* paramTemplate;
        const char* expected;
    } cases[] = {
        {"%s|%s|%s", "2018|X|wb.txt"},
        {"%2:s %0:s %1:s", "wb.txt 2018 X"},
        {"%1:s %s", "X wb.txt"}, // without an index: the argument after the previous one
        {"%0:s%0:s", "20182018"},
        {"[%6s]", "[  2018]"},
        {"[%-6s]", "[2018  ]"},
        {"[%3s]", "[2018]"}, // a width is a minimum
        {"[%-s]", "[2018]"},
        {"[%.2s]", "[20]"},
        {"[%.9s]", "[2018]"},
        {"[%.s]", "[]"},
        {"[%-8.3s]", "[201     ]"},
        {"[%2:10.4s]", "[      wb.t]"},
        {"[%1:-3s]", "[X  ]"},
        {"[%0:03s]", "[2018]"}, // a leading zero is part of the width, not a fill character
        {"[%05s]", "[ 2018]"},
        {"100%% %s", "100% 2018"},
        {"%%s", "%s"},
        {"%%%s", "%2018"},
        {"%%%%", "%%"},
        {"", ""},
        {"-JPK_WB", "-JPK_WB"},
        {"-plik:\"%2:s\"", "-plik:\"wb.txt\""},
        {"ąę %s ł", "ąę 2018 ł"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paramTemplate);
        // For "%2:10.4s", argument 2 "wb.txt" is cut to "wb.t" by the precision, then padded on
        // the left to width 10 with six spaces because no '-' is given. A field without an index
        // takes the argument after the previous field, so "%1:s %s" ends with argument 2.
        EXPECT_EQ(FormatOrError(QString::fromUtf8(c.paramTemplate), from, to, file), QString::fromUtf8(c.expected));
    }
}

TEST(ClientAppParamText, PrecisionDoesNotSplitACharacterOutsideTheBasicPlane) {
    // A precision counts UTF-16 units but never ends between the two halves of a pair. With ".2"
    // the second unit would be a lone half, so only "a" is kept; ".3" takes the whole pair.
    const QString file = QStringLiteral("a\U0001F600b"); // a, two UTF-16 units, b
    EXPECT_EQ(formatParamTemplate(QStringLiteral("%2:.2s"), {}, {}, file), QStringLiteral("a"));
    EXPECT_EQ(formatParamTemplate(QStringLiteral("%2:.3s"), {}, {}, file), QStringLiteral("a\U0001F600"));
}

TEST(ClientAppParamText, WrongPlaceholdersFailWithTheirPolishText) {
    // The grammar and argument texts are shared tails appended to the expected messages, so each
    // row states only its own opening.
    const QString grammar = QStringLiteral(
        "\" w szablonie parametrów; pole ma postać %[nr:][-][szerokość][.długość]s, a znak % zapisuje się jako %%");
    const QString arguments = QStringLiteral(", a są tylko argumenty 0, 1 i 2 (data od, data do, plik wymiany)");
    struct Case {
        const char* paramTemplate;
        QString expected;
    } cases[] = {
        {"-JPK_WB -od:%0:s -do:%1:s -plik:%3:s",
         QStringLiteral("Pole \"%3:s\" w szablonie parametrów odwołuje się do argumentu nr 3") + arguments},
        {"%s %s %s %s",
         QStringLiteral("Pole \"%s\" w szablonie parametrów odwołuje się do argumentu nr 3") + arguments},
        {"%2:s %-4s",
         QStringLiteral("Pole \"%-4s\" w szablonie parametrów odwołuje się do argumentu nr 3") + arguments},
        {"%12:s", QStringLiteral("Pole \"%12:s\" w szablonie parametrów odwołuje się do argumentu nr 12") + arguments},
        {"-od:%d", QStringLiteral("Niepoprawne pole \"%d") + grammar},
        {"%S", QStringLiteral("Niepoprawne pole \"%S") + grammar},
        {"-od:%0:x", QStringLiteral("Niepoprawne pole \"%0:x") + grammar},
        {"%*s", QStringLiteral("Niepoprawne pole \"%*") + grammar},
        {"%5-s", QStringLiteral("Niepoprawne pole \"%5-") + grammar},
        {"%-0:s", QStringLiteral("Niepoprawne pole \"%-0:") + grammar},
        {"%:s", QStringLiteral("Niepoprawne pole \"%:") + grammar},
        {"%0:-5", QStringLiteral("Niepoprawne pole \"%0:-5") + grammar},
        {"100%", QStringLiteral("Niepoprawne pole \"%") + grammar},
        {"%40000s",
         QStringLiteral("Pole \"%40000s\" w szablonie parametrów ma za dużą szerokość; największa to 32767")},
    };
    // Two kinds of message appear. An index past 2 quotes the whole field and its number; an
    // unindexed fourth "%s" or the "%-4s" after "%2:s" also resolves to argument 3. A field that
    // breaks the grammar is quoted only up to the offending character: "%5-s" stops at "%5-"
    // because '-' may not follow a width, and a lone trailing "%" is quoted by itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paramTemplate);
        EXPECT_EQ(FormatOrError(QString::fromUtf8(c.paramTemplate), QStringLiteral("a"), QStringLiteral("b"),
                                QStringLiteral("c")),
                  QStringLiteral("ERROR: ") + c.expected);
    }
    // The widest field that is allowed still works.
    EXPECT_EQ(formatParamTemplate(QStringLiteral("%32767s"), QStringLiteral("a"), {}, {}).size(), 32767);
}
