#pragma once
// The engine side of the tab "Opis pól:": the schema's address from the JPK_WB template, loading
// the schema beside the program (downloading it when it is missing) and showing it re-indented,
// and the "MaxLen" text of the statement table's text columns.
#include "validation/schema_resolver.h"

#include <QString>
#include <QStringList>

#include <span>

namespace jpkwb {

class StatementTable;
class Ui;
struct ColumnDescriptor;

// The value of noNamespaceSchemaLocation in the template lines: the first line holding
// noNamespaceSchemaLocation=" gives at most 255 characters after its quote, up to the closing quote;
// empty text when there is no such line, no closing quote or an empty value.
QString SchemaUrlFromTemplate(const QStringList& templateLines);
// The same for the program's JPK_WB template.
QString SchemaUrlFromTemplate();

// Reads a schema file as UTF-8 (a byte order mark is skipped). Throws jpkwb::Error.
QString ReadSchemaText(const QString& path);

// Re-indents XML text: each element on a line of its own, two spaces per level, the XML declaration
// kept with its version, encoding and standalone values; comments kept. Throws jpkwb::Error with
// the library's reason when the text is not well-formed.
QString IndentXmlText(const QString& text);

// The logic of "Wczytaj ..." (b_LoadXSDClick): the schema file "Schemat_JPK_WB(1)_v1-0.xsd" is
// looked up beside the program (then in the user's configuration folder); when it is missing it is
// downloaded from `address` into the program's folder (the configuration folder when the program's
// folder cannot be written), and a failed download leaves no file. When the schema is still missing,
// shows "Brak pliku : " with the path and returns false, `memoText` untouched. Otherwise `memoText`
// becomes the schema text and then its re-indented form, and the result is true (the button hides).
// A file that is not well-formed XML throws jpkwb::Error after `memoText` took the text as read.
bool LoadSchemaDescriptions(Ui& ui, QString& memoText, const QString& address = SchemaUrlFromTemplate(),
                            const SchemaFolders& folders = DefaultSchemaFolders());

// The "MaxLen" text: "Wyciągi:", then for each text column "%s:[%d](%d)" with its name, capacity and
// longest length seen, then ".koniec"; lines joined by CR LF.
QString MaxLenText(std::span<const ColumnDescriptor> columns);
QString MaxLenText(const StatementTable& table);
// bt_MaxLenClick: shows that text in a plain message.
void bt_MaxLenClick(const StatementTable& table, Ui& ui);

} // namespace jpkwb
