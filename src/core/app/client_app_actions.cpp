// "Importuj z aplikacji": the user's own program writes the exchange file for the statement
// period, and the file is imported as an import file.
#include "app/actions.h"
#include "app/workspace.h"
#include "clientapp/client_run_job.h"
#include "clientapp/param_text.h"
#include "common/error.h"
#include "common/number_text.h"
#include "common/ui.h"

namespace jpkwb {

// Empty means nothing was lost: the program did not start, or it ended by itself with exit code 0;
// for a crash, the exit code is shown as the signal number.
QString clientProgramLoss(const ClientRunResult& result) {
    switch (result.status) {
    case ClientRunResult::Status::NotStarted:
        break;
    case ClientRunResult::Status::WaitStopped:
        return QStringLiteral(
            "Przestano czekać na aplikację, która jeszcze działa: jej plik wymiany może być niepełny");
    case ClientRunResult::Status::Ended:
        if (result.crashed)
            return QStringLiteral("Aplikacja została przerwana sygnałem %1").arg(result.exitCode);
        if (result.exitCode != 0)
            return QStringLiteral("Aplikacja zakończyła się kodem %1").arg(result.exitCode);
        break;
    }
    return QString();
}

// Tells the window which page and field to show for a failed pre-start check; the return after the
// switch covers values outside the listed ones.
CheckPlace clientAppCheckPlace(ClientAppCheckId id) {
    switch (id) {
    case ClientAppCheckId::ApplicationEmpty:
    case ClientAppCheckId::ApplicationMissing:
        return {Page::ImportFile, Setting::ClientAppPath};
    case ClientAppCheckId::ExchangeFileEmpty:
        return {Page::ImportFile, Setting::ExchangeFilePath};
    case ClientAppCheckId::DateFromMissing:
        return {Page::Header, HeaderItem::PeriodFrom};
    case ClientAppCheckId::DateToMissing:
        return {Page::Header, HeaderItem::PeriodTo};
    }
    return {Page::ImportFile, Setting::ClientAppPath};
}

ClientAppOutcome importThroughClientApp(Workspace& workspace, Ui& ui,
                                        const std::function<void(const CheckPlace&)>& showCheckPlace) {
    using Kind = ClientAppOutcome::Kind;
    ClientAppOutcome outcome;
    const Settings& settings = workspace.settings();
    // With import through the application switched off, the outcome is returned untouched, as it
    // was constructed.
    if (!settings.isChecked(Setting::ImportThroughApp))
        return outcome;
    if (workspace.isBusy()) {
        outcome.kind = Kind::Busy;
        return outcome;
    }
    // The scope can still fail to start after isBusy said no, and that case also gives Busy.
    Workspace::ClientAppScope running(workspace);
    if (!running.started()) {
        outcome.kind = Kind::Busy;
        return outcome;
    }

    // The names as the user wrote them: the messages and the parameter text show them so.
    const QString application = settings.text(Setting::ClientAppPath);
    const QString exchangeFile = settings.text(Setting::ExchangeFilePath);
    const DateValue dateFrom = workspace.header().date(HeaderItem::PeriodFrom);
    const DateValue dateTo = workspace.header().date(HeaderItem::PeriodTo);
    // Only the first failed check is told: a beep, the field shown through the callback when one
    // is given, then the error, and nothing is run.
    if (std::optional<ClientAppCheck> failed = firstFailedClientAppCheck(application, exchangeFile, dateFrom, dateTo)) {
        ui.beep();
        outcome.checkPlace = clientAppCheckPlace(failed->id);
        if (showCheckPlace)
            showCheckPlace(*outcome.checkPlace);
        ui.error(failed->message);
        outcome.kind = Kind::CheckFailed;
        outcome.failedCheck = std::move(failed);
        return outcome;
    }

    QString paramText;
    try {
        // The user's parameter template is filled with the period's dates, the exchange file and
        // the chosen date layout; an Error while building it becomes CallFailed, with the
        // application's name in the message.
        paramText = buildParamText(settings.text(Setting::ClientAppParams), dateFrom, dateTo, exchangeFile,
                                   settings.itemIndex(Setting::DateLayout));
    } catch (const Error& e) {
        ui.error(FormatMessage(QString::fromUtf16(kClientCallFailedPattern), {application, e.message()}));
        outcome.kind = Kind::CallFailed;
        return outcome;
    }

    ClientRunJob job(application, paramText, exchangeFile);
    // The wait shows the application's name as the user wrote it and returns when the job finishes
    // or the wait is stopped.
    ui.waitFor(QStringLiteral("Oczekiwanie na zakończenie aplikacji ") + application, job);
    if (!job.isFinished())
        job.cancel(); // a wait that returned early has stopped waiting
    const ClientRunResult& result = job.result();
    // A program that never started has nothing to import, so its error text is told and the run
    // stops.
    if (!result.started()) {
        ui.error(result.errorText);
        outcome.kind = Kind::NotStarted;
        return outcome;
    }
    outcome.waitStopped = result.status == ClientRunResult::Status::WaitStopped;
    outcome.exchangeFile = result.exchangeFile;
    // A program that failed, was ended or still runs may have left its file half-written.
    QList<Loss> programLosses;
    // The loss is told at once and also passed to the import, so it stays among that import's
    // losses.
    if (const QString loss = clientProgramLoss(result); !loss.isEmpty()) {
        ui.tellNote({RunNote::Kind::Loss, loss, application, 0});
        programLosses.append({loss, application, 0});
    }

    // The file that was there before the start is last period's, unless the user wants it.
    if (result.exchangeFile == ExchangeFileChange::Unchanged &&
        !ui.askRisky(FormatMessage(QString::fromUtf16(kExchangeFileNotWrittenQuestion), {exchangeFile}))) {
        outcome.kind = Kind::Declined;
        return outcome;
    }
    // Each way the common-file import can end maps to one outcome kind.
    switch (importCommonFile(workspace, ui, exchangeFile, programLosses)) {
    case ImportEnd::Done:
        outcome.kind = Kind::Imported;
        break;
    case ImportEnd::Cancelled:
        outcome.kind = Kind::ImportStopped;
        break;
    case ImportEnd::NotRun: // other long work took the workspace meanwhile
        outcome.kind = Kind::Busy;
        break;
    case ImportEnd::Failed:
        outcome.kind = Kind::ImportFailed;
        break;
    }
    return outcome;
}

} // namespace jpkwb
