/*
 * Writes a JPK_WB file in two passes over the same deterministic amounts. The first pass only adds
 * up the closing balance and the debit and credit totals, because the closing balance sits in the
 * header, which is written before any row. The second pass repeats the running balance while
 * writing each row, buffering rows in a chunk of about 1 MiB between writes. `AmountOfRow` must
 * give the same value for a given row number in both passes, or the balances and the control
 * totals would not agree.
 */
#pragma once
// A valid JPK_WB(1) file of N statement rows for the benchmarks, written straight as text: the
// schema accepts it and the content checks find nothing in it (the dates run through the year in
// order, each row of a day is a different operation, the balances and totals add up).
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

namespace jpkbench {

// The only "%s" in the text is replaced with the closing balance by `QByteArray::replace`, not by
// printf. The opening balance of 1000000.00 matches the 100000000 cents that `WriteJpkFile` starts
// from.
inline const char kHead[] = R"jpk(<?xml version="1.0" encoding="UTF-8"?>
<!-- xml:31.12.2016 -->
<JPK xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:etd="http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/" xmlns="http://jpk.mf.gov.pl/wzor/2016/03/09/03092/" xsi:noNamespaceSchemaLocation="http://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd">
  <Naglowek>
    <KodFormularza kodSystemowy="JPK_WB (1)" wersjaSchemy="1-0">JPK_WB</KodFormularza>
    <WariantFormularza>1</WariantFormularza>
    <CelZlozenia>1</CelZlozenia>
    <DataWytworzeniaJPK>2019-01-05T14:07:09</DataWytworzeniaJPK>
    <DataOd>2018-01-01</DataOd>
    <DataDo>2018-12-31</DataDo>
    <DomyslnyKodWaluty>PLN</DomyslnyKodWaluty>
    <KodUrzedu>1471</KodUrzedu>
  </Naglowek>
  <Podmiot1>
    <IdentyfikatorPodmiotu>
      <etd:NIP>5261040828</etd:NIP>
      <etd:PelnaNazwa>Przedsiębiorstwo Przykładowe Sp. z o.o.</etd:PelnaNazwa>
    </IdentyfikatorPodmiotu>
    <AdresPodmiotu>
      <etd:KodKraju>PL</etd:KodKraju>
      <etd:Wojewodztwo>mazowieckie</etd:Wojewodztwo>
      <etd:Powiat>Warszawa</etd:Powiat>
      <etd:Gmina>Warszawa</etd:Gmina>
      <etd:Ulica>Świętokrzyska</etd:Ulica>
      <etd:NrDomu>12</etd:NrDomu>
      <etd:Miejscowosc>Warszawa</etd:Miejscowosc>
      <etd:KodPocztowy>00-916</etd:KodPocztowy>
      <etd:Poczta>Warszawa</etd:Poczta>
    </AdresPodmiotu>
  </Podmiot1>
  <NumerRachunku>PL61109010140000071219812874</NumerRachunku>
  <Salda>
    <SaldoPoczatkowe>1000000.00</SaldoPoczatkowe>
    <SaldoKoncowe>%s</SaldoKoncowe>
  </Salda>
)jpk";

// Takes the sign off before splitting into whole and hundredths, so -4550 gives "-45.50" and not
// "-45.-50".
inline QByteArray Amount(long long cents) {
    const char* sign = cents < 0 ? "-" : "";
    const long long a = cents < 0 ? -cents : cents;
    char text[40];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", sign, a / 100, a % 100);
    return text;
}

// Every third row is a credit of 123.45 to 133.44, and every other row is a debit of 45.50 to
// 53.26. For example, i=3 gives 12348, which is 123.48, and i=1 gives -4551, which is -45.51.
inline long long AmountOfRow(long i) {
    return (i % 3 == 0) ? 12345 + i % 1000 : -(4550 + i % 777);
}

inline bool WriteJpkFile(const QString& path, long rows) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Amounts are in cents. The debit and credit totals add magnitudes, so both are non-negative,
    // as the control block expects.
    long long balance = 100000000, debits = 0, credits = 0;
    for (long i = 1; i <= rows; ++i) {
        const long long amount = AmountOfRow(i);
        balance += amount;
        (amount < 0 ? debits : credits) += amount < 0 ? -amount : amount;
    }
    // The header goes out first, with the closing balance that was just computed.
    file.write(QByteArray(kHead).replace("%s", Amount(balance)));
    // Starts again from the opening balance, so each row's SaldoOperacji is the running balance
    // after that row.
    balance = 100000000;
    QByteArray chunk;
    chunk.reserve(1 << 20);
    char row[1024];
    for (long i = 1; i <= rows; ++i) {
        const long long amount = AmountOfRow(i);
        balance += amount;
        // Spreads the rows evenly over the year. With rows=730, rows 1 and 2 fall on day 0 and row
        // 3 on day 1. With rows=10, row 10 falls on day 328.
        const long dayOfYear = (i - 1) * 365 / rows; // 0..364, in order
        static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        int month = 0;
        long day = dayOfYear;
        // Subtracts the lengths of the months of 2018, which is not a leap year. For example, day
        // 59 goes 59→28→0 with month=2, which is printed as 2018-03-01.
        while (day >= kMonthDays[month])
            day -= kMonthDays[month++];
        const int n =
            std::snprintf(row, sizeof row,
                          "  <WyciagWiersz typ=\"G\">\n"
                          "    <NumerWiersza>%ld</NumerWiersza>\n"
                          "    <DataOperacji>2018-%02d-%02ld</DataOperacji>\n"
                          "    <NazwaPodmiotu>Kontrahent numer %ld</NazwaPodmiotu>\n"
                          "    <OpisOperacji>Zapłata za fakturę FV/%ld/2018</OpisOperacji>\n"
                          "    <KwotaOperacji>%s</KwotaOperacji>\n"
                          "    <SaldoOperacji>%s</SaldoOperacji>\n"
                          "  </WyciagWiersz>\n",
                          i, month + 1, day + 1, i % 5000, i, Amount(amount).constData(), Amount(balance).constData());
        chunk.append(row, n);
        // Flushes once the chunk is within 1024 bytes of 1 MiB. Because a row never exceeds the
        // 1024-byte row buffer, the chunk never outgrows its reserved size.
        if (chunk.size() > (1 << 20) - 1024) {
            file.write(chunk);
            chunk.clear();
        }
    }
    // The control block gives the row count and the debit and credit totals from the first pass.
    chunk += "  <WyciagCtrl>\n    <LiczbaWierszy>" + QByteArray::number(static_cast<qlonglong>(rows)) +
             "</LiczbaWierszy>\n    <SumaObciazen>" + Amount(debits) + "</SumaObciazen>\n    <SumaUznan>" +
             Amount(credits) + "</SumaUznan>\n  </WyciagCtrl>\n</JPK>\n";
    file.write(chunk);
    // Failing to open returns false at once. Otherwise, the result depends only on whether any
    // write recorded an error.
    return file.error() == QFileDevice::NoError;
}

} // namespace jpkbench
