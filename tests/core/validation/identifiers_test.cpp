/*
 * Checks the NIP, REGON, settlement number and IBAN helpers against tables of inputs and expected
 * results. In these tables -1 marks an input a helper refuses, as do an empty string for IBAN
 * check digits and a length of 0. Each table runs through one helper, with SCOPED_TRACE naming the
 * input when a check fails.
 */
#include "validation/identifiers.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

struct DigitCase {
    const char16_t* digits;
    int expected;
};

// The expected digits match weights 6,5,7,2,3,4,5,6,7 modulo 11. For 526104082:
// 30+10+42+2+0+16+0+48+14 = 162, and 162 mod 11 = 8. For 123456789 the sum is 230, and 230 mod 11
// = 10, which no digit can hold, so -1.
TEST(Identifiers, NipCheckDigit) {
    // The refused inputs are eight or ten digits, a letter and the empty string: only nine digits
    // are taken.
    const DigitCase cases[] = {
        {u"526104082", 8},  // 5261040828
        {u"811796011", 6},  // 8117960116
        {u"547488676", 2},  // 5474886762
        {u"123456789", -1}, // the weighted sum leaves 10: no NIP starts so
        {u"52610408", -1},  {u"5261040828", -1}, {u"52610408x", -1}, {u"", -1},
    };
    for (const DigitCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.digits).toStdString());
        EXPECT_EQ(nipCheckDigit(c.digits), c.expected);
    }
}

// Eight digits give a ninth; thirteen give a fourteenth. The nine-digit results match weights
// 8,9,2,3,4,5,6,7 modulo 11. For 35735947: 24+45+14+9+20+45+24+49 = 230, which leaves 10, counted
// as 0.
TEST(Identifiers, RegonCheckDigit) {
    const DigitCase cases[] = {
        {u"35735947", 0},      // 357359470: the sum leaves 10, which counts as 0
        {u"23456789", 5},      // 234567895
        {u"01234567", 5},      // 012345675
        {u"3573594700001", 4}, // 35735947000014
        {u"1234567890123", 5}, // 12345678901235
        {u"3573594", -1},      {u"357359470", -1}, {u"3573594a", -1},
    };
    for (const DigitCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.digits).toStdString());
        EXPECT_EQ(regonCheckDigit(c.digits), c.expected);
    }
}

// Only exactly seven digits are taken; six digits or a letter give -1.
TEST(Identifiers, SettlementNumberCheckDigit) {
    const DigitCase cases[] = {
        {u"1090101", 4}, // 10901014
        {u"1050000", 2}, // 10500002
        {u"1090240", 2}, // 10902402
        {u"1234567", 6}, {u"123456", -1}, {u"123456a", -1},
    };
    for (const DigitCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.digits).toStdString());
        EXPECT_EQ(settlementNumberCheckDigit(c.digits), c.expected);
    }
}

// A correct IBAN leaves remainder 1. The check digits are recomputed from the rest of the number:
// PL62... leaves 2 but still yields "61". Lowercase letters, spaces or a number that is too short
// give -1 and no digits.
TEST(Identifiers, IbanRemainderAndCheckDigits) {
    struct Case {
        const char16_t* iban;
        int remainder;
        const char* checkDigits;
    };
    const Case cases[] = {
        {u"PL61109010140000071219812874", 1, "61"},
        {u"PL68105000024795086358395003", 1, "68"},
        {u"GB82WEST12345698765432", 1, "82"},
        {u"DE89370400440532013000", 1, "89"},
        {u"PL62109010140000071219812874", 2, "61"},
        {u"PL12123456781234567890123456", 91, "19"},
        {u"PL36109010150000071219812874", 1, "36"},
        {u"pl61109010140000071219812874", -1, ""},
        {u"PL61 1090 1014", -1, ""},
        {u"PL61", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.iban).toStdString());
        EXPECT_EQ(ibanRemainder(c.iban), c.remainder);
        EXPECT_EQ(ibanCheckDigits(c.iban), QString::fromLatin1(c.checkDigits));
    }
}

// Only a known two-letter uppercase country code gives a length; anything else gives 0.
TEST(Identifiers, IbanLengthByCountry) {
    const DigitCase cases[] = {{u"PL", 28}, {u"DE", 22}, {u"GB", 22}, {u"NO", 15}, {u"XX", 0}, {u"pl", 0}, {u"P", 0}};
    for (const DigitCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.digits).toStdString());
        EXPECT_EQ(ibanLength(c.digits), c.expected);
    }
}

} // namespace
