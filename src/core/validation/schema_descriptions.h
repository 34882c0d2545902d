#pragma once
// The engine side of the tab "Opis pól:": the schema's address from the JPK_WB template, where the
// schema file lies or goes when it is downloaded, the schema shown re-indented, and the "MaxLen"
// text of the statement rows' text columns.
#include "validation/schema_resolver.h"

#include <QString>
#include <QStringList>

namespace jpkwb {

class LongestSeen;

// The value of noNamespaceSchemaLocation in the template lines: the first line holding
// noNamespaceSchemaLocation=" gives at most 255 characters after its quote, up to the closing quote;
// empty text when there is no such line, no closing quote or an empty value.
QString schemaUrlFromTemplate(const QStringList& templateLines);
// The same for the program's JPK_WB template.
QString schemaUrlFromTemplate();

// Where a downloaded schema file of that name goes: the program's folder when it can be written,
// else the user's configuration folder (created when needed).
QString schemaDownloadTarget(const QString& fileName, const SchemaFolders& folders = defaultSchemaFolders());

// Reads a schema file as UTF-8 (a byte order mark is skipped). Throws jpkwb::Error.
QString readSchemaText(const QString& path);

// Re-indents XML text: each element on a line of its own, two spaces per level, the XML declaration
// kept with its version, encoding and standalone values; comments kept. Throws jpkwb::Error with
// the library's reason when the text is not well-formed.
QString indentXmlText(const QString& text);

// The "MaxLen" text: "Wyciągi:", then for each text column "%s:[%d](%d)" with its name, capacity and
// longest length seen, then ".koniec"; lines joined by CR LF.
QString maxLenText(const LongestSeen& longestSeen);

} // namespace jpkwb
