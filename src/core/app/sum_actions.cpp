// The sums and balances of the statement rows against the balances of the header.
#include "app/actions.h"
#include "app/workspace.h"
#include "common/number_text.h"
#include "common/ui.h"
#include "statement/sums.h"

namespace jpkwb {

// Read-only: the totals come from every statement row, and the message breaks its lines with \r.
void showCreditAndDebitTotals(const Workspace& workspace, Ui& ui) {
    const CreditsAndDebits sums = creditsAndDebits(workspace.statementRows().rows());
    ui.inform(FormatMessage(QStringLiteral("Sumy wyciągów\rUznanie___: %n\rObciążenie: %n"),
                            {FormatAmount(sums.credits), FormatAmount(sums.debits)}));
}

// Returns false with the rows untouched when the user declines. Otherwise the running balances
// start from the header's opening balance and all rows are replaced in one updateAllRows call.
bool setRunningBalances(Workspace& workspace, Ui& ui) {
    if (!ui.ask(QStringLiteral("Polega na ustawieniu kolumny \"Saldo operacji\" wg pozycji \"Saldo początkowe\" i "
                               "operacji kolejnych wpisów ?\rRozpocząć nieodwracalny proces ?"),
                QStringLiteral("Wypełnienie kolumny \"Saldo Operacji\"")))
        return false;
    StatementTable& table = workspace.statementRows();
    table.updateAllRows(withRunningBalances(table.rows(), workspace.header().amount(HeaderItem::OpeningBalance)));
    ui.inform(QStringLiteral("Salda poustawiane"));
    return true;
}

bool setClosingBalance(Workspace& workspace, Ui& ui) {
    if (!ui.ask(QStringLiteral("Ustawić \"Saldo końcowe\" według salda początkowego i kwot operacji wyciągów ?"),
                QStringLiteral("Ustawienie pozycji \"Saldo Końcowe\"")))
        return false;
    HeaderValues& header = workspace.header();
    // The expected closing balance is derived from the header's opening balance and the row
    // operations, as the question to the user describes.
    const Money sum = closingBalanceOf(workspace.statementRows().rows(), header.amount(HeaderItem::OpeningBalance));
    // When the stored closing balance already equals the computed one, nothing is written but the
    // result is still true. Example: stored 100.00 and computed 100.00 gives only the "zgodne"
    // message.
    if (header.amount(HeaderItem::ClosingBalance) == sum) {
        ui.inform(FormatMessage(
            QStringLiteral("Wprowadzone saldo końcowe %n\rjest zgodne z przeliczonym.\rNie ma potrzeby weryfikacji"),
            {FormatAmount(sum)}));
        return true;
    }
    header.setAmount(HeaderItem::ClosingBalance, sum);
    ui.inform(FormatMessage(QStringLiteral("Saldo końcowe ustawiono na %n"), {FormatAmount(sum)}));
    return true;
}

void showColumnSum(const Workspace& workspace, Ui& ui, int column) {
    // A column outside 0..kStatementColumnCount-1 is ignored without any message.
    if (column < 0 || column >= kStatementColumnCount)
        return;
    const ColumnInfo& info = columnInfo(column);
    // Only Amount-type columns are summed; any other column gets a message naming its label.
    if (info.type != ColumnType::Amount) {
        ui.inform(FormatMessage(QStringLiteral("Aktywna kolumna [%s] nie jest klasy \"KWOTA\""), {info.displayLabel}));
        return;
    }
    const Money sum = columnSum(workspace.statementRows().rows(), column);
    ui.inform(FormatMessage(QStringLiteral("Suma wg pola [%s] = %n\rNazwaXML: <%s/>"),
                            {info.displayLabel, FormatAmount(sum), info.name}));
}

} // namespace jpkwb
