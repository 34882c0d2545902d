#include "app/workspace.h"
#include "common/date_value.h"
#include "common/recording_ui.h"
#include "mapping/apply_table.h"

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

using T = StatementTable;

// A workspace set up as a typical statement import: separator ";", decimal comma, dates
// year first, and the default statement table with "#pozycji" 1 to 6 in row order.
class ApplyStatement : public ::testing::Test {
protected:
    ApplyStatement() {
        ws.settings().setItemIndex(u"cb_separator_ItemIndex", 2);
        ws.settings().setItemIndex(u"cb_koma_ItemIndex", 0);
        ws.settings().setItemIndex(u"cb_data_ItemIndex", 1);
        for (int row = 1; row <= 6; ++row)
            wb().setCell(3, row, QString::number(row));
    }
    ConnectionTable& wb() { return ws.tab_WB(); }
    StatementTable& rows() { return ws.mt_WB_(); }
    bool Import(const QString& line) { return ImportStatementLine(ws, line, ui); }
    // The row-error message that a failed statement line shows.
    static QString RowError(const QString& line, const QString& message) {
        return QString::fromUtf8("Błąd podziału wiersza Wyciągi:\r") + line + u'\r' + QStringLiteral("Komunikat:") +
               message;
    }

    Workspace ws;
    RecordingUi ui;
};

} // namespace

TEST_F(ApplyStatement, FullRow) {
    ASSERT_TRUE(Import(QStringLiteral("12;2018-01-05;Sklep;Przelew;-150,50;1000,00")));
    ASSERT_EQ(rows().rowCount(), 1);
    const StatementRow& row = rows().row(0);
    EXPECT_EQ(row.integer(T::NumerWiersza), 12);
    EXPECT_EQ(row.number(T::DataOperacji), EncodeDate(2018, 1, 5));
    EXPECT_EQ(row.text(T::NazwaPodmiotu), QStringLiteral("Sklep"));
    EXPECT_EQ(row.text(T::OpisOperacji), QStringLiteral("Przelew"));
    EXPECT_EQ(row.number(T::KwotaOperacji), -150.5);
    EXPECT_EQ(row.number(T::SaldoOperacji), 1000.0);
    for (int c = 0; c < T::kColumnCount; ++c)
        EXPECT_FALSE(row.isNull(c)) << c;
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(rows().state(), T::State::Browse);
    EXPECT_EQ(rows().column(T::NazwaPodmiotu).LongestSeen, 5);
    EXPECT_EQ(rows().column(T::OpisOperacji).LongestSeen, 7);
}

TEST_F(ApplyStatement, EmptyFieldTakesTheDefaultAndEmptyDefaultLeavesTheColumnEmpty) {
    wb().setCell(4, 3, QStringLiteral("(brak nazwy)"));
    ASSERT_TRUE(Import(QStringLiteral("1;2018-01-05;  ;Przelew;;")));
    const StatementRow& row = rows().row(0);
    EXPECT_EQ(row.text(T::NazwaPodmiotu), QStringLiteral("(brak nazwy)"));
    EXPECT_TRUE(row.isNull(T::KwotaOperacji));
    EXPECT_TRUE(row.isNull(T::SaldoOperacji));
    EXPECT_FALSE(row.isNull(T::OpisOperacji));
}

TEST_F(ApplyStatement, CellsThatGiveNoFieldNumber) {
    struct Case {
        const char* cell;
        bool usesField;
    } cases[] = {{"3", true}, {" 3", true}, {"+3", true},  {"$3", true},  {"-1", false}, {"0", false},
                 {"", false}, {"x", false}, {"3 ", false}, {"3x", false}, {"-3", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        wb().setCell(3, 3, QString::fromLatin1(c.cell));
        wb().setCell(4, 3, QStringLiteral("domyślna"));
        rows().emptyTable();
        ASSERT_TRUE(Import(QStringLiteral("1;2018-01-05;Sklep;Przelew;1;2")));
        EXPECT_EQ(rows().row(0).text(T::NazwaPodmiotu),
                  c.usesField ? QStringLiteral("Sklep") : QString::fromUtf8("domyślna"));
    }
}

TEST_F(ApplyStatement, DefaultValueGoesThroughTheColumnsConversion) {
    ws.SG_DEFAULT().setCell(1, 2, QStringLiteral("2018-02-03"));
    struct Case {
        int row; // connection-table row = column + 1
        const char* defaultText;
        const char* check;
    } cases[] = {
        {1, "#(@6)7", "int 257"}, // field 6 is "25"
        {2, "#(2)", "date 2018-02-03"},
        {5, "-1 234,5 zł", "float -1234.5"}, // the decimal separator and the dropped characters apply
        {6, "#(@9)", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defaultText);
        wb().setCell(3, c.row, QString());
        wb().setCell(4, c.row, QString::fromUtf8(c.defaultText));
    }
    ASSERT_TRUE(Import(QStringLiteral("1;2018-01-05;Sklep;Przelew;1;25")));
    const StatementRow& row = rows().row(0);
    EXPECT_EQ(row.integer(T::NumerWiersza), 257);
    EXPECT_EQ(row.number(T::DataOperacji), EncodeDate(2018, 2, 3));
    EXPECT_EQ(row.number(T::KwotaOperacji), -1234.5);
    EXPECT_TRUE(row.isNull(T::SaldoOperacji));
}

TEST_F(ApplyStatement, AbortInTheLastRowDropsTheWholeLine) {
    QObject::connect(&rows(), &T::afterPost, [] { FAIL() << "nothing may be posted"; });
    wb().setCell(5, 6, QStringLiteral("@IF(6|0,00|ABORT)"));
    EXPECT_FALSE(Import(QStringLiteral("12;2018-01-05;Sklep;Przelew;-150,50;0,00")));
    EXPECT_EQ(rows().rowCount(), 0);
    EXPECT_EQ(rows().state(), T::State::Browse);
    EXPECT_TRUE(ui.messages.isEmpty());
    // LongestSeen was raised on the way, for a row that was then given up.
    EXPECT_EQ(rows().column(T::OpisOperacji).LongestSeen, 7);
}

TEST_F(ApplyStatement, IgnoreAndDefConditions) {
    wb().setCell(5, 3, QStringLiteral("@IF(3|-|DEF)"));
    wb().setCell(4, 3, QStringLiteral("(brak) #(@4)"));
    wb().setCell(5, 4, QStringLiteral("@IFN(5|0|IGNORE)"));
    ASSERT_TRUE(Import(QStringLiteral("1;2018-01-05;-;Przelew;5;1")));
    ASSERT_TRUE(Import(QStringLiteral("2;2018-01-05;Sklep;Przelew;0;1")));
    EXPECT_EQ(rows().row(0).text(T::NazwaPodmiotu), QStringLiteral("(brak) Przelew"));
    EXPECT_TRUE(rows().row(0).isNull(T::OpisOperacji));
    EXPECT_EQ(rows().row(1).text(T::NazwaPodmiotu), QStringLiteral("Sklep"));
    EXPECT_EQ(rows().row(1).text(T::OpisOperacji), QStringLiteral("Przelew"));
}

TEST_F(ApplyStatement, TheLaterOfTwoRowsNamingOneColumnWins) {
    wb().setRowCount(8);
    wb().setCell(0, 7, QStringLiteral("nazwapodmiotu")); // letter case ignored
    wb().setCell(3, 7, QStringLiteral("4"));
    ASSERT_TRUE(Import(QStringLiteral("1;2018-01-05;Sklep;Przelew;1;2")));
    EXPECT_EQ(rows().row(0).text(T::NazwaPodmiotu), QStringLiteral("Przelew"));
}

TEST_F(ApplyStatement, RowsWithoutNameAreSkipped) {
    wb().setCell(0, 3, QString());
    wb().setCell(5, 3, QStringLiteral("@IF(broken")); // not even evaluated
    ASSERT_TRUE(Import(QStringLiteral("1;2018-01-05;Sklep;Przelew;1;2")));
    EXPECT_TRUE(rows().row(0).isNull(T::NazwaPodmiotu));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ApplyStatement, TooLongTextIsReportedAndCut) {
    const QString name(130, u'N');
    const QString line = QStringLiteral("1;2018-01-05;") + name + QStringLiteral(";Przelew;1;2");
    ASSERT_TRUE(Import(line));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Info);
    EXPECT_EQ(ui.messages[0].text, QString::fromUtf8("Do pola NazwaPodmiotu[128] wczytywana wartość ma długość 130 !"));
    EXPECT_EQ(rows().row(0).text(T::NazwaPodmiotu), QString(128, u'N'));
    EXPECT_EQ(rows().column(T::NazwaPodmiotu).LongestSeen, 130);
    // A shorter text later does not lower it.
    ASSERT_TRUE(Import(QStringLiteral("2;2018-01-05;abc;Przelew;1;2")));
    EXPECT_EQ(rows().column(T::NazwaPodmiotu).LongestSeen, 130);
}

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
        {1, 1, "", "1;2018-02-31;a;b;1;2", "Błąd określenia DATY wg(2018-02-31)"},
        {1, 1, "", "1;05-01-2018;a;b;1;2", "Błąd określenia ROKU(05-0) wg [05-01-2018]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Workspace fresh;
        RecordingUi freshUi;
        fresh.settings().setItemIndex(u"cb_separator_ItemIndex", 2);
        fresh.settings().setItemIndex(u"cb_data_ItemIndex", 1);
        for (int row = 1; row <= 6; ++row)
            fresh.tab_WB().setCell(3, row, QString::number(row));
        fresh.tab_WB().setCell(c.col, c.row, QString::fromUtf8(c.cell));
        // A row already in the table stays as it is.
        fresh.mt_WB_().append();
        fresh.mt_WB_().setInteger(T::NumerWiersza, 7);
        fresh.mt_WB_().post();
        const int before = fresh.mt_WB_().rowCount();
        const QString line = QString::fromUtf8(c.line);
        EXPECT_FALSE(ImportStatementLine(fresh, line, freshUi));
        EXPECT_EQ(fresh.mt_WB_().rowCount(), before);
        EXPECT_EQ(fresh.mt_WB_().row(0).integer(T::NumerWiersza), 7);
        EXPECT_EQ(fresh.mt_WB_().state(), T::State::Browse);
        ASSERT_EQ(freshUi.messages.size(), 1);
        EXPECT_EQ(freshUi.messages[0].kind, UiMessage::Error);
        EXPECT_EQ(freshUi.messages[0].text, RowError(line, QString::fromUtf8(c.message)));
    }
}

TEST_F(ApplyStatement, EmptyLineAddsNothingAndSaysNothing) {
    EXPECT_FALSE(Import(QString()));
    EXPECT_EQ(rows().rowCount(), 0);
    EXPECT_TRUE(ui.messages.isEmpty());
    // A line of blanks is not empty: it gives a row of empty columns.
    EXPECT_TRUE(Import(QStringLiteral("  ")));
    EXPECT_EQ(rows().rowCount(), 1);
}

TEST_F(ApplyStatement, OtherBlockNameAndTarget) {
    StatementTable target;
    const LineSettings settings{u'|', u'.', 0};
    EXPECT_TRUE(ApplyStatementTable(QStringLiteral("x|05-01-2018|a|b|1.5|2"), wb(), QString::fromUtf8("Próba"), target,
                                    nullptr, settings, ui));
    EXPECT_FALSE(ApplyStatementTable(QStringLiteral("x|05-1-2018|a|b|1.5|2"), wb(), QString::fromUtf8("Próba"), target,
                                     nullptr, settings, ui));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QString::fromUtf8("Błąd podziału wiersza Próba:\rx|05-1-2018|a|b|1.5|2\r"
                                                     "Komunikat:Błąd określenia MIESIĄCA(1-) wg [05-1-2018]"));
    ASSERT_EQ(target.rowCount(), 1);
    EXPECT_EQ(target.row(0).integer(T::NumerWiersza), 0); // "x" reads as the default 0
    EXPECT_EQ(target.row(0).number(T::KwotaOperacji), 1.5);
    EXPECT_EQ(rows().rowCount(), 0);
}

TEST_F(ApplyStatement, ImportSettingsAreReadForEveryLine) {
    ASSERT_TRUE(Import(QStringLiteral("1;2018-01-05;a;b;1,5;2")));
    ws.settings().setItemIndex(u"cb_separator_ItemIndex", 1);
    ws.settings().setItemIndex(u"cb_koma_ItemIndex", 1);
    ws.settings().setItemIndex(u"cb_data_ItemIndex", 0);
    ASSERT_TRUE(Import(QStringLiteral("2|05-01-2018|a;x|b|1,5|2.25")));
    EXPECT_EQ(rows().row(0).number(T::KwotaOperacji), 1.5);
    EXPECT_EQ(rows().row(1).number(T::DataOperacji), EncodeDate(2018, 1, 5));
    EXPECT_EQ(rows().row(1).text(T::NazwaPodmiotu), QStringLiteral("a;x"));
    EXPECT_EQ(rows().row(1).number(T::KwotaOperacji), 15.0); // "," is no decimal separator now
    EXPECT_EQ(rows().row(1).number(T::SaldoOperacji), 2.25);
}

// ---- header --------------------------------------------------------------------------------------

namespace {

class ApplyHeader : public ::testing::Test {
protected:
    ApplyHeader() {
        ws.settings().setItemIndex(u"cb_separator_ItemIndex", 2);
        ws.settings().setItemIndex(u"cb_data_ItemIndex", 1);
    }
    HeaderEntry& entry(const char* name) { return *ws.findHeader(QString::fromLatin1(name)); }
    Workspace ws;
    RecordingUi ui;
};

} // namespace

TEST_F(ApplyHeader, DefaultTableFillsEveryItemInOrder) {
    QStringList fields = {"2018-01-01", "2018-01-31", "PL61109010140000071219812874",
                          "1 000,50",   "-20.25",     "EUR",
                          "0271",       "1234567890", QString::fromUtf8("Firma Łączność"),
                          "123456789",  "PL",         "mazowieckie",
                          "Warszawa",   "Mokotów",    "Puławska",
                          "1",          "2",          "Warszawa",
                          "02-500",     "Warszawa"};
    ASSERT_TRUE(ApplyHeaderTable(ws, fields.join(u';'), ui));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(entry("ed_DataOd").date(), EncodeDate(2018, 1, 1));
    EXPECT_EQ(entry("ed_DataDo").date(), EncodeDate(2018, 1, 31));
    EXPECT_EQ(entry("ed_NumerRachunku").text(), fields[2]);
    EXPECT_EQ(entry("ed_SaldoPoczatkowe").amount(), 1000.5);
    EXPECT_EQ(entry("ed_SaldoKoncowe").amount(), -20.25);
    const char* textInputs[] = {
        "ed_DomyslnyKodWaluty", "ed_KodUrzedu",   "ed_NIP",   "ed_PelnaNazwa", "ed_REGON",  "ed_KodKraju",
        "ed_Wojewodztwo",       "ed_Powiat",      "ed_Gmina", "ed_Ulica",      "ed_NrDomu", "ed_NrLokalu",
        "ed_Miejscowosc",       "ed_KodPocztowy", "ed_Poczta"};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(entry(textInputs[i]).text(), fields[5 + i]) << textInputs[i];
}

TEST_F(ApplyHeader, DateWithoutFieldNumberIsLeftAlone) {
    entry("ed_DataOd").setDate(EncodeDate(2017, 5, 5));
    ws.SG_NAG().setCell(1, 1, QString());
    ws.SG_NAG().setCell(2, 1, QStringLiteral("2018-01-01"));
    ASSERT_TRUE(ApplyHeaderTable(ws, QStringLiteral("2019-01-01;;"), ui));
    EXPECT_EQ(entry("ed_DataOd").date(), EncodeDate(2017, 5, 5));
    // An empty date field empties the date.
    EXPECT_EQ(entry("ed_DataDo").date(), kNoDate);
}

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
    ws.SG_NAG().setRowCount(22);
    ws.SG_NAG().setCell(0, 21, QStringLiteral("CelZlozenia"));
    ws.SG_NAG().setCell(1, 1, QString()); // no dates from this line
    ws.SG_NAG().setCell(1, 2, QString());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fieldCell << "/" << c.defaultText << "/" << c.before);
        entry("ed_CelZlozenia").setChecked(c.before);
        ws.SG_NAG().setCell(1, 21, QString::fromLatin1(c.fieldCell));
        ws.SG_NAG().setCell(2, 21, QString::fromLatin1(c.defaultText));
        ASSERT_TRUE(ApplyHeaderTable(ws, QStringLiteral("N;kor;"), ui));
        EXPECT_EQ(entry("ed_CelZlozenia").checked(), c.after);
    }
    // The word list of "Prawda:" decides the rest.
    ws.settings().setText(u"edx_TRUE_Text", QStringLiteral("JA;"));
    ws.SG_NAG().setCell(1, 21, QString());
    for (const char* word : {"ja", "TAK"}) {
        entry("ed_CelZlozenia").setChecked(false);
        ws.SG_NAG().setCell(2, 21, QString::fromLatin1(word));
        ASSERT_TRUE(ApplyHeaderTable(ws, QStringLiteral("x"), ui));
        EXPECT_EQ(entry("ed_CelZlozenia").checked(), word[0] == 'j') << word;
    }
}

TEST_F(ApplyHeader, DefaultsAndUnknownItems) {
    ConnectionTable& nag = ws.SG_NAG();
    nag.setCell(1, 8, QString()); // NIP: no field, default
    nag.setCell(2, 8, QStringLiteral("000"));
    nag.setCell(2, 9, QStringLiteral("(brak)"));    // PelnaNazwa: field 9 empty, default
    nag.setCell(0, 10, QStringLiteral("Nieznane")); // no input of that name: passed over
    nag.setCell(0, 11, QStringLiteral("kodkraju")); // letter case ignored
    entry("ed_PelnaNazwa").setText(QStringLiteral("old"));
    ASSERT_TRUE(ApplyHeaderTable(ws, QStringLiteral(";;;;;;;;;;PL"), ui));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(entry("ed_NIP").text(), QStringLiteral("000"));
    EXPECT_EQ(entry("ed_PelnaNazwa").text(), QStringLiteral("(brak)"));
    EXPECT_EQ(entry("ed_KodKraju").text(), QStringLiteral("PL"));
    EXPECT_EQ(entry("ed_REGON").text(), QString()); // untouched, still initial
    // A default longer than the typing limit is not cut.
    nag.setCell(1, 6, QString());
    nag.setCell(2, 6, QStringLiteral("EURO"));
    ASSERT_TRUE(ApplyHeaderTable(ws, QString(), ui));
    EXPECT_EQ(entry("ed_DomyslnyKodWaluty").text(), QStringLiteral("EURO"));
}

TEST_F(ApplyHeader, AnErrorStopsTheLineAndKeepsWhatWasFilled) {
    ConnectionTable& nag = ws.SG_NAG();
    // Rows in table order: NIP first, then a broken date, then REGON.
    NewHeaderTable(nag);
    nag.setRowCount(4);
    nag.setCell(0, 1, QStringLiteral("NIP"));
    nag.setCell(0, 2, QStringLiteral("DataOd"));
    nag.setCell(1, 2, QStringLiteral("2"));
    nag.setCell(0, 3, QStringLiteral("REGON"));
    nag.setCell(1, 3, QStringLiteral("3"));
    const QString line = QStringLiteral("123;2018-13-01;999");
    EXPECT_FALSE(ApplyHeaderTable(ws, line, ui));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
    EXPECT_EQ(ui.messages[0].text, QString::fromUtf8("Błąd podziału wiersza nagłówka:\r123;2018-13-01;999\rKomunikat:"
                                                     "Błąd określenia DATY wg(2018-13-01)"));
    EXPECT_EQ(entry("ed_NIP").text(), QStringLiteral("123"));
    EXPECT_EQ(entry("ed_REGON").text(), QString());
}

TEST_F(ApplyHeader, AmountInputsReadTheirText) {
    ConnectionTable& nag = ws.SG_NAG();
    entry("ed_SaldoPoczatkowe").setAmount(5);
    ASSERT_TRUE(ApplyHeaderTable(ws, QStringLiteral(";;;1.234,50;"), ui)); // two separators: keeps 5
    EXPECT_EQ(entry("ed_SaldoPoczatkowe").text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(entry("ed_SaldoPoczatkowe").amount(), 5.0);
    EXPECT_EQ(entry("ed_SaldoKoncowe").amount(), 0.0); // empty field, empty default: empty text is 0
    nag.setCell(2, 4, QStringLiteral("7,5"));
    ASSERT_TRUE(ApplyHeaderTable(ws, QStringLiteral(";;;;"), ui));
    EXPECT_EQ(entry("ed_SaldoPoczatkowe").amount(), 7.5);
}
