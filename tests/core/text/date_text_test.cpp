/*
 * Tests the text readers: readInteger turns a string into an optional 32-bit integer, and
 * readDateText reads a date in one of several numbered layouts, returning a given default or
 * throwing Error. Each test runs a table of cases through one call, with SCOPED_TRACE naming the
 * input so that a failing row can be identified. The rows pin down the accepted forms and the
 * exact Polish messages that name the part of a date that failed.
 */
#include "common/error.h"
#include "text/date_text.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace jpkwb;

// An empty optional marks text that must be rejected. "-2147483647 - 1" spells the smallest 32-bit
// value without an out-of-range literal. Only leading spaces are skipped: a leading tab, a
// trailing space or a full-width digit all fail.
TEST(ReadInteger, ReadingRule) {
    struct Case {
        const char* text;
        std::optional<qint32> value;
    } cases[] = {
        {"12", 12},
        {"  12", 12},
        {"+7", 7},
        {"-7", -7},
        {"007", 7},
        {"$1F", 31},
        {"x1f", 31},
        {"X10", 16},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"$80000000", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"+", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"12 ", std::nullopt},
        {"12.5", std::nullopt},
        {"7-", std::nullopt},
        {"1 2", std::nullopt},
        {"\t1", std::nullopt},
        {"0y1", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$G", std::nullopt},
        {"+-1", std::nullopt},
        {"１", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readInteger(QString::fromUtf8(c.text)), c.value);
    }
}

// Layout -1 accepts both year-first and day-first text. Trailing text such as a time or a fifth
// year digit is ignored, and "$1" reads as day 1 through the hexadecimal prefix.
TEST(DateText, ReadsEveryLayout) {
    // The default is never returned here because every row parses.
    const DateValue def = EncodeDate(2000, 1, 1);
    struct Case {
        const char* text;
        int layout;
        int y, m, d;
    } cases[] = {
        {"26-07-2018", 0, 2018, 7, 26},  {"26.07.2018", 0, 2018, 7, 26},    {"26-07-2018 10:15", 0, 2018, 7, 26},
        {"2018-07-26", -1, 2018, 7, 26}, {"26-07-2018", -1, 2018, 7, 26},   {"2018-07-26", 1, 2018, 7, 26},
        {"26072018", 2, 2018, 7, 26},    {"20180726", 3, 2018, 7, 26},      {"18-07-26", 4, 2018, 7, 26},
        {"26-07-18", 5, 2018, 7, 26},    {"07-26-18", 6, 2018, 7, 26},      {"1/2/18", 7, 2018, 2, 1},
        {"26.7.2018", 7, 2018, 7, 26},   {"5.6.123", 7, 123, 6, 5},         {"2018-7-26", 8, 2018, 7, 26},
        {"18/2/1", 8, 2018, 2, 1},       {"29-02-2020", 0, 2020, 2, 29},    {"26.07.20189", 7, 2018, 7, 26},
        {"$1-07-2018", 0, 2018, 7, 1},   {"1-2-2018 12:00", 7, 2018, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " layout " << c.layout);
        EXPECT_EQ(readDateText(QString::fromUtf8(c.text), c.layout, def), EncodeDate(c.y, c.m, c.d));
    }
}

// Texts of up to two characters, and layouts outside -1 to 8, give the default instead of
// throwing.
TEST(DateText, ShortTextOrUnknownLayoutGivesTheDefault) {
    const DateValue def = 12345;
    for (const char* text : {"", "1", "26"})
        EXPECT_EQ(readDateText(QString::fromUtf8(text), 0, def), def) << text;
    EXPECT_EQ(readDateText("26-07-2018", 9, def), def);
    EXPECT_EQ(readDateText("26-07-2018", -2, def), def);
}

// A part that fails to read is quoted in parentheses, with the whole text in brackets. A readable
// but impossible date, such as 31 February, year 0 or month 13, uses the shorter DATY form.
TEST(DateText, MessagesNameThePartThatFailed) {
    struct Case {
        const char* text;
        int layout;
        const char* message;
    } cases[] = {
        {"20180726", -1, "Błąd określenia DNIA() wg [20180726]"},
        {"26-7-2018", 0, "Błąd określenia MIESIĄCA(7-) wg [26-7-2018]"},
        {"2018-07-26", 0, "Błąd określenia ROKU(7-26) wg [2018-07-26]"},
        {"31-02-2018", 0, "Błąd określenia DATY wg(31-02-2018)"},
        {"29-02-2019", 0, "Błąd określenia DATY wg(29-02-2019)"},
        {"26..2018", 7, "Błąd określenia MIESIĄCA() wg [26..2018]"},
        {"abc", 0, "Błąd określenia ROKU() wg [abc]"},
        {"26-07-0000", 0, "Błąd określenia DATY wg(26-07-0000)"},
        {"26-13-2018", 0, "Błąd określenia DATY wg(26-13-2018)"},
        {"-1-07-2018", 0, "Błąd określenia DATY wg(-1-07-2018)"}, // a negative day becomes a large 16-bit value
        {"26-07-20a8", 0, "Błąd określenia ROKU(20a8) wg [26-07-20a8]"},
        {"2-07-2018", 0, "Błąd określenia MIESIĄCA(7-) wg [2-07-2018]"},
        {"x.y.z", 7, "Błąd określenia ROKU() wg [x.y.z]"},
        {"1.2.", 7, "Błąd określenia ROKU() wg [1.2.]"},
        {"2018.7", 8, "Błąd określenia DNIA() wg [2018.7]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // The default 0 never matters, since every row must throw; reaching ADD_FAILURE means
            // no Error came.
            readDateText(QString::fromUtf8(c.text), c.layout, 0);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}
