#include "jpk/jpk_writer.h"

#include "app/workspace.h"
#include "common/recording_ui.h"
#include "jpk/tzxml.h"

#include "jpk_file_support.h"
#include "qt_printers.h"

#include <QDir>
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

const QString kCorrection = QStringLiteral("Skorygowano nazwę pliku na zgodną z XSD:\r\n"
                                           "<xs:pattern value=\"[a-zA-Z0-9_\\.\\-]{5,55}\"/>\r\n");

QString Created(const QString& file) {
    return QStringLiteral("Utworzono plik JPK_WB\r") + file;
}

QString OverwriteQuestion(const QString& file) {
    return QStringLiteral("Plik o podanej nazwie %1 istnieje, wymienić go na nowy (nadpisać) ?").arg(file);
}

// ---- handlers of the header inputs ---------------------------------------------------------------------

TEST(JpkFileNameRule, CorrectsTheNameAndTellsWhenMoreThanTheExtensionChanged) {
    const QString sixty = QString(56, u'A') + QStringLiteral(".txt");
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        RecordingUi ui;
        const QString result = ApplyJpkFileNameRule(c.typed, ui);
        EXPECT_EQ(result, c.expected);
        if (c.message) {
            const qsizetype cut =
                qMax(c.typed.lastIndexOf(u'/'), qMax(c.typed.lastIndexOf(u'\\'), c.typed.lastIndexOf(u':')));
            const qsizetype newCut =
                qMax(result.lastIndexOf(u'/'), qMax(result.lastIndexOf(u'\\'), result.lastIndexOf(u':')));
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_EQ(ui.messages[0].kind, UiMessage::Info);
            EXPECT_EQ(ui.messages[0].text, kCorrection + QStringLiteral("było:") + c.typed.mid(cut + 1) +
                                               QStringLiteral("\r\njest:") + result.mid(newCut + 1));
        } else {
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(u'|').toStdString();
        }
        // A corrected name passes the rule unchanged and silently.
        RecordingUi again;
        EXPECT_EQ(ApplyJpkFileNameRule(result, again), result);
        EXPECT_TRUE(again.messages.isEmpty());
    }
}

TEST(JpkFileNameRule, LeavingFnJpkCorrectsItsText) {
    Workspace ws;
    RecordingUi ui;
    SetText(ws, "fn_JPK", QStringLiteral("C:\\dane\\wyciąg marzec.txt"));
    fn_JPKExit(ws, ui);
    EXPECT_EQ(ws.findHeader(u"fn_JPK")->text(), QStringLiteral("C:\\dane\\wyci_g_marzec.xml"));
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST(JpkWriterHandlers, CreationTimeAndInvalidPeriodDate) {
    EXPECT_EQ(CreationTimeText(QDateTime(QDate(2018, 3, 5), QTime(14, 7, 9))), QStringLiteral("2018-03-05T14:07:09"));
    EXPECT_EQ(CreationTimeText(QDateTime(QDate(2024, 12, 31), QTime(0, 0, 0, 999))),
              QStringLiteral("2024-12-31T00:00:00"));

    Workspace ws;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    SetText(ws, "ed_DataWytworzeniaJPK", QStringLiteral("stara wartość"));
    ed_DataWytworzeniaJPKDblClick(ws);
    const QDateTime set =
        QDateTime::fromString(ws.findHeader(u"ed_DataWytworzeniaJPK")->text(), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    ASSERT_TRUE(set.isValid()) << ws.findHeader(u"ed_DataWytworzeniaJPK")->text().toStdString();
    EXPECT_GE(set, before);
    EXPECT_LE(set, QDateTime::currentDateTime().addSecs(1));

    RecordingUi ui;
    ed_DataDoInvalidDate(ui, QStringLiteral("31.02.2018"));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Wprowadzona data \"31.02.2018\" nie jest właściwą")});
}

TEST(FieldValueToXmlText, GivesTheTextOfEachColumnTypeAndNothingForAnEmptyValue) {
    StatementTable table;
    AppendRow(table, {{StatementTable::NumerWiersza, 7},
                      {StatementTable::DataOperacji, EncodeDate(2018, 1, 5)},
                      {StatementTable::NazwaPodmiotu, QStringLiteral(" Sklep & <Syn> ")},
                      {StatementTable::KwotaOperacji, -0.004},
                      {StatementTable::SaldoOperacji, 1234567.5}});
    const struct {
        int column;
        const char* text;
    } cases[] = {
        {StatementTable::NumerWiersza, "7"},
        {StatementTable::DataOperacji, "2018-01-05"},
        {StatementTable::NazwaPodmiotu, " Sklep & <Syn> "},
        {StatementTable::OpisOperacji, ""},
        {StatementTable::KwotaOperacji, "-0.00"},
        {StatementTable::SaldoOperacji, "1234567.50"},
        {-1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(FieldValueToXmlText(table, c.column), QString::fromUtf8(c.text));
    }
    // A date column holding the value 0 is a date (1899-12-30), not an empty value.
    AppendRow(table, {{StatementTable::DataOperacji, 0.0}});
    EXPECT_EQ(FieldValueToXmlText(table, StatementTable::DataOperacji), QStringLiteral("1899-12-30"));
}

// ---- the run ---------------------------------------------------------------------------------------

class JpkWriter : public testing::Test {
protected:
    QTemporaryDir dir;
    Workspace ws;
    RecordingUi ui;

    QString path(const QString& name) const { return dir.filePath(name); }

    GenerateResult run(const QString& fileName) {
        SetText(ws, "fn_JPK", fileName);
        return act_Generuj_JPKExecute(ws, ui);
    }

    // Rows that exercise every column type, each with every column set.
    void appendFullRows() {
        StatementTable& t = ws.mt_WB_();
        AppendRow(t, {{StatementTable::NumerWiersza, 7},
                      {StatementTable::DataOperacji, EncodeDate(2024, 3, 1)},
                      {StatementTable::NazwaPodmiotu, QStringLiteral("Hurtownia \"Mazur\" & Syn <Sp. z o.o.>")},
                      {StatementTable::OpisOperacji, QStringLiteral("Zapłata za FV 112/02/2024; zaliczka 'A'")},
                      {StatementTable::KwotaOperacji, 100.0},
                      {StatementTable::SaldoOperacji, 48350.0}});
        AppendRow(t, {{StatementTable::NumerWiersza, 3},
                      {StatementTable::DataOperacji, EncodeDate(2024, 3, 4)},
                      {StatementTable::NazwaPodmiotu, QString(128, u'Ż')},
                      {StatementTable::OpisOperacji, QStringLiteral("  odstępy  zostają  ")},
                      {StatementTable::KwotaOperacji, -40.5},
                      {StatementTable::SaldoOperacji, 48309.5}});
        AppendRow(t, {{StatementTable::NumerWiersza, 12},
                      {StatementTable::DataOperacji, EncodeDate(2024, 3, 29)},
                      {StatementTable::NazwaPodmiotu, QStringLiteral("-")},
                      {StatementTable::OpisOperacji, QStringLiteral("Opłata 0,00 zł")},
                      {StatementTable::KwotaOperacji, 0.0},
                      {StatementTable::SaldoOperacji, -1234567.125}});
    }
};

TEST_F(JpkWriter, ACompleteStatementIsWrittenAsAFileThatTheOfficialSchemaAccepts) {
    FillCompleteHeader(ws);
    appendFullRows();
    const QString file = path(QStringLiteral("JPK_WB_pelny.xml"));

    const GenerateResult result = run(file);

    EXPECT_EQ(result.outcome, GenerateResult::Outcome::Written);
    EXPECT_EQ(result.fileName, file);
    EXPECT_FALSE(result.valid.has_value());
    EXPECT_EQ(ui.texts(), QStringList{Created(file)});
    const LintResult lint = Xmllint(file);
    EXPECT_EQ(lint.exitCode, 0) << lint.output.toStdString();

    const QByteArray bytes = ReadBytes(file);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- xml:31.12.2016 -->\n<JPK "))
        << bytes.left(120).toStdString();
    // The rows stand in the root's namespaces without declaring them again.
    EXPECT_EQ(bytes.count("xmlns="), 1);
    EXPECT_EQ(bytes.count("xmlns:etd="), 1);

    const QStringList outline = Outline(file);
    const QString created = ws.findHeader(u"ed_DataWytworzeniaJPK")->text();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$")).match(created).hasMatch());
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

    // One gauge step and one event pump per row; the gauge is gone afterwards; the table stands
    // at its last row; the header inputs other than the creation time are untouched.
    EXPECT_EQ(ui.gaugeMaximum, 3);
    EXPECT_EQ(ui.gaugePosition, 3);
    EXPECT_EQ(ui.eventPumps, 3);
    EXPECT_FALSE(ui.gaugeVisible);
    EXPECT_EQ(ws.mt_WB_().currentRow(), 2);
    EXPECT_EQ(ws.findHeader(u"fn_JPK")->text(), file);
    EXPECT_EQ(ws.mt_WB_().row(0).integer(StatementTable::NumerWiersza), 7);
}

// The published schema of this version knows only CelZlozenia 1: a correction is written as
// marked and the schema rejects it.
TEST_F(JpkWriter, ACorrectionIsMarkedWithTwo) {
    FillCompleteHeader(ws);
    appendFullRows();
    ws.findHeader(u"ed_CelZlozenia")->setChecked(true);
    const QString file = path(QStringLiteral("JPK_korekta.xml"));
    ASSERT_EQ(run(file).outcome, GenerateResult::Outcome::Written);
    EXPECT_TRUE(Outline(file).contains(QStringLiteral("Naglowek/CelZlozenia=2")));
    const LintResult lint = Xmllint(file);
    EXPECT_NE(lint.exitCode, 0);
    EXPECT_TRUE(lint.output.contains(QStringLiteral("CelZlozenia"))) << lint.output.toStdString();
}

TEST_F(JpkWriter, SumsAddTheUnroundedAmountsAndAnEmptyAmountAddsNothing) {
    FillCompleteHeader(ws);
    StatementTable& t = ws.mt_WB_();
    AppendRow(t, {{StatementTable::KwotaOperacji, -0.004}});
    AppendRow(t, {{StatementTable::KwotaOperacji, -0.002}});
    AppendRow(t, {{StatementTable::OpisOperacji, QStringLiteral("bez kwoty")}});
    AppendRow(t, {{StatementTable::KwotaOperacji, 0.125}});
    const QString file = path(QStringLiteral("sumy.xml"));
    ASSERT_EQ(run(file).outcome, GenerateResult::Outcome::Written);

    QStringList rows;
    for (const QString& line : Outline(file))
        if (line.startsWith(u"Wyciag"))
            rows << line;
    EXPECT_EQ(rows, (QStringList{
                        QStringLiteral("WyciagWiersz[typ=G]"),
                        QStringLiteral("WyciagWiersz/NumerWiersza=1"),
                        QStringLiteral("WyciagWiersz/KwotaOperacji=-0.00"),
                        QStringLiteral("WyciagWiersz[typ=G]"),
                        QStringLiteral("WyciagWiersz/NumerWiersza=2"),
                        QStringLiteral("WyciagWiersz/KwotaOperacji=-0.00"),
                        QStringLiteral("WyciagWiersz[typ=G]"),
                        QStringLiteral("WyciagWiersz/NumerWiersza=3"),
                        QStringLiteral("WyciagWiersz/OpisOperacji=bez kwoty"),
                        QStringLiteral("WyciagWiersz[typ=G]"),
                        QStringLiteral("WyciagWiersz/NumerWiersza=4"),
                        QStringLiteral("WyciagWiersz/KwotaOperacji=0.13"),
                        QStringLiteral("WyciagCtrl"),
                        QStringLiteral("WyciagCtrl/LiczbaWierszy=4"),
                        QStringLiteral("WyciagCtrl/SumaObciazen=0.01"),
                        QStringLiteral("WyciagCtrl/SumaUznan=0.13"),
                    }));
}

// The official schema wants at least one row, the control totals and all six children of a row,
// and the subject's items; the file leaves out what is empty. Such files are written as described
// and the schema rejects them.
TEST_F(JpkWriter, EmptyHeaderAndASparseRowGiveTheLeanDocumentThatTheSchemaRejects) {
    ClearHeader(ws);
    AppendRow(ws.mt_WB_(), {{StatementTable::KwotaOperacji, -5.0}});
    const QString file = path(QStringLiteral("JPK_pusty_naglowek.xml"));
    ASSERT_EQ(run(file).outcome, GenerateResult::Outcome::Written);

    const QStringList expected = {
        QStringLiteral("Naglowek"),
        QStringLiteral("Naglowek/KodFormularza[kodSystemowy=JPK_WB (1),wersjaSchemy=1-0]=JPK_WB"),
        QStringLiteral("Naglowek/WariantFormularza=1"),
        QStringLiteral("Naglowek/CelZlozenia=1"),
        QStringLiteral("Naglowek/DataWytworzeniaJPK=") + ws.findHeader(u"ed_DataWytworzeniaJPK")->text(),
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
    EXPECT_TRUE(lint.output.contains(QStringLiteral("fails to validate"))) << lint.output.toStdString();
}

TEST_F(JpkWriter, LeftOutElementsAreWhatTheSchemaMisses) {
    struct Case {
        const char* name;
        std::function<void(Workspace&)> change;
        QStringList absent;     // outline lines that the full file has and this one lacks
        const char* schemaSays; // a fragment of xmllint's complaint
    };
    const Case cases[] = {
        {"empty table",
         [](Workspace& w) { w.mt_WB_().emptyTable(); },
         {QStringLiteral("WyciagWiersz[typ=G]"), QStringLiteral("WyciagCtrl")},
         "WyciagWiersz"},
        {"row without OpisOperacji",
         [](Workspace& w) {
             StatementTable& t = w.mt_WB_();
             t.first();
             t.edit();
             t.setNull(StatementTable::OpisOperacji);
             t.post();
         },
         {QStringLiteral("WyciagWiersz/OpisOperacji=opis")},
         "OpisOperacji"},
        {"no NIP",
         [](Workspace& w) { SetText(w, "ed_NIP", QString()); },
         {QStringLiteral("Podmiot1/IdentyfikatorPodmiotu/etd:NIP=9542751368")},
         "NIP"},
        {"no period end",
         [](Workspace& w) { w.findHeader(u"ed_DataDo")->setDate(kNoDate); },
         {QStringLiteral("Naglowek/DataDo=2024-03-31")},
         "DataDo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        FillCompleteHeader(w);
        AppendRow(w.mt_WB_(), {{StatementTable::NumerWiersza, 1},
                               {StatementTable::DataOperacji, EncodeDate(2024, 3, 1)},
                               {StatementTable::NazwaPodmiotu, QStringLiteral("nazwa")},
                               {StatementTable::OpisOperacji, QStringLiteral("opis")},
                               {StatementTable::KwotaOperacji, 1.0},
                               {StatementTable::SaldoOperacji, 2.0}});
        const QString full = path(QStringLiteral("pelny_%1.xml").arg(c.name).replace(u' ', u'_'));
        const QString lean = path(QStringLiteral("chudy_%1.xml").arg(c.name).replace(u' ', u'_'));
        RecordingUi quiet;
        SetText(w, "fn_JPK", full);
        ASSERT_EQ(act_Generuj_JPKExecute(w, quiet).outcome, GenerateResult::Outcome::Written);
        EXPECT_EQ(Xmllint(full).exitCode, 0);
        c.change(w);
        SetText(w, "fn_JPK", lean);
        ASSERT_EQ(act_Generuj_JPKExecute(w, quiet).outcome, GenerateResult::Outcome::Written);

        QStringList fullOutline = Outline(full);
        QStringList leanOutline = Outline(lean);
        fullOutline.removeIf([](const QString& l) { return l.startsWith(u"Naglowek/DataWytworzeniaJPK"); });
        leanOutline.removeIf([](const QString& l) { return l.startsWith(u"Naglowek/DataWytworzeniaJPK"); });
        QStringList missing;
        for (const QString& line : fullOutline)
            if (!leanOutline.contains(line))
                missing << line;
        if (QString::fromUtf8(c.name) == u"empty table") {
            // Every row element and the totals go; the root ends with Salda.
            EXPECT_FALSE(leanOutline.join(u'\n').contains(u"Wyciag"));
            EXPECT_TRUE(leanOutline.last().startsWith(u"Salda/SaldoKoncowe"));
        } else {
            EXPECT_EQ(missing, c.absent);
            EXPECT_EQ(leanOutline.size(), fullOutline.size() - c.absent.size());
        }
        const LintResult lint = Xmllint(lean);
        EXPECT_NE(lint.exitCode, 0);
        EXPECT_TRUE(lint.output.contains(QString::fromLatin1(c.schemaSays))) << lint.output.toStdString();
    }
}

TEST_F(JpkWriter, AnEmptyTableWritesNeitherRowsNorTotalsAndLeavesTheGaugeIdle) {
    FillCompleteHeader(ws);
    const QString file = path(QStringLiteral("bez_wierszy.xml"));
    ASSERT_EQ(run(file).outcome, GenerateResult::Outcome::Written);
    EXPECT_EQ(ui.gaugeMaximum, 0);
    EXPECT_EQ(ui.eventPumps, 0);
    const QByteArray bytes = ReadBytes(file);
    EXPECT_FALSE(bytes.contains("Wyciag"));
    EXPECT_TRUE(bytes.trimmed().endsWith("</Salda>\n</JPK>")) << bytes.right(60).toStdString();
}

TEST_F(JpkWriter, VerificationAfterWritingReportsInsteadOfTheCreatedMessage) {
    ws.settings().setChecked(u"chb_Weryfikuj_Checked", true);
    FillCompleteHeader(ws);
    appendFullRows();
    const QString good = path(QStringLiteral("JPK_dobry.xml"));
    GenerateResult result = run(good);
    EXPECT_EQ(result.outcome, GenerateResult::Outcome::Written);
    EXPECT_EQ(result.valid, std::optional<bool>(true));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Budowa pliku %1 zgodna ze schemą XSD").arg(good)});

    ui.messages.clear();
    SetText(ws, "ed_NIP", QString());
    const QString bad = path(QStringLiteral("JPK_bez_NIP.xml"));
    result = run(bad);
    EXPECT_EQ(result.outcome, GenerateResult::Outcome::Written);
    EXPECT_EQ(result.valid, std::optional<bool>(false));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
    EXPECT_FALSE(ui.messages[0].text.contains(u"Utworzono"));
    EXPECT_TRUE(QFileInfo::exists(bad)); // a file that fails verification stays
}

TEST_F(JpkWriter, TheOverwriteQuestionNamesTheFileThatWouldReallyBeReplaced) {
    FillCompleteHeader(ws);
    appendFullRows();
    const QString typed = path(QStringLiteral("wyciąg marzec.txt"));
    const QString final = path(QStringLiteral("wyci_g_marzec.xml"));
    const QString correction = kCorrection + QStringLiteral("było:wyciąg marzec.txt\r\njest:wyci_g_marzec.xml");

    // Only the typed name exists: nothing is asked and the file under the typed name stays.
    WriteBytes(typed, "wpisany");
    GenerateResult result = run(typed);
    EXPECT_EQ(result.outcome, GenerateResult::Outcome::Written);
    EXPECT_EQ(result.fileName, final);
    EXPECT_EQ(ui.texts(), (QStringList{correction, Created(final)}));
    EXPECT_EQ(ReadBytes(typed), QByteArray("wpisany"));

    // The final name exists: the question names it; No leaves the file and the creation time alone.
    WriteBytes(final, "stary");
    SetText(ws, "ed_DataWytworzeniaJPK", QStringLiteral("bez zmian"));
    ui.messages.clear();
    const int pumps = ui.eventPumps;
    result = run(typed);
    EXPECT_EQ(result.outcome, GenerateResult::Outcome::Declined);
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, correction);
    EXPECT_EQ(ui.messages[1].kind, UiMessage::Question);
    EXPECT_EQ(ui.messages[1].text, OverwriteQuestion(final));
    EXPECT_EQ(ui.messages[1].title, QStringLiteral("Generowanie piku dla JPK_WB (1)"));
    EXPECT_EQ(ReadBytes(final), QByteArray("stary"));
    EXPECT_EQ(ws.findHeader(u"ed_DataWytworzeniaJPK")->text(), QStringLiteral("bez zmian"));
    EXPECT_EQ(ui.eventPumps, pumps);

    // Yes replaces it.
    ui.messages.clear();
    ui.answerYes = true;
    result = run(final);
    EXPECT_EQ(result.outcome, GenerateResult::Outcome::Written);
    EXPECT_EQ(ui.texts(), (QStringList{OverwriteQuestion(final), Created(final)}));
    EXPECT_EQ(Xmllint(final).exitCode, 0);
}

TEST_F(JpkWriter, AFailedSaveIsReportedAndLeavesWhatWasThere) {
    FillCompleteHeader(ws);
    appendFullRows();
    ui.answerYes = true;

    // A folder where the file should go.
    const QString folder = path(QStringLiteral("JPK_katalog.xml"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/w_srodku")));
    GenerateResult result = run(folder);
    EXPECT_EQ(result.outcome, GenerateResult::Outcome::SaveFailed);
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].text, OverwriteQuestion(folder));
    EXPECT_EQ(ui.messages[1].kind, UiMessage::Error);
    EXPECT_TRUE(ui.messages[1].text.startsWith(QStringLiteral("Błąd zapisu JPK do:") + folder + u'\r'))
        << ui.messages[1].text.toStdString();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/w_srodku")).isDir());
    EXPECT_FALSE(ui.gaugeVisible);

    // A missing folder.
    ui.messages.clear();
    const QString nowhere = path(QStringLiteral("brak/JPK_WB.xml"));
    EXPECT_EQ(run(nowhere).outcome, GenerateResult::Outcome::SaveFailed);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("Błąd zapisu JPK do:") + nowhere + u'\r'));

#ifdef Q_OS_LINUX
    // The disk fills up in the middle of writing (a file size limit works for every user, root
    // included): the old file stays whole and no temporary file is left behind.
    ui.messages.clear();
    const QString old = path(QStringLiteral("JPK_stary.xml"));
    WriteBytes(old, "stary plik");
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    result = run(old);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result.outcome, GenerateResult::Outcome::SaveFailed);
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_TRUE(ui.messages[1].text.startsWith(QStringLiteral("Błąd zapisu JPK do:") + old + u'\r'));
    EXPECT_EQ(ReadBytes(old), QByteArray("stary plik"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
#endif
}

TEST_F(JpkWriter, AnEmptyFileNameEndsTheRunWithoutAWord) {
    appendFullRows();
    const GenerateResult result = run(QString());
    EXPECT_EQ(result.outcome, GenerateResult::Outcome::NoFileName);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(ws.findHeader(u"ed_DataWytworzeniaJPK")->text().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(JpkWriter, ATextThatXmlCannotHoldIsReportedAndNoFileIsWritten) {
    FillCompleteHeader(ws);
    appendFullRows();
    AppendRow(ws.mt_WB_(), {{StatementTable::NazwaPodmiotu, QStringLiteral("dzwonek\x07")}});
    const QString file = path(QStringLiteral("JPK_znak.xml"));
    const GenerateResult result = run(file);
    EXPECT_EQ(result.outcome, GenerateResult::Outcome::NotFilled);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("Błąd ustawienia danych w JPK\r")))
        << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.messages[0].text.contains(u"NazwaPodmiotu"));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(ui.gaugeVisible);
}

} // namespace
