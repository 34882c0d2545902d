#include "jpk/jpk_reader.h"

#include "app/workspace.h"
#include "common/number_text.h"
#include "common/recording_ui.h"
#include "jpk/jpk_writer.h"
#include "jpk/tzxml.h"

#include "jpk_file_support.h"
#include "qt_printers.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "entity_bomb.h"

#include <gtest/gtest.h>

#include <functional>

using namespace jpkwb;
using namespace jpktest;

namespace {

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
    QString out = text;
    out.replace(QRegularExpression(QStringLiteral("<(/?)(?!etd:)([A-Za-z]+)([ >/])")),
                QStringLiteral("<\\1tns:\\2\\3"));
    out.replace(QStringLiteral("xmlns=\""), QStringLiteral("xmlns:tns=\""));
    return out;
}

// Removes the first element of that name (with its content) from the text.
QString Without(const QString& text, const QString& element) {
    QString out = text;
    const QRegularExpression re(QStringLiteral("\\s*<%1( [^>]*)?>.*?</%1>").arg(QRegularExpression::escape(element)),
                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = re.match(out);
    EXPECT_TRUE(match.hasMatch()) << element.toStdString();
    out.remove(match.capturedStart(), match.capturedLength());
    return out;
}

QString Replaced(const QString& text, const QString& from, const QString& to) {
    EXPECT_TRUE(text.contains(from)) << from.toStdString();
    QString out = text;
    return out.replace(from, to);
}

QString Count(int n) {
    return QStringLiteral("Wczytano pozycji Wyciągów:%1").arg(n);
}

QString Missing(const char* name) {
    return QStringLiteral("Nie odnaleziono <%1>").arg(QString::fromLatin1(name));
}

// The header inputs as "name=value" lines (text, date, box or amount by kind).
QStringList Header(Workspace& ws) {
    QStringList out;
    for (const HeaderEntry& e : ws.header().entries()) {
        QString value;
        switch (e.kind()) {
        case HeaderKind::Text:
            value = e.text();
            break;
        case HeaderKind::Date:
            value = e.date() == kNoDate ? QStringLiteral("(brak)") : DateToText(e.date());
            break;
        case HeaderKind::Check:
            value = e.checked() ? QStringLiteral("tak") : QStringLiteral("nie");
            break;
        case HeaderKind::Amount:
            value = AmountToXmlText(e.amount());
            break;
        }
        out << e.name() + u'=' + value;
    }
    return out;
}

QString HeaderValue(Workspace& ws, const char* control) {
    for (const QString& line : Header(ws))
        if (line.startsWith(QString::fromLatin1(control) + u'='))
            return line.mid(line.indexOf(u'=') + 1);
    return QStringLiteral("(nie ma)");
}

// The rows as "nr|date|name|description|amount|balance", "-" for an empty column; amounts in
// the shortest form that reads back to the same double.
QStringList Rows(const StatementTable& table) {
    QStringList out;
    for (int r = 0; r < table.rowCount(); ++r) {
        const StatementRow& row = table.row(r);
        QStringList cells;
        for (int c = 0; c < table.columnCount(); ++c) {
            if (row.isNull(c)) {
                cells << QStringLiteral("-");
                continue;
            }
            switch (table.column(c).type) {
            case ColumnType::Integer:
                cells << QString::number(row.integer(c));
                break;
            case ColumnType::Date:
                cells << DateToText(row.number(c));
                break;
            case ColumnType::Float:
                cells << QString::number(row.number(c), 'g', QLocale::FloatingPointShortest);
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
    bool load(const QString& text) { return act_LoadFromJPKExecute(ws, ui, file(text)); }

    // Values that a load must either replace or keep, so that both can be seen.
    void fillBefore() {
        FillCompleteHeader(ws);
        AppendRow(ws.mt_WB_(),
                  {{StatementTable::NumerWiersza, 99}, {StatementTable::OpisOperacji, QStringLiteral("stary")}});
    }
};

TEST_F(JpkReader, ReadsTheHeaderAndTheRows) {
    fillBefore();
    EXPECT_TRUE(load(Base()));
    EXPECT_EQ(ui.texts(), QStringList{Count(2)});
    const QStringList expected = {
        QStringLiteral("fn_JPK=JPK_WB1.XML"),
        QStringLiteral("ed_CelZlozenia=tak"),
        QStringLiteral("ed_DataWytworzeniaJPK=2018-03-05T14:07:09"),
        QStringLiteral("ed_DataOd=2018-01-01"),
        QStringLiteral("ed_DataDo=2018-01-31"),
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
    EXPECT_EQ(ws.findHeader(u"ed_SaldoKoncowe")->text(), QStringLiteral("949,50"));
    EXPECT_EQ(Rows(ws.mt_WB_()), kBaseRows); // the row that was there is gone
    EXPECT_EQ(ws.mt_WB_().column(StatementTable::NazwaPodmiotu).LongestSeen, 11);
}

TEST_F(JpkReader, ElementsWithAPrefixAreReadLikeThoseWithout) {
    const QString prefixed = Prefixed(Base());
    ASSERT_TRUE(prefixed.contains(u"<tns:NumerWiersza>1</tns:NumerWiersza>"));
    ASSERT_TRUE(prefixed.contains(u"<tns:JPK xmlns:tns="));
    EXPECT_TRUE(load(Base()));
    const QStringList plainHeader = Header(ws);
    Workspace other;
    RecordingUi otherUi;
    EXPECT_TRUE(act_LoadFromJPKExecute(other, otherUi, file(prefixed)));
    EXPECT_EQ(otherUi.texts(), QStringList{Count(2)});
    EXPECT_EQ(Header(other), plainHeader);
    EXPECT_EQ(Rows(other.mt_WB_()), kBaseRows);
}

TEST_F(JpkReader, MissingElementsAreReportedInReadingOrderAndTheLoadGoesOn) {
    struct Case {
        const char* name;
        QString text;
        QStringList messages;
        std::function<void(Workspace&)> check;
    };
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
             EXPECT_EQ(Rows(w.mt_WB_()), kBaseRows);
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
         [](Workspace& w) { EXPECT_EQ(w.mt_WB_().rowCount(), 0); }},
        {"two runs of rows: only the first is read",
         Replaced(Base(), QStringLiteral("</WyciagWiersz>\n  <WyciagWiersz"),
                  QStringLiteral("</WyciagWiersz>\n  <Przerwa/>\n  <WyciagWiersz")),
         {Count(1)},
         [](Workspace& w) { EXPECT_EQ(Rows(w.mt_WB_()), QStringList{kBaseRows[0]}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ws.mt_WB_().emptyTable();
        fillBefore();
        ui.messages.clear();
        EXPECT_TRUE(load(c.text));
        EXPECT_EQ(ui.texts(), c.messages);
        for (const UiMessage& m : ui.messages)
            EXPECT_NE(m.kind, UiMessage::Error) << m.text.toStdString();
        c.check(ws);
    }
}

TEST_F(JpkReader, RowChildrenAreStoredByTheirColumnsType) {
    const QString name130 = QString(130, u'N');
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
    QString text = Without(Without(Base(), QStringLiteral("WyciagWiersz")), QStringLiteral("WyciagWiersz"));
    text = Replaced(text, QStringLiteral("\n  <WyciagCtrl>"), rows);
    EXPECT_TRUE(load(text));
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("Do pola NazwaPodmiotu[128] wczytywana wartość ma długość 130 !"),
                                       Count(2)}));
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Warning);
    EXPECT_EQ(Rows(ws.mt_WB_()), (QStringList{
                                     QStringLiteral("7|1899-12-30|") + QString(128, u'N') + QStringLiteral("|-|0|12.5"),
                                     QStringLiteral("-3|2018-01-05|-|a <b> & c|-1000|0"),
                                 }));
    EXPECT_EQ(ws.mt_WB_().column(StatementTable::NazwaPodmiotu).LongestSeen, 130);
    EXPECT_EQ(ws.mt_WB_().column(StatementTable::OpisOperacji).LongestSeen, 9);
}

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
        AppendRow(w.mt_WB_(),
                  {{StatementTable::NumerWiersza, 99}, {StatementTable::OpisOperacji, QStringLiteral("stary")}});
        EXPECT_FALSE(act_LoadFromJPKExecute(w, u, file(c.text)));
        EXPECT_EQ(u.texts(), c.messages);
        EXPECT_EQ(u.messages.last().kind, UiMessage::Error);
        EXPECT_EQ(Rows(w.mt_WB_()), c.rows);
        EXPECT_EQ(HeaderValue(w, "ed_NIP"), QString::fromLatin1(c.nip));
        EXPECT_EQ(HeaderValue(w, "ed_SaldoPoczatkowe"), QString::fromLatin1(c.saldoPoczatkowe));
        EXPECT_FALSE(w.mt_WB_().controlsDisabled());
        EXPECT_EQ(w.mt_WB_().state(), StatementTable::State::Browse);
    }
}

TEST_F(JpkReader, FilesOfAnotherKindChangeNothing) {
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
        AppendRow(w.mt_WB_(), {{StatementTable::NumerWiersza, 99}});
        const QStringList header = Header(w);
        EXPECT_FALSE(act_LoadFromJPKExecute(w, u, file(c.text)));
        ASSERT_EQ(u.messages.size(), 1);
        EXPECT_EQ(u.messages[0].kind, UiMessage::Error);
        const QString message = QString::fromUtf8(c.message);
        if (message.endsWith(u'\r')) {
            EXPECT_TRUE(u.messages[0].text.startsWith(message)) << u.messages[0].text.toStdString();
            EXPECT_GT(u.messages[0].text.size(), message.size());
        } else {
            EXPECT_EQ(u.messages[0].text, message);
        }
        EXPECT_EQ(Header(w), header);
        EXPECT_EQ(w.mt_WB_().rowCount(), 1);
    }

    // An external entity is never read: the element that refers to it reads as empty.
    Workspace w;
    RecordingUi u;
    QString xxe = Replaced(Base(), QStringLiteral("<JPK "),
                           QStringLiteral("<!DOCTYPE JPK [<!ENTITY xxe SYSTEM \"file://%1\">]>\n<JPK ").arg(secret));
    xxe = Replaced(xxe, QStringLiteral("<etd:NIP>5261040828</etd:NIP>"), QStringLiteral("<etd:NIP>&xxe;</etd:NIP>"));
    act_LoadFromJPKExecute(w, u, file(xxe));
    EXPECT_EQ(HeaderValue(w, "ed_NIP"), QString());
    EXPECT_FALSE(Header(w).join(u'\n').contains(u"SEKRET"));
    EXPECT_FALSE(u.texts().join(u'\n').contains(u"SEKRET"));
    EXPECT_EQ(HeaderValue(w, "ed_KodUrzedu"), QStringLiteral("1471"));
}

TEST_F(JpkReader, AppendSettingDecidesWhetherTheTableIsEmptiedFirst) {
    const QString name = file(Base());
    EXPECT_TRUE(act_LoadFromJPKExecute(ws, ui, name));
    EXPECT_TRUE(act_LoadFromJPKExecute(ws, ui, name));
    EXPECT_EQ(ws.mt_WB_().rowCount(), 2);
    ASSERT_TRUE(ws.settings().setChecked(u"chb_wb_append_Checked", true));
    EXPECT_TRUE(act_LoadFromJPKExecute(ws, ui, name));
    EXPECT_EQ(Rows(ws.mt_WB_()), kBaseRows + kBaseRows);
    EXPECT_EQ(ui.texts(), (QStringList{Count(2), Count(2), Count(2)}));
}

TEST_F(JpkReader, TheTableSendsOneResetInsteadOfARowNotificationPerRow) {
    StatementTable& table = ws.mt_WB_();
    int inserted = 0, posted = 0, aboutToReset = 0, reset = 0;
    QObject::connect(&table, &StatementTable::rowsInserted, [&] { ++inserted; });
    QObject::connect(&table, &StatementTable::afterPost, [&] { ++posted; });
    QObject::connect(&table, &StatementTable::tableAboutToBeReset, [&] { ++aboutToReset; });
    QObject::connect(&table, &StatementTable::tableReset, [&] { ++reset; });
    EXPECT_TRUE(load(Base()));
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(aboutToReset, 1);
    EXPECT_EQ(reset, 1);
    EXPECT_FALSE(table.controlsDisabled());
}

TEST_F(JpkReader, ACancelledDialogChangesNothing) {
    fillBefore();
    const QStringList header = Header(ws);
    EXPECT_FALSE(act_LoadFromJPKExecute(ws, ui, QString()));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(Header(ws), header);
    EXPECT_EQ(ws.mt_WB_().rowCount(), 1);
}

TEST(XmlTextToAmount, ReadsDecimalNumbersWithAPointAndGivesZeroForAnythingElse) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12.50", 12.5}, {"-3", -3},   {"+7.25", 7.25}, {"1E3", 1000},   {"-1.5e-2", -0.015},
        {".5", 0.5},     {"5.", 5},    {"12,50", 0},    {"1 200.00", 0}, {"12.50 PLN", 0},
        {"", 0},         {"-", 0},     {"1e", 0},       {"0x10", 0},     {"NaN", 0},
        {"inf", 0},      {"1e999", 0}, {"٣", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XmlTextToAmount(QString::fromUtf8(c.text)), c.value);
    }
}

// ---- written, then loaded ------------------------------------------------------------------------

TEST(JpkRoundTrip, AWrittenFileLoadsBackToTheSameHeaderAndRows) {
    QTemporaryDir dir;
    Workspace written;
    RecordingUi writeUi;
    FillCompleteHeader(written);
    written.findHeader(u"ed_CelZlozenia")->setChecked(true);
    written.findHeader(u"ed_SaldoKoncowe")->setAmount(50777.416);
    StatementTable& t = written.mt_WB_();
    AppendRow(t, {{StatementTable::NumerWiersza, 7},
                  {StatementTable::DataOperacji, EncodeDate(2024, 3, 1)},
                  {StatementTable::NazwaPodmiotu, QStringLiteral("Hurtownia \"Mazur\" & Syn")},
                  {StatementTable::OpisOperacji, QStringLiteral("  Zapłata <FV 112/02/2024>  ")},
                  {StatementTable::KwotaOperacji, -12450.0},
                  {StatementTable::SaldoOperacji, 35800.125}});
    AppendRow(t, {{StatementTable::NumerWiersza, 3},
                  {StatementTable::NazwaPodmiotu, QString(128, u'Ś')},
                  {StatementTable::KwotaOperacji, 2.675}});
    AppendRow(t, {{StatementTable::DataOperacji, EncodeDate(2024, 3, 31)}, {StatementTable::SaldoOperacji, -0.004}});
    const QString name = dir.filePath(QStringLiteral("JPK_WB_zwrotny.xml"));
    SetText(written, "fn_JPK", name);
    ASSERT_EQ(act_Generuj_JPKExecute(written, writeUi).outcome, GenerateResult::Outcome::Written);

    Workspace loaded;
    RecordingUi loadUi;
    EXPECT_TRUE(act_LoadFromJPKExecute(loaded, loadUi, name));
    EXPECT_EQ(loadUi.texts(), QStringList{Count(3)});

    // The header comes back whole (fn_JPK is no header item); the balance to two decimals.
    SetText(loaded, "fn_JPK", name);
    written.findHeader(u"ed_SaldoKoncowe")->setAmount(50777.42);
    EXPECT_EQ(Header(loaded), Header(written));
    EXPECT_EQ(loaded.findHeader(u"ed_DataWytworzeniaJPK")->text(),
              written.findHeader(u"ed_DataWytworzeniaJPK")->text());
    EXPECT_EQ(loaded.findHeader(u"ed_SaldoKoncowe")->amount(), 50777.42);

    // Rows: the running numbers of the file, amounts to two decimals; the blanks of a text stay,
    // the ones around it are trimmed by the load.
    EXPECT_EQ(Rows(loaded.mt_WB_()),
              (QStringList{
                  QStringLiteral("1|2024-03-01|Hurtownia \"Mazur\" & Syn|Zapłata <FV 112/02/2024>|-12450|35800.13"),
                  QStringLiteral("2|-|") + QString(128, u'Ś') + QStringLiteral("|-|2.67|-"),
                  QStringLiteral("3|2024-03-31|-|-|-|0"),
              }));
}

TEST(JpkRoundTrip, ElementsLeftOutForEmptyInputsAreReportedOnLoadAndStayEmpty) {
    QTemporaryDir dir;
    Workspace written;
    RecordingUi writeUi;
    ClearHeader(written);
    AppendRow(written.mt_WB_(), {{StatementTable::KwotaOperacji, -5.0}});
    const QString name = dir.filePath(QStringLiteral("JPK_pusty.xml"));
    SetText(written, "fn_JPK", name);
    ASSERT_EQ(act_Generuj_JPKExecute(written, writeUi).outcome, GenerateResult::Outcome::Written);

    Workspace loaded;
    FillCompleteHeader(loaded);
    RecordingUi loadUi;
    EXPECT_TRUE(act_LoadFromJPKExecute(loaded, loadUi, name));
    EXPECT_EQ(loadUi.texts(), (QStringList{Missing("DomyslnyKodWaluty"), Missing("KodUrzedu"), Missing("NIP"),
                                           Missing("PelnaNazwa"), Missing("NumerRachunku"), Count(1)}));
    SetText(loaded, "fn_JPK", written.findHeader(u"fn_JPK")->text());
    EXPECT_EQ(Header(loaded), Header(written));
    EXPECT_EQ(Rows(loaded.mt_WB_()), QStringList{QStringLiteral("1|-|-|-|-5|-")});
}

} // namespace
