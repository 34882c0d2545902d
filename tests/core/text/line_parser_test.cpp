#include "common/error.h"
#include "import/csv_parser.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {
// In the cases, ″ is written as ' for readability and turned into a double quote here.
QString Q(const char* s) { return QString::fromUtf8(s).replace(u'\'', u'"'); }
QStringList QL(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* s : items)
        out << Q(s);
    return out;
}
} // namespace

TEST(tcsvParser, SplitsLines) {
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
        tcsvParser p = tcsvParser::CreateWithLine(Q(c.line), QChar(c.separator), u',', 1, true);
        EXPECT_EQ(p.Fields, c.fields);
        EXPECT_EQ(p.FieldCount, c.fields.size());
    }
}

TEST(tcsvParser, PlainSplitWhenAsked) {
    tcsvParser p(u';', u',', 0, false);
    EXPECT_EQ(p.Parse(Q("'a;b';c;"), true), 4);
    EXPECT_EQ(p.Fields, QL({"'a", "b'", "c", ""}));
    EXPECT_EQ(p.Parse("x;y"), 2); // a new line replaces the fields
}

TEST(tcsvParser, AsStringDefaultsAndTrimming) {
    tcsvParser p = tcsvParser::CreateWithLine(" a ;;  ;\tb\x01", u';', u',', 1, true);
    EXPECT_EQ(p.AsString(1, "d"), "a");
    EXPECT_EQ(p.AsString(2, "d"), "d");  // empty field: the default
    EXPECT_EQ(p.AsString(3, "d"), "");   // blanks are not empty; trimmed they give an empty text
    EXPECT_EQ(p.AsString(4, "d"), "b");  // control characters are trimmed too
    EXPECT_EQ(p.AsString(5, " d "), "d"); // the default is trimmed as well
    EXPECT_EQ(p.AsString(0, "d"), "d");
    EXPECT_EQ(p.AsString(-2, "d"), "d");
    EXPECT_EQ(p.AsString(-1, "d"), ""); // a fresh parser's ValueText is empty whatever the default
    p.ValueText = "  v ";
    EXPECT_EQ(p.AsString(-1, "d"), "v");
    tcsvParser raw = tcsvParser::CreateWithLine(" a ;", u';', u',', 1, false);
    EXPECT_EQ(raw.AsString(1, ""), " a ");
}

TEST(tcsvParser, AsIntegerAndAsFloat) {
    struct Case {
        const char* field;
        QChar decimal;
        qint32 integer;
        double amount;
    } cases[] = {
        {"0x1F", u',', 31, 1.0},             // digits only: "01" reads as 1
        {"12.5", u',', -9, 125.0},           // the point is not the decimal separator: dropped
        {"12.5", u'.', -9, 12.5},
        {"1 234,50 zł", u',', -9, 1234.5},
        {"12-3", u',', -9, -9.0},
        {"12,3,4", u',', -9, -9.0},
        {"-30,50", u',', -9, -30.5},
        {"(+5)", u',', -9, 5.0},
        {" 7 ", u',', 7, 7.0},
        {"abc", u',', -9, -9.0},
        {",5", u',', -9, 0.5},
        {"5,", u',', -9, 5.0},
        {",", u',', -9, -9.0},
        {"-", u',', -9, -9.0},
        {"1.234,56", u',', -9, 1234.56},
        {"1,234.56", u'.', -9, 1234.56},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        tcsvParser p = tcsvParser::CreateWithLine(QString::fromUtf8(c.field) + ";x", u';', c.decimal, 1, true);
        EXPECT_EQ(p.AsInteger(1, -9), c.integer);
        EXPECT_DOUBLE_EQ(p.AsFloat(1, -9), c.amount);
    }
    tcsvParser p = tcsvParser::CreateWithLine("a", u';', u',', 1, true);
    EXPECT_EQ(p.AsInteger(2, 4), 4);
    EXPECT_EQ(p.AsFloat(7, 2.5), 2.5);
}

TEST(tcsvParser, AsDate) {
    tcsvParser tab = tcsvParser::CreateWithLine("\"2018-07-26\"\t\t26-07-2018\t  ", u'\t', u',', 1, true);
    EXPECT_EQ(tab.AsDate(1, 99), EncodeDate(2018, 7, 26)); // quotes are removed before reading
    EXPECT_EQ(tab.AsString(1, ""), "\"2018-07-26\"");
    EXPECT_EQ(tab.AsDate(2, 99), 0.0); // empty field: the date value 0 whatever the default
    EXPECT_EQ(tab.AsDate(9, 99), 0.0); // missing field, the same
    EXPECT_EQ(tab.AsDate(4, 99), 99.0); // blanks only: too short for a date, the default
    try {
        tab.AsDate(3, 0);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Błąd określenia ROKU(26-0) wg [26-07-2018]"));
    }
    tab.ValueText = "2019-01-02";
    EXPECT_EQ(tab.AsDate(-1, 0), EncodeDate(2019, 1, 2));
}
