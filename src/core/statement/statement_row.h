#pragma once
// A statement row: one operation of the bank statement, with six nullable columns in a fixed
// order. An empty column is told apart from a value (0 or an empty text): the JPK writer leaves
// out the element of an empty column. Dates are date values (days from 1899-12-30), amounts
// exact Money (positive for a credit, negative for a debit), texts at most 256 characters with
// no control characters.
#include "common/date_value.h"
#include "common/money.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <array>

namespace jpkwb {

class NoteSink;

// The columns, in their order. Their names are data: element names of the JPK file, the names
// that the statement connection table gives.
enum StatementColumn : int {
    kRowNumberColumn,     // NumerWiersza
    kOperationDateColumn, // DataOperacji
    kCounterpartyColumn,  // NazwaPodmiotu
    kDescriptionColumn,   // OpisOperacji
    kAmountColumn,        // KwotaOperacji
    kBalanceColumn,       // SaldoOperacji
    kStatementColumnCount
};

enum class ColumnType { Integer, Date, Amount, Text };

struct ColumnInfo {
    QString name;         // "KwotaOperacji"; found by name with letter case ignored
    QString displayLabel; // "Kwota operacji": the grid's title and the messages' name
    ColumnType type;
    int width; // characters of a text column; 0 for the others
};

// The width of the two text columns: what the JPK file's text type takes.
constexpr int kTextColumnWidth = 256;

const ColumnInfo& columnInfo(int column);
// The column of that name, letter case ignored; -1 when there is none.
int findColumn(QStringView name);
// The word the statement connection table shows for a column's type: "Integer", "Date", "Float",
// or "String[256]".
QString columnTypeWord(int column);

// The greatest length of a text offered to each text column by an import or a load since the
// start; only ever raised, also beyond the width.
class LongestSeen {
public:
    int of(int column) const { return m_lengths[static_cast<size_t>(column)]; }
    // True when the length was a new greatest.
    bool raise(int column, int length);
    bool operator==(const LongestSeen&) const = default;

private:
    std::array<int, kStatementColumnCount> m_lengths{};
};

// A text offered to a text column by an import or a load: raises the column's LongestSeen and,
// when the text is longer than the column, tells "Do pola %s[%d] wczytywana wartość ma długość %d !"
// as a loss (the sink adds the file and line it knows). The caller stores the text; setText cuts it.
void offerColumnText(int column, const QString& text, LongestSeen& longestSeen, NoteSink& notes);

class StatementRow {
public:
    bool isNull(int column) const { return (m_set & (1u << column)) == 0; }
    bool isEmpty() const { return m_set == 0; }
    qint32 integer(int column) const; // the integer column (0 when empty)
    double number(int column) const;  // the date column, or the integer column (0 when empty)
    Money amount(int column) const;   // an amount column (0 when empty)
    QString text(int column) const;   // a text column (empty when empty)
    // Empty QVariant, or qint32 / QDate / Money / QString by the column's type.
    QVariant value(int column) const;

    void setNull(int column);
    void setInteger(int column, qint32 value);
    void setDate(int column, DateValue value);
    void setAmount(int column, Money value);
    // Drops control characters and cuts the text to the column's width (a pair of surrogates is
    // never split).
    void setText(int column, const QString& value);
    // By the column's type from a variant of that type (an empty variant: empty column; an amount
    // from Money, a text in the plain form "-1234.50", an integer, or a double whose shortest
    // decimal text has at most two decimals); false, with nothing changed, for a variant that does
    // not convert.
    bool setValue(int column, const QVariant& value);

    bool operator==(const StatementRow& other) const;

private:
    quint8 m_set = 0;
    qint32 m_rowNumber = 0;
    double m_operationDate = 0;
    Money m_amount;
    Money m_balance;
    QString m_counterparty;
    QString m_description;
};

// One way of turning a value into text per purpose, so that every place that shows or writes a
// column goes through the same switch on its type.
enum class CellFormat {
    Xml,     // the JPK file: amounts "1234.50", dates "yyyy-mm-dd", integers, texts as stored
    Display, // the window: amounts "1 234,50", dates "dd.mm.yyyy"
    Edit,    // the window's editor: amounts "1234,50", dates "dd.mm.yyyy"
    Report,  // the command line: amounts "1 234,50", dates "yyyy-mm-dd"
};
// The text of a column of a row; empty for an empty column.
QString cellText(const StatementRow& row, int column, CellFormat format);

// Reads a text typed into a column (Display or Edit form; amounts also with a point, dates also
// "yyyy-mm-dd"). An empty text gives an empty column. False, with the reason in `error` (Polish),
// when the text does not convert.
bool readCellText(int column, const QString& text, StatementRow& row, QString* error);

} // namespace jpkwb

// A row moves in memory as its bytes: a list of a million of them grows without copying each one.
Q_DECLARE_TYPEINFO(jpkwb::StatementRow, Q_RELOCATABLE_TYPE);
