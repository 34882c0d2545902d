// The bank export presets: each small export below, written here in the layout of one bank's
// internet banking, is imported on a fresh start (no settings, no tables) and must give every
// operation as the file states it, oldest first, in a JPK file that the schema accepts and whose
// balances the content checks find in order.
#include "test_paths.h"
#include "app/actions.h"
#include "app/bank_presets.h"
#include "app/workspace.h"
#include "common/error.h"
#include "common/recording_ui.h"
#include "statement/statement_row.h"

#include "../jpk/jpk_file_support.h"
#include "money_support.h"
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

using namespace jpkwb;
using namespace jpktest;

namespace {

// Folder of the sample exports; each Export's file name is appended to it directly, so the
// trailing slash is what separates folder and file.
const QString kData = QStringLiteral(JPKWB_TEST_DATA "/banki/");
// NaN never compares equal to anything, so the test asks std::isnan and, for these operations,
// checks only that the imported row has some balance, not its value.
constexpr double kComputed = NAN; // the export gives no balance: the import works it out

// One operation as the bank's file states it, in the order the columns of the imported table are
// compared.
struct Operation {
    // Kept apart so that EncodeDate builds the value the date column must hold, e.g. 2024, 3, 5
    // for the fifth of March 2024.
    int year, month, day;
    // Signed in złoty: negative for money leaving the account, e.g. -12.00 for a fee; it passes
    // through Zl before comparison, like the row's own amount.
    double amount;
    // UTF-8 text compared exactly with the counterparty column, so doubled spaces, commas, quotes
    // and the no-break space must stay as the file gives them.
    const char* name;
    // UTF-8 text compared exactly with the description column; a line break inside a quoted field
    // stays in it as "\r\n".
    const char* title;
    // Balance after this operation, chained through the list, e.g. 5677.73 - 318.29 = 5359.44 in
    // the PKO five-column export; kComputed where the file gives none.
    double balance;
};

// One sample export: where it lies and which single preset must recognise it and how its rows must
// come out.
struct Export {
    const char* file;
    // Preset name in UTF-8, which must appear after "Rozpoznano eksport: " in the import's
    // messages and be the only preset name that matches the file.
    const char* preset;
    // Table row i is compared with operations[i], so the list must have the table's length and
    // order.
    std::vector<Operation> operations; // oldest first
};

// Each file read by eye, not by the program: the operations as the bank wrote them.
const Export kExports[] = {
    {"pko_5_kolumn.csv",
     "PKO BP — historia rachunku",
     {{2024, 3, 1, -12.00, "PKO Bank Polski S.A.", "OPŁATA ZA PROWADZENIE RACHUNKU 02/2024", 5677.73},
      {2024, 3, 5, -318.29, "SKLEP PAPIERNICZY BIURO-PLUS Miasto: GLIWICE Kraj: POLSKA", "00000012345678901234",
       5359.44},
      {2024, 3, 15, -100.00, "JAN NOWAK", "ZWROT ZA OBIAD", 5259.44},
      {2024, 3, 15, -1523.77, "ZAKŁAD ENERGETYCZNY S.A.", "ENERGIA 02/2024", 3735.67},
      {2024, 3, 28, 8610.00, "KOWALSKI I WSPÓLNICY SP.J.", "ZAPŁATA ZA FV/2024/03/118", 12345.67}}},
    {"pko_4_kolumny.csv",
     "PKO BP — historia rachunku",
     {{2024, 5, 10, -49.50, "https://www.uber.com", "Uber BV", 450.50},
      {2024, 5, 20, 2000.00, "ALFA SP. Z O.O.", "FV 5/2024", 2450.50}}},
    {"pko_6_kolumn.csv",
     "PKO BP — historia rachunku",
     {{2024, 6, 1, 1000.00, "JAN KOWALSKI", "WPŁATA WŁASNA", 1000.00},
      {2024, 6, 3, -300.00, "BIURO RACHUNKOWE", "USŁUGI 05/2024", 700.00}}},
    {"ing_z_saldem.csv",
     "ING Bank Śląski — lista transakcji",
     {{2024, 3, 5, 2500.58, "HURTOWNIA ŻÓŁW S.C.", "Zapłata za FV 12/02/2024", 5456.58},
      {2024, 3, 10, -15.00, "ING Bank Śląski S.A.", "Opłata za prowadzenie rachunku", 5441.58},
      {2024, 3, 29, 4780.00, "SPÓŁDZIELNIA MLECZARSKA ŁĄKA", "Faktura FV/77/03/2024", 10221.58}}},
    {"ing_bez_salda.csv",
     "ING Bank Śląski — lista transakcji",
     {{2024, 4, 2, -800.00, "URZĄD SKARBOWY", "VAT 03/2024", kComputed},
      {2024, 4, 12, 1200.00, "FIRMA; \"BETA\" SP. Z O.O.", "Zapłata; FV 3/2024", kComputed}}},
    {"mbank_lista_z_saldem.csv",
     "mBank — lista operacji",
     {{2024, 3, 1, -1.50, "OPŁATA ZA PROWADZENIE RACHUNKU", "OPŁATA ZA PROWADZENIE RACHUNKU", 2762.50},
      {2024, 3, 12, -999.00, "PRZELEW WYCHODZĄCY  BIURO RACHUNKOWE  FV/2024/02/118",
       "PRZELEW WYCHODZĄCY  BIURO RACHUNKOWE  FV/2024/02/118", 1763.50},
      {2024, 3, 29, 1000.00, "PRZELEW PRZYCHODZĄCY  JAN PRZYKŁADOWY  ZWROT ZALICZKI",
       "PRZELEW PRZYCHODZĄCY  JAN PRZYKŁADOWY  ZWROT ZALICZKI", 2763.50}}},
    {"mbank_lista_bez_salda.csv",
     "mBank — lista operacji",
     {{2024, 4, 2, 5000.00, "PRZELEW PRZYCHODZĄCY  PRACODAWCA SA  WYNAGRODZENIE",
       "PRZELEW PRZYCHODZĄCY  PRACODAWCA SA  WYNAGRODZENIE", kComputed},
      {2024, 4, 20, -45.99, "ZAKUP PRZY UŻYCIU KARTY  SKLEP ABC", "ZAKUP PRZY UŻYCIU KARTY  SKLEP ABC", kComputed}}},
    {"mbank_zestawienie.csv",
     "mBank — elektroniczne zestawienie operacji",
     {{2024, 5, 2, -7.00, "mBank S.A.", "OPŁATA ZA KARTĘ", 800.00},
      {2024, 5, 13, -50.00, "mBank S.A.", "SKLEP ŻABKA", 750.00},
      {2024, 5, 30, 2500.00, "KLIENT SP. Z O.O.  UL. POLNA 1", "ZAPŁATA ZA\r\nFV 7/2024", 3250.00}}},
    {"pekao.csv",
     "Bank Pekao — lista operacji",
     {{2024, 2, 1, 2000.00, "Kontrahent SA", "FV 1/2024", kComputed},
      {2024, 2, 5, -120.50, "Sklep Internetowy", "Zamówienie 77", kComputed}}},
    {"santander.csv",
     "Santander Bank Polska — historia rachunku",
     {{2024, 2, 5, -500.00, "Santander Bank Polska S.A.", "Opłata za prowadzenie rachunku", 500.00},
      {2024, 2, 10, 1500.00, "Klient SA", "FV 1/2024", 2000.00},
      {2024, 2, 20, -210.00, "Hurtownia, Ząbki", "Zapłata za FV 2/2024", 1790.00}}},
    {"alior.csv",
     "Alior Bank — historia transakcji",
     {{2026, 1, 2, 7500.00, "Pracodawca ABC", "Wynagrodzenie za grudzień", kComputed},
      {2026, 1, 3, -1000.00, "Dostawca Sp. z o.o.", "Zapłata FV 9/2025", kComputed},
      {2026, 1, 8, -20.50, "Alior Bank S.A.", "ZABKA ZD382 K.1 WARSZAWA PL", kComputed}}},
    {"citi.csv",
     "Citi Handlowy — historia rachunku",
     {{2019, 10, 28, -10.00, "Play", "PRZELEW DOŁADOWANIE KOMÓRKI", 157.87},
      {2019, 10, 30, 9839.29, "Employer", "PRZELEW ZEWNETRZNY WPLATA", 9997.16}}},
    {"velobank.csv",
     "VeloBank — historia rachunku",
     {{2019, 10, 28, -10.00, "Operacja kartą na kwotę 10,00 PLN w Play, GDANSK, PL",
       "Operacja kartą na kwotę 10,00 PLN w Play, GDANSK, PL", 1574.59},
      {2019, 10, 30, 9839.29, "Employer", "Employer", 11413.88}}},
    {"millennium.csv", // obciążenia and uznania in two columns, the name joined to its address by a no-break space
     "Bank Millennium — historia transakcji",
     {{2024, 4, 2, -9.00, "Bank Millennium SA", "OPŁATA ZA PROWADZENIE RACHUNKU 03/2024", 1991.00},
      {2024, 4, 5, -250.49, "STACJA PALIW ORLEN, KRAKOW", "STACJA PALIW ORLEN, KRAKOW", 1740.51},
      {2024, 4, 15, 3000.00, "KLIENT SP. Z O.O.\xc2\xa0UL. DŁUGA 5 KRAKÓW", "FV 4/2024", 4740.51},
      {2024, 4, 15, -1200.00, "URZĄD SKARBOWY", "VAT-7 03/2024", 3540.51}}},
    {"bnp_paribas.csv", // the counterparty is the sender of incoming transfers and the recipient of the rest
     "BNP Paribas — historia transakcji",
     {{2024, 5, 6, 4500.00, "HURTOWNIA ŻÓŁW SP. Z O.O.", "FV 12/05/2024", kComputed},
      {2024, 5, 10, -86.40, "SKLEP BUDOWLANY KRAKÓW", "Transakcja kartą", kComputed},
      {2024, 5, 20, -1500.00, "ZAKŁAD UBEZPIECZEŃ SPOŁECZNYCH", "SKŁADKI 04/2024", kComputed},
      {2024, 5, 31, -15.00, "BNP Paribas Bank Polska S.A.", "Opłata za prowadzenie rachunku", kComputed}}},
    {"credit_agricole.csv", // Windows-1250, amounts with a space between thousands
     "Credit Agricole — historia operacji",
     {{2024, 6, 3, -10.00, "Credit Agricole Bank Polska S.A.", "OPŁATA", 990.00},
      {2024, 6, 12, -340.00, "URZĄD SKARBOWY", "PIT-4R 05/2024", 650.00},
      {2024, 6, 28, 2460.00, "SPÓŁDZIELNIA ŁĄKA", "ZAPŁATA FV 6/2024", 3110.00}}},
    {"revolut.csv",
     "Revolut — wyciąg z rachunku",
     {{2024, 1, 10, 100.00, "Top-up by card", "Top-up by card", 100.00},
      {2024, 1, 13, -12.50, "Cafe Nero", "Cafe Nero", 87.50}}},
};

// Texts of the findings whose rule starts with "saldo", such as "saldo-ciaglosc"; an empty list
// means the balance checks found nothing, whatever other rules report.
QStringList BalanceFindings(const std::vector<Finding>& findings) {
    QStringList out;
    for (const Finding& f : findings)
        if (f.rule.startsWith(QLatin1String("saldo")))
            out << f.text;
    return out;
}

} // namespace

// Each export gets a new Workspace and RecordingUi, so no settings, tables or messages carry over
// from the file before it; only the temporary folder is shared.
TEST(BankPresets, EachExportImportsWithoutSettingsOldestFirstAndChecksClean) {
    // Holds the generated JPK files of all exports and is removed with them when the test ends.
    QTemporaryDir dir;
    for (const Export& e : kExports) {
        // Names the export in every failure, since one test walks all of them.
        SCOPED_TRACE(e.file);
        Workspace ws;
        RecordingUi ui;
        FillCompleteHeader(ws); // the company's data, which no export changes
        // Read before the import so that the NIP can be shown unchanged after it.
        const QString nip = ws.header().text(HeaderItem::Nip);
        // An ASSERT failure returns from the whole test, so the exports after a failing one are
        // not tried; the ui texts joined by "|" tell what the import said.
        ASSERT_EQ(importCommonFile(ws, ui, kData + QString::fromLatin1(e.file)), ImportEnd::Done)
            << ui.texts().join(u'|').toStdString();
        // Recognition is checked by the message text, so the preset name must match the ui's
        // wording exactly.
        EXPECT_TRUE(ui.texts().contains(QStringLiteral("Rozpoznano eksport: ") + QString::fromUtf8(e.preset)))
            << ui.texts().join(u'|').toStdString();
        EXPECT_EQ(ws.header().text(HeaderItem::Nip), nip);
        // Nothing may be recorded in losses by the import of any of these files.
        EXPECT_TRUE(ws.losses().isEmpty());

        // Asserted before the loop because operations is indexed by the table's row position.
        ASSERT_EQ(ws.statementRows().rowCount(), static_cast<int>(e.operations.size()));
        for (int i = 0; i < ws.statementRows().rowCount(); ++i) {
            // Gives the 1-based position of the operation in failures.
            SCOPED_TRACE(i + 1);
            const StatementRow& row = ws.statementRows().row(i);
            const Operation& op = e.operations[static_cast<size_t>(i)];
            EXPECT_EQ(row.number(kOperationDateColumn), EncodeDate(op.year, op.month, op.day));
            EXPECT_EQ(row.amount(kAmountColumn), Zl(op.amount));
            EXPECT_EQ(row.text(kCounterpartyColumn), QString::fromUtf8(op.name));
            EXPECT_EQ(row.text(kDescriptionColumn), QString::fromUtf8(op.title));
            // Every row needs a balance, whether the file gave one or the import computed it.
            ASSERT_FALSE(row.isNull(kBalanceColumn));
            // Only stated balances are compared; computed ones are left to the balance findings
            // after generation.
            if (!std::isnan(op.balance)) {
                EXPECT_EQ(row.amount(kBalanceColumn), Zl(op.balance));
            }
        }

        // E.g. "pko_5_kolumn.csv.xml" in the temporary folder, so each export writes a file of its
        // own.
        const QString file = dir.filePath(QString::fromLatin1(e.file) + QStringLiteral(".xml"));
        SetFileName(ws, file);
        // Makes generateJpk check the written file against the schema and run the content checks,
        // which fill outcome.valid and outcome.checks.
        ws.settings().setChecked(Setting::VerifyAfterGenerate, true);
        // Any question asked during generation is answered Yes.
        ui.answerYes = true;
        const GenerateOutcome outcome = generateJpk(ws, ui, true);
        ASSERT_EQ(outcome.kind, GenerateOutcome::Kind::Written) << ui.texts().join(u'|').toStdString();
        // valid is optional, so comparing with optional(true) fails both for an invalid file and
        // for a file that was not verified.
        EXPECT_EQ(outcome.valid, std::optional<bool>(true)) << ui.texts().join(u'|').toStdString();
        ASSERT_TRUE(outcome.checks.has_value());
        // Only balance rules are required clean here; findings of other rules do not fail the
        // test.
        EXPECT_EQ(BalanceFindings(outcome.checks->result.findings), QStringList());
    }
}

// Two parts: each preset resource must read without an exception, and each sample export must be
// recognised by its own preset and by no other.
TEST(BankPresets, EveryPresetFileReadsAndRecognisesOnlyItsOwnExports) {
    // A Qt resource path, so the presets come from the files built into the program, not from the
    // test data folder.
    const QDir folder(QStringLiteral(":/banki"));
    const QStringList files = folder.entryList({QStringLiteral("*.ini")}, QDir::Files);
    // Guards against the loop passing with nothing to read when the resources are absent.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The name is passed along with the content, so a failing file can be told by name.
        EXPECT_NO_THROW(readBankPreset(file.readAll(), name));
    }
    // Equal counts between the .ini resources and bankPresets() show that none was dropped.
    EXPECT_EQ(bankPresets().size(), files.size()); // none left out for not reading
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.file);
        // The first 60 lines of the export, the sample presetMatches is given here.
        const QStringList lines = firstLinesOf(kData + QString::fromLatin1(e.file), 60);
        QStringList matching;
        // Every preset is tried against every export, collecting each name that matches.
        for (const BankPreset& preset : bankPresets())
            if (presetMatches(preset, lines))
                matching << preset.name;
        // An overlap between presets or no match at all both fail, with the matching names shown.
        EXPECT_EQ(matching, QStringList{QString::fromUtf8(e.preset)});
    }
}
