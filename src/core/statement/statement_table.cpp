#include "statement/statement_table.h"

#include "common/encoding.h"
#include "common/error.h"
#include "common/number_text.h"

namespace jpkwb {

QString ColumnTypeWord(const ColumnDescriptor& column) {
    switch (column.type) {
    case ColumnType::Integer:
        return QStringLiteral("Integer");
    case ColumnType::Date:
        return QStringLiteral("Date");
    case ColumnType::Float:
        return QStringLiteral("Float");
    case ColumnType::Text:
        return FormatMessage(QStringLiteral("String[%d]"), {QString::number(column.width)});
    }
    return QString();
}

// ---- StatementRow ------------------------------------------------------------------------------

qint32 StatementRow::integer(int column) const {
    return column == StatementTable::NumerWiersza && !isNull(column) ? m_numerWiersza : 0;
}

double StatementRow::number(int column) const {
    if (isNull(column))
        return 0;
    switch (column) {
    case StatementTable::NumerWiersza:
        return m_numerWiersza;
    case StatementTable::DataOperacji:
        return m_dataOperacji;
    case StatementTable::KwotaOperacji:
        return m_kwotaOperacji;
    case StatementTable::SaldoOperacji:
        return m_saldoOperacji;
    default:
        return 0;
    }
}

QString StatementRow::text(int column) const {
    if (isNull(column))
        return QString();
    switch (column) {
    case StatementTable::NazwaPodmiotu:
        return m_nazwaPodmiotu;
    case StatementTable::OpisOperacji:
        return m_opisOperacji;
    default:
        return QString();
    }
}

QVariant StatementRow::value(int column) const {
    if (column < 0 || column >= StatementTable::kColumnCount || isNull(column))
        return QVariant();
    switch (column) {
    case StatementTable::NumerWiersza:
        return QVariant(m_numerWiersza);
    case StatementTable::DataOperacji:
        return QVariant(DateValueToQDate(m_dataOperacji));
    case StatementTable::NazwaPodmiotu:
        return QVariant(m_nazwaPodmiotu);
    case StatementTable::OpisOperacji:
        return QVariant(m_opisOperacji);
    case StatementTable::KwotaOperacji:
        return QVariant(m_kwotaOperacji);
    case StatementTable::SaldoOperacji:
        return QVariant(m_saldoOperacji);
    default:
        return QVariant();
    }
}

// ---- StatementTable ----------------------------------------------------------------------------

StatementTable::StatementTable(QObject* parent) : QObject(parent) {
    const QString amount = QStringLiteral(",0.00");
    m_columns[NumerWiersza] = {
        QStringLiteral("NumerWiersza"), QStringLiteral("Numer wiersza"), ColumnType::Integer, 0, QString(), 0};
    m_columns[DataOperacji] = {
        QStringLiteral("DataOperacji"), QStringLiteral("Data operacji"), ColumnType::Date, 0, QString(), 0};
    m_columns[NazwaPodmiotu] = {
        QStringLiteral("NazwaPodmiotu"), QStringLiteral("Nazwa podmiotu"), ColumnType::Text, 128, QString(), 0};
    m_columns[OpisOperacji] = {
        QStringLiteral("OpisOperacji"), QStringLiteral("Opis operacji"), ColumnType::Text, 128, QString(), 0};
    m_columns[KwotaOperacji] = {
        QStringLiteral("KwotaOperacji"), QStringLiteral("Kwota operacji"), ColumnType::Float, 0, amount, 0};
    m_columns[SaldoOperacji] = {
        QStringLiteral("SaldoOperacji"), QStringLiteral("Saldo operacji"), ColumnType::Float, 0, amount, 0};
}

int StatementTable::findColumn(QStringView name) const {
    for (int i = 0; i < kColumnCount; ++i)
        if (name.compare(m_columns[i].name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void StatementTable::raiseLongestSeen(int column, int length) {
    if (column >= 0 && column < kColumnCount && length > m_columns[column].LongestSeen)
        m_columns[column].LongestSeen = length;
}

const StatementRow& StatementTable::current() const {
    static const StatementRow kEmpty;
    if (m_state != State::Browse)
        return m_buffer;
    if (m_current < 0 || m_current >= rowCount())
        return kEmpty;
    return m_rows[static_cast<size_t>(m_current)];
}

bool StatementTable::quiet() {
    if (m_disabled == 0)
        return false;
    if (!m_resetPending) {
        m_resetPending = true;
        Q_EMIT tableAboutToBeReset();
    }
    return true;
}

void StatementTable::setCurrentInternal(int index) {
    if (index == m_current)
        return;
    m_current = index;
    if (m_disabled == 0)
        Q_EMIT currentRowChanged(m_current);
}

void StatementTable::setState(State state) {
    if (state == m_state)
        return;
    m_state = state;
    if (m_disabled == 0)
        Q_EMIT stateChanged(m_state);
}

void StatementTable::setCurrentRow(int index) {
    if (m_state != State::Browse)
        post();
    if (m_rows.empty()) {
        m_eof = m_bof = true;
        setCurrentInternal(-1);
        return;
    }
    m_eof = m_bof = false;
    setCurrentInternal(qBound(0, index, rowCount() - 1));
}

void StatementTable::first() {
    setCurrentRow(0);
    m_bof = true;
    m_eof = m_rows.empty();
}

void StatementTable::next() {
    if (m_state != State::Browse)
        post();
    if (m_current >= 0 && m_current < rowCount() - 1) {
        m_bof = m_eof = false;
        setCurrentInternal(m_current + 1);
    } else {
        m_eof = true;
    }
}

void StatementTable::prior() {
    if (m_state != State::Browse)
        post();
    if (m_current > 0 && m_current < rowCount()) {
        m_bof = m_eof = false;
        setCurrentInternal(m_current - 1);
    } else {
        m_bof = true;
    }
}

void StatementTable::last() {
    setCurrentRow(rowCount() - 1);
    m_eof = true;
    m_bof = m_rows.empty();
}

void StatementTable::append() {
    if (m_state != State::Browse)
        post();
    m_beforeInsert = m_current;
    m_buffer = StatementRow();
    setState(State::Insert);
    setCurrentInternal(rowCount());
}

void StatementTable::edit() {
    if (m_state != State::Browse || m_current < 0 || m_current >= rowCount())
        return;
    m_buffer = m_rows[static_cast<size_t>(m_current)];
    setState(State::Edit);
}

void StatementTable::setNull(int column) {
    if (m_state == State::Browse || column < 0 || column >= kColumnCount)
        return;
    m_buffer.m_set &= static_cast<quint8>(~(1u << column));
    switch (column) {
    case NazwaPodmiotu:
        m_buffer.m_nazwaPodmiotu.clear();
        break;
    case OpisOperacji:
        m_buffer.m_opisOperacji.clear();
        break;
    default:
        break;
    }
}

void StatementTable::setInteger(int column, qint32 value) {
    if (m_state == State::Browse)
        return;
    switch (column) {
    case NumerWiersza:
        m_buffer.m_numerWiersza = value;
        break;
    case DataOperacji:
    case KwotaOperacji:
    case SaldoOperacji:
        setFloat(column, value);
        return;
    case NazwaPodmiotu:
    case OpisOperacji:
        setText(column, QString::number(value));
        return;
    default:
        return;
    }
    m_buffer.m_set |= static_cast<quint8>(1u << column);
}

void StatementTable::setDate(int column, DateValue value) {
    setFloat(column, value);
}

void StatementTable::setFloat(int column, double value) {
    if (m_state == State::Browse)
        return;
    switch (column) {
    case NumerWiersza:
        m_buffer.m_numerWiersza = static_cast<qint32>(value);
        break;
    case DataOperacji:
        m_buffer.m_dataOperacji = value;
        break;
    case KwotaOperacji:
        m_buffer.m_kwotaOperacji = value;
        break;
    case SaldoOperacji:
        m_buffer.m_saldoOperacji = value;
        break;
    default:
        return;
    }
    m_buffer.m_set |= static_cast<quint8>(1u << column);
}

void StatementTable::setText(int column, const QString& value) {
    if (m_state == State::Browse)
        return;
    QString* target = nullptr;
    switch (column) {
    case NazwaPodmiotu:
        target = &m_buffer.m_nazwaPodmiotu;
        break;
    case OpisOperacji:
        target = &m_buffer.m_opisOperacji;
        break;
    default:
        return;
    }
    *target = KeepWindows1250(value);
    if (target->size() > m_columns[column].width)
        target->truncate(m_columns[column].width);
    // A text from a parsed line may sit in a block with spare room; a row keeps only its size, which
    // matters at a million rows.
    target->squeeze();
    m_buffer.m_set |= static_cast<quint8>(1u << column);
}

void StatementTable::setValue(int column, const QVariant& value) {
    if (column < 0 || column >= kColumnCount)
        return;
    if (!value.isValid() || value.isNull()) {
        setNull(column);
        return;
    }
    switch (m_columns[column].type) {
    case ColumnType::Integer:
        setInteger(column, value.toInt());
        break;
    case ColumnType::Date:
        setDate(column,
                value.metaType().id() == QMetaType::QDate ? QDateToDateValue(value.toDate()) : value.toDouble());
        break;
    case ColumnType::Float:
        setFloat(column, value.toDouble());
        break;
    case ColumnType::Text:
        setText(column, value.toString());
        break;
    }
}

void StatementTable::setValue(const QString& columnName, const QVariant& value) {
    const int column = findColumn(columnName);
    if (column < 0)
        throw Error(FormatMessage(QStringLiteral("Brak szukanego pola [%s] ???"), {columnName}));
    setValue(column, value);
}

void StatementTable::post() {
    if (m_state == State::Insert) {
        const int index = rowCount();
        const bool loud = !quiet();
        if (loud)
            Q_EMIT rowsAboutToBeInserted(index, index);
        m_rows.push_back(std::move(m_buffer));
        m_buffer = StatementRow();
        m_state = State::Browse;
        m_current = index; // already announced by append()
        m_eof = m_bof = false;
        if (loud) {
            Q_EMIT rowsInserted(index, index);
            Q_EMIT stateChanged(m_state);
            Q_EMIT afterPost();
        }
    } else if (m_state == State::Edit) {
        const bool loud = !quiet();
        m_rows[static_cast<size_t>(m_current)] = std::move(m_buffer);
        m_buffer = StatementRow();
        m_state = State::Browse;
        if (loud) {
            Q_EMIT rowChanged(m_current);
            Q_EMIT stateChanged(m_state);
            Q_EMIT afterPost();
        }
    }
}

void StatementTable::cancel() {
    if (m_state == State::Browse)
        return;
    const State was = m_state;
    m_buffer = StatementRow();
    setState(State::Browse);
    if (was == State::Insert)
        setCurrentInternal(m_rows.empty() ? -1 : qBound(0, m_beforeInsert, rowCount() - 1));
}

bool StatementTable::deleteCurrent() {
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_current < 0 || m_current >= rowCount())
        return false;
    if (m_beforeDelete && !m_beforeDelete(m_current))
        return false;
    const int index = m_current;
    const bool loud = !quiet();
    if (loud)
        Q_EMIT rowsAboutToBeRemoved(index, index);
    m_rows.erase(m_rows.begin() + index);
    m_current = m_rows.empty() ? -1 : qMin(index, rowCount() - 1);
    m_eof = m_bof = m_rows.empty();
    if (loud) {
        Q_EMIT rowsRemoved(index, index);
        Q_EMIT currentRowChanged(m_current);
        Q_EMIT afterDelete();
    }
    return true;
}

void StatementTable::emptyTable() {
    const bool loud = !quiet();
    if (loud)
        Q_EMIT tableAboutToBeReset();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_buffer = StatementRow();
    m_state = State::Browse;
    m_current = -1;
    m_eof = m_bof = true;
    if (loud) {
        Q_EMIT tableReset();
        Q_EMIT stateChanged(m_state);
        Q_EMIT currentRowChanged(m_current);
    }
}

void StatementTable::disableControls() {
    if (m_disabled++ == 0) {
        m_resetPending = false;
        m_currentAtDisable = m_current;
        m_stateAtDisable = m_state;
    }
}

void StatementTable::enableControls() {
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    if (m_resetPending) {
        m_resetPending = false;
        Q_EMIT tableReset();
    }
    if (m_state != m_stateAtDisable)
        Q_EMIT stateChanged(m_state);
    if (m_current != m_currentAtDisable)
        Q_EMIT currentRowChanged(m_current);
}

} // namespace jpkwb
