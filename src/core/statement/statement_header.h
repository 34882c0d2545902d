#pragma once
// The header of the statement: the items of the JPK_WB file that are no rows — the correction flag,
// the creation time, the period, the currency and tax office, the subject's identity and address,
// the account and its two balances. StatementHeader is the plain value (copied into an import or a
// load and back); HeaderValues holds the program's one copy and tells who follows it what changed.
#include "common/date_value.h"
#include "common/money.h"

#include <QObject>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace jpkwb {

enum class HeaderItem {
    CreatedAt,      // DataWytworzeniaJPK: a text
    PeriodFrom,     // DataOd: a date
    PeriodTo,       // DataDo: a date
    Correction,     // CelZlozenia: a check box
    Currency,       // DomyslnyKodWaluty
    TaxOffice,      // KodUrzedu
    Nip,            // NIP
    Regon,          // REGON
    FullName,       // PelnaNazwa
    CountryCode,    // KodKraju
    Voivodeship,    // Wojewodztwo
    County,         // Powiat
    Commune,        // Gmina
    Street,         // Ulica
    HouseNumber,    // NrDomu
    FlatNumber,     // NrLokalu
    City,           // Miejscowosc
    PostalCode,     // KodPocztowy
    PostOffice,     // Poczta
    Account,        // NumerRachunku
    OpeningBalance, // SaldoPoczatkowe: an amount
    ClosingBalance, // SaldoKoncowe: an amount
};
constexpr int kHeaderItemCount = static_cast<int>(HeaderItem::ClosingBalance) + 1;

enum class HeaderKind { Text, Date, Check, Amount };

struct HeaderItemInfo {
    HeaderItem item;
    const char* element;     // the element name in the JPK file: "NIP"
    const char* label;       // the input's label (UTF-8)
    HeaderKind kind;
    int typingLimit;         // 0: none; it bounds typing only, never a value set by an import or load
    const char* initialText; // UTF-8
    QString controlName() const; // "ed_" + element: the input's name, also the header table's key
};

// Every header item, in the order of the command line's output.
const std::array<HeaderItemInfo, kHeaderItemCount>& headerItems();
const HeaderItemInfo& headerItemInfo(HeaderItem item);
// The item whose input is named so ("ed_NIP"), letter case ignored. Names come from outside (the
// header connection table, a settings file, the command line).
std::optional<HeaderItem> headerItemByControlName(QStringView controlName);
std::optional<HeaderItem> headerItemByElement(QStringView element);

// Reads the text of an amount input: a number with an optional sign, grouped by spaces or not, with
// a decimal comma or point and at most two decimals; an empty (or blank) text is 0. Nothing for
// any other text: a letter, two separators, a misplaced sign.
std::optional<Money> readAmountInputText(const QString& text);

class StatementHeader {
public:
    // Every item with its initial value.
    StatementHeader();

    // Text items: the text, replaced whole. Amount items: the text as given, and the amount follows
    // it when it reads (else the previous amount stays).
    QString text(HeaderItem item) const { return m_texts[Index(item)]; }
    void setText(HeaderItem item, const QString& text);
    // Date items: 0 for no date.
    DateValue date(HeaderItem item) const { return m_numbers[Index(item)]; }
    void setDate(HeaderItem item, DateValue date) { m_numbers[Index(item)] = date; }
    // The correction check box.
    bool isCorrection() const { return m_correction; }
    void setCorrection(bool on) { m_correction = on; }
    // Amount items: the value; setting it shows it as "1 234,50".
    Money amount(HeaderItem item) const { return m_amounts[Index(item)]; }
    void setAmount(HeaderItem item, Money amount);

    // Whether the item holds the same in both.
    bool sameItem(const StatementHeader& other, HeaderItem item) const;
    bool operator==(const StatementHeader& other) const;

private:
    static size_t Index(HeaderItem item) { return static_cast<size_t>(item); }
    std::array<QString, kHeaderItemCount> m_texts;
    std::array<double, kHeaderItemCount> m_numbers{};
    std::array<Money, kHeaderItemCount> m_amounts{};
    bool m_correction = false;
};

// The program's header values. Views bind to it both ways through changed().
class HeaderValues : public QObject {
    Q_OBJECT
public:
    explicit HeaderValues(QObject* parent = nullptr) : QObject(parent) {}

    const StatementHeader& values() const { return m_values; }
    QString text(HeaderItem item) const { return m_values.text(item); }
    DateValue date(HeaderItem item) const { return m_values.date(item); }
    bool isCorrection() const { return m_values.isCorrection(); }
    Money amount(HeaderItem item) const { return m_values.amount(item); }

    void setText(HeaderItem item, const QString& text);
    void setDate(HeaderItem item, DateValue date);
    void setCorrection(bool on);
    void setAmount(HeaderItem item, Money amount);
    // Takes every item of `values`; changed() for each item that differs.
    void assign(const StatementHeader& values);
    // Every item back to its initial value.
    void reset() { assign(StatementHeader()); }

Q_SIGNALS:
    void changed(jpkwb::HeaderItem item);

private:
    void update(HeaderItem item, const StatementHeader& before);
    StatementHeader m_values;
};

} // namespace jpkwb
