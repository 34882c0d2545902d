// The column wizard's proposal: one pass over the first lines per separator to find the one that
// splits most lines alike, then the rows (a date and an amount), the line before them, and a role
// per column from its title (a table of words) checked against what the column holds.
#include "import/csv_layout.h"

#include "common/error.h"
#include "import/import_lines.h"
#include "text/line_parser.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <utility>

namespace jpkwb {

namespace {

struct RoleName {
    ColumnRole role;
    const char* key;
    const char* caption;
};

constexpr RoleName kRoleNames[] = {
    {ColumnRole::Date, "DataOperacji", "Data operacji"},
    {ColumnRole::Amount, "KwotaOperacji", "Kwota"},
    {ColumnRole::Credit, "Uznania", "Uznania"},
    {ColumnRole::Debit, "Obciazenia", "Obciążenia"},
    {ColumnRole::Balance, "SaldoOperacji", "Saldo"},
    {ColumnRole::Counterparty, "NazwaPodmiotu", "Kontrahent"},
    {ColumnRole::Title, "OpisOperacji", "Tytuł"},
    {ColumnRole::CounterpartyAccount, "RachunekKontrahenta", "Rachunek kontrahenta"},
    {ColumnRole::Skip, "pomin", "Pomiń"},
};

// Lower case without Polish marks, "#" and quotes: how titles and role names are compared.
QString folded(QStringView text) {
    static const QString from = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString to = QStringLiteral("acelnoszzACELNOSZZ");
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'#' || c == u'"')
            continue;
        const qsizetype k = from.indexOf(c);
        out.append((k >= 0 ? to[k] : c).toLower());
    }
    return out.simplified();
}

// The words of a title that give a column its role, the first match counting; a role given by a
// title still has to fit the column's content.
struct TitleWords {
    ColumnRole role;
    const char* words; // "|"-separated parts; any one of them in the folded title
};

constexpr TitleWords kTitleWords[] = {
    {ColumnRole::CounterpartyAccount,
     "rachunek kontrahenta|rachunek nadawcy|rachunek odbiorcy|rachunek nadawcy/odbiorcy|konto kontrahenta|"
     "nr rachunku kontrahenta|numer rachunku kontrahenta|iban kontrahenta|rachunek beneficjenta|"
     "rachunek platnika|counterparty account|konto przeciwstawne"},
    {ColumnRole::Balance, "saldo|balance"},
    {ColumnRole::Credit, "uznani|wplyw|przychod|kwota ma|credit amount|credit"},
    {ColumnRole::Debit, "obciazen|wydatk|rozchod|kwota wn|debit amount|debit"},
    {ColumnRole::Amount, "kwota|amount|wartosc|suma"},
    {ColumnRole::Date, "data operacji|data transakcji|data ksiegowania|data zlecenia|data|date"},
    {ColumnRole::Counterparty,
     "kontrahent|nadawca|odbiorca|beneficjent|platnik|nazwa|counterparty|payee|partner|odbiorca/nadawca"},
    {ColumnRole::Title, "tytul|opis|szczegoly|tresc|title|description|details|memo|typ transakcji"},
};

std::optional<ColumnRole> roleOfTitle(const QString& title) {
    const QString t = folded(title);
    if (t.isEmpty())
        return std::nullopt;
    // A value date is not the operation's date.
    if (t.contains(QStringLiteral("waluty")) || t.contains(QStringLiteral("value date")))
        return ColumnRole::Skip;
    for (const TitleWords& words : kTitleWords)
        for (const QString& word : QString::fromUtf8(words.words).split(u'|'))
            if (t.contains(word))
                return words.role;
    return std::nullopt;
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isDigit);
}

// The date layout item of a text ("05.03.2024", "2024-03-05 10:12", "20240305"), -1 when it is
// no date.
int dateLayoutOf(QStringView text) {
    auto separator = [](QChar c) { return c == u'-' || c == u'.' || c == u'/'; };
    auto validDay = [](int year, int month, int day) {
        return year >= 1900 && year <= 2100 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
    };
    auto number = [](QStringView t) { return t.toInt(); };
    // What may follow a date: a time.
    auto restFits = [](QStringView rest) { return rest.isEmpty() || rest[0] == u' ' || rest[0] == u'T'; };
    if (text.size() >= 10 && allDigits(text.left(2)) && separator(text[2]) && allDigits(text.mid(3, 2)) &&
        separator(text[5]) && allDigits(text.mid(6, 4)) && restFits(text.mid(10)) &&
        validDay(number(text.mid(6, 4)), number(text.mid(3, 2)), number(text.left(2))))
        return 0;
    if (text.size() >= 10 && allDigits(text.left(4)) && separator(text[4]) && allDigits(text.mid(5, 2)) &&
        separator(text[7]) && allDigits(text.mid(8, 2)) && restFits(text.mid(10)) &&
        validDay(number(text.left(4)), number(text.mid(5, 2)), number(text.mid(8, 2))))
        return 1;
    if (text.size() == 8 && allDigits(text)) {
        if (validDay(number(text.left(4)), number(text.mid(4, 2)), number(text.mid(6, 2))))
            return 3;
        if (validDay(number(text.mid(4, 4)), number(text.mid(2, 2)), number(text.left(2))))
            return 2;
    }
    return -1;
}

// An amount as banks write it: an optional sign, digits grouped by blanks, points or commas, a
// decimal part of one or two digits, a currency code before or after. `decimal` gets the decimal
// sign when the text shows it (a separator followed by one or two digits at the end), else stays;
// `value` the amount read with it, a guess that only the proposal of roles uses (the import reads
// the amounts again, exactly).
struct AmountText {
    bool ok = false;
    bool negative = false;
    QChar decimal; // null when the text does not show it
    double value = 0;
};

AmountText guessAmountText(QStringView text) {
    AmountText out;
    QString t;
    for (QChar c : text)
        if (c != u' ' && c != QChar(0x00A0) && c != QChar(0x202F) && c != u'\'')
            t.append(c);
    // A currency code at either end.
    auto isCapital = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    if (t.size() > 3 && isCapital(t[t.size() - 1]) && isCapital(t[t.size() - 2]) && isCapital(t[t.size() - 3]))
        t.chop(3);
    if (t.size() > 3 && isCapital(t[0]) && isCapital(t[1]) && isCapital(t[2]))
        t.remove(0, 3);
    if (t.startsWith(u'+') || t.startsWith(u'-')) {
        out.negative = t[0] == u'-';
        t.remove(0, 1);
    }
    if (t.isEmpty() || !isDigit(t[0]) || !isDigit(t.back()))
        return out;
    int digits = 0;
    for (QChar c : t) {
        if (isDigit(c))
            ++digits;
        else if (c != u',' && c != u'.')
            return out;
    }
    // A long run of digits alone is a number of something (an account, a reference), no amount.
    if (digits > 15 || (t.size() == digits && digits > 9))
        return out;
    const qsizetype last = std::max(t.lastIndexOf(u','), t.lastIndexOf(u'.'));
    if (last >= 0 && t.size() - last - 1 <= 2)
        out.decimal = t[last];
    QString plain;
    for (qsizetype k = 0; k < t.size(); ++k) {
        if (isDigit(t[k]))
            plain.append(t[k]);
        else if (k == last && !out.decimal.isNull())
            plain.append(u'.');
    }
    bool read = false;
    out.value = plain.toDouble(&read) * (out.negative ? -1 : 1);
    out.ok = read;
    return out;
}

// An account number: 26 digits, or two capitals, two digits and more, 15 to 34 characters in all
// (blanks aside).
bool looksLikeAccount(QStringView text) {
    QString t;
    for (QChar c : text)
        if (c != u' ' && c != u'-')
            t.append(c);
    if (t.startsWith(u'\''))
        t.remove(0, 1);
    if (t.size() == 26 && allDigits(t))
        return true;
    return t.size() >= 15 && t.size() <= 34 && t[0].isUpper() && t[1].isUpper() && isDigit(t[2]) && isDigit(t[3]) &&
           std::all_of(t.begin() + 4, t.end(), [](QChar c) { return isDigit(c) || (c >= u'A' && c <= u'Z'); });
}

// What the values of one column are.
struct ColumnContent {
    int values = 0;   // non-empty values
    int dates = 0;    // of them dates
    int amounts = 0;  // amounts
    int negative = 0; // amounts with a minus
    int accounts = 0; // account numbers
    int zeros = 0;    // amounts that are zero
    qint64 textLength = 0;
    QHash<QString, int> distinct;
    QHash<QString, int> zeroTexts;
    int layoutVotes[4] = {0, 0, 0, 0};

    bool allDates() const { return values > 0 && dates == values; }
    bool allAmounts() const { return values > 0 && amounts == values; }
    bool mostlyAccounts() const { return values > 0 && accounts * 10 >= values * 9; }
    bool isText() const { return values > 0 && dates == 0 && amounts * 2 < values && accounts * 2 < values; }
    double meanLength() const { return values > 0 ? double(textLength) / values : 0; }
};

LineFormat formatWith(QChar separator) {
    LineFormat format;
    format.separator = separator;
    format.decimalSign = u',';
    format.dateLayout = -1;
    return format;
}

QStringList fieldsOf(QStringView line, QChar separator) {
    LineParser parser(formatWith(separator), true);
    parser.parse(line);
    QStringList out;
    out.reserve(parser.fieldCount());
    for (int k = 1; k <= parser.fieldCount(); ++k)
        out.append(parser.text(k, QString()));
    return out;
}

bool isRow(const QStringList& fields, int count) {
    if (fields.size() != count)
        return false;
    bool date = false, amount = false;
    for (const QString& f : fields) {
        if (!date && dateLayoutOf(f) >= 0) {
            date = true;
            continue;
        }
        if (!amount && guessAmountText(f).ok)
            amount = true;
    }
    return date && amount;
}

} // namespace

const QList<ColumnRole>& columnRoles() {
    static const QList<ColumnRole> roles = [] {
        QList<ColumnRole> out;
        for (const RoleName& r : kRoleNames)
            out.append(r.role);
        return out;
    }();
    return roles;
}

QString columnRoleKey(ColumnRole role) {
    for (const RoleName& r : kRoleNames)
        if (r.role == role)
            return QString::fromUtf8(r.key);
    return QString();
}

QString csvSeparatorCaption(QChar separator) {
    switch (separator.unicode()) {
    case u'\t':
        return QStringLiteral("tabulator");
    case u'|':
        return QStringLiteral("| (pionowa linia)");
    case u',':
        return QStringLiteral(", (przecinek)");
    default:
        return QStringLiteral("; (średnik)");
    }
}

QString columnRoleCaption(ColumnRole role) {
    for (const RoleName& r : kRoleNames)
        if (r.role == role)
            return QString::fromUtf8(r.caption);
    return QString();
}

std::optional<ColumnRole> columnRoleByName(QStringView name) {
    const QString wanted = folded(name);
    for (const RoleName& r : kRoleNames)
        if (wanted == folded(QString::fromUtf8(r.key)) || wanted == folded(QString::fromUtf8(r.caption)))
            return r.role;
    return std::nullopt;
}

int CsvLayout::columnOf(ColumnRole role) const {
    return role == ColumnRole::Skip ? -1 : static_cast<int>(roles.indexOf(role));
}

void CsvLayout::setRole(int column, ColumnRole role) {
    if (column < 0 || column >= roles.size())
        return;
    if (role != ColumnRole::Skip)
        for (ColumnRole& r : roles)
            if (r == role)
                r = ColumnRole::Skip;
    roles[column] = role;
}

int CsvLayout::columnByName(const QString& name) const {
    bool isNumber = false;
    const int number = name.trimmed().toInt(&isNumber);
    if (isNumber)
        return number >= 1 && number <= titles.size() ? number - 1 : -1;
    const QString wanted = folded(name);
    for (int k = 0; k < titles.size(); ++k)
        if (folded(titles[k]) == wanted)
            return k;
    return -1;
}

QString CsvLayout::missingRoles() const {
    QStringList missing;
    if (columnOf(ColumnRole::Date) < 0)
        missing << QStringLiteral("daty operacji (DataOperacji)");
    if (columnOf(ColumnRole::Amount) < 0 && columnOf(ColumnRole::Credit) < 0 && columnOf(ColumnRole::Debit) < 0)
        missing << QStringLiteral("kwoty (KwotaOperacji albo Uznania i Obciazenia)");
    if (missing.isEmpty())
        return QString();
    return QStringLiteral("Żadna kolumna nie ma roli %1").arg(missing.join(QStringLiteral(" ani ")));
}

CsvLayout detectCsvLayout(const QByteArray& bytes) {
    CsvLayout layout;
    const DecodedText decoded =
        DecodeFileText(bytes, EncodingChoice{DetectEncoding(bytes), false}, ControlCharacters::ImportText);
    layout.encoding = decoded.encoding;
    const ImportLines lines(decoded.text);
    if (lines.isEmpty())
        throw Error(QStringLiteral("Plik jest \"pusty\""));
    layout.lineCount = lines.count();
    const qsizetype examined = std::min(lines.count(), CsvLayout::kExaminedLines);
    for (qsizetype i = 0; i < std::min(lines.count(), CsvLayout::kShownLines); ++i)
        layout.lines.append(lines.at(i));

    // The separator: the one that splits the most lines into the same number (two or more) of fields.
    int bestScore = 0, bestCount = 0;
    for (QChar candidate : {QChar(u';'), QChar(u'\t'), QChar(u','), QChar(u'|')}) {
        QHash<int, int> counts;
        for (qsizetype i = 0; i < examined; ++i) {
            const QStringView line = lines.view(i);
            if (line.trimmed().isEmpty() || !line.contains(candidate))
                continue;
            LineParser parser(formatWith(candidate), true);
            const int n = parser.parse(line);
            if (n >= 2)
                ++counts[n];
        }
        // Among counts met equally often, the larger one: a title or a row has more fields than a note.
        int score = 0, count = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > score || (it.value() == score && it.key() > count)) {
                score = it.value();
                count = it.key();
            }
        if (score > bestScore) {
            bestScore = score;
            bestCount = count;
            layout.separator = candidate;
        }
    }
    if (bestScore == 0)
        throw Error(QStringLiteral("Nie rozpoznano separatora pól: żaden z „;”, tabulatora, „,” i „|” nie dzieli "
                                   "wierszy pliku na pola"));

    // The rows: from the first line of that many fields with a date and an amount, as long as they go on.
    qsizetype first = -1;
    for (qsizetype i = 0; i < examined && first < 0; ++i)
        if (isRow(fieldsOf(lines.view(i), layout.separator), bestCount))
            first = i;
    if (first < 0)
        throw Error(QStringLiteral("W pierwszych %1 wierszach pliku nie ma wiersza z datą i kwotą w %2 polach")
                        .arg(QString::number(examined), QString::number(bestCount)));
    layout.firstRow = first;
    qsizetype end = first;
    while (end < lines.count()) {
        const QStringList fields = fieldsOf(lines.view(end), layout.separator);
        if (!isRow(fields, bestCount))
            break;
        if (layout.sampleRows.size() < CsvLayout::kSampleRows)
            layout.sampleRows.append(fields);
        ++end;
    }
    layout.endLine = end < lines.count() ? end : -1;
    layout.endMarker = layout.endLine >= 0 ? lines.at(layout.endLine) : QString();
    layout.startLine = first - 1;
    layout.startMarker = first > 0 ? lines.at(first - 1) : QString();
    for (qsizetype i = 0; i < examined; ++i)
        if (lines.view(i).contains(u'"'))
            layout.quoted = true;

    // Titles: the line before the rows when it splits into as many fields and holds no date.
    QStringList titleFields;
    if (first > 0) {
        titleFields = fieldsOf(lines.view(first - 1), layout.separator);
        const bool dated = std::any_of(titleFields.cbegin(), titleFields.cend(),
                                       [](const QString& f) { return dateLayoutOf(f) >= 0; });
        layout.titled =
            titleFields.size() >= bestCount - 1 && !dated &&
            std::count_if(titleFields.cbegin(), titleFields.cend(), [](const QString& f) { return !f.isEmpty(); }) >= 2;
    }
    for (int k = 0; k < bestCount; ++k) {
        const QString title = layout.titled && k < titleFields.size() ? titleFields[k] : QString();
        layout.titles.append(title.isEmpty() ? QStringLiteral("Kolumna %1").arg(k + 1) : title);
    }

    // What each column holds.
    QList<ColumnContent> content(bestCount);
    int commaVotes = 0, pointVotes = 0;
    for (const QStringList& row : std::as_const(layout.sampleRows)) {
        for (int k = 0; k < bestCount && k < row.size(); ++k) {
            const QString& value = row[k];
            if (value.isEmpty())
                continue;
            ColumnContent& c = content[k];
            ++c.values;
            c.textLength += value.size();
            if (c.distinct.size() < 100)
                ++c.distinct[value];
            if (const int dateLayout = dateLayoutOf(value); dateLayout >= 0) {
                ++c.dates;
                ++c.layoutVotes[dateLayout];
                continue;
            }
            if (looksLikeAccount(value))
                ++c.accounts;
            const AmountText amount = guessAmountText(value);
            if (amount.ok) {
                ++c.amounts;
                if (amount.negative)
                    ++c.negative;
                if (amount.value == 0) {
                    ++c.zeros;
                    ++c.zeroTexts[value];
                }
                if (amount.decimal == u',')
                    ++commaVotes;
                else if (amount.decimal == u'.')
                    ++pointVotes;
            }
        }
    }
    layout.decimalSign = pointVotes > commaVotes ? u'.' : u',';

    // Roles by title, where the content fits them.
    layout.roles = QList<ColumnRole>(bestCount, ColumnRole::Skip);
    auto fits = [&](ColumnRole role, const ColumnContent& c) {
        switch (role) {
        case ColumnRole::Date:
            return c.allDates();
        case ColumnRole::Amount:
        case ColumnRole::Balance:
            return c.allAmounts() && c.accounts == 0;
        case ColumnRole::Credit:
        case ColumnRole::Debit:
            return (c.values == 0 || c.allAmounts()) && c.accounts == 0;
        case ColumnRole::CounterpartyAccount:
            return c.values == 0 || (c.mostlyAccounts() && c.distinct.size() > 1);
        case ColumnRole::Counterparty:
        case ColumnRole::Title:
            return c.values == 0 || c.dates < c.values;
        case ColumnRole::Skip:
            return true;
        }
        return false;
    };
    if (layout.titled) {
        for (int k = 0; k < bestCount; ++k) {
            const std::optional<ColumnRole> role = roleOfTitle(layout.titles[k]);
            if (role && *role != ColumnRole::Skip && layout.columnOf(*role) < 0 && fits(*role, content[k]))
                layout.roles[k] = *role;
        }
        // "Kwota" beside credits and debits is the sum of both; one amount column is enough.
        if (layout.columnOf(ColumnRole::Credit) >= 0 && layout.columnOf(ColumnRole::Debit) < 0)
            layout.roles[layout.columnOf(ColumnRole::Credit)] = ColumnRole::Skip;
        if (layout.columnOf(ColumnRole::Debit) >= 0 && layout.columnOf(ColumnRole::Credit) < 0)
            layout.roles[layout.columnOf(ColumnRole::Debit)] = ColumnRole::Skip;
        if (layout.columnOf(ColumnRole::Amount) >= 0 && layout.columnOf(ColumnRole::Credit) >= 0) {
            layout.roles[layout.columnOf(ColumnRole::Credit)] = ColumnRole::Skip;
            layout.roles[layout.columnOf(ColumnRole::Debit)] = ColumnRole::Skip;
        }
    }

    // Roles by content where the titles gave none.
    auto untitled = [&](int k) { return layout.roles[k] == ColumnRole::Skip && content[k].values > 0; };
    for (int k = 0; k < bestCount && layout.columnOf(ColumnRole::Date) < 0; ++k)
        if (untitled(k) && content[k].allDates() && !roleOfTitle(layout.titles[k]))
            layout.roles[k] = ColumnRole::Date;
    QList<int> amountColumns;
    for (int k = 0; k < bestCount; ++k)
        if (untitled(k) && content[k].allAmounts() && content[k].accounts == 0 && content[k].dates == 0)
            amountColumns.append(k);
    if (layout.columnOf(ColumnRole::Amount) < 0 && layout.columnOf(ColumnRole::Credit) < 0 && !amountColumns.isEmpty())
        layout.roles[amountColumns.takeFirst()] = ColumnRole::Amount;
    // A balance: the column that each row's amount carries on from the row before (or after, for
    // rows newest first).
    const int amountColumn = layout.columnOf(ColumnRole::Amount);
    if (layout.columnOf(ColumnRole::Balance) < 0 && amountColumn >= 0) {
        for (int k : amountColumns) {
            int chained = 0, pairs = 0;
            for (qsizetype r = 1; r < layout.sampleRows.size(); ++r) {
                const QStringList& a = layout.sampleRows[r - 1];
                const QStringList& b = layout.sampleRows[r];
                const double a0 = guessAmountText(a.value(k)).value, b0 = guessAmountText(b.value(k)).value;
                const double aAmount = guessAmountText(a.value(amountColumn)).value;
                const double bAmount = guessAmountText(b.value(amountColumn)).value;
                ++pairs;
                if (std::fabs(b0 - (a0 + bAmount)) < 0.005 || std::fabs(a0 - (b0 + aAmount)) < 0.005)
                    ++chained;
            }
            if (pairs > 0 && chained * 5 >= pairs * 4) {
                layout.roles[k] = ColumnRole::Balance;
                break;
            }
        }
    }
    for (int k = 0; k < bestCount && layout.columnOf(ColumnRole::CounterpartyAccount) < 0; ++k)
        if (untitled(k) && content[k].mostlyAccounts() && content[k].distinct.size() > 1)
            layout.roles[k] = ColumnRole::CounterpartyAccount;
    // Texts of a file without titles: the longest is the title, the next the counterparty. (A title
    // that names no role says more than the length of the texts under it.)
    QList<int> texts;
    for (int k = 0; k < bestCount && !layout.titled; ++k)
        if (untitled(k) && content[k].isText() && content[k].distinct.size() > 1)
            texts.append(k);
    std::stable_sort(texts.begin(), texts.end(),
                     [&](int a, int b) { return content[a].meanLength() > content[b].meanLength(); });
    for (int k : texts) {
        if (layout.columnOf(ColumnRole::Title) < 0)
            layout.roles[k] = ColumnRole::Title;
        else if (layout.columnOf(ColumnRole::Counterparty) < 0)
            layout.roles[k] = ColumnRole::Counterparty;
    }

    // The date layout of the date column, else of any date.
    const int dateColumn = layout.columnOf(ColumnRole::Date);
    int votes[4] = {0, 0, 0, 0};
    for (int k = 0; k < bestCount; ++k)
        if (dateColumn < 0 || k == dateColumn)
            for (int l = 0; l < 4; ++l)
                votes[l] += content[k].layoutVotes[l];
    layout.dateLayout = static_cast<int>(std::max_element(votes, votes + 4) - votes);

    // Two amount columns: what the credits hold on a debit row, and whether debits carry a minus.
    const int credit = layout.columnOf(ColumnRole::Credit);
    const int debit = layout.columnOf(ColumnRole::Debit);
    if (credit >= 0 && debit >= 0) {
        const ColumnContent& c = content[credit];
        int most = 0;
        for (auto it = c.zeroTexts.cbegin(); it != c.zeroTexts.cend(); ++it)
            if (it.value() > most) {
                most = it.value();
                layout.creditZero = it.key();
            }
        layout.debitsSigned = content[debit].negative * 2 > content[debit].amounts;
    }
    return layout;
}

ConnectionTable rowsTableOf(const CsvLayout& layout) {
    ConnectionTable table = defaultTable(TableKind::Rows);
    auto rowOf = [&](const char* name) {
        for (int r = 1; r < table.rowCount(); ++r)
            if (table.cell(0, r).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return r;
        return -1;
    };
    auto field = [&](ColumnRole role) {
        const int column = layout.columnOf(role);
        return column < 0 ? QString() : QString::number(column + 1);
    };
    table.setCell(3, rowOf("DataOperacji"), field(ColumnRole::Date));

    const int name = rowOf("NazwaPodmiotu");
    table.setCell(3, name, field(ColumnRole::Counterparty));
    const QString account = field(ColumnRole::CounterpartyAccount);
    table.setCell(4, name, account.isEmpty() ? QStringLiteral("-") : QStringLiteral("#(@%1)").arg(account));

    const int title = rowOf("OpisOperacji");
    table.setCell(3, title, field(ColumnRole::Title));
    table.setCell(4, title, QStringLiteral("-"));

    const int amount = rowOf("KwotaOperacji");
    if (layout.columnOf(ColumnRole::Amount) >= 0) {
        table.setCell(3, amount, field(ColumnRole::Amount));
    } else {
        // The credit when there is one, else the debit with a minus (unless the file writes it).
        const QString credit = field(ColumnRole::Credit);
        const QString debit = field(ColumnRole::Debit);
        table.setCell(3, amount, credit);
        if (!debit.isEmpty())
            table.setCell(4, amount,
                          (layout.debitsSigned ? QStringLiteral("#(@%1)") : QStringLiteral("-#(@%1)")).arg(debit));
        if (!credit.isEmpty() && !debit.isEmpty() && !layout.creditZero.isEmpty())
            table.setCell(5, amount, QStringLiteral("@IF(%1|%2|DEF)").arg(credit, layout.creditZero));
    }
    table.setCell(3, rowOf("SaldoOperacji"), field(ColumnRole::Balance));
    return table;
}

} // namespace jpkwb
