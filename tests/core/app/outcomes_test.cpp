// The Polish forms of a number of rows in the texts that tell how work ended.
#include "app/outcomes.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace jpkwb;

// 1 takes the singular. Numbers ending in 2 to 4, other than those ending in 12 to 14, take
// "pozycje" (22 and 1003 do). All others take "pozycji", including 0, 12, 14, 101 and 112.
TEST(Outcomes, RowCountsTakeThePolishForm) {
    const struct {
        qsizetype rows;
        const char* read;  // rowsReadOutcome
        const char* count; // rowCountText
    } cases[] = {
        {0, "Wczytano 0 pozycji", "0 pozycji"},          {1, "Wczytano 1 pozycję", "1 pozycja"},
        {2, "Wczytano 2 pozycje", "2 pozycje"},          {4, "Wczytano 4 pozycje", "4 pozycje"},
        {5, "Wczytano 5 pozycji", "5 pozycji"},          {12, "Wczytano 12 pozycji", "12 pozycji"},
        {14, "Wczytano 14 pozycji", "14 pozycji"},       {22, "Wczytano 22 pozycje", "22 pozycje"},
        {101, "Wczytano 101 pozycji", "101 pozycji"},    {112, "Wczytano 112 pozycji", "112 pozycji"},
        {1003, "Wczytano 1003 pozycje", "1003 pozycje"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rowsReadOutcome(c.rows), QString::fromUtf8(c.read));
        EXPECT_EQ(rowCountText(c.rows), QString::fromUtf8(c.count));
    }
    // The optional second argument is appended after one space.
    EXPECT_EQ(rowsReadOutcome(3, QStringLiteral("z pliku JPK")), QStringLiteral("Wczytano 3 pozycje z pliku JPK"));
}
