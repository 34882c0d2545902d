#pragma once
// What the validator and the file check share around libxml2's schema validation: compiling a
// schema under the loader rules of a SchemaLoadScope, owning the compiled schema and a validation
// context, and telling the validation the line the parser has reached.
#include "validation/schema_resolver.h"

#include <QString>

#include <libxml/xmlschemas.h>

#include <memory>

namespace jpkwb::detail {

struct SchemaDeleter {
    void operator()(xmlSchemaPtr schema) const { xmlSchemaFree(schema); }
};
struct ValidationDeleter {
    void operator()(xmlSchemaValidCtxtPtr context) const { xmlSchemaFreeValidCtxt(context); }
};
using CompiledSchema = std::unique_ptr<xmlSchema, SchemaDeleter>;
using SchemaValidation = std::unique_ptr<xmlSchemaValidCtxt, ValidationDeleter>;

// The compiled schema at `source`, its imports resolved by the schema loader. Any load that failed
// (an address without a local copy, a missing file) fails the whole schema, even when libxml2 would
// skip the import and go on: Error with the reasons, one per line.
CompiledSchema compileSchema(const QString& source, SchemaLoadScope& scope);

// For xmlSchemaValidateSetLocator with the parser context as its context: the parser's line.
int parserLine(void* parser, const char** file, unsigned long* line);

} // namespace jpkwb::detail
