#pragma once
// The statement row table mt_WB_: the operations of the bank statement, one row per operation, in
// the order they were added. Six nullable columns with their descriptors; one current row; a row is
// appended or edited in a buffer and then posted or cancelled.
//
// Change notifications are Qt signals shaped so that a QAbstractTableModel can follow them one to
// one (begin/end insert, remove, reset). Between disableControls() and the matching
// enableControls() no row signal is sent at all: the first change inside such a span sends
// tableAboutToBeReset() once, and the final enableControls() sends tableReset() once, so a bulk
// append of a million rows costs the view nothing until it is over.
#include "common/date_value.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace jpkwb {

enum class ColumnType { Integer, Date, Float, Text };

struct ColumnDescriptor {
    QString name;         // found by name, letter case ignored
    QString displayLabel; // the grid's column title
    ColumnType type;
    int width;             // characters of a text column; 0 for the others
    QString displayFormat; // ",0.00" for amounts, empty otherwise
    // The greatest length of a text offered to the column by an import or a load since the start;
    // only ever raised, also beyond the width; emptying the table leaves it alone.
    int LongestSeen = 0;
};

// The type word that the statement connection table shows for a column: "Integer", "Date",
// "Float", or "String[128]" with the column's width.
QString ColumnTypeWord(const ColumnDescriptor& column);

// One row: each column is empty (null) or holds a value of the column's type. Dates are date
// values (days from 1899-12-30), amounts doubles, texts already fitted to their column.
class StatementRow {
public:
    bool isNull(int column) const { return (m_set & (1u << column)) == 0; }
    qint32 integer(int column) const; // the integer column (0 when null)
    double number(int column) const;  // a date or amount column (0 when null); the integer column too
    QString text(int column) const;   // a text column (empty when null)
    // Null QVariant, or qint32 / QDate / double / QString by the column's type.
    QVariant value(int column) const;

private:
    friend class StatementTable;
    quint8 m_set = 0;
    qint32 m_numerWiersza = 0;
    double m_dataOperacji = 0;
    double m_kwotaOperacji = 0;
    double m_saldoOperacji = 0;
    QString m_nazwaPodmiotu;
    QString m_opisOperacji;
};

class StatementTable : public QObject {
    Q_OBJECT
public:
    enum Column { NumerWiersza, DataOperacji, NazwaPodmiotu, OpisOperacji, KwotaOperacji, SaldoOperacji, kColumnCount };
    enum class State { Browse, Edit, Insert };

    explicit StatementTable(QObject* parent = nullptr);

    // ---- columns
    int columnCount() const { return kColumnCount; }
    const ColumnDescriptor& column(int index) const { return m_columns[index]; }
    // The column named so, letter case ignored; -1 when there is none.
    int findColumn(QStringView name) const;
    void raiseLongestSeen(int column, int length);

    // ---- rows (posted rows only; a row being appended is not counted until it is posted)
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const StatementRow& row(int index) const { return m_rows[static_cast<size_t>(index)]; }

    // ---- current row
    // -1 while the table is empty and nothing is being appended; rowCount() while a new row is
    // being appended.
    int currentRow() const { return m_current; }
    // The values of the current row as they stand: the edit buffer while editing or appending.
    const StatementRow& current() const;
    // Moving posts a pending edit or append first.
    void setCurrentRow(int index);
    void first();
    void next();  // at the last row: stays there and sets eof()
    void prior(); // at the first row: stays there and sets bof()
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    // ---- editing
    State state() const { return m_state; }
    // A new, empty row becomes current in the insert state (a pending edit is posted first).
    void append();
    // Starts editing the current row (nothing when the table is empty or already editing).
    void edit();
    // Setters act on the edit buffer; outside edit and insert they do nothing.
    void setNull(int column);
    void setInteger(int column, qint32 value);
    void setDate(int column, DateValue value);
    void setFloat(int column, double value);
    // Keeps only characters that Windows-1250 can encode and cuts the text to the column's width.
    void setText(int column, const QString& value);
    // Sets a column by its type from a variant (null: empty); the name overload throws the error
    // "Brak szukanego pola [%s] ???" for an unknown column.
    void setValue(int column, const QVariant& value);
    void setValue(const QString& columnName, const QVariant& value);
    void post();   // the buffer becomes the row (appended rows go last)
    void cancel(); // the buffer is dropped; an appended row disappears
    // Deletes the current row after asking the before-delete hook; false when it declined or
    // there is no row.
    bool deleteCurrent();
    void setBeforeDelete(std::function<bool(int row)> hook) { m_beforeDelete = std::move(hook); }
    // All rows go at once, without the per-row question; LongestSeen stays.
    void emptyTable();

    // ---- notifications (nestable)
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

Q_SIGNALS:
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row);
    void tableAboutToBeReset();
    void tableReset();
    void currentRowChanged(int row);
    void stateChanged(jpkwb::StatementTable::State state);
    // After a posted row and after a deleted row (the count label of the window).
    void afterPost();
    void afterDelete();

private:
    bool quiet(); // true while controls are disabled; announces the coming reset once
    void setCurrentInternal(int index);
    void setState(State state);

    ColumnDescriptor m_columns[kColumnCount];
    std::vector<StatementRow> m_rows;
    StatementRow m_buffer;
    State m_state = State::Browse;
    int m_current = -1;
    int m_beforeInsert = -1; // the current row before append(), restored by cancel()
    bool m_eof = true;
    bool m_bof = true;
    int m_disabled = 0;
    bool m_resetPending = false;
    int m_currentAtDisable = -1;
    State m_stateAtDisable = State::Browse;
    std::function<bool(int)> m_beforeDelete;
};

} // namespace jpkwb
