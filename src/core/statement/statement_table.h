#pragma once
// The statement rows: the operations of the statement being prepared, in the order they were
// added (no index, no sorting), and the longest texts offered to the text columns. The table has
// no cursor: engine code addresses rows by number, and the current row is the view's business.
//
// Signals are shaped so that a QAbstractTableModel follows them one to one. A BulkUpdate sends no
// row signal at all while it lasts and one reset at its end, so a million appended rows cost the
// views nothing until they are there. The rows are implicitly shared: rows() hands out a snapshot
// in constant time, which long work may read on another thread while the table changes here.
// Rows that a change drops are freed on another thread: a million take tens of milliseconds.
#include "statement/statement_row.h"

#include <QList>
#include <QObject>

namespace jpkwb {

// What an import or a load changes, kept apart from the program's data until the run ends, so that
// a cancelled run changes nothing and a finished one is taken over in one step.
struct StagedRows {
    bool touched = false;  // false: the table stays as it is
    bool replace = false;  // true: the rows below replace the table; false: they are appended
    QList<StatementRow> rows;
    LongestSeen longestSeen; // the table's values, raised by the run
};

class StatementTable : public QObject {
    Q_OBJECT
public:
    explicit StatementTable(QObject* parent = nullptr);

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const StatementRow& row(int index) const { return m_rows[index]; }
    // A snapshot of all rows (constant time; shared until either side changes).
    QList<StatementRow> rows() const { return m_rows; }

    const LongestSeen& longestSeen() const { return m_longestSeen; }
    void raiseLongestSeen(int column, int length);

    void appendRow(const StatementRow& row);
    void insertRow(int index, const StatementRow& row);
    void setRow(int index, const StatementRow& row);
    void removeRow(int index);
    // All rows at once; LongestSeen stays.
    void clear();
    void replaceRows(QList<StatementRow> rows);
    // New values for every row, the count unchanged: one rowsChanged for them all, so that the
    // views keep their current row.
    void updateAllRows(QList<StatementRow> rows);
    // Takes over what a run staged: its rows appended or replacing the table (one reset), its
    // LongestSeen. Nothing when it did not touch the rows.
    void apply(const StagedRows& staged);
    // A StagedRows that starts from this table (its LongestSeen).
    StagedRows stage() const;

    // While one exists, changes send no row signal; the outermost one sends one reset at its end
    // when anything changed.
    class BulkUpdate {
    public:
        explicit BulkUpdate(StatementTable& table);
        ~BulkUpdate();
        BulkUpdate(const BulkUpdate&) = delete;
        BulkUpdate& operator=(const BulkUpdate&) = delete;

    private:
        StatementTable& m_table;
    };

Q_SIGNALS:
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowsChanged(int first, int last);
    void aboutToBeReset();
    void wasReset();
    // The number of rows changed (after the signals above).
    void rowCountChanged(int count);
    void longestSeenChanged();

private:
    // True while a BulkUpdate holds the signals; announces the coming reset once.
    bool quiet();

    QList<StatementRow> m_rows;
    LongestSeen m_longestSeen;
    int m_bulk = 0;
    bool m_resetPending = false;
};

} // namespace jpkwb
