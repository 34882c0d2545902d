#pragma once
// What preview, load and convert print on standard output: the header and the statement rows as
// text, or the whole result as one JSON document.
#include <QString>
#include <optional>

namespace jpkwb {
class Workspace;
} // namespace jpkwb

namespace jpkwb::cli {

class CliUi;
class JsonWriter;

struct RunResult {
    bool hasOutput = false;        // convert: "output" belongs to the document
    std::optional<QString> output; // the written file, nothing when none was written
    bool hasValid = false;         // convert --validate: "valid" belongs to the document
    std::optional<bool> valid;     // the verdict, nothing when no file was validated
};

// "Name: value" lines of the header, a blank line, then the rows as a table.
void PrintPreviewText(const Workspace& workspace);

// The JSON document: header, rows, longestSeen, tables, flags, ui, messages, and "output" /
// "valid" where the command has them.
void PrintJson(const Workspace& workspace, const CliUi& ui, const RunResult& result);

// The "messages" array: every message in the order shown, its kind, its text and, for a question,
// its answer.
void WriteMessages(JsonWriter& out, const CliUi& ui);

} // namespace jpkwb::cli
