#pragma once
// What the validator and the file check share around libxml2's schema validation: compiling a
// schema under the loader rules of a SchemaLoadScope, owning the compiled schema and a validation
// context, and telling the validation the line the parser has reached.
#include "validation/schema_resolver.h"
#include "xml/document_reader.h"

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

// The compiled schema at `source` as compileSchema makes it, compiled once and then kept for every
// later validation and check of the run: compiling the set costs far more than validating a small
// file, and a run may validate thousands of them. A kept schema serves a request with the same
// source and allowed folders while every file it was compiled from is still the one that the
// loader would open, unchanged in size and modification time; otherwise it is compiled again. A
// schema compiled with fetched files (temporary copies) is never kept. A failed compilation is
// never kept: it throws every time. Safe to call from any thread; validations may share the schema.
std::shared_ptr<xmlSchema> sharedSchema(const QString& source, SchemaLoadScope& scope);

// A message of the schema validation as the user reads it: "niezgodność ze schemą: " and the
// message in Polish where its form is known, without namespace names ("{http://...}KwotaOperacji"
// becomes "KwotaOperacji"); else "niezgodność ze schemą; szczegóły: " and libxml2's own text.
QString schemaErrorText(QString message);
// The element that a message of the schema validation names ("Element '{ns}KwotaOperacji': ..."),
// without its namespace; empty when it names none.
QString elementOfSchemaError(const char* message);
// A schema validation error as the validator tells it: "Linia 42: niezgodność ze schemą: ...", the
// words that the file check uses.
QString describeSchemaError(const xml::LibraryErrorCopy& error);

// For xmlSchemaValidateSetLocator with the parser context as its context: the parser's line.
int parserLine(void* parser, const char** file, unsigned long* line);

} // namespace jpkwb::detail
