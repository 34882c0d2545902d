#include "cli_output.h"

#include "app/ui_rules.h"
#include "app/workspace.h"
#include "cli_ui.h"
#include "common/number_text.h"
#include "json_writer.h"

#include <QList>
#include <algorithm>
#include <cstdio>

namespace jpkwb::cli {

namespace {

// The header items in the order of the document.
const char* const kHeaderItems[] = {
    "DataWytworzeniaJPK", "DataOd",       "DataDo",      "CelZlozenia", "DomyslnyKodWaluty",
    "KodUrzedu",          "NIP",          "REGON",       "PelnaNazwa",  "KodKraju",
    "Wojewodztwo",        "Powiat",       "Gmina",       "Ulica",       "NrDomu",
    "NrLokalu",           "Miejscowosc",  "KodPocztowy", "Poczta",      "NumerRachunku",
    "SaldoPoczatkowe",    "SaldoKoncowe",
};

const HeaderEntry& Entry(const Workspace& workspace, const char* item) {
    return *workspace.header().find(QStringLiteral("ed_") + QLatin1String(item));
}

// A date of a statement row; "1899-12-30" for the value 0, nothing outside the calendar.
std::optional<QString> RowDate(double value) {
    const QString text = DateToText(value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString CellText(const StatementRow& row, int column, ColumnType type) {
    if (row.isNull(column))
        return QString();
    switch (type) {
    case ColumnType::Integer:
        return QString::number(row.integer(column));
    case ColumnType::Date:
        return RowDate(row.number(column)).value_or(QString());
    case ColumnType::Float:
        return FormatAmount(row.number(column));
    case ColumnType::Text:
        return row.text(column);
    }
    return QString();
}

void WriteHeaderValue(JsonWriter& out, const HeaderEntry& entry) {
    switch (entry.kind()) {
    case HeaderKind::Date:
        if (entry.date() == kNoDate || DateToText(entry.date()).isEmpty())
            out.null();
        else
            out.string(DateToText(entry.date()));
        break;
    case HeaderKind::Check:
        out.boolean(entry.checked());
        break;
    case HeaderKind::Amount:
        out.number(entry.amount());
        break;
    case HeaderKind::Text:
        out.string(entry.text());
        break;
    }
}

void WriteRow(JsonWriter& out, const StatementTable& table, const StatementRow& row) {
    out.raw("{");
    for (int c = 0; c < table.columnCount(); ++c) {
        const ColumnDescriptor& column = table.column(c);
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
        case ColumnType::Date:
            if (const auto text = RowDate(row.number(c)))
                out.string(*text);
            else
                out.null();
            break;
        case ColumnType::Float:
            out.number(row.number(c));
            break;
        case ColumnType::Text:
            out.string(row.text(c));
            break;
        }
    }
    out.raw("}");
}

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
        out.raw(r + 1 < table.rowCount() ? "],\n" : "]\n");
    }
    out.raw("    ]");
}

} // namespace

void PrintPreviewText(const Workspace& workspace) {
    QString text;
    for (const char* item : kHeaderItems) {
        const HeaderEntry& entry = Entry(workspace, item);
        QString value;
        switch (entry.kind()) {
        case HeaderKind::Date:
            value = entry.date() == kNoDate ? QString() : DateToText(entry.date());
            break;
        case HeaderKind::Check:
            value = entry.checked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            break;
        case HeaderKind::Amount:
            value = FormatAmount(entry.amount());
            break;
        case HeaderKind::Text:
            value = entry.text();
            break;
        }
        text += QLatin1String(item) + QLatin1String(": ") + value + u'\n';
    }
    PrintOut(text + u'\n');

    // The rows as a table: a title line, then one line per row, columns padded to their widest
    // value, amounts to the right.
    const StatementTable& table = workspace.mt_WB_();
    const int columns = table.columnCount();
    QList<qsizetype> widths(columns);
    for (int c = 0; c < columns; ++c)
        widths[c] = table.column(c).name.size();
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < columns; ++c)
            widths[c] = std::max(widths[c], CellText(table.row(r), c, table.column(c).type).size());
    auto line = [&](auto cellOf) {
        QString out;
        for (int c = 0; c < columns; ++c) {
            const QString cell = cellOf(c);
            const bool right = table.column(c).type == ColumnType::Float || table.column(c).type == ColumnType::Integer;
            if (c > 0)
                out += QLatin1String(" | ");
            out += right ? cell.rightJustified(widths[c]) : (c + 1 < columns ? cell.leftJustified(widths[c]) : cell);
        }
        return out + u'\n';
    };
    QString chunk = line([&](int c) { return table.column(c).name; });
    for (int r = 0; r < table.rowCount(); ++r) {
        chunk += line([&](int c) { return CellText(table.row(r), c, table.column(c).type); });
        if (chunk.size() > (1 << 20)) {
            PrintOut(chunk);
            chunk.clear();
        }
    }
    PrintOut(chunk);
    std::fflush(stdout);
}

void PrintJson(const Workspace& workspace, const CliUi& ui, const RunResult& result) {
    JsonWriter out(stdout);
    out.raw("{\n  ").key("header").raw("{");
    bool first = true;
    for (const char* item : kHeaderItems) {
        out.raw(first ? "" : ", ").key(item);
        WriteHeaderValue(out, Entry(workspace, item));
        first = false;
    }
    out.raw("},\n");

    const StatementTable& table = workspace.mt_WB_();
    out.raw("  ").key("rows");
    if (table.rowCount() == 0) {
        out.raw("[],\n");
    } else {
        out.raw("[\n");
        for (int r = 0; r < table.rowCount(); ++r) {
            out.raw("    ");
            WriteRow(out, table, table.row(r));
            out.raw(r + 1 < table.rowCount() ? ",\n" : "\n");
        }
        out.raw("  ],\n");
    }

    out.raw("  ").key("longestSeen").raw("{");
    first = true;
    for (int c = 0; c < table.columnCount(); ++c) {
        if (table.column(c).type != ColumnType::Text)
            continue;
        out.raw(first ? "" : ", ").string(table.column(c).name).raw(": ").integer(table.column(c).LongestSeen);
        first = false;
    }
    out.raw("},\n");

    out.raw("  ").key("tables").raw("{\n    ").key("NAG");
    WriteTable(out, workspace.SG_NAG());
    out.raw(",\n    ").key("WB");
    WriteTable(out, workspace.tab_WB());
    out.raw(",\n    ").key("DEF");
    WriteTable(out, workspace.SG_DEFAULT());
    out.raw("\n  },\n");

    out.raw("  ").key("flags").raw("{").key("SaveNAG").boolean(workspace.SaveNAG).raw(", ");
    out.key("SaveWB").boolean(workspace.SaveWB).raw(", ").key("SaveDEF").boolean(workspace.SaveDEF).raw("},\n");

    out.raw("  ").key("ui").raw("{");
    first = true;
    for (const auto& [name, state] : ImportUiItems(ImportUiRules(workspace.settings(), workspace.importRunning))) {
        out.raw(first ? "" : ", ").string(name).raw(": ").boolean(state);
        first = false;
    }
    out.raw("},\n");

    out.raw("  ").key("messages");
    if (ui.messages.isEmpty()) {
        out.raw("[]");
    } else {
        out.raw("[\n");
        for (qsizetype m = 0; m < ui.messages.size(); ++m) {
            const UiMessage& message = ui.messages[m];
            out.raw("    {").key("kind").string(QString::fromLatin1(UiMessage::kindName(message.kind)));
            out.raw(", ").key("text").string(message.text);
            if (message.kind == UiMessage::Question)
                out.raw(", ").key("answer").string(message.answer ? QStringLiteral("yes") : QStringLiteral("no"));
            out.raw(m + 1 < ui.messages.size() ? "},\n" : "}\n");
        }
        out.raw("  ]");
    }
    if (result.hasOutput) {
        out.raw(",\n  ").key("output");
        if (result.output)
            out.string(*result.output);
        else
            out.null();
    }
    if (result.hasValid) {
        out.raw(",\n  ").key("valid");
        if (result.valid)
            out.boolean(*result.valid);
        else
            out.null();
    }
    out.raw("\n}\n");
}

} // namespace jpkwb::cli
