// The bank statement model's helpers: IBANs, amounts, running balances, balance checks, and the
// recognition of a bank file's format.
#include "test_paths.h"
#include "common/error.h"
#include "common/file_io.h"
#include "import/bank_format.h"
#include "import/bank_statement.h"

#include "bank_statement_expect.h"
#include "money_support.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace jpkwb;
using namespace jpktest;

namespace {

// Sample bank exports are found relative to the schema directory. kData holds files made for these
// tests.
const QString kSamples = QStringLiteral(JPKWB_SCHEMA_DIR "/../../samples/bank_exports/");
const QString kData = QStringLiteral(JPKWB_TEST_DATA "/import/");

// Builds a statement with only what the balance helpers look at: the number, the account and its
// derived IBAN, the optional balances dated 2024-01-01 and 2024-01-31, and one operation per
// amount with every other field left default. Passing std::nullopt for a balance models a file
// that did not state it.
BankStatement statement(const char* number, std::optional<Money> opening, std::optional<Money> closing,
                        std::initializer_list<Money> amounts, const char* account = "PL29114010810000267002001002") {
    BankStatement s;
    s.number = number;
    s.account = account;
    // The IBAN is derived, not given. A second account passed in, as in the "other account"
    // reconcile case, therefore yields its own IBAN.
    s.iban = ibanFromAccount(s.account);
    if (opening)
        s.opening = BankBalance{EncodeDate(2024, 1, 1), *opening};
    if (closing)
        s.closing = BankBalance{EncodeDate(2024, 1, 31), *closing};
    for (Money amount : amounts) {
        BankOperation op;
        op.amount = amount;
        s.operations.append(op);
    }
    return s;
}

} // namespace

// The cases show the normalisation. A 26-digit Polish number gains the "PL" prefix, a leading
// slash and spaces are dropped, and lower case is raised. A foreign IBAN is kept. Wrong check
// digits, a masked all-zero number, a fragment and an empty string all give an empty result.
TEST(BankStatement, IbanFromAccount) {
    struct Case {
        const char* account;
        const char* iban;
    } cases[] = {
        {"PL29114010810000267002001002", "PL29114010810000267002001002"},
        {"29114010810000267002001002", "PL29114010810000267002001002"}, // a Polish number (NRB)
        {"/PL29 1140 1081 0000 2670 0200 1002", "PL29114010810000267002001002"},
        {"pl29114010810000267002001002", "PL29114010810000267002001002"},
        {"DE89370400440532013000", "DE89370400440532013000"},
        {"PL29114010810000267002001003", ""}, // check digits do not hold
        {"00000000000000000000000000", ""},   // masked
        {"PL29-1140-1081", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        EXPECT_EQ(ibanFromAccount(c.account), c.iban);
    }
}

// Amounts as each format writes them, read exactly, or refused with the reason: nothing is guessed.
TEST(BankStatement, AmountsAreReadAsWrittenOrRefused) {
    // mt940 picks readMt940Amount, otherwise readCamtAmount. In every row, amount is std::nullopt
    // exactly when refusal is non-empty. Refusals are the reader's Polish messages, compared word
    // for word.
    struct Case {
        bool mt940;
        const char* text;
        const char* currency;
        std::optional<Money> amount;
        const char* refusal;
    } cases[] = {
        {true, "0,01", "PLN", 0.01_zl, ""},
        {true, "1234,56", "PLN", 1234.56_zl, ""},
        {true, "100,", "PLN", 100.0_zl, ""},
        {true, "100,5", "EUR", 100.5_zl, ""},
        {true, "1000,", "JPY", 1000.0_zl, ""},
        {true, "1,500", "KWD", 1.5_zl, ""},
        {true, "7", "PLN", std::nullopt, "brak przecinka dziesiętnego"},
        {true, "0340000000001", "PLN", std::nullopt, "brak przecinka dziesiętnego"},
        {true, "1O0,00", "PLN", std::nullopt, "znak „O” nie jest cyfrą"},
        // A point that can be nothing but the decimal separator; one that might group thousands is refused.
        {true, "12.50", "PLN", 12.5_zl, ""},
        {true, "000000000000.00", "PLN", 0.0_zl, ""},
        {true, "7.5", "EUR", 7.5_zl, ""},
        {true, "1.000", "PLN", std::nullopt, "brak przecinka dziesiętnego"},
        {true, "1.000", "KWD", std::nullopt, "brak przecinka dziesiętnego"},
        {true, "1.5", "JPY", std::nullopt, "brak przecinka dziesiętnego"},
        {true, "1.2.3", "PLN", std::nullopt, "brak przecinka dziesiętnego"},
        {true, "100.", "PLN", std::nullopt, "brak przecinka dziesiętnego"},
        {true, ".50", "PLN", std::nullopt, "brak przecinka dziesiętnego"},
        {true, "1.234,56", "PLN", std::nullopt, "znak „.” nie jest cyfrą"},
        {true, "1234567890123.45", "PLN", std::nullopt, "więcej niż 15 znaków"},
        // Zeros beyond the currency's decimals are the same amount; other digits are refused.
        {true, "18,150", "EUR", 18.15_zl, ""},
        {true, "1000,00", "JPY", 1000.0_zl, ""},
        {true, "-1,00", "PLN", std::nullopt, "znak „-” nie jest cyfrą"},
        {true, ",5", "PLN", std::nullopt, "brak cyfr przed przecinkiem"},
        {true, "1,2,3", "PLN", std::nullopt, "dwa przecinki"},
        {true, "", "PLN", std::nullopt, "brak kwoty"},
        {true, "1,005", "PLN", std::nullopt, "więcej cyfr po przecinku (3), niż ma waluta PLN (2)"},
        {true, "1,50", "JPY", std::nullopt, "więcej cyfr po przecinku (2), niż ma waluta JPY (0)"},
        {true, "1,505", "KWD", std::nullopt, "ułamek grosza, którego plik JPK_WB nie zapisuje"},
        {true, "1234567890123,45", "PLN", std::nullopt, "więcej niż 15 znaków"},
        {false, "100.00", "PLN", 100.0_zl, ""},
        {false, "100", "PLN", 100.0_zl, ""},
        {false, "2849.5", "EUR", 2849.5_zl, ""},
        {false, "9999999999999999.99", "PLN", 9999999999999999.99_zl, ""},
        {false, "0009999999999999999.99", "PLN", 9999999999999999.99_zl, ""},
        {false, "99999999999999999999.99", "PLN", std::nullopt, "więcej niż 16 cyfr przed kropką"},
        {false, "100.005", "PLN", std::nullopt, "więcej cyfr po przecinku (3), niż ma waluta PLN (2)"},
        {false, "18.150", "EUR", 18.15_zl, ""},
        {false, "18.1500000", "PLN", 18.15_zl, ""},
        {false, "18.1501", "PLN", std::nullopt, "więcej cyfr po przecinku (4), niż ma waluta PLN (2)"},
        {false, "12,50", "PLN", std::nullopt, "nie jest liczbą nieujemną"},
        {false, "-1", "PLN", std::nullopt, "nie jest liczbą nieujemną"},
        {false, "1E3", "PLN", std::nullopt, "nie jest liczbą nieujemną"},
        {false, "", "PLN", std::nullopt, "nie jest liczbą nieujemną"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Currency codes are plain ASCII, so Latin-1 decoding is enough. The currency decides how
        // many decimals are allowed: "1,50" is refused for JPY (0) but "1,500" is read for KWD.
        const QString currency = QString::fromLatin1(c.currency);
        const BankAmount read =
            c.mt940 ? readMt940Amount(text(c.text), currency) : readCamtAmount(text(c.text), currency);
        // Both members are checked, so a refused amount must also carry no value, and a read one
        // no refusal.
        EXPECT_EQ(read.value, c.amount);
        EXPECT_EQ(read.refusal, text(c.refusal));
    }
}

// Per the cases, a stated balance is returned as stated even when it does not add up, and only a
// missing one is derived. With only the closing 70.00 and operations -30.50 and 0.50 (sum -30.00),
// the opening is 70.00 - (-30.00) = 100.00. Running balances always start from the opening, and
// from 0 when neither balance is stated: 5.00, then 5.00 - 7.00 = -2.00.
TEST(BankStatement, RunningBalancesFromTheOpeningBalance) {
    struct Case {
        const char* name;
        BankStatement statement;
        std::optional<Money> opening;
        std::optional<Money> closing;
        // The expected balance after each operation, in operation order. It has as many entries as
        // the statement has operations.
        QList<Money> running;
    } cases[] = {
        {"both stated",
         statement("1", 100.0_zl, 140.0_zl, {-30.5_zl, 0.5_zl, 70.0_zl}),
         100.0_zl,
         140.0_zl,
         {69.5_zl, 70.0_zl, 140.0_zl}},
        {"both stated, not adding up", statement("1", 100.0_zl, 7.0_zl, {-30.5_zl}), 100.0_zl, 7.0_zl, {69.5_zl}},
        {"only the opening",
         statement("1", 100.0_zl, std::nullopt, {-30.5_zl, 0.5_zl}),
         100.0_zl,
         70.0_zl,
         {69.5_zl, 70.0_zl}},
        {"only the closing",
         statement("1", std::nullopt, 70.0_zl, {-30.5_zl, 0.5_zl}),
         100.0_zl,
         70.0_zl,
         {69.5_zl, 70.0_zl}},
        {"neither: from 0",
         statement("1", std::nullopt, std::nullopt, {5.0_zl, -7.0_zl}),
         std::nullopt,
         std::nullopt,
         {5.0_zl, -2.0_zl}},
        {"no operation", statement("1", 1.0_zl, 1.0_zl, {}), 1.0_zl, 1.0_zl, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openingBalanceOf(c.statement), c.opening);
        EXPECT_EQ(closingBalanceOf(c.statement), c.closing);
        EXPECT_EQ(runningBalances(c.statement), c.running);
    }
    // A hundred thousand operations of one grosz add up exactly.
    BankStatement many = statement("1", 0.0_zl, std::nullopt, {});
    // 100,000 operations of 0.01 sum to 1,000.00. Passing 5.00 as the start, instead of the
    // statement's opening of 0.00, gives 1,005.00, and exact equality shows no rounding drift.
    many.operations.resize(100'000);
    for (BankOperation& op : many.operations)
        op.amount = 0.01_zl;
    EXPECT_EQ(runningBalances(many, 5.0_zl).last(), 1005.0_zl);
}

// Each case lists the Polish warnings expected, in order, and an empty list means the statements
// reconcile. For "closing does not follow", 0.46 + 45.00 + 44.00 = 89.46, not 860.17. For "debits"
// the statement has no number and is named by its position, 1. Amounts are written with a space
// between thousands and a decimal comma. A statement missing either balance gives no warning.
TEST(BankStatement, ReconcileStatements) {
    struct Case {
        const char* name;
        QList<BankStatement> statements;
        // Expected messages in the order reconcileStatements reports them: first each statement's
        // own sum, then each adjacent pair's chaining and account.
        QStringList warnings;
    } cases[] = {
        {"adds up and chains",
         {statement("1/1", 0.40_zl, 0.43_zl, {0.01_zl, 0.01_zl, 0.01_zl}),
          statement("2/1", 0.43_zl, 0.0_zl, {-0.43_zl})},
         {}},
        {"no operation", {statement("1", 10.0_zl, 10.0_zl, {})}, {}},
        {"closing does not follow",
         {statement("3/1", 0.46_zl, 860.17_zl, {45.0_zl, 44.0_zl})},
         {"Wyciąg 3/1: saldo końcowe 860,17 nie wynika z salda początkowego 0,46 i sumy operacji 89,00 (0,46 + 89,00 "
          "= 89,46)"}},
        {"debits",
         {statement("", 1000.0_zl, 0.0_zl, {-1500.0_zl})},
         {"Wyciąg 1: saldo końcowe 0,00 nie wynika z salda początkowego 1 000,00 i sumy operacji -1 500,00 (1 000,00 - "
          "1 500,00 = -500,00)"}},
        {"does not chain",
         {statement("1", 0.0_zl, 10.0_zl, {10.0_zl}), statement("2", 12.0_zl, 12.0_zl, {})},
         {"Wyciągi 1 i 2 nie łączą się: saldo końcowe 10,00 wyciągu 1 różni się od salda początkowego 12,00 wyciągu "
          "2"}},
        {"other account",
         {statement("1", 0.0_zl, 10.0_zl, {10.0_zl}),
          statement("2", 5.0_zl, 5.0_zl, {}, "PL61109010140000071219812874")},
         {"Wyciągi 1 i 2 dotyczą różnych rachunków: PL29114010810000267002001002 i PL61109010140000071219812874"}},
        {"no closing balance to check", {statement("1", 0.0_zl, std::nullopt, {10.0_zl})}, {}},
        {"no opening balance to check", {statement("1", std::nullopt, 3.0_zl, {10.0_zl})}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList expected;
        for (const QString& w : c.warnings)
            expected << w;
        // Compared as whole lists, so an extra or reordered warning fails as well as a wrong one.
        EXPECT_EQ(reconcileStatements(c.statements), expected);
    }
}

// The UTF-16 case puts the FF FE byte order mark before the QString's raw UTF-16 code units.
// Detection therefore has to see through both the mark and the two-byte encoding to find the
// camt.053 namespace.
TEST(BankFormat, RecognisedFromTheContent) {
    const QString root = "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.04\">";
    // size() counts UTF-16 code units, so twice that is the byte length of the raw buffer returned
    // by utf16().
    const QByteArray utf16 =
        QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(root.utf16()), root.size() * 2);
    // Besides whole sample files, the cases cover a UTF-8 byte order mark with blank lines before
    // ":20:", and a SWIFT block header whose "{2:O940" or "{2:O942" selects MT940 or MT942.
    // camt.052, a JPK file, CSV and empty input are all Unknown.
    struct Case {
        const char* name;
        QByteArray bytes;
        BankFileFormat format;
    } cases[] = {
        {"mBank MT940", ReadWholeFile(kSamples + "mBank__mt940.sta"), BankFileFormat::Mt940},
        {"mBank MT942", ReadWholeFile(kSamples + "mBank__mt942.sta"), BankFileFormat::Mt942},
        {"camt.053.001.02", ReadWholeFile(kData + "camt053_v02.xml"), BankFileFormat::Camt053},
        {"camt.053.001.08", ReadWholeFile(kData + "camt053_v08.xml"), BankFileFormat::Camt053},
        {"byte order mark, blank lines", "\xEF\xBB\xBF\r\n\r\n:20:X\r\n", BankFileFormat::Mt940},
        {"SWIFT header", "{1:F01BREXPLPWAXXX0000000000}{2:O9401200}{4:\r\n:20:X", BankFileFormat::Mt940},
        {"SWIFT header of MT942", "{1:F01BREXPLPWAXXX0000000000}{2:O9421200}{4:\r\n:20:X", BankFileFormat::Mt942},
        {"UTF-16 camt", utf16, BankFileFormat::Camt053},
        {"camt.052", "<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.02\"/>",
         BankFileFormat::Unknown},
        {"a JPK file", ReadWholeFile(JPKWB_TEST_DATA "/validation/jpk_wb_written.xml"), BankFileFormat::Unknown},
        {"CSV", "#Data operacji;#Opis operacji;\n", BankFileFormat::Unknown},
        {"empty", "", BankFileFormat::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectBankFileFormat(c.bytes), c.format);
    }
}

TEST(BankFormat, ReadBankFileByItsFormat) {
    // The MT940 sample yields one statement and the camt.053 v06 file two. The encoding argument
    // is passed to both calls.
    EXPECT_EQ(readBankFile(ReadWholeFile(kSamples + "mBank__mt940.sta"), TextEncoding::Windows1250).size(), 1);
    EXPECT_EQ(readBankFile(ReadWholeFile(kData + "camt053_v06.xml"), TextEncoding::Windows1250).size(), 2);
    // ADD_FAILURE marks the test failed if readBankFile returns instead of throwing. The catch
    // then checks the exact refusal, which lists the MT940 fields looked for.
    try {
        readBankFile("#Data operacji;#Opis operacji;\n", TextEncoding::Utf8);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), text("Nie rozpoznano formatu wyciągu bankowego: plik nie jest wyciągiem MT940 (pola "
                                    ":20:, :25:, :60F:, :61:, :62F:) ani wyciągiem XML camt.053"));
    }
    try {
        // MT942 is recognised as a format but refused when read. Only the start of the message is
        // fixed, and e.what() is printed on failure.
        readBankFile(ReadWholeFile(kSamples + "mBank__mt942.sta"), TextEncoding::Windows1250);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(text("Plik jest raportem śródokresowym MT942"))) << e.what();
    }
}
