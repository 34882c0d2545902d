#pragma once
// The header values: one entry per header input of the main window, keyed by the control's name
// (fn_JPK, ed_NIP, ed_DataOd, ...), each of its kind. The window binds each input to its entry;
// the header mapping, the JPK writer and the loader read and set them.
#include "common/date_value.h"

#include <QString>
#include <optional>
#include <vector>

namespace jpkwb {

enum class HeaderKind { Text, Date, Check, Amount };

// Reads the text of an amount input: the digits, "+", "-", "." and "," are kept and every other
// character (thousands separators, currency) dropped; "." and "," both separate the decimals; an
// empty result is 0. Nothing when the rest does not read as a number (two separators, a misplaced
// sign).
std::optional<double> ReadAmountText(const QString& text);

class HeaderEntry {
public:
    HeaderEntry(QString name, HeaderKind kind, QString label, int typingLimit);

    const QString& name() const { return m_name; }
    HeaderKind kind() const { return m_kind; }
    const QString& label() const { return m_label; }
    int typingLimit() const { return m_typingLimit; } // 0: none; bounds typing only

    // Text inputs: the text, replaced whole (never cut to the typing limit). Amount inputs: the
    // text as given; the amount follows it when the text reads, else keeps its previous value.
    const QString& text() const { return m_text; }
    void setText(const QString& text);

    // Date inputs: the date value, 0 for no date.
    DateValue date() const { return m_date; }
    void setDate(DateValue date) { m_date = date; }

    // The check box.
    bool checked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }

    // Amount inputs: the value; setting it shows it as "1 234,50".
    double amount() const { return m_amount; }
    void setAmount(double amount);

    // Back to the initial value of the input.
    void reset();

private:
    QString m_name;
    HeaderKind m_kind;
    QString m_label;
    int m_typingLimit;
    QString m_initialText;
    QString m_text;
    DateValue m_date = kNoDate;
    bool m_checked = false;
    double m_amount = 0;

    friend class HeaderValues;
};

class HeaderValues {
public:
    // Every header input with its initial value.
    HeaderValues();

    // The entry of that control name, letter case ignored; null when there is none.
    HeaderEntry* find(QStringView name);
    const HeaderEntry* find(QStringView name) const;
    // All entries in the order of the window (fn_JPK first).
    const std::vector<HeaderEntry>& entries() const { return m_entries; }
    // Every entry back to its initial value.
    void resetAll();

private:
    std::vector<HeaderEntry> m_entries;
};

} // namespace jpkwb
