// The report actions: the JPK_WB file (or the data in the window written aside) handed to a
// renderer as one long work, its failures told in one place.
#include "app/report_actions.h"

#include "app/actions.h"
#include "app/ui_notes.h"
#include "app/workspace.h"
#include "common/error.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "common/ui.h"
#include "jpk/jpk_writer.h"
#include "report/report_renderer.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

namespace jpkwb {

namespace {

const QString kLongWork = QStringLiteral("Raport pliku JPK");

void TellFailure(Ui& ui, const QString& reason) {
    ui.error(QStringLiteral("Błąd raportu\r") + reason);
}

// Runs `work` as the report's long work; how it ended, with a failure told.
ReportOutcome::Kind RunReportWork(Ui& ui, const std::function<void(ProgressSink&)>& work) {
    std::optional<QString> failure;
    bool cancelled = false;
    ui.runLongWork(kLongWork, [&](ProgressSink& progress) {
        try {
            work(progress);
        } catch (const Cancelled&) {
            cancelled = true;
        } catch (const std::exception& e) {
            failure = errorText(e);
        }
    });
    if (cancelled) {
        ui.showOutcome(QStringLiteral("Raport przerwany"));
        return ReportOutcome::Kind::Cancelled;
    }
    if (failure) {
        TellFailure(ui, *failure);
        ui.showOutcome(QStringLiteral("Raport nie powstał"));
        return ReportOutcome::Kind::Failed;
    }
    return ReportOutcome::Kind::Done;
}

// The question before a file of the report's name is replaced; false when it is declined.
bool MayReplace(Ui& ui, const ReportRenderer& renderer) {
    const QString output = renderer.outputFile();
    const QFileInfo existing(output);
    if (output.isEmpty() || (!existing.exists() && !existing.isSymLink()))
        return true;
    return ui.ask(
        FormatMessage(QStringLiteral("Plik o podanej nazwie %s istnieje, wymienić go na nowy (nadpisać) ?"), {output}),
        QStringLiteral("Raport pliku JPK"));
}

void TellDone(Ui& ui, const ReportRenderer& renderer) {
    const QString message = renderer.doneMessage();
    if (!message.isEmpty())
        ui.inform(message);
    ui.showOutcome(renderer.outcome());
}

// A report made while no other long work runs, after the question on replacing its file: `make`
// says how its work ended and gives what it read; a report done is told.
ReportOutcome MakeReport(Workspace& workspace, Ui& ui, ReportRenderer& renderer,
                         const std::function<ReportOutcome::Kind(std::optional<ReportSource>& source)>& make) {
    ReportOutcome outcome;
    Workspace::BusyScope busy(workspace);
    if (!busy.started()) {
        outcome.kind = ReportOutcome::Kind::Busy;
        return outcome;
    }
    if (!MayReplace(ui, renderer)) {
        outcome.kind = ReportOutcome::Kind::Declined;
        return outcome;
    }
    outcome.kind = make(outcome.source);
    if (outcome.kind == ReportOutcome::Kind::Done)
        TellDone(ui, renderer);
    else
        outcome.source.reset();
    return outcome;
}

} // namespace

ReportSource jpkFileReportSource(const QString& fileName) {
    return {fileName, QFileInfo(fileName).fileName(), nullptr};
}

ReportOutcome makeWindowDataReport(Workspace& workspace, Ui& ui, ReportRenderer& renderer) {
    return MakeReport(workspace, ui, renderer, [&](std::optional<ReportSource>& made) {
        ReportSource source;
        source.title = QStringLiteral("Dane w oknie programu");
        source.folder = std::make_shared<QTemporaryDir>();
        if (!source.folder->isValid()) {
            TellFailure(ui, QStringLiteral("Nie można utworzyć folderu tymczasowego: ") + source.folder->errorString());
            return ReportOutcome::Kind::Failed;
        }
        source.path = source.folder->filePath(QStringLiteral("JPK_WB.xml"));
        // A snapshot, as "Generuj JPK" takes it: the work may run off the window's thread.
        StatementHeader header = workspace.header().values();
        header.setText(HeaderItem::CreatedAt, creationTimeText(QDateTime::currentDateTime()));
        const QList<StatementRow> rows = workspace.statementRows().rows();
        UiNotes notes(ui);
        made = source;
        return RunReportWork(ui, [&](ProgressSink& progress) {
            PassProgress writing(progress, 0, 2);
            if (!writeJpkFile(source.path, header, rows, notes, writing))
                throw Error(QStringLiteral("Nie można zapisać danych jako pliku JPK_WB"));
            PassProgress rendering(progress, 1, 2);
            renderer.render(source.path, source.title, rendering);
        });
    });
}

ReportOutcome makeFileReport(Workspace& workspace, Ui& ui, const ReportSource& source, ReportRenderer& renderer) {
    return MakeReport(workspace, ui, renderer, [&](std::optional<ReportSource>& made) {
        made = source;
        return RunReportWork(ui, [&](ProgressSink& progress) { renderer.render(source.path, source.title, progress); });
    });
}

std::optional<ReportModel> readReportSummary(Ui& ui, const ReportSource& source) {
    std::optional<ReportModel> model;
    const ReportOutcome::Kind end = RunReportWork(
        ui, [&](ProgressSink& progress) { model = readReportModel(source.path, source.title, progress); });
    if (end != ReportOutcome::Kind::Done)
        model.reset();
    return model;
}

} // namespace jpkwb
