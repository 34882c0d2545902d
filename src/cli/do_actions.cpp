/*
 * Turns the text of --do into a DoAction and later runs it on the workspace through the app's
 * action functions. Parsing checks a suma column at once, so an unknown column is a command-line
 * error before anything runs, and RunDoAction looks the column up again by the stored name.
 */
#include "do_actions.h"

#include "app/actions.h"
#include "statement/statement_row.h"

namespace jpkwb::cli {

std::optional<DoAction> ParseDoAction(const QString& text, QString* error) {
    struct Name {
        const char* text;
        DoAction::Kind kind;
    };
    static const Name kNames[] = {
        {"sumy", DoAction::Sumy},
        {"ustaw-saldo", DoAction::UstawSaldo},
        {"saldo-koncowe", DoAction::SaldoKoncowe},
        {"maxlen", DoAction::MaxLen},
    };
    for (const Name& name : kNames)
        if (text == QLatin1String(name.text))
            return DoAction{name.kind, QString()};
    if (text.startsWith(QLatin1String("suma:"))) {
        const QString column = text.mid(5);
        const int index = findColumn(column);
        if (index < 0) {
            if (error)
                *error = QStringLiteral("nieznana kolumna \"%1\" w --do suma:KOLUMNA").arg(column);
            return std::nullopt;
        }
        // The stored name is the table's own spelling from columnInfo, not the text typed after
        // "suma:".
        return DoAction{DoAction::Suma, columnInfo(index).name};
    }
    if (error)
        *error = QStringLiteral("nieznana akcja --do \"%1\"").arg(text);
    return std::nullopt;
}

bool RunDoAction(Workspace& workspace, Ui& ui, const DoAction& action) {
    switch (action.kind) {
    case DoAction::Sumy:
        showCreditAndDebitTotals(workspace, ui);
        return true;
    case DoAction::UstawSaldo:
        return setRunningBalances(workspace, ui);
    case DoAction::SaldoKoncowe:
        return setClosingBalance(workspace, ui);
    case DoAction::Suma:
        showColumnSum(workspace, ui, findColumn(action.column));
        return true;
    case DoAction::MaxLen:
        showMaxLen(workspace, ui);
        return true;
    }
    // Reached only for a kind outside the enum.
    return false;
}

} // namespace jpkwb::cli
