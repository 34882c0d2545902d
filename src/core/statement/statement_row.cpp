#include "statement/statement_row.h"

#include "common/encoding.h"
#include "common/notes.h"
#include "common/number_text.h"
#include "xml/node_path.h"

#include <QDate>

#include <climits>

namespace jpkwb {

namespace {

const std::array<ColumnInfo, kStatementColumnCount>& Columns() {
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

// The amount in the Polish form without grouping, as an editor shows it: "-1234,50".
QString EditAmount(double value) {
    QString text = FixedHalfAwayFromZero(value, 15, 2);
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    text.replace(u'.', u',');
    return text;
}

std::optional<double> ReadTypedAmount(QString text) {
    // Grouping by a space or a no-break space, and a decimal comma or point.
    text.remove(u' ');
    text.remove(QChar(0x00A0));
    text.remove(QChar(0x202F));
    text.replace(u',', u'.');
    return ReadXmlNumber(text);
}

std::optional<DateValue> ReadTypedDate(const QString& text) {
    DateValue value = kNoDate;
    if (TextToDateValue(text, value))
        return value;
    for (const char* layout : {"dd.MM.yyyy", "d.M.yyyy"}) {
        const QDate date = QDate::fromString(text, QLatin1String(layout));
        if (date.isValid()) {
            const DateValue dv = QDateToDateValue(date);
            if (dv != kNoDate || date == QDate(1899, 12, 30))
                return dv;
        }
    }
    return std::nullopt;
}

} // namespace

const ColumnInfo& columnInfo(int column) {
    return Columns()[static_cast<size_t>(column)];
}

int findColumn(QStringView name) {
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
        return FormatMessage(QStringLiteral("String[%d]"), {QString::number(info.width)});
    }
    return QString();
}

bool LongestSeen::raise(int column, int length) {
    if (!IsValidColumn(column) || length <= m_lengths[static_cast<size_t>(column)])
        return false;
    m_lengths[static_cast<size_t>(column)] = length;
    return true;
}

void offerColumnText(int column, const QString& text, LongestSeen& longestSeen, NoteSink& notes) {
    const ColumnInfo& info = columnInfo(column);
    const int length = static_cast<int>(qMin<qsizetype>(text.size(), INT_MAX));
    longestSeen.raise(column, length);
    if (length > info.width)
        notes.info(FormatMessage(QStringLiteral("Do pola %s[%d] wczytywana wartość ma długość %d !"),
                                 {info.name, QString::number(info.width), QString::number(length)}));
}

// ---- StatementRow ------------------------------------------------------------------------------

qint32 StatementRow::integer(int column) const {
    return column == kRowNumberColumn && !isNull(column) ? m_rowNumber : 0;
}

double StatementRow::number(int column) const {
    if (isNull(column))
        return 0;
    switch (column) {
    case kRowNumberColumn:
        return m_rowNumber;
    case kOperationDateColumn:
        return m_operationDate;
    case kAmountColumn:
        return m_amount;
    case kBalanceColumn:
        return m_balance;
    default:
        return 0;
    }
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
    if (!IsValidColumn(column) || isNull(column))
        return QVariant();
    switch (columnInfo(column).type) {
    case ColumnType::Integer:
        return QVariant(m_rowNumber);
    case ColumnType::Date:
        return QVariant(DateValueToQDate(m_operationDate));
    case ColumnType::Amount:
        return QVariant(number(column));
    case ColumnType::Text:
        return QVariant(text(column));
    }
    return QVariant();
}

void StatementRow::setNull(int column) {
    if (!IsValidColumn(column))
        return;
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
    m_set |= static_cast<quint8>(1u << column);
}

void StatementRow::setDate(int column, DateValue value) {
    if (column != kOperationDateColumn)
        return;
    m_operationDate = value;
    m_set |= static_cast<quint8>(1u << column);
}

void StatementRow::setAmount(int column, double value) {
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
    if (kept.size() > kTextColumnWidth || !FitsWindows1250(kept)) {
        kept.clear();
        for (qsizetype i = 0; i < value.size() && kept.size() < kTextColumnWidth; ++i)
            if (IsWindows1250Char(value[i]))
                kept.append(value[i]);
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
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            return false;
        setAmount(column, v);
        return true;
    }
    case ColumnType::Text:
        setText(column, value.toString());
        return true;
    }
    return false;
}

bool StatementRow::operator==(const StatementRow& other) const {
    if (m_set != other.m_set)
        return false;
    for (int c = 0; c < kStatementColumnCount; ++c) {
        if (isNull(c))
            continue;
        if (columnInfo(c).type == ColumnType::Text ? text(c) != other.text(c) : number(c) != other.number(c))
            return false;
    }
    return true;
}

// ---- text forms ----------------------------------------------------------------------------------

QString cellText(const StatementRow& row, int column, CellFormat format) {
    if (!IsValidColumn(column) || row.isNull(column))
        return QString();
    switch (columnInfo(column).type) {
    case ColumnType::Integer:
        return QString::number(row.integer(column));
    case ColumnType::Date:
        if (format == CellFormat::Display || format == CellFormat::Edit) {
            const QDate date = DateValueToQDate(row.number(column));
            return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        }
        return DateToText(row.number(column));
    case ColumnType::Amount:
        switch (format) {
        case CellFormat::Xml:
            return amountToXmlText(row.number(column));
        case CellFormat::Edit:
            return EditAmount(row.number(column));
        case CellFormat::Display:
        case CellFormat::Report:
            return FormatAmount(row.number(column));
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
    const QString text = info.type == ColumnType::Text ? typed : typed.trimmed();
    if (text.isEmpty()) {
        row.setNull(column);
        return true;
    }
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
        const std::optional<double> value = ReadTypedAmount(text);
        if (!value)
            return refuse("'%s' nie jest poprawną liczbą zmiennoprzecinkową");
        row.setAmount(column, *value);
        return true;
    }
    case ColumnType::Text:
        row.setText(column, text);
        return true;
    }
    return false;
}

} // namespace jpkwb
