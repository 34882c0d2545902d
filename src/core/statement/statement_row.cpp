/*
 * Holds the fixed table of the six columns and a row's storage, and converts between columns and
 * their texts and variants. A row keeps one field per column plus a bit per column in m_set that
 * tells which columns hold a value. The setters set that bit, setNull clears it, and the readers
 * return 0 or an empty text when the bit is clear. Typed text enters through readCellText and
 * variants through setValue; both end in the typed setters. cellText goes the other way, once for
 * each CellFormat. offerColumnText and LongestSeen record the text lengths met by imports and
 * loads.
 */
#include "statement/statement_row.h"

#include "common/notes.h"
#include "common/number_text.h"
#include "xml/node_path.h"

#include <QDate>
#include <QLocale>

#include <climits>

namespace jpkwb {

namespace {

const std::array<ColumnInfo, kStatementColumnCount>& Columns() {
    // The entries are indexed by StatementColumn values, so their order must follow that enum.
    // Only the text columns have a width.
    static const std::array<ColumnInfo, kStatementColumnCount> columns = {{
        {QStringLiteral("NumerWiersza"), QStringLiteral("Numer wiersza"), ColumnType::Integer, 0},
        {QStringLiteral("DataOperacji"), QStringLiteral("Data operacji"), ColumnType::Date, 0},
        {QStringLiteral("NazwaPodmiotu"), QStringLiteral("Nazwa podmiotu"), ColumnType::Text, kTextColumnWidth},
        {QStringLiteral("OpisOperacji"), QStringLiteral("Opis operacji"), ColumnType::Text, kTextColumnWidth},
        {QStringLiteral("KwotaOperacji"), QStringLiteral("Kwota operacji"), ColumnType::Amount, 0},
        {QStringLiteral("SaldoOperacji"), QStringLiteral("Saldo operacji"), ColumnType::Amount, 0},
    }};
    return columns;
}

bool IsValidColumn(int column) {
    return column >= 0 && column < kStatementColumnCount;
}

// A typed amount: grouping by a space or a no-break space, and a decimal comma or point; at most
// two decimals and as many digits before the point as a JPK file takes.
std::optional<Money> ReadTypedAmount(const QString& text) {
    // The decimal sign is picked by whether a comma occurs at all: "1 234,50" is read with a
    // comma, "1234.50" with a point.
    const QChar sign = text.contains(u',') ? u',' : u'.';
    AmountReading reading = readAmountText(text, sign);
    return reading.value;
}

// A character that a text column never keeps: the C0 controls but Tab, LF and CR, DEL, the C1
// controls, and the replacement character that stands for bytes that did not decode (their loss
// is told where the file is read).
bool IsControl(char16_t c) {
    // Tab, LF and CR are kept so that texts spanning several lines survive.
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFD;
}

std::optional<DateValue> ReadTypedDate(const QString& text) {
    DateValue value = kNoDate;
    // The form read by TextToDateValue is tried first. Then come the two dotted layouts; a day or
    // month without a leading zero matches only the second layout.
    if (TextToDateValue(text, value))
        return value;
    for (const char* layout : {"dd.MM.yyyy", "d.M.yyyy"}) {
        const QDate date = QDate::fromString(text, QLatin1String(layout));
        if (date.isValid()) {
            const DateValue dv = QDateToDateValue(date);
            // A result equal to kNoDate is accepted only for 1899-12-30 itself. Any other date
            // that converts to kNoDate is refused rather than stored as "no date".
            if (dv != kNoDate || date == QDate(1899, 12, 30))
                return dv;
        }
    }
    return std::nullopt;
}

} // namespace

const ColumnInfo& columnInfo(int column) {
    // The column must lie in 0..kStatementColumnCount-1; it is not checked here.
    return Columns()[static_cast<size_t>(column)];
}

int findColumn(QStringView name) {
    // A linear search over the six names; because letter case is ignored, "kwotaoperacji" finds
    // column 4.
    for (int i = 0; i < kStatementColumnCount; ++i)
        if (name.compare(Columns()[static_cast<size_t>(i)].name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString columnTypeWord(int column) {
    const ColumnInfo& info = columnInfo(column);
    switch (info.type) {
    case ColumnType::Integer:
        return QStringLiteral("Integer");
    case ColumnType::Date:
        return QStringLiteral("Date");
    case ColumnType::Amount:
        return QStringLiteral("Float");
    case ColumnType::Text:
        // A text column shows its width, as in "String[256]".
        return FormatMessage(QStringLiteral("String[%d]"), {QString::number(info.width)});
    }
    return QString();
}

bool LongestSeen::raise(int column, int length) {
    // Returns false, storing nothing, for an invalid column or a length that is not strictly
    // greater; an equal length is not a new greatest.
    if (!IsValidColumn(column) || length <= m_lengths[static_cast<size_t>(column)])
        return false;
    m_lengths[static_cast<size_t>(column)] = length;
    return true;
}

void offerColumnText(int column, const QString& text, LongestSeen& longestSeen, NoteSink& notes) {
    const ColumnInfo& info = columnInfo(column);
    // The size is capped at INT_MAX so that a huge text cannot overflow the int length.
    const int length = static_cast<int>(qMin<qsizetype>(text.size(), INT_MAX));
    // The greatest length is raised before the width check, so lengths beyond the width are
    // recorded too.
    longestSeen.raise(column, length);
    if (length > info.width)
        notes.loss(FormatMessage(QStringLiteral("Do pola %s[%d] wczytywana wartość ma długość %d !"),
                                 {info.name, QString::number(info.width), QString::number(length)}));
}

// ---- StatementRow ------------------------------------------------------------------------------

qint32 StatementRow::integer(int column) const {
    // Only the row-number column yields an integer; every other column, and an empty one, gives 0.
    return column == kRowNumberColumn && !isNull(column) ? m_rowNumber : 0;
}

double StatementRow::number(int column) const {
    if (isNull(column))
        return 0;
    switch (column) {
    case kRowNumberColumn:
        // For the date column the stored date value comes back as a number; operator== and
        // cellText rely on this.
        return m_rowNumber;
    case kOperationDateColumn:
        return m_operationDate;
    default:
        return 0;
    }
}

Money StatementRow::amount(int column) const {
    if (isNull(column))
        return Money();
    if (column == kAmountColumn)
        return m_amount;
    if (column == kBalanceColumn)
        return m_balance;
    return Money();
}

QString StatementRow::text(int column) const {
    if (isNull(column))
        return QString();
    switch (column) {
    case kCounterpartyColumn:
        return m_counterparty;
    case kDescriptionColumn:
        return m_description;
    default:
        return QString();
    }
}

QVariant StatementRow::value(int column) const {
    // There is one column of each of the types Integer and Date, so those cases can read their
    // fields directly; the amount and text cases pick their field by column.
    if (!IsValidColumn(column) || isNull(column))
        return QVariant();
    switch (columnInfo(column).type) {
    case ColumnType::Integer:
        return QVariant(m_rowNumber);
    case ColumnType::Date:
        return QVariant(DateValueToQDate(m_operationDate));
    case ColumnType::Amount:
        return QVariant::fromValue(amount(column));
    case ColumnType::Text:
        return QVariant(text(column));
    }
    return QVariant();
}

void StatementRow::setNull(int column) {
    if (!IsValidColumn(column))
        return;
    // Only the bit is cleared for the non-text columns; their stale fields are ignored because
    // every reader and operator== check the bit first. Texts are also cleared so that their memory
    // is released.
    m_set &= static_cast<quint8>(~(1u << column));
    if (column == kCounterpartyColumn)
        m_counterparty.clear();
    else if (column == kDescriptionColumn)
        m_description.clear();
}

void StatementRow::setInteger(int column, qint32 value) {
    if (column != kRowNumberColumn)
        return;
    m_rowNumber = value;
    // A setter called with a column of another type does nothing and leaves the bit as it was.
    m_set |= static_cast<quint8>(1u << column);
}

void StatementRow::setDate(int column, DateValue value) {
    if (column != kOperationDateColumn)
        return;
    m_operationDate = value;
    m_set |= static_cast<quint8>(1u << column);
}

void StatementRow::setAmount(int column, Money value) {
    if (column == kAmountColumn)
        m_amount = value;
    else if (column == kBalanceColumn)
        m_balance = value;
    else
        return;
    m_set |= static_cast<quint8>(1u << column);
}

void StatementRow::setText(int column, const QString& value) {
    if (column != kCounterpartyColumn && column != kDescriptionColumn)
        return;
    // Only as much of the text is looked at as the column can take: a text of a hundred million
    // characters costs no more than one of two hundred.
    QString kept = value;
    // The quick path: a text within the width and free of control characters is stored as it is,
    // without rebuilding it.
    bool clean = kept.size() <= kTextColumnWidth;
    for (qsizetype i = 0; clean && i < kept.size(); ++i)
        clean = !IsControl(kept[i].unicode());
    if (!clean) {
        kept.clear();
        // Otherwise the text is rebuilt, skipping control characters and stopping once the width
        // is reached in kept units, not input units. A text of 300 plain letters keeps its first
        // 256, and the loop ends there.
        for (qsizetype i = 0; i < value.size() && kept.size() < kTextColumnWidth; ++i) {
            const QChar c = value[i];
            if (IsControl(c.unicode()))
                continue;
            // A character beyond the first plane is two units: both, or neither when only one fits.
            if (c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
                // With 255 units kept and a surrogate pair next, the pair does not fit and 255
                // units stay. A lone surrogate is kept as one unit.
                if (kept.size() + 2 > kTextColumnWidth)
                    break;
                kept.append(c);
                kept.append(value[++i]);
                continue;
            }
            kept.append(c);
        }
    }
    // A text made by appending has room to grow, a quarter of a statement's memory on a million
    // rows: the row keeps only what it holds.
    if (kept.capacity() > kept.size())
        kept.squeeze();
    (column == kCounterpartyColumn ? m_counterparty : m_description) = kept;
    m_set |= static_cast<quint8>(1u << column);
}

bool StatementRow::setValue(int column, const QVariant& value) {
    if (!IsValidColumn(column))
        return false;
    // An invalid or null variant empties the column and counts as success.
    if (!value.isValid() || value.isNull()) {
        setNull(column);
        return true;
    }
    switch (columnInfo(column).type) {
    case ColumnType::Integer: {
        bool ok = false;
        const int v = value.toInt(&ok);
        if (!ok)
            return false;
        setInteger(column, v);
        return true;
    }
    case ColumnType::Date: {
        // A QDate is converted to a date value. Any other variant is taken as a date value number
        // of days; 1.0, for example, is 1899-12-31.
        if (value.typeId() == QMetaType::QDate) {
            const QDate date = value.toDate();
            if (!date.isValid())
                return false;
            setDate(column, QDateToDateValue(date));
            return true;
        }
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            return false;
        setDate(column, v);
        return true;
    }
    case ColumnType::Amount: {
        // A Money variant is stored as it is, with no conversion through text.
        if (value.canConvert<Money>() && value.userType() == qMetaTypeId<Money>()) {
            setAmount(column, value.value<Money>());
            return true;
        }
        // A number is taken by its shortest decimal text, which must have at most two decimals:
        // -150.5 is -150,50, while 849.499 is refused rather than rounded.
        QString text;
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            text = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
            text = QString::number(value.toLongLong());
        else if (value.typeId() == QMetaType::QString)
            text = value.toString();
        else
            return false;
        const std::optional<Money> v = readPlainMoney(text);
        if (!v)
            return false;
        setAmount(column, *v);
        return true;
    }
    case ColumnType::Text:
        // Any variant is accepted as text; setText filters it and cuts it to the width.
        setText(column, value.toString());
        return true;
    }
    return false;
}

bool StatementRow::operator==(const StatementRow& other) const {
    // Comparing the bits first makes a column that is empty in one row and holds 0 in the other
    // count as a difference.
    if (m_set != other.m_set)
        return false;
    for (int c = 0; c < kStatementColumnCount; ++c) {
        if (isNull(c))
            continue;
        const ColumnType type = columnInfo(c).type;
        // Empty columns are skipped, so stale fields left by setNull never affect the result.
        if (type == ColumnType::Text     ? text(c) != other.text(c)
            : type == ColumnType::Amount ? amount(c) != other.amount(c)
                                         : number(c) != other.number(c))
            return false;
    }
    return true;
}

// ---- text forms ----------------------------------------------------------------------------------

QString cellText(const StatementRow& row, int column, CellFormat format) {
    // An empty column gives an empty text in every format, which keeps it apart from 0.
    if (!IsValidColumn(column) || row.isNull(column))
        return QString();
    switch (columnInfo(column).type) {
    case ColumnType::Integer:
        return QString::number(row.integer(column));
    case ColumnType::Date:
        // Display and Edit share the dd.MM.yyyy form, and a date value that gives no valid QDate
        // shows empty. Xml and Report go through DateToText.
        if (format == CellFormat::Display || format == CellFormat::Edit) {
            const QDate date = DateValueToQDate(row.number(column));
            return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        }
        return DateToText(row.number(column));
    case ColumnType::Amount:
        switch (format) {
        case CellFormat::Xml:
            return moneyXmlText(row.amount(column));
        case CellFormat::Edit:
            return moneyEditText(row.amount(column));
        case CellFormat::Display:
        case CellFormat::Report:
            return moneyDisplayText(row.amount(column));
        }
        break;
    case ColumnType::Text:
        return row.text(column);
    }
    return QString();
}

bool readCellText(int column, const QString& typed, StatementRow& row, QString* error) {
    if (!IsValidColumn(column))
        return false;
    const ColumnInfo& info = columnInfo(column);
    // Text columns keep what was typed, spaces included, so " " is stored as a one-space text.
    // Other columns are trimmed first, so " 12 " reads as 12.
    const QString text = info.type == ColumnType::Text ? typed : typed.trimmed();
    if (text.isEmpty()) {
        row.setNull(column);
        return true;
    }
    // Fills `error`, when one is given, with the pattern and the trimmed text put in for %s, then
    // returns false; the row is left untouched.
    auto refuse = [&](const char* pattern) {
        if (error)
            *error = FormatMessage(QString::fromUtf8(pattern), {text});
        return false;
    };
    switch (info.type) {
    case ColumnType::Integer: {
        const std::optional<qint32> value = ReadDecimalInteger(text);
        if (!value)
            return refuse("'%s' nie jest poprawną liczbą całkowitą");
        row.setInteger(column, *value);
        return true;
    }
    case ColumnType::Date: {
        const std::optional<DateValue> value = ReadTypedDate(text);
        if (!value)
            return refuse("'%s' nie jest poprawną datą");
        row.setDate(column, *value);
        return true;
    }
    case ColumnType::Amount: {
        const std::optional<Money> value = ReadTypedAmount(text);
        if (!value)
            return refuse("'%s' nie jest poprawną liczbą zmiennoprzecinkową");
        row.setAmount(column, *value);
        return true;
    }
    case ColumnType::Text:
        // The text is stored through setText, which may drop characters and cut it to the column's
        // width.
        row.setText(column, text);
        return true;
    }
    return false;
}

} // namespace jpkwb
