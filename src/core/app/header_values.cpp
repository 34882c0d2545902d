/*
 * Holds the values of the window's header inputs as an ordered list of entries, each built from
 * one row of the constructor's table and then reset to its initial value. An amount entry keeps
 * its text and its number together: typed text updates the number only when it reads as one, and
 * setting a number rewrites the text. Lookups walk the list by control name and ignore letter
 * case.
 */
#include "app/header_values.h"

#include "common/number_text.h"

namespace jpkwb {

// Filters the text first, then checks what is left. For example, "1 234,50 zł" keeps "1234.50" and
// reads as 1234.5, while "1.234,50" becomes "1.234.50" and fails on its second point.
std::optional<double> ReadAmountText(const QString& text) {
    QByteArray kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            kept.append(static_cast<char>(u));
        else if (u == u'+' || u == u'-')
            kept.append(static_cast<char>(u));
        else if (u == u'.' || u == u',')
            kept.append('.');
    }
    // When nothing is kept (an empty text, or one such as "zł"), the result is zero rather than a
    // failure.
    if (kept.isEmpty())
        return 0.0;
    // An optional sign, then digits with at most one point, at least one digit.
    qsizetype i = 0;
    // Only the first character may be a sign; a later sign, as in "12-3", fails in the loop below.
    if (kept[0] == '+' || kept[0] == '-')
        ++i;
    int digits = 0, points = 0;
    for (qsizetype j = i; j < kept.size(); ++j) {
        if (kept[j] == '.') {
            if (++points > 1)
                return std::nullopt;
        } else if (kept[j] >= '0' && kept[j] <= '9') {
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    // A sign or a point on its own, such as "-" or ".", has no digit and fails here.
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double value = kept.toDouble(&ok); // QByteArray::toDouble reads the C locale
    return ok ? std::optional<double>(value) : std::nullopt;
}

HeaderEntry::HeaderEntry(QString name, HeaderKind kind, QString label, int typingLimit)
    : m_name(std::move(name)), m_kind(kind), m_label(std::move(label)), m_typingLimit(typingLimit) {}

void HeaderEntry::setText(const QString& text) {
    m_text = text;
    if (m_kind == HeaderKind::Amount) {
        // An unreadable text is still stored as typed, but the amount keeps its previous value, so
        // the text and the amount can then differ.
        if (const auto value = ReadAmountText(text))
            m_amount = *value;
    }
}

void HeaderEntry::setAmount(double amount) {
    m_amount = amount;
    // The text is rebuilt from the number, so any earlier typed form of it is lost.
    m_text = FormatAmount(amount);
}

void HeaderEntry::reset() {
    m_text = m_initialText;
    m_date = kNoDate;
    m_checked = false;
    // An amount entry's text becomes the formatted zero rather than its initial text, because
    // setAmount rewrites the text.
    if (m_kind == HeaderKind::Amount)
        setAmount(0);
    else
        m_amount = 0;
}

HeaderValues::HeaderValues() {
    struct Input {
        const char* name;
        HeaderKind kind;
        const char* label;
        int typingLimit;
        const char* initial;
    };
    static const Input kInputs[] = {
        {"fn_JPK", HeaderKind::Text, "Nazwa wynikowa dla pliku JPK (XML)", 0, "JPK_WB1.XML"},
        {"ed_CelZlozenia", HeaderKind::Check, "Generowany plik będzie korektą", 0, ""},
        {"ed_DataWytworzeniaJPK", HeaderKind::Text, "Data Wytworzenia JPK [UTC]", 0, ""},
        {"ed_DataOd", HeaderKind::Date, "Data Od", 0, ""},
        {"ed_DataDo", HeaderKind::Date, "Data Do", 0, ""},
        {"ed_DomyslnyKodWaluty", HeaderKind::Text, "Domyślny kod waluty", 3, "PLN"},
        {"ed_KodUrzedu", HeaderKind::Text, "Kod Urzędu", 4, ""},
        {"ed_NIP", HeaderKind::Text, "NIP", 0, ""},
        {"ed_REGON", HeaderKind::Text, "REGON", 0, ""},
        {"ed_PelnaNazwa", HeaderKind::Text, "Pełna Nazwa", 70, ""},
        {"ed_KodKraju", HeaderKind::Text, "Kod Kraju", 2, ""},
        {"ed_Wojewodztwo", HeaderKind::Text, "Województwo", 36, ""},
        {"ed_Powiat", HeaderKind::Text, "Powiat", 36, ""},
        {"ed_Gmina", HeaderKind::Text, "Gmian", 36, ""},
        {"ed_Ulica", HeaderKind::Text, "Ulica", 65, ""},
        {"ed_NrDomu", HeaderKind::Text, "NrDomu", 6, ""},
        {"ed_NrLokalu", HeaderKind::Text, "NrLokalu", 6, ""},
        {"ed_Miejscowosc", HeaderKind::Text, "Miejscowość", 56, ""},
        {"ed_KodPocztowy", HeaderKind::Text, "Kod poczowy", 8, ""},
        {"ed_Poczta", HeaderKind::Text, "Poczta", 56, ""},
        {"ed_NumerRachunku", HeaderKind::Text, "Numer IBAN rachunku (z kodem kraju)", 30, ""},
        {"ed_SaldoPoczatkowe", HeaderKind::Amount, "Saldo początkowe", 0, ""},
        {"ed_SaldoKoncowe", HeaderKind::Amount, "Saldo końcowe", 0, ""},
    };
    for (const Input& input : kInputs) {
        HeaderEntry entry(QString::fromLatin1(input.name), input.kind, QString::fromUtf8(input.label),
                          input.typingLimit);
        // The initial text is set through the friend access before reset, which copies it into the
        // text.
        entry.m_initialText = QString::fromUtf8(input.initial);
        entry.reset();
        m_entries.push_back(entry);
    }
}

void HeaderValues::resetAll() {
    for (HeaderEntry& entry : m_entries)
        entry.reset();
}

// Linear search that returns the first entry whose name matches.
HeaderEntry* HeaderValues::find(QStringView name) {
    for (HeaderEntry& entry : m_entries)
        if (name.compare(entry.name(), Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

const HeaderEntry* HeaderValues::find(QStringView name) const {
    for (const HeaderEntry& entry : m_entries)
        if (name.compare(entry.name(), Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

} // namespace jpkwb
