#pragma once
// The statement rows as a table model for the window's grid and row dialog: one model row per
// statement row, the six columns in their order, titles from the display labels. Display in the
// Polish form (dates dd.mm.yyyy, amounts "1 234,50"), an empty column shown empty and kept apart
// from 0; editing takes text in that form (or a value of the column's type) and refuses what does
// not convert, leaving the row as it was and saying why through editRefused().
#include <QAbstractTableModel>

namespace jpkwb {

class StatementTable;

class StatementModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The column's value as a variant of its type (QDate, double, qint32, QString), or an empty
    // variant for an empty column; also taken by setData.
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit StatementModel(StatementTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // New rows are empty; removal takes rows away without asking (the window asks first).
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    StatementTable& table() { return m_table; }

Q_SIGNALS:
    // A typed value was refused: the Polish message says why.
    void editRefused(const QString& message);

private:
    StatementTable& m_table;
};

} // namespace jpkwb
