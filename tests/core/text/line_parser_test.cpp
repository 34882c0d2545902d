#include "common/error.h"
#include "text/line_parser.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {
// In the cases, ″ is written as ' for readability and turned into a double quote here.
QString Q(const char* s) {
    return QString::fromUtf8(s).replace(u'\'', u'"');
}
QStringList QL(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* s : items)
        out << Q(s);
    return out;
}
} // namespace

TEST(LineParser, SplitsLines) {
    struct Case {
        const char* line;
        char separator;
        QStringList fields;
    } cases[] = {
        {"a;;b", ';', QL({"a", "", "b"})},
        {"a;b;", ';', QL({"a", "b"})},
        {"a\tb\t", '\t', QL({"a", "b", ""})},
        {"", ';', {}},
        {"", '\t', QL({""})},
        {"'x;y';z", ';', QL({"x;y", "z"})},
        {"'Firma ''Alfa''';5", ';', QL({"Firma 'Alfa'", "5"})},
        {"a;'b';'c'", ';', QL({"a", "b", "c"})},
        {"ab'c;d", ';', QL({"ab'c", "d"})},
        {"'ab'cd;e", ';', QL({"'ab'cd", "e"})},
        {"'pq;rs", ';', QL({"pq;rs"})},
        {"'2018-07-26'\tx", '\t', QL({"'2018-07-26'", "x"})},
        {";", ';', QL({""})},
        {";;", ';', QL({"", ""})},
        {"''", ';', {}},
        {"'';x", ';', QL({"", "x"})},
        {"a|b|c", '|', QL({"a", "b", "c"})},
        {"1,5,'a,b'", ',', QL({"1", "5", "a,b"})},
        {"whole line", '\0', QL({"whole line"})},
        {"'a''", ';', QL({"a'"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Q(c.line).toStdString());
        const LineParser p(Q(c.line), LineFormat{QChar(c.separator), u',', 1}, true);
        EXPECT_EQ(p.fields(), c.fields);
        EXPECT_EQ(p.fieldCount(), c.fields.size());
    }
}

TEST(LineParser, PlainSplitWhenAsked) {
    LineParser p(LineFormat{u';', u',', 0}, false);
    EXPECT_EQ(p.parse(Q("'a;b';c;"), true), 4);
    EXPECT_EQ(p.fields(), QL({"'a", "b'", "c", ""}));
    EXPECT_EQ(p.parse(u"x;y"), 2); // a new line replaces the fields
}

TEST(LineParser, TextDefaultsAndTrimming) {
    LineParser p(u" a ;;  ;\tb\x01", LineFormat{u';', u',', 1}, true);
    EXPECT_EQ(p.text(1, "d"), "a");
    EXPECT_EQ(p.text(2, "d"), "d");   // empty field: the default
    EXPECT_EQ(p.text(3, "d"), "");    // blanks are not empty; trimmed they give an empty text
    EXPECT_EQ(p.text(4, "d"), "b");   // control characters are trimmed too
    EXPECT_EQ(p.text(5, " d "), "d"); // the default is trimmed as well
    EXPECT_EQ(p.text(0, "d"), "d");
    EXPECT_EQ(p.text(-2, "d"), "d");
    EXPECT_EQ(p.text(-1, "d"), ""); // a fresh parser's valueText is empty whatever the default
    p.valueText = "  v ";
    EXPECT_EQ(p.text(-1, "d"), "v");
    const LineParser raw(u" a ;", LineFormat{u';', u',', 1}, false);
    EXPECT_EQ(raw.text(1, ""), " a ");
}

TEST(LineParser, IntegerAndAmount) {
    struct Case {
        const char* field;
        QChar decimal;
        qint32 integer;
        double amount;
    } cases[] = {
        {"0x1F", u',', 31, 1.0},   // digits only: "01" reads as 1
        {"12.5", u',', -9, 125.0}, // the point is not the decimal separator: dropped
        {"12.5", u'.', -9, 12.5},        {"1 234,50 zł", u',', -9, 1234.5},
        {"12-3", u',', -9, -9.0},        {"12,3,4", u',', -9, -9.0},
        {"-30,50", u',', -9, -30.5},     {"(+5)", u',', -9, 5.0},
        {" 7 ", u',', 7, 7.0},           {"abc", u',', -9, -9.0},
        {",5", u',', -9, 0.5},           {"5,", u',', -9, 5.0},
        {",", u',', -9, -9.0},           {"-", u',', -9, -9.0},
        {"1.234,56", u',', -9, 1234.56}, {"1,234.56", u'.', -9, 1234.56},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const LineParser p(QString::fromUtf8(c.field) + ";x", LineFormat{u';', c.decimal, 1}, true);
        EXPECT_EQ(p.integer(1, -9), c.integer);
        EXPECT_DOUBLE_EQ(p.amount(1, -9), c.amount);
    }
    const LineParser p(u"a", LineFormat{u';', u',', 1}, true);
    EXPECT_EQ(p.integer(2, 4), 4);
    EXPECT_EQ(p.amount(7, 2.5), 2.5);
}

TEST(LineParser, Date) {
    LineParser tab(u"\"2018-07-26\"\t\t26-07-2018\t  ", LineFormat{u'\t', u',', 1}, true);
    EXPECT_EQ(tab.date(1, 99), EncodeDate(2018, 7, 26)); // quotes are removed before reading
    EXPECT_EQ(tab.text(1, ""), "\"2018-07-26\"");
    EXPECT_EQ(tab.date(2, 99), 0.0);  // empty field: the date value 0 whatever the default
    EXPECT_EQ(tab.date(9, 99), 0.0);  // missing field, the same
    EXPECT_EQ(tab.date(4, 99), 99.0); // blanks only: too short for a date, the default
    try {
        tab.date(3, 0);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Błąd określenia ROKU(26-0) wg [26-07-2018]"));
    }
    tab.valueText = "2019-01-02";
    EXPECT_EQ(tab.date(-1, 0), EncodeDate(2019, 1, 2));
}
