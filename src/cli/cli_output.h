#pragma once
// What preview, load and convert print on standard output: the header and the statement rows as
// text, or the whole result as one JSON document.
#include "common/notes.h"
#include "statement/statement_header.h"
#include "validation/content_checks.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace jpkwb {
class Workspace;
struct Finding;
} // namespace jpkwb

namespace jpkwb::cli {

class CliUi;
class JsonWriter;

// A name that the file name rule changed: as given, and as written.
struct NameCorrection {
    QString asked;
    QString written;
};

// One account's file of a convert that writes a file per account.
struct AccountOutput {
    QString account;
    std::optional<QString> file; // nothing when the file was not written
    std::optional<NameCorrection> corrected;
    bool renamed = false; // its name met another's and got a number
    StatementHeader header;
    int rows = 0;
    QList<Loss> losses;
    std::vector<Finding> gaps;     // the gaps between its statements and at the period's edges
    std::optional<bool> valid;     // the verdict of its file, when validated
    std::vector<Finding> findings; // the content checks of its file
};

struct RunResult {
    bool hasOutput = false;        // convert: "output" belongs to the document
    std::optional<QString> output; // the written file (the first, for several), nothing when none was written
    bool hasOutputs = false;       // convert with several accounts: "outputs" belongs to the document
    std::vector<AccountOutput> outputs;
    std::optional<NameCorrection> fileNameCorrected; // the first name that the file name rule changed
    bool hasValid = false;                           // convert --validate: "valid" belongs to the document
    std::optional<bool> valid;                       // the verdict, nothing when no file was validated
    bool hasFindings = false;                        // --check: "findings" belongs to the document
    std::vector<Finding> findings;                   // in file order; none when the checks did not run
};

// "Name: value" lines of the header, a blank line, then the rows as a table.
void PrintPreviewText(const Workspace& workspace);

// The JSON document: header, rows, longestSeen, tables, flags, ui, messages, losses, and "output" /
// "valid" / "findings" where the command has them.
void PrintJson(const Workspace& workspace, const CliUi& ui, const RunResult& result);

// The "messages" array: every message in the order shown, its kind, its text and, for a question,
// its answer.
void WriteMessages(JsonWriter& out, const CliUi& ui);

// The "losses" array: every loss behind the data, its text, its file and its line (0 when none).
void WriteLosses(JsonWriter& out, const QList<Loss>& losses);

// The findings of the content checks on standard error, one a line: "ERROR row 17: text",
// "WARNING DataWytworzeniaJPK: text" ("ERROR: text" for a finding that names no element).
// With `file`, each line starts with "FILE: ".
void PrintFindings(const std::vector<Finding>& findings, const QString& file = QString());
// The "findings" array: rule, severity ("error" or "warning"), row (from 1, or null), item, text.
void WriteFindings(JsonWriter& out, const std::vector<Finding>& findings, const char* key = "findings");

} // namespace jpkwb::cli
