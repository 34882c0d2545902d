/*
 * Describes the statement header items in one table and keeps their values. headerItems lists each
 * item with its XML element, its label, its kind and its initial text, and the lookups match names
 * against that table. StatementHeader keeps each item in the storage its kind uses: text, amount
 * together with its text, date number, or the correction flag. HeaderValues wraps one
 * StatementHeader and emits changed for each item whose value differs after a setter or assign.
 */
#include "statement/statement_header.h"

#include "common/number_text.h"

namespace jpkwb {

namespace {

constexpr auto kText = HeaderKind::Text;

} // namespace

// Names an item's editor control: "ed_" plus the element, for example "ed_NIP".
// headerItemByControlName reverses this.
QString HeaderItemInfo::controlName() const {
    return QStringLiteral("ed_") + QLatin1String(element);
}

const std::array<HeaderItemInfo, kHeaderItemCount>& headerItems() {
    // Built on the first call as a function-local static. headerItemInfo indexes this table by the
    // enum value, so the rows must stay in HeaderItem order. Only Currency has an initial text
    // ("PLN"). Amount items never use theirs, because the constructor sets them from a default
    // Money.
    static const std::array<HeaderItemInfo, kHeaderItemCount> items = {{
        {HeaderItem::CreatedAt, "DataWytworzeniaJPK", "Data Wytworzenia JPK [UTC]", kText, 0, ""},
        {HeaderItem::PeriodFrom, "DataOd", "Data Od", HeaderKind::Date, 0, ""},
        {HeaderItem::PeriodTo, "DataDo", "Data Do", HeaderKind::Date, 0, ""},
        {HeaderItem::Correction, "CelZlozenia", "Generowany plik będzie korektą", HeaderKind::Check, 0, ""},
        {HeaderItem::Currency, "DomyslnyKodWaluty", "Domyślny kod waluty", kText, 3, "PLN"},
        {HeaderItem::TaxOffice, "KodUrzedu", "Kod Urzędu", kText, 4, ""},
        {HeaderItem::Nip, "NIP", "NIP", kText, 0, ""},
        {HeaderItem::Regon, "REGON", "REGON", kText, 0, ""},
        {HeaderItem::FullName, "PelnaNazwa", "Pełna Nazwa", kText, 70, ""},
        {HeaderItem::CountryCode, "KodKraju", "Kod Kraju", kText, 2, ""},
        {HeaderItem::Voivodeship, "Wojewodztwo", "Województwo", kText, 36, ""},
        {HeaderItem::County, "Powiat", "Powiat", kText, 36, ""},
        {HeaderItem::Commune, "Gmina", "Gmian", kText, 36, ""},
        {HeaderItem::Street, "Ulica", "Ulica", kText, 65, ""},
        {HeaderItem::HouseNumber, "NrDomu", "NrDomu", kText, 6, ""},
        {HeaderItem::FlatNumber, "NrLokalu", "NrLokalu", kText, 6, ""},
        {HeaderItem::City, "Miejscowosc", "Miejscowość", kText, 56, ""},
        {HeaderItem::PostalCode, "KodPocztowy", "Kod poczowy", kText, 8, ""},
        {HeaderItem::PostOffice, "Poczta", "Poczta", kText, 56, ""},
        {HeaderItem::Account, "NumerRachunku", "Numer IBAN rachunku (z kodem kraju)", kText, 30, ""},
        {HeaderItem::OpeningBalance, "SaldoPoczatkowe", "Saldo początkowe", HeaderKind::Amount, 0, ""},
        {HeaderItem::ClosingBalance, "SaldoKoncowe", "Saldo końcowe", HeaderKind::Amount, 0, ""},
    }};
    return items;
}

const HeaderItemInfo& headerItemInfo(HeaderItem item) {
    return headerItems()[static_cast<size_t>(item)];
}

// The "ed_" prefix and the element are both matched without regard to case, so "ED_nip" finds NIP;
// any other name gives empty.
std::optional<HeaderItem> headerItemByControlName(QStringView controlName) {
    if (!controlName.startsWith(QLatin1String("ed_"), Qt::CaseInsensitive))
        return std::nullopt;
    return headerItemByElement(controlName.mid(3));
}

std::optional<HeaderItem> headerItemByElement(QStringView element) {
    for (const HeaderItemInfo& info : headerItems())
        if (element.compare(QLatin1String(info.element), Qt::CaseInsensitive) == 0)
            return info.item;
    return std::nullopt;
}

// Blank input reads as a default Money rather than as unreadable. The decimal sign is a comma
// whenever the text holds one and a point otherwise: "1 234,50" uses the comma and "1234.50" the
// point. setText uses the result only when it is present.
std::optional<Money> readAmountInputText(const QString& text) {
    if (text.trimmed().isEmpty())
        return Money();
    const QChar sign = text.contains(u',') ? u',' : u'.';
    return readAmountText(text, sign).value;
}

// ---- StatementHeader ---------------------------------------------------------------------------

StatementHeader::StatementHeader() {
    // Amount items go through setAmount, so their text starts as the formatted default amount;
    // every other item starts with its initialText.
    for (const HeaderItemInfo& info : headerItems()) {
        if (info.kind == HeaderKind::Amount)
            setAmount(info.item, Money());
        else
            m_texts[Index(info.item)] = QString::fromUtf8(info.initialText);
    }
}

// The text is always stored. For an amount item the number changes only when the text reads, so
// after unreadable input the text and the stored amount differ until the next readable text.
void StatementHeader::setText(HeaderItem item, const QString& text) {
    m_texts[Index(item)] = text;
    if (headerItemInfo(item).kind == HeaderKind::Amount) {
        if (const auto value = readAmountInputText(text))
            m_amounts[Index(item)] = *value;
    }
}

void StatementHeader::setAmount(HeaderItem item, Money amount) {
    m_amounts[Index(item)] = amount;
    // Formatting the amount keeps the text in step with the number.
    m_texts[Index(item)] = FormatAmount(amount);
}

bool StatementHeader::sameItem(const StatementHeader& other, HeaderItem item) const {
    // Compares only the storage that the item's kind uses. An amount item compares both number and
    // text, so a different text for the same amount still counts as a change.
    switch (headerItemInfo(item).kind) {
    case HeaderKind::Check:
        return m_correction == other.m_correction;
    case HeaderKind::Date:
        return m_numbers[Index(item)] == other.m_numbers[Index(item)];
    case HeaderKind::Amount:
        return m_amounts[Index(item)] == other.m_amounts[Index(item)] &&
               m_texts[Index(item)] == other.m_texts[Index(item)];
    case HeaderKind::Text:
        return m_texts[Index(item)] == other.m_texts[Index(item)];
    }
    return true;
}

bool StatementHeader::operator==(const StatementHeader& other) const {
    for (const HeaderItemInfo& info : headerItems())
        if (!sameItem(other, info.item))
            return false;
    return true;
}

// ---- HeaderValues ------------------------------------------------------------------------------

void HeaderValues::update(HeaderItem item, const StatementHeader& before) {
    // Emits changed only when the item differs from the snapshot, so setting a value the item
    // already has emits nothing.
    if (!m_values.sameItem(before, item))
        Q_EMIT changed(item);
}

void HeaderValues::setText(HeaderItem item, const QString& text) {
    // Each setter first copies the whole header as the snapshot that update compares against.
    const StatementHeader before = m_values;
    m_values.setText(item, text);
    update(item, before);
}

void HeaderValues::setDate(HeaderItem item, DateValue date) {
    const StatementHeader before = m_values;
    m_values.setDate(item, date);
    update(item, before);
}

void HeaderValues::setCorrection(bool on) {
    const StatementHeader before = m_values;
    m_values.setCorrection(on);
    update(HeaderItem::Correction, before);
}

void HeaderValues::setAmount(HeaderItem item, Money amount) {
    const StatementHeader before = m_values;
    m_values.setAmount(item, amount);
    update(item, before);
}

void HeaderValues::assign(const StatementHeader& values) {
    // Replaces every value, then emits changed once for each item that differs, in table order.
    const StatementHeader before = m_values;
    m_values = values;
    for (const HeaderItemInfo& info : headerItems())
        update(info.item, before);
}

} // namespace jpkwb
