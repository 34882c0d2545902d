/*
 * Tests the import actions importCommonFile, importHeaderFile, importRowsFile and importBankFile,
 * and the ImportRun they drive. A run reads a file into lines and finds the header and statement
 * blocks by their markers. It maps fields through the connection tables into its own header and
 * row results, and the Workspace changes only when the action takes those results over. Messages
 * reach a RecordingUi, and losses (what was not read as written) stay in the workspace with their
 * file, line and data part. The cases cover encodings, markers, layouts, losses, cancelling,
 * progress, the busy state, table signals and imports started during an import.
 */
#include "test_paths.h"
#include "app/actions.h"
#include "app/settings.h"
#include "app/ui_rules.h"
#include "app/workspace.h"
#include "common/date_value.h"
#include "common/error.h"
#include "common/notes.h"
#include "common/progress.h"
#include "common/recording_ui.h"
#include "import/import_run.h"
#include "money_support.h"
#include "qt_printers.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace jpkwb;

namespace jpkwb {
// googletest calls this to print a Loss in a failed expectation, showing its text, file and line.
void PrintTo(const Loss& loss, std::ostream* os) {
    *os << '{' << loss.text.toStdString() << ", " << loss.file.toStdString() << ", " << loss.line << '}';
}
} // namespace jpkwb

namespace {

// Message texts are compared in full. kPrefix begins the error messages that end an import in
// these tests.
const QString kPrefix = QString::fromUtf8("Błąd imporu danych:");
const QString kNotAll = QString::fromUtf8("Nie wszystką sprzedaż wczytano poprawnie");
const QString kNoHeader = QString::fromUtf8("Brak bloku NAGŁÓWEK");
const QString kRowsFileDone = QString::fromUtf8("Wczytano dane Wyciągów");
const QString kRowsFileFailed = QString::fromUtf8("Nie udało sie pobrać poprawnie danych Wyciągów");

// The success message that carries the number of statement rows a run imported.
QString Count(int n) {
    return QString::fromUtf8("Wczytano %1 pozycji Wyciągów").arg(n);
}

// The error of a file without the statement block's start marker, as the action tells it.
QString NoBlockError(const QString& path) {
    // The path must be built from the same dir.filePath call as the import's path, because the
    // message quotes it verbatim.
    return kPrefix + QString::fromUtf8("Brak bloku Wyciągi: w pliku %1 nie ma wiersza zaczynającego się znacznikiem "
                                       "początku \"[Wyciagi_Start]\"")
                         .arg(path);
}
// The error when the blocks found hold no operation row. Two empty blocks still give this one
// message.
QString EmptyBlockError(const QString& path) {
    return kPrefix + QString::fromUtf8("Blok Wyciągi po znaczniku początku \"[Wyciagi_Start]\" nie ma w pliku %1 ani "
                                       "jednego wiersza operacji")
                         .arg(path);
}

// The statement table maps fields 1 to 6 to the columns in their order.
void mapRowFields(Workspace& ws) {
    // Column 3 of the statement table holds the field number (the "#pozycji" column). Rows 1 to 6
    // take fields 1 to 6.
    for (int row = 1; row <= 6; ++row)
        ws.tables().setCell(TableKind::Rows, 3, row, QString::number(row));
}

// Makes every progress report of the runs in its scope come at once, so that short runs report
// in their middle too.
class ReportAtEveryLook {
public:
    // An interval of 0 makes every progress check report. The destructor restores kInterval, so
    // tests that follow keep normal pacing even if a test stops early.
    ReportAtEveryLook() { ProgressMeter::setIntervalForTesting(std::chrono::milliseconds(0)); }
    ~ReportAtEveryLook() { ProgressMeter::setIntervalForTesting(ProgressMeter::kInterval); }
    ReportAtEveryLook(const ReportAtEveryLook&) = delete;
    ReportAtEveryLook& operator=(const ReportAtEveryLook&) = delete;
};

// A workspace with a statement table that maps fields 1 to 6 in row order and a header table that
// maps NIP, REGON and PelnaNazwa from fields 1 to 3 (the other header items map nothing). Lines
// are separated by ";" with a decimal comma and dates year first.
class ImportRunTest : public ::testing::Test {
protected:
    // These setting indices are positions in the settings' choice lists: 2 is the field separator
    // named in the class comment, and 1 is the date layout.
    ImportRunTest() {
        settings().setItemIndex(Setting::FieldSeparator, 2);
        settings().setItemIndex(Setting::DateLayout, 1);
        mapRowFields(ws);
        const ConnectionTable nag = ws.tables().table(TableKind::Header);
        // Row 0 of the header table holds headings, so items start at row 1. Column 0 names the
        // item and column 1 takes the field number; every other item gets an empty cell and reads
        // nothing.
        for (int row = 1; row < nag.rowCount(); ++row) {
            const QString name = nag.cell(0, row);
            ws.tables().setCell(TableKind::Header, 1, row,
                                name == u"NIP"          ? QStringLiteral("1")
                                : name == u"REGON"      ? QStringLiteral("2")
                                : name == u"PelnaNazwa" ? QStringLiteral("3")
                                                        : QString());
        }
    }

    Settings& settings() { return ws.settings(); }
    // The QFile closes when it leaves scope, so the bytes are on disk before the path is returned.
    // EXPECT rather than ASSERT is used because the function returns a value.
    QString write(const QByteArray& bytes, const char* name = "import.txt") {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Each line, the last one included, ends with CRLF. This keeps a "last line not ended" loss
    // out of tests that do not ask for one.
    QString writeLines(const QStringList& lines) { return write(lines.join(u"\r\n").toUtf8() + "\r\n"); }
    // Encoding index 1 is the one the messages in HostileFilesEndWithAClearMessage name as UTF-8,
    // which matches writeLines' toUtf8.
    void importAll(const QStringList& lines) {
        settings().setItemIndex(Setting::Encoding, 1);
        importCommonFile(ws, ui, writeLines(lines));
    }
    // Appends n rows numbered from 1000 to the statement table.
    void addRows(int n) {
        for (int i = 0; i < n; ++i) {
            StatementRow row;
            row.setInteger(kRowNumberColumn, 1000 + i);
            rows().appendRow(row);
        }
    }
    // The row-number column of every row, in table order, shows which rows stand and how they are
    // ordered.
    QList<int> numbers() const {
        QList<int> out;
        for (int r = 0; r < ws.statementRows().rowCount(); ++r)
            out << ws.statementRows().row(r).integer(kRowNumberColumn);
        return out;
    }
    StatementTable& rows() { return ws.statementRows(); }
    QString header(HeaderItem item) const { return ws.header().text(item); }

    // The temporary directory, and the files written into it, go away with each test.
    QTemporaryDir dir;
    Workspace ws;
    RecordingUi ui;
};

} // namespace

// Each unreadable file gives exactly one Error message beginning with the prefix. The one row
// already in the table stays, and the workspace is no longer busy afterwards.
TEST_F(ImportRunTest, FileThatCannotBeReadImportsNothing) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool create;
        QString message; // after the prefix; empty: only the prefix is checked
    } cases[] = {
        {"empty", QByteArray(), true, QString::fromUtf8("Plik jest \"pusty\"")},
        {"a character 0 first", QByteArray("\0[Wyciagi_Start]\r\n1;2024-01-02", 30), true, QString()},
        {"missing", QByteArray(), false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages are cleared and one row is added per case; the table is emptied again at the
        // end of the loop.
        ui.messages.clear();
        addRows(1);
        const QString path = c.create ? write(c.bytes) : dir.filePath(QStringLiteral("brak.txt"));
        importCommonFile(ws, ui, path);
        ASSERT_EQ(ui.messages.size(), 1) << ui.texts().join(u'|').toStdString();
        EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
        // The three checks below distinguish the cases: "empty" has its own message. A file whose
        // first character is 0 has no text but gets the character-0 message instead. A missing
        // file only has to say something after the prefix.
        EXPECT_TRUE(ui.messages[0].text.startsWith(kPrefix));
        if (!c.message.isEmpty())
            EXPECT_EQ(ui.messages[0].text, kPrefix + c.message);
        else if (c.create)
            EXPECT_EQ(ui.messages[0].text, kPrefix + startsWithNulMessage(path)); // not "empty"
        else
            EXPECT_GT(ui.messages[0].text.size(), kPrefix.size() + 5); // says what went wrong
        EXPECT_EQ(rows().rowCount(), 1);                               // nothing was touched
        rows().clear();
        // The busy state ends on failure too, not only after a successful import.
        EXPECT_FALSE(ws.isBusy());
    }
}

// A file holding only CRLF is one empty line. Loading it does not fail as empty, and the header
// reads that line.
TEST_F(ImportRunTest, FileOfOneEmptyLineIsNotEmpty) {
    const QString path = write("\r\n");
    // The run alone: its notes in order, the one line held.
    ImportOptions options = importOptionsOf(ws.settings());
    options.headerInOneLine = true;
    const ConnectionTables& tables = ws.tables();
    NoteList notes;
    NoProgress progress;
    // The run gets the three connection tables in the order Header, Rows, Substitutions, along
    // with the header values, the current row count, the table's stage, a note list and a progress
    // sink.
    ImportRun run(
        options,
        {tables.table(TableKind::Header), tables.table(TableKind::Rows), tables.table(TableKind::Substitutions)},
        ws.header().values(), rows().rowCount(), rows().stage(), notes, progress);
    ASSERT_NO_THROW(run.loadFile(path));
    // With no statement block, importAll throws, and it has already noted kNoHeader before doing
    // so.
    EXPECT_THROW(run.importAll(), Error); // no statement block
    EXPECT_EQ(notes.texts(), QStringList{kNoHeader});
    // Index 0 is the single empty line, so a header is read from it. Index 1 lies past the end.
    EXPECT_TRUE(run.importHeader(0)); // the empty line is there
    try {
        run.importHeader(1);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8("Indeks wiersza poza zakresem"))) << e.what();
    }

    // The action.
    importCommonFile(ws, ui, path);
    // The action reports the note first and then the missing-block error.
    EXPECT_EQ(ui.texts(), (QStringList{kNoHeader, NoBlockError(path)}));
}

// The run keeps its header and rows apart from the workspace. header().assign and rows().apply are
// the steps that move the results in.
TEST_F(ImportRunTest, RunWorksOnItsOwnCopies) {
    addRows(2);
    ws.header().setText(HeaderItem::Nip, QStringLiteral("przed"));
    const StatementHeader headerBefore = ws.header().values();
    const QList<StatementRow> rowsBefore = rows().rows();
    const ConnectionTables& tables = ws.tables();
    NoteList notes;
    NoProgress progress;
    ImportOptions options = importOptionsOf(ws.settings());
    options.encoding = EncodingChoice{TextEncoding::Utf8, true};
    options.headerInOneLine = true;
    options.appendRows = true;
    ImportRun run(
        options,
        {tables.table(TableKind::Header), tables.table(TableKind::Rows), tables.table(TableKind::Substitutions)},
        ws.header().values(), rows().rowCount(), rows().stage(), notes, progress);
    // In the one-line layout, the line after the header marker gives NIP, REGON and PelnaNazwa
    // from fields 1 to 3.
    run.loadFile(writeLines({"[Naglowek_Start]", "111;222;Firma", "[Wyciagi_Start]", "7;2024-01-02;A;B;1,00;2,00",
                             "8;2024-01-03;A;B;1,00;3,00", "[Wyciagi_Koniec]"}));
    // importAll returns the number of statement rows read: here 2, from the lines numbered 7 and
    // 8.
    EXPECT_EQ(run.importAll(), 2);
    EXPECT_TRUE(notes.notes.isEmpty()) << notes.texts().join(u'|').toStdString();
    EXPECT_EQ(run.header().text(HeaderItem::Nip), QStringLiteral("111"));
    EXPECT_EQ(run.header().text(HeaderItem::FullName), QStringLiteral("Firma"));
    EXPECT_TRUE(run.rows().touched);
    // With appending on, the result is marked touched but not replace, so apply puts the two rows
    // after the existing 1000 and 1001.
    EXPECT_FALSE(run.rows().replace);
    ASSERT_EQ(run.rows().rows.size(), 2);
    EXPECT_EQ(run.rows().rows[1].integer(kRowNumberColumn), 8);
    // The workspace is as it was until whoever started the run takes the result over.
    EXPECT_EQ(ws.header().values(), headerBefore);
    EXPECT_EQ(rows().rows(), rowsBefore);
    ws.header().assign(run.header());
    rows().apply(run.rows());
    EXPECT_EQ(numbers(), (QList<int>{1000, 1001, 7, 8}));
    EXPECT_EQ(header(HeaderItem::Regon), QStringLiteral("222"));
}

// Each test data file is read with the encoding index given by cbPL. When that index matches the
// file, or the file has a byte order mark, no encoding note appears. Cases with index 0 expect a
// note only where the content chose another encoding.
TEST_F(ImportRunTest, EveryEncodingAndLineBreak) {
    struct Case {
        const char* file;
        int cbPL;
        const char* detected; // the encoding that the content chose over the initial Windows 1250, if any
    } cases[] = {
        {"wyciag_cp1250_crlf.txt", 0, nullptr},
        {"wyciag_utf8_bom_lf.txt", 1, nullptr},
        {"wyciag_utf8_lf.txt", 1, nullptr},
        {"wyciag_cp852_cr.txt", 2, nullptr},
        {"wyciag_utf16le_bom_crlf.txt", -1, nullptr},
        {"wyciag_utf16be_bom_lf.txt", -1, nullptr},
        {"wyciag_utf8_bom_lf.txt", -1, nullptr},
        {"wyciag_cp1250_crlf.txt", -1, nullptr},
        // Not fixed by the user, the initial Windows 1250 gives way to what the content shows.
        {"wyciag_utf8_lf.txt", 0, "UTF-8"},
        {"wyciag_cp852_cr.txt", 0, "CP852"},
        {"wyciag_utf8_bom_lf.txt", 0, "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh workspace per case uses its default separator, number and date settings (the
        // ones named in the comment below), not the fixture's. Only the field mapping is added.
        Workspace fresh;
        RecordingUi freshUi;
        mapRowFields(fresh);
        fresh.settings().setItemIndex(Setting::Encoding, c.cbPL); // Tab, decimal comma, DD-MM-RRRR
        // JPKWB_TEST_DATA is the test data directory, compiled into the tests.
        const QString path = QStringLiteral(JPKWB_TEST_DATA "/import/") + QLatin1String(c.file);
        importCommonFile(fresh, freshUi, path);
        QStringList expected{Count(1)};
        // The encoding note comes before the count and names both the encoding found and the one
        // chosen in the settings.
        if (c.detected)
            expected.prepend(
                QStringLiteral("Plik %1: kodowanie znaków rozpoznane po treści: %2 (w ustawieniach wybrano "
                               "Windows-1250)")
                    .arg(path, QLatin1String(c.detected)));
        EXPECT_EQ(freshUi.texts(), expected);
        // The Polish names can only match if every encoding was decoded correctly, and the date
        // and amount checks show the fields were parsed.
        const HeaderValues& h = fresh.header();
        EXPECT_EQ(h.text(HeaderItem::FullName), QString::fromUtf8("Zażółć Gęślą Jaźń Sp. z o.o."));
        EXPECT_EQ(h.text(HeaderItem::Street), QString::fromUtf8("ul. Źródlana"));
        EXPECT_EQ(h.date(HeaderItem::PeriodFrom), EncodeDate(2024, 3, 1));
        EXPECT_EQ(h.amount(HeaderItem::OpeningBalance), Zl(1000.0));
        EXPECT_EQ(h.text(HeaderItem::FlatNumber), QString()); // an empty line is a field
        EXPECT_EQ(h.text(HeaderItem::PostOffice), QString::fromUtf8("Łódź"));
        ASSERT_EQ(fresh.statementRows().rowCount(), 1);
        const StatementRow& row = fresh.statementRows().row(0);
        EXPECT_EQ(row.text(kCounterpartyColumn), QString::fromUtf8("Żabka Polska"));
        EXPECT_EQ(row.text(kDescriptionColumn), QString::fromUtf8("Zakupy środków czystości"));
        EXPECT_EQ(row.amount(kAmountColumn), Zl(-12.5));
        EXPECT_EQ(row.number(kOperationDateColumn), EncodeDate(2024, 3, 4));
    }
}

// When the check is ticked, the first line must contain the text as a plain, case-sensitive
// substring with no wildcards, and an empty text never matches. A rejected file imports neither
// header nor rows.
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
        rows().clear();
        // NIP is emptied each case, so only an accepted import can set it to "111".
        ws.header().setText(HeaderItem::Nip, QString());
        settings().setChecked(Setting::CheckDiscriminator, c.ticked);
        settings().setText(Setting::Discriminator, QString::fromUtf8(c.text));
        settings().setChecked(Setting::HeaderInOneLine, true);
        // The second line, "WB", contains the discriminator of one case. Its rejection shows that
        // only the first line is searched.
        importAll({QString::fromUtf8(c.firstLine), "WB", "[Naglowek_Start]", "111;222;Firma", "[Wyciagi_Start]",
                   "7;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Koniec]"});
        if (c.accepted) {
            EXPECT_EQ(ui.texts(), QStringList{Count(1)});
            EXPECT_EQ(header(HeaderItem::Nip), QStringLiteral("111"));
            EXPECT_EQ(rows().rowCount(), 1);
        } else {
            EXPECT_EQ(ui.texts(),
                      QStringList{kPrefix + QString::fromUtf8("Plik nie zawiera ustalonego wyróżnika \"%1\"")
                                                .arg(QString::fromUtf8(c.text))});
            EXPECT_EQ(header(HeaderItem::Nip), QString());
            EXPECT_EQ(rows().rowCount(), 0);
        }
    }
}

// A marker matches a line whose leading fields are its fields, quotes and blanks taken off; a line
// that holds it otherwise is no marker, and a file without the statement marker is an error that
// names it.
TEST_F(ImportRunTest, MarkersMatchTheLeadingFieldsOfALine) {
    struct Case {
        const char* name;
        const char* headerMarker;
        const char* blockMarker;
        bool found;
    } cases[] = {
        {"the exact lines", "[Naglowek_Start]", "[Wyciagi_Start]", true},
        {"trailing blank", "[Naglowek_Start] ", "[Wyciagi_Start] ", true},
        {"leading blank", " [Naglowek_Start]", " [Wyciagi_Start]", true},
        {"in quotes, more fields after it", "\"[Naglowek_Start]\";;", "\"[Wyciagi_Start]\";\"\";x", true},
        {"letter case", "[naglowek_start]", "[WYCIAGI_START]", false},
        {"part of a field", "x[Naglowek_Start]", "[Wyciagi_Start]x;", false},
        {"not the first field", ";[Naglowek_Start]", ";[Wyciagi_Start]", false},
    };
    // Each case writes the same file with different marker lines. A header marker that does not
    // match yields kNoHeader, and a statement marker that does not match yields the missing-block
    // error with nothing imported.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        rows().clear();
        ws.header().setText(HeaderItem::Nip, QString());
        // The header block ends at "[Naglowek_Koniec]". Its single line gives NIP, REGON and the
        // name from fields 1 to 3.
        importAll({QString::fromUtf8(c.headerMarker), "111;222;Firma", "[Naglowek_Koniec]",
                   QString::fromUtf8(c.blockMarker), "7;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Koniec]"});
        if (c.found) {
            EXPECT_EQ(ui.texts(), QStringList{Count(1)});
            EXPECT_EQ(numbers(), QList<int>{7});
            EXPECT_EQ(header(HeaderItem::Nip), QStringLiteral("111"));
        } else {
            EXPECT_EQ(ui.texts(),
                      (QStringList{kNoHeader, kPrefix + QString::fromUtf8("Brak bloku Wyciągi: w pliku %1 nie ma "
                                                                          "wiersza zaczynającego się znacznikiem "
                                                                          "początku \"[Wyciagi_Start]\"")
                                                            .arg(dir.filePath(QStringLiteral("import.txt")))}));
            EXPECT_EQ(rows().rowCount(), 0);
            EXPECT_EQ(header(HeaderItem::Nip), QString());
        }
    }
}

// In the column layout, each line after the marker is the next field. A line holding the separator
// gives several fields and shifts the ones after it. The block ends at its end marker or at the
// end of the file, and the descriptive-line box is ignored. In the row layout, the fields come
// from the line after the marker, or from the second line when the box is ticked.
TEST_F(ImportRunTest, HeaderLayouts) {
    struct Case {
        const char* name;
        bool rowLayout;
        bool secondLine;
        QStringList block; // the lines after the header start marker
        const char* nip;
        const char* regon;
        const char* pelnaNazwa;
    } cases[] = {
        {"columns: one line per field", false, false, {"a", "b", "c", "[Naglowek_Koniec]", "x"}, "a", "b", "c"},
        {"columns: a line with the separator shifts the fields",
         false,
         false,
         {"a", "b1;b2", "c", "[Naglowek_Koniec]"},
         "a",
         "b1",
         "b2"},
        {"columns: the descriptive line box plays no part",
         false,
         true,
         {"a", "b", "[Naglowek_Koniec]", "c"},
         "a",
         "b",
         ""},
        {"columns: up to the end of the file", false, false, {"a", "b"}, "a", "b", ""},
        {"columns: an empty line is an empty field", false, false, {"a", "", "c"}, "a", "", "c"},
        {"row: the line after the marker", true, false, {"a;b;c", "d;e;f"}, "a", "b", "c"},
        {"row: the second line after a descriptive one", true, true, {"NIP;REGON;Nazwa", "d;e;f"}, "d", "e", "f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        // The layout is chosen by checking one of two settings, so each case sets its own and the
        // other switches off.
        settings().setChecked(c.rowLayout ? Setting::HeaderInOneLine : Setting::HeaderInColumn, true);
        settings().setChecked(Setting::HeaderSkipFirstLine, c.secondLine);
        // No statement block follows in any case, so every case must end with the missing-block
        // error.
        importAll(QStringList{"opis", "[Naglowek_Start]"} + c.block);
        // Warnings are losses and are left out of the comparison; the next check counts them
        // through ws.losses().
        QStringList told; // a block of columns without its end marker adds a loss
        for (const UiMessage& m : ui.messages)
            if (m.kind != UiMessage::Warning)
                told << m.text;
        EXPECT_EQ(told, QStringList{NoBlockError(dir.filePath(QStringLiteral("import.txt")))});
        // Only a column layout without its end marker loses something: the end marker. A row
        // layout reads one line and needs none.
        const bool endLost = !c.rowLayout && !c.block.contains(QStringLiteral("[Naglowek_Koniec]"));
        // The header read again replaces the losses of the header before it.
        EXPECT_EQ(ws.losses().size(), endLost ? 1 : 0);
        EXPECT_EQ(header(HeaderItem::Nip), QString::fromUtf8(c.nip));
        EXPECT_EQ(header(HeaderItem::Regon), QString::fromUtf8(c.regon));
        EXPECT_EQ(header(HeaderItem::FullName), QString::fromUtf8(c.pelnaNazwa));
    }
}

// The row layout needs the line after the marker. A marker on the last line gives an index error,
// and the rows of the earlier block are dropped with everything else from the run.
TEST_F(ImportRunTest, HeaderMarkerOnTheLastLineFailsWithTheIndexErrorAndImportsNoRows) {
    settings().setChecked(Setting::HeaderInOneLine, true);
    importAll({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Koniec]", "[Naglowek_Start]"});
    ASSERT_EQ(ui.messages.size(), 1) << ui.texts().join(u'|').toStdString();
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
    EXPECT_TRUE(ui.messages[0].text.startsWith(kPrefix + QString::fromUtf8("Indeks wiersza poza zakresem")))
        << ui.messages[0].text.toStdString();
    EXPECT_EQ(rows().rowCount(), 0);
    EXPECT_FALSE(ws.isBusy());
}

// An empty line ends its block, so row 2 after it is never read and kNotAll is told. With
// appending off, the second block empties the table and leaves row 3. With appending on, it keeps
// row 1 and adds row 3.
TEST_F(ImportRunTest, EmptyLineStopsItsBlock) {
    importAll({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "", "2;2024-01-03;A;B;1,00;3,00", "[Wyciagi_Koniec]",
               "[Wyciagi_Start]", "3;2024-01-04;A;B;1,00;4,00", "[Wyciagi_Koniec]"});
    // The second block empties the table again (appending is off) and imports its row.
    EXPECT_EQ(ui.texts(), (QStringList{kNoHeader, kNotAll, Count(1)}));
    EXPECT_EQ(numbers(), QList<int>{3});

    ui.messages.clear();
    rows().clear();
    settings().setChecked(Setting::AppendRows, true);
    importAll({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "", "2;2024-01-03;A;B;1,00;3,00", "[Wyciagi_Koniec]",
               "[Wyciagi_Start]", "3;2024-01-04;A;B;1,00;4,00", "[Wyciagi_Koniec]"});
    EXPECT_EQ(ui.texts(), (QStringList{kNoHeader, kNotAll, Count(2)}));
    EXPECT_EQ(numbers(), (QList<int>{1, 3}));
}

TEST_F(ImportRunTest, LineErrorStopsItsBlockAfterTheMappingMessage) {
    // A default of NazwaPodmiotu that does not parse: an error of the line whose field 3 is empty.
    ws.tables().setCell(TableKind::Rows, 4, 3, QStringLiteral("#(@2"));
    importAll({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "2;2024-01-03;;B;1,00;3,00",
               "3;2024-01-04;A;B;1,00;4,00", "[Wyciagi_Koniec]"});
    ASSERT_EQ(ui.messages.size(), 4) << ui.texts().join(u'|').toStdString();
    EXPECT_EQ(ui.messages[0].text, kNoHeader);
    EXPECT_TRUE(ui.messages[1].text.startsWith(QString::fromUtf8("Błąd podziału wiersza Wyciągi:\r2;2024-01-03;;")));
    EXPECT_EQ(ui.messages[2].text, kNotAll);
    EXPECT_EQ(ui.messages[2].kind, UiMessage::Error);
    EXPECT_EQ(ui.messages[3].text, Count(1));
    EXPECT_EQ(numbers(), QList<int>{1});
}

TEST_F(ImportRunTest, BlocksAndTheCountMessage) {
    // Three rows, a line outside any block, which is ignored, and two more rows.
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
        {"no block: an error, the rows stay",
         false,
         {"1;2024-01-02;A;B;1,00;2,00"},
         5,
         NoBlockError(dir.filePath(QStringLiteral("import.txt"))),
         {kNoHeader}},
        {"a block without its end marker runs to the end of the file, with a loss",
         false,
         {"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "2;2024-01-02;A;B;1,00;2,00"},
         2,
         Count(2),
         {kNoHeader, QString::fromUtf8("Plik %1: blok Wyciągi rozpoczęty w wierszu 1 nie ma znacznika końca "
                                       "[Wyciagi_Koniec]; plik mógł zostać ucięty")
                         .arg(dir.filePath(QStringLiteral("import.txt")))}},
        {"an empty block: an error; the block emptied the table",
         false,
         {"[Wyciagi_Start]", "[Wyciagi_Koniec]"},
         0,
         EmptyBlockError(dir.filePath(QStringLiteral("import.txt"))),
         {kNoHeader}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        rows().clear();
        // Five fresh rows per case make it visible whether the import replaced them, kept them or
        // added to them.
        addRows(5);
        settings().setChecked(Setting::AppendRows, c.append);
        importAll(c.lines);
        EXPECT_EQ(ui.texts(), c.before + QStringList{c.count});
        EXPECT_EQ(rows().rowCount(), c.rows);
    }
}

// What was not read as written is a loss: told as a warning where it was met, and kept by the
// workspace with its file and line.
TEST_F(ImportRunTest, LossesAreToldAndKeptWithTheirFileAndLine) {
    settings().setItemIndex(Setting::Encoding, 1);
    const QByteArray row1 = "1;2024-01-02;A;B;1,00;2,00\r\n";
    const QByteArray row2 = "2;2024-01-02;A;B;3,00;5,00\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        // The losses as (text with %1 for the file's name, line), in the order told.
        QList<std::pair<const char*, int>> losses;
        QList<int> numbers;
    } cases[] = {
        {"a whole file", "[Wyciagi_Start]\r\n" + row1 + row2 + "[Wyciagi_Koniec]\r\n", {}, {1, 2}},
        {"a character 0 in line 3",
         "[Wyciagi_Start]\r\n" + row1 + "2;2024-01-02;A" + QByteArray(1, '\0') + "B;3,00;5,00\r\n[Wyciagi_Koniec]\r\n",
         {{"Plik %1 zawiera znak o kodzie 0 w wierszu 3: dalsza część pliku nie została wczytana", 3},
          {"Plik %1: blok Wyciągi rozpoczęty w wierszu 1 nie ma znacznika końca [Wyciagi_Koniec]; plik mógł zostać "
           "ucięty",
           1},
          {"Plik %1: ostatni wiersz (3) nie kończy się znakiem końca wiersza; mógł zostać ucięty w połowie", 3},
          {"Plik %1, wiersz 3: wiersz ma 3 pola, a tabela połączeń czyta pole 4 (OpisOperacji)", 3}},
         {1, 2}},
        {"cut in the middle of a row and of its block",
         "[Wyciagi_Start]\r\n" + row1 + "2;2024-01-02;A;B;3,",
         {{"Plik %1: blok Wyciągi rozpoczęty w wierszu 1 nie ma znacznika końca [Wyciagi_Koniec]; plik mógł zostać "
           "ucięty",
           1},
          {"Plik %1: ostatni wiersz (3) nie kończy się znakiem końca wiersza; mógł zostać ucięty w połowie", 3},
          {"Plik %1, wiersz 3: kwota \"3,\" w kolumnie KwotaOperacji nie jest liczbą (brak cyfr po znaku dziesiętnym); "
           "pole pozostawiono puste",
           3},
          {"Plik %1, wiersz 3: wiersz ma 5 pól, a tabela połączeń czyta pole 6 (SaldoOperacji)", 3}},
         {1, 2}},
        {"a block that runs into the next one, and one to the end of a whole last line",
         "[Wyciagi_Start]\r\n" + row1 + "[Wyciagi_Start]\r\n" + row2,
         {{"Plik %1: blok Wyciągi rozpoczęty w wierszu 1 nie ma znacznika końca [Wyciagi_Koniec]; plik mógł zostać "
           "ucięty",
           1},
          {"Plik %1: blok Wyciągi rozpoczęty w wierszu 3 nie ma znacznika końca [Wyciagi_Koniec]; plik mógł zostać "
           "ucięty",
           3}},
         {2}},
        {"an amount that does not read",
         "[Wyciagi_Start]\r\n" + row1 + "2;2024-01-02;A;B;12-3;5,00\r\n[Wyciagi_Koniec]\r\n",
         {{"Plik %1, wiersz 3: kwota \"12-3\" w kolumnie KwotaOperacji nie jest liczbą (znaki inne niż cyfry); pole "
           "pozostawiono puste",
           3}},
         {1, 2}},
        {"a header block without its end marker, in the column layout",
         "[Naglowek_Start]\r\n1111111111\r\n[Wyciagi_Start]\r\n" + row1 + "[Wyciagi_Koniec]\r\n",
         {{"Plik %1: blok NAGŁÓWEK rozpoczęty w wierszu 1 nie ma znacznika końca [Naglowek_Koniec]; plik mógł zostać "
           "ucięty",
           1}},
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        const QString path = write(c.bytes);
        importCommonFile(ws, ui, path);
        QList<Loss> expected;
        QStringList warnings;
        // Each expected loss gets the path in its text and as its file. The warnings told must
        // match the kept losses, text for text and in the same order.
        for (const auto& [text, line] : c.losses) {
            expected.append({QString::fromUtf8(text).arg(path), path, line});
            warnings << expected.last().text;
        }
        // Whole Loss values are compared; PrintTo above shows them on failure.
        EXPECT_EQ(ws.losses(), expected);
        QStringList told;
        for (const UiMessage& m : ui.messages)
            if (m.kind == UiMessage::Warning)
                told << m.text;
        EXPECT_EQ(told, warnings);
        EXPECT_EQ(numbers(), c.numbers);
        // An amount that does not read leaves its field empty, and an empty amount reads as zero.
        if (QByteArray(c.name).startsWith("an amount")) {
            EXPECT_EQ(rows().row(1).amount(kAmountColumn), Zl(0.0));
        }
    }
}

// The losses follow the rows: an import that replaces the rows replaces them, one that appends
// rows or reads only a header adds its own, and an accepted loss is asked about again once a new
// one comes.
TEST_F(ImportRunTest, LossesFollowTheRows) {
    settings().setItemIndex(Setting::Encoding, 1);
    const QString cut = write("[Wyciagi_Start]\r\n1;2024-01-02;A;B;1,00;2,00\r\n", "cut.txt");
    const QString whole = write("[Wyciagi_Start]\r\n2;2024-01-02;A;B;1,00;2,00\r\n[Wyciagi_Koniec]\r\n", "whole.txt");
    // The character 0 after the NIP cuts the header file, and that is a loss of the header.
    const QString header = write(QByteArray("1111111111") + '\0' + "\r\n", "header.txt");
    const auto files = [&] {
        QStringList out;
        for (const Loss& loss : ws.losses())
            out << QFileInfo(loss.file).fileName();
        return out;
    };
    // cut.txt lacks its end marker, so it leaves one loss.
    importCommonFile(ws, ui, cut);
    EXPECT_EQ(files(), QStringList{"cut.txt"});
    ws.acceptLosses();
    // The rows are replaced and their loss goes with them.
    importCommonFile(ws, ui, whole); // replaces the rows
    EXPECT_TRUE(ws.losses().isEmpty());

    settings().setChecked(Setting::AppendRows, true);
    // Appending: the row and loss of cut.txt are added and then accepted. whole.txt adds a row
    // without a loss, so acceptance stands until the second cut.txt brings a new one.
    importCommonFile(ws, ui, cut);
    ws.acceptLosses();
    importCommonFile(ws, ui, whole); // appends rows without a loss: the loss stays accepted
    EXPECT_EQ(files(), QStringList{"cut.txt"});
    EXPECT_TRUE(ws.lossesAccepted());
    importCommonFile(ws, ui, cut);
    EXPECT_EQ(files(), (QStringList{"cut.txt", "cut.txt"}));
    EXPECT_FALSE(ws.lossesAccepted());

    settings().setChecked(Setting::AppendRows, false);
    settings().setChecked(Setting::HeaderFromOwnFile, true);
    settings().setChecked(Setting::HeaderInOneLine, true);
    // Reading only a header keeps the rows {2, 1, 2, 1} built up by the four imports above, and
    // their two losses with them.
    importHeaderFile(ws, ui, header); // the rows stay: so do their losses
    EXPECT_EQ(files(), (QStringList{"cut.txt", "cut.txt", "header.txt"}));
    EXPECT_EQ(numbers(), (QList<int>{2, 1, 2, 1}));
}

// A loss stays with the part of the data it was read into: reading the rows again drops the losses
// of the rows only, reading the header again those of the header only; what a file lost as a whole
// stays until both parts it gave have been read again.
TEST_F(ImportRunTest, LossesStayWithThePartTheyWereReadInto) {
    settings().setItemIndex(Setting::Encoding, 1);
    settings().setChecked(Setting::HeaderInOneLine, true);
    const QByteArray rowLine = "1;2024-01-02;A;B;1,00;2,00\r\n";
    // A character 0 inside the name cuts the header, so the name reads up to it.
    const QString nulHeader = write(QByteArray("1111111111;222;Firma Hand") + '\0' + "lowa\r\n", "nul_header.txt");
    const QString header = write("1111111111;222;Firma Handlowa\r\n", "header.txt");
    const QString cutRows = write(rowLine + "2;2024-01-03;A;B;3,", "cut_rows.txt");
    const QString rowsFile = write(rowLine, "rows.txt");
    const QString nulCommon =
        write("[Naglowek_Start]\r\n1111111111;222;Firma\r\n[Naglowek_Koniec]\r\n[Wyciagi_Start]\r\n" + rowLine +
                  "2;2024-01-03;A" + '\0' + "B;3,00;5,00\r\n[Wyciagi_Koniec]\r\n",
              "nul_common.txt");
    const QString amountCommon =
        write("[Naglowek_Start]\r\n1111111111;222;Firma\r\n[Naglowek_Koniec]\r\n[Wyciagi_Start]\r\n" + rowLine +
                  "2;2024-01-03;A;B;3x,00;5,00\r\n[Wyciagi_Koniec]\r\n",
              "amount_common.txt");
    // A bank statement in the tagged format importBankFile reads. Its import replaces the rows but
    // leaves the header.
    const QString bank = write(":20:WB/1\r\n:25:/PL61109010140000071219812874\r\n:28C:1/1\r\n:60F:C240101PLN10,00\r\n"
                               ":61:2401020102C5,00NTRFNONREF\r\n:86:Wplata\r\n:62F:C240102PLN15,00\r\n-\r\n",
                               "bank.sta");
    enum Step { HeaderFile, RowsFile, CommonFile, BankFile };
    struct Run {
        Step step;
        QString file;
    };
    struct Case {
        const char* name;
        QList<Run> runs;
        QStringList left; // the files of the losses left, in order
    } cases[] = {
        {"a header's loss after the rows read again",
         {{HeaderFile, nulHeader}, {RowsFile, rowsFile}},
         {"nul_header.txt"}},
        {"a header's loss after a bank import", {{HeaderFile, nulHeader}, {BankFile, bank}}, {"nul_header.txt"}},
        {"a header's loss, the header read again",
         {{HeaderFile, nulHeader}, {BankFile, bank}, {HeaderFile, header}},
         {}},
        {"the rows' losses after the header read again",
         {{RowsFile, cutRows}, {HeaderFile, header}},
         {"cut_rows.txt", "cut_rows.txt"}},
        {"the rows read again keep the header's loss",
         {{HeaderFile, nulHeader}, {RowsFile, cutRows}, {RowsFile, rowsFile}},
         {"nul_header.txt"}},
        {"a bank import drops the rows' losses", {{RowsFile, cutRows}, {BankFile, bank}}, {}},
        {"a file cut short gave both parts: the rows read again",
         {{CommonFile, nulCommon}, {RowsFile, rowsFile}},
         {"nul_common.txt"}},
        {"a file cut short gave both parts: both read again",
         {{CommonFile, nulCommon}, {RowsFile, rowsFile}, {HeaderFile, header}},
         {}},
        {"a row's amount of a common file is the rows' alone", {{CommonFile, amountCommon}, {RowsFile, rowsFile}}, {}},
        {"a row's amount of a common file stays with the header read again",
         {{CommonFile, amountCommon}, {HeaderFile, header}},
         {"amount_common.txt"}},
    };
    // A fresh workspace per case takes the fixture's header mapping and its separator, date and
    // encoding settings, with both parts drawn from the common file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace fresh;
        mapRowFields(fresh);
        fresh.tables().setTable(TableKind::Header, ws.tables().table(TableKind::Header));
        fresh.settings().setItemIndex(Setting::FieldSeparator, 2);
        fresh.settings().setItemIndex(Setting::DateLayout, 1);
        fresh.settings().setItemIndex(Setting::Encoding, 1);
        fresh.settings().setChecked(Setting::HeaderInOneLine, true);
        fresh.settings().setChecked(Setting::HeaderFromCommonFile, true);
        fresh.settings().setChecked(Setting::RowsFromCommonFile, true);
        RecordingUi freshUi;
        for (const Run& run : c.runs) {
            switch (run.step) {
            case HeaderFile:
                importHeaderFile(fresh, freshUi, run.file);
                break;
            case RowsFile:
                importRowsFile(fresh, freshUi, run.file);
                break;
            case CommonFile:
                importCommonFile(fresh, freshUi, run.file);
                break;
            case BankFile:
                EXPECT_TRUE(importBankFile(fresh, freshUi, run.file)) << freshUi.texts().join(u'|').toStdString();
                break;
            }
            // Losses are warnings, not errors, so no step in any case ends in an error.
            EXPECT_FALSE(freshUi.hasError()) << freshUi.texts().join(u'|').toStdString();
        }
        QStringList left;
        for (const Loss& loss : fresh.losses())
            left << QFileInfo(loss.file).fileName();
        EXPECT_EQ(left, c.left);
        // lossParts runs parallel to losses, one entry per loss.
        EXPECT_EQ(fresh.lossParts().size(), fresh.losses().size());
    }
    // The header's loss names what it cut: the name as read up to the character 0.
    Workspace fresh;
    fresh.tables().setTable(TableKind::Header, ws.tables().table(TableKind::Header));
    fresh.settings().setItemIndex(Setting::FieldSeparator, 2);
    fresh.settings().setItemIndex(Setting::Encoding, 1);
    fresh.settings().setChecked(Setting::HeaderInOneLine, true);
    RecordingUi freshUi;
    importHeaderFile(fresh, freshUi, nulHeader);
    importBankFile(fresh, freshUi, bank);
    EXPECT_EQ(fresh.header().text(HeaderItem::FullName), QStringLiteral("Firma Hand"));
    ASSERT_EQ(fresh.losses().size(), 1);
    EXPECT_EQ(fresh.lossParts().first(), DataParts(DataPart::Header));
}

// A "#pozycji" that is no number is told once per run, and its cell counts as empty: the column
// takes its default value.
TEST_F(ImportRunTest, FieldNumberThatIsNoNumberIsToldOnce) {
    settings().setItemIndex(Setting::Encoding, 1);
    ws.tables().setCell(TableKind::Rows, 3, 5, QStringLiteral("abc"));
    ws.tables().setCell(TableKind::Rows, 4, 5, QStringLiteral("7"));
    ws.tables().setCell(TableKind::Rows, 3, 6, QStringLiteral(" 6"));
    importAll({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "2;2024-01-02;A;B;3,00;5,00", "[Wyciagi_Koniec]"});
    EXPECT_EQ(ui.texts(), (QStringList{kNoHeader,
                                       QString::fromUtf8("Tabela połączeń Wyciągów, wiersz KwotaOperacji: wartość "
                                                         "\"abc\" w kolumnie #pozycji nie jest numerem pola; "
                                                         "komórka traktowana jest jak pusta"),
                                       Count(2)}));
    EXPECT_EQ(rows().row(0).amount(kAmountColumn), Zl(7.0));
    EXPECT_EQ(rows().row(1).amount(kBalanceColumn), Zl(5.0));
    EXPECT_TRUE(ws.losses().isEmpty());
}

// A block without an end marker ends where the next block begins. Both blocks lack their end
// marker, and with appending on, both rows are kept and counted together.
TEST_F(ImportRunTest, BlockWithoutEndMarkerEndsWhereTheNextBlockBegins) {
    settings().setChecked(Setting::AppendRows, true);
    importAll({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Start]", "2;2024-01-02;A;B;1,00;2,00"});
    ASSERT_EQ(ws.losses().size(), 2); // each block lacks its end marker
    EXPECT_EQ(ui.texts().mid(ui.texts().size() - 1), (QStringList{Count(2)}));
    EXPECT_EQ(numbers(), (QList<int>{1, 2}));
}

// The descriptive first line is skipped in every block, not only in the first one.
TEST_F(ImportRunTest, DescriptiveFirstLineOfEveryBlockIsSkipped) {
    settings().setChecked(Setting::RowsSkipFirstLine, true);
    settings().setChecked(Setting::AppendRows, true);
    importAll({"[Wyciagi_Start]", "Lp;Data;Nazwa;Opis;Kwota;Saldo", "1;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Koniec]",
               "[Wyciagi_Start]", "Lp;Data;Nazwa;Opis;Kwota;Saldo", "2;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Koniec]"});
    EXPECT_EQ(ui.texts(), (QStringList{kNoHeader, Count(2)}));
    EXPECT_EQ(numbers(), (QList<int>{1, 2}));
}

// An import that could only make empty data is an error that touches nothing: no separator of
// fields (each line would be one field), or a table that reads no field of the file.
TEST_F(ImportRunTest, ImportThatCouldOnlyMakeEmptyDataIsAnError) {
    // The table is named through %1, in the form the message uses.
    const QString kNoFields = QString::fromUtf8(
        "Tabela połączeń %1 nie wskazuje żadnego pola pliku (kolumna #pozycji jest pusta, nie ma wartości domyślnych "
        "ani warunków); import dałby puste dane. Uzupełnij tabelę albo wczytaj ją z pliku .ccv");
    enum What { Common, HeaderOnly };
    struct Case {
        const char* name;
        std::function<void(Workspace&)> setUp;
        What what;
        QString error;
    } cases[] = {
        {"no separator", [](Workspace& w) { w.settings().setItemIndex(Setting::FieldSeparator, -1); }, Common,
         QString::fromUtf8("Nie wybrano separatora pola („Separator pola :” na karcie „Ustawienia pliku importu”, "
                           "cb_separator): wierszy pliku nie da się podzielić na pola")},
        {"a statement table without a field",
         [](Workspace& w) { w.tables().setTable(TableKind::Rows, defaultTable(TableKind::Rows)); }, Common,
         kNoFields.arg(QString::fromUtf8("Wyciągów"))},
        {"a header table without a field",
         [](Workspace& w) {
             // Emptying column 1 of every item row leaves no header item reading a field.
             ConnectionTable table = defaultTable(TableKind::Header);
             for (int row = 1; row < table.rowCount(); ++row)
                 table.setCell(1, row, QString());
             w.tables().setTable(TableKind::Header, table);
         },
         HeaderOnly, kNoFields.arg(QString::fromUtf8("Nagłówka"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        rows().clear();
        addRows(1);
        // A known NIP and row 1000 must survive the failed import unchanged.
        ws.header().setText(HeaderItem::Nip, QStringLiteral("9542751368"));
        // The separator and mapping are restored each case, since an earlier case's setUp changed
        // them; setUp then applies this case's change on top.
        settings().setItemIndex(Setting::FieldSeparator, 2);
        mapRowFields(ws);
        c.setUp(ws);
        settings().setItemIndex(Setting::Encoding, 1);
        settings().setChecked(Setting::HeaderInOneLine, true);
        if (c.what == Common)
            importCommonFile(ws, ui, writeLines({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Koniec]"}));
        else
            importHeaderFile(ws, ui, writeLines({"1111111111;222;Firma"}));
        QStringList errors;
        for (const UiMessage& m : ui.messages)
            if (m.kind == UiMessage::Error)
                errors << m.text;
        EXPECT_EQ(errors, QStringList{kPrefix + c.error});
        EXPECT_EQ(numbers(), QList<int>{1000});
        EXPECT_EQ(header(HeaderItem::Nip), QStringLiteral("9542751368"));
        EXPECT_TRUE(ws.losses().isEmpty());
    }
}

// The radio choices decide what a common file gives: the header, the rows, or both. A header taken
// from another file or not imported leaves NIP empty and tells no header losses. Rows taken from
// another file leave the table empty with no count message.
TEST_F(ImportRunTest, ChoicesOfTheCommonFile) {
    struct Case {
        const char* name;
        Setting header; // the header radio button chosen
        Setting rows;   // the statement radio button chosen
        QStringList messages;
        const char* nip;
        int rowCount;
    } cases[] = {
        {"both", Setting::HeaderFromCommonFile, Setting::RowsFromCommonFile, {Count(1)}, "111", 1},
        {"header from another file", Setting::HeaderFromOwnFile, Setting::RowsFromCommonFile, {Count(1)}, "", 1},
        {"no header", Setting::NoHeaderImport, Setting::RowsFromCommonFile, {Count(1)}, "", 1},
        {"statements from another file", Setting::HeaderFromCommonFile, Setting::RowsFromOwnFile, {}, "111", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh workspace keeps its default header layout and mapping. The file's ninth header
        // line, "111", is the value expected for NIP.
        Workspace fresh;
        RecordingUi freshUi;
        mapRowFields(fresh);
        fresh.settings().setItemIndex(Setting::FieldSeparator, 2);
        fresh.settings().setItemIndex(Setting::DateLayout, 1);
        fresh.settings().setChecked(c.header, true);
        fresh.settings().setChecked(c.rows, true);
        importCommonFile(fresh, freshUi,
                         writeLines({"[Naglowek_Start]", "x", "x", "x", "x", "x", "x", "x", "111", "[Naglowek_Koniec]",
                                     "[Wyciagi_Start]", "7;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Koniec]"}));
        // The dates and the balances of the header read "x": no date, no amount, and told.
        const QString file = dir.filePath(QStringLiteral("import.txt"));
        const QStringList headerLosses =
            c.header != Setting::HeaderFromCommonFile
                ? QStringList()
                : QStringList{QStringLiteral("Plik %1, wiersz 2: data \"x\" pozycji DataOd nie jest datą (za mało "
                                             "znaków na datę); pozycji nie zmieniono")
                                  .arg(file),
                              QStringLiteral("Plik %1, wiersz 2: data \"x\" pozycji DataDo nie jest datą (za mało "
                                             "znaków na datę); pozycji nie zmieniono")
                                  .arg(file),
                              QStringLiteral("Plik %1, wiersz 2: kwota \"x\" pozycji SaldoPoczatkowe nie jest liczbą "
                                             "(znaki inne niż cyfry); pozycji nie zmieniono")
                                  .arg(file),
                              QStringLiteral("Plik %1, wiersz 2: kwota \"x\" pozycji SaldoKoncowe nie jest liczbą "
                                             "(znaki inne niż cyfry); pozycji nie zmieniono")
                                  .arg(file)};
        EXPECT_EQ(freshUi.texts(), headerLosses + c.messages);
        EXPECT_EQ(fresh.header().text(HeaderItem::Nip), QString::fromLatin1(c.nip));
        EXPECT_EQ(fresh.statementRows().rowCount(), c.rowCount);
    }
}

// In the statements' column layout, the block gives no row, so the empty-block error follows and
// the table was still emptied by the block.
TEST_F(ImportRunTest, ColumnLayoutOfStatementsImportsNothing) {
    settings().setChecked(Setting::RowsInColumns, true);
    addRows(2);
    importAll({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00"});
    EXPECT_EQ(ui.texts(), (QStringList{kNoHeader, QStringLiteral("todo-sprzedaz kolumnowa"),
                                       EmptyBlockError(dir.filePath(QStringLiteral("import.txt")))}));
    EXPECT_EQ(rows().rowCount(), 0); // the block still emptied the table
}

// A separate header file has no start marker. The row layout reads its first line, or the second
// after a descriptive one. The column layout reads from its very first line, so "[Naglowek_Start]"
// itself becomes NIP, and reading stops at the end marker.
TEST_F(ImportRunTest, SeparateHeaderFile) {
    struct Case {
        const char* name;
        bool rowLayout;
        bool secondLine;
        QStringList lines;
        QStringList messages;
        const char* nip;
    } cases[] = {
        {"row layout: the first line", true, false, {"1;2;3", "4;5;6"}, {"Wczytano dane NAGŁÓWKA"}, "1"},
        {"row layout: after a descriptive line", true, true, {"NIP;REGON", "4;5;6"}, {"Wczytano dane NAGŁÓWKA"}, "4"},
        {"column layout: no start marker, stops at the end marker",
         false,
         false,
         {"[Naglowek_Start]", "2", "3", "[Naglowek_Koniec]", "z"},
         {"Wczytano dane NAGŁÓWKA"},
         "[Naglowek_Start]"},
    };
    settings().setChecked(Setting::HeaderFromOwnFile, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        settings().setChecked(c.rowLayout ? Setting::HeaderInOneLine : Setting::HeaderInColumn, true);
        settings().setChecked(Setting::HeaderSkipFirstLine, c.secondLine);
        importHeaderFile(ws, ui, writeLines(c.lines));
        EXPECT_EQ(ui.texts(), c.messages);
        EXPECT_EQ(header(HeaderItem::Nip), QString::fromUtf8(c.nip));
    }
}

TEST_F(ImportRunTest, SeparateHeaderFileFailures) {
    settings().setChecked(Setting::HeaderFromOwnFile, true);
    settings().setChecked(Setting::HeaderInOneLine, true);
    // A date that does not read: a loss with the file, the line and the text; the other items are
    // read and the date keeps its value.
    ws.tables().setCell(TableKind::Header, 1, 1, QStringLiteral("4")); // DataOd from field 4
    const QString file = writeLines({"1;2;3;2024-02-30"});
    importHeaderFile(ws, ui, file);
    EXPECT_EQ(ui.texts(),
              (QStringList{QString::fromUtf8("Plik %1, wiersz 1: data \"2024-02-30\" pozycji DataOd nie jest datą "
                                             "(Błąd określenia DATY wg(2024-02-30)); pozycji nie zmieniono")
                               .arg(file),
                           QString::fromUtf8("Wczytano dane NAGŁÓWKA")}));
    EXPECT_EQ(header(HeaderItem::Nip), QStringLiteral("1"));
    EXPECT_EQ(ws.losses().size(), 1);
    ui.messages.clear();

    // A descriptive first line and nothing after it: the index error behind the prefix.
    ui.messages.clear();
    // With a descriptive first line and nothing after it, the line to read lies past the end,
    // which gives the index error.
    settings().setChecked(Setting::HeaderSkipFirstLine, true);
    importHeaderFile(ws, ui, writeLines({"NIP;REGON"}));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith(kPrefix + QString::fromUtf8("Indeks wiersza poza zakresem")));
    EXPECT_FALSE(ws.isBusy());
}

// A separate statement file has no block start marker: each line is a row. The line
// "[Wyciagi_Start]" gives row number 0 and misses field 2. Reading ends at the end marker line, so
// the row after it is not in the table.
TEST_F(ImportRunTest, SeparateStatementFile) {
    settings().setChecked(Setting::RowsFromOwnFile, true);
    addRows(1);
    importRowsFile(ws, ui,
                   writeLines({"1;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Start]", "[Wyciagi_Koniec]",
                               "3;2024-01-02;A;B;1,00;2,00"}));
    // "[Wyciagi_Start]" means nothing here: it is a line like any other, and its field 1 reads as 0;
    // it has none of the fields after it.
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("Plik %1, wiersz 2: wiersz ma 1 pole, a tabela połączeń czyta "
                                                      "pole 2 (DataOperacji)")
                                           .arg(dir.filePath(QStringLiteral("import.txt"))),
                                       kRowsFileDone}));
    // broughtToFront counts how often the action raised the table's view, which happens only after
    // a successful import.
    EXPECT_EQ(ui.broughtToFront, 1);
    EXPECT_EQ(numbers(), (QList<int>{1, 0}));

    ui.messages.clear();
    settings().setChecked(Setting::RowsSkipFirstLine, true);
    settings().setChecked(Setting::AppendRows, true);
    // The first line is skipped as descriptive, row 5 is appended, and the empty line stops the
    // rest. The action therefore tells kNotAll and the failure message, and does not bring the
    // view forward.
    importRowsFile(ws, ui, writeLines({"opis", "5;2024-01-02;A;B;1,00;2,00", "", "6;2024-01-02;A;B;1,00;2,00"}));
    EXPECT_EQ(ui.texts(), (QStringList{kNotAll, kRowsFileFailed}));
    EXPECT_EQ(ui.broughtToFront, 1); // only after a success
    EXPECT_EQ(numbers(), (QList<int>{1, 0, 5}));
}

namespace {
// Records, at every progress report, whether the workspace shows long work running and whether
// act_Importuj is enabled.
class WatchingUi : public RecordingUi {
public:
    explicit WatchingUi(const Workspace& ws) : m_ws(ws) {}
    void showProgress(const QString& what, qint64 done, qint64 total) override {
        RecordingUi::showProgress(what, done, total);
        busySeen.append(m_ws.isBusy());
        actImportujSeen.append(importUiRules(m_ws.settings(), m_ws.isBusy()).importCommonFile);
    }
    QList<bool> busySeen;
    QList<bool> actImportujSeen;

private:
    const Workspace& m_ws;
};
} // namespace

// Every check reports, so even this short run reports in its middle. The second block replaces the
// first, leaving only row 4.
TEST_F(ImportRunTest, QuietTableAndProgressWhileRowsAreImported) {
    ReportAtEveryLook reportAtEveryLook;
    QSignalSpy inserted(&rows(), &StatementTable::rowsInserted);
    QSignalSpy aboutToReset(&rows(), &StatementTable::aboutToBeReset);
    QSignalSpy reset(&rows(), &StatementTable::wasReset);
    WatchingUi watching(ws);
    settings().setItemIndex(Setting::Encoding, 1);
    importCommonFile(ws, watching,
                     writeLines({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "2;2024-01-02;A;B;1,00;2,00",
                                 "3;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Koniec]", "[Wyciagi_Start]",
                                 "4;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Koniec]"}));
    EXPECT_EQ(watching.texts(), (QStringList{kNoHeader, Count(1)}));
    EXPECT_EQ(numbers(), QList<int>{4});
    // The run's rows reach the table in one reset, never row by row.
    EXPECT_EQ(inserted.count(), 0);     // no signal per row
    EXPECT_EQ(aboutToReset.count(), 1); // the run's rows are taken over in one step
    EXPECT_EQ(reset.count(), 1);

    // The progress of the run: while the file is read its size in lines is not known; then the
    // lines of the file are the total, from 0 on and never going back. The display ends once.
    QList<qint64> done;
    for (const auto& [reportDone, total] : watching.progressReports) {
        // Reports with total 0 come only while the file is being read, before any report that has
        // a total, and they report 0 done.
        if (total == 0) {
            EXPECT_TRUE(done.isEmpty()) << "a report without a total after the file was read";
            EXPECT_EQ(reportDone, 0);
            continue;
        }
        // Once the file is read, the total is its 8 lines and done never goes back.
        EXPECT_EQ(total, 8);
        EXPECT_LE(reportDone, total);
        if (!done.isEmpty()) {
            EXPECT_GE(reportDone, done.last());
        }
        done << reportDone;
    }
    ASSERT_FALSE(done.isEmpty());
    EXPECT_EQ(done.first(), 0);
    EXPECT_GT(done.last(), 0); // reports came while the lines were imported
    EXPECT_EQ(watching.progressEnds, 1);
    // The workspace is busy, and the import action is disabled, at every report. Both are restored
    // once the import ends.
    EXPECT_EQ(watching.busySeen, QList<bool>(watching.progressReports.size(), true));
    EXPECT_EQ(watching.actImportujSeen, QList<bool>(watching.progressReports.size(), false));
    EXPECT_FALSE(ws.isBusy());
    EXPECT_TRUE(importUiRules(ws.settings(), ws.isBusy()).importCommonFile);
}

// 10,000 rows must arrive as one reset and one row-count change carrying the final count, with no
// per-row insert, change or remove signals, whether they replace the rows or are appended to them.
TEST_F(ImportRunTest, NoRowSignalsForTenThousandRows) {
    // The header block means no kNoHeader note, so Count is the only message.
    QStringList lines = {"[Naglowek_Start]", "111", "222", "Firma", "[Naglowek_Koniec]", "[Wyciagi_Start]"};
    for (int i = 1; i <= 10'000; ++i)
        lines << QStringLiteral("%1;2024-01-02;Kontrahent %1;Opis;1,00;%1,00").arg(i);
    lines << QStringLiteral("[Wyciagi_Koniec]");
    const QString path = writeLines(lines);
    settings().setItemIndex(Setting::Encoding, 1);
    struct Case {
        const char* name;
        bool append;
        int rowsBefore;
        int rowsAfter;
    } cases[] = {
        {"replacing the rows", false, 3, 10'000},
        {"appended to the rows", true, 3, 10'003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        rows().clear();
        addRows(c.rowsBefore);
        settings().setChecked(Setting::AppendRows, c.append);
        QSignalSpy aboutToInsert(&rows(), &StatementTable::rowsAboutToBeInserted);
        QSignalSpy inserted(&rows(), &StatementTable::rowsInserted);
        QSignalSpy changed(&rows(), &StatementTable::rowsChanged);
        QSignalSpy removed(&rows(), &StatementTable::rowsRemoved);
        QSignalSpy aboutToReset(&rows(), &StatementTable::aboutToBeReset);
        QSignalSpy reset(&rows(), &StatementTable::wasReset);
        QSignalSpy counted(&rows(), &StatementTable::rowCountChanged);
        importCommonFile(ws, ui, path);
        EXPECT_EQ(ui.texts(), QStringList{Count(10'000)});
        EXPECT_EQ(rows().rowCount(), c.rowsAfter);
        // The last row of the table is the file's last row, whether or not rows were appended
        // before it.
        EXPECT_EQ(rows().row(c.rowsAfter - 1).integer(kRowNumberColumn), 10'000);
        EXPECT_TRUE(aboutToInsert.isEmpty());
        EXPECT_TRUE(inserted.isEmpty());
        EXPECT_TRUE(changed.isEmpty());
        EXPECT_TRUE(removed.isEmpty());
        EXPECT_EQ(aboutToReset.count(), 1);
        EXPECT_EQ(reset.count(), 1);
        ASSERT_EQ(counted.count(), 1);
        EXPECT_EQ(counted[0][0].toInt(), c.rowsAfter);
    }
}

// A run cancelled halfway leaves the header, the rows, the longest texts seen and all their
// signals untouched. The same file imported to the end changes all of them.
TEST_F(ImportRunTest, CancelHalfwayChangesNothing) {
    // Before the import: header values, three rows and the longest texts they were given.
    ws.header().setText(HeaderItem::Nip, QStringLiteral("9542751368"));
    ws.header().setText(HeaderItem::FullName, QStringLiteral("Przed importem"));
    ws.header().setAmount(HeaderItem::OpeningBalance, Zl(12.5));
    for (int i = 0; i < 3; ++i) {
        StatementRow row;
        row.setInteger(kRowNumberColumn, 500 + i);
        row.setText(kCounterpartyColumn, QStringLiteral("Stary %1").arg(i));
        row.setAmount(kAmountColumn, Zl(-1.5 * i));
        rows().appendRow(row);
    }
    // The longest lengths start below those of the file, so an import that ended would raise them.
    rows().raiseLongestSeen(kCounterpartyColumn, 10);
    rows().raiseLongestSeen(kDescriptionColumn, 4);
    const StatementHeader headerBefore = ws.header().values();
    const QList<StatementRow> rowsBefore = rows().rows();
    const LongestSeen longestBefore = rows().longestSeen();

    // A common file with a header block and 200,000 rows whose names are longer than any before.
    const int rowCount = 200'000;
    // The file has 7 lines outside the rows: five header lines and the two statement markers.
    QByteArray file = "[Naglowek_Start]\r\n1111111111\r\n222\r\nFirma z importu\r\n[Naglowek_Koniec]\r\n"
                      "[Wyciagi_Start]\r\n";
    file.reserve(file.size() + rowCount * 100);
    const QByteArray name(60, 'k');
    for (int i = 1; i <= rowCount; ++i)
        file +=
            QByteArray::number(i) + ";2024-01-02;" + name + ";Opis operacji;1,00;" + QByteArray::number(i) + ",00\r\n";
    file += "[Wyciagi_Koniec]\r\n";
    const QString path = write(file, "duzy.txt");
    // The copy in memory is no longer needed once the file is written.
    file.clear();
    settings().setItemIndex(Setting::Encoding, 0);

    QSignalSpy headerChanged(&ws.header(), &HeaderValues::changed);
    QSignalSpy rowsReset(&rows(), &StatementTable::aboutToBeReset);
    QSignalSpy longestChanged(&rows(), &StatementTable::longestSeenChanged);
    {
        ReportAtEveryLook reportAtEveryLook;
        // Reports without a total, made while the file is read, never cancel. The stop comes once
        // half of the file's lines are done.
        ui.cancelWhen = [](qint64 done, qint64 total) { return total > 0 && done >= total / 2; };
        importCommonFile(ws, ui, path);
    }
    ASSERT_TRUE(ui.cancelled);
    // The stop came in the middle of the rows: the last report before it was past the half.
    ASSERT_FALSE(ui.progressReports.isEmpty());
    const auto [stoppedAt, total] = ui.progressReports.last();
    EXPECT_EQ(total, rowCount + 7); // the lines of the file
    EXPECT_GE(stoppedAt, total / 2);
    // The last report lies past the half but before the last line, so the stop fell among the
    // rows.
    EXPECT_LT(stoppedAt, total - 1);
    EXPECT_EQ(ui.progressEnds, 1);

    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(u'|').toStdString();
    EXPECT_EQ(ws.header().values(), headerBefore);
    EXPECT_EQ(rows().rows(), rowsBefore);
    EXPECT_EQ(rows().longestSeen(), longestBefore);
    EXPECT_TRUE(headerChanged.isEmpty());
    EXPECT_TRUE(rowsReset.isEmpty());
    EXPECT_TRUE(longestChanged.isEmpty());
    EXPECT_FALSE(ws.isBusy());

    // Not stopped, the same file changes all of it.
    RecordingUi patient;
    importCommonFile(ws, patient, path);
    EXPECT_EQ(patient.texts(), QStringList{Count(rowCount)});
    EXPECT_EQ(header(HeaderItem::Nip), QStringLiteral("1111111111"));
    EXPECT_EQ(rows().rowCount(), rowCount);
    // 60 is the length of the generated name and 13 that of "Opis operacji".
    EXPECT_EQ(rows().longestSeen().of(kCounterpartyColumn), 60);
    EXPECT_EQ(rows().longestSeen().of(kDescriptionColumn), 13);
}

TEST_F(ImportRunTest, HostileFilesEndWithAClearMessage) {
    // Random bytes, in every encoding.
    QByteArray random(1 << 20, Qt::Uninitialized);
    // A fixed seed makes the random bytes the same on every run.
    QRandomGenerator generator(20240301);
    for (char& b : random)
        b = static_cast<char>(generator.bounded(256));
    random[0] = 'x'; // a character 0 at the start would make the file empty
    const QString randomFile = write(random, "random.bin");
    // The indices cover the three encodings and no choice (-1).
    for (int cbPL : {0, 1, 2, -1}) {
        SCOPED_TRACE(cbPL);
        ui.messages.clear();
        settings().setItemIndex(Setting::Encoding, cbPL);
        importCommonFile(ws, ui, randomFile);
        // The random bytes hold characters 0: the text is cut, with a word of where. Before the cut,
        // the control characters and bytes the encoding cannot map are told with their lines.
        QStringList texts = ui.texts();
        // Per-line notes, the look of the encoding and encoding detection are told before the cut
        // and vary with the bytes, so they are taken off the front before the fixed tail is
        // checked.
        while (!texts.isEmpty() && (texts[0].startsWith(QStringLiteral("Plik %1, wiersz ").arg(randomFile)) ||
                                    texts[0].startsWith(QStringLiteral("Plik %1 wygląda").arg(randomFile)) ||
                                    texts[0].startsWith(QStringLiteral("Plik %1: kodowanie").arg(randomFile))))
            texts.removeFirst();
        ASSERT_EQ(texts.size(), 3) << ui.texts().join(u'|').toStdString();
        EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Plik %1 zawiera znak o kodzie 0 w wierszu ").arg(randomFile)));
        EXPECT_EQ(texts.mid(1), (QStringList{kNoHeader, NoBlockError(randomFile)}));
    }

    // A file of carriage returns only: a million empty lines, in a common and a separate file.
    ui.messages.clear();
    settings().setItemIndex(Setting::Encoding, 0);
    // A million CRs make a million empty lines. The common file finds no block, and in a separate
    // statement file the first empty line stops the rows.
    const QString crs = write(QByteArray(1'000'000, '\r'), "crs.txt");
    importCommonFile(ws, ui, crs);
    EXPECT_EQ(ui.texts(), (QStringList{kNoHeader, NoBlockError(crs)}));
    ui.messages.clear();
    settings().setChecked(Setting::RowsFromOwnFile, true);
    importRowsFile(ws, ui, crs);
    EXPECT_EQ(ui.texts(), (QStringList{kNotAll, kRowsFileFailed}));

    // Invalid UTF-8 read as UTF-8: the bad bytes are left out of the text, and the loss says so with
    // the bytes and the line; the row goes in holding what the loss says.
    ui.messages.clear();
    rows().clear();
    settings().setItemIndex(Setting::Encoding, 1);
    // The bad bytes are dropped and listed in one loss with their line. A note follows that the
    // content looks like another encoding. The row is still imported.
    const QString bad = write(QByteArray("1;2024-01-02;\xff\xfe\xc3(;\xed\xa0\x80;1,00;2,00\r\n"), "bad.txt");
    importRowsFile(ws, ui, bad);
    EXPECT_EQ(ui.texts(),
              (QStringList{QStringLiteral("Plik %1, wiersz 1: bajty 0xFF, 0xFE, 0xC3, 0xED, 0xA0, 0x80 nie są poprawnym "
                                          "zapisem UTF-8 i zostały pominięte")
                               .arg(bad),
                           QStringLiteral("Plik %1 wygląda na zapisany w kodowaniu Windows-1250, a w ustawieniach "
                                          "wybrano UTF-8")
                               .arg(bad),
                           kRowsFileDone}));
    ASSERT_EQ(rows().rowCount(), 1);
    // The counterparty field keeps only its one valid character, and the longest length seen is 1.
    EXPECT_EQ(rows().row(0).text(kCounterpartyColumn), QStringLiteral("("));
    EXPECT_EQ(rows().longestSeen().of(kCounterpartyColumn), 1);
}

TEST_F(ImportRunTest, HundredMegabyteSingleLine) {
    // One line of 100 MB in a separate statement file: the text column gets its first 256
    // characters and the length message, and the action reports success.
    settings().setChecked(Setting::RowsFromOwnFile, true);
    settings().setItemIndex(Setting::Encoding, 0);
    // 13 characters come before the name and 11 after it. The name fills the rest, so the line is
    // exactly size long and the name is size - 24.
    QByteArray line = "1;2024-01-02;";
    const qsizetype size = 100 * 1024 * 1024;
    line.reserve(size);
    line.append(size - line.size() - 11, 'x');
    line.append(";B;1,00;2,0");
    ASSERT_EQ(line.size(), size);
    const qsizetype nameLength = size - 13 - 11;
    importRowsFile(ws, ui, write(line, "long.txt"));
    line.clear();
    EXPECT_EQ(
        ui.texts(),
        (QStringList{QString::fromUtf8("Plik %1, wiersz 1: Do pola NazwaPodmiotu[256] wczytywana wartość ma długość %2 !")
                         .arg(dir.filePath(QStringLiteral("long.txt")))
                         .arg(nameLength),
                     kRowsFileDone}));
    ASSERT_EQ(rows().rowCount(), 1);
    // The cell holds only the first 256 characters, while the longest length seen records the full
    // length.
    EXPECT_EQ(rows().row(0).text(kCounterpartyColumn), QString(256, u'x'));
    EXPECT_EQ(rows().longestSeen().of(kCounterpartyColumn), nameLength);
}

namespace {
// Presses "Importuj Dane" and "Importuj Wyciągi" again at every progress report of an import.
class ImpatientUi : public RecordingUi {
public:
    ImpatientUi(Workspace& ws, QString file) : m_ws(ws), m_file(std::move(file)) {}
    void showProgress(const QString& what, qint64 done, qint64 total) override {
        RecordingUi::showProgress(what, done, total);
        // These calls come while the outer run is busy.
        importCommonFile(m_ws, *this, m_file);
        importRowsFile(m_ws, *this, m_file);
    }

private:
    Workspace& m_ws;
    QString m_file;
};
} // namespace

// The repeated presses add no messages, progress or rows of their own: only the outer import's
// result is seen.
TEST_F(ImportRunTest, NoSecondImportWhileOneRuns) {
    settings().setItemIndex(Setting::Encoding, 1);
    const QString file =
        writeLines({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;2,00", "2;2024-01-02;A;B;1,00;2,00", "[Wyciagi_Koniec]"});
    ImpatientUi impatient(ws, file);
    importCommonFile(ws, impatient, file);
    EXPECT_EQ(impatient.texts(), (QStringList{kNoHeader, Count(2)}));
    EXPECT_EQ(numbers(), (QList<int>{1, 2}));
    EXPECT_GT(impatient.progressReports.size(), 0);
    EXPECT_EQ(impatient.progressEnds, 1); // the presses started no work of their own
    EXPECT_FALSE(ws.isBusy());
}

// When the dates of a block never rise and at least two differ, the whole block is turned round
// and a note gives the count. Equal dates, any rise, or a date that is missing or does not read
// leave the order as written.
TEST_F(ImportRunTest, RowsWrittenNewestFirstArePutOldestFirst) {
    const QString note = QString::fromUtf8("Operacje w pliku %1 były ułożone od najnowszej; wczytano je od "
                                           "najstarszej (%2)")
                             .arg(dir.filePath(QStringLiteral("import.txt")));
    struct Case {
        const char* name;
        QStringList rows; // the block's lines
        bool oldestFirst; // the setting
        bool append;
        QList<int> numbers; // the table afterwards
        QStringList told;
    } cases[] = {
        {"newest first, two on one day: the whole run turned round",
         {"1;2024-01-09;A;B;5,00;115,00", "2;2024-01-05;A;B;-10,00;110,00", "3;2024-01-05;A;B;20,00;120,00",
          "4;2024-01-02;A;B;100,00;100,00"},
         true,
         false,
         {4, 3, 2, 1},
         {note.arg(4), Count(4)}},
        {"oldest first stays",
         {"1;2024-01-02;A;B;1,00;1,00", "2;2024-01-03;A;B;1,00;2,00"},
         true,
         false,
         {1, 2},
         {Count(2)}},
        {"one day stays",
         {"1;2024-01-02;A;B;1,00;1,00", "2;2024-01-02;A;B;1,00;2,00"},
         true,
         false,
         {1, 2},
         {Count(2)}},
        {"no order stays",
         {"1;2024-01-05;A;B;1,00;1,00", "2;2024-01-02;A;B;1,00;2,00", "3;2024-01-03;A;B;1,00;3,00"},
         true,
         false,
         {1, 2, 3},
         {Count(3)}},
        {"a row without a date: nothing is turned",
         {"1;2024-01-05;A;B;1,00;1,00", "2;;A;B;1,00;2,00", "3;2024-01-03;A;B;1,00;3,00"},
         true,
         false,
         {1, 2, 3},
         {Count(3)}},
        {"a date that does not read is no date: nothing is turned",
         {"1;2024-01-05;A;B;1,00;1,00", "2;12;A;B;1,00;2,00"},
         true,
         false,
         {1, 2},
         {QString::fromUtf8("Plik %1, wiersz 3: data \"12\" w kolumnie DataOperacji nie jest datą (za mało znaków "
                            "na datę); pole pozostawiono puste")
              .arg(dir.filePath(QStringLiteral("import.txt"))),
          Count(2)}},
        {"the setting off",
         {"1;2024-01-03;A;B;1,00;1,00", "2;2024-01-02;A;B;1,00;2,00"},
         false,
         false,
         {1, 2},
         {Count(2)}},
        {"appended: only the new rows",
         {"1;2024-01-03;A;B;1,00;1,00", "2;2024-01-02;A;B;1,00;2,00"},
         true,
         true,
         {1000, 2, 1},
         {note.arg(2), Count(2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        rows().clear();
        if (c.append)
            addRows(1);
        settings().setChecked(Setting::RowsOldestFirst, c.oldestFirst);
        settings().setChecked(Setting::AppendRows, c.append);
        // Without the header from the common file, no kNoHeader note appears among the messages
        // told.
        settings().setChecked(Setting::HeaderFromCommonFile, false);
        importAll(QStringList{"[Wyciagi_Start]"} + c.rows + QStringList{"[Wyciagi_Koniec]"});
        EXPECT_EQ(numbers(), c.numbers);
        EXPECT_EQ(ui.texts(), c.told);
    }
    // The balances stay with their rows: turned round, they follow one another again.
    rows().clear();
    settings().setChecked(Setting::RowsOldestFirst, true);
    settings().setChecked(Setting::AppendRows, false);
    // Turned round, the rows run 4, 3, 2, 1 with amounts 100, 20, -10 and 5 and balances 100, 120,
    // 110 and 115. Each balance plus the next amount gives the next balance, so rows 2 and 3,
    // which share a day, were reversed too.
    importAll({"[Wyciagi_Start]", "1;2024-01-09;A;B;5,00;115,00", "2;2024-01-05;A;B;-10,00;110,00",
               "3;2024-01-05;A;B;20,00;120,00", "4;2024-01-02;A;B;100,00;100,00", "[Wyciagi_Koniec]"});
    ASSERT_EQ(rows().rowCount(), 4);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(rows().row(i - 1).amount(kBalanceColumn) + rows().row(i).amount(kAmountColumn),
                  rows().row(i).amount(kBalanceColumn));
}

// A quoted field keeps its CRLF and its separator, a doubled quote becomes one quote, and the rows
// after the joined line are read as usual.
TEST_F(ImportRunTest, AQuotedLineBreakKeepsItsRowAndTheRowsAfterIt) {
    settings().setChecked(Setting::HeaderFromCommonFile, false);
    importAll({"[Wyciagi_Start]", "1;2024-01-02;\"Sklep\";\"Zapłata", "za FV; 1/2024\";1,00;1,00",
               "2;2024-01-03;\"A \"\"B\"\"\";C;1,00;2,00", "3;2024-01-04;A;B;1,00;3,00", "[Wyciagi_Koniec]"});
    EXPECT_EQ(ui.texts(), QStringList{Count(3)});
    ASSERT_EQ(numbers(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(rows().row(0).text(kDescriptionColumn), QString::fromUtf8("Zapłata\r\nza FV; 1/2024"));
    EXPECT_EQ(rows().row(1).text(kCounterpartyColumn), QStringLiteral("A \"B\""));

    // A loss after a joined line names the line of the file, not of the list.
    ui.messages.clear();
    importAll({"[Wyciagi_Start]", "1;2024-01-02;\"Sklep", "Alfa\";B;1,00;1,00", "2;2024-01-03;A;B;1,2,3;3,00",
               "[Wyciagi_Koniec]"});
    ASSERT_EQ(ws.losses().size(), 1) << ui.texts().join(u'|').toStdString();
    EXPECT_EQ(ws.losses()[0].line, 4);
    EXPECT_TRUE(ws.losses()[0].text.contains(QStringLiteral(", wiersz 4: "))) << ws.losses()[0].text.toStdString();
}

TEST_F(ImportRunTest, AQuoteThatNothingClosesIsALossNamingFileAndLine) {
    settings().setChecked(Setting::HeaderFromCommonFile, false);
    importAll({"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;1,00", "2;2024-01-03;\"A;B;1,00;2,00",
               "3;2024-01-04;A;B;1,00;3,00", "[Wyciagi_Koniec]"});
    const QString path = dir.filePath(QStringLiteral("import.txt"));
    // The quote, and what it does to the line's fields (fewer than the table reads): both of line 3.
    ASSERT_GE(ws.losses().size(), 1);
    for (const Loss& loss : ws.losses())
        EXPECT_EQ(loss.line, 3) << loss.text.toStdString();
    EXPECT_EQ(ws.losses()[0].file, path);
    EXPECT_EQ(ws.losses()[0].line, 3);
    EXPECT_EQ(ws.losses()[0].text, openQuoteMessage(path, 3));
    EXPECT_TRUE(ws.losses()[0].text.contains(path));
    // The lines stand as they are: the rows after it are read.
    EXPECT_EQ(numbers(), (QList<int>{1, 2, 3}));
}

TEST_F(ImportRunTest, ABlockWithoutRowsIsAnErrorNamingItsMarker) {
    settings().setChecked(Setting::HeaderFromCommonFile, false);
    const QString path = dir.filePath(QStringLiteral("import.txt"));
    const QString empty = kPrefix + QString::fromUtf8("Blok Wyciągi po znaczniku początku \"[Wyciagi_Start]\" nie ma "
                                                      "w pliku %1 ani jednego wiersza operacji")
                                        .arg(path);
    struct Case {
        const char* name;
        QStringList lines;
        QString told;
    } cases[] = {
        {"no marker",
         {"1;2024-01-02;A;B;1,00;1,00"},
         kPrefix + QString::fromUtf8("Brak bloku Wyciągi: w pliku %1 nie ma wiersza zaczynającego się znacznikiem "
                                     "początku \"[Wyciagi_Start]\"")
                       .arg(path)},
        {"an empty block", {"[Wyciagi_Start]", "[Wyciagi_Koniec]"}, empty},
        {"two empty blocks", {"[Wyciagi_Start]", "[Wyciagi_Koniec]", "[Wyciagi_Start]", "[Wyciagi_Koniec]"}, empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        rows().clear();
        addRows(2);
        // Every case returns ImportEnd::Failed with one error message, and two empty blocks give
        // the same single error as one.
        EXPECT_EQ(importCommonFile(ws, ui, writeLines(c.lines)), ImportEnd::Failed);
        ASSERT_EQ(ui.messages.size(), 1) << ui.texts().join(u'|').toStdString();
        EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
        EXPECT_EQ(ui.messages[0].text, c.told);
    }
}

// Row 2 has neither amount nor balance. With the setting off, it stays. With the setting on, it is
// left out and a note gives how many were skipped.
TEST_F(ImportRunTest, RowsWithoutAnAmountAreLeftOutWhenTheSettingSaysSo) {
    settings().setChecked(Setting::HeaderFromCommonFile, false);
    const QStringList lines = {"[Wyciagi_Start]", "1;2024-01-02;A;B;1,00;1,00", "2;2024-01-03;BLOKADA;B;;",
                               "3;2024-01-04;A;B;1,00;2,00", "[Wyciagi_Koniec]"};
    importAll(lines);
    EXPECT_EQ(numbers(), (QList<int>{1, 2, 3})); // off: kept as before

    ui.messages.clear();
    settings().setChecked(Setting::RowsWithoutAmountLeftOut, true);
    importAll(lines);
    EXPECT_EQ(numbers(), (QList<int>{1, 3}));
    EXPECT_EQ(ui.texts(), (QStringList{QString::fromUtf8("Plik %1: pominięto operacje bez kwoty (niezaksięgowane "
                                                         "blokady): 1")
                                           .arg(dir.filePath(QStringLiteral("import.txt"))),
                                       Count(2)}));
}
