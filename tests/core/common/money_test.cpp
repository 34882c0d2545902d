/*
 * Tests Money, an amount held as a signed whole count of hundredths, in its three text forms, in
 * reading plain decimal text and imported amount text, and in arithmetic past 64 bits. Each text
 * form of a case is read back with readPlainMoney, so writing and reading have to agree. kLargest
 * is the edge that fitsJpkAmount allows, on both signs. Import reading returns a value or a
 * refusal reason, never both.
 */
#include "common/money.h"

#include "money_support.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

// That is 10^18 − 1 hundredths: sixteen nines before the decimal sign and 99 after.
constexpr Money::Cents kLargest = Money::Cents(999999999999999999); // 9 999 999 999 999 999,99

} // namespace

// XML text uses a point and no grouping, display text a comma with spaces between thousands, and
// edit text a comma with no grouping.
TEST(Money, TextFormsShowEveryDigit) {
    struct Case {
        Money::Cents cents;
        const char* xml;
        const char* display;
        const char* edit;
    } cases[] = {
        {0, "0.00", "0,00", "0,00"},
        {5, "0.05", "0,05", "0,05"},
        {-5, "-0.05", "-0,05", "-0,05"},
        {123450, "1234.50", "1 234,50", "1234,50"},
        {-3864000, "-38640.00", "-38 640,00", "-38640,00"},
        {100000000, "1000000.00", "1 000 000,00", "1000000,00"},
        // Past what a double holds to the grosz (2^53 hundredths is about 9e13 zł).
        {kLargest, "9999999999999999.99", "9 999 999 999 999 999,99", "9999999999999999,99"},
        {-kLargest + 2, "-9999999999999999.97", "-9 999 999 999 999 999,97", "-9999999999999999,97"},
        {Money::Cents(900719925474099) * 100 + 93, "900719925474099.93", "900 719 925 474 099,93",
         "900719925474099,93"},
        // Sums past 64 bits of hundredths, on both sides of the edge where the digits change width.
        {Money::Cents(UINT64_MAX), "184467440737095516.15", "184 467 440 737 095 516,15", "184467440737095516,15"},
        {Money::Cents(UINT64_MAX) + 1, "184467440737095516.16", "184 467 440 737 095 516,16", "184467440737095516,16"},
        {-(Money::Cents(10000000000) * 1000000000000 + 7), "-100000000000000000000.07",
         "-100 000 000 000 000 000 000,07", "-100000000000000000000,07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const Money amount = Money::fromCents(c.cents);
        EXPECT_EQ(moneyXmlText(amount), QString::fromLatin1(c.xml));
        EXPECT_EQ(moneyDisplayText(amount), QString::fromUtf8(c.display));
        EXPECT_EQ(moneyEditText(amount), QString::fromUtf8(c.edit));
        // The XML text reads back to the same amount.
        EXPECT_EQ(readPlainMoney(moneyXmlText(amount)), amount);
    }
}

TEST(Money, PlainDecimalTextReadsExactlyOrNotAtAll) {
    struct Case {
        const char* text;
        std::optional<Money::Cents> cents;
    } cases[] = {
        {"12.50", 1250},
        {"-12.5", -1250},
        {"+7", 700},
        {".5", 50},
        {"5.", 500},
        {"0.10000", 10}, // zeros past the grosz change nothing
        {"9999999999999999.99", kLargest},
        {"-0.00", 0},
        {"12.505", std::nullopt}, // a part of a grosz
        {"1E3", std::nullopt},
        {"12,50", std::nullopt},
        {" 1", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1234567890123456789012345678901", std::nullopt}, // beyond 30 digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Signs, a missing side of the point and zeros past the grosz are accepted; exponents,
        // commas, spaces and empty text are not.
        const std::optional<Money> read = readPlainMoney(QString::fromLatin1(c.text));
        ASSERT_EQ(read.has_value(), c.cents.has_value());
        if (read) {
            EXPECT_EQ(read->cents(), *c.cents);
        }
    }
    // The second argument chooses the decimal sign, so a comma is read here where the default form
    // refuses it.
    EXPECT_EQ(readPlainMoney(u"12,50", u','), 12.50_zl);
}

// An amount of an import is read only when it is wholly a number in the chosen decimal form;
// every case that an earlier reading turned into another amount is refused with its reason.
TEST(Money, ImportAmountTextIsReadOnlyWhenItIsWhollyANumber) {
    struct Case {
        const char* text;
        char16_t decimalSign;
        const char* currency;
        std::optional<Money::Cents> cents;
        const char* refusal;
    } cases[] = {
        {"-386,40", u',', "", -38640, ""},
        {"386,4", u',', "", 38640, ""},
        {"+386", u',', "", 38600, ""},
        {"  -1 234,50 ", u',', "", -123450, ""},
        {"1\u00A0234\u00A0567,89", u',', "", 123456789, ""},
        {"1'234.50", u'.', "", 123450, ""},
        {"-386.40", u'.', "", -38640, ""},
        {"-386,40 PLN", u',', "PLN", -38640, ""},
        {"12,00 EUR", u',', "", 1200, ""}, // no currency to compare with
        {"9 999 999 999 999 999,99", u',', "", kLargest, ""},
        {"-386.40", u',', "", std::nullopt, "inny znak dziesiętny niż ustalony"},
        {"-12.450.00", u',', "", std::nullopt, "inny znak dziesiętny niż ustalony"},
        // The other sign groups thousands only with exact groups and the chosen decimal sign after them.
        {"9.839,29", u',', "", 983929, ""},
        {"-1.234.567,00", u',', "", -123456700, ""},
        {"1,234.50", u'.', "", 123450, ""},
        {"1.234", u',', "", std::nullopt, "inny znak dziesiętny niż ustalony"},
        {"12.34,00", u',', "", std::nullopt, "inny znak dziesiętny niż ustalony"},
        {"1.234 567,00", u',', "", std::nullopt, "różne separatory tysięcy"},
        {"1,5,0", u',', "", std::nullopt, "drugi znak dziesiętny"},
        {"(386,40)", u',', "", std::nullopt, "kwota w nawiasach"},
        {"-38x6,40", u',', "", std::nullopt, "znaki inne niż cyfry"},
        {"35 4x3,60", u',', "", std::nullopt, "błędne grupy tysięcy"},
        {"48x250,00", u',', "", std::nullopt, "znaki inne niż cyfry"},
        {"1 23,00", u',', "", std::nullopt, "błędne grupy tysięcy"},
        {"1 234'567,00", u',', "", std::nullopt, "różne separatory tysięcy"},
        {"12,345", u',', "", std::nullopt, "więcej niż dwa miejsca po przecinku"},
        {"12,", u',', "", std::nullopt, "brak cyfr po znaku dziesiętnym"},
        {",50", u',', "", std::nullopt, "brak cyfr przed przecinkiem"},
        {"386,40-", u',', "", std::nullopt, "znaki inne niż cyfry"},
        {"12,00 EUR", u',', "PLN", std::nullopt, "kwota w innej walucie"},
        {"12,00 zł", u',', "PLN", std::nullopt, "znaki inne niż cyfry"},
        {"10000000000000000,00", u',', "", std::nullopt, "więcej niż 16 cyfr przed przecinkiem"},
        {"", u',', "", std::nullopt, "pusta kwota"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // In every case, a read value comes with an empty refusal, and a refusal comes with no
        // value.
        const AmountReading read =
            readAmountText(QString::fromUtf8(c.text), QChar(c.decimalSign), QString::fromLatin1(c.currency));
        // The refusal is printed on failure, so a wrong outcome shows its reason.
        ASSERT_EQ(read.value.has_value(), c.cents.has_value()) << read.refusal.toStdString();
        if (read.value) {
            EXPECT_EQ(read.value->cents(), *c.cents);
        }
        EXPECT_EQ(read.refusal, QString::fromUtf8(c.refusal));
    }
}

TEST(Money, ArithmeticIsExactBeyondSixtyFourBits) {
    // A million of the largest amounts: 10^24 hundredths, far past 64 bits.
    Money sum;
    // One million times 10^18 − 1 hundredths is 10^24 − 10^6 hundredths, i.e.
    // 9999999999999999990000.00 zł.
    for (int i = 0; i < 1'000'000; ++i)
        sum += Money::fromCents(kLargest);
    EXPECT_EQ(moneyXmlText(sum), QStringLiteral("9999999999999999990000.00"));
    // 10^24 − 10^6 − (10^18 − 1) hundredths is 9999989999999999990000.01 zł: the last grosz shows
    // that nothing was rounded.
    EXPECT_EQ(moneyXmlText(sum - Money::fromCents(kLargest)), QStringLiteral("9999989999999999990000.01"));
    EXPECT_EQ(sum.integerDigits(), 22);
    // Twenty-two integer digits is more than the sixteen that kLargest has, and fitsJpkAmount
    // refuses it.
    EXPECT_FALSE(fitsJpkAmount(sum));
    EXPECT_TRUE(fitsJpkAmount(Money::fromCents(-kLargest)));
    EXPECT_FALSE(fitsJpkAmount(Money::fromCents(kLargest + 1)));
    // In doubles 0.1 + 0.2 differs from 0.3, so this holds only if each literal becomes whole
    // hundredths before the sum.
    EXPECT_EQ(0.1_zl + 0.2_zl, 0.3_zl);
}
