// The import of a bank statement file: one run on copies of the header and the rows, off the
// user-interface thread in the window, taken over at its end only when it went through.
#include "app/actions.h"
#include "app/outcomes.h"
#include "app/ui_notes.h"
#include "app/workspace.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "import/bank_import.h"

namespace jpkwb {

namespace {

const QString kBankImportError = QStringLiteral("Błąd importu wyciągu bankowego: ");

} // namespace

bool importBankFile(Workspace& workspace, Ui& ui, const QString& fileName) {
    Workspace::BusyScope busy(workspace);
    if (!busy.started())
        return false;
    const Settings& settings = workspace.settings();
    const TextEncoding encoding = EncodingFromItemIndex(settings.itemIndex(Setting::Encoding));
    const bool append = settings.isChecked(Setting::AppendRows);
    const StatementTable& table = workspace.statementRows();
    BankImportState state{workspace.header().values(), table.stage(), table.rowCount(), std::nullopt};
    if (table.rowCount() > 0 && !table.row(table.rowCount() - 1).isNull(kBalanceColumn))
        state.lastBalance = table.row(table.rowCount() - 1).number(kBalanceColumn);

    UiNotes notes(ui);
    int count = 0;
    QString failure;
    bool cancelled = false;
    ui.runLongWork(QStringLiteral("Import wyciągu bankowego"), [&](ProgressSink& progress) {
        try {
            count = importBankStatementFile(fileName, encoding, append, state, notes, progress);
        } catch (const Cancelled&) {
            cancelled = true;
        } catch (const std::exception& e) {
            failure = errorText(e);
        }
    });
    if (cancelled) {
        ui.showOutcome(importStoppedOutcome());
        return false;
    }
    if (!failure.isNull()) {
        ui.showOutcome(QStringLiteral("Błąd importu wyciągu bankowego — dane bez zmian"));
        ui.error(kBankImportError + failure);
        return false;
    }
    workspace.header().assign(state.header);
    workspace.statementRows().apply(state.rows);
    ui.showOutcome(rowsReadOutcome(count, QStringLiteral("z wyciągu bankowego")));
    ui.bringToFront();
    ui.inform(FormatMessage(QStringLiteral("Wczytano %d pozycji z wyciągu bankowego"), {QString::number(count)}));
    return true;
}

} // namespace jpkwb
