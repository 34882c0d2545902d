#include "app/settings_file.h"
#include "app/ui_rules.h"
#include "app/workspace.h"
#include "common/date_value.h"
#include "common/recording_ui.h"
#include "import/import_run.h"
#include "qt_printers.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

using T = StatementTable;

const QString kPrefix = QString::fromUtf8("Błąd imporu danych:");
const QString kNotAll = QString::fromUtf8("Nie wszystką sprzedaż wczytano poprawnie");
const QString kNoHeader = QString::fromUtf8("Brak bloku NAGŁÓWEK");
const QString kNoBlock = QString::fromUtf8("Brak bloku Wyciągi");

QString Count(int n) {
    return QString::fromUtf8("Wczytano %1 pozycji Wyciągów").arg(n);
}

// A workspace with a statement table that maps fields 1 to 6 in row order and a header table that
// maps NIP, REGON and PelnaNazwa from fields 1 to 3 (the other header items map nothing). Lines
// are separated by ";" with a decimal comma and dates year first.
class ImportRunTest : public ::testing::Test {
protected:
    ImportRunTest() {
        set("cb_separator_ItemIndex", "2");
        set("cb_data_ItemIndex", "1");
        for (int row = 1; row <= 6; ++row)
            ws.tab_WB().setCell(3, row, QString::number(row));
        ConnectionTable& nag = ws.SG_NAG();
        for (int row = 1; row < nag.rowCount(); ++row) {
            const QString name = nag.cell(0, row);
            nag.setCell(1, row,
                        name == u"NIP"          ? QStringLiteral("1")
                        : name == u"REGON"      ? QStringLiteral("2")
                        : name == u"PelnaNazwa" ? QStringLiteral("3")
                                                : QString());
        }
    }

    void set(const char* key, const char* value) {
        ASSERT_TRUE(ApplySettingValue(ws, QString::fromLatin1(key), QString::fromUtf8(value))) << key;
    }
    QString write(const QByteArray& bytes, const char* name = "import.txt") {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString writeLines(const QStringList& lines) { return write(lines.join(u"\r\n").toUtf8() + "\r\n"); }
    void importAll(const QStringList& lines) {
        set("cb_PL_ItemIndex", "1");
        act_ImportujExecute(ws, ui, writeLines(lines));
    }
    // Appends n rows numbered from 1000 to the statement table.
    void addRows(int n) {
        for (int i = 0; i < n; ++i) {
            rows().append();
            rows().setInteger(T::NumerWiersza, 1000 + i);
            rows().post();
        }
    }
    QList<int> numbers() const {
        QList<int> out;
        for (int r = 0; r < ws.mt_WB_().rowCount(); ++r)
            out << ws.mt_WB_().row(r).integer(T::NumerWiersza);
        return out;
    }
    StatementTable& rows() { return ws.mt_WB_(); }
    QString header(const char* name) { return ws.findHeader(QString::fromLatin1(name))->text(); }

    QTemporaryDir dir;
    Workspace ws;
    RecordingUi ui;
};

} // namespace

TEST_F(ImportRunTest, FileThatCannotBeReadImportsNothing) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool create;
        QString message; // after the prefix; empty: only the prefix is checked
    } cases[] = {
        {"empty", QByteArray(), true, QString::fromUtf8("Plik jest \"pusty\"")},
        {"a character 0 first", QByteArray("\0[Wyciagi_Start]\r\n1;2024-01-02", 30), true,
         QString::fromUtf8("Plik jest \"pusty\"")},
        {"missing", QByteArray(), false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        addRows(1);
        const QString path = c.create ? write(c.bytes) : dir.filePath(QStringLiteral("brak.txt"));
        act_ImportujExecute(ws, ui, path);
        ASSERT_EQ(ui.messages.size(), 1) << ui.texts().join(u'|').toStdString();
        EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
        EXPECT_TRUE(ui.messages[0].text.startsWith(kPrefix));
        if (!c.message.isEmpty())
            EXPECT_EQ(ui.messages[0].text, kPrefix + c.message);
        else
            EXPECT_GT(ui.messages[0].text.size(), kPrefix.size() + 5); // says what went wrong
        EXPECT_EQ(rows().rowCount(), 1);                               // nothing was touched
        rows().emptyTable();
        EXPECT_FALSE(ws.importRunning);
    }
}

TEST_F(ImportRunTest, FileOfOneEmptyLineIsNotEmpty) {
    ImportRun run(ws, ui);
    ASSERT_TRUE(run.LoadImportFile(write("\r\n")));
    ASSERT_NE(run.ImpStrings(), nullptr);
    EXPECT_EQ(run.ImpStrings()->count(), 1);
    run.ImportAll();
    EXPECT_EQ(run.ImpStrings(), nullptr); // released
    EXPECT_EQ(ui.texts(), (QStringList{kNoHeader, kNoBlock, Count(0)}));
}

TEST_F(ImportRunTest, EveryEncodingAndLineBreak) {
    struct Case {
        const char* file;
        int cbPL;
    } cases[] = {
        {"wyciag_cp1250_crlf.txt", 0},  {"wyciag_utf8_bom_lf.txt", 1},       {"wyciag_utf8_lf.txt", 1},
        {"wyciag_cp852_cr.txt", 2},     {"wyciag_utf16le_bom_crlf.txt", -1}, {"wyciag_utf16be_bom_lf.txt", -1},
        {"wyciag_utf8_bom_lf.txt", -1}, {"wyciag_cp1250_crlf.txt", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Workspace fresh;
        RecordingUi freshUi;
        for (int row = 1; row <= 6; ++row)
            fresh.tab_WB().setCell(3, row, QString::number(row));
        fresh.settings().setItemIndex(u"cb_PL_ItemIndex", c.cbPL); // Tab, decimal comma, DD-MM-RRRR
        act_ImportujExecute(fresh, freshUi, QStringLiteral(JPKWB_TEST_DATA "/import/") + QLatin1String(c.file));
        EXPECT_EQ(freshUi.texts(), QStringList{Count(1)});
        EXPECT_EQ(fresh.findHeader(u"ed_PelnaNazwa")->text(), QString::fromUtf8("Zażółć Gęślą Jaźń Sp. z o.o."));
        EXPECT_EQ(fresh.findHeader(u"ed_Ulica")->text(), QString::fromUtf8("ul. Źródlana"));
        EXPECT_EQ(fresh.findHeader(u"ed_DataOd")->date(), EncodeDate(2024, 3, 1));
        EXPECT_EQ(fresh.findHeader(u"ed_SaldoPoczatkowe")->amount(), 1000.0);
        EXPECT_EQ(fresh.findHeader(u"ed_NrLokalu")->text(), QString()); // an empty line is a field
        EXPECT_EQ(fresh.findHeader(u"ed_Poczta")->text(), QString::fromUtf8("Łódź"));
        ASSERT_EQ(fresh.mt_WB_().rowCount(), 1);
        const StatementRow& row = fresh.mt_WB_().row(0);
        EXPECT_EQ(row.text(T::NazwaPodmiotu), QString::fromUtf8("Żabka Polska"));
        EXPECT_EQ(row.text(T::OpisOperacji), QString::fromUtf8("Zakupy środków czystości"));
        EXPECT_EQ(row.number(T::KwotaOperacji), -12.5);
        EXPECT_EQ(row.number(T::DataOperacji), EncodeDate(2024, 3, 4));
    }
}

TEST_F(ImportRunTest, Discriminator) {
    struct Case {
        const char* name;
        bool ticked;
        const char* text;
        const char* firstLine;
        bool accepted;
    } cases[] = {
        {"asterisks must be in the line", true, "*JPK_WB(1)*", "JPK_WB(1) export", false},
        {"plain substring", true, "*JPK_WB(1)*", "eksport *JPK_WB(1)* marzec", true},
        {"letter case matters", true, "*JPK_WB(1)*", "*jpk_wb(1)*", false},
        {"question mark is no wildcard", true, "JPK?WB", "JPK_WB", false},
        {"an empty text is never contained", true, "", "cokolwiek", false},
        {"only the first line counts", true, "WB", "naglowek", false},
        {"not ticked", false, "*JPK_WB(1)*", "cokolwiek", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        rows().emptyTable();
        ws.findHeader(u"ed_NIP")->setText(QString());
        set("chb_wyroznik_Checked", c.ticked ? "TRUE" : "FALSE");
        set("edx_Wyroznik_Text", c.text);
        set("rb_nag_wiersz_Checked", "TRUE");
        importAll({QString::fromUtf8(c.firstLine), "WB", "[Naglowek_Start]", "111;222;Firma", "[Wyciagi_Start]",
                   "7;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Koniec]"});
        if (c.accepted) {
            EXPECT_EQ(ui.texts(), QStringList{Count(1)});
            EXPECT_EQ(header("ed_NIP"), QStringLiteral("111"));
            EXPECT_EQ(rows().rowCount(), 1);
        } else {
            EXPECT_EQ(ui.texts(),
                      QStringList{kPrefix + QString::fromUtf8("Plik nie zawiera ustalonego wyróżnika \"%1\"")
                                                .arg(QString::fromUtf8(c.text))});
            EXPECT_EQ(header("ed_NIP"), QString());
            EXPECT_EQ(rows().rowCount(), 0);
        }
    }
}

TEST_F(ImportRunTest, MarkersAreWholeExactLines) {
    struct Case {
        const char* name;
        const char* headerMarker;
        const char* blockMarker;
    } cases[] = {
        {"trailing blank", "[Naglowek_Start] ", "[Wyciagi_Start] "},
        {"leading blank", " [Naglowek_Start]", " [Wyciagi_Start]"},
        {"letter case", "[naglowek_start]", "[WYCIAGI_START]"},
        {"part of a line", "x[Naglowek_Start]", "[Wyciagi_Start];"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        importAll({QString::fromUtf8(c.headerMarker), "111;222;Firma", QString::fromUtf8(c.blockMarker),
                   "7;2024-01-02;A;B;1,00;2,00"});
        EXPECT_EQ(ui.texts(), (QStringList{kNoHeader, kNoBlock, Count(0)}));
        EXPECT_EQ(rows().rowCount(), 0);
        EXPECT_EQ(header("ed_NIP"), QString());
    }
}

TEST_F(ImportRunTest, HeaderLayouts) {
    struct Case {
        const char* name;
        const char* layout; // "wiersz" or "kolumny"
        bool secondLine;
        QStringList block; // the lines after the header start marker
        const char* nip;
        const char* regon;
        const char* pelnaNazwa;
    } cases[] = {
        {"columns: one line per field", "kolumny", false, {"a", "b", "c", "[Naglowek_Koniec]", "x"}, "a", "b", "c"},
        {"columns: a line with the separator shifts the fields",
         "kolumny",
         false,
         {"a", "b1;b2", "c", "[Naglowek_Koniec]"},
         "a",
         "b1",
         "b2"},
        {"columns: the descriptive line box plays no part",
         "kolumny",
         true,
         {"a", "b", "[Naglowek_Koniec]", "c"},
         "a",
         "b",
         ""},
        {"columns: up to the end of the file", "kolumny", false, {"a", "b"}, "a", "b", ""},
        {"columns: an empty line is an empty field", "kolumny", false, {"a", "", "c"}, "a", "", "c"},
        {"row: the line after the marker", "wiersz", false, {"a;b;c", "d;e;f"}, "a", "b", "c"},
        {"row: the second line after a descriptive one", "wiersz", true, {"NIP;REGON;Nazwa", "d;e;f"}, "d", "e", "f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        set(c.layout[0] == 'w' ? "rb_nag_wiersz_Checked" : "rb_nag_kolumny_Checked", "TRUE");
        set("chb_nag_OdDrugiegoWiersza_Checked", c.secondLine ? "TRUE" : "FALSE");
        importAll(QStringList{"opis", "[Naglowek_Start]"} + c.block);
        EXPECT_EQ(ui.texts(), (QStringList{kNoBlock, Count(0)}));
        EXPECT_EQ(header("ed_NIP"), QString::fromUtf8(c.nip));
        EXPECT_EQ(header("ed_REGON"), QString::fromUtf8(c.regon));
        EXPECT_EQ(header("ed_PelnaNazwa"), QString::fromUtf8(c.pelnaNazwa));
    }
}

TEST_F(ImportRunTest, HeaderMarkerOnTheLastLineFailsWithTheIndexErrorAndImportsNoRows) {
    set("rb_nag_wiersz_Checked", "TRUE");
    importAll({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Koniec]", "[Naglowek_Start]"});
    ASSERT_EQ(ui.messages.size(), 1) << ui.texts().join(u'|').toStdString();
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
    EXPECT_TRUE(ui.messages[0].text.startsWith(kPrefix + QString::fromUtf8("Indeks wiersza poza zakresem")))
        << ui.messages[0].text.toStdString();
    EXPECT_EQ(rows().rowCount(), 0);
    EXPECT_FALSE(ws.importRunning);
}

TEST_F(ImportRunTest, EmptyLineStopsItsBlock) {
    importAll({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "", "2;2024-01-03;A;B;1,00;3,00", "[Wyciagi_Koniec]",
               "[Wyciagi_Start]", "3;2024-01-04;A;B;1,00;4,00", "[Wyciagi_Koniec]"});
    // The second block empties the table again (appending is off) and imports its row.
    EXPECT_EQ(ui.texts(), (QStringList{kNoHeader, kNotAll, Count(1)}));
    EXPECT_EQ(numbers(), QList<int>{3});

    ui.messages.clear();
    rows().emptyTable();
    set("chb_wb_append_Checked", "TRUE");
    importAll({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "", "2;2024-01-03;A;B;1,00;3,00", "[Wyciagi_Koniec]",
               "[Wyciagi_Start]", "3;2024-01-04;A;B;1,00;4,00"});
    EXPECT_EQ(ui.texts(), (QStringList{kNoHeader, kNotAll, Count(2)}));
    EXPECT_EQ(numbers(), (QList<int>{1, 3}));
}

TEST_F(ImportRunTest, LineErrorStopsItsBlockAfterTheMappingMessage) {
    importAll({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "2;2024-13-45;A;B;1,00;3,00",
               "3;2024-01-04;A;B;1,00;4,00", "[Wyciagi_Koniec]"});
    ASSERT_EQ(ui.messages.size(), 4) << ui.texts().join(u'|').toStdString();
    EXPECT_EQ(ui.messages[0].text, kNoHeader);
    EXPECT_TRUE(ui.messages[1].text.startsWith(QString::fromUtf8("Błąd podziału wiersza Wyciągi:\r2;2024-13-45;")));
    EXPECT_EQ(ui.messages[2].text, kNotAll);
    EXPECT_EQ(ui.messages[2].kind, UiMessage::Error);
    EXPECT_EQ(ui.messages[3].text, Count(1));
    EXPECT_EQ(numbers(), QList<int>{1});
}

TEST_F(ImportRunTest, BlocksAndTheCountMessage) {
    const QStringList twoBlocks = {"[Wyciagi_Start]",
                                   "1;2024-01-02;A;B;1,00;2,00",
                                   "2;2024-01-02;A;B;1,00;2,00",
                                   "3;2024-01-02;A;B;1,00;2,00",
                                   "[Wyciagi_Koniec]",
                                   "poza blokiem",
                                   "[Wyciagi_Start]",
                                   "4;2024-01-02;A;B;1,00;2,00",
                                   "5;2024-01-02;A;B;1,00;2,00",
                                   "[Wyciagi_Koniec]"};
    struct Case {
        const char* name;
        bool append;
        QStringList lines;
        int rows;
        QString count;
        QStringList before; // messages before the count
    } cases[] = {
        {"two blocks, appending off: the last block stays", false, twoBlocks, 2, Count(2), {kNoHeader}},
        {"two blocks, appending on: the growth", true, twoBlocks, 10, Count(5), {kNoHeader}},
        {"no block, appending off: the growth, 0",
         false,
         {"1;2024-01-02;A;B;1,00;2,00"},
         5,
         Count(0),
         {kNoHeader, kNoBlock}},
        {"a block without its end marker runs to the end of the file",
         false,
         {"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "2;2024-01-02;A;B;1,00;2,00"},
         2,
         Count(2),
         {kNoHeader}},
        {"an empty block, appending off", false, {"[Wyciagi_Start]", "[Wyciagi_Koniec]"}, 0, Count(0), {kNoHeader}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        rows().emptyTable();
        addRows(5);
        set("chb_wb_append_Checked", c.append ? "TRUE" : "FALSE");
        importAll(c.lines);
        EXPECT_EQ(ui.texts(), c.before + QStringList{c.count});
        EXPECT_EQ(rows().rowCount(), c.rows);
    }
}

TEST_F(ImportRunTest, BlockWithoutEndMarkerEndsWhereTheNextBlockBegins) {
    set("chb_wb_append_Checked", "TRUE");
    importAll({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Start]", "2;2024-01-02;A;B;1,00;2,00"});
    EXPECT_EQ(ui.texts(), (QStringList{kNoHeader, Count(2)}));
    EXPECT_EQ(numbers(), (QList<int>{1, 2}));
}

TEST_F(ImportRunTest, DescriptiveFirstLineOfEveryBlockIsSkipped) {
    set("chb_wb_OdDrugiegoWiersza_Checked", "TRUE");
    set("chb_wb_append_Checked", "TRUE");
    importAll({"[Wyciagi_Start]", "Lp;Data;Nazwa;Opis;Kwota;Saldo", "1;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Koniec]",
               "[Wyciagi_Start]", "Lp;Data;Nazwa;Opis;Kwota;Saldo", "2;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Koniec]"});
    EXPECT_EQ(ui.texts(), (QStringList{kNoHeader, Count(2)}));
    EXPECT_EQ(numbers(), (QList<int>{1, 2}));
}

TEST_F(ImportRunTest, WithoutSeparatorEachLineIsOneField) {
    set("cb_separator_ItemIndex", "-1");
    ws.tab_WB().setCell(3, 1, QString()); // NumerWiersza from nothing
    ws.tab_WB().setCell(3, 2, QString());
    ws.tab_WB().setCell(3, 3, QStringLiteral("1")); // NazwaPodmiotu: field 1
    ws.tab_WB().setCell(3, 4, QStringLiteral("2")); // OpisOperacji: field 2, which never exists
    importAll({"[Wyciagi_Start]", "a;b\tc|d,e", "[Wyciagi_Koniec]"});
    EXPECT_EQ(ui.texts(), (QStringList{kNoHeader, Count(1)}));
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rows().row(0).text(T::NazwaPodmiotu), QStringLiteral("a;b\tc|d,e"));
    EXPECT_TRUE(rows().row(0).isNull(T::OpisOperacji));
}

TEST_F(ImportRunTest, ChoicesOfTheCommonFile) {
    struct Case {
        const char* name;
        const char* nag; // the header radio button chosen
        const char* wb;  // the statement radio button chosen
        QStringList messages;
        const char* nip;
        int rows;
    } cases[] = {
        {"both", "rb_nag_WspolnyPlik_Checked", "rb_wb_WspolnyPlik_Checked", {Count(1)}, "111", 1},
        {"header from another file", "rb_nag_OsobnyPlik_Checked", "rb_wb_WspolnyPlik_Checked", {Count(1)}, "", 1},
        {"no header", "rb_sp_BrakPliku_Checked", "rb_wb_WspolnyPlik_Checked", {Count(1)}, "", 1},
        {"statements from another file", "rb_nag_WspolnyPlik_Checked", "rb_wb_OsobnyPlik_Checked", {}, "111", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace fresh;
        RecordingUi freshUi;
        for (int row = 1; row <= 6; ++row)
            fresh.tab_WB().setCell(3, row, QString::number(row));
        fresh.settings().setItemIndex(u"cb_separator_ItemIndex", 2);
        fresh.settings().setItemIndex(u"cb_data_ItemIndex", 1);
        ASSERT_TRUE(ApplySettingValue(fresh, QString::fromLatin1(c.nag), QStringLiteral("TRUE")));
        ASSERT_TRUE(ApplySettingValue(fresh, QString::fromLatin1(c.wb), QStringLiteral("TRUE")));
        act_ImportujExecute(fresh, freshUi,
                            writeLines({"[Naglowek_Start]", "x", "x", "x", "x", "x", "x", "x", "111",
                                        "[Naglowek_Koniec]", "[Wyciagi_Start]", "7;2024-01-02;A;B;1,00;2,00"}));
        EXPECT_EQ(freshUi.texts(), c.messages);
        EXPECT_EQ(fresh.findHeader(u"ed_NIP")->text(), QString::fromLatin1(c.nip));
        EXPECT_EQ(fresh.mt_WB_().rowCount(), c.rows);
    }
}

TEST_F(ImportRunTest, ColumnLayoutOfStatementsImportsNothing) {
    set("rb_wb_kolumny_Checked", "TRUE");
    addRows(2);
    importAll({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00"});
    EXPECT_EQ(ui.texts(), (QStringList{kNoHeader, QStringLiteral("todo-sprzedaz kolumnowa"), Count(0)}));
    EXPECT_EQ(rows().rowCount(), 0); // the block still emptied the table
}

TEST_F(ImportRunTest, SeparateHeaderFile) {
    struct Case {
        const char* name;
        const char* layout;
        bool secondLine;
        QStringList lines;
        QStringList messages;
        const char* nip;
    } cases[] = {
        {"row layout: the first line", "wiersz", false, {"1;2;3", "4;5;6"}, {"Wczytano dane NAGŁÓWKA"}, "1"},
        {"row layout: after a descriptive line",
         "wiersz",
         true,
         {"NIP;REGON", "4;5;6"},
         {"Wczytano dane NAGŁÓWKA"},
         "4"},
        {"column layout: no start marker, stops at the end marker",
         "kolumny",
         false,
         {"[Naglowek_Start]", "2", "3", "[Naglowek_Koniec]", "z"},
         {"Wczytano dane NAGŁÓWKA"},
         "[Naglowek_Start]"},
    };
    set("rb_nag_OsobnyPlik_Checked", "TRUE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        set(c.layout[0] == 'w' ? "rb_nag_wiersz_Checked" : "rb_nag_kolumny_Checked", "TRUE");
        set("chb_nag_OdDrugiegoWiersza_Checked", c.secondLine ? "TRUE" : "FALSE");
        Act_ImportNaglowekExecute(ws, ui, writeLines(c.lines));
        EXPECT_EQ(ui.texts(), c.messages);
        EXPECT_EQ(header("ed_NIP"), QString::fromUtf8(c.nip));
    }
}

TEST_F(ImportRunTest, SeparateHeaderFileFailures) {
    set("rb_nag_OsobnyPlik_Checked", "TRUE");
    set("rb_nag_wiersz_Checked", "TRUE");
    // A date that does not read: the mapping's message, then the action's.
    ws.SG_NAG().setCell(1, 1, QStringLiteral("4")); // DataOd from field 4
    Act_ImportNaglowekExecute(ws, ui, writeLines({"1;2;3;2024-02-30"}));
    ASSERT_EQ(ui.messages.size(), 2) << ui.texts().join(u'|').toStdString();
    EXPECT_TRUE(
        ui.messages[0].text.startsWith(QString::fromUtf8("Błąd podziału wiersza nagłówka:\r1;2;3;2024-02-30\r")));
    EXPECT_EQ(ui.messages[1].text, QString::fromUtf8("Nie udało sie pobrać danych nagłowka"));
    EXPECT_EQ(ui.messages[1].kind, UiMessage::Error);

    // A descriptive first line and nothing after it: the index error behind the prefix.
    ui.messages.clear();
    set("chb_nag_OdDrugiegoWiersza_Checked", "TRUE");
    Act_ImportNaglowekExecute(ws, ui, writeLines({"NIP;REGON"}));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith(kPrefix + QString::fromUtf8("Indeks wiersza poza zakresem")));
    EXPECT_FALSE(ws.importRunning);
}

TEST_F(ImportRunTest, SeparateStatementFile) {
    set("rb_wb_OsobnyPlik_Checked", "TRUE");
    addRows(1);
    Act_ImportujWBExecute(ws, ui,
                          writeLines({"1;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Start]", "[Wyciagi_Koniec]",
                                      "3;2024-01-02;A;B;1,00;2,00"}));
    // "[Wyciagi_Start]" means nothing here: it is a line like any other, and its field 1 reads as 0.
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("Wczytano dane Wyciągów")});
    EXPECT_EQ(numbers(), (QList<int>{1, 0}));

    ui.messages.clear();
    set("chb_wb_OdDrugiegoWiersza_Checked", "TRUE");
    set("chb_wb_append_Checked", "TRUE");
    Act_ImportujWBExecute(ws, ui, writeLines({"opis", "5;2024-01-02;A;B;1,00;2,00", "", "6;2024-01-02;A;B;1,00;2,00"}));
    EXPECT_EQ(ui.texts(), (QStringList{kNotAll, QString::fromUtf8("Nie udało sie pobrać poprawnie danych Wyciągów")}));
    EXPECT_EQ(numbers(), (QList<int>{1, 0, 5}));
}

namespace {
// Records, at every event pump, whether the workspace shows an import running.
class WatchingUi : public RecordingUi {
public:
    explicit WatchingUi(const Workspace& ws) : m_ws(ws) {}
    void processEvents() override {
        RecordingUi::processEvents();
        runningSeen.append(m_ws.importRunning);
        actImportujSeen.append(ImportUiRules(m_ws.settings(), m_ws.importRunning).act_Importuj);
    }
    QList<bool> runningSeen;
    QList<bool> actImportujSeen;

private:
    const Workspace& m_ws;
};
} // namespace

TEST_F(ImportRunTest, QuietTableGaugeAndEventsWhileRowsAreImported) {
    int inserted = 0, resets = 0, aboutToReset = 0;
    QObject::connect(&rows(), &StatementTable::rowsInserted, [&] { ++inserted; });
    QObject::connect(&rows(), &StatementTable::tableReset, [&] { ++resets; });
    QObject::connect(&rows(), &StatementTable::tableAboutToBeReset, [&] { ++aboutToReset; });
    WatchingUi watching(ws);
    set("cb_PL_ItemIndex", "1");
    act_ImportujExecute(ws, watching,
                        writeLines({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "2;2024-01-02;A;B;1,00;2,00",
                                    "3;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Koniec]", "[Wyciagi_Start]",
                                    "4;2024-01-02;A;B;1,00;2,00"}));
    EXPECT_EQ(watching.texts(), (QStringList{kNoHeader, Count(1)}));
    EXPECT_EQ(inserted, 0); // no signal per row
    EXPECT_EQ(resets, 2);   // once per block
    EXPECT_EQ(aboutToReset, 2);
    EXPECT_EQ(watching.gaugeMaximum, 7);
    EXPECT_EQ(watching.gaugePosition, 6);
    EXPECT_FALSE(watching.gaugeVisible);
    // One pump per line passed (4 in the first block, 1 in the second), one after each block.
    EXPECT_EQ(watching.eventPumps, 7);
    EXPECT_EQ(watching.runningSeen, QList<bool>(7, true));
    EXPECT_EQ(watching.actImportujSeen, QList<bool>(7, false));
    EXPECT_FALSE(ws.importRunning);
    EXPECT_TRUE(ImportUiRules(ws.settings(), ws.importRunning).act_Importuj);
}

TEST_F(ImportRunTest, HostileFilesEndWithAClearMessage) {
    // Random bytes, in every encoding.
    QByteArray random(1 << 20, Qt::Uninitialized);
    QRandomGenerator generator(20240301);
    for (char& b : random)
        b = static_cast<char>(generator.bounded(256));
    random[0] = 'x'; // a character 0 at the start would make the file empty
    const QString randomFile = write(random, "random.bin");
    for (int cbPL : {0, 1, 2, -1}) {
        SCOPED_TRACE(cbPL);
        ui.messages.clear();
        set("cb_PL_ItemIndex", QByteArray::number(cbPL).constData());
        act_ImportujExecute(ws, ui, randomFile);
        EXPECT_EQ(ui.texts(), (QStringList{kNoHeader, kNoBlock, Count(0)}));
    }

    // A file of carriage returns only: a million empty lines, in a common and a separate file.
    ui.messages.clear();
    set("cb_PL_ItemIndex", "0");
    const QString crs = write(QByteArray(1'000'000, '\r'), "crs.txt");
    act_ImportujExecute(ws, ui, crs);
    EXPECT_EQ(ui.texts(), (QStringList{kNoHeader, kNoBlock, Count(0)}));
    ui.messages.clear();
    set("rb_wb_OsobnyPlik_Checked", "TRUE");
    Act_ImportujWBExecute(ws, ui, crs);
    EXPECT_EQ(ui.texts(), (QStringList{kNotAll, QString::fromUtf8("Nie udało sie pobrać poprawnie danych Wyciągów")}));

    // Invalid UTF-8 read as UTF-8: the bad bytes become replacement characters, which the text
    // columns (Windows-1250 only) leave out; the row goes in.
    ui.messages.clear();
    rows().emptyTable();
    set("cb_PL_ItemIndex", "1");
    Act_ImportujWBExecute(ws, ui,
                          write(QByteArray("1;2024-01-02;\xff\xfe\xc3(;\xed\xa0\x80;1,00;2,00\r\n"), "bad.txt"));
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("Wczytano dane Wyciągów")});
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rows().row(0).text(T::NazwaPodmiotu), QStringLiteral("("));
    EXPECT_GE(rows().column(T::NazwaPodmiotu).LongestSeen, 2);
}

TEST_F(ImportRunTest, HundredMegabyteSingleLine) {
    // One line of 100 MB in a separate statement file: the text column gets its first 128
    // characters and the length message, and the action reports success.
    set("rb_wb_OsobnyPlik_Checked", "TRUE");
    set("cb_PL_ItemIndex", "0");
    QByteArray line = "1;2024-01-02;";
    const qsizetype size = 100 * 1024 * 1024;
    line.reserve(size);
    line.append(size - line.size() - 11, 'x');
    line.append(";B;1,00;2,0");
    ASSERT_EQ(line.size(), size);
    const qsizetype nameLength = size - 13 - 11;
    Act_ImportujWBExecute(ws, ui, write(line, "long.txt"));
    line.clear();
    EXPECT_EQ(
        ui.texts(),
        (QStringList{QString::fromUtf8("Do pola NazwaPodmiotu[128] wczytywana wartość ma długość %1 !").arg(nameLength),
                     QString::fromUtf8("Wczytano dane Wyciągów")}));
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rows().row(0).text(T::NazwaPodmiotu), QString(128, u'x'));
    EXPECT_EQ(rows().column(T::NazwaPodmiotu).LongestSeen, nameLength);
}

namespace {
// Presses "Importuj Dane" again while the window processes events during an import.
class ImpatientUi : public RecordingUi {
public:
    ImpatientUi(Workspace& ws, QString file) : m_ws(ws), m_file(std::move(file)) {}
    void processEvents() override {
        RecordingUi::processEvents();
        act_ImportujExecute(m_ws, *this, m_file);
        Act_ImportujWBExecute(m_ws, *this, m_file);
    }

private:
    Workspace& m_ws;
    QString m_file;
};
} // namespace

TEST_F(ImportRunTest, NoSecondImportWhileOneRuns) {
    set("cb_PL_ItemIndex", "1");
    const QString file = writeLines({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "2;2024-01-02;A;B;1,00;2,00"});
    ImpatientUi impatient(ws, file);
    act_ImportujExecute(ws, impatient, file);
    EXPECT_EQ(impatient.texts(), (QStringList{kNoHeader, Count(2)}));
    EXPECT_EQ(numbers(), (QList<int>{1, 2}));
    EXPECT_GT(impatient.eventPumps, 0);
    EXPECT_FALSE(ws.importRunning);
}
