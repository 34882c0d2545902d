#include "mapping/connection_table.h"
#include "mapping/expressions.h"
#include "text/line_parser.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace jpkwb;

TEST(FirstNumber, FirstRunOfDigits) {
    struct Case {
        const char* text;
        int number;
    } cases[] = {
        {"a-12b7", 12},
        {"", -1},
        {"abc", -1},
        {"007", 7},
        {"0", 0},
        {"-3", 3},
        {" 5 ", 5},
        {"2147483647", 2147483647},
        {"2147483648", -1},
        {"99999999999999999999x1", -1},
        {"x١٢3", 3}, // other scripts' digits are no digits
        {"@IF(14||ABORT)", 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(firstNumber(QString::fromUtf8(c.text)), c.number);
    }
}

namespace {

// The example line of the expression language: fields 2018-01-05, Sklep, -, 3, Przelew (with
// blanks around some of them, which the fields lose), and the default 41-row substitution table
// whose row 3 holds "Oddział".
class Expressions : public ::testing::Test {
protected:
    Expressions()
        : parser(QString::fromUtf8(" 2018-01-05;Sklep ;-;3;  Przelew"), LineFormat{u';', u',', 1}, true),
          substitutions(defaultTable(TableKind::Substitutions)) {
        substitutions.setCell(1, 3, QString::fromUtf8("Oddział"));
    }

    struct Outcome {
        EvalResult result;
        QString value; // valueText after a value
        bool skip;
    };

    Outcome Default(const QString& text) {
        parser.valueText = QStringLiteral("<before>");
        EvalContext context(parser, &substitutions);
        const EvalResult result = evalDefaultValue(text, context);
        return {result, result == EvalResult::Value ? parser.valueText : QString(), context.skipColumn};
    }

    LineParser parser;
    ConnectionTable substitutions;
};

} // namespace

TEST_F(Expressions, DefaultValues) {
    const auto V = EvalResult::Value;
    const auto N = EvalResult::NoValue;
    const auto E = EvalResult::SyntaxError;
    struct Case {
        const char* text;
        EvalResult result;
        const char* value;
    } cases[] = {
        // the documented examples
        {"Adres #(@2), ulica #(@5)", V, "Adres Sklep, ulica Przelew"},
        {"#(3)", V, "Oddział"},
        {"#(@4:T)", V, "Oddział"},
        {"#(@3:[-=brak|x=iks|inny])", V, "brak"},
        {"#(@2:[A=1|B=2|inny])", V, "inny"},
        {"#(@2:[A=1|B=2])", N, ""},
        {"#(@7)", N, ""},
        {"#(@2", E, ""},
        // plain text, blanks, several calls
        {"Brak adresu", V, "Brak adresu"},
        {"  (brak)\t", V, "(brak)"},
        {" \t \r\n", N, ""},
        {"", N, ""},
        {"#(0)#(41) #(@0)", N, ""},
        {"  #(@2) to właśnie #(@4:T)  ", V, "Sklep to właśnie Oddział"},
        {"[#(@5)]-[#(@2)]", V, "[Przelew]-[Sklep]"},
        // calls do not nest: the first ")" closes the call
        {"#(@#(3))", V, "-)"},
        {")#(3)", V, ")Oddział"},
        // the number is sought in the ten characters after "#(", also past the ")"
        {"#()5", V, "5"},
        {"#()3x", V, "Oddział3x"},
        {"#(@12345678901)", N, ""},
        {"#(0000000003)", V, "Oddział"},
        {"#(00000000003)", N, ""},
        {"#(41)", N, ""},
        {"#(@x)", N, ""},
        // T-form: any character after the colon but "["
        {"#(@4:t)", V, "Oddział"},
        {"#(@4:X)", V, "Oddział"},
        {"#(@4:)", V, "Oddział"},
        {"#(@2:[Sklep=S]) #(@4:t)", V, "S Oddział"},
        {"#(@2:T)", N, ""}, // field 2 holds no digit
        // list lookup details
        {"#(@2:[A=x)", N, ""},                     // no "]": the list is "A="
        {"#(@2:[Sklep=x)", N, ""},                 // "Sklep=" matches and inserts nothing
        {"#(@2:[Sklep=yes]", E, ""},               // no ")" at all
        {"#(@2:[ Sklep=no|Sklep=yes])", V, "yes"}, // keys are not trimmed
        {"#(@2:[A=1|inny|Sklep=2])", V, "2"},      // an element without "=" before the last pair is passed over
        {"#(@2:[ala])", V, "ala"},                 // no "=" at all: the whole list is the fallback
        {"#(@2:[])", N, ""},
        {"#(@2:[)", N, ""},
        {"#(@3:[-=|x=iks])", N, ""}, // a matching key with an empty value
        {"#(@2:[A=1|])x", V, "x"},
        // "@" and ":" count anywhere between "#(" and ")"
        {"#(5@)", V, "Przelew"},
        {"#(:@4)", V, "Oddział"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome o = Default(QString::fromUtf8(c.text));
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.value, QString::fromUtf8(c.value));
        EXPECT_EQ(o.skip, c.result == N);
    }
}

TEST_F(Expressions, NoValueAndSyntaxErrorLeavevalueTextAlone) {
    for (const char* text : {"#(@7)", "#(@2", "   "}) {
        SCOPED_TRACE(text);
        parser.valueText = QStringLiteral("<before>");
        EvalContext context(parser, &substitutions);
        evalDefaultValue(QString::fromLatin1(text), context);
        EXPECT_EQ(parser.valueText, QStringLiteral("<before>"));
        EXPECT_FALSE(context.valueFromDefault);
    }
}

TEST_F(Expressions, SubstitutionTextIsNotTrimmedButTheResultIs) {
    substitutions.setCell(1, 5, QStringLiteral("  five  "));
    EXPECT_EQ(Default(QStringLiteral("[#(5)]")).value, QStringLiteral("[  five  ]"));
    EXPECT_EQ(Default(QStringLiteral("#(5)")).value, QStringLiteral("five"));
    // Without a substitution table every substitution inserts nothing.
    EvalContext context(parser, nullptr);
    EXPECT_EQ(evalDefaultValue(u"#(3)", context), EvalResult::NoValue);
}

TEST(ExpressionsLong, LongTextsAndHighFieldNumbersWork) {
    QStringList fields;
    for (int i = 1; i <= 300; ++i)
        fields << QStringLiteral("f%1").arg(i);
    LineParser parser(fields.join(u';'), LineFormat{u';', u',', 1}, true);
    ConnectionTable substitutions = defaultTable(TableKind::Substitutions);
    substitutions.setRowCount(301);
    substitutions.setCell(1, 300, QStringLiteral("s300"));

    QString list;
    for (int i = 0; i < 100; ++i)
        list += QStringLiteral("k%1=v%1|").arg(i);
    const QString padding(300, u'.');
    struct Case {
        QString text;
        QString value;
    } cases[] = {
        {QStringLiteral("#(@299)"), QStringLiteral("f299")},
        {padding + QStringLiteral("#(@256)") + padding, padding + QStringLiteral("f256") + padding},
        {QStringLiteral("#(300)"), QStringLiteral("s300")},
        {QStringLiteral("#(@1:[") + list + QStringLiteral("f1=found|other])"), QStringLiteral("found")},
        {QStringLiteral("#(@1:[") + list + QStringLiteral("other])"), QStringLiteral("other")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        EvalContext context(parser, &substitutions);
        ASSERT_EQ(evalDefaultValue(c.text, context), EvalResult::Value);
        EXPECT_EQ(parser.valueText, c.value);
    }
    EvalContext context(parser, &substitutions, QStringLiteral("#(@300)"));
    ASSERT_TRUE(evalCondition(u"@IF(300|f300|DEF)", context));
    EXPECT_TRUE(context.valueFromDefault);
    EXPECT_EQ(parser.valueText, QStringLiteral("f300"));
}

TEST_F(Expressions, Conditions) {
    enum Effect { None, Abort, Skip, Def, Error };
    struct Case {
        const char* text;
        const char* defaultText;
        Effect effect;
    } cases[] = {
        // the documented examples
        {"@IF(3|-|DEF)", "(brak NIP)", Def},
        {"@IFN(2|Sklep|IGNORE)", "", None},
        {"@IF(14||ABORT)", "", Abort},
        {"@IF(3|-)", "x", None},
        {"@IF(|x|IGNORE)", "", Error},
        {"@IF(3|-|IGNORE", "", Error},
        // further cases
        {"", "x", None},
        {" \t ", "x", None},
        {"@IF(2|Sklep|IGNORE)", "", Skip},
        {"@IF(2|sklep|IGNORE)", "", None}, // letter case matters in values
        {"@IF(2|Sklep|ignore)", "", None}, // ... and in action words
        {"@IF(2|Sklep|STOP)", "", None},   // an unknown action does nothing
        {"@IFN(2|Inny|ABORT)", "", Abort},
        {"@ifn(2|Inny|ABORT)", "", None}, // not negated: "@ifn(" is not "@IFN("
        {"@(IF(3|-|DEF)", "d", Def},
        {"IF 3|-|DEF)", "d", Def},
        {"@IF(-3|-|IGNORE)", "", Skip},      // a sign is no part of the number
        {"@IF(|5|IGNORE)", "", None},        // field 5 (Przelew) is not 5
        {"@IF(|Przelew|IGNORE)", "", Error}, // no digit anywhere
        {"@IF(3)", "", Error},               // no bar
        {"@IF(3|-", "", Error},              // no ")" after the value
        {"@IF(2| Sklep|IGNORE)", "", None},  // fields lose their blanks, values do not
        {"@IF(5|Przelew|IGNORE)", "", Skip}, // the field had blanks before it
        {"@IF(9||IGNORE)", "", Skip},        // beyond the last field: empty
        {"@IF(0||IGNORE)", "", Skip},        // field 0 is empty
        {"@IF(3|-|IGNORE) trailing", "", Skip},
        {"@IF(3|-|DEF)", "", Skip}, // DEF with no value skips the column
        {"@IF(3|-|DEF)", "#(@7)", Skip},
        {"@IF(3|-|DEF)", "#(@2", None}, // DEF with a syntax error changes nothing
        {"@IF(3|-|DEF|x)", "d", None},  // the action is everything before the ")": "DEF|x"
        {"@IF(3|-)|ABORT)", "", None},  // the second bar comes after the ")": value "-)", no match
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        parser.valueText.clear();
        EvalContext context(parser, &substitutions, QString::fromUtf8(c.defaultText));
        const bool ok = evalCondition(QString::fromUtf8(c.text), context);
        EXPECT_EQ(ok, c.effect != Error);
        EXPECT_EQ(context.abandonLine, c.effect == Abort);
        EXPECT_EQ(context.skipColumn, c.effect == Skip);
        EXPECT_EQ(context.valueFromDefault, c.effect == Def);
        if (c.effect == Def) {
            EXPECT_EQ(parser.valueText, QString::fromUtf8(c.defaultText));
        }
    }
}

TEST_F(Expressions, DefEvaluatesTheRowsOwnDefault) {
    EvalContext context(parser, &substitutions, QStringLiteral("#(@2) / #(3)"));
    ASSERT_TRUE(evalCondition(u"@IF(3|-|DEF)", context));
    EXPECT_TRUE(context.valueFromDefault);
    EXPECT_EQ(parser.valueText, QString::fromUtf8("Sklep / Oddział"));
    context.clearMarks();
    EXPECT_FALSE(context.valueFromDefault || context.skipColumn || context.abandonLine);
}

TEST_F(Expressions, FieldsAndSubstitutionTextsOfTheContext) {
    substitutions.setCell(1, 7, QStringLiteral("  siedem "));
    EvalContext context(parser, &substitutions);
    struct Case {
        int n;
        const char* field;
        const char* substitution;
    } cases[] = {
        {-1, "", ""},       {0, "", ""}, {1, "2018-01-05", ""}, {2, "Sklep", ""}, {3, "-", "Oddział"},
        {5, "Przelew", ""}, {6, "", ""}, {7, "", "  siedem "},  {40, "", ""},     {41, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(context.field(c.n), QString::fromUtf8(c.field));
        // Column 1 of the row, unchanged (column 0 holds the row's number).
        EXPECT_EQ(context.substitutionText(c.n), QString::fromUtf8(c.substitution));
    }
    EvalContext without(parser, nullptr);
    EXPECT_EQ(without.substitutionText(3), QString());
    EXPECT_EQ(without.field(2), QStringLiteral("Sklep"));
}

// "#(@nn-mm:Label)" takes the rest of the first field from nn to mm that begins with the label, so
// that parts a bank labels read right whichever column they stand in.
TEST(LabelledFields, TheFirstFieldInTheRangeThatBeginsWithTheLabel) {
    LineParser parser(QString::fromUtf8("Przelew;Tytuł: ZWROT;Nazwa odbiorcy:  JAN NOWAK ;Tytuł: DRUGI;;Adres: X"),
                      LineFormat{u';', u',', 1}, true);
    const ConnectionTable substitutions = defaultTable(TableKind::Substitutions);
    struct Case {
        const char* expression;
        EvalResult result;
        const char* value;
    } cases[] = {
        {"#(@2-6:Tytuł:)", EvalResult::Value, "ZWROT"}, // the first of two, label and blanks off
        {"#(@3-6:Tytuł:)", EvalResult::Value, "DRUGI"}, // the range starts later
        {"#(@2-6:Nazwa odbiorcy:)", EvalResult::Value, "JAN NOWAK"},
        {"#(@2-3:Adres:)", EvalResult::NoValue, ""},       // beyond the range
        {"#(@2-99:Adres:)", EvalResult::Value, "X"},       // a range past the last field
        {"#(@1-6:Lokalizacja:)", EvalResult::NoValue, ""}, // no field has it
        {"#(@1-6:tytuł:)", EvalResult::NoValue, ""},       // letter case counts
        {"[#(@2-6:Nazwa nadawcy:)#(@2-6:Nazwa odbiorcy:)]", EvalResult::Value, "[JAN NOWAK]"},
        {"#(@2:Tytuł:)", EvalResult::NoValue, ""}, // no range: the substitution form as before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        parser.valueText.clear();
        EvalContext context(parser, &substitutions);
        EXPECT_EQ(evalDefaultValue(QString::fromUtf8(c.expression), context), c.result);
        if (c.result == EvalResult::Value) {
            EXPECT_EQ(parser.valueText, QString::fromUtf8(c.value));
        }
    }
}
