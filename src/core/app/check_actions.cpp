// "Kontrola zgodności": the content checks on the data in the window or on a JPK file, run as long
// work, with the findings handed back as data and a short summary told.
#include "app/actions.h"
#include "app/check_run.h"
#include "app/workspace.h"
#include "common/error.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "common/ui.h"
#include "statement/statement_row.h"

#include <QDate>
#include <QList>

namespace jpkwb {

namespace {

const QString kLongWork = QStringLiteral("Kontrola zgodności");

void TellFailure(Ui& ui, const std::exception& e) {
    // The heading and the error's text are joined by a carriage return.
    ui.error(QStringLiteral("Błąd kontroli zgodności\r") + errorText(e));
}

} // namespace

// Errors come before warnings, and each is left out when its count is zero; with neither, the
// summary says "brak uwag".
QString contentCheckSummary(const ContentCheckResult& result) {
    QStringList parts;
    if (result.errorCount > 0)
        parts << CountedNoun(result.errorCount, "błąd", "błędy", "błędów");
    if (result.warningCount > 0)
        parts << CountedNoun(result.warningCount, "ostrzeżenie", "ostrzeżenia", "ostrzeżeń");
    if (parts.isEmpty())
        parts << QStringLiteral("brak uwag");
    return QStringLiteral("Kontrola zgodności: ") + parts.join(QStringLiteral(", "));
}

void tellContentCheckSummary(Ui& ui, const ContentCheckOutcome& outcome) {
    // A cancel is only shown as the outcome, with no dialog; Busy and Failed say nothing here, as
    // a failure was already told by runJpkFileChecks.
    if (outcome.kind == ContentCheckOutcome::Kind::Cancelled)
        ui.showOutcome(QStringLiteral("Kontrola zgodności przerwana"));
    if (outcome.kind != ContentCheckOutcome::Kind::Checked)
        return;
    const QString summary = contentCheckSummary(outcome.result);
    ui.showOutcome(summary);
    // The kind of dialog depends on whether there are any findings at all, not on the two counts.
    if (outcome.result.findings.empty())
        ui.inform(summary);
    else
        ui.warn(summary);
}

ContentCheckOutcome runJpkFileChecks(Ui& ui, const QString& fileName) {
    ContentCheckOutcome outcome;
    // Exceptions are caught inside the work and kept, so that none crosses runLongWork; the
    // failure is told only once the work has returned.
    std::optional<Error> failure;
    bool cancelled = false;
    ui.runLongWork(kLongWork, [&](ProgressSink& progress) {
        try {
            outcome.result = checkJpkFile(fileName, progress);
        } catch (const Cancelled&) {
            cancelled = true;
        } catch (const Error& e) {
            failure = e;
        }
    });
    if (cancelled) {
        outcome.kind = ContentCheckOutcome::Kind::Cancelled;
    } else if (failure) {
        outcome.kind = ContentCheckOutcome::Kind::Failed;
        TellFailure(ui, *failure);
    } else {
        outcome.kind = ContentCheckOutcome::Kind::Checked;
    }
    return outcome;
}

ContentCheckOutcome runWrittenJpkFileChecks(Ui& ui, const QString& fileName,
                                            const std::vector<Finding>& statementGaps) {
    ContentCheckOutcome outcome = runJpkFileChecks(ui, fileName);
    // The statement gaps join the findings only when the file's checks ran to the end.
    if (outcome.kind == ContentCheckOutcome::Kind::Checked)
        addFindings(outcome.result, statementGaps);
    return outcome;
}

ContentCheckOutcome checkWrittenJpkFileContent(Ui& ui, const QString& fileName,
                                               const std::vector<Finding>& statementGaps) {
    const ContentCheckOutcome outcome = runWrittenJpkFileChecks(ui, fileName, statementGaps);
    tellContentCheckSummary(ui, outcome);
    return outcome;
}

ContentCheckOutcome checkJpkFileContent(Ui& ui, const QString& fileName) {
    const ContentCheckOutcome outcome = runJpkFileChecks(ui, fileName);
    tellContentCheckSummary(ui, outcome);
    return outcome;
}

ContentCheckOutcome checkStatementContent(Workspace& workspace, Ui& ui) {
    ContentCheckOutcome outcome;
    // If other long work holds the workspace, Busy is returned before anything is read or shown.
    Workspace::BusyScope busy(workspace);
    if (!busy.started()) {
        outcome.kind = ContentCheckOutcome::Kind::Busy;
        return outcome;
    }
    // A snapshot of the values: the work may run off the window's thread.
    const ContentHeader header = contentHeaderOf(workspace.header().values(), QDate::currentDate());
    const QList<StatementRow> rows = workspace.statementRows().rows();
    const std::vector<Finding> gaps = workspace.statementGaps();
    bool cancelled = false;
    ui.runLongWork(kLongWork, [&](ProgressSink& progress) {
        try {
            // The row count and an index-to-row function are handed over, so the checks read the
            // copied rows one by one by their position.
            outcome.result = checkStatementData(
                header, rows.size(), [&rows](qint64 index) { return contentRowOf(rows[index]); }, progress);
            addFindings(outcome.result, gaps);
        } catch (const Cancelled&) {
            cancelled = true;
        }
    });
    // Only Checked or Cancelled can come out of this function past the busy test.
    outcome.kind = cancelled ? ContentCheckOutcome::Kind::Cancelled : ContentCheckOutcome::Kind::Checked;
    tellContentCheckSummary(ui, outcome);
    return outcome;
}

} // namespace jpkwb
