/*
 * Backs the tab "Opis pól:". It finds the schema address in the template and picks the folder a
 * downloaded schema goes to. It reads schema files as UTF-8 and builds the MaxLen report from the
 * statement columns. indentXmlText parses with XmlDocument and saves the tree through libxml2 into
 * a QByteArray without a declaration. It then puts a declaration rebuilt from the source text by
 * DeclarationOf in front.
 */
#include "validation/schema_descriptions.h"

#include "common/error.h"
#include "common/file_io.h"
#include "xml/jpk_template.h"
#include "xml/xml_document.h"
#include "statement/statement_row.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <libxml/xmlsave.h>


namespace jpkwb {

namespace {

// Write callback for xmlSaveToIO. It appends each chunk to the QByteArray given as context and
// reports the full length as written.
int AppendToByteArray(void* target, const char* data, int length) {
    if (length > 0)
        static_cast<QByteArray*>(target)->append(data, length);
    return length;
}

// The declaration of the text as written, rebuilt from its version, encoding and standalone values;
// empty when the text has none.
QString DeclarationOf(const QString& text) {
    static const QRegularExpression declaration(QStringLiteral(R"(^\x{FEFF}?\s*<\?xml\s([^?]*)\?>)"));
    const QRegularExpressionMatch match = declaration.match(text);
    if (!match.hasMatch())
        return {};
    const QString pseudoAttributes = match.captured(1);
    QString out = QStringLiteral("<?xml");
    for (const char* name : {"version", "encoding", "standalone"}) {
        // The backreference makes a value end at the same kind of quote it opened with, so
        // encoding='UTF-8' becomes encoding="UTF-8". Values are always put in the order version,
        // encoding, standalone.
        const QRegularExpression value(QStringLiteral(R"(\b%1\s*=\s*(["'])(.*?)\1)").arg(QLatin1String(name)));
        const QRegularExpressionMatch found = value.match(pseudoAttributes);
        if (found.hasMatch())
            out += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), found.captured(2));
    }
    return out + QStringLiteral("?>");
}

} // namespace

QString schemaDownloadTarget(const QString& fileName, const SchemaFolders& folders) {
    // With no configuration folder known, the program's folder is used even when it cannot be
    // written.
    if (folders.configDir.isEmpty() || QFileInfo(folders.programDir).isWritable())
        return QDir(folders.programDir).filePath(fileName);
    QDir().mkpath(folders.configDir);
    return QDir(folders.configDir).filePath(fileName);
}

QString schemaUrlFromTemplate(const QStringList& templateLines) {
    static const QString marker = QStringLiteral("noNamespaceSchemaLocation=\"");
    for (const QString& line : templateLines) {
        const qsizetype at = line.indexOf(marker);
        if (at < 0)
            continue;
        // A value with no closing quote within these 255 characters, or one that opens with the
        // quote, gives empty text.
        const QString value = line.mid(at + marker.size(), 255);
        const qsizetype quote = value.indexOf(u'"');
        return quote >= 1 ? value.left(quote) : QString();
    }
    return {};
}

QString schemaUrlFromTemplate() {
    return schemaUrlFromTemplate(jpkWbTemplateLines());
}

QString readSchemaText(const QString& path) {
    QByteArray bytes = ReadWholeFile(path);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

QString indentXmlText(const QString& text) {
    const XmlDocument document = XmlDocument::parseText(text);
    QByteArray body;
    xmlSaveCtxtPtr save = xmlSaveToIO(&AppendToByteArray, nullptr, &body, "UTF-8", XML_SAVE_FORMAT | XML_SAVE_NO_DECL);
    if (!save)
        throw Error(QStringLiteral("Brak pamięci na zapis XML"));
    const long written = xmlSaveDoc(save, document.raw());
    // xmlSaveClose comes first in the condition, so the save context is always freed, even when
    // xmlSaveDoc failed.
    if (xmlSaveClose(save) < 0 || written < 0)
        throw Error(QStringLiteral("Nie można sformatować tekstu XML"));
    const QString declaration = DeclarationOf(text);
    const QString indented = QString::fromUtf8(body);
    return declaration.isEmpty() ? indented : declaration + u'\n' + indented;
}

QString maxLenText(const LongestSeen& longestSeen) {
    QString text = QStringLiteral("Wyciągi:\r\n");
    for (int column = 0; column < kStatementColumnCount; ++column) {
        const ColumnInfo& info = columnInfo(column);
        if (info.type == ColumnType::Text)
            text += QStringLiteral("%1:[%2](%3)\r\n").arg(info.name).arg(info.width).arg(longestSeen.of(column));
    }
    return text + QStringLiteral(".koniec");
}

} // namespace jpkwb
