/*
 * Checks the JPK_WB export through its entry points: the file-name rule, the creation-time text,
 * the cell text of each column, and `generateJpk` run against a `Workspace` with a `RecordingUi`
 * that captures messages, answers and progress instead of showing them. Fixture runs write into a
 * temporary directory and are judged three ways: by the byte text of the file, by the element
 * outline that `Outline` returns, and by `Xmllint` against the official schema. The runs cover the
 * order of the questions a generation may ask (losses, then overwrite) and what each answer leaves
 * behind. They also cover that a failed, refused or cancelled run keeps an existing file and the
 * header untouched and leaves no extra file in the folder.
 */
#include "jpk/jpk_writer.h"

#include "app/actions.h"
#include "app/workspace.h"
#include "common/progress.h"
#include "common/recording_ui.h"
#include "statement/statement_row.h"
#include "xml/node_path.h"

#include "jpk_file_support.h"
#include "money_support.h"
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace jpkwb;
using namespace jpktest;

namespace {

// Expected head of every file-name correction message; the test adds the "było:"/"jest:" lines
// with the name parts before and after the correction. The CRLF line ends are part of the text
// that is compared.
const QString kCorrection = QStringLiteral("Skorygowano nazwę pliku na zgodną z XSD:\r\n"
                                           "<xs:pattern value=\"[a-zA-Z0-9_\\.\\-]{5,55}\"/>\r\n");

// Message expected after a successful write when verification is off. It ends in a bare CR before
// the full path as given to the run, not the target of a link.
QString Created(const QString& file) {
    return QStringLiteral("Utworzono plik JPK_WB\r") + file;
}

// Expected overwrite question, with the path that would actually be replaced put in place of %1.
QString OverwriteQuestion(const QString& file) {
    return QStringLiteral("Plik o podanej nazwie %1 istnieje, wymienić go na nowy (nadpisać) ?").arg(file);
}

// ---- rules of the header inputs ------------------------------------------------------------------------

TEST(JpkFileNameRule, CorrectsTheNameAndTellsWhenMoreThanTheExtensionChanged) {
    // Sixty characters in all: 56 letters plus ".txt". The expected result is 51 letters plus
    // ".xml", which is 55 characters, the upper bound of the pattern in `kCorrection`.
    const QString sixty = QString(56, u'A') + QStringLiteral(".txt");
    // One row of the table: the name as typed, the name the rule must return, and whether a
    // correction message is expected. Cases with only the extension made ".xml" ("JPK_WB.XML",
    // "a", "ab.c.d") expect no message. Replacing a character, cutting the length or filling in an
    // empty base name ("", "wyniki/", ".xml" become "x") expects one.
    struct Case {
        QString typed;
        QString expected;
        bool message;
    } cases[] = {
        {QStringLiteral("C:\\dane\\wyciąg marzec.txt"), QStringLiteral("C:\\dane\\wyci_g_marzec.xml"), true},
        {QStringLiteral("C:\\dane\\JPK_WB.XML"), QStringLiteral("C:\\dane\\JPK_WB.xml"), false},
        {QStringLiteral("/home/ksiegowa/dane/wyciąg marzec.txt"),
         QStringLiteral("/home/ksiegowa/dane/wyci_g_marzec.xml"), true},
        // The directory part ends at the last "/", "\" or ":" whichever comes last; "/" is never replaced.
        {QStringLiteral("wyniki.2024/JPK_WB"), QStringLiteral("wyniki.2024/JPK_WB.xml"), false},
        {QStringLiteral("C:\\dane/marzec\\JPK.txt"), QStringLiteral("C:\\dane/marzec\\JPK.xml"), false},
        {QStringLiteral("D:plik x.xml"), QStringLiteral("D:plik_x.xml"), true},
        {QString(), QStringLiteral("x.xml"), true},
        {QStringLiteral("wyniki/"), QStringLiteral("wyniki/x.xml"), true},
        {QStringLiteral(".xml"), QStringLiteral("x.xml"), true},
        {QStringLiteral("a"), QStringLiteral("a.xml"), false},
        {QStringLiteral("ab.c.d"), QStringLiteral("ab.c.xml"), false},
        {sixty, QString(51, u'A') + QStringLiteral(".xml"), true},
        {QStringLiteral("zażółć(1).xml"), QStringLiteral("za_____1_.xml"), true},
    };
    // Each case is checked three times: with a message buffer, again on its own result, and with
    // no buffer at all.
    for (const Case& c : cases) {
        // Names the typed string in any failure so the failing case can be told apart.
        SCOPED_TRACE(c.typed.toStdString());
        QString correction;
        // The second argument receives the correction message, or is emptied when only the
        // extension changed or nothing did.
        const QString result = correctJpkFileName(c.typed, &correction);
        EXPECT_EQ(result, c.expected);
        if (c.message) {
            // Position of the last "/", "\" or ":" in the typed name. For "D:plik x.xml" this is
            // 1, so the "było:" part is "plik x.xml". With no separator, `lastIndexOf` gives -1
            // and `mid(0)` yields the whole name.
            const qsizetype cut =
                qMax(c.typed.lastIndexOf(u'/'), qMax(c.typed.lastIndexOf(u'\\'), c.typed.lastIndexOf(u':')));
            // Same cut on the result, so the "jest:" part shows only the corrected file name and
            // never the directory.
            const qsizetype newCut =
                qMax(result.lastIndexOf(u'/'), qMax(result.lastIndexOf(u'\\'), result.lastIndexOf(u':')));
            // The message carries only the file-name parts, never the directories: for the first
            // case "było:wyciąg marzec.txt" and "jest:wyci_g_marzec.xml".
            EXPECT_EQ(correction, kCorrection + QStringLiteral("było:") + c.typed.mid(cut + 1) +
                                      QStringLiteral("\r\njest:") + result.mid(newCut + 1));
        } else {
            // Cases with no message must also leave the buffer empty; the text is printed if it is
            // not.
            EXPECT_TRUE(correction.isEmpty()) << correction.toStdString();
        }
        // A corrected name passes the rule unchanged and silently (a message left from before is emptied).
        QString again = QStringLiteral("poprzedni komunikat");
        // Idempotence: feeding the result back must return it unchanged. The stale text put in the
        // buffer just before must be cleared, not kept.
        EXPECT_EQ(correctJpkFileName(result, &again), result);
        EXPECT_TRUE(again.isEmpty()) << again.toStdString();
        // A null message pointer is accepted and gives the same corrected name.
        EXPECT_EQ(correctJpkFileName(c.typed, nullptr), c.expected);
    }
}

// The setting-level wrapper reads the workspace file name, writes back the corrected one and posts
// the correction as an Info message.
TEST(JpkFileNameRule, LeavingFnJpkCorrectsItsText) {
    Workspace ws;
    RecordingUi ui;
    // The typed name has both a non-ASCII letter and a space, so the base name changes as well as
    // the extension, and a message is due.
    SetFileName(ws, QStringLiteral("C:\\dane\\wyciąg marzec.txt"));
    correctJpkFileNameSetting(ws, ui);
    EXPECT_EQ(FileName(ws), QStringLiteral("C:\\dane\\wyci_g_marzec.xml"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Info);
    // The message text is the same one `correctJpkFileName` builds, holding only the file-name
    // parts without "C:\dane\".
    EXPECT_EQ(ui.messages[0].text, kCorrection + QStringLiteral("było:wyciąg marzec.txt\r\njest:wyci_g_marzec.xml"));

    // A name that passes the rule is left alone, silently.
    ui.messages.clear();
    // A second pass over the already corrected name must change nothing and post nothing.
    correctJpkFileNameSetting(ws, ui);
    EXPECT_EQ(FileName(ws), QStringLiteral("C:\\dane\\wyci_g_marzec.xml"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST(JpkWriterInputs, CreationTimeAndInvalidPeriodDate) {
    // The text is ISO-like with a "T" separator, no zone and no fraction.
    EXPECT_EQ(creationTimeText(QDateTime(QDate(2018, 3, 5), QTime(14, 7, 9))), QStringLiteral("2018-03-05T14:07:09"));
    // 999 milliseconds are dropped, not rounded up to the next second.
    EXPECT_EQ(creationTimeText(QDateTime(QDate(2024, 12, 31), QTime(0, 0, 0, 999))),
              QStringLiteral("2024-12-31T00:00:00"));

    Workspace ws;
    // `fillCreationTime` keeps only whole seconds. The window therefore starts one second before
    // the call and ends one second after it, so a second boundary crossed during the call does not
    // fail the check.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // A prior value that is not a date, to show the fill overwrites it rather than keeping it.
    ws.header().setText(HeaderItem::CreatedAt, QStringLiteral("stara wartość"));
    fillCreationTime(ws);
    const QDateTime set =
        QDateTime::fromString(ws.header().text(HeaderItem::CreatedAt), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    ASSERT_TRUE(set.isValid()) << ws.header().text(HeaderItem::CreatedAt).toStdString();
    EXPECT_GE(set, before);
    EXPECT_LE(set, QDateTime::currentDateTime().addSecs(1));

    RecordingUi ui;
    // The rejected date text is put verbatim into the warning, in quotes.
    reportInvalidPeriodDate(ui, QStringLiteral("31.02.2018"));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Wprowadzona data \"31.02.2018\" nie jest właściwą")});
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Warning);
    // The free function builds the same text the report posts, so other callers can reuse the
    // wording.
    EXPECT_EQ(invalidPeriodDateMessage(QStringLiteral("31.02.2018")), ui.messages[0].text);
}

// `cellText` in Xml format gives the unescaped value text; XML escaping happens only when the file
// is written.
TEST(XmlCellText, GivesTheTextOfEachColumnTypeAndNothingForAnEmptyValue) {
    // The description column is left unset, to show an empty value gives an empty string.
    const StatementRow row = MakeRow({{kRowNumberColumn, 7},
                                      {kOperationDateColumn, EncodeDate(2018, 1, 5)},
                                      {kCounterpartyColumn, QStringLiteral(" Sklep & <Syn> ")},
                                      {kAmountColumn, -0.01},
                                      {kBalanceColumn, 1234567.5}});
    // Expected text per column. The counterparty keeps its leading and trailing spaces and its "&"
    // and "<" as typed. The balance 1234567.5 gets two decimals, "1234567.50". A column index of
    // -1 gives "".
    const struct {
        int column;
        const char* text;
    } cases[] = {
        {kRowNumberColumn, "7"},
        {kOperationDateColumn, "2018-01-05"},
        {kCounterpartyColumn, " Sklep & <Syn> "},
        {kDescriptionColumn, ""},
        {kAmountColumn, "-0.01"},
        {kBalanceColumn, "1234567.50"},
        {-1, ""},
    };
    // The column index is traced so a failing case names its column.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(cellText(row, c.column, CellFormat::Xml), QString::fromUtf8(c.text));
    }
    // A date column holding the value 0 is a date (1899-12-30), not an empty value.
    EXPECT_EQ(cellText(MakeRow({{kOperationDateColumn, 0.0}}), kOperationDateColumn, CellFormat::Xml),
              QStringLiteral("1899-12-30"));
}

// ---- the run ---------------------------------------------------------------------------------------

class JpkWriter : public testing::Test {
protected:
    // Holds every file a run writes. `QTemporaryDir` removes it with its contents when the fixture
    // is destroyed, so names can be reused across tests.
    QTemporaryDir dir;
    // A fresh workspace per test; each test fills in only the header and rows it needs.
    Workspace ws;
    // Records every message, question answer and progress report. Its answers default to No unless
    // a test sets `answerYes`.
    RecordingUi ui;

    // Full path of a file inside the temporary directory.
    QString path(const QString& name) const { return dir.filePath(name); }

    // A run is always made through the workspace file-name setting, just as the user would type
    // it. `generateJpk` then reads, and may correct, that setting.
    GenerateOutcome run(const QString& fileName) {
        SetFileName(ws, fileName);
        return generateJpk(ws, ui);
    }

    // Rows that exercise every column type, each with every column set.
    void appendFullRows() {
        // The rows' own numbers 7, 3 and 12 are out of order on purpose. The file numbers them 1,
        // 2 and 3 in table order instead.
        StatementTable& t = ws.statementRows();
        // The counterparty and description hold quotes, apostrophes, "&" and angle brackets, to
        // check escaping in the written file.
        AppendRow(t, {{kRowNumberColumn, 7},
                      {kOperationDateColumn, EncodeDate(2024, 3, 1)},
                      {kCounterpartyColumn, QStringLiteral("Hurtownia \"Mazur\" & Syn <Sp. z o.o.>")},
                      {kDescriptionColumn, QStringLiteral("Zapłata za FV 112/02/2024; zaliczka 'A'")},
                      {kAmountColumn, 100.0},
                      {kBalanceColumn, 48350.0}});
        // A negative amount of -40.5 becomes the debit total 40.50. A counterparty of 128
        // identical two-byte letters checks long non-ASCII text. A description with doubled and
        // edge spaces checks they are kept.
        AppendRow(t, {{kRowNumberColumn, 3},
                      {kOperationDateColumn, EncodeDate(2024, 3, 4)},
                      {kCounterpartyColumn, QString(128, u'Ż')},
                      {kDescriptionColumn, QStringLiteral("  odstępy  zostają  ")},
                      {kAmountColumn, -40.5},
                      {kBalanceColumn, 48309.5}});
        // A zero amount adds to neither total. The balance -1234567.125 is expected as
        // "-1234567.13" in the file.
        AppendRow(t, {{kRowNumberColumn, 12},
                      {kOperationDateColumn, EncodeDate(2024, 3, 29)},
                      {kCounterpartyColumn, QStringLiteral("-")},
                      {kDescriptionColumn, QStringLiteral("Opłata 0,00 zł")},
                      {kAmountColumn, 0.0},
                      {kBalanceColumn, -1234567.125}});
    }
};

// With verification off, the run reports only the created message, and `result.valid` stays empty.
TEST_F(JpkWriter, ACompleteStatementIsWrittenAsAFileThatTheOfficialSchemaAccepts) {
    // The complete header supplies every Naglowek and Podmiot1 item and both balances seen in the
    // outline below.
    FillCompleteHeader(ws);
    appendFullRows();
    const QString file = path(QStringLiteral("JPK_WB_pelny.xml"));

    // The path is already a valid name, so no correction message precedes the created message.
    const GenerateOutcome result = run(file);

    EXPECT_EQ(result.kind, GenerateOutcome::Kind::Written);
    EXPECT_EQ(result.fileName, file);
    EXPECT_FALSE(result.valid.has_value());
    EXPECT_EQ(ui.texts(), QStringList{Created(file)});
    // Exit code 0 from xmllint means the file validates against the official schema; its output is
    // shown otherwise.
    const LintResult lint = Xmllint(file);
    EXPECT_EQ(lint.exitCode, 0) << lint.output.toStdString();

    const QByteArray bytes = ReadBytes(file);
    // The file starts with the UTF-8 declaration, then a fixed comment line, then the root
    // element.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- xml:31.12.2016 -->\n<JPK "))
        << bytes.left(120).toStdString();
    // The rows stand in the root's namespaces without declaring them again.
    EXPECT_EQ(bytes.count("xmlns="), 1);
    EXPECT_EQ(bytes.count("xmlns:etd="), 1);

    const QStringList outline = Outline(file);
    // The run filled in the creation time; the outline must carry the same text.
    const QString created = ws.header().text(HeaderItem::CreatedAt);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$")).match(created).hasMatch());
    // Each line is an element path, with attributes in brackets and text after "=". Empty elements
    // such as Podmiot1 appear as bare paths. Totals: SumaObciazen 40.50 comes from the one
    // negative amount, SumaUznan 100.00 from the one positive amount, and the zero amount adds to
    // neither.
    const QStringList expected = {
        QStringLiteral("Naglowek"),
        QStringLiteral("Naglowek/KodFormularza[kodSystemowy=JPK_WB (1),wersjaSchemy=1-0]=JPK_WB"),
        QStringLiteral("Naglowek/WariantFormularza=1"),
        QStringLiteral("Naglowek/CelZlozenia=1"),
        QStringLiteral("Naglowek/DataWytworzeniaJPK=") + created,
        QStringLiteral("Naglowek/DataOd=2024-03-01"),
        QStringLiteral("Naglowek/DataDo=2024-03-31"),
        QStringLiteral("Naglowek/DomyslnyKodWaluty=PLN"),
        QStringLiteral("Naglowek/KodUrzedu=2412"),
        QStringLiteral("Podmiot1"),
        QStringLiteral("Podmiot1/IdentyfikatorPodmiotu"),
        QStringLiteral("Podmiot1/IdentyfikatorPodmiotu/etd:NIP=9542751368"),
        QStringLiteral("Podmiot1/IdentyfikatorPodmiotu/etd:PelnaNazwa=Przedsiębiorstwo \"Gliwbud\" & Syn <Sp. z o.o.>"),
        QStringLiteral("Podmiot1/IdentyfikatorPodmiotu/etd:REGON=243567891"),
        QStringLiteral("Podmiot1/AdresPodmiotu"),
        QStringLiteral("Podmiot1/AdresPodmiotu/etd:KodKraju=PL"),
        QStringLiteral("Podmiot1/AdresPodmiotu/etd:Wojewodztwo=śląskie"),
        QStringLiteral("Podmiot1/AdresPodmiotu/etd:Powiat=Gliwice"),
        QStringLiteral("Podmiot1/AdresPodmiotu/etd:Gmina=Gliwice"),
        QStringLiteral("Podmiot1/AdresPodmiotu/etd:Ulica=ul. Zwycięstwa"),
        QStringLiteral("Podmiot1/AdresPodmiotu/etd:NrDomu=27"),
        QStringLiteral("Podmiot1/AdresPodmiotu/etd:NrLokalu=4"),
        QStringLiteral("Podmiot1/AdresPodmiotu/etd:Miejscowosc=Gliwice"),
        QStringLiteral("Podmiot1/AdresPodmiotu/etd:KodPocztowy=44-100"),
        QStringLiteral("Podmiot1/AdresPodmiotu/etd:Poczta=Gliwice"),
        QStringLiteral("NumerRachunku=PL57102024720000640201234567"),
        QStringLiteral("Salda"),
        QStringLiteral("Salda/SaldoPoczatkowe=48250.00"),
        QStringLiteral("Salda/SaldoKoncowe=50777.42"),
        QStringLiteral("WyciagWiersz[typ=G]"),
        QStringLiteral("WyciagWiersz/NumerWiersza=1"),
        QStringLiteral("WyciagWiersz/DataOperacji=2024-03-01"),
        QStringLiteral("WyciagWiersz/NazwaPodmiotu=Hurtownia \"Mazur\" & Syn <Sp. z o.o.>"),
        QStringLiteral("WyciagWiersz/OpisOperacji=Zapłata za FV 112/02/2024; zaliczka 'A'"),
        QStringLiteral("WyciagWiersz/KwotaOperacji=100.00"),
        QStringLiteral("WyciagWiersz/SaldoOperacji=48350.00"),
        QStringLiteral("WyciagWiersz[typ=G]"),
        QStringLiteral("WyciagWiersz/NumerWiersza=2"),
        QStringLiteral("WyciagWiersz/DataOperacji=2024-03-04"),
        QStringLiteral("WyciagWiersz/NazwaPodmiotu=") + QString(128, u'Ż'),
        QStringLiteral("WyciagWiersz/OpisOperacji=  odstępy  zostają  "),
        QStringLiteral("WyciagWiersz/KwotaOperacji=-40.50"),
        QStringLiteral("WyciagWiersz/SaldoOperacji=48309.50"),
        QStringLiteral("WyciagWiersz[typ=G]"),
        QStringLiteral("WyciagWiersz/NumerWiersza=3"),
        QStringLiteral("WyciagWiersz/DataOperacji=2024-03-29"),
        QStringLiteral("WyciagWiersz/NazwaPodmiotu=-"),
        QStringLiteral("WyciagWiersz/OpisOperacji=Opłata 0,00 zł"),
        QStringLiteral("WyciagWiersz/KwotaOperacji=0.00"),
        QStringLiteral("WyciagWiersz/SaldoOperacji=-1234567.13"),
        QStringLiteral("WyciagCtrl"),
        QStringLiteral("WyciagCtrl/LiczbaWierszy=3"),
        QStringLiteral("WyciagCtrl/SumaObciazen=40.50"),
        QStringLiteral("WyciagCtrl/SumaUznan=100.00"),
    };
    EXPECT_EQ(outline, expected);

    // The progress runs from none to all three rows and its display is gone afterwards; the file
    // name, the rows and the header items other than the creation time are untouched.
    ASSERT_FALSE(ui.progressReports.isEmpty());
    // The first report announces zero of three rows before any row is written; the last reports
    // all three.
    EXPECT_EQ(ui.progressReports.first(), (std::pair<qint64, qint64>(0, 3)));
    EXPECT_EQ(ui.progressReports.last(), (std::pair<qint64, qint64>(3, 3)));
    // The progress display is closed exactly once per run.
    EXPECT_EQ(ui.progressEnds, 1);
    // Generation must not alter the workspace: the file name, the row values (the row number 7
    // stays 7) and the header except its creation time stay as they were.
    EXPECT_EQ(FileName(ws), file);
    EXPECT_EQ(ws.statementRows().rowCount(), 3);
    EXPECT_EQ(ws.statementRows().row(0).integer(kRowNumberColumn), 7);
    EXPECT_EQ(ws.header().text(HeaderItem::Nip), QStringLiteral("9542751368"));
    EXPECT_EQ(ws.header().amount(HeaderItem::ClosingBalance), Zl(50777.42));
}

// The published schema of this version knows only CelZlozenia 1: a correction is written as
// marked and the schema rejects it.
TEST_F(JpkWriter, ACorrectionIsMarkedWithTwo) {
    // The same complete data as the main case, differing only in the correction flag.
    FillCompleteHeader(ws);
    appendFullRows();
    ws.header().setCorrection(true);
    const QString file = path(QStringLiteral("JPK_korekta.xml"));
    ASSERT_EQ(run(file).kind, GenerateOutcome::Kind::Written);
    // The correction flag becomes CelZlozenia 2 in the file.
    EXPECT_TRUE(Outline(file).contains(QStringLiteral("Naglowek/CelZlozenia=2")));
    const LintResult lint = Xmllint(file);
    // The schema rejects the file, and its complaint names the element.
    EXPECT_NE(lint.exitCode, 0);
    EXPECT_TRUE(lint.output.contains(QStringLiteral("CelZlozenia"))) << lint.output.toStdString();
}

// Amounts are summed as money, not as floating point. The debits -0.01 and -0.02 must total
// exactly 0.03, the one credit gives 0.13, and the row without an amount contributes to neither
// sum.
TEST_F(JpkWriter, SumsAddTheAmountsExactlyAndAnEmptyAmountAddsNothing) {
    FillCompleteHeader(ws);
    StatementTable& t = ws.statementRows();
    AppendRow(t, {{kAmountColumn, -0.01}});
    AppendRow(t, {{kAmountColumn, -0.02}});
    // A row holding only a description. It has no KwotaOperacji element but still counts in
    // LiczbaWierszy.
    AppendRow(t, {{kDescriptionColumn, QStringLiteral("bez kwoty")}});
    AppendRow(t, {{kAmountColumn, 0.13}});
    const QString file = path(QStringLiteral("sumy.xml"));
    ASSERT_EQ(run(file).kind, GenerateOutcome::Kind::Written);

    QStringList rows;
    // Keeps only the row and control lines, since the header part is checked elsewhere.
    for (const QString& line : Outline(file))
        if (line.startsWith(u"Wyciag"))
            rows << line;
    // Each row has its running number plus only the columns that were set; empty columns write no
    // element.
    EXPECT_EQ(rows, (QStringList{
                        QStringLiteral("WyciagWiersz[typ=G]"),
                        QStringLiteral("WyciagWiersz/NumerWiersza=1"),
                        QStringLiteral("WyciagWiersz/KwotaOperacji=-0.01"),
                        QStringLiteral("WyciagWiersz[typ=G]"),
                        QStringLiteral("WyciagWiersz/NumerWiersza=2"),
                        QStringLiteral("WyciagWiersz/KwotaOperacji=-0.02"),
                        QStringLiteral("WyciagWiersz[typ=G]"),
                        QStringLiteral("WyciagWiersz/NumerWiersza=3"),
                        QStringLiteral("WyciagWiersz/OpisOperacji=bez kwoty"),
                        QStringLiteral("WyciagWiersz[typ=G]"),
                        QStringLiteral("WyciagWiersz/NumerWiersza=4"),
                        QStringLiteral("WyciagWiersz/KwotaOperacji=0.13"),
                        QStringLiteral("WyciagCtrl"),
                        QStringLiteral("WyciagCtrl/LiczbaWierszy=4"),
                        QStringLiteral("WyciagCtrl/SumaObciazen=0.03"),
                        QStringLiteral("WyciagCtrl/SumaUznan=0.13"),
                    }));
}

// Each value is formed straight into the file's bytes: the cases pin down the bytes of the edges
// (amounts at zero, a grosz below it and at sixteen digits, dates at the ends of years and of the
// calendar, every character that XML escapes, characters of two, three and four bytes of UTF-8, a
// surrogate without its partner) as the XML library writes them.
TEST_F(JpkWriter, EveryValueIsWrittenByteForByte) {
    // One character outside the Basic Multilingual Plane: a surrogate pair in a `QString`, four
    // bytes in UTF-8.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    // Each case becomes a table row holding only that one column. The row is expected to come out
    // as its running number plus the exact bytes in `element`, or just the number when `element`
    // is empty.
    const struct Case {
        int column;
        QVariant value;
        const char* element; // what the row's child holds, as UTF-8
    } cases[] = {
        {kAmountColumn, QVariant::fromValue(Money()), "<KwotaOperacji>0.00</KwotaOperacji>"},
        {kAmountColumn, QVariant::fromValue(Money::fromCents(-1)), "<KwotaOperacji>-0.01</KwotaOperacji>"},
        {kAmountColumn, QVariant::fromValue(Money::fromCents(-100)), "<KwotaOperacji>-1.00</KwotaOperacji>"},
        {kBalanceColumn, QVariant::fromValue(Money::fromCents(999999999999999999)),
         "<SaldoOperacji>9999999999999999.99</SaldoOperacji>"},
        {kBalanceColumn, QVariant::fromValue(Money::fromCents(-100000000000000000)),
         "<SaldoOperacji>-1000000000000000.00</SaldoOperacji>"},
        {kBalanceColumn, QVariant::fromValue(Money::fromCents(1010)), "<SaldoOperacji>10.10</SaldoOperacji>"},
        {kOperationDateColumn, EncodeDate(1999, 12, 31), "<DataOperacji>1999-12-31</DataOperacji>"},
        {kOperationDateColumn, EncodeDate(2000, 1, 1), "<DataOperacji>2000-01-01</DataOperacji>"},
        {kOperationDateColumn, EncodeDate(2024, 2, 29), "<DataOperacji>2024-02-29</DataOperacji>"},
        {kOperationDateColumn, EncodeDate(1, 1, 1), "<DataOperacji>0001-01-01</DataOperacji>"},
        {kOperationDateColumn, EncodeDate(9999, 12, 31), "<DataOperacji>9999-12-31</DataOperacji>"},
        {kOperationDateColumn, 0.0, "<DataOperacji>1899-12-30</DataOperacji>"},
        {kCounterpartyColumn, QStringLiteral("a&b<c>d\"e'f"), "<NazwaPodmiotu>a&amp;b&lt;c&gt;d\"e'f</NazwaPodmiotu>"},
        {kCounterpartyColumn, QStringLiteral("&&<<>>"), "<NazwaPodmiotu>&amp;&amp;&lt;&lt;&gt;&gt;</NazwaPodmiotu>"},
        {kDescriptionColumn, QStringLiteral("w\tdwóch\r\nwierszach\r"),
         "<OpisOperacji>w\tdw\xC3\xB3"
         "ch&#13;\nwierszach&#13;</OpisOperacji>"},
        {kDescriptionColumn, QStringLiteral("Zażółć € ") + smile + u'!',
         "<OpisOperacji>Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xE2\x82\xAC \xF0\x9F\x98\x80!</OpisOperacji>"},
        {kDescriptionColumn, smile + smile, "<OpisOperacji>\xF0\x9F\x98\x80\xF0\x9F\x98\x80</OpisOperacji>"},
        {kDescriptionColumn,
         QString(QStringLiteral("x")) + QChar(0x00A0) + QChar(0x07FF) + QChar(0x0800) + QChar(0xFFFC),
         "<OpisOperacji>x\xC2\xA0\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBC</OpisOperacji>"},
        {kDescriptionColumn, QString(QStringLiteral("<")) + QChar(0xD800) + QStringLiteral("&"),
         "<OpisOperacji>&lt;?&amp;</OpisOperacji>"},
        {kDescriptionColumn, QString(QStringLiteral("a")) + QChar(0xDC00) + smile,
         "<OpisOperacji>a?\xF0\x9F\x98\x80</OpisOperacji>"},
        {kDescriptionColumn, QString(), ""},
        {kRowNumberColumn, 0, ""}, // the row's own number gives way to the running number
    };
    // Every case row is appended in order, so the n-th `WyciagWiersz` in the file belongs to the
    // n-th case.
    FillCompleteHeader(ws);
    for (const Case& c : cases) {
        StatementRow row;
        // A value the row refuses would shift every later row, so it stops the test at once.
        ASSERT_TRUE(row.setValue(c.column, c.value)) << c.element;
        ws.statementRows().appendRow(row);
    }
    const QString file = path(QStringLiteral("wartosci.xml"));
    // The rows come from `setValue` directly rather than `AppendRow`; the run still writes them in
    // the same way.
    ASSERT_EQ(run(file).kind, GenerateOutcome::Kind::Written);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();

    // Rows are written with two spaces of indentation and their children with four; the search
    // starts at the first row.
    qsizetype at = text.indexOf("  <WyciagWiersz");
    ASSERT_GT(at, 0);
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // Running numbers start at 1 and rise by one per row, whatever the row's own number column
        // holds.
        ++number;
        QByteArray expected =
            "  <WyciagWiersz typ=\"G\">\n    <NumerWiersza>" + QByteArray::number(number) + "</NumerWiersza>\n";
        // An empty `element` means the value wrote no child element, as for the empty description
        // and the row number 0.
        if (*c.element)
            expected += "    " + QByteArray(c.element) + '\n';
        expected += "  </WyciagWiersz>\n";
        // The expected row must match the bytes at `at` exactly. `at` then moves past it, so the
        // rows are checked back to back with nothing between them.
        EXPECT_EQ(text.mid(at, expected.size()), expected);
        at += expected.size();
    }
    // The control totals must follow the last row directly.
    EXPECT_TRUE(text.mid(at).startsWith("  <WyciagCtrl>\n")) << text.mid(at, 40).toStdString();
}

// The official schema wants at least one row, the control totals and all six children of a row,
// and the subject's items; the file leaves out what is empty. Such files are written as described
// and the schema rejects them.
TEST_F(JpkWriter, EmptyHeaderAndASparseRowGiveTheLeanDocumentThatTheSchemaRejects) {
    // With the header cleared, only the fixed Naglowek items, the creation time and the two
    // balances at 0.00 remain. Podmiot1 and its two groups stay as empty elements.
    ClearHeader(ws);
    // A sparse row: a single amount of -5 gives KwotaOperacji -5.00 and a debit total of 5.00.
    AppendRow(ws.statementRows(), {{kAmountColumn, -5.0}});
    const QString file = path(QStringLiteral("JPK_pusty_naglowek.xml"));
    ASSERT_EQ(run(file).kind, GenerateOutcome::Kind::Written);

    const QStringList expected = {
        QStringLiteral("Naglowek"),
        QStringLiteral("Naglowek/KodFormularza[kodSystemowy=JPK_WB (1),wersjaSchemy=1-0]=JPK_WB"),
        QStringLiteral("Naglowek/WariantFormularza=1"),
        QStringLiteral("Naglowek/CelZlozenia=1"),
        QStringLiteral("Naglowek/DataWytworzeniaJPK=") + ws.header().text(HeaderItem::CreatedAt),
        QStringLiteral("Podmiot1"),
        QStringLiteral("Podmiot1/IdentyfikatorPodmiotu"),
        QStringLiteral("Podmiot1/AdresPodmiotu"),
        QStringLiteral("Salda"),
        QStringLiteral("Salda/SaldoPoczatkowe=0.00"),
        QStringLiteral("Salda/SaldoKoncowe=0.00"),
        QStringLiteral("WyciagWiersz[typ=G]"),
        QStringLiteral("WyciagWiersz/NumerWiersza=1"),
        QStringLiteral("WyciagWiersz/KwotaOperacji=-5.00"),
        QStringLiteral("WyciagCtrl"),
        QStringLiteral("WyciagCtrl/LiczbaWierszy=1"),
        QStringLiteral("WyciagCtrl/SumaObciazen=5.00"),
        QStringLiteral("WyciagCtrl/SumaUznan=0.00"),
    };
    EXPECT_EQ(Outline(file), expected);
    const LintResult lint = Xmllint(file);
    EXPECT_NE(lint.exitCode, 0);
    // Xmllint says "fails to validate" for a file it parses but rejects against the schema.
    EXPECT_TRUE(lint.output.contains(QStringLiteral("fails to validate"))) << lint.output.toStdString();
}

TEST_F(JpkWriter, LeftOutElementsAreWhatTheSchemaMisses) {
    // Each case takes one valid file and changes a single input. It then checks that the outline
    // loses exactly the listed lines and that the schema complaint names the element that went.
    struct Case {
        const char* name;
        std::function<void(Workspace&)> change;
        QStringList absent;     // outline lines that the full file has and this one lacks
        const char* schemaSays; // a fragment of xmllint's complaint
    };
    // The table of single changes: clear the rows, clear one row's description, clear the NIP,
    // clear the period end.
    const Case cases[] = {
        {"empty table",
         [](Workspace& w) { w.statementRows().clear(); },
         {QStringLiteral("WyciagWiersz[typ=G]"), QStringLiteral("WyciagCtrl")},
         "WyciagWiersz"},
        {"row without OpisOperacji",
         [](Workspace& w) {
             // Rows are values: the row is copied out, changed, and stored back with `setRow`.
             StatementRow row = w.statementRows().row(0);
             row.setNull(kDescriptionColumn);
             w.statementRows().setRow(0, row);
         },
         {QStringLiteral("WyciagWiersz/OpisOperacji=opis")},
         "OpisOperacji"},
        {"no NIP",
         [](Workspace& w) { w.header().setText(HeaderItem::Nip, QString()); },
         {QStringLiteral("Podmiot1/IdentyfikatorPodmiotu/etd:NIP=9542751368")},
         "NIP"},
        {"no period end",
         [](Workspace& w) { w.header().setDate(HeaderItem::PeriodTo, kNoDate); },
         {QStringLiteral("Naglowek/DataDo=2024-03-31")},
         "DataDo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh workspace per case, so one case's change never reaches another.
        Workspace w;
        FillCompleteHeader(w);
        AppendRow(w.statementRows(), {{kRowNumberColumn, 1},
                                      {kOperationDateColumn, EncodeDate(2024, 3, 1)},
                                      {kCounterpartyColumn, QStringLiteral("nazwa")},
                                      {kDescriptionColumn, QStringLiteral("opis")},
                                      {kAmountColumn, 1.0},
                                      {kBalanceColumn, 2.0}});
        // File names come from the case name with spaces made underscores. This keeps them within
        // the name rule and avoids a correction message and a changed path.
        const QString full = path(QStringLiteral("pelny_%1.xml").arg(c.name).replace(u' ', u'_'));
        const QString lean = path(QStringLiteral("chudy_%1.xml").arg(c.name).replace(u' ', u'_'));
        // A separate recorder, since this test checks only the files and not the messages.
        RecordingUi quiet;
        SetFileName(w, full);
        ASSERT_EQ(generateJpk(w, quiet).kind, GenerateOutcome::Kind::Written);
        // The full variant must validate first, so any rejection of the lean one comes from the
        // change alone.
        EXPECT_EQ(Xmllint(full).exitCode, 0);
        c.change(w);
        SetFileName(w, lean);
        ASSERT_EQ(generateJpk(w, quiet).kind, GenerateOutcome::Kind::Written);

        QStringList fullOutline = Outline(full);
        QStringList leanOutline = Outline(lean);
        // The creation time differs between the two runs when they fall in different seconds, so
        // its line is removed from both outlines before they are compared.
        fullOutline.removeIf([](const QString& l) { return l.startsWith(u"Naglowek/DataWytworzeniaJPK"); });
        leanOutline.removeIf([](const QString& l) { return l.startsWith(u"Naglowek/DataWytworzeniaJPK"); });
        QStringList missing;
        // Lines of the full outline that the lean one lacks. With one row, every line appears
        // once, so `contains` finds each of them.
        for (const QString& line : fullOutline)
            if (!leanOutline.contains(line))
                missing << line;
        // Clearing the table drops every row line and all the control lines, more than `absent`
        // names. That case is therefore checked by what remains instead.
        if (QString::fromUtf8(c.name) == u"empty table") {
            // Every row element and the totals go; the root ends with Salda.
            EXPECT_FALSE(leanOutline.join(u'\n').contains(u"Wyciag"));
            EXPECT_TRUE(leanOutline.last().startsWith(u"Salda/SaldoKoncowe"));
        } else {
            EXPECT_EQ(missing, c.absent);
            // Equal sizes after removing the missing lines show the change added or altered
            // nothing else.
            EXPECT_EQ(leanOutline.size(), fullOutline.size() - c.absent.size());
        }
        const LintResult lint = Xmllint(lean);
        EXPECT_NE(lint.exitCode, 0);
        EXPECT_TRUE(lint.output.contains(QString::fromLatin1(c.schemaSays))) << lint.output.toStdString();
    }
}

TEST_F(JpkWriter, AnEmptyTableWritesNeitherRowsNorTotalsAndReportsNoProgress) {
    FillCompleteHeader(ws);
    const QString file = path(QStringLiteral("bez_wierszy.xml"));
    ASSERT_EQ(run(file).kind, GenerateOutcome::Kind::Written);
    // With no rows, every report must be zero of zero.
    for (const auto& [done, total] : ui.progressReports) {
        EXPECT_EQ(done, 0);
        EXPECT_EQ(total, 0);
    }
    // The progress display is still opened and closed once, even with nothing to count.
    EXPECT_EQ(ui.progressEnds, 1);
    const QByteArray bytes = ReadBytes(file);
    EXPECT_FALSE(bytes.contains("Wyciag"));
    // The file ends right after Salda when there are no rows.
    EXPECT_TRUE(bytes.trimmed().endsWith("</Salda>\n</JPK>")) << bytes.right(60).toStdString();
}

TEST_F(JpkWriter, VerificationAfterWritingReportsInsteadOfTheCreatedMessage) {
    // With this setting the run validates the file after writing it and reports the result in
    // place of the created message.
    ws.settings().setChecked(Setting::VerifyAfterGenerate, true);
    FillCompleteHeader(ws);
    appendFullRows();
    const QString good = path(QStringLiteral("JPK_dobry.xml"));
    GenerateOutcome result = run(good);
    EXPECT_EQ(result.kind, GenerateOutcome::Kind::Written);
    // `valid` holds the verification result only when verification ran; here it is true.
    EXPECT_EQ(result.valid, std::optional<bool>(true));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Budowa pliku %1 zgodna ze schemą XSD").arg(good)});

    ui.messages.clear();
    // Clearing the NIP makes the next file fail the schema.
    ws.header().setText(HeaderItem::Nip, QString());
    const QString bad = path(QStringLiteral("JPK_bez_NIP.xml"));
    result = run(bad);
    EXPECT_EQ(result.kind, GenerateOutcome::Kind::Written);
    EXPECT_EQ(result.valid, std::optional<bool>(false));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
    // A failed verification gives one Error message, and it does not include the created message.
    EXPECT_FALSE(ui.messages[0].text.contains(u"Utworzono"));
    EXPECT_TRUE(QFileInfo::exists(bad)); // a file that fails verification stays
}

TEST_F(JpkWriter, TheOverwriteQuestionNamesTheFileThatWouldReallyBeReplaced) {
    FillCompleteHeader(ws);
    appendFullRows();
    // The typed name needs correcting; `final` is what the rule turns it into.
    const QString typed = path(QStringLiteral("wyciąg marzec.txt"));
    const QString final = path(QStringLiteral("wyci_g_marzec.xml"));
    const QString correction = kCorrection + QStringLiteral("było:wyciąg marzec.txt\r\njest:wyci_g_marzec.xml");

    // Only the typed name exists: nothing is asked and the file under the typed name stays.
    WriteBytes(typed, "wpisany");
    GenerateOutcome result = run(typed);
    EXPECT_EQ(result.kind, GenerateOutcome::Kind::Written);
    EXPECT_EQ(result.fileName, final);
    // The correction message comes first, then the created message for the corrected name.
    EXPECT_EQ(ui.texts(), (QStringList{correction, Created(final)}));
    EXPECT_EQ(ReadBytes(typed), QByteArray("wpisany"));

    // The final name exists: the question names it; No leaves the file and the creation time alone.
    WriteBytes(final, "stary");
    // A marker value: if the run filled the creation time before the question was declined, this
    // would be overwritten.
    ws.header().setText(HeaderItem::CreatedAt, QStringLiteral("bez zmian"));
    ui.messages.clear();
    // Counts before the run, so the check can show a declined run opens no progress display.
    const qsizetype reports = ui.progressReports.size();
    const int ends = ui.progressEnds;
    result = run(typed);
    // The recorder answers No, so the run ends Declined after the question.
    EXPECT_EQ(result.kind, GenerateOutcome::Kind::Declined);
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, correction);
    EXPECT_EQ(ui.messages[1].kind, UiMessage::Question);
    EXPECT_EQ(ui.messages[1].text, OverwriteQuestion(final));
    EXPECT_EQ(ui.messages[1].title, QStringLiteral("Generowanie piku dla JPK_WB (1)"));
    EXPECT_EQ(ReadBytes(final), QByteArray("stary"));
    // The creation time is filled only after the question is answered Yes.
    EXPECT_EQ(ws.header().text(HeaderItem::CreatedAt), QStringLiteral("bez zmian"));
    EXPECT_EQ(ui.progressReports.size(), reports); // nothing was written
    EXPECT_EQ(ui.progressEnds, ends);

    // Yes replaces it.
    ui.messages.clear();
    ui.answerYes = true;
    // The final name passes the rule, so only the question and the created message appear.
    result = run(final);
    EXPECT_EQ(result.kind, GenerateOutcome::Kind::Written);
    EXPECT_EQ(ui.texts(), (QStringList{OverwriteQuestion(final), Created(final)}));
    EXPECT_EQ(Xmllint(final).exitCode, 0);
}

// Data with losses is written only after one Yes: the question lists them (at most ten), and is
// asked again only when a new loss comes.
TEST_F(JpkWriter, DataWithLossesIsWrittenAfterOneYes) {
    FillCompleteHeader(ws);
    appendFullRows();
    // Loads one recorded loss into the workspace before the first run.
    ws.takeLosses({{QStringLiteral("strata pierwsza"), QStringLiteral("a.txt"), 3}}, kAllDataParts, kAllDataParts);
    const QString file = path(QStringLiteral("JPK_WB_straty.xml"));
    const QString title = QStringLiteral("Generowanie piku dla JPK_WB (1)");
    // Builds the loss question around its list, one "- " line per loss joined by CR.
    const auto question = [](const QString& list) {
        return QString::fromUtf8("Część danych nie została wczytana tak, jak zapisano ją w pliku:\r") + list +
               QString::fromUtf8("\r\rWygenerować plik JPK z tych danych?");
    };

    // The first run asks about the losses; with No it writes nothing.
    GenerateOutcome result = run(file);
    EXPECT_EQ(result.kind, GenerateOutcome::Kind::Declined);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Question);
    EXPECT_EQ(ui.messages[0].text, question(QStringLiteral("- strata pierwsza")));
    EXPECT_EQ(ui.messages[0].title, title);
    EXPECT_FALSE(QFileInfo::exists(file));
    // A declined loss question leaves the losses unaccepted, so the next run asks again.
    EXPECT_FALSE(ws.lossesAccepted());

    ui.messages.clear();
    // Yes to the losses. The file does not exist yet, so no overwrite question follows.
    ui.answerYes = true;
    result = run(file);
    EXPECT_EQ(result.kind, GenerateOutcome::Kind::Written);
    EXPECT_EQ(ui.texts(), (QStringList{question(QStringLiteral("- strata pierwsza")), Created(file)}));

    // Asked once: the next generation asks only whether to replace the file.
    ui.messages.clear();
    ui.answerYes = false;
    // The losses are accepted, so this run asks only about replacing the file written just before.
    EXPECT_EQ(run(file).kind, GenerateOutcome::Kind::Declined);
    EXPECT_EQ(ui.texts(), QStringList{OverwriteQuestion(file)});

    // Eleven more: the question lists ten and counts the rest.
    QList<Loss> more;
    // Eleven new losses with no file name and a zero third field.
    for (int i = 1; i <= 11; ++i)
        more.append({QStringLiteral("strata %1").arg(i), QString(), 0});
    // These arrive after the acceptance, so the next run asks about losses again. The list holds
    // the first loss and nine new ones, with the remaining two counted in one closing line.
    ws.takeLosses(more, kAllDataParts, DataParts());
    ui.messages.clear();
    // The loss question comes before the overwrite question: the file exists, yet declining the
    // loss question ends the run with no other message.
    EXPECT_EQ(run(file).kind, GenerateOutcome::Kind::Declined);
    QStringList listed = {QStringLiteral("- strata pierwsza")};
    for (int i = 1; i <= 9; ++i)
        listed << QStringLiteral("- strata %1").arg(i);
    // Ten listed losses out of twelve, so "2" more are counted.
    listed << QString::fromUtf8("- … i 2 dalszych");
    EXPECT_EQ(ui.texts(), QStringList{question(listed.join(u'\r'))});
}

// A symbolic link that leads nowhere names no file that would be replaced: the file is created
// where it leads, without a question.
TEST_F(JpkWriter, ALinkThatLeadsNowhereIsNoFileToReplace) {
    FillCompleteHeader(ws);
    appendFullRows();
    const QString link = path(QStringLiteral("JPK_WB_link.xml"));
    const QString target = path(QStringLiteral("JPK_WB_cel.xml"));
    // Creates `link` pointing at `target`, which does not exist yet.
    ASSERT_TRUE(QFile::link(target, link));
    ui.answerYes = false;
    EXPECT_EQ(run(link).kind, GenerateOutcome::Kind::Written);
    // No overwrite question, and the created message names the link as given rather than its
    // target.
    EXPECT_EQ(ui.texts(), QStringList{Created(link)});
    // The link itself is kept as a link, and the file is written at its target.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Xmllint(target).exitCode, 0);
}

TEST_F(JpkWriter, AFailedSaveIsReportedAndLeavesWhatWasThere) {
    FillCompleteHeader(ws);
    appendFullRows();
    // Yes is answered to every question, so any failure comes from the save itself.
    ui.answerYes = true;

    // A folder where the file should go.
    const QString folder = path(QStringLiteral("JPK_katalog.xml"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/w_srodku")));
    // The name exists, so the question is asked and answered Yes; the write then fails.
    GenerateOutcome result = run(folder);
    EXPECT_EQ(result.kind, GenerateOutcome::Kind::NotWritten);
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, OverwriteQuestion(folder));
    EXPECT_EQ(ui.messages[1].kind, UiMessage::Error);
    // The error text starts with the failing path followed by a CR; what follows the CR is not
    // checked.
    EXPECT_TRUE(ui.messages[1].text.startsWith(QStringLiteral("Błąd zapisu JPK do:") + folder + u'\r'))
        << ui.messages[1].text.toStdString();
    // The folder and what is in it survive the failed save.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/w_srodku")).isDir());
    EXPECT_EQ(ui.progressEnds, 1);

    // A missing folder.
    ui.messages.clear();
    const QString nowhere = path(QStringLiteral("brak/JPK_WB.xml"));
    // A missing parent directory fails without a question, because no file exists there to
    // replace.
    EXPECT_EQ(run(nowhere).kind, GenerateOutcome::Kind::NotWritten);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("Błąd zapisu JPK do:") + nowhere + u'\r'));

#ifdef Q_OS_LINUX
    // The disk fills up in the middle of writing (a file size limit works for every user, root
    // included): the old file stays whole and no temporary file is left behind.
    ui.messages.clear();
    const QString old = path(QStringLiteral("JPK_stary.xml"));
    WriteBytes(old, "stary plik");
    // Lists every file, hidden and system ones included, so any temporary file left behind would
    // show up.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A write past the size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, the write fails with an error that the writer must report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // 2048 bytes is less than this file needs, so the write fails partway through.
    small.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    result = run(old);
    // The limit and the handler are restored right after the run, before any check can stop the
    // test.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result.kind, GenerateOutcome::Kind::NotWritten);
    // Two messages: the overwrite question for the existing file, then the save error.
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_TRUE(ui.messages[1].text.startsWith(QStringLiteral("Błąd zapisu JPK do:") + old + u'\r'));
    // The old file keeps its exact contents and the directory holds the same files as before.
    EXPECT_EQ(ReadBytes(old), QByteArray("stary plik"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
#endif
}

// No header is filled, so the creation time starts empty.
TEST_F(JpkWriter, AnEmptyFileNameEndsTheRunWithoutAWord) {
    appendFullRows();
    // An empty name stops the run before anything else, with no message, no creation time and no
    // file.
    const GenerateOutcome result = run(QString());
    EXPECT_EQ(result.kind, GenerateOutcome::Kind::NoFileName);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(ws.header().text(HeaderItem::CreatedAt).isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(JpkWriter, ATextThatXmlCannotHoldIsReportedAndNoFileIsWritten) {
    FillCompleteHeader(ws);
    appendFullRows();
    // A row never holds a control character: the text loses it when it is stored. A character
    // that XML cannot hold otherwise (U+FFFF) is refused by the writer.
    AppendRow(ws.statementRows(), {{kCounterpartyColumn, QStringLiteral("dzwonek\x07")}});
    // Storing the text removed the control character before any writing took place.
    EXPECT_EQ(ws.statementRows().row(3).text(kCounterpartyColumn), QStringLiteral("dzwonek"));
    // Removes that row so only the U+FFFF row follows the three full rows.
    ws.statementRows().removeRow(3);
    AppendRow(ws.statementRows(), {{kCounterpartyColumn, QString(QStringLiteral("dzwonek")) + QChar(0xFFFF)}});
    const QString file = path(QStringLiteral("JPK_znak.xml"));
    const GenerateOutcome result = run(file);
    // The writer refuses the character, and the run ends NotWritten with one Error message naming
    // the element that held it.
    EXPECT_EQ(result.kind, GenerateOutcome::Kind::NotWritten);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("Błąd ustawienia danych w JPK\r")))
        << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.messages[0].text.contains(u"NazwaPodmiotu"));
    // No file, partial or temporary, is left under the output name.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(ui.progressEnds, 1);
}

// ---- long runs -----------------------------------------------------------------------------------

TEST_F(JpkWriter, ACancelledRunLeavesTheOldFileWholeAndNoTemporaryFile) {
    // Enough rows that the run is still writing when it passes half of them, so the cancellation
    // lands among the rows.
    constexpr int kRows = 100000;
    FillCompleteHeader(ws);
    ws.statementRows().replaceRows(ManyRows(kRows));
    const QString file = path(QStringLiteral("JPK_stary.xml"));
    // The old file the run would replace; it must survive the cancellation unchanged.
    WriteBytes(file, "stary plik");
    const QDir::Filters everyFile = QDir::Files | QDir::Hidden | QDir::System;
    const QStringList before = QDir(dir.path()).entryList(everyFile);
    ASSERT_EQ(before, QStringList{QStringLiteral("JPK_stary.xml")});
    // Snapshots of the header and rows, to prove afterwards that the cancelled run changed
    // neither.
    const StatementHeader header = ws.header().values();
    const QList<StatementRow> rows = ws.statementRows().rows();

    ui.answerYes = true;
    // The recorder cancels once the reported progress reaches half.
    ui.cancelWhen = HalfDone;
    GenerateOutcome result;
    {
        // The guard object lives only while the run is in progress, since its block ends right
        // after `run`.
        const EveryProgressReport everyReport;
        result = run(file);
    }

    EXPECT_EQ(result.kind, GenerateOutcome::Kind::Cancelled);
    EXPECT_EQ(result.fileName, file);
    EXPECT_FALSE(result.valid.has_value());
    // The recorder saw the cancellation; the run itself reports Cancelled, with no verification
    // result.
    EXPECT_TRUE(ui.cancelled);
    // It stopped among the rows, past their half and before their end.
    ASSERT_FALSE(ui.progressReports.isEmpty());
    EXPECT_EQ(ui.progressReports.last().second, kRows);
    // The last report lies between half and all rows: the run stopped among the rows and did not
    // finish them.
    EXPECT_GE(ui.progressReports.last().first, kRows / 2);
    EXPECT_LT(ui.progressReports.last().first, kRows);
    EXPECT_EQ(ui.progressEnds, 1);

    EXPECT_EQ(ReadBytes(file), QByteArray("stary plik"));
    EXPECT_EQ(QDir(dir.path()).entryList(everyFile), before);
    // Only the question was shown; the header (its creation time too) and the rows are as they were.
    EXPECT_EQ(ui.texts(), QStringList{OverwriteQuestion(file)});
    // The header compares equal to the snapshot, so the creation time filled after the Yes is not
    // kept after a cancellation.
    EXPECT_TRUE(ws.header().values() == header) << ws.header().text(HeaderItem::CreatedAt).toStdString();
    EXPECT_TRUE(ws.statementRows().rows() == rows);
    // The workspace must not stay marked busy once the cancelled run returns.
    EXPECT_FALSE(ws.isBusy());
}

TEST_F(JpkWriter, GeneratingSendsNoRowSignalAndAFewProgressReports) {
    constexpr int kRows = 10000;
    // Sets the real reporting interval, so the number of reports below reflects normal behaviour.
    ProgressMeter::setIntervalForTesting(ProgressMeter::kInterval);
    FillCompleteHeader(ws);
    ws.statementRows().replaceRows(ManyRows(kRows));
    // Spies on every signal of the table; at least nine must be found, so that a silent generation
    // means something.
    const SignalSpies spies(&ws.statementRows());
    ASSERT_GE(spies.names().size(), 9) << spies.names().join(u' ').toStdString();

    const QString file = path(QStringLiteral("JPK_10000.xml"));
    ASSERT_EQ(run(file).kind, GenerateOutcome::Kind::Written);
    // Reading the rows to write them must emit none of the table's signals.
    EXPECT_EQ(spies.sent(), QStringList());
    EXPECT_EQ(ReadBytes(file).count("<WyciagWiersz "), kRows);

    // The reports come at most every 50 ms whatever the number of rows: from none to all of them.
    ASSERT_GE(ui.progressReports.size(), 2);
    // Fewer than 500 reports for 10000 rows shows the reports are spaced by time rather than by
    // row.
    EXPECT_LT(ui.progressReports.size(), kRows / 20);
    EXPECT_EQ(ui.progressReports.first(), (std::pair<qint64, qint64>(0, kRows)));
    EXPECT_EQ(ui.progressReports.last(), (std::pair<qint64, qint64>(kRows, kRows)));

    // The spies do see a change of the table.
    ws.statementRows().appendRow(StatementRow());
    EXPECT_EQ(spies.sent(), (QStringList{QStringLiteral("rowCountChanged:1"), QStringLiteral("rowsAboutToBeInserted:1"),
                                         QStringLiteral("rowsInserted:1")}));
}

} // namespace
