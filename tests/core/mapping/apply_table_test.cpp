/*
 * Tests the step that turns one delimited import line into a statement row or into header items,
 * steered by connection tables. In the rows table, column 0 holds the name of the statement column
 * a row fills, column 3 its field number, column 4 its default and column 5 its condition; in the
 * header table, column 1 holds the field number and column 2 the default. Each fixture keeps its
 * settings, tables, notes and LongestSeen for the whole test, so one test can read several lines
 * in turn and then check the rows, losses, errors and longest lengths they built up. Settings are
 * read again for every line.
 */
#include "app/settings.h"
#include "common/date_value.h"
#include "common/notes.h"
#include "mapping/apply_table.h"
#include "mapping/connection_table.h"
#include "statement/statement_header.h"
#include "statement/statement_row.h"

#include "money_support.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

// The import settings of a typical statement import: separator ";", decimal comma, dates year
// first.
void SetTypicalFormat(Settings& settings) {
    // Each index picks an item from that setting's list; importOptionsOf turns the picked items
    // into the LineFormat that each line is split and read with.
    settings.setItemIndex(Setting::FieldSeparator, 2);
    settings.setItemIndex(Setting::DecimalSign, 0);
    settings.setItemIndex(Setting::DateLayout, 1);
}

// The default statement table with "#pozycji" 1 to 6 in row order.
ConnectionTable NumberedRowTable() {
    // Row r gets field number r, so statement column r-1 reads field r: row 1 (row number) reads
    // field 1, row 3 (counterparty) reads field 3, and row 6 (balance) reads field 6.
    ConnectionTable table = defaultTable(TableKind::Rows);
    for (int row = 1; row <= 6; ++row)
        table.setCell(3, row, QString::number(row));
    return table;
}

// The rows of an import as it goes through its lines: each line read with the format that the
// settings give at that moment, its row appended when the line gave one.
class ApplyStatement : public ::testing::Test {
protected:
    ApplyStatement() { SetTypicalFormat(settings); }
    // The options are taken from the settings on each call, not once in the constructor, so a
    // setting changed between two Import calls applies to the next line. It returns whether the
    // line gave a row; rows only grows when it did.
    bool Import(const QString& line) {
        const std::optional<StatementRow> row =
            applyStatementLine(line, importOptionsOf(settings).lineFormat, wb, &substitutions,
                               QStringLiteral("Wyciągi"), longestSeen, notes);
        if (row)
            rows.append(*row);
        return row.has_value();
    }
    // The row-error message that a failed statement line shows.
    static QString RowError(const QString& line, const QString& message) {
        // Block name, then the failed line and then the message, joined by carriage returns, as
        // applyStatementLine writes its error note.
        return QString::fromUtf8("Błąd podziału wiersza Wyciągi:\r") + line + u'\r' + QStringLiteral("Komunikat:") +
               message;
    }

    Settings settings;
    ConnectionTable wb = NumberedRowTable();
    ConnectionTable substitutions = defaultTable(TableKind::Substitutions);
    // Holds the greatest text length met per column across every line of the test; ApplyStatement
    // tests check that it is raised and never lowered.
    LongestSeen longestSeen;
    QList<StatementRow> rows;
    NoteList notes;
};

} // namespace

// A leading blank, a "+" or a "$" is accepted, and "$" reads the digits in base 16: "$1A" is
// 1×16+10 = 26. A trailing blank or letter, a sign "-", zero and an empty cell all give 0, which
// means "no field".
TEST(FieldNumberOfCell, WholeNumbersFromOneUp) {
    struct Case {
        const char* cell;
        int number;
    } cases[] = {{"3", 3}, {" 3", 3}, {"+3", 3}, {"$3", 3}, {"$1A", 26}, {"-1", 0}, {"0", 0},
                 {"", 0},  {"x", 0},  {"3 ", 0}, {"3x", 0}, {"-3", 0},   {"12", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(fieldNumberOfCell(QString::fromLatin1(c.cell)), c.number);
    }
}

// Every column comes from its own field: "-150,50" is read with the decimal comma as -150.5, and
// longestSeen records "Sklep" as 5 characters and "Przelew" as 7.
TEST_F(ApplyStatement, FullRow) {
    ASSERT_TRUE(Import(QStringLiteral("12;2018-01-05;Sklep;Przelew;-150,50;1000,00")));
    ASSERT_EQ(rows.size(), 1);
    const StatementRow& row = rows.at(0);
    EXPECT_EQ(row.integer(kRowNumberColumn), 12);
    EXPECT_EQ(row.number(kOperationDateColumn), EncodeDate(2018, 1, 5));
    EXPECT_EQ(row.text(kCounterpartyColumn), QStringLiteral("Sklep"));
    EXPECT_EQ(row.text(kDescriptionColumn), QStringLiteral("Przelew"));
    EXPECT_EQ(row.amount(kAmountColumn), Zl(-150.5));
    EXPECT_EQ(row.amount(kBalanceColumn), Zl(1000.0));
    for (int c = 0; c < kStatementColumnCount; ++c)
        EXPECT_FALSE(row.isNull(c)) << c;
    EXPECT_TRUE(notes.notes.isEmpty());
    EXPECT_EQ(longestSeen.of(kCounterpartyColumn), 5);
    EXPECT_EQ(longestSeen.of(kDescriptionColumn), 7);
}

// Field 3 holds only blanks, which counts as empty, so the counterparty takes the row's default.
// Fields 5 and 6 are empty and their rows have no default, so those columns stay null rather than
// zero.
TEST_F(ApplyStatement, EmptyFieldTakesTheDefaultAndEmptyDefaultLeavesTheColumnEmpty) {
    wb.setCell(4, 3, QStringLiteral("(brak nazwy)"));
    ASSERT_TRUE(Import(QStringLiteral("1;2018-01-05;  ;Przelew;;")));
    const StatementRow& row = rows.at(0);
    EXPECT_EQ(row.text(kCounterpartyColumn), QStringLiteral("(brak nazwy)"));
    EXPECT_TRUE(row.isNull(kAmountColumn));
    EXPECT_TRUE(row.isNull(kBalanceColumn));
    EXPECT_FALSE(row.isNull(kDescriptionColumn));
}

// These cells are the ones fieldNumberOfCell reads as 0; for each of them the row falls back to
// its default instead of reading field 3.
TEST_F(ApplyStatement, CellsThatGiveNoFieldNumber) {
    struct Case {
        const char* cell;
        bool usesField;
    } cases[] = {{"3", true}, {" 3", true}, {"+3", true},  {"$3", true},  {"-1", false}, {"0", false},
                 {"", false}, {"x", false}, {"3 ", false}, {"3x", false}, {"-3", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        wb.setCell(3, 3, QString::fromLatin1(c.cell));
        wb.setCell(4, 3, QStringLiteral("domyślna"));
        rows.clear();
        ASSERT_TRUE(Import(QStringLiteral("1;2018-01-05;Sklep;Przelew;1;2")));
        EXPECT_EQ(rows.at(0).text(kCounterpartyColumn),
                  c.usesField ? QStringLiteral("Sklep") : QString::fromUtf8("domyślna"));
    }
}

// A default is parsed like field text for its column's type. "#(@n)" inserts field n, so "#(@6)7"
// becomes "25"+"7" = 257; "#(2)" inserts the substitutions cell at column 1, row 2; the amount
// default loses its grouping blank and currency code; "#(@9)" names a field the line does not have
// and leaves the column null.
TEST_F(ApplyStatement, DefaultValueGoesThroughTheColumnsConversion) {
    substitutions.setCell(1, 2, QStringLiteral("2018-02-03"));
    struct Case {
        int row; // connection-table row = column + 1
        const char* defaultText;
        const char* check;
    } cases[] = {
        {1, "#(@6)7", "int 257"}, // field 6 is "25"
        {2, "#(2)", "date 2018-02-03"},
        {5, "-1 234,5 PLN", "float -1234.5"}, // the decimal separator and a currency code apply
        {6, "#(@9)", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defaultText);
        // With no field number the row falls back to its default text.
        wb.setCell(3, c.row, QString());
        wb.setCell(4, c.row, QString::fromUtf8(c.defaultText));
    }
    ASSERT_TRUE(Import(QStringLiteral("1;2018-01-05;Sklep;Przelew;1;25")));
    const StatementRow& row = rows.at(0);
    EXPECT_EQ(row.integer(kRowNumberColumn), 257);
    EXPECT_EQ(row.number(kOperationDateColumn), EncodeDate(2018, 2, 3));
    EXPECT_EQ(row.amount(kAmountColumn), Zl(-1234.5));
    EXPECT_TRUE(row.isNull(kBalanceColumn));
}

// The condition on row 6 (balance) matches field 6 "0,00" and gives ABORT: no row comes and no
// note is written, but the columns handled before row 6 have already raised longestSeen.
TEST_F(ApplyStatement, AbortInTheLastRowDropsTheWholeLine) {
    wb.setCell(5, 6, QStringLiteral("@IF(6|0,00|ABORT)"));
    EXPECT_FALSE(Import(QStringLiteral("12;2018-01-05;Sklep;Przelew;-150,50;0,00")));
    EXPECT_EQ(rows.size(), 0);
    EXPECT_TRUE(notes.notes.isEmpty());
    // LongestSeen was raised on the way, for a row that was then given up.
    EXPECT_EQ(longestSeen.of(kDescriptionColumn), 7);
}

// "@IF(3|-|DEF)" makes the counterparty use its default when field 3 is "-", and that default
// expands field 4. "@IFN(5|0|IGNORE)" leaves the description null whenever field 5 is not "0": the
// first line has "5" and loses it, the second has "0" and keeps it.
TEST_F(ApplyStatement, IgnoreAndDefConditions) {
    wb.setCell(5, 3, QStringLiteral("@IF(3|-|DEF)"));
    wb.setCell(4, 3, QStringLiteral("(brak) #(@4)"));
    wb.setCell(5, 4, QStringLiteral("@IFN(5|0|IGNORE)"));
    ASSERT_TRUE(Import(QStringLiteral("1;2018-01-05;-;Przelew;5;1")));
    ASSERT_TRUE(Import(QStringLiteral("2;2018-01-05;Sklep;Przelew;0;1")));
    EXPECT_EQ(rows.at(0).text(kCounterpartyColumn), QStringLiteral("(brak) Przelew"));
    EXPECT_TRUE(rows.at(0).isNull(kDescriptionColumn));
    EXPECT_EQ(rows.at(1).text(kCounterpartyColumn), QStringLiteral("Sklep"));
    EXPECT_EQ(rows.at(1).text(kDescriptionColumn), QStringLiteral("Przelew"));
}

// Rows are applied in table order, so the added row 7 overwrites what row 3 wrote and the
// counterparty comes from field 4.
TEST_F(ApplyStatement, TheLaterOfTwoRowsNamingOneColumnWins) {
    wb.setRowCount(8);
    wb.setCell(0, 7, QStringLiteral("nazwapodmiotu")); // letter case ignored
    wb.setCell(3, 7, QStringLiteral("4"));
    ASSERT_TRUE(Import(QStringLiteral("1;2018-01-05;Sklep;Przelew;1;2")));
    EXPECT_EQ(rows.at(0).text(kCounterpartyColumn), QStringLiteral("Przelew"));
}

// A row with an empty name is passed over before its condition is parsed, so the malformed "@IF("
// gives no error and the counterparty stays null.
TEST_F(ApplyStatement, RowsWithoutNameAreSkipped) {
    wb.setCell(0, 3, QString());
    wb.setCell(5, 3, QStringLiteral("@IF(broken")); // not even evaluated
    ASSERT_TRUE(Import(QStringLiteral("1;2018-01-05;Sklep;Przelew;1;2")));
    EXPECT_TRUE(rows.at(0).isNull(kCounterpartyColumn));
    EXPECT_TRUE(notes.notes.isEmpty());
}

// The counterparty column holds at most 256 characters: a 300-character name is cut to 256, one
// loss note gives the full length, and longestSeen keeps 300, the length before the cut.
TEST_F(ApplyStatement, TooLongTextIsReportedAndCut) {
    const QString name(300, u'N');
    const QString line = QStringLiteral("1;2018-01-05;") + name + QStringLiteral(";Przelew;1;2");
    ASSERT_TRUE(Import(line));
    ASSERT_EQ(notes.losses.size(), 1); // the cut is a loss
    EXPECT_EQ(notes.losses[0].text,
              QString::fromUtf8("Do pola NazwaPodmiotu[256] wczytywana wartość ma długość 300 !"));
    EXPECT_EQ(rows.at(0).text(kCounterpartyColumn), QString(256, u'N'));
    EXPECT_EQ(longestSeen.of(kCounterpartyColumn), 300);
    // A shorter text later does not lower it.
    ASSERT_TRUE(Import(QStringLiteral("2;2018-01-05;abc;Przelew;1;2")));
    EXPECT_EQ(longestSeen.of(kCounterpartyColumn), 300);
    EXPECT_EQ(notes.losses.size(), 1);
}

// A malformed IF condition, a malformed DEF default and a name that matches no statement column
// each drop the row and write one Error note wrapped as RowError shows. Each case gets a fresh
// table, LongestSeen and notes so that no case's notes spill into the next.
TEST_F(ApplyStatement, ErrorsDropTheRowAndShowTheMessage) {
    struct Case {
        int col, row;
        const char* cell;
        const char* line;
        const char* message;
    } cases[] = {
        {5, 2, "@IF(3|-|IGNORE", "1;2018-01-05;a;b;1;2", "Błędna składnia warunku IF:\r[@IF(3|-|IGNORE]"},
        {4, 3, "#(@2", "1;2018-01-05;;b;1;2", "Błędna składnia warunku DEF:\r[#(@2]"},
        {0, 4, "Opis", "1;2018-01-05;a;b;1;2", "Brak szukanego pola [Opis] ???"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ConnectionTable table = NumberedRowTable();
        table.setCell(c.col, c.row, QString::fromUtf8(c.cell));
        LongestSeen seen;
        NoteList caseNotes;
        const QString line = QString::fromUtf8(c.line);
        EXPECT_FALSE(applyStatementLine(line, importOptionsOf(settings).lineFormat, table, &substitutions,
                                        QStringLiteral("Wyciągi"), seen, caseNotes)
                         .has_value());
        ASSERT_EQ(caseNotes.notes.size(), 1);
        EXPECT_EQ(caseNotes.notes[0].kind, NoteSink::Kind::Error);
        EXPECT_EQ(caseNotes.notes[0].text, RowError(line, QString::fromUtf8(c.message)));
    }
}

// A date that does not read by the layout is a loss with its text and why: the row stays with its
// date cell empty, and no error ends the import.
TEST_F(ApplyStatement, DateThatDoesNotReadIsALossAndTheRowStays) {
    // The cases cover an impossible day, a day-first date read with the year-first layout, an
    // out-of-range month and day, and a text too short to be a date; in each the amount column is
    // still read.
    struct Case {
        const char* line;
        const char* text;
        const char* why;
    } cases[] = {
        {"1;2018-02-31;a;b;1;2", "2018-02-31", "Błąd określenia DATY wg(2018-02-31)"},
        {"1;05-01-2018;a;b;1;2", "05-01-2018", "Błąd określenia ROKU(05-0) wg [05-01-2018]"},
        {"1;2024-13-45;a;b;1;2", "2024-13-45", "Błąd określenia DATY wg(2024-13-45)"},
        {"1;12;a;b;1;2", "12", "za mało znaków na datę"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LongestSeen seen;
        NoteList caseNotes;
        const std::optional<StatementRow> row =
            applyStatementLine(QString::fromUtf8(c.line), importOptionsOf(settings).lineFormat, wb, &substitutions,
                               QStringLiteral("Wyciągi"), seen, caseNotes);
        ASSERT_TRUE(row.has_value());
        EXPECT_TRUE(row->isNull(kOperationDateColumn));
        EXPECT_EQ(row->amount(kAmountColumn), Zl(1.0));
        EXPECT_FALSE(caseNotes.hasError());
        ASSERT_EQ(caseNotes.losses.size(), 1);
        EXPECT_EQ(caseNotes.losses[0].text,
                  QString::fromUtf8("data \"%1\" w kolumnie DataOperacji nie jest datą (%2); pole pozostawiono puste")
                      .arg(QString::fromUtf8(c.text), QString::fromUtf8(c.why)));
    }
}

// An empty line gives no row and no note, but a line of blanks is split into fields, all empty,
// and does give a row.
TEST_F(ApplyStatement, EmptyLineAddsNothingAndSaysNothing) {
    EXPECT_FALSE(Import(QString()));
    EXPECT_EQ(rows.size(), 0);
    EXPECT_TRUE(notes.notes.isEmpty());
    // A line of blanks is not empty: it gives a row of empty columns.
    EXPECT_TRUE(Import(QStringLiteral("  ")));
    EXPECT_EQ(rows.size(), 1);
}

TEST_F(ApplyStatement, OtherBlockNameAndFormatWithoutSubstitutions) {
    // Separator "|", decimal point, and the date layout that reads "05-01-2018" as 5 January 2018.
    const LineFormat format{u'|', u'.', 0};
    // With no substitutions table the line is still read, as long as no default refers to it.
    const std::optional<StatementRow> row = applyStatementLine(QStringLiteral("x|05-01-2018|a|b|1.5|2"), format, wb,
                                                               nullptr, QString::fromUtf8("Próba"), longestSeen, notes);
    ConnectionTable broken = wb;
    broken.setCell(5, 2, QStringLiteral("@IF(3|-|IGNORE"));
    EXPECT_FALSE(applyStatementLine(QStringLiteral("x|05-01-2018|a|b|1.5|2"), format, broken, nullptr,
                                    QString::fromUtf8("Próba"), longestSeen, notes)
                     .has_value());
    // The first call wrote nothing, so the only note is the second call's error, titled with the
    // block name it was given.
    EXPECT_EQ(notes.texts(), QStringList{QString::fromUtf8("Błąd podziału wiersza Próba:\rx|05-01-2018|a|b|1.5|2\r"
                                                           "Komunikat:Błędna składnia warunku IF:\r[@IF(3|-|IGNORE]")});
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->integer(kRowNumberColumn), 0); // "x" reads as the default 0
    EXPECT_FALSE(row->isNull(kRowNumberColumn));
    EXPECT_EQ(row->number(kOperationDateColumn), EncodeDate(2018, 1, 5));
    EXPECT_EQ(row->amount(kAmountColumn), Zl(1.5));
}

// After the change, "|" splits the second line, so "a;x" stays one field; the decimal sign is now
// the point, so "1,5" gives a null amount while "2.25" is read; and the date layout reads the day
// first.
TEST_F(ApplyStatement, ImportSettingsAreReadForEveryLine) {
    ASSERT_TRUE(Import(QStringLiteral("1;2018-01-05;a;b;1,5;2")));
    settings.setItemIndex(Setting::FieldSeparator, 1);
    settings.setItemIndex(Setting::DecimalSign, 1);
    settings.setItemIndex(Setting::DateLayout, 0);
    ASSERT_TRUE(Import(QStringLiteral("2|05-01-2018|a;x|b|1,5|2.25")));
    EXPECT_EQ(rows.at(0).amount(kAmountColumn), Zl(1.5));
    EXPECT_EQ(rows.at(1).number(kOperationDateColumn), EncodeDate(2018, 1, 5));
    EXPECT_EQ(rows.at(1).text(kCounterpartyColumn), QStringLiteral("a;x"));
    EXPECT_TRUE(rows.at(1).isNull(kAmountColumn)); // "," is the other decimal sign now: not read
    EXPECT_EQ(rows.at(1).amount(kBalanceColumn), Zl(2.25));
}

// ---- header --------------------------------------------------------------------------------------

namespace {

// The header of an import, filled line by line through the header table with the format and the
// true words that the settings give.
class ApplyHeader : public ::testing::Test {
protected:
    ApplyHeader() { SetTypicalFormat(settings); }
    // Like Import, the options and the true words are read from the settings on every call.
    bool Apply(const QString& line) {
        const ImportOptions options = importOptionsOf(settings);
        return applyHeaderLine(line, options.lineFormat, nag, options.trueWords, header, notes);
    }
    // The header item of an input name ("ed_NIP").
    static HeaderItem Item(const char* controlName) {
        const std::optional<HeaderItem> item = headerItemByControlName(QString::fromLatin1(controlName));
        EXPECT_TRUE(item.has_value()) << controlName;
        return item.value_or(HeaderItem::CreatedAt);
    }

    Settings settings;
    ConnectionTable nag = defaultTable(TableKind::Header);
    StatementHeader header;
    NoteList notes;
};

} // namespace

// The default header table reads the 20 fields in order: two dates, the account number, two
// amounts, then 15 text items.
TEST_F(ApplyHeader, DefaultTableFillsEveryItemInOrder) {
    QStringList fields = {"2018-01-01", "2018-01-31", "PL61109010140000071219812874",
                          "1 000,50",   "-20,25",     "EUR",
                          "0271",       "1234567890", QString::fromUtf8("Firma Łączność"),
                          "123456789",  "PL",         "mazowieckie",
                          "Warszawa",   "Mokotów",    "Puławska",
                          "1",          "2",          "Warszawa",
                          "02-500",     "Warszawa"};
    ASSERT_TRUE(Apply(fields.join(u';')));
    EXPECT_TRUE(notes.notes.isEmpty());
    EXPECT_EQ(header.date(Item("ed_DataOd")), EncodeDate(2018, 1, 1));
    EXPECT_EQ(header.date(Item("ed_DataDo")), EncodeDate(2018, 1, 31));
    EXPECT_EQ(header.text(Item("ed_NumerRachunku")), fields[2]);
    EXPECT_EQ(header.amount(Item("ed_SaldoPoczatkowe")), Zl(1000.5));
    EXPECT_EQ(header.amount(Item("ed_SaldoKoncowe")), Zl(-20.25));
    const char* textInputs[] = {
        "ed_DomyslnyKodWaluty", "ed_KodUrzedu",   "ed_NIP",   "ed_PelnaNazwa", "ed_REGON",  "ed_KodKraju",
        "ed_Wojewodztwo",       "ed_Powiat",      "ed_Gmina", "ed_Ulica",      "ed_NrDomu", "ed_NrLokalu",
        "ed_Miejscowosc",       "ed_KodPocztowy", "ed_Poczta"};
    // The text items read fields 5 to 19, one after another.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(header.text(Item(textInputs[i])), fields[5 + i]) << textInputs[i];
}

// Row 1 has no field number, so DataOd keeps its earlier date, and its default is not applied
// either. DataDo does have a field, and an empty field clears it to kNoDate.
TEST_F(ApplyHeader, DateWithoutFieldNumberIsLeftAlone) {
    header.setDate(Item("ed_DataOd"), EncodeDate(2017, 5, 5));
    nag.setCell(1, 1, QString());
    nag.setCell(2, 1, QStringLiteral("2018-01-01"));
    ASSERT_TRUE(Apply(QStringLiteral("2019-01-01;;")));
    EXPECT_EQ(header.date(Item("ed_DataOd")), EncodeDate(2017, 5, 5));
    // An empty date field empties the date.
    EXPECT_EQ(header.date(Item("ed_DataDo")), kNoDate);
}

// Row 21 is added with the name CelZlozenia. An empty default leaves the flag as it was before the
// call, and a field number taking a non-empty field uses that field instead of the default.
TEST_F(ApplyHeader, CorrectionCheckBox) {
    struct Case {
        const char* fieldCell;
        const char* defaultText;
        bool before;
        bool after;
    } cases[] = {
        {"", "KOREKTA", false, true},  {"", "1", false, true},       {"", "0", true, false},   {"", "", true, true},
        {"", "", false, false},        {"", "korekta", false, true}, {"", "tak", false, true}, {"", "2", false, true},
        {"", "T", false, true},        {"", "AK", false, true},      {"", "NIE", true, false}, {"", "x", true, false},
        {"1", "KOREKTA", true, false}, // field 1 holds "N"
        {"3", "KOREKTA", false, true}, // field 3 is empty: the default
        {"2", "", false, true},        // field 2 holds "kor"
    };
    // Clearing the field numbers of rows 1 and 2 keeps the dates from reading "N" and "kor".
    nag.setRowCount(22);
    nag.setCell(0, 21, QStringLiteral("CelZlozenia"));
    nag.setCell(1, 1, QString()); // no dates from this line
    nag.setCell(1, 2, QString());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fieldCell << "/" << c.defaultText << "/" << c.before);
        header.setCorrection(c.before);
        nag.setCell(1, 21, QString::fromLatin1(c.fieldCell));
        nag.setCell(2, 21, QString::fromLatin1(c.defaultText));
        ASSERT_TRUE(Apply(QStringLiteral("N;kor;")));
        EXPECT_EQ(header.isCorrection(), c.after);
    }
    // The word list of "Prawda:" decides the rest.
    settings.setText(Setting::TrueWords, QStringLiteral("JA;"));
    nag.setCell(1, 21, QString());
    for (const char* word : {"ja", "TAK"}) {
        header.setCorrection(false);
        nag.setCell(2, 21, QString::fromLatin1(word));
        ASSERT_TRUE(Apply(QStringLiteral("x")));
        EXPECT_EQ(header.isCorrection(), word[0] == 'j') << word;
    }
}

// NIP (row 8) has no field and takes "000"; PelnaNazwa (row 9) reads an empty field 9 and takes
// "(brak)", replacing "old"; row 10 gets a name that matches no input and is passed over with no
// note; row 11's name now matches KodKraju in any letter case, and it reads field 11, "PL".
TEST_F(ApplyHeader, DefaultsAndUnknownItems) {
    nag.setCell(1, 8, QString()); // NIP: no field, default
    nag.setCell(2, 8, QStringLiteral("000"));
    nag.setCell(2, 9, QStringLiteral("(brak)"));    // PelnaNazwa: field 9 empty, default
    nag.setCell(0, 10, QStringLiteral("Nieznane")); // no input of that name: passed over
    nag.setCell(0, 11, QStringLiteral("kodkraju")); // letter case ignored
    header.setText(Item("ed_PelnaNazwa"), QStringLiteral("old"));
    ASSERT_TRUE(Apply(QStringLiteral(";;;;;;;;;;PL")));
    EXPECT_TRUE(notes.notes.isEmpty());
    EXPECT_EQ(header.text(Item("ed_NIP")), QStringLiteral("000"));
    EXPECT_EQ(header.text(Item("ed_PelnaNazwa")), QStringLiteral("(brak)"));
    EXPECT_EQ(header.text(Item("ed_KodKraju")), QStringLiteral("PL"));
    // REGON was row 10, so renaming that row means nothing writes REGON.
    EXPECT_EQ(header.text(Item("ed_REGON")), QString()); // untouched, still initial
    // A default longer than the typing limit is not cut.
    nag.setCell(1, 6, QString());
    nag.setCell(2, 6, QStringLiteral("EURO"));
    ASSERT_TRUE(Apply(QString()));
    EXPECT_EQ(header.text(Item("ed_DomyslnyKodWaluty")), QStringLiteral("EURO"));
}

// A date item whose text does not read keeps its value, and that is a loss; the line goes on.
TEST_F(ApplyHeader, DateThatDoesNotReadIsALossAndTheLineGoesOn) {
    // Rows in table order: NIP first, then a broken date, then REGON.
    nag.setRowCount(4);
    nag.setCell(0, 1, QStringLiteral("NIP"));
    nag.setCell(0, 2, QStringLiteral("DataOd"));
    nag.setCell(1, 2, QStringLiteral("2"));
    nag.setCell(0, 3, QStringLiteral("REGON"));
    nag.setCell(1, 3, QStringLiteral("3"));
    header.setDate(Item("ed_DataOd"), EncodeDate(2018, 1, 1));
    EXPECT_TRUE(Apply(QStringLiteral("123;2018-13-01;999")));
    EXPECT_FALSE(notes.hasError());
    ASSERT_EQ(notes.losses.size(), 1);
    EXPECT_EQ(notes.losses[0].text, QString::fromUtf8("data \"2018-13-01\" pozycji DataOd nie jest datą (Błąd "
                                                      "określenia DATY wg(2018-13-01)); pozycji nie zmieniono"));
    EXPECT_EQ(header.text(Item("ed_NIP")), QStringLiteral("123"));
    EXPECT_EQ(header.date(Item("ed_DataOd")), EncodeDate(2018, 1, 1));
    EXPECT_EQ(header.text(Item("ed_REGON")), QStringLiteral("999"));
}

// SaldoPoczatkowe is row 4. When the text does not read, the amount keeps its old value of 5, its
// text shows "5,00", and one loss names the text and the reason. A field and a default that are
// both empty give 0, and a default of "7,5" with an empty field gives 7.5.
TEST_F(ApplyHeader, AmountInputsReadTheirText) {
    header.setAmount(Item("ed_SaldoPoczatkowe"), Zl(5));
    ASSERT_TRUE(Apply(QStringLiteral(";;;1.23,50;"))); // a point that groups nothing: keeps 5, and that is a loss
    EXPECT_EQ(header.text(Item("ed_SaldoPoczatkowe")), QStringLiteral("5,00"));
    EXPECT_EQ(header.amount(Item("ed_SaldoPoczatkowe")), Zl(5.0));
    ASSERT_EQ(notes.losses.size(), 1);
    EXPECT_EQ(notes.losses[0].text,
              QString::fromUtf8("kwota \"1.23,50\" pozycji SaldoPoczatkowe nie jest liczbą (inny "
                                "znak dziesiętny niż ustalony); pozycji nie zmieniono"));
    ASSERT_TRUE(Apply(QStringLiteral(";;;48x250,00;")));
    EXPECT_EQ(header.amount(Item("ed_SaldoPoczatkowe")), Zl(5.0));
    EXPECT_EQ(notes.losses.size(), 2);
    EXPECT_EQ(header.amount(Item("ed_SaldoKoncowe")), Zl(0.0)); // empty field, empty default: empty text is 0
    nag.setCell(2, 4, QStringLiteral("7,5"));
    ASSERT_TRUE(Apply(QStringLiteral(";;;;")));
    EXPECT_EQ(header.amount(Item("ed_SaldoPoczatkowe")), Zl(7.5));
}
