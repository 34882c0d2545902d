/*
 * Holds the JPK_WB(1) template as a fixed array of 55 ASCII lines and hands it out in two shapes:
 * a list with one entry per line, or one text joined from that list with CR LF between lines. Both
 * come from the same array, so the list and the text hold the same lines in the same order.
 */
#include "xml/jpk_template.h"

#include <QStringList>

#include <iterator>

namespace jpkwb {

namespace {

// The schema location stands alone on its line: the schema's download address is taken from the
// first line that holds noNamespaceSchemaLocation=".
const char* const kTemplateLines[] = {
    R"t(<?xml version="1.0" encoding="Windows-1250"?>)t",
    R"t(<!-- xml:31.12.2016 -->)t",
    R"t(<JPK)t",
    R"t(  xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")t",
    R"t(  xmlns:etd="http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/")t",
    R"t(  xmlns="http://jpk.mf.gov.pl/wzor/2016/03/09/03092/")t",
    R"t(  xsi:noNamespaceSchemaLocation="http://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd">)t",
    R"t(  <Naglowek>)t",
    R"t(    <KodFormularza kodSystemowy="JPK_WB (1)" wersjaSchemy="1-0">JPK_WB</KodFormularza>)t",
    R"t(    <WariantFormularza>1</WariantFormularza>)t",
    R"t(    <CelZlozenia>1</CelZlozenia>)t",
    R"t(    <DataWytworzeniaJPK/>)t",
    R"t(    <DataOd/>)t",
    R"t(    <DataDo/>)t",
    R"t(    <DomyslnyKodWaluty/>)t",
    R"t(    <KodUrzedu/>)t",
    R"t(  </Naglowek>)t",
    R"t(  <Podmiot1>)t",
    R"t(    <IdentyfikatorPodmiotu>)t",
    R"t(      <etd:NIP/>)t",
    R"t(      <etd:PelnaNazwa/>)t",
    R"t(      <etd:REGON/>)t",
    R"t(    </IdentyfikatorPodmiotu>)t",
    R"t(    <AdresPodmiotu>)t",
    R"t(      <etd:KodKraju>PL</etd:KodKraju>)t",
    R"t(      <etd:Wojewodztwo/>)t",
    R"t(      <etd:Powiat/>)t",
    R"t(      <etd:Gmina/>)t",
    R"t(      <etd:Ulica/>)t",
    R"t(      <etd:NrDomu/>)t",
    R"t(      <etd:NrLokalu/>)t",
    R"t(      <etd:Miejscowosc/>)t",
    R"t(      <etd:KodPocztowy/>)t",
    R"t(      <etd:Poczta/>)t",
    R"t(    </AdresPodmiotu>)t",
    R"t(  </Podmiot1>)t",
    R"t(  <NumerRachunku/>)t",
    R"t(  <Salda>)t",
    R"t(    <SaldoPoczatkowe/>)t",
    R"t(    <SaldoKoncowe/>)t",
    R"t(  </Salda>)t",
    R"t(  <WyciagWiersz typ="G">)t",
    R"t(    <NumerWiersza/>)t",
    R"t(    <DataOperacji/>)t",
    R"t(    <NazwaPodmiotu/>)t",
    R"t(    <OpisOperacji/>)t",
    R"t(    <KwotaOperacji/>)t",
    R"t(    <SaldoOperacji/>)t",
    R"t(  </WyciagWiersz>)t",
    R"t(  <WyciagCtrl>)t",
    R"t(    <LiczbaWierszy/>)t",
    R"t(    <SumaObciazen/>)t",
    R"t(    <SumaUznan/>)t",
    R"t(  </WyciagCtrl>)t",
    R"t(</JPK>)t",
};

} // namespace

// Builds a fresh list on each call; QString::fromLatin1 turns each byte into one character, which
// keeps the shown lines, all ASCII, unchanged.
QStringList jpkWbTemplateLines() {
    QStringList lines;
    // Reserving the array's length up front lets the 55 appends run without the list growing.
    lines.reserve(std::size(kTemplateLines));
    for (const char* line : kTemplateLines)
        lines.append(QString::fromLatin1(line));
    return lines;
}

QString jpkWbTemplate() {
    // CR LF goes only between lines, not after the last: 55 lines give 54 separators, and the text
    // ends with the closing root tag.
    return jpkWbTemplateLines().join(QLatin1String("\r\n"));
}

} // namespace jpkwb
