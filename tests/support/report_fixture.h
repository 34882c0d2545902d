/*
 * Builds a small JPK_WB XML file from the kTwoMonths table and, separately, the per-month figures
 * a report of it should show. Amounts are qint64 hundredths throughout: PolishAmount formats them
 * with grouped thousands and a comma, XmlAmount with a plain dot. TwoMonthJpk and TwoMonthFigures
 * each walk the table in order from kTwoMonthsOpening, so editing the table or the opening changes
 * the file and the expected figures together. WriteFile puts the bytes on disk.
 */
#pragma once
// A small JPK_WB file of two months, written from a table of operations, and the figures that its
// report must show, computed here straight from the table (not by the program's code).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace jpktest {

// A negative amount is a debit and any other a credit. The date must start with "YYYY-MM", because
// TwoMonthFigures groups operations by its first seven characters.
struct FixtureOperation {
    const char* date;
    qint64 amount; // hundredths
    const char* name;
    const char* title;
};

// Two months; a day with two operations, a credit of 0,01 less than a debit's magnitude, Polish
// letters in the texts.
inline const FixtureOperation kTwoMonths[] = {
    {"2024-02-01", -125050, "Hurtownia Łódź Sp. z o.o.", "Zapłata za FV 1/02/2024"},
    {"2024-02-05", 300000, "Żabka Polska Sp. z o.o.", "Zwrot nadpłaty"},
    {"2024-02-05", -4999, "Bank Śląski", "Opłata za prowadzenie rachunku"},
    {"2024-02-28", 12000, "Jan Kowalski", "Czynsz garażu luty"},
    {"2024-03-01", -500000, "Urząd Skarbowy w Gliwicach", "VAT-7 02/2024"},
    {"2024-03-15", 1234567, "Kowalski i Wspólnicy Sp.j.", "Zapłata za FV/2024/03/005"},
    {"2024-03-29", -1, "Bank Śląski", "Korekta odsetek"},
    {"2024-03-31", 100000, "Ewa Wiśniewska", "Zwrot zaliczki"},
};
// 10 000,00 before the first operation.
inline constexpr qint64 kTwoMonthsOpening = 1000000;

// "1 234 567,89"
inline QString PolishAmount(qint64 cents) {
    // The sign is split off so that the division and modulo below work on the magnitude: -125050
    // gives "-1 250,50".
    const bool negative = cents < 0;
    const qint64 magnitude = negative ? -cents : cents;
    QString whole = QString::number(magnitude / 100);
    // Spaces are inserted from the right, so positions still to come are not shifted: "1234567"
    // becomes "1234 567", then "1 234 567".
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u' ');
    return (negative ? QStringLiteral("-") : QString()) + whole + u',' +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// "1234567.89"
inline QByteArray XmlAmount(qint64 cents) {
    // -1 gives "-0.01": the whole part is 0, and the cents are padded to two digits.
    const bool negative = cents < 0;
    const qint64 magnitude = negative ? -cents : cents;
    return (negative ? QByteArray("-") : QByteArray()) + QByteArray::number(magnitude / 100) + '.' +
           QByteArray::number(magnitude % 100).rightJustified(2, '0');
}

// The file; with `brokenRow` (from 1) that row's SaldoOperacji is 100,00 more than it should be.
inline QByteArray TwoMonthJpk(int brokenRow = 0) {
    // Over the table, debits come to 630050 and credits to 1646567, so the closing balance is
    // 1000000 + 1646567 - 630050 = 2016517.
    qint64 balance = kTwoMonthsOpening, debits = 0, credits = 0;
    QByteArray rows;
    int number = 0;
    for (const FixtureOperation& op : kTwoMonths) {
        balance += op.amount;
        (op.amount < 0 ? debits : credits) += op.amount < 0 ? -op.amount : op.amount;
        ++number;
        rows += "  <WyciagWiersz typ=\"G\">\n    <NumerWiersza>" + QByteArray::number(number) +
                "</NumerWiersza>\n    <DataOperacji>" + QByteArray(op.date) + "</DataOperacji>\n    <NazwaPodmiotu>" +
                QByteArray(op.name) + "</NazwaPodmiotu>\n    <OpisOperacji>" + QByteArray(op.title) +
                "</OpisOperacji>\n    <KwotaOperacji>" + XmlAmount(op.amount) +
                "</KwotaOperacji>\n    <SaldoOperacji>" + XmlAmount(balance + (number == brokenRow ? 10000 : 0)) +
                "</SaldoOperacji>\n  </WyciagWiersz>\n";
    }
    // The header text is fixed. The totals, row count and final balance are appended after the
    // loop, so they always agree with the rows.
    return R"jpk(<?xml version="1.0" encoding="UTF-8"?>
<JPK xmlns:etd="http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/" xmlns="http://jpk.mf.gov.pl/wzor/2016/03/09/03092/">
  <Naglowek>
    <KodFormularza kodSystemowy="JPK_WB (1)" wersjaSchemy="1-0">JPK_WB</KodFormularza>
    <WariantFormularza>1</WariantFormularza>
    <CelZlozenia>1</CelZlozenia>
    <DataWytworzeniaJPK>2024-04-02T09:30:00</DataWytworzeniaJPK>
    <DataOd>2024-02-01</DataOd>
    <DataDo>2024-03-31</DataDo>
    <DomyslnyKodWaluty>PLN</DomyslnyKodWaluty>
    <KodUrzedu>2412</KodUrzedu>
  </Naglowek>
  <Podmiot1>
    <IdentyfikatorPodmiotu>
      <etd:NIP>5261040828</etd:NIP>
      <etd:PelnaNazwa>Zakład Ślusarski „Wiórek” s.c.</etd:PelnaNazwa>
    </IdentyfikatorPodmiotu>
    <AdresPodmiotu>
      <etd:KodKraju>PL</etd:KodKraju>
      <etd:Wojewodztwo>łódzkie</etd:Wojewodztwo>
      <etd:Powiat>Łódź</etd:Powiat>
      <etd:Gmina>Łódź</etd:Gmina>
      <etd:Ulica>Piotrkowska</etd:Ulica>
      <etd:NrDomu>104</etd:NrDomu>
      <etd:Miejscowosc>Łódź</etd:Miejscowosc>
      <etd:KodPocztowy>90-926</etd:KodPocztowy>
      <etd:Poczta>Łódź</etd:Poczta>
    </AdresPodmiotu>
  </Podmiot1>
  <NumerRachunku>PL61109010140000071219812874</NumerRachunku>
  <Salda>
    <SaldoPoczatkowe>)jpk" +
           XmlAmount(kTwoMonthsOpening) + "</SaldoPoczatkowe>\n    <SaldoKoncowe>" + XmlAmount(balance) +
           "</SaldoKoncowe>\n  </Salda>\n" + rows + "  <WyciagCtrl>\n    <LiczbaWierszy>" + QByteArray::number(number) +
           "</LiczbaWierszy>\n    <SumaObciazen>" + XmlAmount(debits) + "</SumaObciazen>\n    <SumaUznan>" +
           XmlAmount(credits) + "</SumaUznan>\n  </WyciagCtrl>\n</JPK>\n";
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // The write is skipped when the open fails. The result is true only when every byte was
    // written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One month's figures as the report shows them.
struct MonthFigures {
    QString month; // "2024-02"
    qint64 operations = 0;
    qint64 credits = 0;
    qint64 debits = 0; // positive
    qint64 opening = 0;
    qint64 closing = 0;
    // Both largest values stay 0 in a month with no operation of that kind.
    qint64 largestCredit = 0;
    qint64 largestDebit = 0; // positive
};

// The months of the table in order, each with the balance before its first operation and after its
// last one.
inline std::vector<MonthFigures> TwoMonthFigures() {
    // Months are started whenever the month text changes, so the table must stay sorted by date. A
    // month that reappeared later would get a second entry.
    std::vector<MonthFigures> months;
    qint64 balance = kTwoMonthsOpening;
    for (const FixtureOperation& op : kTwoMonths) {
        const QString month = QString::fromLatin1(op.date).left(7);
        if (months.empty() || months.back().month != month) {
            months.push_back({month});
            // February opens at 1000000 and closes at 1181951 after four operations. March then
            // opens at 1181951 and closes at 2016517.
            months.back().opening = balance;
        }
        MonthFigures& m = months.back();
        balance += op.amount;
        ++m.operations;
        if (op.amount >= 0) {
            m.credits += op.amount;
            m.largestCredit = std::max(m.largestCredit, op.amount);
        } else {
            // Subtracting the negative amount adds its magnitude, keeping debits positive.
            m.debits -= op.amount;
            m.largestDebit = std::max(m.largestDebit, -op.amount);
        }
        m.closing = balance;
    }
    return months;
}

} // namespace jpktest
