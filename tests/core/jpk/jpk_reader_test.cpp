/*
 * Checks how loadJpk fills a Workspace from a JPK_WB XML file: which header items and rows it
 * takes, which messages reach the recording interface and in what order, and what stays as it was
 * when a load is refused, stopped by an error, cancelled or meets a broken file. Most inputs are
 * the base document kFile edited as text with Without, Replaced and Prefixed, then written to a
 * temporary file and loaded. Results are compared through the plain-text views Header and Rows.
 * The later tests load back files written by generateJpk, stop a large load halfway through its
 * progress, and cut a million-row file at several points.
 */
#include "jpk/jpk_reader.h"

#include "app/actions.h"
#include "app/workspace.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "common/recording_ui.h"
#include "statement/statement_row.h"
#include "xml/node_path.h"

#include "jpk_file_support.h"
#include "qt_printers.h"

#include <QFileInfo>
#include <QLocale>
#include <QMetaMethod>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "entity_bomb.h"
#include "money_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace jpkwb;
using namespace jpktest;

namespace {

// Every header element, two rows and matching control sums. The balances agree with the rows:
// 1000.00 - 150.50 = 849.50 after the first row, and + 100.00 = 949.50 after the second, which is
// the closing balance. The debit sum 150.50 and the credit sum 100.00 are the two amounts.
const char kFile[] = R"jpk(<?xml version="1.0" encoding="UTF-8"?>
<!-- xml:31.12.2016 -->
<JPK xmlns="http://jpk.mf.gov.pl/wzor/2016/03/09/03092/" xmlns:etd="http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/">
  <Naglowek>
    <KodFormularza kodSystemowy="JPK_WB (1)" wersjaSchemy="1-0">JPK_WB</KodFormularza>
    <WariantFormularza>1</WariantFormularza>
    <CelZlozenia>2</CelZlozenia>
    <DataWytworzeniaJPK>2018-03-05T14:07:09</DataWytworzeniaJPK>
    <DataOd>2018-01-01</DataOd>
    <DataDo>2018-01-31</DataDo>
    <DomyslnyKodWaluty>PLN</DomyslnyKodWaluty>
    <KodUrzedu>1471</KodUrzedu>
  </Naglowek>
  <Podmiot1>
    <IdentyfikatorPodmiotu>
      <etd:NIP>5261040828</etd:NIP>
      <etd:PelnaNazwa>Przedsiębiorstwo Przykładowe</etd:PelnaNazwa>
      <etd:REGON>012345675</etd:REGON>
    </IdentyfikatorPodmiotu>
    <AdresPodmiotu>
      <etd:KodKraju>PL</etd:KodKraju>
      <etd:Wojewodztwo>mazowieckie</etd:Wojewodztwo>
      <etd:Powiat>Warszawa</etd:Powiat>
      <etd:Gmina>Warszawa</etd:Gmina>
      <etd:Ulica>Świętokrzyska</etd:Ulica>
      <etd:NrDomu>12</etd:NrDomu>
      <etd:NrLokalu>3a</etd:NrLokalu>
      <etd:Miejscowosc>Warszawa</etd:Miejscowosc>
      <etd:KodPocztowy>00-916</etd:KodPocztowy>
      <etd:Poczta>Warszawa</etd:Poczta>
    </AdresPodmiotu>
  </Podmiot1>
  <NumerRachunku>PL61109010140000071219812874</NumerRachunku>
  <Salda>
    <SaldoPoczatkowe>1000.00</SaldoPoczatkowe>
    <SaldoKoncowe>949.50</SaldoKoncowe>
  </Salda>
  <WyciagWiersz typ="G">
    <NumerWiersza>1</NumerWiersza>
    <DataOperacji>2018-01-05</DataOperacji>
    <NazwaPodmiotu>Sklep Żółty</NazwaPodmiotu>
    <OpisOperacji>Zapłata za fakturę 1/2018</OpisOperacji>
    <KwotaOperacji>-150.50</KwotaOperacji>
    <SaldoOperacji>849.50</SaldoOperacji>
  </WyciagWiersz>
  <WyciagWiersz typ="G">
    <NumerWiersza>2</NumerWiersza>
    <DataOperacji>2018-01-09</DataOperacji>
    <NazwaPodmiotu>Odbiorca</NazwaPodmiotu>
    <OpisOperacji>Wpłata</OpisOperacji>
    <KwotaOperacji>100.00</KwotaOperacji>
    <SaldoOperacji>949.50</SaldoOperacji>
  </WyciagWiersz>
  <WyciagCtrl>
    <LiczbaWierszy>2</LiczbaWierszy>
    <SumaObciazen>150.50</SumaObciazen>
    <SumaUznan>100.00</SumaUznan>
  </WyciagCtrl>
</JPK>
)jpk";

QString Base() {
    return QString::fromUtf8(kFile);
}

// The same document with the JPK namespace under the prefix tns on every element.
QString Prefixed(const QString& text) {
    // Every start or end tag whose name is letters alone, and is not an etd: one, gains the prefix
    // tns:. The default namespace declaration becomes the declaration of tns, so each element
    // keeps its namespace. For example "</Salda>" becomes "</tns:Salda>", while the XML
    // declaration and comments start with "?" or "!" and are left alone.
    QString out = text;
    out.replace(QRegularExpression(QStringLiteral("<(/?)(?!etd:)([A-Za-z]+)([ >/])")),
                QStringLiteral("<\\1tns:\\2\\3"));
    out.replace(QStringLiteral("xmlns=\""), QStringLiteral("xmlns:tns=\""));
    return out;
}

// Removes the first element of that name (with its content) from the text.
QString Without(const QString& text, const QString& element) {
    QString out = text;
    // Leading blanks are removed together with the element. The lazy match ends at the first
    // closing tag of that name, and dot-matches-everything lets it span lines. Removing
    // "WyciagWiersz" twice removes both rows, the earlier one first.
    const QRegularExpression re(QStringLiteral("\\s*<%1( [^>]*)?>.*?</%1>").arg(QRegularExpression::escape(element)),
                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = re.match(out);
    // A name that is absent fails the test, so a case never silently loads the unchanged base
    // file.
    EXPECT_TRUE(match.hasMatch()) << element.toStdString();
    out.remove(match.capturedStart(), match.capturedLength());
    return out;
}

QString Replaced(const QString& text, const QString& from, const QString& to) {
    // The same rule holds for replacements, and every occurrence of the text is replaced, not only
    // the first.
    EXPECT_TRUE(text.contains(from)) << from.toStdString();
    QString out = text;
    return out.replace(from, to);
}

// The message after a load that ended, with the number of rows read.
QString Count(int n) {
    return QStringLiteral("Wczytano pozycji Wyciągów:%1").arg(n);
}

// The warning for an amount that does not read. It gives the row (counted from 1), the text as it
// stands in the file, and the element's name, with its prefix when the file uses one.
QString AmountWarning(int row, const char* element, const char* text) {
    return QStringLiteral("Wiersz %1 wyciągu: tekst '%2' elementu <%3> nie jest kwotą, wczytano 0")
        .arg(row)
        .arg(QString::fromUtf8(text), QString::fromLatin1(element));
}

QString Missing(const char* name) {
    return QStringLiteral("Nie odnaleziono <%1>").arg(QString::fromLatin1(name));
}

// The file name and the header items as "name=value" lines (text, date, box or amount by kind).
QStringList Header(const Workspace& ws) {
    // The first line is the file-name setting, which is no header item. The others follow the
    // order of headerItems: "(brak)" for an empty date, "tak" or "nie" for the correction box, and
    // amounts with two decimals through amountToXmlText, as in "949.50".
    QStringList out = {QStringLiteral("fn_JPK=") + FileName(ws)};
    const StatementHeader& header = ws.header().values();
    for (const HeaderItemInfo& info : headerItems()) {
        QString value;
        switch (info.kind) {
        case HeaderKind::Text:
            value = header.text(info.item);
            break;
        case HeaderKind::Date:
            value = header.date(info.item) == kNoDate ? QStringLiteral("(brak)") : DateToText(header.date(info.item));
            break;
        case HeaderKind::Check:
            value = header.isCorrection() ? QStringLiteral("tak") : QStringLiteral("nie");
            break;
        case HeaderKind::Amount:
            value = amountToXmlText(header.amount(info.item));
            break;
        }
        out << info.controlName() + u'=' + value;
    }
    return out;
}

// "(nie ma)" marks a control that does not exist, which keeps it apart from a control whose value
// is empty. The value is everything after the first '='.
QString HeaderValue(const Workspace& ws, const char* control) {
    for (const QString& line : Header(ws))
        if (line.startsWith(QString::fromLatin1(control) + u'='))
            return line.mid(line.indexOf(u'=') + 1);
    return QStringLiteral("(nie ma)");
}

// The rows as "nr|date|name|description|amount|balance", "-" for an empty column; amounts in
// the shortest form that reads back to the same double.
QStringList Rows(const StatementTable& table) {
    // Amounts go through double, so 100.00 shows as "100" and -150.50 as "-150.5". A null cell of
    // any type shows as "-".
    QStringList out;
    for (int r = 0; r < table.rowCount(); ++r) {
        const StatementRow& row = table.row(r);
        QStringList cells;
        for (int c = 0; c < kStatementColumnCount; ++c) {
            if (row.isNull(c)) {
                cells << QStringLiteral("-");
                continue;
            }
            switch (columnInfo(c).type) {
            case ColumnType::Integer:
                cells << QString::number(row.integer(c));
                break;
            case ColumnType::Date:
                cells << DateToText(row.number(c));
                break;
            case ColumnType::Amount:
                cells << QString::number(row.amount(c).toDouble(), 'g', QLocale::FloatingPointShortest);
                break;
            case ColumnType::Text:
                cells << row.text(c);
                break;
            }
        }
        out << cells.join(u'|');
    }
    return out;
}

const QStringList kBaseRows = {
    QStringLiteral("1|2018-01-05|Sklep Żółty|Zapłata za fakturę 1/2018|-150.5|849.5"),
    QStringLiteral("2|2018-01-09|Odbiorca|Wpłata|100|949.5"),
};

// fileNumber gives every written text its own name (JPK_1.xml, JPK_2.xml and so on), so a test
// that loads several texts never reuses a file.
class JpkReader : public testing::Test {
protected:
    QTemporaryDir dir;
    Workspace ws;
    RecordingUi ui;
    int fileNumber = 0;

    QString file(const QString& text) {
        const QString name = dir.filePath(QStringLiteral("JPK_%1.xml").arg(++fileNumber));
        WriteBytes(name, text.toUtf8());
        return name;
    }
    bool load(const QString& text) { return loadJpk(ws, ui, file(text)); }

    // Values that a load must either replace or keep, so that both can be seen.
    void fillBefore() {
        FillCompleteHeader(ws);
        AppendRow(ws.statementRows(), {{kRowNumberColumn, 99}, {kDescriptionColumn, QStringLiteral("stary")}});
    }
};

TEST_F(JpkReader, ReadsTheHeaderAndTheRows) {
    fillBefore();
    EXPECT_TRUE(load(Base()));
    // A load without problems says only how many rows it read.
    EXPECT_EQ(ui.texts(), QStringList{Count(2)});
    // The file-name setting becomes "JPK_WB1.XML", not the loaded path, and CelZlozenia 2 shows as
    // the correction box checked.
    const QStringList expected = {
        QStringLiteral("fn_JPK=JPK_WB1.XML"),
        QStringLiteral("ed_DataWytworzeniaJPK=2018-03-05T14:07:09"),
        QStringLiteral("ed_DataOd=2018-01-01"),
        QStringLiteral("ed_DataDo=2018-01-31"),
        QStringLiteral("ed_CelZlozenia=tak"),
        QStringLiteral("ed_DomyslnyKodWaluty=PLN"),
        QStringLiteral("ed_KodUrzedu=1471"),
        QStringLiteral("ed_NIP=5261040828"),
        QStringLiteral("ed_REGON=012345675"),
        QStringLiteral("ed_PelnaNazwa=Przedsiębiorstwo Przykładowe"),
        QStringLiteral("ed_KodKraju=PL"),
        QStringLiteral("ed_Wojewodztwo=mazowieckie"),
        QStringLiteral("ed_Powiat=Warszawa"),
        QStringLiteral("ed_Gmina=Warszawa"),
        QStringLiteral("ed_Ulica=Świętokrzyska"),
        QStringLiteral("ed_NrDomu=12"),
        QStringLiteral("ed_NrLokalu=3a"),
        QStringLiteral("ed_Miejscowosc=Warszawa"),
        QStringLiteral("ed_KodPocztowy=00-916"),
        QStringLiteral("ed_Poczta=Warszawa"),
        QStringLiteral("ed_NumerRachunku=PL61109010140000071219812874"),
        QStringLiteral("ed_SaldoPoczatkowe=1000.00"),
        QStringLiteral("ed_SaldoKoncowe=949.50"),
    };
    EXPECT_EQ(Header(ws), expected);
    // The header's text view of an amount uses a decimal comma, while Header shows the XML form
    // with a point.
    EXPECT_EQ(ws.header().text(HeaderItem::ClosingBalance), QStringLiteral("949,50"));
    EXPECT_EQ(Rows(ws.statementRows()), kBaseRows); // the row that was there is gone
    // "Sklep Żółty" has 11 characters and "Odbiorca" has 8, so the table records 11 for the
    // counterparty column.
    EXPECT_EQ(ws.statementRows().longestSeen().of(kCounterpartyColumn), 11);
}

TEST_F(JpkReader, ElementsWithAPrefixAreReadLikeThoseWithout) {
    const QString prefixed = Prefixed(Base());
    // These make sure the rewrite really produced prefixed tags before anything is compared. The
    // two files are loaded into separate workspaces and must give the same header and rows.
    ASSERT_TRUE(prefixed.contains(u"<tns:NumerWiersza>1</tns:NumerWiersza>"));
    ASSERT_TRUE(prefixed.contains(u"<tns:JPK xmlns:tns="));
    EXPECT_TRUE(load(Base()));
    const QStringList plainHeader = Header(ws);
    Workspace other;
    RecordingUi otherUi;
    EXPECT_TRUE(loadJpk(other, otherUi, file(prefixed)));
    EXPECT_EQ(otherUi.texts(), QStringList{Count(2)});
    EXPECT_EQ(Header(other), plainHeader);
    EXPECT_EQ(Rows(other.statementRows()), kBaseRows);
}

// Each case removes or changes elements of kFile after fillBefore, and the load still succeeds.
// The messages name the reported absences in the order the reader meets them, none of them is an
// Error, and the check shows which values were emptied and which were kept.
TEST_F(JpkReader, MissingElementsAreReportedInReadingOrderAndTheLoadGoesOn) {
    struct Case {
        const char* name;
        QString text;
        QStringList messages;
        std::function<void(Workspace&)> check;
    };
    // A missing REGON or address item goes unmentioned and leaves the item empty, while a missing
    // NIP is reported and also empties it. Without Podmiot1, Salda is reported missing too, and
    // the subject and balance items keep fillBefore's values, yet the account and rows are read. A
    // missing DataOd is silent and leaves the date empty. A missing CelZlozenia is reported and
    // unchecks the box. A date with a leading blank does not read and stays empty without a
    // message.
    const Case cases[] = {
        {"no KodFormularza",
         Without(Base(), QStringLiteral("KodFormularza")),
         {Missing("KodFormularza"), Count(2)},
         [](Workspace& w) { EXPECT_EQ(HeaderValue(w, "ed_NIP"), QStringLiteral("5261040828")); }},
        {"no REGON, quietly",
         Without(Base(), QStringLiteral("etd:REGON")),
         {Count(2)},
         [](Workspace& w) { EXPECT_EQ(HeaderValue(w, "ed_REGON"), QString()); }},
        {"no NIP",
         Without(Base(), QStringLiteral("etd:NIP")),
         {Missing("NIP"), Count(2)},
         [](Workspace& w) {
             EXPECT_EQ(HeaderValue(w, "ed_NIP"), QString());
             EXPECT_EQ(HeaderValue(w, "ed_PelnaNazwa"), QStringLiteral("Przedsiębiorstwo Przykładowe"));
         }},
        {"no address items, quietly",
         Without(Without(Base(), QStringLiteral("etd:Gmina")), QStringLiteral("etd:NrLokalu")),
         {Count(2)},
         [](Workspace& w) {
             EXPECT_EQ(HeaderValue(w, "ed_Gmina"), QString());
             EXPECT_EQ(HeaderValue(w, "ed_NrLokalu"), QString());
             EXPECT_EQ(HeaderValue(w, "ed_Poczta"), QStringLiteral("Warszawa"));
         }},
        {"no Podmiot1: its controls and the balances keep their values",
         Without(Base(), QStringLiteral("Podmiot1")),
         {Missing("Podmiot1"), Missing("Salda"), Count(2)},
         [](Workspace& w) {
             EXPECT_EQ(HeaderValue(w, "ed_NIP"), QStringLiteral("9542751368"));
             EXPECT_EQ(HeaderValue(w, "ed_Ulica"), QStringLiteral("ul. Zwycięstwa"));
             EXPECT_EQ(HeaderValue(w, "ed_SaldoPoczatkowe"), QStringLiteral("48250.00"));
             EXPECT_EQ(HeaderValue(w, "ed_SaldoKoncowe"), QStringLiteral("50777.42"));
             EXPECT_EQ(HeaderValue(w, "ed_NumerRachunku"), QStringLiteral("PL61109010140000071219812874"));
             EXPECT_EQ(Rows(w.statementRows()), kBaseRows);
         }},
        {"no Naglowek: its controls keep their values",
         Without(Base(), QStringLiteral("Naglowek")),
         {Missing("Naglowek"), Count(2)},
         [](Workspace& w) { EXPECT_EQ(HeaderValue(w, "ed_KodUrzedu"), QStringLiteral("2412")); }},
        {"no DataOd and CelZlozenia",
         Without(Without(Base(), QStringLiteral("DataOd")), QStringLiteral("CelZlozenia")),
         {Missing("CelZlozenia"), Count(2)},
         [](Workspace& w) {
             EXPECT_EQ(HeaderValue(w, "ed_DataOd"), QStringLiteral("(brak)"));
             EXPECT_EQ(HeaderValue(w, "ed_CelZlozenia"), QStringLiteral("nie"));
         }},
        {"DataOd with a blank in front",
         Replaced(Base(), QStringLiteral(">2018-01-01<"), QStringLiteral("> 2018-01-05<")),
         {Count(2)},
         [](Workspace& w) { EXPECT_EQ(HeaderValue(w, "ed_DataOd"), QStringLiteral("(brak)")); }},
        {"no rows: the table is emptied",
         Without(Without(Base(), QStringLiteral("WyciagWiersz")), QStringLiteral("WyciagWiersz")),
         {Count(0)},
         [](Workspace& w) { EXPECT_EQ(w.statementRows().rowCount(), 0); }},
        {"two runs of rows: only the first is read",
         Replaced(Base(), QStringLiteral("</WyciagWiersz>\n  <WyciagWiersz"),
                  QStringLiteral("</WyciagWiersz>\n  <Przerwa/>\n  <WyciagWiersz")),
         {Count(1)},
         [](Workspace& w) { EXPECT_EQ(Rows(w.statementRows()), QStringList{kBaseRows[0]}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's workspace and messages are shared by all cases. Each case therefore
        // empties the table, fills the header and row 99 again, and drops earlier messages.
        ws.statementRows().clear();
        fillBefore();
        ui.messages.clear();
        EXPECT_TRUE(load(c.text));
        EXPECT_EQ(ui.texts(), c.messages);
        for (const UiMessage& m : ui.messages)
            EXPECT_NE(m.kind, UiMessage::Error) << m.text.toStdString();
        c.check(ws);
    }
}

// First row: " 7 " reads as 7, and "05.01.2018" gives date number 0, shown as 1899-12-30, without
// a message. An empty OpisOperacji leaves a null column, "12,50" loads 0 with a warning, the
// unknown Uwagi is skipped, and " 12.50 " reads as 12.5. Second row, with its children in another
// order: the lowercase numerwiersza still gives -3, and "2018/01/05" reads as a date. "-1E3" and
// "1 200.00" load 0 with warnings, and CDATA text is kept as it is.
TEST_F(JpkReader, RowChildrenAreStoredByTheirColumnsType) {
    const QString name130 = QString(300, u'N');
    const QString rows = QStringLiteral(R"(
  <WyciagWiersz typ="G">
    <NumerWiersza> 7 </NumerWiersza>
    <DataOperacji>05.01.2018</DataOperacji>
    <NazwaPodmiotu>%1</NazwaPodmiotu>
    <OpisOperacji/>
    <KwotaOperacji>12,50</KwotaOperacji>
    <Uwagi>pominięte</Uwagi>
    <SaldoOperacji> 12.50 </SaldoOperacji>
  </WyciagWiersz>
  <WyciagWiersz typ="G">
    <numerwiersza>-3</numerwiersza>
    <DataOperacji>2018/01/05</DataOperacji>
    <KwotaOperacji>-1E3</KwotaOperacji>
    <SaldoOperacji>1 200.00</SaldoOperacji>
    <OpisOperacji><![CDATA[a <b> & c]]></OpisOperacji>
  </WyciagWiersz>
  <WyciagCtrl>)")
                             .arg(name130);
    // Both base rows are removed, and the two rows above, holding the 300-character name, are put
    // in front of WyciagCtrl.
    QString text = Without(Without(Base(), QStringLiteral("WyciagWiersz")), QStringLiteral("WyciagWiersz"));
    text = Replaced(text, QStringLiteral("\n  <WyciagCtrl>"), rows);
    EXPECT_TRUE(load(text));
    // An amount that does not read stores 0 and is named with its row, element and text; a cut
    // text names the file and the line.
    ASSERT_FALSE(ui.texts().isEmpty());
    // The cut counterparty is reported first: the message starts with the file and ends with the
    // column width 256 and the length read, 300. The amount warnings follow in row order, then the
    // count.
    EXPECT_TRUE(ui.texts()[0].startsWith(QStringLiteral("Plik "))) << ui.texts()[0].toStdString();
    EXPECT_TRUE(
        ui.texts()[0].endsWith(QStringLiteral(": Do pola NazwaPodmiotu[256] wczytywana wartość ma długość 300 !")));
    EXPECT_EQ(ui.texts().mid(1),
              (QStringList{AmountWarning(1, "KwotaOperacji", "12,50"), AmountWarning(2, "KwotaOperacji", "-1E3"),
                           AmountWarning(2, "SaldoOperacji", "1 200.00"), Count(2)}));
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Warning);
    EXPECT_EQ(ui.messages[1].kind, UiMessage::Warning);
    // The counterparty keeps its first 256 characters, while the longest-seen record keeps the
    // full 300. The description "a <b> & c" gives 9.
    EXPECT_EQ(Rows(ws.statementRows()),
              (QStringList{
                  QStringLiteral("7|1899-12-30|") + QString(256, u'N') + QStringLiteral("|-|0|12.5"),
                  QStringLiteral("-3|2018-01-05|-|a <b> & c|0|0"),
              }));
    EXPECT_EQ(ws.statementRows().longestSeen().of(kCounterpartyColumn), 300);
    EXPECT_EQ(ws.statementRows().longestSeen().of(kDescriptionColumn), 9);
}

// Each text replaces the second row's amount 100.00: one too large for a double, NaN, a doubled
// sign, and a decimal comma. The comma case is also tried in a prefixed file, where the warning
// names the element with its prefix. The row loads with amount 0 and the load succeeds.
TEST_F(JpkReader, AnAmountThatDoesNotReadLoadsAsZeroWithAWarningNamingRowElementAndText) {
    struct Case {
        const char* text;
        bool prefixed;
        const char* element;
    } cases[] = {
        {"1e400", false, "KwotaOperacji"}, {"NaN", false, "KwotaOperacji"},      {"--5", false, "KwotaOperacji"},
        {"12,50", false, "KwotaOperacji"}, {"12,50", true, "tns:KwotaOperacji"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = Replaced(Base(), QStringLiteral(">100.00</KwotaOperacji>"),
                                      QStringLiteral(">%1</KwotaOperacji>").arg(QString::fromUtf8(c.text)));
        Workspace w;
        RecordingUi u;
        EXPECT_TRUE(loadJpk(w, u, file(c.prefixed ? Prefixed(text) : text)));
        EXPECT_EQ(u.texts(), (QStringList{AmountWarning(2, c.element, c.text), Count(2)}));
        EXPECT_EQ(u.messages[0].kind, UiMessage::Warning);
        EXPECT_EQ(Rows(w.statementRows()),
                  (QStringList{kBaseRows[0], QStringLiteral("2|2018-01-09|Odbiorca|Wpłata|0|949.5")}));
    }
}

// A balance or row number that does not read ends the load with false and an Error as the last
// message. Header items read before that point hold the file's values, and the later ones keep
// their old values. Rows read before a bad row number stay in a table that no longer holds row 99.
TEST_F(JpkReader, AnUnreadableBalanceOrRowNumberStopsTheLoad) {
    struct Case {
        const char* name;
        QString text;
        QStringList messages;
        QStringList rows; // the table afterwards
        const char* nip;  // ed_NIP afterwards: the header read before the stop keeps its values
        const char* saldoPoczatkowe;
    };
    const QStringList before = {QStringLiteral("99|-|-|stary|-|-")};
    // With the bad closing balance, the opening balance has already become 1000.00 and the table
    // is untouched. A blank opening balance is reported as '' and keeps 48250.00. A missing
    // closing balance is reported as missing and then as ''. With "2a" in the second row, the
    // first row is already in the table. 2147483648, one more than the largest 32-bit int, fails
    // at the first row and leaves the table empty.
    const Case cases[] = {
        {"balance with a comma",
         Replaced(Base(), QStringLiteral(">949.50</SaldoK"), QStringLiteral(">949,50</SaldoK")),
         {QStringLiteral("'949,50' nie jest poprawną liczbą zmiennoprzecinkową")},
         before,
         "5261040828",
         "1000.00"},
        {"empty balance",
         Replaced(Base(), QStringLiteral(">1000.00<"), QStringLiteral("> <")),
         {QStringLiteral("'' nie jest poprawną liczbą zmiennoprzecinkową")},
         before,
         "5261040828",
         "48250.00"},
        {"missing balance",
         Without(Base(), QStringLiteral("SaldoKoncowe")),
         {Missing("SaldoKoncowe"), QStringLiteral("'' nie jest poprawną liczbą zmiennoprzecinkową")},
         before,
         "5261040828",
         "1000.00"},
        {"row number that is no integer",
         Replaced(Base(), QStringLiteral("<NumerWiersza>2</NumerWiersza>"),
                  QStringLiteral("<NumerWiersza>2a</NumerWiersza>")),
         {QStringLiteral("'2a' nie jest poprawną liczbą całkowitą")},
         {kBaseRows[0]},
         "5261040828",
         "1000.00"},
        {"row number beyond 32 bits",
         Replaced(Base(), QStringLiteral("<NumerWiersza>1</NumerWiersza>"),
                  QStringLiteral("<NumerWiersza>2147483648</NumerWiersza>")),
         {QStringLiteral("'2147483648' nie jest poprawną liczbą całkowitą")},
         {},
         "5261040828",
         "1000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        RecordingUi u;
        FillCompleteHeader(w);
        AppendRow(w.statementRows(), {{kRowNumberColumn, 99}, {kDescriptionColumn, QStringLiteral("stary")}});
        EXPECT_FALSE(loadJpk(w, u, file(c.text)));
        EXPECT_EQ(u.texts(), c.messages);
        EXPECT_EQ(u.messages.last().kind, UiMessage::Error);
        EXPECT_EQ(Rows(w.statementRows()), c.rows);
        EXPECT_EQ(HeaderValue(w, "ed_NIP"), QString::fromLatin1(c.nip));
        EXPECT_EQ(HeaderValue(w, "ed_SaldoPoczatkowe"), QString::fromLatin1(c.saldoPoczatkowe));
        // A stopped load does not leave the workspace busy.
        EXPECT_FALSE(w.isBusy());
    }
}

// Files that are not JPK_WB XML, or not XML at all, end with false and exactly one Error. The
// header and the single row stay as they were.
TEST_F(JpkReader, FilesOfAnotherKindChangeNothing) {
    // A file with known content outside the document, so that after a load that declares it as an
    // entity, the header can be searched for its text.
    const QString secret = dir.filePath(QStringLiteral("tajne.txt"));
    WriteBytes(secret, "SEKRET-42");
    const QByteArray bomb = jpktest::EntityBombJpk();

    struct Case {
        const char* name;
        QString text;
        const char* message; // the whole message, or its start when it ends in "\r"
    };
    const Case cases[] = {
        {"another kodSystemowy", Replaced(Base(), QStringLiteral("JPK_WB (1)"), QStringLiteral("JPK_WB (2)")),
         "Plik XML nie zawiera odpowiedniego atrybutu KodSystemowy=\"JPK_WB (1)\""},
        {"another root",
         Replaced(Replaced(Base(), QStringLiteral("<JPK "), QStringLiteral("<JPK_WB ")), QStringLiteral("</JPK>"),
                  QStringLiteral("</JPK_WB>")),
         "Plik XML nie zawiera bloku <JPK>"},
        {"not well-formed", Replaced(Base(), QStringLiteral("</Salda>"), QStringLiteral("</Saldo>")),
         "Błąd wczytania pliku XML\r"},
        {"no XML at all", QStringLiteral("DataOd;DataDo\n2018-01-01;2018-01-31\n"), "Błąd wczytania pliku XML\r"},
        {"entity bomb", QString::fromUtf8(bomb), "Błąd wczytania pliku XML\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        RecordingUi u;
        FillCompleteHeader(w);
        AppendRow(w.statementRows(), {{kRowNumberColumn, 99}});
        const QStringList header = Header(w);
        EXPECT_FALSE(loadJpk(w, u, file(c.text)));
        ASSERT_EQ(u.messages.size(), 1);
        EXPECT_EQ(u.messages[0].kind, UiMessage::Error);
        const QString message = QString::fromUtf8(c.message);
        // A case message ending in "\r" is only the start of the actual text. The parser's own
        // detail follows it, so the actual message must be longer.
        if (message.endsWith(u'\r')) {
            EXPECT_TRUE(u.messages[0].text.startsWith(message)) << u.messages[0].text.toStdString();
            EXPECT_GT(u.messages[0].text.size(), message.size());
        } else {
            EXPECT_EQ(u.messages[0].text, message);
        }
        EXPECT_EQ(Header(w), header);
        EXPECT_EQ(w.statementRows().rowCount(), 1);
    }

    // An external entity is never read: the file that declares one is refused, and nothing changes.
    Workspace w;
    RecordingUi u;
    // The DOCTYPE goes in front of the root, which puts it on the file's third line after the XML
    // declaration and the comment; the message names that line. NIP refers to the entity, so the
    // file's text would reach the header if the entity were read.
    QString xxe = Replaced(Base(), QStringLiteral("<JPK "),
                           QStringLiteral("<!DOCTYPE JPK [<!ENTITY xxe SYSTEM \"file://%1\">]>\n<JPK ").arg(secret));
    xxe = Replaced(xxe, QStringLiteral("<etd:NIP>5261040828</etd:NIP>"), QStringLiteral("<etd:NIP>&xxe;</etd:NIP>"));
    EXPECT_FALSE(loadJpk(w, u, file(xxe)));
    EXPECT_EQ(u.texts(), QStringList{QString::fromUtf8("Błąd wczytania pliku XML\rDokument deklaruje encję zewnętrzną "
                                                       "'xxe' (SYSTEM \"file://%1\"); program nie wczytuje encji "
                                                       "zewnętrznych (wiersz 3)")
                                         .arg(secret)});
    // The workspace was never filled, so an empty KodUrzedu and no rows show that nothing from the
    // file was taken.
    EXPECT_FALSE(Header(w).join(u'\n').contains(u"SEKRET"));
    EXPECT_EQ(HeaderValue(w, "ed_KodUrzedu"), QString());
    EXPECT_EQ(w.statementRows().rowCount(), 0);
}

TEST_F(JpkReader, WhatStopsALoadWaitsForTheEndOfTheFileWhichMayBeBroken) {
    // Each of these would stop the load or refuse the file, but the file is not well-formed at
    // its end: that is what is told, and nothing changes.
    const QString broken = QStringLiteral("</WyciagCtrl>\n</JPK_>");
    const QString end = QStringLiteral("</WyciagCtrl>\n</JPK>");
    struct Case {
        const char* name;
        QString text;
    } cases[] = {
        {"a balance that does not read",
         Replaced(Base(), QStringLiteral(">949.50</SaldoK"), QStringLiteral(">949,50</SaldoK"))},
        {"a row number that does not read", Replaced(Base(), QStringLiteral("<NumerWiersza>2</NumerWiersza>"),
                                                     QStringLiteral("<NumerWiersza>x</NumerWiersza>"))},
        {"another kodSystemowy", Replaced(Base(), QStringLiteral("JPK_WB (1)"), QStringLiteral("JPK_WB (2)"))},
        {"missing elements and a long text",
         Replaced(Without(Base(), QStringLiteral("etd:NIP")), QStringLiteral("Odbiorca"), QString(200, u'x'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        RecordingUi u;
        FillCompleteHeader(w);
        AppendRow(w.statementRows(), {{kRowNumberColumn, 99}});
        const QStringList header = Header(w);
        // Each case keeps its correct end until it is swapped here for the broken one. Even the
        // bad row number, which elsewhere leaves the first row in the table, now leaves row 99
        // alone.
        EXPECT_FALSE(loadJpk(w, u, file(Replaced(c.text, end, broken))));
        ASSERT_EQ(u.messages.size(), 1) << u.texts().join(u'|').toStdString();
        EXPECT_TRUE(u.messages[0].text.startsWith(QStringLiteral("Błąd wczytania pliku XML\r")))
            << u.messages[0].text.toStdString();
        EXPECT_EQ(Header(w), header);
        EXPECT_EQ(Rows(w.statementRows()), QStringList{QStringLiteral("99|-|-|-|-|-")});
    }
}

// Rows nested in another element are still read, and a comment between rows ends the run. A
// processing instruction named WyciagWiersz after the root counts as one row with every column
// empty. A subject inside a row is used when Podmiot1 is missing from its place, and Salda is then
// reported missing. An account number placed after the rows is still found.
TEST_F(JpkReader, RowsAndHeaderElementsInUnusualPlacesAreFoundWhereTheyWereFoundBefore) {
    const QString rowsStart = QStringLiteral("\n  <WyciagWiersz typ=\"G\">\n    <NumerWiersza>1<");
    struct Case {
        const char* name;
        QString text;
        QStringList messages;
        QStringList rows;
        const char* nip;
    } cases[] = {
        {"rows inside another element",
         Replaced(Replaced(Base(), QStringLiteral("</Salda>"), QStringLiteral("</Salda>\n  <Dane>")),
                  QStringLiteral("  <WyciagCtrl>"), QStringLiteral("  </Dane>\n  <WyciagCtrl>")),
         {Count(2)},
         kBaseRows,
         "5261040828"},
        {"a comment between rows ends the run",
         Replaced(Base(), QStringLiteral("</WyciagWiersz>\n  <WyciagWiersz"),
                  QStringLiteral("</WyciagWiersz>\n  <!-- przerwa -->\n  <WyciagWiersz")),
         {Count(1)},
         {kBaseRows[0]},
         "5261040828"},
        {"a processing instruction of the rows' name after the root is the only row",
         Base() + QStringLiteral("<?WyciagWiersz x?>\n"),
         {Count(1)},
         {QStringLiteral("-|-|-|-|-|-")},
         "5261040828"},
        {"the subject found inside a row when it is missing from its place",
         Replaced(Without(Base(), QStringLiteral("Podmiot1")), QStringLiteral("<OpisOperacji>Wpłata</OpisOperacji>"),
                  QStringLiteral("<OpisOperacji>Wpłata</OpisOperacji><Podmiot1><IdentyfikatorPodmiotu>"
                                 "<etd:NIP>1111111111</etd:NIP><etd:PelnaNazwa>W wierszu</etd:PelnaNazwa>"
                                 "</IdentyfikatorPodmiotu><AdresPodmiotu/></Podmiot1>")),
         {Missing("Salda"), Count(2)},
         kBaseRows,
         "1111111111"},
        {"the account number after the rows",
         Replaced(Without(Base(), QStringLiteral("NumerRachunku")), QStringLiteral("</WyciagCtrl>"),
                  QStringLiteral("</WyciagCtrl>\n  <NumerRachunku>PL00</NumerRachunku>")),
         {Count(2)},
         kBaseRows,
         "5261040828"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        RecordingUi u;
        EXPECT_TRUE(loadJpk(w, u, file(c.text)));
        EXPECT_EQ(u.texts(), c.messages);
        EXPECT_EQ(Rows(w.statementRows()), c.rows);
        EXPECT_EQ(HeaderValue(w, "ed_NIP"), QString::fromLatin1(c.nip));
    }
    // The loop checks only NIP, so the account number found after the rows is checked here on its
    // own.
    Workspace w;
    RecordingUi u;
    ASSERT_TRUE(loadJpk(w, u,
                        file(Replaced(Without(Base(), QStringLiteral("NumerRachunku")), QStringLiteral("</WyciagCtrl>"),
                                      QStringLiteral("</WyciagCtrl>\n  <NumerRachunku>PL00</NumerRachunku>")))));
    EXPECT_EQ(HeaderValue(w, "ed_NumerRachunku"), QStringLiteral("PL00"));
}

// Internal entities are expanded before values are read. &kwota; gives the first row's amount
// 12.50. " &slowo; " becomes " dużo ", which is no amount, and the warning quotes it trimmed.
// &nazwa; expands, its own &slowo; included, to "Sklep & dużo" inside the brackets.
TEST_F(JpkReader, AnInternalEntityReadsAsItsTextAndAnExternalOneAsNothing) {
    const QString doctype = QStringLiteral("<!DOCTYPE JPK [<!ENTITY kwota \"12.50\"><!ENTITY slowo \"dużo\">"
                                           "<!ENTITY nazwa \"Sklep &amp; &slowo;\">]>\n<JPK ");
    QString text = Replaced(Base(), QStringLiteral("<JPK "), doctype);
    text = Replaced(text, QStringLiteral(">-150.50<"), QStringLiteral(">&kwota;<"));
    text = Replaced(text, QStringLiteral(">100.00<"), QStringLiteral("> &slowo; <"));
    text = Replaced(text, QStringLiteral(">Odbiorca<"), QStringLiteral(">[&nazwa;]<"));
    EXPECT_TRUE(load(text));
    EXPECT_EQ(ui.texts(), (QStringList{AmountWarning(2, "KwotaOperacji", "dużo"), Count(2)}));
    EXPECT_EQ(Rows(ws.statementRows()),
              (QStringList{
                  QStringLiteral("1|2018-01-05|Sklep Żółty|Zapłata za fakturę 1/2018|12.5|849.5"),
                  QStringLiteral("2|2018-01-09|[Sklep & dużo]|Wpłata|0|949.5"),
              }));
}

// With AppendRows off, a second load of the same file replaces the table, so two loads still give
// 2 rows. With it on, a third load appends, giving the base rows twice. Every load reports its own
// count.
TEST_F(JpkReader, AppendSettingDecidesWhetherTheTableIsEmptiedFirst) {
    const QString name = file(Base());
    EXPECT_TRUE(loadJpk(ws, ui, name));
    EXPECT_TRUE(loadJpk(ws, ui, name));
    EXPECT_EQ(ws.statementRows().rowCount(), 2);
    ws.settings().setChecked(Setting::AppendRows, true);
    ASSERT_TRUE(ws.settings().isChecked(Setting::AppendRows));
    EXPECT_TRUE(loadJpk(ws, ui, name));
    EXPECT_EQ(Rows(ws.statementRows()), kBaseRows + kBaseRows);
    EXPECT_EQ(ui.texts(), (QStringList{Count(2), Count(2), Count(2)}));
}

// Loading the rows is one reset of the table with one row-count change, and no row-by-row insert,
// remove or change signals.
TEST_F(JpkReader, TheTableSendsOneResetInsteadOfARowNotificationPerRow) {
    const SignalSpies spies(&ws.statementRows());
    EXPECT_TRUE(load(Base()));
    for (const char* perRow :
         {"rowsAboutToBeInserted", "rowsInserted", "rowsAboutToBeRemoved", "rowsRemoved", "rowsChanged"})
        EXPECT_EQ(spies.count(QLatin1String(perRow)), 0) << perRow;
    EXPECT_EQ(spies.count(QStringLiteral("aboutToBeReset")), 1);
    EXPECT_EQ(spies.count(QStringLiteral("wasReset")), 1);
    EXPECT_EQ(spies.count(QStringLiteral("rowCountChanged")), 1);
    EXPECT_EQ(ws.statementRows().rowCount(), 2);
    EXPECT_FALSE(ws.isBusy());
}

TEST_F(JpkReader, ACancelledDialogChangesNothing) {
    fillBefore();
    const QStringList header = Header(ws);
    // An empty path stands for a cancelled file choice: the load returns false, gives no message
    // and changes nothing.
    EXPECT_FALSE(loadJpk(ws, ui, QString()));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(Header(ws), header);
    EXPECT_EQ(ws.statementRows().rowCount(), 1);
}

// Only a plain decimal reads, with an optional sign, a point and at most two decimals; ".5" and
// "5." read too. Exponents, a comma, blanks, a suffix, hex, NaN, infinity, a non-ASCII digit and
// three decimals all give 0.
TEST(XmlTextToAmount, ReadsDecimalNumbersWithAPointAndGivesZeroForAnythingElse) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12.50", 12.5}, {"-3", -3},   {"+7.25", 7.25}, {"1E3", 0},       {"-1.5e-2", 0}, {"12.345", 0}, {".5", 0.5},
        {"5.", 5},       {"12,50", 0}, {"1 200.00", 0}, {"12.50 PLN", 0}, {"", 0},        {"-", 0},      {"1e", 0},
        {"0x10", 0},     {"NaN", 0},   {"inf", 0},      {"1e999", 0},     {"٣", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(xmlTextToAmount(QString::fromUtf8(c.text)), Zl(c.value));
    }
}

// ---- written, then loaded ------------------------------------------------------------------------

TEST(JpkRoundTrip, AWrittenFileLoadsBackToTheSameHeaderAndRows) {
    QTemporaryDir dir;
    Workspace written;
    RecordingUi writeUi;
    FillCompleteHeader(written);
    written.header().setCorrection(true);
    // The file holds two decimals, so 50777.416 comes back as 50777.42. The written header is set
    // to that value before the comparison.
    written.header().setAmount(HeaderItem::ClosingBalance, Zl(50777.416));
    StatementTable& t = written.statementRows();
    // Beyond the rounding of amounts, 35800.125 comes back as 35800.13 and -0.004 as 0. The third
    // row, written with no number, loads as 3, and its unset amount stays empty.
    AppendRow(t, {{kRowNumberColumn, 7},
                  {kOperationDateColumn, EncodeDate(2024, 3, 1)},
                  {kCounterpartyColumn, QStringLiteral("Hurtownia \"Mazur\" & Syn")},
                  {kDescriptionColumn, QStringLiteral("  Zapłata <FV 112/02/2024>  ")},
                  {kAmountColumn, -12450.0},
                  {kBalanceColumn, 35800.125}});
    AppendRow(t, {{kRowNumberColumn, 3}, {kCounterpartyColumn, QString(128, u'Ś')}, {kAmountColumn, 2.67}});
    AppendRow(t, {{kOperationDateColumn, EncodeDate(2024, 3, 31)}, {kBalanceColumn, -0.004}});
    const QString name = dir.filePath(QStringLiteral("JPK_WB_zwrotny.xml"));
    SetFileName(written, name);
    ASSERT_EQ(generateJpk(written, writeUi).kind, GenerateOutcome::Kind::Written);

    Workspace loaded;
    RecordingUi loadUi;
    EXPECT_TRUE(loadJpk(loaded, loadUi, name));
    // Three rows and no other message.
    EXPECT_EQ(loadUi.texts(), QStringList{Count(3)});

    // The header comes back whole (fn_JPK is no header item); the balance to two decimals.
    SetFileName(loaded, name);
    written.header().setAmount(HeaderItem::ClosingBalance, Zl(50777.42));
    EXPECT_EQ(Header(loaded), Header(written));
    EXPECT_EQ(loaded.header().text(HeaderItem::CreatedAt), written.header().text(HeaderItem::CreatedAt));
    EXPECT_EQ(loaded.header().amount(HeaderItem::ClosingBalance), Zl(50777.42));

    // Rows: the running numbers of the file, amounts to two decimals; the blanks of a text stay,
    // the ones around it are trimmed by the load.
    EXPECT_EQ(Rows(loaded.statementRows()),
              (QStringList{
                  QStringLiteral("1|2024-03-01|Hurtownia \"Mazur\" & Syn|Zapłata <FV 112/02/2024>|-12450|35800.13"),
                  QStringLiteral("2|-|") + QString(128, u'Ś') + QStringLiteral("|-|2.67|-"),
                  QStringLiteral("3|2024-03-31|-|-|-|0"),
              }));
}

// Header items left empty are left out of the file. The load reports the five missing elements in
// this order and empties them, so the loaded header, filled completely beforehand, equals the
// cleared one. Of the row only the amount -5 remains.
TEST(JpkRoundTrip, ElementsLeftOutForEmptyInputsAreReportedOnLoadAndStayEmpty) {
    QTemporaryDir dir;
    Workspace written;
    RecordingUi writeUi;
    ClearHeader(written);
    AppendRow(written.statementRows(), {{kAmountColumn, -5.0}});
    const QString name = dir.filePath(QStringLiteral("JPK_pusty.xml"));
    SetFileName(written, name);
    ASSERT_EQ(generateJpk(written, writeUi).kind, GenerateOutcome::Kind::Written);

    Workspace loaded;
    FillCompleteHeader(loaded);
    RecordingUi loadUi;
    EXPECT_TRUE(loadJpk(loaded, loadUi, name));
    EXPECT_EQ(loadUi.texts(), (QStringList{Missing("DomyslnyKodWaluty"), Missing("KodUrzedu"), Missing("NIP"),
                                           Missing("PelnaNazwa"), Missing("NumerRachunku"), Count(1)}));
    // The file-name setting is no header item, so it is copied before the header views are
    // compared.
    SetFileName(loaded, FileName(written));
    EXPECT_EQ(Header(loaded), Header(written));
    EXPECT_EQ(Rows(loaded.statementRows()), QStringList{QStringLiteral("1|-|-|-|-5|-")});
}

// ---- a stopped load ------------------------------------------------------------------------------

TEST(JpkLoadCancel, ALoadStoppedHalfwayLeavesTheHeaderAndTheRowsAsTheyWere) {
    // One hundred thousand rows make a file long enough to be stopped in the middle.
    constexpr int kRows = 100000;
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("JPK_duzy.xml"));
    {
        Workspace source;
        RecordingUi writeUi;
        FillCompleteHeader(source);
        source.statementRows().replaceRows(ManyRows(kRows));
        SetFileName(source, name);
        ASSERT_EQ(generateJpk(source, writeUi).kind, GenerateOutcome::Kind::Written);
    }

    // The workspace holds other values than the file: its initial header and one row of its own.
    Workspace ws;
    AppendRow(ws.statementRows(), {{kRowNumberColumn, 99}, {kDescriptionColumn, QStringLiteral("stary")}});
    // Gives the description column's longest-seen record a value of its own, which the snapshot
    // below includes.
    ws.statementRows().raiseLongestSeen(kDescriptionColumn, 5);
    const StatementHeader header = ws.header().values();
    const QList<StatementRow> rows = ws.statementRows().rows();
    const LongestSeen longestSeen = ws.statementRows().longestSeen();
    const QStringList headerLines = Header(ws);

    RecordingUi ui;
    // HalfDone asks for a cancel at the first report with at least half of the total done.
    ui.cancelWhen = HalfDone;
    // Any signal from the header or the table would mean that the stopped load touched them.
    QSignalSpy headerChanged(&ws.header(), &HeaderValues::changed);
    const SignalSpies tableSignals(&ws.statementRows());
    {
        // Every clock check reports progress only inside this block, and the default interval is
        // back for the second load.
        const EveryProgressReport everyReport;
        EXPECT_FALSE(loadJpk(ws, ui, name));
    }

    // It stopped among the rows, past the half of the file and before its end, and said nothing.
    // The file is read as a stream: its progress counts bytes, as the number of rows is known only
    // at its end.
    const qint64 size = QFileInfo(name).size();
    EXPECT_TRUE(ui.cancelled);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(u'|').toStdString();
    ASSERT_FALSE(ui.progressReports.isEmpty());
    EXPECT_EQ(ui.progressReports.last().second, size);
    // With HalfDone, the first report with at least size / 2 bytes done cancels the load, so that
    // report is the last one.
    EXPECT_GE(ui.progressReports.last().first, size / 2);
    EXPECT_LT(ui.progressReports.last().first, size);
    EXPECT_EQ(ui.progressEnds, 1);

    // The header values, the header view, the rows and the longest-seen record all equal the
    // snapshot, and the table sent no signal.
    EXPECT_TRUE(ws.header().values() == header);
    EXPECT_EQ(Header(ws), headerLines);
    EXPECT_EQ(headerChanged.count(), 0);
    EXPECT_TRUE(ws.statementRows().rows() == rows);
    EXPECT_TRUE(ws.statementRows().longestSeen() == longestSeen);
    EXPECT_EQ(tableSignals.sent(), QStringList());
    EXPECT_FALSE(ws.isBusy());

    // Not stopped, the same file replaces both.
    RecordingUi again;
    // A second load with a new interface and no cancel replaces the header and all 100000 rows.
    EXPECT_TRUE(loadJpk(ws, again, name));
    EXPECT_EQ(again.texts(), QStringList{Count(kRows)});
    EXPECT_EQ(HeaderValue(ws, "ed_NIP"), QStringLiteral("9542751368"));
    EXPECT_EQ(ws.statementRows().rowCount(), kRows);
}

// ---- a broken file of a million rows -------------------------------------------------------------

TEST(JpkLoadBroken, AMillionRowFileCutAnywhereEndsWithTheParseErrorAndChangesNothing) {
    constexpr int kRows = 1000000;
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("JPK_milion.xml"));
    {
        // The file is kFile's text up to its first row, then a million generated rows without
        // OpisOperacji or SaldoOperacji, then kFile's text from WyciagCtrl on. The rows are
        // gathered in a buffer that is written out whenever it passes 1 << 20 = 1048576 bytes.
        const QByteArray base = QString::fromUtf8(kFile).toUtf8();
        const qsizetype rowsStart = base.indexOf("  <WyciagWiersz");
        const qsizetype rowsEnd = base.indexOf("  <WyciagCtrl>");
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(base.left(rowsStart));
        QByteArray chunk;
        for (int i = 1; i <= kRows; ++i) {
            chunk += "  <WyciagWiersz typ=\"G\">\n    <NumerWiersza>" + QByteArray::number(i) +
                     "</NumerWiersza>\n    <DataOperacji>2018-01-05</DataOperacji>\n    <NazwaPodmiotu>Kontrahent " +
                     QByteArray::number(i % 977) +
                     "</NazwaPodmiotu>\n    <KwotaOperacji>-1.50</KwotaOperacji>\n  "
                     "</WyciagWiersz>\n";
            if (chunk.size() > (1 << 20)) {
                out.write(chunk);
                chunk.clear();
            }
        }
        out.write(chunk);
        out.write(base.mid(rowsEnd));
    }
    const qint64 size = QFileInfo(name).size();

    Workspace ws;
    FillCompleteHeader(ws);
    // The workspace holds values of its own, saved as text views to be compared after each failed
    // load.
    AppendRow(ws.statementRows(), {{kRowNumberColumn, 99}, {kDescriptionColumn, QStringLiteral("stary")}});
    const QStringList header = Header(ws);
    const QStringList rows = Rows(ws.statementRows());

    // Cut points from the end backwards, so that one file serves: one near the end, some among
    // the rows, one in the header.
    QList<qint64> cuts = {size - 3, 1000};
    // A fixed seed gives the same cut points on every run. The bound size - 4000 plus 2000 keeps
    // the random cuts between 2000 and size - 2000 bytes: past the 1000-byte cut and before the
    // cut 3 bytes short of the end.
    QRandomGenerator generator(16);
    for (int i = 0; i < 3; ++i)
        cuts << 2000 + static_cast<qint64>(generator.bounded(static_cast<quint64>(size - 4000)));
    // Largest first, so each resize only shortens the file and no cut needs bytes that an earlier
    // cut removed.
    std::sort(cuts.begin(), cuts.end(), std::greater<qint64>());
    for (const qint64 cut : cuts) {
        SCOPED_TRACE(cut);
        ASSERT_TRUE(QFile::resize(name, cut));
        RecordingUi ui;
        // Every cut ends in the single parse error, leaves the header and row 99 as they were, and
        // does not leave the workspace busy.
        EXPECT_FALSE(loadJpk(ws, ui, name));
        ASSERT_EQ(ui.messages.size(), 1) << ui.texts().join(u'|').toStdString();
        EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
        EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("Błąd wczytania pliku XML\r")))
            << ui.messages[0].text.toStdString();
        EXPECT_EQ(Header(ws), header);
        EXPECT_EQ(Rows(ws.statementRows()), rows);
        EXPECT_FALSE(ws.isBusy());
    }
}

} // namespace
