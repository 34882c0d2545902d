// The :86: details: the structured form is split at its separator and each subfield goes where the
// separator's table puts it; everything else is read as labelled free text.
#include "import/mt940_details.h"

#include "import/bank_statement.h"

#include <QStringView>

#include <algorithm>
#include <array>

namespace jpkwb {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

int twoDigits(QStringView text, qsizetype at) {
    return (text[at].unicode() - u'0') * 10 + (text[at + 1].unicode() - u'0');
}

// The separators whose tables are known; another one counts only right after a three-digit code.
bool isKnownSeparator(QChar c) {
    return c == u'~' || c == u'<' || c == u'^' || c == u'?';
}

// A character that free text uses between a number and what follows, and so never separates subfields.
bool mayBeSeparator(QChar c) {
    if (c.isLetterOrNumber() || c.isSpace() || c.unicode() < 0x21)
        return false;
    return !QStringView(u"-.,;:/()\"'").contains(c);
}

bool marksSubfield(QStringView text, qsizetype at, QChar separator) {
    return at + 2 < text.size() && text[at] == separator && isDigit(text[at + 1]) && isDigit(text[at + 2]);
}

// Where the first subfield starts, and its separator; -1 for free text.
qsizetype subfieldStart(QStringView text, QChar& separator) {
    qsizetype p = 0;
    while (p < text.size() && text[p] == u' ')
        ++p;
    if (p < text.size() && isKnownSeparator(text[p]) && marksSubfield(text, p, text[p])) {
        separator = text[p];
        return p;
    }
    if (p + 3 >= text.size() || !isDigit(text[p]) || !isDigit(text[p + 1]) || !isDigit(text[p + 2]))
        return -1;
    const qsizetype at = p + 3;
    const QChar candidate = text[at];
    if (!mayBeSeparator(candidate) || !marksSubfield(text, at, candidate))
        return -1;
    if (!isKnownSeparator(candidate)) {
        // An unknown separator must mark a second subfield too, or "123#45 zł" would be one.
        qsizetype next = at + 3;
        while (next < text.size() && !marksSubfield(text, next, candidate))
            ++next;
        if (next >= text.size())
            return -1;
    }
    separator = candidate;
    return at;
}

struct Range {
    int from;
    int to;
    SubfieldRole role;
};

// One table per separator, built from what the banks write.
constexpr Range kTilde[] = {
    {0, 0, SubfieldRole::OperationText}, {20, 25, SubfieldRole::Title},   {27, 29, SubfieldRole::NameAndAddress},
    {30, 30, SubfieldRole::BankCode},    {31, 31, SubfieldRole::Account}, {32, 33, SubfieldRole::Name},
    {38, 38, SubfieldRole::Iban},        {60, 63, SubfieldRole::Title},
};
constexpr Range kCaret[] = {
    {0, 0, SubfieldRole::OperationText}, {20, 27, SubfieldRole::Title},   {30, 30, SubfieldRole::BankCode},
    {32, 33, SubfieldRole::Name},        {34, 34, SubfieldRole::Ignored}, {38, 38, SubfieldRole::Iban},
    {62, 63, SubfieldRole::Name},
};
constexpr Range kAngle[] = {
    {0, 0, SubfieldRole::OperationText}, {10, 10, SubfieldRole::Ignored},        {20, 25, SubfieldRole::Title},
    {26, 26, SubfieldRole::Account},     {27, 29, SubfieldRole::NameAndAddress}, {30, 30, SubfieldRole::BankCode},
    {31, 31, SubfieldRole::Account},     {32, 33, SubfieldRole::Name},           {38, 38, SubfieldRole::Iban},
    {60, 63, SubfieldRole::Title},
};
constexpr Range kQuestion[] = {
    {0, 0, SubfieldRole::OperationText}, {10, 10, SubfieldRole::Ignored}, {20, 29, SubfieldRole::Title},
    {30, 30, SubfieldRole::BankCode},    {31, 31, SubfieldRole::Account}, {32, 33, SubfieldRole::Name},
    {34, 34, SubfieldRole::Ignored},     {60, 61, SubfieldRole::Title},   {62, 63, SubfieldRole::Name},
};

// The length of a subfield's line: a piece that fills it was cut there by length, maybe inside a
// word, and joins the next piece of its role as it stands; a shorter one ended where its text did
// and is parted from the next by a blank.
constexpr int kSubfieldWidth = 27;

template <size_t N> SubfieldRole roleIn(const Range (&table)[N], int number) {
    for (const Range& r : table)
        if (number >= r.from && number <= r.to)
            return r.role;
    return SubfieldRole::Ignored;
}

// The text as an account number: 26 digits, or an IBAN whose check digits hold (blanks and a
// leading "/" aside); empty when it is none.
QString accountNumber(const QString& text) {
    // Most subfields are words: an account number is no shorter than 15 characters, holds digits
    // mostly (an IBAN has its country and a few letters of a bank at most), and nothing else but blanks.
    if (text.size() < 15 || text.size() > 50)
        return QString();
    int digits = 0, letters = 0;
    for (const QChar c : text) {
        if (isDigit(c))
            ++digits;
        else if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            ++letters;
        else if (c != u' ' && c != u'/')
            return QString();
    }
    if (digits < 11 || letters > 6)
        return QString();
    QString compact;
    for (const QChar c : text)
        if (!c.isSpace())
            compact.append(c.toUpper());
    while (compact.startsWith(u'/'))
        compact.remove(0, 1);
    if (compact.size() == 26 && std::all_of(compact.cbegin(), compact.cend(), isDigit))
        return compact;
    if (compact.size() >= 15 && compact[0].isLetter() && !ibanFromAccount(compact).isEmpty())
        return compact;
    return QString();
}

Mt940Details readSubfields(const QString& text, qsizetype start, QChar separator) {
    std::array<QString, 100> sub;
    std::array<bool, 100> given{};
    const QStringView view(text);
    for (qsizetype p = start; p < text.size();) {
        const int number = twoDigits(view, p + 1);
        qsizetype next = p + 3;
        while (next < text.size() && !marksSubfield(view, next, separator))
            ++next;
        sub[number] += view.mid(p + 3, next - p - 3);
        given[number] = true;
        p = next;
    }
    QString title, name, nameAndAddress, iban, bankCode, account, found;
    // Whether the last piece of each text role filled its line.
    bool titleFull = false, nameFull = false, nameAndAddressFull = false;
    auto join = [](QString& into, bool& full, const QString& piece) {
        if (!into.isEmpty() && !full && !into.back().isSpace() && !piece.isEmpty() && !piece.front().isSpace())
            into += u' ';
        into += piece;
        full = piece.size() >= kSubfieldWidth;
    };
    for (int n = 0; n < 100; ++n) {
        if (!given[n])
            continue;
        const SubfieldRole role = subfieldRole(separator, n);
        switch (role) {
        case SubfieldRole::Iban:
            iban += sub[n];
            continue;
        case SubfieldRole::BankCode:
            bankCode += sub[n];
            continue;
        case SubfieldRole::Account:
            account += sub[n];
            continue;
        case SubfieldRole::OperationText:
            continue;
        case SubfieldRole::Title:
        case SubfieldRole::Name:
        case SubfieldRole::NameAndAddress:
        case SubfieldRole::Ignored:
            break;
        }
        // Whatever the table says, an account number is the counterparty's account.
        const QString number = accountNumber(sub[n]);
        if (!number.isEmpty()) {
            if (found.isEmpty())
                found = number;
            continue;
        }
        if (role == SubfieldRole::Title)
            join(title, titleFull, sub[n]);
        else if (role == SubfieldRole::Name)
            join(name, nameFull, sub[n]);
        else if (role == SubfieldRole::NameAndAddress)
            join(nameAndAddress, nameAndAddressFull, sub[n]);
    }
    Mt940Details details;
    const QString operationText = sub[0].trimmed();
    details.operationCode = operationText.isEmpty() ? text.left(start).trimmed() : operationText;
    details.description = title.trimmed();
    if (details.description.isEmpty())
        details.description = operationText;
    details.counterpartyName = name.trimmed().isEmpty() ? nameAndAddress.trimmed() : name.trimmed();
    // The IBAN, else a whole account number (where the table puts it, or found elsewhere), else the
    // bank code and account number as given.
    if (!iban.trimmed().isEmpty())
        details.counterpartyAccount = iban.trimmed();
    else if (!accountNumber(account).isEmpty())
        details.counterpartyAccount = account.trimmed();
    else if (!found.isEmpty())
        details.counterpartyAccount = found;
    else
        details.counterpartyAccount = bankCode.trimmed() + account.trimmed();
    return details;
}

enum class Slot { SenderAccount, RecipientAccount, Sender, Recipient, Title, TransactionNumber, Other };

struct Label {
    QStringView text;
    Slot slot;
};

// Labels of the free-text form; a label counts at the start of the text or of a ";"-part.
constexpr Label kLabels[] = {
    {u"Z RACH.:", Slot::SenderAccount},
    {u"NA RACH.:", Slot::RecipientAccount},
    {u"OD:", Slot::Sender},
    {u"DO:", Slot::Recipient},
    {u"DLA:", Slot::Recipient},
    {u"TYT.:", Slot::Title},
    {u"TNR:", Slot::TransactionNumber},
    {u"ID IPH:", Slot::Other},
};

Mt940Details readFreeText(const QString& text, bool credit) {
    constexpr int kSlots = 7;
    std::array<QString, kSlots> values;
    std::array<bool, kSlots> present{};
    QString lead;
    QString* current = &lead;
    bool anyLabel = false;
    qsizetype from = 0;
    for (bool first = true; from <= text.size(); first = false) {
        qsizetype semicolon = text.indexOf(u';', from);
        if (semicolon < 0)
            semicolon = text.size();
        const QStringView part = QStringView(text).mid(from, semicolon - from);
        const QStringView trimmed = part.trimmed();
        const Label* found = nullptr;
        for (const Label& label : kLabels)
            if (trimmed.startsWith(label.text)) {
                found = &label;
                break;
            }
        if (found) {
            anyLabel = true;
            const int slot = static_cast<int>(found->slot);
            // A label given twice starts over, so that the later value counts.
            values[slot] = trimmed.mid(found->text.size()).toString();
            present[slot] = true;
            current = &values[slot];
        } else {
            // A ";" that starts no label belongs to the value before it.
            if (!first)
                current->append(u';');
            current->append(part);
        }
        from = semicolon + 1;
    }
    Mt940Details details;
    if (!anyLabel) {
        details.description = text.trimmed();
        return details;
    }
    // A value ends before the blanks and the ";" that lead to the next label.
    auto value = [&](Slot slot) {
        QStringView v = QStringView(values[static_cast<int>(slot)]).trimmed();
        while (v.endsWith(u';'))
            v = v.chopped(1).trimmed();
        return v.toString();
    };
    auto pick = [&](Slot mine, Slot other) {
        const Slot first = present[static_cast<int>(mine)] ? mine : other;
        return value(first);
    };
    details.operationCode = lead.trimmed();
    while (details.operationCode.endsWith(u';'))
        details.operationCode = details.operationCode.chopped(1).trimmed();
    details.counterpartyName = credit ? pick(Slot::Sender, Slot::Recipient) : pick(Slot::Recipient, Slot::Sender);
    details.counterpartyAccount =
        credit ? pick(Slot::SenderAccount, Slot::RecipientAccount) : pick(Slot::RecipientAccount, Slot::SenderAccount);
    details.description = value(Slot::Title);
    if (details.description.isEmpty())
        details.description = details.operationCode;
    details.reference = value(Slot::TransactionNumber);
    return details;
}

} // namespace

SubfieldRole subfieldRole(QChar separator, int number) {
    switch (separator.unicode()) {
    case u'^':
        return roleIn(kCaret, number);
    case u'<':
        return roleIn(kAngle, number);
    case u'?':
        return roleIn(kQuestion, number);
    default:
        return roleIn(kTilde, number);
    }
}

Mt940Details readMt940Details(const QString& text, bool credit) {
    QChar separator;
    const qsizetype start = subfieldStart(text, separator);
    if (start >= 0)
        return readSubfields(text, start, separator);
    return readFreeText(text, credit);
}

} // namespace jpkwb
