// The three import actions (and the import of the client application's exchange file, which is
// "Importuj Dane" on that file): each is one run on copies of the workspace's header, tables and
// settings, off the user-interface thread in the window, and its result taken over at its end.
#include "app/actions.h"
#include "app/bank_presets.h"
#include "app/outcomes.h"
#include "app/ui_notes.h"
#include "app/workspace.h"
#include "common/error.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "import/import_run.h"

#include <functional>
#include <new>

namespace jpkwb {

namespace {

const QString kImportError = QStringLiteral("Błąd imporu danych:");

// Runs `steps` on an import run over the workspace's data. The run's result is taken over unless
// the user stopped it; an error that ended it is shown behind "Błąd imporu danych:". `rowsRead`
// counts the statement rows that the run read. `sourceLosses` join the losses of the run.
// A recognised bank export is read by its preset's options and tables instead of the workspace's.
ImportEnd RunImport(Workspace& workspace, Ui& ui, const std::function<void(ImportRun&)>& steps,
                    qsizetype* rowsRead = nullptr, const QList<Loss>& sourceLosses = {},
                    const BankPreset* preset = nullptr) {
    Workspace::BusyScope busy(workspace);
    if (!busy.started())
        return ImportEnd::NotRun; // one import at a time: the running one holds the lines and the rows
    ImportOptions options = importOptionsOf(workspace.settings());
    const ConnectionTables& tables = workspace.tables();
    ImportTables copies{tables.table(TableKind::Header), tables.table(TableKind::Rows),
                        tables.table(TableKind::Substitutions)};
    if (preset) {
        const ImportOptions own = options;
        options = preset->options;
        // The user's choices of the run stay: appending rows and the order.
        options.appendRows = own.appendRows;
        options.rowsOldestFirst = own.rowsOldestFirst;
        if (own.encoding.fixed)
            options.encoding = own.encoding;
        copies = preset->tables;
    }
    const StatementHeader header = workspace.header().values();
    const int rowCount = workspace.statementRows().rowCount();
    const StagedRows staged = workspace.statementRows().stage();

    UiNotes notes(ui);
    // What the run made; the run itself (the file's lines) ends on the worker's thread.
    std::optional<StatementHeader> madeHeader;
    StagedRows madeRows;
    DataParts replacedParts;
    QList<DataParts> lossParts;
    QString failure;
    bool cancelled = false;
    ui.runLongWork(QStringLiteral("Import danych"), [&](ProgressSink& progress) {
        ImportRun run(options, copies, header, rowCount, staged, notes, progress);
        try {
            steps(run);
        } catch (const Cancelled&) {
            cancelled = true;
            return;
        } catch (const std::exception& e) {
            failure = errorText(e);
        }
        madeHeader = run.header();
        madeRows = run.rows();
        replacedParts = run.replacedParts();
        lossParts = run.lossParts();
    });
    if (cancelled || !madeHeader) {
        ui.showOutcome(importStoppedOutcome());
        return ImportEnd::Cancelled;
    }
    if (rowsRead)
        *rowsRead = madeRows.touched ? madeRows.rows.size() : 0;
    workspace.header().assign(*madeHeader);
    workspace.statementRows().apply(madeRows);
    // The losses of the source (a client program that failed) belong to whatever the run read from
    // it; each of the run's own to the part it was met in.
    DataParts read;
    if (madeRows.touched)
        read |= DataPart::Rows;
    if (replacedParts.testFlag(DataPart::Header))
        read |= DataPart::Header | DataPart::Account;
    QList<DataParts> parts(sourceLosses.size(), read ? read : kAllDataParts);
    parts += lossParts;
    workspace.takeLosses(sourceLosses + notes.losses(), parts, replacedParts);
    if (madeRows.touched)
        workspace.heldAccounts().drop(); // the rows are no longer those of a bank import's accounts
    if (!failure.isNull()) {
        ui.showOutcome(QStringLiteral("Import przerwany błędem"));
        ui.error(kImportError + failure);
        return ImportEnd::Failed;
    }
    return ImportEnd::Done;
}

} // namespace

QString errorText(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return error->message();
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("Za mało pamięci, by wczytać plik");
    return QString::fromLocal8Bit(e.what());
}

ImportEnd importCommonFile(Workspace& workspace, Ui& ui, const QString& fileName, const QList<Loss>& sourceLosses) {
    // Without tables of its own, a bank's export is read by the preset that recognises it.
    const BankPreset* preset = nullptr;
    if (!workspace.isBusy() && !hasOwnImportTables(workspace)) {
        preset = recognizeBankExport(fileName);
        if (preset)
            ui.inform(FormatMessage(QStringLiteral("Rozpoznano eksport: %s"), {preset->name}));
    }
    std::optional<int> count;
    const ImportEnd end = RunImport(
        workspace, ui,
        [&](ImportRun& run) {
            run.loadFile(fileName);
            if (!preset) {
                count = run.importAll();
                return;
            }
            if (preset->options.rowsFromCommonFile) {
                count = run.importAll();
                run.completeFromRows(!preset->exportGivesPeriod, !preset->exportGivesBalances);
                return;
            }
            // A file of rows only: the header (when the preset takes one) is its first line.
            if (preset->headerFromFirstLine)
                run.importHeader(0);
            run.importRows(0);
            count = static_cast<int>(run.rows().rows.size());
            if (*count == 0)
                throw Error(FormatMessage(QStringLiteral("Plik %s nie ma ani jednego wiersza operacji"), {fileName}));
            run.completeFromRows(!preset->exportGivesPeriod, !preset->exportGivesBalances);
        },
        nullptr, sourceLosses, preset);
    if (end != ImportEnd::Done)
        return end;
    ui.showOutcome(count ? rowsReadOutcome(*count) : QStringLiteral("Wczytano dane nagłówka"));
    if (count)
        ui.inform(FormatMessage(QStringLiteral("Wczytano %d pozycji Wyciągów"), {QString::number(*count)}));
    return end;
}

void importHeaderFile(Workspace& workspace, Ui& ui, const QString& fileName) {
    bool imported = false;
    if (RunImport(workspace, ui, [&](ImportRun& run) {
            run.loadFile(fileName);
            imported = run.importHeader(0);
        }) != ImportEnd::Done)
        return;
    ui.showOutcome(imported ? QStringLiteral("Wczytano dane nagłówka") : QStringLiteral("Nie wczytano nagłówka"));
    if (imported)
        ui.inform(QStringLiteral("Wczytano dane NAGŁÓWKA"));
    else
        ui.error(QStringLiteral("Nie udało sie pobrać danych nagłowka"));
}

void importRowsFile(Workspace& workspace, Ui& ui, const QString& fileName) {
    bool imported = false;
    qsizetype rowsRead = 0;
    if (RunImport(
            workspace, ui,
            [&](ImportRun& run) {
                run.loadFile(fileName);
                imported = run.importRows(0);
            },
            &rowsRead) != ImportEnd::Done)
        return;
    ui.showOutcome(imported ? rowsReadOutcome(rowsRead) : QStringLiteral("Nie wczytano pozycji wyciągów"));
    if (imported) {
        ui.bringToFront();
        ui.inform(QStringLiteral("Wczytano dane Wyciągów"));
    } else {
        ui.error(QStringLiteral("Nie udało sie pobrać poprawnie danych Wyciągów"));
    }
}

} // namespace jpkwb
