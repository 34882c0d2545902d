// The actions of the JPK file: generate, load and verify, and the small rules of the inputs that
// belong to writing.
#include "app/actions.h"
#include "app/check_run.h"
#include "app/outcomes.h"
#include "app/ui_notes.h"
#include "app/workspace.h"
#include "common/error.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "jpk/jpk_reader.h"
#include "jpk/jpk_writer.h"
#include "validation/http_download.h"
#include "validation/xml_validator.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace jpkwb {

namespace {

// A written file as the messages name it: with its folder, also when it was named without one.
QString writtenFileText(const QString& fileName) {
    // Relative names are resolved against the current folder, then shown with the platform's
    // separators.
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

} // namespace

// Returns at the first step that stops: empty name, busy workspace, refused target, declined
// question, cancel, failure; only the last step writes the file.
GenerateOutcome generateJpk(Workspace& workspace, Ui& ui, bool checkContent) {
    GenerateOutcome outcome;
    // With no file name the default outcome is returned and nothing is asked or told.
    if (workspace.settings().text(Setting::JpkFileName).isEmpty())
        return outcome;
    // The scope holds the workspace busy until return; started() is false when other work already
    // holds it.
    Workspace::BusyScope busy(workspace);
    if (!busy.started()) {
        outcome.kind = GenerateOutcome::Kind::Busy;
        return outcome;
    }
    // The name is corrected first, so that the question names the file that would be replaced.
    correctJpkFileNameSetting(workspace, ui);
    outcome.fileName = workspace.settings().text(Setting::JpkFileName);
    if (const QString refusal = jpkTargetRefusal(outcome.fileName, workspace.filesRead()); !refusal.isEmpty()) {
        outcome.kind = GenerateOutcome::Kind::NotWritten;
        ui.showOutcome(QStringLiteral("Plik JPK nie został zapisany"));
        ui.error(refusal);
        return outcome;
    }
    // Once accepted, the loss question is not asked again until the workspace's losses change its
    // state.
    if (!workspace.losses().isEmpty() && !workspace.lossesAccepted()) {
        if (!ui.askRisky(lossQuestion(workspace.losses()), generateQuestionTitle())) {
            outcome.kind = GenerateOutcome::Kind::Declined;
            return outcome;
        }
        workspace.acceptLosses();
    }
    // Statements that do not cover the period: asked for each file, as the accounts differ.
    if (!workspace.statementGaps().empty() && !workspace.gapsAccepted()) {
        if (!ui.askRisky(gapQuestion(workspace.header().text(HeaderItem::Account), workspace.statementGaps()),
                         generateQuestionTitle())) {
            outcome.kind = GenerateOutcome::Kind::Declined;
            return outcome;
        }
    }
    // A symbolic link is followed: one that leads nowhere names no file that would be replaced.
    if (QFileInfo::exists(outcome.fileName)) {
        const QString question = FormatMessage(
            QStringLiteral("Plik o podanej nazwie %s istnieje, wymienić go na nowy (nadpisać) ?"), {outcome.fileName});
        if (!ui.ask(question, generateQuestionTitle())) {
            outcome.kind = GenerateOutcome::Kind::Declined;
            return outcome;
        }
    }

    // The file gets the creation time of this run; the header takes it over unless the run is
    // stopped, which leaves everything as it was.
    StatementHeader header = workspace.header().values();
    header.setText(HeaderItem::CreatedAt, creationTimeText(QDateTime::currentDateTime()));
    const QList<StatementRow> rows = workspace.statementRows().rows();
    UiNotes notes(ui);
    bool written = false;
    bool cancelled = false;
    std::optional<JpkWriteError> failure;
    // Both exception kinds are caught inside the work and only flags are set, so all messages are
    // shown after runLongWork returns.
    ui.runLongWork(QStringLiteral("Generowanie pliku JPK"), [&](ProgressSink& progress) {
        try {
            written = writeJpkFile(outcome.fileName, header, rows, notes, progress);
        } catch (const Cancelled&) {
            cancelled = true;
        } catch (const JpkWriteError& e) {
            failure = e;
        }
    });

    // Every path below that returns without writing the file reports NotWritten, apart from a
    // cancel.
    outcome.kind = GenerateOutcome::Kind::NotWritten;
    if (cancelled) {
        outcome.kind = GenerateOutcome::Kind::Cancelled;
        ui.showOutcome(QStringLiteral("Generowanie przerwane — plik bez zmian"));
        return outcome;
    }
    // Stored only after the cancel check: a failed run still gives the header its new creation
    // time.
    workspace.header().setText(HeaderItem::CreatedAt, header.text(HeaderItem::CreatedAt));
    if (failure) {
        ui.showOutcome(QStringLiteral("Plik JPK nie został zapisany"));
        switch (failure->stage()) {
        case JpkWriteError::Stage::Template:
            ui.error(QStringLiteral("Błąd załadowania wzorca XML\r") + failure->message());
            break;
        case JpkWriteError::Stage::Fill:
            ui.error(QStringLiteral("Błąd ustawienia danych w JPK\r") + failure->message());
            break;
        case JpkWriteError::Stage::Save:
            ui.error(QStringLiteral("Błąd zapisu JPK do:") + outcome.fileName + u'\r' + failure->message());
            break;
        }
        return outcome;
    }
    // The writer ended without an exception and without writing the file.
    if (!written) {
        ui.showOutcome(QStringLiteral("Plik JPK nie został zapisany"));
        return outcome;
    }
    outcome.kind = GenerateOutcome::Kind::Written;
    const QString writtenOutcome = QStringLiteral("Zapisano plik ") + writtenFileText(outcome.fileName);
    ui.showOutcome(writtenOutcome);
    // Verification runs only when the setting is on; valid is set just above, so the dereference
    // has a value.
    if (workspace.settings().isChecked(Setting::VerifyAfterGenerate)) {
        outcome.valid = verifyJpkFile(ui, outcome.fileName);
        if (checkContent)
            outcome.checks = runWrittenJpkFileChecks(ui, outcome.fileName, workspace.statementGaps());
        ui.showOutcome(writtenOutcome + (*outcome.valid ? QStringLiteral(" — zgodny ze schemą XSD")
                                                        : QStringLiteral(" — niezgodny ze schemą XSD")));
    } else
        ui.inform(QStringLiteral("Utworzono plik JPK_WB\r") + writtenFileText(outcome.fileName));
    return outcome;
}

// A limit of zero or less shows every loss. Example: 25 losses with limit 10 give 10 lines and "-
// … i 15 dalszych". Lines are joined with CR as the message texts are.
QString lossList(const QList<Loss>& losses, int limit) {
    QStringList lines;
    const qsizetype shown = limit > 0 ? qMin<qsizetype>(limit, losses.size()) : losses.size();
    for (qsizetype i = 0; i < shown; ++i)
        lines << QStringLiteral("- ") + losses[i].text;
    if (shown < losses.size())
        lines << FormatMessage(QStringLiteral("- … i %d dalszych"), {QString::number(losses.size() - shown)});
    return lines.join(u'\r');
}

// At most ten losses are named, so the question stays short.
QString lossQuestion(const QList<Loss>& losses) {
    return QStringLiteral("Część danych nie została wczytana tak, jak zapisano ją w pliku:\r") + lossList(losses, 10) +
           QStringLiteral("\r\rWygenerować plik JPK z tych danych?");
}

QString gapList(const std::vector<Finding>& gaps) {
    QStringList lines;
    for (const Finding& gap : gaps)
        lines << QStringLiteral("- ") + gap.text;
    return lines.join(u'\r');
}

QString gapQuestion(const QString& account, const std::vector<Finding>& gaps) {
    return QStringLiteral("Wyciągi rachunku %1 nie pokrywają okresu bez przerwy:\r").arg(account) + gapList(gaps) +
           QStringLiteral("\r\rWygenerować plik JPK mimo to?");
}

// Returns the message that refuses the name, or an empty string when it may be written.
QString jpkTargetRefusal(const QString& fileName, const QStringList& filesRead) {
#ifndef Q_OS_WIN
    // Here only "/" parts folders: a "\" or ":" left in the name would make a file of a name that
    // the user meant as a folder.
    const QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    if (name.contains(u'\\') || name.contains(u':'))
        return QStringLiteral("Nie zapisano pliku JPK: nazwa \"%1\" zawiera znak \"\\\" lub \":\", który w tym "
                              "systemie nie rozdziela folderów; podaj nazwę z \"/\"")
            .arg(fileName);
#endif
    const QFileInfo target(fileName);
    // A target that does not exist cannot be one of the files read.
    if (!target.exists())
        return QString();
    // Canonical paths resolve links and relative parts, so a link or another spelling that leads
    // to a read file is caught too.
    const QString targetPath = target.canonicalFilePath();
    for (const QString& read : filesRead) {
        const QFileInfo source(read);
        if (source.exists() && source.canonicalFilePath() == targetPath)
            return QStringLiteral("Nie zapisano pliku JPK: \"%1\" to plik, z którego wczytano dane; podaj inną "
                                  "nazwę pliku wynikowego")
                .arg(fileName);
    }
    return QString();
}

QString generateQuestionTitle() {
    return QStringLiteral("Generowanie piku dla JPK_WB (1)");
}

// The corrected name is always stored back; the user is told only when a correction was made.
void correctJpkFileNameSetting(Workspace& workspace, Ui& ui) {
    QString correction;
    const QString corrected = correctJpkFileName(workspace.settings().text(Setting::JpkFileName), &correction);
    if (!correction.isEmpty())
        ui.inform(correction);
    workspace.settings().setText(Setting::JpkFileName, corrected);
}

void fillCreationTime(Workspace& workspace) {
    workspace.header().setText(HeaderItem::CreatedAt, creationTimeText(QDateTime::currentDateTime()));
}

void reportInvalidPeriodDate(Ui& ui, const QString& typedText) {
    ui.warn(invalidPeriodDateMessage(typedText));
}

// Returns true only when the whole file was read; a cancel, a busy workspace or any read error
// gives false.
bool loadJpk(Workspace& workspace, Ui& ui, const QString& fileName) {
    if (fileName.isEmpty())
        return false;
    Workspace::BusyScope busy(workspace);
    if (!busy.started())
        return false;
    // The header and staged rows are working copies; nothing reaches the workspace unless keep
    // below is true.
    StatementHeader header = workspace.header().values();
    StagedRows rows = workspace.statementRows().stage();
    const bool append = workspace.settings().isChecked(Setting::AppendRows);
    UiNotes notes(ui);
    int count = 0;
    bool cancelled = false;
    std::optional<JpkReadError> failure;
    ui.runLongWork(QStringLiteral("Wczytywanie pliku JPK"), [&](ProgressSink& progress) {
        try {
            count = readJpkFile(fileName, append, header, rows, notes, progress);
        } catch (const Cancelled&) {
            cancelled = true;
        } catch (const JpkReadError& e) {
            failure = e;
        }
    });
    if (cancelled) {
        ui.showOutcome(QStringLiteral("Wczytywanie przerwane — dane bez zmian"));
        return false;
    }
    // A stop keeps what was read before it; a file that is not read at all changes nothing.
    const bool keep = !failure || failure->kind() == JpkReadError::Kind::Stopped;
    if (keep) {
        workspace.header().assign(header);
        workspace.statementRows().apply(rows);
        // The file gives the header and the rows: its losses are of both, and it replaces the header
        // (the rows too, unless they were appended).
        const DataParts replaced =
            DataParts(DataPart::Header) | DataPart::Account | (rows.replace ? DataParts(DataPart::Rows) : DataParts());
        // After a stop the set of replaced parts passed is empty.
        workspace.takeLosses(notes.losses(), kAllDataParts, failure ? DataParts() : replaced);
        workspace.heldAccounts().drop(); // the rows are the file's, no longer a bank import's accounts
    }
    if (failure) {
        ui.showOutcome(keep ? QStringLiteral("Wczytywanie przerwane błędem — zostaje to, co wczytano przed nim")
                            : QStringLiteral("Błąd wczytywania pliku JPK — dane bez zmian"));
        if (failure->kind() == JpkReadError::Kind::Unreadable)
            ui.error(QStringLiteral("Błąd wczytania pliku XML\r") + failure->message());
        else
            ui.error(failure->message());
        return false;
    }
    ui.showOutcome(rowsReadOutcome(count, QStringLiteral("z pliku JPK")));
    ui.inform(FormatMessage(QStringLiteral("Wczytano pozycji Wyciągów:%d"), {QString::number(count)}));
    return true;
}

namespace {

// An empty message tells nothing. An invalid structure is shown under its own title, other errors
// as errors, anything else as information.
void Tell(Ui& ui, const ValidationReport& report) {
    if (report.message.isEmpty())
        return;
    if (report.outcome == ValidationReport::Outcome::Invalid)
        ui.errorTitled(QStringLiteral("Błąd budowy"), report.message);
    else if (report.isError())
        ui.error(report.message);
    else
        ui.inform(report.message);
}

} // namespace

bool verifyJpkFile(Ui& ui, const QString& fileName) {
    XmlValidator validator = jpkFileValidator(fileName);
    // A report comes back only when the namespace or schema could not be read.
    if (const std::optional<ValidationReport> failed = validator.readNamespaceAndSchema()) {
        ui.showOutcome(QStringLiteral("Plik niezgodny ze schemą XSD"));
        Tell(ui, *failed);
        return false;
    }
    for (const QString& location : validator.ignoredLocations)
        ui.warn(ignoredLocationMessage(location));
    // A schema that is not bundled is fetched before the compilation, which then runs offline.
    FetchedSchemas fetched;
    // The temporary file lives until return, so its name stays valid while the validator reads it.
    QTemporaryFile fetchedFile;
    const QString address = validator.schemaToFetch();
    // When the temporary file cannot be opened, nothing is fetched and no failure is recorded.
    if (!address.isEmpty() && fetchedFile.open()) {
        HttpDownload download(address, fetchedFile);
        ui.waitFor(QStringLiteral("Pobieranie:") + address, download);
        // Flushed so the downloaded bytes are on disk before the validator opens the file by name.
        if (download.succeeded() && fetchedFile.flush())
            fetched.files.insert(address, fetchedFile.fileName());
        else
            fetched.failures.insert(address, download.errorText());
    }
    ValidationReport report;
    bool cancelled = false;
    ui.runLongWork(QStringLiteral("Weryfikacja pliku XML"), [&](ProgressSink& progress) {
        try {
            report = validator.validate(progress, fetched);
        } catch (const Cancelled&) {
            cancelled = true;
        }
    });
    // A stopped verification counts as not valid.
    if (cancelled) {
        ui.showOutcome(QStringLiteral("Weryfikacja przerwana"));
        return false;
    }
    ui.showOutcome(report.isValid() ? QStringLiteral("Plik zgodny ze schemą XSD")
                                    : QStringLiteral("Plik niezgodny ze schemą XSD"));
    Tell(ui, report);
    return report.isValid();
}

} // namespace jpkwb
