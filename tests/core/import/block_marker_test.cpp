/*
 * Checks when a line opens with a block marker, as decided by BlockMarker::matches for a marker
 * text and a LineFormat. Per the cases, the marker's fields must equal the line's leading fields
 * one by one. Blanks and quotes around fields do not count, but letter case and order do. Empty
 * trailing fields may differ in number on either side, leading empty fields are compared rather
 * than skipped, and with no separator the whole line must equal the marker.
 */
#include "import/block_marker.h"

#include <gtest/gtest.h>

using namespace jpkwb;

TEST(BlockMarker, MatchesTheLeadingFieldsOfALine) {
    // Only the first member, the field separator, varies in meaning across these cases. The other
    // members are kept the same in spirit and are not exercised.
    const LineFormat comma{u',', u'.', 1};
    const LineFormat semicolon{u';', u',', 1};
    // A null QChar as separator makes the line one field, so "[Wyciagi_Start];x" no longer equals
    // "[Wyciagi_Start]".
    const LineFormat none{QChar(), u',', 1};
    const QString pko = QStringLiteral(R"("Data operacji","Data waluty","Kwota","Opis transakcji")");
    struct Case {
        const char* name;
        QString marker;
        LineFormat format;
        QString line;
        bool matches;
    } cases[] = {
        {"the same line", pko, comma, pko, true},
        {"more empty columns", pko, comma, pko + QStringLiteral(R"(,"","","","","")"), true},
        {"fewer empty columns in the line than the marker", pko + QStringLiteral(R"(,"","","","")"), comma,
         pko + QStringLiteral(R"(,"")"), true},
        {"without quotes", pko, comma, QStringLiteral("Data operacji,Data waluty,Kwota,Opis transakcji"), true},
        {"blanks around fields", pko, comma,
         QStringLiteral(R"( "Data operacji" , Data waluty,Kwota ,"Opis transakcji")"), true},
        {"a field missing", pko, comma, QStringLiteral(R"("Data operacji","Data waluty","Kwota")"), false},
        {"a field different", pko, comma, QStringLiteral(R"("Data operacji","Data waluty","Kwota","Opis")"), false},
        {"fields in another order", pko, comma,
         QStringLiteral(R"("Data waluty","Data operacji","Kwota","Opis transakcji")"), false},
        {"letter case counts", pko, comma, QStringLiteral(R"("data operacji","Data waluty","Kwota","Opis transakcji")"),
         false},
        {"a marker with a trailing separator", QStringLiteral("#Data operacji;#Kwota;"), semicolon,
         QStringLiteral("#Data operacji;#Kwota;#Saldo po operacji;"), true},
        {"leading empty fields compare", QStringLiteral(";;#Saldo końcowe"), semicolon,
         QStringLiteral(";;#Saldo końcowe;123,00;"), true},
        {"a leading empty field is not skipped", QStringLiteral(";;#Saldo końcowe"), semicolon,
         QStringLiteral(";#Saldo końcowe;;"), false},
        {"a data row is no marker", QStringLiteral("#Data operacji;#Kwota;"), semicolon,
         QStringLiteral("2024-01-02;#Data operacji;#Kwota;"), false},
        {"an empty marker, an empty line", QString(), semicolon, QString(), true},
        {"an empty marker, a line of empty fields", QString(), semicolon, QStringLiteral(";\"\"; ;"), true},
        {"an empty marker, a line with text", QString(), semicolon, QStringLiteral(";;x"), false},
        {"no separator: the whole line", QStringLiteral("[Wyciagi_Start]"), none, QStringLiteral("[Wyciagi_Start]"),
         true},
        {"no separator: more is no match", QStringLiteral("[Wyciagi_Start]"), none, QStringLiteral("[Wyciagi_Start];x"),
         false},
        {"the classic marker with fields after it", QStringLiteral("[Wyciagi_Start]"), semicolon,
         QStringLiteral("[Wyciagi_Start];;"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh BlockMarker is built for each case, so no state carries from one line to the
        // next.
        EXPECT_EQ(BlockMarker(c.marker, c.format).matches(c.line), c.matches);
    }
}
