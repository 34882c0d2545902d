#pragma once
// The --do actions of the command line: the sums and balances of the statement rows and the
// lengths report of the schema tab, each as the window's button or menu item does it.
#include <QString>
#include <optional>

namespace jpkwb {
class Ui;
class Workspace;
} // namespace jpkwb

namespace jpkwb::cli {

struct DoAction {
    enum Kind {
        Sumy,         // "sumy": the credit and debit totals message
        UstawSaldo,   // "ustaw-saldo": running balances (asks first)
        SaldoKoncowe, // "saldo-koncowe": closing balance (asks first)
        Suma,         // "suma:COLUMN": "Suma wg kolumny." with the current cell in COLUMN
        MaxLen,       // "maxlen": "MaxLen" of the tab "Opis pól:"
    };
    Kind kind;
    QString column; // Suma: the column name as the statement table spells it
};

// Reads the text after --do; nothing, with the reason in error, for an unknown action or column.
std::optional<DoAction> ParseDoAction(const QString& text, QString* error);

// Runs the action; true when it did its job (false when a question was answered No).
bool RunDoAction(Workspace& workspace, Ui& ui, const DoAction& action);

} // namespace jpkwb::cli
