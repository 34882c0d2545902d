#pragma once
// Check digits of the identifiers that a JPK_WB file carries: the tax number (NIP), the statistical
// number (REGON), the account number as an IBAN and, inside a Polish IBAN, the bank's settlement
// number. Pure functions over the digits; the content checks turn their answers into findings.
#include <QString>
#include <QStringView>

namespace jpkwb {

// True when the text is made of decimal digits only (and is not empty).
bool isAllDigits(QStringView text);

// The tenth digit that the first nine digits of a NIP call for: their sum weighted 6, 5, 7, 2, 3,
// 4, 5, 6, 7, modulo 11. -1 when that leaves 10 (no NIP begins with such digits) or when the text
// is not nine digits.
int nipCheckDigit(QStringView firstNine);

// The last digit that the other digits of a REGON call for: 8 digits (a 9-digit REGON) weighted
// 8, 9, 2, 3, 4, 5, 6, 7, or 13 digits (a 14-digit REGON) weighted 2, 4, 8, 5, 0, 9, 7, 3, 6, 1, 2,
// 4, 8; the sum modulo 11, with 10 counted as 0. -1 for any other text.
int regonCheckDigit(QStringView leadingDigits);

// The length of an IBAN of that country (two capital letters), or 0 when the country is not known
// to use IBANs of a fixed length here.
int ibanLength(QStringView countryCode);

// The remainder modulo 97 of the IBAN's number (the first four characters moved to the end, each
// letter read as 10 to 35): 1 for a valid IBAN. -1 when the text is shorter than five characters
// or holds anything but digits and capital letters.
int ibanRemainder(QStringView iban);

// The two check digits (characters 3 and 4) that make the IBAN valid, or empty text when
// ibanRemainder cannot be computed.
QString ibanCheckDigits(QStringView iban);

// The eighth digit that the first seven digits of a Polish bank settlement number (digits 5 to 12
// of a Polish IBAN) call for: weights 3, 9, 7, 1, 3, 9, 7; (10 - sum mod 10) mod 10. -1 when the
// text is not seven digits.
int settlementNumberCheckDigit(QStringView firstSeven);

} // namespace jpkwb
