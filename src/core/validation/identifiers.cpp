/*
 * Computes the check digits of NIP, REGON, IBAN and Polish settlement numbers from their digits.
 * Each exported function checks length and characters itself and then relies on the unchecked
 * helpers Digit and WeightedSum. The IBAN functions share Remainder, which checks each character
 * as it reads it and returns -1 on anything it cannot read.
 */
#include "validation/identifiers.h"

#include <array>
#include <span>

namespace jpkwb {

namespace {

int Digit(QChar c) {
    // Assumes an ASCII digit; callers check that before summing.
    return c.unicode() - u'0';
}

int WeightedSum(QStringView digits, std::span<const int> weights) {
    // Reads exactly as many characters as there are weights, so the text must be at least that
    // long.
    int sum = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        sum += Digit(digits[static_cast<qsizetype>(i)]) * weights[i];
    return sum;
}

bool IsCapitalLetter(QChar c) {
    return c.unicode() >= u'A' && c.unicode() <= u'Z';
}

struct CountryLength {
    char code[3];
    int length;
};

// IBAN lengths by country, as the banks of each country issue them.
constexpr CountryLength kIbanLengths[] = {
    {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22}, {"BH", 22},
    {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DK", 18}, {"DO", 28},
    {"EE", 20}, {"EG", 29}, {"ES", 24}, {"FI", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22}, {"GE", 22}, {"GI", 23},
    {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26},
    {"IT", 27}, {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21}, {"LT", 20}, {"LU", 20},
    {"LV", 21}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NL", 18},
    {"NO", 15}, {"PK", 24}, {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22}, {"SA", 24},
    {"SC", 31}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"ST", 25}, {"SV", 28}, {"TL", 23}, {"TN", 24},
    {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20},
};

// The remainder of the rearranged number, with `checkDigits` standing in for characters 3 and 4.
int Remainder(QStringView iban, QStringView checkDigits) {
    // Fewer than five characters leave no number after the country code and the check digits.
    if (iban.size() < 5)
        return -1;
    int remainder = 0;
    auto add = [&remainder](QChar c) {
        if (c.isDigit() && c.unicode() < 128) {
            // Taking the remainder after each step keeps the value below 97*100+35, so it cannot
            // overflow an int.
            remainder = (remainder * 10 + Digit(c)) % 97;
            return true;
        }
        if (IsCapitalLetter(c)) {
            // A letter counts as two decimal digits, A as 10 up to Z as 35, hence the factor 100.
            remainder = (remainder * 100 + (c.unicode() - u'A' + 10)) % 97;
            return true;
        }
        return false;
    };
    // Characters from the fifth on come first, then the country code, then the check digits, as if
    // the first four had moved to the end.
    for (qsizetype i = 4; i < iban.size(); ++i)
        if (!add(iban[i]))
            return -1;
    for (QChar c : iban.first(2))
        if (!add(c))
            return -1;
    for (QChar c : checkDigits)
        if (!add(c))
            return -1;
    return remainder;
}

} // namespace

bool isAllDigits(QStringView text) {
    // Empty text does not count as digits, and only ASCII 0 to 9 pass.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    return true;
}

int nipCheckDigit(QStringView firstNine) {
    static constexpr std::array<int, 9> kWeights = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    if (firstNine.size() != 9 || !isAllDigits(firstNine))
        return -1;
    // For example "123456789" sums to 230, and 230 mod 11 is 10, so no check digit exists and the
    // result is -1.
    const int check = WeightedSum(firstNine, kWeights) % 11;
    return check == 10 ? -1 : check;
}

int regonCheckDigit(QStringView leadingDigits) {
    static constexpr std::array<int, 8> kShort = {8, 9, 2, 3, 4, 5, 6, 7};
    static constexpr std::array<int, 13> kLong = {2, 4, 8, 5, 0, 9, 7, 3, 6, 1, 2, 4, 8};
    if (!isAllDigits(leadingDigits))
        return -1;
    int sum = 0;
    if (leadingDigits.size() == 8)
        sum = WeightedSum(leadingDigits, kShort);
    else if (leadingDigits.size() == 13)
        sum = WeightedSum(leadingDigits, kLong);
    else
        return -1;
    // A remainder of 10 becomes 0 through the final mod 10.
    return sum % 11 % 10;
}

int ibanLength(QStringView countryCode) {
    if (countryCode.size() != 2)
        return 0;
    // The search is linear and case-sensitive: "pl" gives 0 while "PL" gives 28.
    for (const CountryLength& entry : kIbanLengths)
        if (countryCode[0] == QLatin1Char(entry.code[0]) && countryCode[1] == QLatin1Char(entry.code[1]))
            return entry.length;
    return 0;
}

int ibanRemainder(QStringView iban) {
    return iban.size() < 5 ? -1 : Remainder(iban, iban.mid(2, 2));
}

QString ibanCheckDigits(QStringView iban) {
    const int remainder = Remainder(iban, u"00");
    if (remainder < 0)
        return {};
    // With "00" in place of the check digits, 98 minus the remainder gives the digits that make
    // the remainder 1. Remainders 0 to 96 give 98 down to 02, padded to two digits.
    return QStringLiteral("%1").arg(98 - remainder, 2, 10, QLatin1Char('0'));
}

int settlementNumberCheckDigit(QStringView firstSeven) {
    static constexpr std::array<int, 7> kWeights = {3, 9, 7, 1, 3, 9, 7};
    if (firstSeven.size() != 7 || !isAllDigits(firstSeven))
        return -1;
    // For example "1234567" sums to 164, and (10 - 4) mod 10 gives 6. A sum ending in 0 gives 0
    // rather than 10.
    return (10 - WeightedSum(firstSeven, kWeights) % 10) % 10;
}

} // namespace jpkwb
