#include "validation/schema_descriptions.h"

#include "common/error.h"
#include "common/file_io.h"
#include "common/ui.h"
#include "jpk/jpk_template.h"
#include "jpk/xml_document.h"
#include "statement/statement_table.h"
#include "validation/http_download.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <libxml/xmlsave.h>

#include <vector>

namespace jpkwb {

namespace {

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
        const QRegularExpression value(QStringLiteral(R"(\b%1\s*=\s*(["'])(.*?)\1)").arg(QLatin1String(name)));
        const QRegularExpressionMatch found = value.match(pseudoAttributes);
        if (found.hasMatch())
            out += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), found.captured(2));
    }
    return out + QStringLiteral("?>");
}

// Where a downloaded schema goes: the program's folder when it can be written, else the user's
// configuration folder.
QString DownloadTarget(const QString& fileName, const SchemaFolders& folders) {
    if (folders.configDir.isEmpty() || QFileInfo(folders.programDir).isWritable())
        return QDir(folders.programDir).filePath(fileName);
    QDir().mkpath(folders.configDir);
    return QDir(folders.configDir).filePath(fileName);
}

} // namespace

QString SchemaUrlFromTemplate(const QStringList& templateLines) {
    static const QString marker = QStringLiteral("noNamespaceSchemaLocation=\"");
    for (const QString& line : templateLines) {
        const qsizetype at = line.indexOf(marker);
        if (at < 0)
            continue;
        const QString value = line.mid(at + marker.size(), 255);
        const qsizetype quote = value.indexOf(u'"');
        return quote >= 1 ? value.left(quote) : QString();
    }
    return {};
}

QString SchemaUrlFromTemplate() {
    return SchemaUrlFromTemplate(JpkWbTemplateLines());
}

QString ReadSchemaText(const QString& path) {
    QByteArray bytes = ReadWholeFile(path);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

QString IndentXmlText(const QString& text) {
    const XmlDocument document = XmlDocument::parseText(text);
    QByteArray body;
    xmlSaveCtxtPtr save = xmlSaveToIO(&AppendToByteArray, nullptr, &body, "UTF-8", XML_SAVE_FORMAT | XML_SAVE_NO_DECL);
    if (!save)
        throw Error(QStringLiteral("Brak pamięci na zapis XML"));
    const long written = xmlSaveDoc(save, document.raw());
    if (xmlSaveClose(save) < 0 || written < 0)
        throw Error(QStringLiteral("Nie można sformatować tekstu XML"));
    const QString declaration = DeclarationOf(text);
    const QString indented = QString::fromUtf8(body);
    return declaration.isEmpty() ? indented : declaration + u'\n' + indented;
}

bool LoadSchemaDescriptions(Ui& ui, QString& memoText, const QString& address, const SchemaFolders& folders) {
    const QString fileName = QString::fromLatin1(kJpkWbSchemaFileName);
    QString path = FindSchemaFile(fileName, folders);
    if (path.isEmpty()) {
        path = DownloadTarget(fileName, folders);
        bool downloaded = false;
        if (!address.isEmpty()) {
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                throw Error(QStringLiteral("Nie można utworzyć pliku \"%1\": %2").arg(path, file.errorString()));
            downloaded = DownloadToStream(QStringLiteral("Pobieranie:") + fileName, address, file, ui);
            if (downloaded && !file.commit())
                throw Error(QStringLiteral("Błąd zapisu pliku \"%1\": %2").arg(path, file.errorString()));
            if (!downloaded) {
                file.cancelWriting();
                QFile::remove(path);
            }
        }
        if (!downloaded) {
            ui.inform(QStringLiteral("Brak pliku : ") + path);
            return false;
        }
    }
    memoText = ReadSchemaText(path);
    memoText = IndentXmlText(memoText);
    return true;
}

QString MaxLenText(std::span<const ColumnDescriptor> columns) {
    QString text = QStringLiteral("Wyciągi:\r\n");
    for (const ColumnDescriptor& column : columns)
        if (column.type == ColumnType::Text)
            text += QStringLiteral("%1:[%2](%3)\r\n").arg(column.name).arg(column.width).arg(column.LongestSeen);
    return text + QStringLiteral(".koniec");
}

QString MaxLenText(const StatementTable& table) {
    std::vector<ColumnDescriptor> columns;
    for (int i = 0; i < table.columnCount(); ++i)
        columns.push_back(table.column(i));
    return MaxLenText(columns);
}

void bt_MaxLenClick(const StatementTable& table, Ui& ui) {
    ui.inform(MaxLenText(table));
}

} // namespace jpkwb
