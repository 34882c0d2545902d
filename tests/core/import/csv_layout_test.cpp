// The column wizard's proposal for CSV files of layouts no settings know: separator, encoding,
// quotes, the line before the rows, their end, the date layout, the decimal sign and the roles.
#include "common/encoding.h"
#include "common/error.h"
#include "import/csv_layout.h"

#include "qt_printers.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

// The sources hold Polish letters as UTF-8, so expected texts pass through here to compare as
// QString.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Writes the text in the named codec, so detection sees the same bytes a bank's file in that
// encoding would hold rather than UTF-8.
QByteArray encoded(const char* codec, const QString& text) {
    QStringEncoder encoder(codec);
    return encoder.encode(text);
}

using R = ColumnRole;

} // namespace

TEST(CsvLayout, ProposesTheLayoutOfEachFile) {
    struct Case {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
        QChar separator;
        bool quoted;
        qsizetype startLine;
        bool titled;
        qsizetype firstRow;
        qsizetype endLine;
        const char* endMarker;
        int dateLayout;
        QChar decimal;
        QList<ColumnRole> roles;
    } cases[] = {
        {"a bank's history: notes before the titles, Windows-1250, an empty line and a total after the rows",
         encoded("windows-1250", utf8("Historia rachunku;;\n"
                                      "Za okres:;01.03.2024;31.03.2024\n"
                                      "\n"
                                      "#Data operacji;#Opis operacji;#Rachunek;#Kategoria;#Kwota;#Saldo po operacji;\n"
                                      "2024-03-05;\"Zapłata; FV 1/03\";eKonto 1234;Media;-1 234,50 PLN;8 765,50 PLN;\n"
                                      "2024-03-06;Wpłata własna;eKonto 1234;Wpływy;100,00 PLN;8 865,50 PLN;\n"
                                      "\n"
                                      "#Saldo końcowe;8 865,50 PLN;;;;;\n")),
         TextEncoding::Windows1250,
         u';',
         true,
         3,
         true,
         4,
         6,
         "",
         1,
         u',',
         {R::Date, R::Title, R::Skip, R::Skip, R::Amount, R::Balance}},
        {"tabs, UTF-8 with a mark, titles in English, a point and a comma grouping thousands",
         "\xEF\xBB\xBF" + utf8("Date\tDescription\tAmount\tBalance\n"
                               "05/03/2024\tCard payment SHOP\t-1,234.50\t10,000.00\n"
                               "06/03/2024\tSalary\t2,000.00\t12,000.00\n")
                              .toUtf8(),
         TextEncoding::Utf8,
         u'\t',
         false,
         0,
         true,
         1,
         -1,
         "",
         0,
         u'.',
         {R::Date, R::Title, R::Amount, R::Balance}},
        {"no titles, quotes, commas: the roles from the content, the longer text the title",
         QByteArray("\"2024-03-05\",\"Jan Kowalski\",\"Faktura 1/2024 za usługi księgowe\",\"-123.45\"\n"
                    "\"2024-03-06\",\"Anna Nowak\",\"Zwrot kosztów podróży służbowej\",\"55.00\"\n"),
         TextEncoding::Utf8,
         u',',
         true,
         -1,
         false,
         0,
         -1,
         "",
         1,
         u'.',
         {R::Date, R::Counterparty, R::Title, R::Amount}},
        {"credits and debits in two columns, a value date left out, a total line right after the rows",
         encoded(
             "windows-1250",
             utf8("Data księgowania;Data waluty;Szczegóły;Kontrahent;Rachunek kontrahenta;Uznania;Obciążenia;Saldo\n"
                  "05.03.2024;04.03.2024;Zapłata FV 1;Firma X;PL61109010140000071219812874;1 200,00;0,00;5 200,00\n"
                  "06.03.2024;06.03.2024;Czynsz;Zarządca Y;PL27114020040000300201355387;0,00;300,00;4 900,00\n"
                  "Razem;;;;;1 200,00;300,00;\n")),
         TextEncoding::Windows1250,
         u';',
         false,
         0,
         true,
         1,
         3,
         "Razem;;;;;1 200,00;300,00;",
         0,
         u',',
         {R::Date, R::Skip, R::Title, R::Counterparty, R::CounterpartyAccount, R::Credit, R::Debit, R::Balance}},
        {"dates as eight digits, CP852, a title line of words the wizard does not know",
         encoded("IBM852", utf8("Dzień|Treść operacji|Ile|Zostało\n"
                                "20240305|Opłata za kartę|-5,00|95,00\n"
                                "20240306|Przelew od klienta|50,00|145,00\n")),
         TextEncoding::Cp852,
         u'|',
         false,
         0,
         true,
         1,
         -1,
         "",
         3,
         u',',
         // "Treść" names the title; the date, the amount and the balance (which the amounts carry
         // on) come from the content.
         {R::Date, R::Title, R::Amount, R::Balance}},
    };
    // SCOPED_TRACE adds the case name to every failure. EXPECT rather than ASSERT keeps checking
    // the other fields of a case after one mismatch.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CsvLayout layout = detectCsvLayout(c.bytes);
        EXPECT_EQ(layout.encoding, c.encoding);
        EXPECT_EQ(layout.separator, c.separator);
        EXPECT_EQ(layout.quoted, c.quoted);
        EXPECT_EQ(layout.startLine, c.startLine);
        EXPECT_EQ(layout.titled, c.titled);
        EXPECT_EQ(layout.firstRow, c.firstRow);
        EXPECT_EQ(layout.endLine, c.endLine);
        EXPECT_EQ(layout.endMarker, utf8(c.endMarker));
        EXPECT_EQ(layout.dateLayout, c.dateLayout);
        EXPECT_EQ(layout.decimalSign, c.decimal);
        EXPECT_EQ(layout.roles, c.roles);
    }
}

// Each input must make detectCsvLayout throw an Error whose message matches word for word.
TEST(CsvLayout, FilesWithoutRowsAreRefused) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "Plik jest \"pusty\""},
        {"no separator", "jeden wiersz\ndrugi wiersz\n",
         "Nie rozpoznano separatora pól: żaden z „;”, tabulatora, „,” i „|” nie dzieli wierszy pliku na pola"},
        {"no date", "Nazwa;Kwota\nJan;12,50\nAnna;1,00\n",
         "W pierwszych 3 wierszach pliku nie ma wiersza z datą i kwotą w 2 polach"},
        {"no amount", "Data;Opis\n2024-03-05;Przelew\n",
         "W pierwszych 2 wierszach pliku nie ma wiersza z datą i kwotą w 2 polach"},
    };
    // The counts in the messages follow the file. "no date" has three lines of two fields, giving
    // "3 wierszach" and "2 polach", while "no amount" has two lines and gives "2 wierszach".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            detectCsvLayout(c.bytes);
            // Reached only when nothing was thrown. An exception of any type other than Error is
            // not caught here and escapes the loop.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), utf8(c.message));
        }
    }
}

// The statement table of a layout: each role's field number, stand-ins where a file gives no text,
// and the amount of two columns.
TEST(CsvLayout, StatementTableOfTheRoles) {
    CsvLayout layout;
    layout.titles = {"Data", "Opis", "Wpływy", "Wydatki", "Konto"};
    layout.roles = {R::Date, R::Title, R::Credit, R::Debit, R::CounterpartyAccount};
    struct Case {
        const char* name;
        QString creditZero;
        bool debitsSigned;
        const char* amountDefault;
        const char* amountCondition;
    } cases[] = {
        {"credits empty on debit rows", "", false, "-#(@4)", ""},
        {"credits zero on debit rows", "0,00", false, "-#(@4)", "@IF(3|0,00|DEF)"},
        {"debits written with a minus", "", true, "#(@4)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout.creditZero = c.creditZero;
        layout.debitsSigned = c.debitsSigned;
        const ConnectionTable table = rowsTableOf(layout);
        // ASSERT here ends the whole test if the date is not the first named column, since the
        // later cells would be read against the wrong layout.
        ASSERT_EQ(table.cell(0, 2), "DataOperacji");
        EXPECT_EQ(table.cell(3, 2), "1");
        EXPECT_EQ(table.cell(0, 3), "NazwaPodmiotu");
        EXPECT_EQ(table.cell(3, 3), "");
        EXPECT_EQ(table.cell(4, 3), "#(@5)");
        EXPECT_EQ(table.cell(0, 4), "OpisOperacji");
        EXPECT_EQ(table.cell(3, 4), "2");
        EXPECT_EQ(table.cell(4, 4), "-");
        EXPECT_EQ(table.cell(0, 5), "KwotaOperacji");
        EXPECT_EQ(table.cell(3, 5), "3");
        EXPECT_EQ(table.cell(4, 5), utf8(c.amountDefault));
        // A condition appears only when creditZero is set. It names field 3 and the text "0,00"
        // that marks a credit column with no credit.
        EXPECT_EQ(table.cell(5, 5), utf8(c.amountCondition));
        // Table column 6 gets no field number from these roles.
        EXPECT_EQ(table.cell(3, 6), "");
    }
}

// Columns are found by title without regard to case or a leading '#', or by a 1-based number.
// Names outside the layout give -1.
TEST(CsvLayout, RolesAreCorrectedOneColumnAtATime) {
    CsvLayout layout;
    layout.titles = {"Data", "#Kwota", "Strona", "Opis"};
    layout.roles = {R::Date, R::Amount, R::Skip, R::Counterparty};
    // The dereference needs a name columnRoleByName knows. Giving column 2 the Counterparty role
    // takes it from column 3, which falls back to Skip, so one role sits on at most one column.
    layout.setRole(layout.columnByName(QStringLiteral("strona")), *columnRoleByName(u"nazwapodmiotu"));
    EXPECT_EQ(layout.roles, (QList<ColumnRole>{R::Date, R::Amount, R::Counterparty, R::Skip}));
    // "4" is the 1-based number of column 3, and the role name may be written with Polish letters.
    layout.setRole(layout.columnByName(QStringLiteral("4")), *columnRoleByName(utf8("Tytuł")));
    EXPECT_EQ(layout.roles, (QList<ColumnRole>{R::Date, R::Amount, R::Counterparty, R::Title}));
    EXPECT_EQ(layout.columnByName(QStringLiteral("kwota")), 1);
    EXPECT_EQ(layout.columnByName(QStringLiteral("5")), -1);
    EXPECT_EQ(layout.columnByName(QStringLiteral("Saldo")), -1);
    EXPECT_EQ(columnRoleByName(utf8("obciążenia")), R::Debit);
    // Role names are matched without regard to case and with or without Polish letters ("pomin").
    // Unknown names like "kwota brutto" give an empty optional.
    EXPECT_EQ(columnRoleByName(u"pomin"), R::Skip);
    EXPECT_FALSE(columnRoleByName(u"kwota brutto"));
    EXPECT_TRUE(layout.missingRoles().isEmpty());
    // With column 1 skipped no column holds an amount, and missingRoles names it. An empty string
    // means every needed role is present.
    layout.setRole(1, R::Skip);
    EXPECT_EQ(layout.missingRoles(), utf8("Żadna kolumna nie ma roli kwoty (KwotaOperacji albo Uznania i Obciazenia)"));
}
