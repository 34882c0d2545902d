/*
 * Checks the content of a bank statement in three steps, header, rows and totals, and collects its
 * findings in one list. checkHeader must come first, because it stores the header whose period and
 * opening balance checkRow reads. checkRow is then called once per row, in statement order; it
 * carries the numbering, the balance chain, the debit and credit sums and a window of the day's
 * operations from row to row. finish compares those sums with the statement's control values.
 * Every finding goes through report or add, which cap each rule at m_maxPerRule shown findings.
 * takeFindings then returns them sorted by place and empties the list.
 */
#include "validation/content_rules.h"

#include "common/number_text.h"
#include "validation/identifiers.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <limits>

namespace jpkwb::detail {

namespace {

// Operations of one day kept for the comparison of repeats. Statements list a day's operations
// together, so a day's run of rows is compared within itself; a day with more rows than this
// compares each row with the last this many distinct operations only, so the memory stays flat.
constexpr size_t kRunWindow = 1000;

// Order for a finding that has no place of its own. It sorts after every real order, and report
// never turns it into a line number.
constexpr qint64 kLast = std::numeric_limits<qint64>::max();

// The four characters XML treats as blank. Numbers and dates are trimmed of these, and text made
// only of them counts as empty.
bool IsXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

QString Amount(qint64 cents) {
    return moneyDisplayText(Money::fromCents(cents));
}

QString Amount(Money amount) {
    return moneyDisplayText(amount);
}

// Takes a Julian day number, as readDay and dayOf return, and shows it in ISO yyyy-MM-dd form.
QString DayText(qint64 day) {
    return QDate::fromJulianDay(day).toString(Qt::ISODate);
}

// Any ASCII letter or digit gives true at once. Text of plain ASCII punctuation gives false
// without decoding. Only when some byte is 0x80 or above is the text decoded as UTF-8, so that Qt
// can judge non-ASCII letters and numbers.
bool HasLetterOrDigit(const std::string& text) {
    bool other = false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
            return true;
        other = other || u >= 0x80;
    }
    if (!other)
        return false;
    const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return std::any_of(decoded.begin(), decoded.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// An empty string is blank too, since all_of holds on an empty range.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return IsXmlBlank(c); });
}

// Capital letters, then digits: the form of an IBAN (country, check digits, account).
bool HasIbanForm(const QString& text) {
    // An IBAN has 14 to 34 characters, so a shorter or longer text fails before any character is
    // looked at.
    if (text.size() < 14 || text.size() > 34)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool letter = c >= u'A' && c <= u'Z';
        const bool digit = c >= u'0' && c <= u'9';
        // Positions 0–1 must be capital letters, 2–3 digits, and the rest capital letters or
        // digits; lowercase letters or spaces make the form fail.
        if ((i < 2 && !letter) || (i >= 2 && i < 4 && !digit) || (i >= 4 && !letter && !digit))
            return false;
    }
    return true;
}

// Where a finding about an item of a row goes: the item's own line, or the row's when it is absent.
template <class T> qint64 Place(const Located<T>& item, const CheckedRow& row) {
    return item.present ? item.order : row.order;
}

} // namespace

// Reads a decimal amount into whole cents: XML blanks are trimmed, then an optional sign, digits
// and an optional point with a fraction. The third fraction digit rounds half up, and later digits
// are ignored. For example " 12.345 " gives whole 12, fraction 34 and roundUp, so 1235. The
// magnitude is rounded before the sign is applied, so "-0.005" gives -1.
std::optional<qint64> readCents(const char* text, qsizetype length) {
    qsizetype i = 0;
    while (i < length && IsXmlBlank(text[i]))
        ++i;
    while (length > i && IsXmlBlank(text[length - 1]))
        --length;
    bool negative = false;
    if (i < length && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    qint64 whole = 0;
    int digits = 0;
    // Each digit is checked for overflow, so a number too large for qint64 gives nothing rather
    // than a wrapped value.
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        if (__builtin_mul_overflow(whole, 10, &whole) || __builtin_add_overflow(whole, text[i] - '0', &whole))
            return std::nullopt;
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < length && text[i] == '.') {
        for (++i; i < length && text[i] >= '0' && text[i] <= '9'; ++i, ++fractionDigits) {
            // Only two fraction digits are kept; the third only decides the rounding.
            if (fractionDigits < 2)
                fraction = fraction * 10 + (text[i] - '0');
            else if (fractionDigits == 2)
                roundUp = text[i] >= '5';
        }
    }
    // A stray character such as the comma in "1,5" stops the loop before the end. Text with no
    // digit at all, such as "-" or ".", is refused as well.
    if (i != length || digits + fractionDigits == 0)
        return std::nullopt;
    // One fraction digit means tenths: "3.5" is 350 cents, not 305.
    if (fractionDigits == 1)
        fraction *= 10;
    qint64 cents = 0;
    // The whole part times 100 can overflow even when the whole part itself fitted, as can adding
    // the fraction and the rounding cent.
    if (__builtin_mul_overflow(whole, 100, &cents) ||
        __builtin_add_overflow(cents, fraction + (roundUp ? 1 : 0), &cents))
        return std::nullopt;
    return negative ? -cents : cents;
}

// Money's cents type may hold more than qint64. A value outside qint64 gives nothing rather than a
// truncated number.
std::optional<qint64> centsOf(Money amount) {
    const Money::Cents cents = amount.cents();
    if (cents > std::numeric_limits<qint64>::max() || cents < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return static_cast<qint64>(cents);
}

// Reads a date written as YYYY-MM-DD after any leading XML blanks and returns its Julian day. A
// time or zone part may follow when it starts with T, Z, + or - or a blank; only that first
// character after the date is examined.
std::optional<qint64> readDay(const char* text, qsizetype length) {
    qsizetype i = 0;
    while (i < length && IsXmlBlank(text[i]))
        ++i;
    // At least ten characters must remain, which makes every index d[0] to d[9] used below
    // readable.
    if (length - i < 10)
        return std::nullopt;
    const char* d = text + i;
    auto number = [d](int from, int count) {
        int value = 0;
        for (int k = from; k < from + count; ++k) {
            if (d[k] < '0' || d[k] > '9')
                return -1;
            value = value * 10 + (d[k] - '0');
        }
        return value;
    };
    if (d[4] != '-' || d[7] != '-')
        return std::nullopt;
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    // number gives -1 for any non-digit. Year 0 is refused here, while a month or day of 00 passes
    // and is refused by QDate below.
    if (year < 1 || month < 0 || day < 0)
        return std::nullopt;
    if (length - i > 10) {
        const char next = d[10];
        if (next != 'T' && next != 'Z' && next != '+' && next != '-' && !IsXmlBlank(next))
            return std::nullopt;
    }
    // QDate refuses impossible dates such as month 13 or a 30th of February.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date.toJulianDay();
}

// An invalid DateValue gives nothing rather than the Julian day of an invalid QDate.
std::optional<qint64> dayOf(DateValue date) {
    const QDate qdate = DateValueToQDate(date);
    if (!qdate.isValid())
        return std::nullopt;
    return qdate.toJulianDay();
}

// A file always takes row numbers as given. The cap is at least 1, so a zero or negative value
// still shows one finding per rule.
ContentRules::ContentRules(Source source, bool rowNumbersAsGiven, int maxFindingsPerRule)
    : m_source(source), m_numbersAsGiven(rowNumbersAsGiven || source == Source::File),
      m_maxPerRule(std::max(1, maxFindingsPerRule)) {}

// Every call counts against its rule, even past the cap, so that takeFindings can say how many
// findings were skipped. emplace keeps the severity from the rule's first report.
void ContentRules::report(const char* rule, Finding::Severity severity, std::optional<qint64> row, const QString& item,
                          const QString& text, qint64 order) {
    const QString id = QString::fromLatin1(rule);
    m_severityByRule.emplace(id, severity);
    if (++m_countByRule[id] > m_maxPerRule)
        return;
    Finding finding;
    finding.rule = id;
    finding.severity = severity;
    if (row)
        finding.row = static_cast<int>(*row);
    finding.item = item;
    finding.text = text;
    // A line number is set only for a file, and never for kLast.
    if (m_source == Source::File && order != kLast)
        finding.line = static_cast<int>(order);
    // The running sequence keeps findings with equal order in the order they were reported once
    // takeFindings sorts them.
    m_findings.push_back({order, m_sequence++, std::move(finding)});
}

// Takes a finding that is already built, under the same per-rule cap as report, but sets no line
// number from the order.
void ContentRules::add(Finding finding, qint64 order) {
    const QString id = finding.rule;
    m_severityByRule.emplace(id, finding.severity);
    if (++m_countByRule[id] > m_maxPerRule)
        return;
    m_findings.push_back({order, m_sequence++, std::move(finding)});
}

// Lets a caller skip building a finding once its rule is full: it counts one more and returns
// true. A rule that has not been reported yet, or is below the cap, returns false and is not
// counted. A caller that gets true must not also report, or the finding is counted twice.
bool ContentRules::countIfFull(const QString& rule) {
    const auto found = m_countByRule.find(rule);
    if (found == m_countByRule.end() || found->second < m_maxPerRule)
        return false;
    ++found->second;
    return true;
}

// When numbers are taken as given, a row whose number differs from its position shows both, e.g.
// number 5 at position 6 gives "Wiersz 5 (pozycja 6)". A row without a number is named by its
// position alone.
QString ContentRules::rowLabel(const CheckedRow& row) const {
    if (!m_numbersAsGiven)
        return QStringLiteral("Wiersz %1").arg(row.position);
    if (!row.numerWiersza.value)
        return QStringLiteral("Pozycja %1").arg(row.position);
    if (*row.numerWiersza.value == row.position)
        return QStringLiteral("Wiersz %1").arg(row.position);
    return QStringLiteral("Wiersz %1 (pozycja %2)").arg(*row.numerWiersza.value).arg(row.position);
}

// The row named after "w": "wierszu 5", "wierszu 5 (pozycja 6)", "pozycji 6".
QString ContentRules::rowPlace(qint64 position, std::optional<qint64> number) const {
    // The cases are the same as in rowLabel, in the form that follows "w".
    if (!m_numbersAsGiven)
        return QStringLiteral("wierszu %1").arg(position);
    if (!number)
        return QStringLiteral("pozycji %1").arg(position);
    if (*number == position)
        return QStringLiteral("wierszu %1").arg(position);
    return QStringLiteral("wierszu %1 (pozycja %2)").arg(*number).arg(position);
}

// ---- header ----------------------------------------------------------------------------------------

void ContentRules::checkHeader(const CheckedHeader& header) {
    // The header is kept because checkRow reads the period dates from it and finish reads both
    // balances.
    m_header = header;
    const auto& from = header.dataOd;
    const auto& to = header.dataDo;
    // For a file, missing header elements are not reported here.
    if (m_source == Source::Data) {
        const auto missing = [this](bool present, const char* item, qint64 order) {
            if (!present)
                report(rule::kMissingValue, Finding::Error, std::nullopt, QString::fromLatin1(item),
                       QStringLiteral("Brak %1 (element wymagany w pliku JPK_WB)").arg(QLatin1String(item)), order);
        };
        missing(from.present, "DataOd", from.order);
        missing(to.present, "DataDo", to.order);
        missing(header.nip.present, "NIP", header.nip.order);
        missing(header.numerRachunku.present, "NumerRachunku", header.numerRachunku.order);
    }
    // checkRow dereferences both period dates whenever this flag is set, so it must be set only
    // when both are present and in order.
    m_periodValid = from.value && to.value && *from.value <= *to.value;
    if (from.value && to.value && *from.value > *to.value)
        report(rule::kPeriod, Finding::Error, std::nullopt, QStringLiteral("DataOd"),
               QStringLiteral("DataOd %1 jest późniejsza niż DataDo %2").arg(DayText(*from.value), DayText(*to.value)),
               from.order);
    const auto& created = header.dataWytworzeniaJPK;
    // A creation date before the end of the period is only a warning.
    if (created.value && to.value && *created.value < *to.value)
        report(rule::kCreationDate, Finding::Warning, std::nullopt, QStringLiteral("DataWytworzeniaJPK"),
               QStringLiteral("DataWytworzeniaJPK %1 jest wcześniejsza niż koniec okresu (DataDo %2)")
                   .arg(DayText(*created.value), DayText(*to.value)),
               created.order);
    checkNip(header.nip);
    checkRegon(header.regon);
    checkAccount(header.numerRachunku);
    // The opening balance starts the balance chain for the first row. The opening flag chooses the
    // wording of the first row's balance message.
    m_previousBalance = header.saldoPoczatkowe.value;
    m_previousIsOpening = true;
}

void ContentRules::checkNip(const Located<QString>& nip) {
    // An absent or empty NIP is left alone.
    if (!nip.value || nip.value->isEmpty())
        return;
    const QString& text = *nip.value;
    const QString item = QStringLiteral("NIP");
    if (text.size() != 10 || !isAllDigits(text)) {
        // In a file the schema reports the form.
        if (m_source == Source::Data)
            report(rule::kNip, Finding::Error, std::nullopt, item,
                   QStringLiteral("NIP %1: numer NIP to 10 cyfr, bez kresek i odstępów").arg(text), nip.order);
        return;
    }
    // nipCheckDigit gets the first nine digits. A negative result means no check digit fits them,
    // which is reported as its own finding.
    const int expected = nipCheckDigit(QStringView(text).first(9));
    if (expected < 0)
        report(rule::kNip, Finding::Error, std::nullopt, item,
               QStringLiteral("NIP %1: błędny numer, żadna cyfra kontrolna nie pasuje do jego pierwszych dziewięciu "
                              "cyfr")
                   .arg(text),
               nip.order);
    else if (text[9].unicode() - u'0' != expected)
        report(
            rule::kNip, Finding::Error, std::nullopt, item,
            QStringLiteral("NIP %1: błędna cyfra kontrolna %2 (powinna być %3)").arg(text, text.right(1)).arg(expected),
            nip.order);
}

void ContentRules::checkRegon(const Located<QString>& regon) {
    if (!regon.value || regon.value->isEmpty())
        return;
    const QString& text = *regon.value;
    const QString item = QStringLiteral("REGON");
    // For a file, a wrong length or a non-digit is not reported here; for data it is reported, and
    // either way the check digits are not examined.
    if ((text.size() != 9 && text.size() != 14) || !isAllDigits(text)) {
        if (m_source == Source::Data)
            report(rule::kRegon, Finding::Error, std::nullopt, item,
                   QStringLiteral("REGON %1: numer REGON to 9 albo 14 cyfr").arg(text), regon.order);
        return;
    }
    // The check digit is computed from every digit but the last, for both the 9-digit and the
    // 14-digit form.
    const int expected = regonCheckDigit(QStringView(text).chopped(1));
    if (text.back().unicode() - u'0' != expected)
        report(rule::kRegon, Finding::Error, std::nullopt, item,
               QStringLiteral("REGON %1: błędna cyfra kontrolna %2 (powinna być %3)")
                   .arg(text, text.right(1))
                   .arg(expected),
               regon.order);
    if (text.size() == 14) {
        // A 14-digit REGON begins with the 9-digit REGON of its unit.
        const int unit = regonCheckDigit(QStringView(text).first(8));
        // The ninth digit must be the check digit of the first eight, which is a separate test
        // from the full number's last digit.
        if (text[8].unicode() - u'0' != unit)
            report(rule::kRegon, Finding::Error, std::nullopt, item,
                   QStringLiteral("REGON %1: pierwsze dziewięć cyfr nie jest poprawnym numerem REGON (dziewiąta cyfra "
                                  "%2, powinna być %3)")
                       .arg(text, text.mid(8, 1))
                       .arg(unit),
                   regon.order);
    }
}

void ContentRules::checkAccount(const Located<QString>& account) {
    // An absent or empty account number is left alone.
    if (!account.value || account.value->isEmpty())
        return;
    const QString& text = *account.value;
    const QString item = QStringLiteral("NumerRachunku");
    if (!HasIbanForm(text)) {
        if (m_source == Source::Data)
            report(rule::kIban, Finding::Error, std::nullopt, item,
                   QStringLiteral("NumerRachunku %1: numer rachunku podaje się jako IBAN: dwuliterowy kod kraju, dwie "
                                  "cyfry kontrolne i numer, bez odstępów")
                       .arg(text),
                   account.order);
        return;
    }
    const QStringView country = QStringView(text).first(2);
    // A length of zero or less is taken as unknown for that country code, and then the length is
    // not checked.
    const int length = ibanLength(country);
    if (length > 0 && text.size() != length) {
        report(rule::kIban, Finding::Error, std::nullopt, item,
               QStringLiteral("NumerRachunku %1: IBAN z kodem kraju %2 ma %3 znaków, ten ma %4")
                   .arg(text, country.toString())
                   .arg(length)
                   .arg(text.size()),
               account.order);
        // A wrong length ends the checks, so such a number gives one finding.
        return;
    }
    // A valid IBAN leaves remainder 1 in the mod-97 test. On failure the message gives the check
    // digits that would fit.
    if (ibanRemainder(text) != 1)
        report(rule::kIban, Finding::Error, std::nullopt, item,
               QStringLiteral("NumerRachunku %1: błędne cyfry kontrolne IBAN %2 (dla tego numeru powinny być %3)")
                   .arg(text, text.mid(2, 2), ibanCheckDigits(text)),
               account.order);
    // In a Polish IBAN, characters 5–12 are the bank's eight-digit settlement number, and its
    // eighth digit (text[11]) checks the seven before it. This test runs even when the IBAN check
    // digits failed.
    if (country == u"PL" && isAllDigits(QStringView(text).mid(4, 8))) {
        const int expected = settlementNumberCheckDigit(QStringView(text).mid(4, 7));
        if (text[11].unicode() - u'0' != expected)
            report(rule::kSettlementNumber, Finding::Error, std::nullopt, item,
                   QStringLiteral("NumerRachunku %1: błędna cyfra kontrolna %2 numeru rozliczeniowego banku %3 "
                                  "(powinna być %4)")
                       .arg(text, text.mid(11, 1), text.mid(4, 8))
                       .arg(expected),
                   account.order);
    }
}

// ---- rows ------------------------------------------------------------------------------------------

void ContentRules::checkRow(const CheckedRow& row) {
    // Every row is counted, also rows with missing items, and finish compares the count with
    // LiczbaWierszy.
    ++m_rows;
    // The row's name is made only for a finding.
    QString named;
    const auto label = [&]() -> const QString& {
        if (named.isEmpty())
            named = rowLabel(row);
        return named;
    };
    const std::optional<qint64> position = row.position;

    // For a file, missing row elements are not reported here.
    if (m_source == Source::Data) {
        const auto missing = [&](bool present, const char* item) {
            if (!present)
                report(
                    rule::kMissingValue, Finding::Error, position, QString::fromLatin1(item),
                    QStringLiteral("%1: brak %2 (element wymagany w pliku JPK_WB)").arg(label(), QLatin1String(item)),
                    row.order);
        };
        missing(row.dataOperacji.present, "DataOperacji");
        missing(row.kwotaOperacji.present, "KwotaOperacji");
        missing(row.saldoOperacji.present, "SaldoOperacji");
    }

    // Numbering: each number follows the one before; a row that is back in step with its position
    // after a wrong number is not reported again.
    if (m_numbersAsGiven) {
        const auto& number = row.numerWiersza.value;
        if (number) {
            // The first row must be 1, and each later row the previous number plus one. After a
            // row without a number there is nothing to expect, so nothing is reported.
            const std::optional<qint64> expected =
                m_rows == 1 ? std::optional<qint64>(1)
                            : (m_previousNumber ? std::optional<qint64>(*m_previousNumber + 1) : std::nullopt);
            // A number equal to the row's position is also accepted. For numbers 1, 2, 7, 4, the
            // third row (7, expected 3) is reported, and the fourth (4, expected 8) is not,
            // because it matches its position.
            if (expected && *number != *expected && *number != row.position)
                report(rule::kRowNumbering, Finding::Error, position, QStringLiteral("NumerWiersza"),
                       QStringLiteral("%1: NumerWiersza %2 zamiast %3").arg(label()).arg(*number).arg(*expected),
                       Place(row.numerWiersza, row));
        }
        // An absent number is stored too, which stops the expectation for the next row.
        m_previousNumber = number;
    }

    // The header dates are dereferenced only under m_periodValid, which guarantees both are
    // present.
    if (m_periodValid && row.dataOperacji.value &&
        (*row.dataOperacji.value < *m_header.dataOd.value || *row.dataOperacji.value > *m_header.dataDo.value))
        report(rule::kDateOutsidePeriod, Finding::Error, position, QStringLiteral("DataOperacji"),
               QStringLiteral("%1: DataOperacji %2 poza okresem od %3 do %4")
                   .arg(label(), DayText(*row.dataOperacji.value), DayText(*m_header.dataOd.value),
                        DayText(*m_header.dataDo.value)),
               Place(row.dataOperacji, row));

    // The balance chain: after a break the chain goes on from the row's own balance, so that one
    // wrong row is one finding.
    const auto& amount = row.kwotaOperacji.value;
    const auto& balance = row.saldoOperacji.value;
    std::optional<qint64> expected;
    // Nothing is expected when the previous balance or the amount is unknown, or when their sum
    // would overflow.
    if (m_previousBalance && amount) {
        qint64 sum = 0;
        if (!__builtin_add_overflow(*m_previousBalance, *amount, &sum))
            expected = sum;
    }
    if (expected && balance && *expected != *balance)
        report(
            rule::kBalanceChain, Finding::Error, position, QStringLiteral("SaldoOperacji"),
            QStringLiteral("%1: saldo %2 nie wynika z %3 %4 i kwoty %5")
                .arg(label(), Amount(*balance),
                     m_previousIsOpening ? QStringLiteral("salda początkowego") : QStringLiteral("poprzedniego salda"),
                     Amount(*m_previousBalance), Amount(*amount)),
            Place(row.saldoOperacji, row));
    // The chain goes on from the row's own balance, or from the computed one when the row has
    // none. For example, an opening 100.00 and amount -30.00 expect 70.00; a row showing 60.00 is
    // reported, and the next row is checked against 60.00.
    m_previousBalance = balance ? balance : expected;
    m_previousIsOpening = false;

    // Debits are kept as a positive total: an amount of -30.00 adds 30.00 to m_debits. A zero
    // amount falls on the credit side and changes nothing.
    if (amount) {
        if (*amount < 0)
            m_debits -= Money::fromCents(*amount);
        else
            m_credits += Money::fromCents(*amount);
    } else if (m_source == Source::File || row.kwotaOperacji.present) {
        // An amount that a file holds but that does not read (the schema reports it) leaves the
        // sums unknown. In data an empty amount is written as nothing and counts in no sum.
        m_sumsKnown = false;
    }
    // Any row without a readable amount stops the closing-balance check in finish, even when the
    // sums are still known.
    if (!amount)
        m_amountsMissing = true;

    // Both texts are checked on every row, including rows with missing dates or amounts.
    checkRowText(row, row.nazwaPodmiotu, rule::kEmptyName, QStringLiteral("NazwaPodmiotu"));
    checkRowText(row, row.opisOperacji, rule::kEmptyDescription, QStringLiteral("OpisOperacji"));
    checkRepeated(row);
}

void ContentRules::checkRowText(const CheckedRow& row, const Located<std::string>& text, const char* rule,
                                const QString& item) {
    const std::optional<qint64> position = row.position;
    if (!text.value || IsBlank(*text.value)) {
        // An element of a file that is missing or blank is the schema's to report.
        if (m_source == Source::Data)
            report(rule, Finding::Warning, position, item, QStringLiteral("%1: brak %2").arg(rowLabel(row), item),
                   Place(text, row));
        return;
    }
    if (!HasLetterOrDigit(*text.value)) {
        QString shown = QString::fromUtf8(text.value->data(), static_cast<qsizetype>(text.value->size())).trimmed();
        if (shown.size() > 40)
            shown = shown.left(40) + QStringLiteral("…");
        report(rule, Finding::Warning, position, item,
               QStringLiteral("%1: %2 \"%3\" nie zawiera żadnej litery ani cyfry").arg(rowLabel(row), item, shown),
               Place(text, row));
    }
}

void ContentRules::checkRepeated(const CheckedRow& row) {
    // A row without a day or an amount cannot be compared and is not kept in the window.
    const auto& day = row.dataOperacji.value;
    const auto& amount = row.kwotaOperacji.value;
    if (!day || !amount)
        return;
    // The window holds one day only. A day that comes back after another day starts empty, so its
    // earlier rows are forgotten.
    if (m_runDay != day) {
        m_runDay = day;
        m_runPlaces.clear();
        m_runOrder.clear();
    }
    QByteArray key;
    const std::string& name = row.nazwaPodmiotu.value ? *row.nazwaPodmiotu.value : std::string();
    const std::string& description = row.opisOperacji.value ? *row.opisOperacji.value : std::string();
    key.reserve(static_cast<qsizetype>(sizeof(qint64) + name.size() + description.size() + 2));
    // The amount's eight raw bytes start the key, so the name always begins at the same offset.
    // The NUL byte keeps name "ab" with description "c" apart from name "a" with "bc".
    key.append(reinterpret_cast<const char*>(&*amount), sizeof(qint64));
    key.append(name.data(), static_cast<qsizetype>(name.size()));
    key.append('\0');
    key.append(description.data(), static_cast<qsizetype>(description.size()));
    const auto found = m_runPlaces.find(key);
    // On a repeat the stored place is moved to the newer row, so a third copy names the second,
    // not the first.
    if (found != m_runPlaces.end()) {
        report(rule::kRepeatedOperation, Finding::Warning, row.position, QStringLiteral("KwotaOperacji"),
               QStringLiteral("%1: ta sama operacja co w %2 (ta sama data, kwota, nazwa i opis)")
                   .arg(rowLabel(row), rowPlace(found.value().first, found.value().second)),
               Place(row.kwotaOperacji, row));
        found.value() = {row.position, row.numerWiersza.value};
        return;
    }
    // A key found again is not moved in m_runOrder. The window therefore drops operations in the
    // order they were first seen, once more than kRunWindow distinct operations have come.
    m_runPlaces.insert(key, {row.position, row.numerWiersza.value});
    m_runOrder.push_back(key);
    if (m_runOrder.size() > kRunWindow) {
        m_runPlaces.remove(m_runOrder.front());
        m_runOrder.pop_front();
    }
}

// ---- the whole statement ---------------------------------------------------------------------------

void ContentRules::finish(const CheckedControls& controls, bool complete) {
    // An incomplete statement gets none of the whole-statement checks, since its counts and sums
    // would be partial.
    if (!complete)
        return;
    const auto& count = controls.liczbaWierszy;
    if (count.value && *count.value != m_rows)
        report(rule::kRowCount, Finding::Error, std::nullopt, QStringLiteral("LiczbaWierszy"),
               QStringLiteral("LiczbaWierszy %1 różni się od liczby wierszy wyciągu: %2").arg(*count.value).arg(m_rows),
               count.order);

    // The note is added only for data, to the sum findings below.
    const QString roundingNote = m_source == Source::Data
                                     ? QStringLiteral(" (kwoty wierszy mają więcej niż dwa miejsca po przecinku)")
                                     : QString();
    const auto& debits = controls.sumaObciazen;
    // The sums are compared only while m_sumsKnown holds. m_debits is positive, so a control value
    // equal to its negative gets a hint about the minus sign.
    if (m_sumsKnown && debits.value && Money::fromCents(*debits.value) != m_debits) {
        QString text = QStringLiteral("SumaObciazen %1 różni się od sumy obciążeń w wierszach: %2")
                           .arg(Amount(*debits.value), Amount(m_debits));
        if (!m_debits.isZero() && Money::fromCents(*debits.value) == -m_debits)
            text += QStringLiteral(" (sumę obciążeń podaje się bez minusa)");
        report(rule::kDebitSum, Finding::Error, std::nullopt, QStringLiteral("SumaObciazen"), text + roundingNote,
               debits.order);
    }
    const auto& credits = controls.sumaUznan;
    if (m_sumsKnown && credits.value && Money::fromCents(*credits.value) != m_credits)
        report(rule::kCreditSum, Finding::Error, std::nullopt, QStringLiteral("SumaUznan"),
               QStringLiteral("SumaUznan %1 różni się od sumy uznań w wierszach: %2")
                       .arg(Amount(*credits.value), Amount(m_credits)) +
                   roundingNote,
               credits.order);

    const auto& opening = m_header.saldoPoczatkowe.value;
    const auto& closing = m_header.saldoKoncowe.value;
    const Money movement = m_credits - m_debits;
    // The closing balance should be the opening balance plus credits minus debits. For example,
    // opening 100.00, credits 50.00 and debits 30.00 give 120.00.
    const Money expected = opening ? Money::fromCents(*opening) + movement : Money();
    // The check needs both balances, known sums and an amount on every row; otherwise the expected
    // value is not trusted and nothing is reported.
    if (opening && closing && m_sumsKnown && !m_amountsMissing && expected != Money::fromCents(*closing))
        report(rule::kClosingBalance, Finding::Error, std::nullopt, QStringLiteral("SaldoKoncowe"),
               QStringLiteral("SaldoKoncowe %1 nie wynika z salda początkowego %2 i kwot operacji (razem %3); powinno "
                              "być %4")
                   .arg(Amount(*closing), Amount(*opening), Amount(movement), Amount(expected)),
               m_header.saldoKoncowe.order);
}

// Counts include findings skipped past the cap. at() finds every rule, since report and add record
// a severity whenever they count.
qint64 ContentRules::count(Finding::Severity severity) const {
    qint64 total = 0;
    for (const auto& [id, count] : m_countByRule)
        if (m_severityByRule.at(id) == severity)
            total += count;
    return total;
}

// Adds one closing finding per capped rule, giving how many were skipped and carrying that rule's
// severity, at kLast so it lands at the end. The counts are then cleared, so a later count()
// returns zero.
std::vector<Finding> ContentRules::takeFindings() {
    for (const auto& [id, count] : m_countByRule) {
        if (count <= m_maxPerRule)
            continue;
        Finding more;
        more.rule = QString::fromLatin1(rule::kTooManyFindings);
        more.severity = m_severityByRule[id];
        more.text = QStringLiteral("Reguła %1: pominięto dalsze ustalenia (%2)").arg(id).arg(count - m_maxPerRule);
        m_findings.push_back({kLast, m_sequence++, std::move(more)});
    }
    m_countByRule.clear();
    // The sort is by place, then by report sequence; since sequences are unique, the result does
    // not depend on the sort's stability.
    std::stable_sort(m_findings.begin(), m_findings.end(), [](const Keyed& a, const Keyed& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });
    std::vector<Finding> out;
    out.reserve(m_findings.size());
    for (Keyed& keyed : m_findings)
        out.push_back(std::move(keyed.finding));
    // The list is emptied after the findings are moved out, so a second call returns only findings
    // reported since.
    m_findings.clear();
    return out;
}

} // namespace jpkwb::detail
