#pragma once
// The command line of preview, convert and load, read into one description before anything runs:
// where the settings come from, the settings changes, the actions in their order, what to write
// afterwards and how to print. A wrong command line is found here or in the checks before the run
// (exit status 2, nothing run).
#include "common/date_value.h"
#include "do_actions.h"
#include "mapping/connection_table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <variant>

namespace jpkwb::cli {

// Exit status: the command did its job without an error message; an error was shown or the job
// was not done; a wrong command line (nothing was run).
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

enum class Command { Preview, Convert, Load };

struct Action {
    enum Kind {
        Input,      // INPUT: "Importuj Dane" on a common import file
        HeaderFile, // --header-file F
        RowsFile,   // --rows-file F
        Jpk,        // --jpk F (and the file of load)
        BankFile,   // --bank-file F (a file, a folder or a glob); all of them are one import
        ClientApp,  // --client-app: "Importuj z aplikacji"
        Do,         // --do ACTION
        Header,     // --header NAME=VALUE
    };
    Kind kind;
    QString file;  // Input, HeaderFile, RowsFile, Jpk, BankFile
    QString name;  // Header: NAME as given
    QString value; // Header: VALUE
    std::optional<DoAction> doAction;
};

struct TableFile {
    TableKind table;
    QString file;
};

struct Options {
    Command command = Command::Preview;

    enum class Config { Default, File, Cnf, None };
    Config config = Config::Default;
    QString configValue; // the file of -c, the name of --cnf

    QList<std::pair<QString, QString>> sets; // --set KEY=VALUE in order
    QList<TableFile> tables;                 // --table NAME=F in order
    QList<Action> actions;                   // in command-line order

    // --od DATE, --do DATE: the period of the bank files' operations (kNoDate: open).
    DateValue periodFrom = kNoDate;
    DateValue periodTo = kNoDate;

    QList<TableFile> saveTables;       // --save-table NAME=F
    std::optional<QString> saveConfig; // --save-config F

    bool yes = false;
    bool acceptLoss = false;          // --accept-loss: convert writes although the data has losses
    bool acceptGaps = false;          // --accept-gaps: convert writes a file whose statements have gaps
    bool quiet = false;               // --quiet: the messages that only inform are not written
    QStringList accounts;             // --rachunek IBAN: only these accounts of the bank files
    std::optional<int> clientTimeout; // --client-timeout SECONDS: the wait for the client program ends
    bool json = false;
    std::optional<bool> progress; // --progress / --no-progress; by default when standard error is a terminal
    bool check = false;           // --check: the content checks after the actions (convert: of the file written)

    // convert only
    std::optional<QString> output; // -o OUT
    bool validate = false;         // --validate
};

// Reads the arguments after the command's name; the text of the error otherwise.
std::variant<Options, QString> ParseOptions(Command command, const QStringList& args);

} // namespace jpkwb::cli
