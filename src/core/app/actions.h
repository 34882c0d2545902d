#pragma once
// The user's actions: one function per thing a user can start, over the workspace and the UI seam.
// This is the one layer that asks questions and shows messages; the window and the command line
// call these functions and nothing below them. Long work runs through Ui::runLongWork with its
// progress and cancel; a cancelled action leaves the data and the files as they were.
#include "app/settings.h"
#include "clientapp/client_app_checks.h"
#include "clientapp/client_run.h"
#include "clientapp/exchange_file.h"
#include "common/notes.h"
#include "import/bank_accounts.h"
#include "import/bank_import.h"
#include "mapping/connection_table.h"
#include "validation/content_checks.h"
#include "validation/schema_descriptions.h"
#include "validation/schema_resolver.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <variant>

namespace jpkwb {

class Ui;
class Workspace;

// The text of an exception as the user reads it (the Polish message of jpkwb::Error).
QString errorText(const std::exception& e);

// ---- imports --------------------------------------------------------------------------------------

// How an import ended.
enum class ImportEnd {
    NotRun,    // other long work was running: nothing happened
    Cancelled, // the user stopped it: nothing changed
    Failed,    // an error ended it, told behind "Błąd imporu danych:"; what was read before it stays
    Done,      // the file was read to its end (problems of single lines are told as they came)
};

// "Importuj Dane": the header and the statement blocks of a common import file. Nothing happens
// while other long work runs. `sourceLosses` are losses already told about the file before it was
// read (the client program that wrote it failed): they join the losses of the run.
ImportEnd importCommonFile(Workspace& workspace, Ui& ui, const QString& fileName, const QList<Loss>& sourceLosses = {});
// "Importuj Naglowek": the header from a file of its own.
void importHeaderFile(Workspace& workspace, Ui& ui, const QString& fileName);
// "Importuj Wyciągi": the statement rows from a file of their own.
void importRowsFile(Workspace& workspace, Ui& ui, const QString& fileName);
// "Importuj wyciąg bankowy (MT940, camt.053)": the statements of one or more bank files, each
// file's format recognised from its content and its MT940 text read in the cb_PL encoding when the
// user fixed it, else in the one the content shows. The statements are gathered by account, each
// account's in order of day and number, a statement met twice taken once (a note).
//
// One account: its operations become statement rows that replace the table's or are appended to
// them (chb_wb_append), with the header items the files know (bank_import.h). Several accounts: the
// request's chooser picks one, or every account (kAllAccounts): then each becomes its own header
// items and rows, held together (Workspace::heldAccounts) with the first shown, and "Generuj JPK"
// writes one file per account.
//
// Notes and warnings (the encoding, lines not read as written, balances that do not add up, chain
// or leave a gap) are shown as they arise; at the end "Wczytano %d pozycji z wyciągu bankowego", or
// for several accounts the count with the accounts named. A file that cannot be read, is no bank
// statement, is an MT942 interim report or is malformed, and an account with statements in two
// currencies, are told behind "Błąd importu wyciągu bankowego: " and change nothing; so does a stop
// or a chooser that answers nothing. True when the files were imported; false also when other long
// work was running (nothing happens).
constexpr int kAllAccounts = -1;
struct BankImportRequest {
    QStringList files;
    BankPeriod period; // set: only the operations of the period, the balances at its edges
    // Asked when the files hold statements of several accounts: the index of the one to take,
    // kAllAccounts, or nothing to stop. Without a chooser every account is taken.
    std::function<std::optional<int>(const QList<BankAccount>&)> chooseAccount;
    // Only these accounts (an IBAN or NRB, blanks ignored) are taken; the others are named in an
    // information message. Empty: every account.
    QStringList accounts = {};
    // The files that were meant but are not read (those of a folder that are no bank statements):
    // told first, and losses of the data the import makes.
    QList<Loss> passedOver = {};
};
bool importBankFiles(Workspace& workspace, Ui& ui, const BankImportRequest& request);
// The same for one file, every account taken.
bool importBankFile(Workspace& workspace, Ui& ui, const QString& fileName);

// ---- import through the client application ----------------------------------------------------

// An input of the window by what it holds: one of the settings or one of the header items.
using InputTarget = std::variant<Setting, HeaderItem>;

// Where a check of the client application leads the user when it fails: the tab to show (made
// visible if hidden) and the input to fill in.
struct CheckPlace {
    Page page;
    InputTarget input;
};
CheckPlace clientAppCheckPlace(ClientAppCheckId id);

struct ClientAppOutcome {
    enum class Kind {
        Off,           // chb_Imp_Application is not ticked: nothing happened
        Busy,          // other long work runs, or this action runs already: nothing happened
        CheckFailed,   // a check failed: beeped and told; failedCheck says which
        CallFailed,    // the parameter template could not be filled: "Błąd wywołania polecenia" told
        NotStarted,    // the program could not be started: the system's text told, nothing imported
        Declined,      // the exchange file was not written and its old content was not wanted
        ImportFailed,  // the import of the exchange file ended with an error (told) or found no file
        ImportStopped, // the user stopped the import: nothing changed
        Imported,      // the exchange file was imported
    };
    Kind kind = Kind::Off;
    // CheckFailed: the check with the message that was shown, and where it leads.
    std::optional<ClientAppCheck> failedCheck;
    std::optional<CheckPlace> checkPlace;
    // The program started: whether the wait was stopped (the window closing) while it still ran;
    // the import followed all the same.
    bool waitStopped = false;
    // The program started: what became of the exchange file by the end of the wait.
    ExchangeFileChange exchangeFile = ExchangeFileChange::Missing;
};

// "Importuj z aplikacji": the client program run for the period of the header dates with the
// parameter text of e_Params, then its exchange file imported as "Importuj Dane" imports a file.
// Nothing happens while chb_Imp_Application is not ticked or other long work runs. The checks come
// first, in their order; the first that fails beeps and is told. The program is waited for through
// Ui::waitFor with a ClientRunJob (clientapp/client_run_job.h), so the window stays usable; its
// cancel() ends the wait and the import follows at once. When the program ended without writing
// the exchange file, the user is asked whether to import the file's old content; a missing file is
// imported all the same, so that the import's own message tells it is missing. A program that ended
// with an exit code other than 0 ("Aplikacja zakończyła się kodem 7"), was ended by a signal
// ("Aplikacja została przerwana sygnałem 9") or was still running when the wait stopped is told
// before the import, and is a loss of the data imported (its file may be partial).
// `showCheckPlace`, when given, brings the input of a failed check into view before the check's
// message is shown.
ClientAppOutcome importThroughClientApp(Workspace& workspace, Ui& ui,
                                        const std::function<void(const CheckPlace&)>& showCheckPlace = {});

// The loss of a client program that did not end well; empty when it ended with exit code 0.
QString clientProgramLoss(const ClientRunResult& result);

// ---- the JPK file ---------------------------------------------------------------------------------

// What "Kontrola zgodności" gave: the findings as data, for the window's list of findings.
struct ContentCheckOutcome {
    enum class Kind {
        Checked,   // the checks ran to their end: `result` holds the findings
        Busy,      // other long work was running: nothing happened
        Cancelled, // the user stopped the checks: no findings
        Failed,    // the file could not be read or the schema set is missing (told)
    };
    Kind kind = Kind::Failed;
    // The findings in file order: `row` is the row's position from 1 (the row of the statement
    // table, which the writer writes in table order), `item` an element name (for a header finding
    // a header item's element, see headerItemByElement, or one of the control sums LiczbaWierszy,
    // SumaObciazen, SumaUznan).
    ContentCheckResult result;

    bool hasErrors() const { return kind == Kind::Checked && result.hasErrors(); }
};

struct GenerateOutcome {
    enum class Kind {
        NoFileName, // fn_JPK was empty: the window shows the header tab and focuses fn_JPK
        Busy,       // other long work was running: nothing happened
        Declined,   // the question on losses or on overwriting was answered No: nothing changed
        Cancelled,  // the user stopped the writing: the old file stays as it was
        NotWritten, // a template element was missing or writing failed (told)
        Written,    // the file was written (and verified, when asked)
    };
    Kind kind = Kind::NoFileName;
    QString fileName;          // the name the file was (or was to be) written under
    std::optional<bool> valid; // the verification's verdict, when it ran
    // The content checks of the written file, which run after the verification; their summary is
    // not told (the window lists the findings; tellContentCheckSummary tells it).
    std::optional<ContentCheckOutcome> checks;
};

// "Generuj JPK": the file named by fn_JPK written from the header values and the statement rows,
// then verified (and, with `checkContent`, checked for content) when chb_Weryfikuj is ticked,
// otherwise its writing reported. When the data has losses that the user has not accepted yet, the
// user is asked first (lossQuestion), once: a Yes accepts them until a new loss comes. The file
// name rule is applied before the overwrite question, so that the question names the file that
// would really be replaced.
GenerateOutcome generateJpk(Workspace& workspace, Ui& ui, bool checkContent = true);

// The losses one a line ("- text"), at most `limit` of them and then how many more there are
// (`limit` 0: all).
QString lossList(const QList<Loss>& losses, int limit = 0);
// The question "Generuj JPK" asks before writing from data with losses, and its title.
QString lossQuestion(const QList<Loss>& losses);
QString generateQuestionTitle();
// The gaps between the statements one a line ("- text"), and the question "Generuj JPK" asks before
// writing the file of `account` from statements that do not cover its period.
QString gapList(const std::vector<Finding>& gaps);
QString gapQuestion(const QString& account, const std::vector<Finding>& gaps);
// Why "Generuj JPK" refuses to write `fileName` (empty when it does not): a name whose last part
// holds "\" or ":" where only "/" parts folders; a file that the data was read from.
QString jpkTargetRefusal(const QString& fileName, const QStringList& filesRead);
// The account as one part of a file name: its ASCII letters and digits, every other character
// "_" (an IBAN has no spaces already). Never a folder separator, a dot or a control character.
QString accountFileNamePart(const QString& account);
// The JPK file of one account among several: `pattern` with "{rachunek}" replaced by
// accountFileNamePart(account); a folder (one that exists, or a name that ends with "/") gets the
// file "JPK_WB_<account>.xml" in it; any other name, when `insertAccount`, gets "_<account>" before
// its extension (else it stays as it is).
QString jpkFileNameForAccount(const QString& pattern, const QString& account, bool insertAccount);
// Whether the pattern names a file per account by itself: it holds "{rachunek}" or names a folder.
bool namesFilePerAccount(const QString& pattern);
// The names of several files, each as the file name rule makes it; a name that meets one before it
// (the same text or the same place) gets "_2", "_3", ... before its extension, told in `told`.
// A name that needed no number is returned as it was asked, for the file name rule to tell its
// own change.
QStringList distinctJpkFileNames(const QStringList& asked, QStringList* told);

// One file of "Generuj JPK" for several accounts.
struct AccountJpkFile {
    int index = 0; // the account's place among those held
    QString account;
    QString asked; // the name given to the file name rule
    GenerateOutcome outcome;
    std::vector<Finding> statementGaps; // of the account's data (Workspace::statementGaps)
};
// "Generuj JPK" for every account that the workspace holds (Workspace::heldAccounts), or those of
// `which` (their places; empty: all), one after the other, each to jpkFileNameForAccount(fn_JPK,
// account, insertAccount) made distinct from the others' names (distinctJpkFileNames, told as
// warnings) and each as generateJpk writes it (the file name rule, the overwrite question, the
// verification). fn_JPK keeps its text and the account shown stays shown. Stops after an account
// whose file was stopped by the user.
QList<AccountJpkFile> generateJpkPerAccount(Workspace& workspace, Ui& ui, bool insertAccount, bool checkContent = true,
                                            const QList<int>& which = {});

// Leaving fn_JPK: the file name rule applied to it; a correction is told.
void correctJpkFileNameSetting(Workspace& workspace, Ui& ui);
// A double click on ed_DataWytworzeniaJPK: it takes the current creation time.
void fillCreationTime(Workspace& workspace);
// A text typed into ed_DataOd or ed_DataDo that does not read as a date: the message is shown and
// the entry accepted.
void reportInvalidPeriodDate(Ui& ui, const QString& typedText);

// "Załaduj dane z pliku JPK_XML": the header values and the statement rows read from a JPK_WB
// file (appended when chb_wb_append is ticked). True when the file was read to its end; false when
// it could not be read, is no JPK_WB(1) file, a balance or a row number stopped the load (what was
// read before stays), or the user stopped it (nothing changed).
bool loadJpk(Workspace& workspace, Ui& ui, const QString& fileName);

// "Weryfikuj gotowy JPK-VAT(2).XML", and the verification after generating: the file validated
// against its schema, the local schema beside the program preset; the outcome is told. True when
// the file conforms.
bool verifyJpkFile(Ui& ui, const QString& fileName);

// "Kontrola zgodności" on the data in the window: the content checks of the header values and the
// statement rows as "Generuj JPK" would write them now (rows numbered 1, 2, 3, amounts with two
// decimals, the control sums from the rows, today as the creation date); the summary is told.
// Nothing happens while other long work runs.
ContentCheckOutcome checkStatementContent(Workspace& workspace, Ui& ui);
// "Kontrola zgodności" on a JPK_WB file: every schema error and the content checks, in one pass
// over the file; the summary is told.
ContentCheckOutcome checkJpkFileContent(Ui& ui, const QString& fileName);
// The same on a file just written from the data, with the gaps between the bank statements its
// rows came from (Workspace::statementGaps, AccountJpkFile::statementGaps).
ContentCheckOutcome checkWrittenJpkFileContent(Ui& ui, const QString& fileName,
                                               const std::vector<Finding>& statementGaps);

// The summary of checks that ran to their end: "Kontrola zgodności: brak uwag",
// "Kontrola zgodności: 2 błędy, 1 ostrzeżenie".
QString contentCheckSummary(const ContentCheckResult& result);
// Tells the summary of checks that ran to their end: an information without findings, a warning
// with them. Nothing for checks that did not run to their end.
void tellContentCheckSummary(Ui& ui, const ContentCheckOutcome& outcome);

// ---- sums and balances ---------------------------------------------------------------------------

// "Ʃ Suma Uznań, Obciażeń": the credit and debit totals in a plain message.
void showCreditAndDebitTotals(const Workspace& workspace, Ui& ui);
// "Ustaw saldo": after the question, every row's SaldoOperacji set from the opening balance and the
// operations up to it; "Salda poustawiane". False when the question was declined.
bool setRunningBalances(Workspace& workspace, Ui& ui);
// "Ustaw wg wyciągów": after the question, the closing balance compared with the opening balance
// plus the operations: within half a grosz it is confirmed, otherwise set. False when declined.
bool setClosingBalance(Workspace& workspace, Ui& ui);
// "Suma wg kolumny." with the grid's current cell in `column`: the column's sum, or the message
// that the column holds no amounts.
void showColumnSum(const Workspace& workspace, Ui& ui, int column);

// ---- connection tables ----------------------------------------------------------------------------

// "Domyślne", "Nowy wzorzec", "Wyczyść": after the question, the table back to its default
// layout; no change flag is set. False when the question was declined.
bool resetTableAsked(Workspace& workspace, Ui& ui, TableKind kind);
// "Wczytaj": a .ccv file read over the table, which is then flagged as changed. A file that cannot
// be read is told and changes nothing.
bool loadTableFile(Workspace& workspace, Ui& ui, TableKind kind, const QString& fileName);
// "Zachowaj": the table written to a .ccv file, created or replaced; a failure is told.
bool saveTableFile(const Workspace& workspace, Ui& ui, TableKind kind, const QString& fileName);

// ---- the schema tab -------------------------------------------------------------------------------

// "Wczytaj ...": the schema file "Schemat_JPK_WB(1)_v1-0.xsd" looked up beside the program (then in
// the user's configuration folder); when it is missing it is downloaded from `address` (the
// program's folder, or the configuration folder when that cannot be written), and a failed
// download leaves no file. When the schema is still missing, "Brak pliku : " with the path is told
// and the result is false. Otherwise `memoText` becomes the schema text re-indented and the result
// is true (the button hides). A schema that is not well-formed is told; `memoText` keeps the text
// as read and the result is false.
bool loadSchemaDescriptions(Ui& ui, QString& memoText, const QString& address = schemaUrlFromTemplate(),
                            const SchemaFolders& folders = defaultSchemaFolders());
// "MaxLen": the capacities and longest texts of the text columns, in a plain message.
void showMaxLen(const Workspace& workspace, Ui& ui);

} // namespace jpkwb
