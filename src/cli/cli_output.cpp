/*
 * Renders a workspace's header, statement rows, connection tables and run result, either as
 * aligned text or as one JSON document written piece by piece through JsonWriter. The JSON is
 * built by hand: each writer emits its own key and value, and the callers place the commas,
 * newlines and indentation between them, so the raw separators must stay in step with the order of
 * keys. Header items are formatted by their kind in HeaderText and WriteHeaderValue, and row cells
 * by their column type. Plain text goes to standard output through PrintOut and findings to
 * standard error through PrintError, both in chunks so a large output is not held in one string.
 */
#include "cli_output.h"

#include "app/ui_rules.h"
#include "app/workspace.h"
#include "cli_ui.h"
#include "common/number_text.h"
#include "json_writer.h"
#include "statement/statement_row.h"
#include "validation/content_checks.h"

#include <QList>
#include <algorithm>
#include <cstdio>

namespace jpkwb::cli {

namespace {

// Gives the text of one header item for the plain listing. An unset date gives empty text. The
// check item gives "TRUE" or "FALSE" from isCorrection, without reading info.item. Amounts go
// through FormatAmount.
QString HeaderText(const StatementHeader& header, const HeaderItemInfo& info) {
    switch (info.kind) {
    case HeaderKind::Date:
        return header.date(info.item) == kNoDate ? QString() : DateToText(header.date(info.item));
    case HeaderKind::Check:
        return header.isCorrection() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case HeaderKind::Amount:
        return FormatAmount(header.amount(info.item));
    case HeaderKind::Text:
        return header.text(info.item);
    }
    // Reached only for a kind outside the four cases.
    return QString();
}

// Covers the same cases as HeaderText, but with JSON types: null for an unset date, a boolean for
// the correction flag, and amounts through JsonWriter's amount.
void WriteHeaderValue(JsonWriter& out, const StatementHeader& header, const HeaderItemInfo& info) {
    switch (info.kind) {
    case HeaderKind::Date: {
        const QString text = HeaderText(header, info);
        if (text.isEmpty())
            out.null();
        else
            out.string(text);
        break;
    }
    case HeaderKind::Check:
        out.boolean(header.isCorrection());
        break;
    case HeaderKind::Amount:
        out.amount(header.amount(info.item));
        break;
    case HeaderKind::Text:
        out.string(header.text(info.item));
        break;
    }
}

// Writes one row as a JSON object keyed by column name, in column order. A null cell is written as
// null whatever its type.
void WriteRow(JsonWriter& out, const StatementRow& row) {
    out.raw("{");
    for (int c = 0; c < kStatementColumnCount; ++c) {
        const ColumnInfo& column = columnInfo(c);
        if (c > 0)
            out.raw(", ");
        out.string(column.name).raw(": ");
        if (row.isNull(c)) {
            out.null();
            continue;
        }
        switch (column.type) {
        case ColumnType::Integer:
            out.integer(row.integer(c));
            break;
        case ColumnType::Date: {
            // "1899-12-30" for the value 0; nothing outside the calendar.
            const QString text = cellText(row, c, CellFormat::Xml);
            // A date that gives empty text is written as null.
            if (text.isEmpty())
                out.null();
            else
                out.string(text);
            break;
        }
        case ColumnType::Amount:
            out.amount(row.amount(c));
            break;
        case ColumnType::Text:
            out.string(row.text(c));
            break;
        }
    }
    out.raw("}");
}

// Writes the table as an array of rows, each an array of cell strings. cell takes the column
// first, then the row. An empty table is written as "[]" on the same line.
void WriteTable(JsonWriter& out, const ConnectionTable& table) {
    if (table.rowCount() == 0) {
        out.raw("[]");
        return;
    }
    out.raw("[\n");
    for (int r = 0; r < table.rowCount(); ++r) {
        out.raw("      [");
        for (int c = 0; c < table.colCount(); ++c) {
            if (c > 0)
                out.raw(", ");
            out.string(table.cell(c, r));
        }
        // There is no comma after the last row, which keeps the array valid JSON.
        out.raw(r + 1 < table.rowCount() ? "],\n" : "]\n");
    }
    out.raw("    ]");
}

} // namespace

// The header lines come first, in headerItems order, each with an empty text for an unset date.
void PrintPreviewText(const Workspace& workspace) {
    QString text;
    for (const HeaderItemInfo& info : headerItems())
        text +=
            QLatin1String(info.element) + QLatin1String(": ") + HeaderText(workspace.header().values(), info) + u'\n';
    PrintOut(text + u'\n');

    // The rows as a table: a title line, then one line per row, columns padded to their widest
    // value, amounts to the right.
    const StatementTable& table = workspace.statementRows();
    const int columns = kStatementColumnCount;
    // Each width starts at the column title's length and grows to the longest report text in that
    // column. For example, a title of 5 characters with cells of 3 and 8 characters gives a width
    // of 8.
    QList<qsizetype> widths(columns);
    for (int c = 0; c < columns; ++c)
        widths[c] = columnInfo(c).name.size();
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < columns; ++c)
            widths[c] = std::max(widths[c], cellText(table.row(r), c, CellFormat::Report).size());
    // Builds one line from cellOf(c). Amounts and integers are padded on the left and other
    // columns on the right. The last column is left unpadded, so a line has no trailing spaces.
    auto line = [&](auto cellOf) {
        QString out;
        for (int c = 0; c < columns; ++c) {
            const QString cell = cellOf(c);
            const ColumnType type = columnInfo(c).type;
            const bool right = type == ColumnType::Amount || type == ColumnType::Integer;
            if (c > 0)
                out += QLatin1String(" | ");
            out += right ? cell.rightJustified(widths[c]) : (c + 1 < columns ? cell.leftJustified(widths[c]) : cell);
        }
        return out + u'\n';
    };
    QString chunk = line([&](int c) { return columnInfo(c).name; });
    for (int r = 0; r < table.rowCount(); ++r) {
        chunk += line([&](int c) { return cellText(table.row(r), c, CellFormat::Report); });
        // Text is printed once it passes 1 << 20 characters, so a large statement is not built
        // into one huge string. The remainder is printed after the loop.
        if (chunk.size() > (1 << 20)) {
            PrintOut(chunk);
            chunk.clear();
        }
    }
    PrintOut(chunk);
    // Flushed so that the listing is out before anything printed afterwards.
    std::fflush(stdout);
}

// Items are indented by 4 spaces and the array closes with a 2-space "]", to match the top-level
// object that the callers open.
void WriteMessages(JsonWriter& out, const CliUi& ui) {
    out.key("messages");
    if (ui.messages.isEmpty()) {
        out.raw("[]");
        return;
    }
    out.raw("[\n");
    for (qsizetype m = 0; m < ui.messages.size(); ++m) {
        const UiMessage& message = ui.messages[m];
        out.raw("    {").key("kind").string(QString::fromLatin1(UiMessage::kindName(message.kind)));
        out.raw(", ").key("text").string(message.text);
        // Only questions carry an answer, written as "yes" or "no".
        if (message.kind == UiMessage::Question)
            out.raw(", ").key("answer").string(message.answer ? QStringLiteral("yes") : QStringLiteral("no"));
        out.raw(m + 1 < ui.messages.size() ? "},\n" : "}\n");
    }
    out.raw("  ]");
}

// Lines go to standard error whenever the text passes 1 << 16 characters, and again at the end.
// Nothing is printed when there are no findings.
void PrintFindings(const std::vector<Finding>& findings, const QString& file) {
    QString text;
    for (const Finding& finding : findings) {
        if (!file.isEmpty())
            text += file + QLatin1String(": ");
        text += finding.severity == Finding::Error ? QLatin1String("ERROR") : QLatin1String("WARNING");
        // The row is shown when there is one, and the item otherwise. A finding at row 17 prints
        // "ERROR row 17: ..." even when it also names an item.
        if (finding.row)
            text += QStringLiteral(" row %1").arg(*finding.row);
        else if (!finding.item.isEmpty())
            text += u' ' + finding.item;
        text += QLatin1String(": ") + finding.text + u'\n';
        if (text.size() > (1 << 16)) {
            PrintError(text);
            text.clear();
        }
    }
    if (!text.isEmpty())
        PrintError(text);
}

// The key parameter lets the same writer produce the top-level "findings" and an account's "gaps".
void WriteFindings(JsonWriter& out, const std::vector<Finding>& findings, const char* key) {
    out.key(key);
    if (findings.empty()) {
        out.raw("[]");
        return;
    }
    out.raw("[\n");
    for (size_t f = 0; f < findings.size(); ++f) {
        const Finding& finding = findings[f];
        const QString severity =
            finding.severity == Finding::Error ? QStringLiteral("error") : QStringLiteral("warning");
        out.raw("    {").key("rule").string(finding.rule);
        out.raw(", ").key("severity").string(severity);
        out.raw(", ").key("row");
        // row is null when the finding has no row.
        if (finding.row)
            out.integer(*finding.row);
        else
            out.null();
        out.raw(", ").key("item").string(finding.item);
        out.raw(", ").key("text").string(finding.text);
        out.raw(f + 1 < findings.size() ? "},\n" : "}\n");
    }
    out.raw("  ]");
}

void WriteLosses(JsonWriter& out, const QList<Loss>& losses) {
    out.key("losses");
    if (losses.isEmpty()) {
        out.raw("[]");
        return;
    }
    out.raw("[\n");
    for (qsizetype i = 0; i < losses.size(); ++i) {
        const Loss& loss = losses[i];
        out.raw("    {").key("text").string(loss.text);
        out.raw(", ").key("file").string(loss.file);
        // line is written as a number even when it is 0.
        out.raw(", ").key("line").integer(loss.line);
        out.raw(i + 1 < losses.size() ? "},\n" : "}\n");
    }
    out.raw("  ]");
}

// Keys are written in a fixed order. The parts after "losses" appear only when their has-flag is
// set, and each starts with ",\n  ", so the item before it needs no trailing comma.
void PrintJson(const Workspace& workspace, const CliUi& ui, const RunResult& result) {
    JsonWriter out(stdout);
    out.raw("{\n  ").key("header").raw("{");
    bool first = true;
    for (const HeaderItemInfo& info : headerItems()) {
        out.raw(first ? "" : ", ").key(info.element);
        WriteHeaderValue(out, workspace.header().values(), info);
        first = false;
    }
    out.raw("},\n");

    const StatementTable& table = workspace.statementRows();
    out.raw("  ").key("rows");
    // An empty row list stays on one line, with its comma written right after it.
    if (table.rowCount() == 0) {
        out.raw("[],\n");
    } else {
        out.raw("[\n");
        for (int r = 0; r < table.rowCount(); ++r) {
            out.raw("    ");
            WriteRow(out, table.row(r));
            out.raw(r + 1 < table.rowCount() ? ",\n" : "\n");
        }
        out.raw("  ],\n");
    }

    out.raw("  ").key("longestSeen").raw("{");
    first = true;
    // longestSeen lists only text columns, each with the length that longestSeen().of gives for
    // it.
    for (int c = 0; c < kStatementColumnCount; ++c) {
        if (columnInfo(c).type != ColumnType::Text)
            continue;
        out.raw(first ? "" : ", ").string(columnInfo(c).name).raw(": ").integer(table.longestSeen().of(c));
        first = false;
    }
    out.raw("},\n");

    const ConnectionTables& tables = workspace.tables();
    out.raw("  ").key("tables").raw("{\n    ").key("NAG");
    WriteTable(out, tables.table(TableKind::Header));
    out.raw(",\n    ").key("WB");
    WriteTable(out, tables.table(TableKind::Rows));
    out.raw(",\n    ").key("DEF");
    WriteTable(out, tables.table(TableKind::Substitutions));
    out.raw("\n  },\n");

    // Each Save flag is true when that table has changed.
    out.raw("  ").key("flags").raw("{").key("SaveNAG").boolean(tables.isChanged(TableKind::Header)).raw(", ");
    out.key("SaveWB").boolean(tables.isChanged(TableKind::Rows)).raw(", ");
    out.key("SaveDEF").boolean(tables.isChanged(TableKind::Substitutions)).raw("},\n");

    out.raw("  ").key("ui").raw("{");
    first = true;
    // The import UI states come from the settings and the busy state, one boolean per named item.
    for (const auto& [name, state] : importUiItems(importUiRules(workspace.settings(), workspace.isBusy()))) {
        out.raw(first ? "" : ", ").string(name).raw(": ").boolean(state);
        first = false;
    }
    out.raw("},\n");

    out.raw("  ");
    WriteMessages(out, ui);
    out.raw(",\n  ");
    WriteLosses(out, workspace.losses());
    // hasOutput decides whether the key exists at all; an empty output is then written as null.
    if (result.hasOutput) {
        out.raw(",\n  ").key("output");
        if (result.output)
            out.string(*result.output);
        else
            out.null();
    }
    if (result.hasOutputs) {
        out.raw(",\n  ").key("outputs").raw("[");
        bool firstOutput = true;
        for (const AccountOutput& o : result.outputs) {
            out.raw(firstOutput ? "\n    {" : ",\n    {").key("account").string(o.account).raw(", ");
            out.key("file");
            if (o.file)
                out.string(*o.file);
            else
                out.null();
            // fileNameCorrected and renamed appear only when they apply.
            if (o.corrected) {
                out.raw(", ").key("fileNameCorrected").raw("{").key("asked").string(o.corrected->asked).raw(", ");
                out.key("written").string(o.corrected->written).raw("}");
            }
            if (o.renamed)
                out.raw(", ").key("renamed").boolean(true);
            out.raw(", ").key("rows").integer(o.rows);
            out.raw(", ").key("header").raw("{");
            bool firstItem = true;
            for (const HeaderItemInfo& info : headerItems()) {
                out.raw(firstItem ? "" : ", ").key(info.element);
                WriteHeaderValue(out, o.header, info);
                firstItem = false;
            }
            out.raw("},\n    ");
            WriteLosses(out, o.losses);
            out.raw(",\n    ");
            WriteFindings(out, o.gaps, "gaps");
            // An account's valid and findings follow the same has-flags as the top-level ones.
            if (result.hasValid) {
                out.raw(",\n    ").key("valid");
                if (o.valid)
                    out.boolean(*o.valid);
                else
                    out.null();
            }
            if (result.hasFindings) {
                out.raw(",\n    ");
                WriteFindings(out, o.findings);
            }
            out.raw("}");
            firstOutput = false;
        }
        // An empty list closes as "[]" on the same line; otherwise the closing bracket goes on its
        // own line.
        out.raw(result.outputs.empty() ? "]" : "\n  ]");
    }
    if (result.fileNameCorrected) {
        out.raw(",\n  ").key("fileNameCorrected").raw("{").key("asked").string(result.fileNameCorrected->asked);
        out.raw(", ").key("written").string(result.fileNameCorrected->written).raw("}");
    }
    if (result.hasValid) {
        out.raw(",\n  ").key("valid");
        if (result.valid)
            out.boolean(*result.valid);
        else
            out.null();
    }
    if (result.hasFindings) {
        out.raw(",\n  ");
        WriteFindings(out, result.findings);
    }
    // The document ends with a newline after the closing brace.
    out.raw("\n}\n");
}

} // namespace jpkwb::cli
