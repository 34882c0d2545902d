// The ready settings for bank CSV exports (examples/banki): each maps its example export through
// the ordinary connection tables, run with the real jpkwb-cli.
#include "test_paths.h"
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include "cli_run.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

const QString kBanks = QStringLiteral(JPKWB_SOURCE_DIR "/examples/banki/");

// One expected row of the preview JSON. Amount and balance are QJsonValue so that a row could
// expect a null cell. Every row listed here gives numbers.
struct Row {
    const char* date;
    const char* name;
    const char* description;
    QJsonValue amount;
    QJsonValue balance;
};

// One settings file, the export it reads, the header dates expected from it, and its rows in the
// order the JSON gives them, which is oldest first.
struct Preset {
    const char* settings;
    const char* export_;
    const char* dateFrom; // the header's DataOd and DataDo, when the export gives them
    const char* dateTo;
    std::vector<Row> rows;
};

} // namespace

TEST(CliBankPresets, EachExportImportsThroughItsSettings) {
    // The exports list operations newest first; they are read oldest first. PKO's labels are not
    // copied; ING's card block without an amount is left out.
    const Preset presets[] = {
        {"mbank_lista_operacji.ini",
         "mbank_lista_operacji.csv",
         "2024-03-01",
         "2024-03-31",
         {{"2024-03-01", "OPŁATA ZA PROWADZENIE RACHUNKU", "OPŁATA ZA PROWADZENIE RACHUNKU", -1.5, 1998.5},
          {"2024-03-05", "ZAKUP PRZY UŻYCIU KARTY  SKLEP PAPIERNICZY BIURO-PLUS  KRAKÓW",
           "ZAKUP PRZY UŻYCIU KARTY  SKLEP PAPIERNICZY BIURO-PLUS  KRAKÓW", -236, 1762.5},
          {"2024-03-12", "PRZELEW ZEWNĘTRZNY WYCHODZĄCY  BIURO RACHUNKOWE KOWALSKA SP. Z O.O.  FV/2024/02/118",
           "PRZELEW ZEWNĘTRZNY WYCHODZĄCY  BIURO RACHUNKOWE KOWALSKA SP. Z O.O.  FV/2024/02/118", -999, 763.5},
          {"2024-03-28", "PRZELEW ZEWNĘTRZNY PRZYCHODZĄCY  HURTOWNIA ŻÓŁW S.C.  ZAPŁATA ZA FV 12/03/2024",
           "PRZELEW ZEWNĘTRZNY PRZYCHODZĄCY  HURTOWNIA ŻÓŁW S.C.  ZAPŁATA ZA FV 12/03/2024", 15452.25, 16215.75},
          {"2024-03-29", "PRZELEW WEWNĘTRZNY PRZYCHODZĄCY  JAN PRZYKŁADOWY  ZWROT ZALICZKI",
           "PRZELEW WEWNĘTRZNY PRZYCHODZĄCY  JAN PRZYKŁADOWY  ZWROT ZALICZKI", 1000, 17215.75}}},
        {"pko_bp_ipko.ini",
         "pko_bp_ipko.csv",
         nullptr,
         nullptr,
         {{"2024-03-01", "PKO Bank Polski S.A.", "OPŁATA ZA PROWADZENIE RACHUNKU 02/2024", -12, 5577.73},
          {"2024-03-05", "SKLEP PAPIERNICZY BIURO-PLUS Miasto: GLIWICE Kraj: POLSKA", "00000012345678901234", -318.29,
           5259.44},
          {"2024-03-15", "ZAKŁAD ENERGETYCZNY PRZYKŁAD S.A.", "ENERGIA 02/2024", -1523.77, 3735.67},
          {"2024-03-28", "KOWALSKI I WSPÓLNICY SP.J.", "ZAPŁATA ZA FV/2024/03/118", 8610, 12345.67}}},
        {"ing.ini",
         "ing.csv",
         nullptr,
         nullptr,
         {{"2024-03-05", "HURTOWNIA ŻÓŁW S.C. UL. LEŚNA 5 31-234 KRAKÓW", "Zapłata za FV 12/02/2024", 2500.58, 7770.58},
          {"2024-03-10", "ING Bank Śląski S.A.", "Opłata za prowadzenie rachunku", -15, 7755.58},
          {"2024-03-20", "ZAKŁAD UBEZPIECZEŃ SPOŁECZNYCH", "Składki 02/2024", -2314, 5441.58},
          {"2024-03-29", "SPÓŁDZIELNIA MLECZARSKA ŁĄKA UL. POLNA 3 00-950 WARSZAWA", "Faktura FV/77/03/2024", 4780,
           10221.58}}},
    };
    // Each preset runs a separate process. SCOPED_TRACE puts the settings name on every failure
    // inside the loop.
    for (const Preset& p : presets) {
        SCOPED_TRACE(p.settings);
        const jpktest::CliRun run =
            jpktest::RunCli({"preview", "--json", "-c", kBanks + p.settings, kBanks + p.export_});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The load message must be the last thing on standard error, followed by a blank line. Its
        // count is the number of expected rows, for example 5 for the mBank export.
        EXPECT_TRUE(run.err.endsWith(QStringLiteral("Wczytano %1 pozycji Wyciągów\n\n").arg(p.rows.size())))
            << run.err.toStdString();
        // The message about reading the rows in reverse carries the same count. This ties the
        // reversal to every row of the export.
        EXPECT_TRUE(run.err.contains(QStringLiteral("wczytano je od najstarszej (%1)").arg(p.rows.size())))
            << run.err.toStdString();
        const QJsonObject json = run.json();
        const QJsonObject header = json.value("header").toObject();
        // When the preset gives no period, the header value is compared with a null QJsonValue
        // rather than with a date string.
        EXPECT_EQ(header.value("DataOd"), p.dateFrom ? QJsonValue(p.dateFrom) : QJsonValue());
        EXPECT_EQ(header.value("DataDo"), p.dateTo ? QJsonValue(p.dateTo) : QJsonValue());
        const QJsonArray rows = json.value("rows").toArray();
        // ASSERT leaves the whole test, not just this preset, so the indexed loop below never
        // reads past the JSON array.
        ASSERT_EQ(rows.size(), static_cast<qsizetype>(p.rows.size()));
        for (size_t k = 0; k < p.rows.size(); ++k) {
            // The trace number is 1-based, so the first row shows as 1.
            SCOPED_TRACE(k + 1);
            const QJsonObject row = rows[qsizetype(k)].toObject();
            const Row& e = p.rows[k];
            EXPECT_EQ(row.value("DataOperacji").toString(), e.date);
            // Names and descriptions hold Polish letters, so the expected text is decoded from
            // UTF-8 explicitly before comparing.
            EXPECT_EQ(row.value("NazwaPodmiotu").toString(), QString::fromUtf8(e.name));
            EXPECT_EQ(row.value("OpisOperacji").toString(), QString::fromUtf8(e.description));
            // Checks both numeric columns with the same two tests, each pairing a column name with
            // its expected value.
            for (const auto& [column, expected] :
                 {std::pair{"KwotaOperacji", e.amount}, {"SaldoOperacji", e.balance}}) {
                SCOPED_TRACE(column);
                const QJsonValue value = row.value(QLatin1String(column));
                EXPECT_EQ(value.isNull(), expected.isNull());
                // EXPECT_DOUBLE_EQ allows a few ULPs, so decimals such as 16215.75 compare equal
                // after passing through JSON.
                EXPECT_DOUBLE_EQ(value.toDouble(), expected.toDouble());
            }
        }
    }
}
