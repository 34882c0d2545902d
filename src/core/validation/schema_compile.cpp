#include "validation/schema_compile.h"

#include "common/error.h"
#include "xml/libxml_support.h"

#include <QFile>
#include <QStringList>

#include <libxml/parserInternals.h>

namespace jpkwb::detail {

CompiledSchema compileSchema(const QString& source, SchemaLoadScope& scope) {
    LibraryErrorCapture errors;
    xmlSchemaParserCtxtPtr parserContext = xmlSchemaNewParserCtxt(QFile::encodeName(source).constData());
    if (!parserContext)
        throw Error(QStringLiteral("Brak pamięci na kontekst schemy"));
    CompiledSchema schema(xmlSchemaParse(parserContext));
    xmlSchemaFreeParserCtxt(parserContext);
    if (schema && scope.failures().isEmpty())
        return schema;
    QStringList reasons = scope.failures();
    reasons << errors.describe(6);
    if (reasons.isEmpty())
        reasons << QStringLiteral("Nie można wczytać schemy %1").arg(source);
    throw Error(reasons.join(u'\r'));
}

int parserLine(void* parser, const char** file, unsigned long* line) {
    auto* context = static_cast<xmlParserCtxtPtr>(parser);
    if (file)
        *file = nullptr;
    if (line)
        *line = context && context->input ? static_cast<unsigned long>(context->input->line) : 0;
    return 0;
}

} // namespace jpkwb::detail
