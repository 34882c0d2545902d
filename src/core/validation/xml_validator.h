#pragma once
// The XML validator: checks an XML file (in practice a JPK_WB(1) file) against an XSD schema and
// reports whether it conforms, or the first error. Its fields are the validator's inputs, which the
// caller fills before it runs.
//
// The file is read twice, both times as a stream and never as a tree: once to find the declaration
// block with its namespace, once to validate it against the compiled schema.
//
// The schema is the official schema set of the block's namespace (validation/schema_resolver.h),
// never one that the document names: a location that the document declares (its document type's
// system identifier, xsi:schemaLocation, xsi:noNamespaceSchemaLocation, xmlns:tns) counts only as
// the text shown for the schema when it is a published address of that set; any other is ignored
// and named in ignoredLocations. For a namespace that no official set describes, the schema that
// the caller put into `schema` is used; without one, the file cannot be validated.
//
// Published schema addresses resolve to the local copies; nothing is fetched while a schema is
// compiled: a published schema without a local copy is fetched first by the caller (schemaToFetch)
// and handed over. Both readings apply the limits of every reading of a document
// (xml/document_limits.h): validation sees the text that internal entities stand for, as loading
// does, and refuses what loading refuses.
#include "validation/declaration_block.h"
#include "validation/schema_resolver.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace jpkwb {

class ProgressSink;

// The outcome of a validation, with the whole text that tells the user.
struct ValidationReport {
    enum class Outcome {
        Valid,           // "Budowa pliku %s zgodna ze schemą XSD"
        Invalid,         // the "Błąd budowy" text: schema, "ErrorCode: ", code, reason
        Unreadable,      // "Błąd wczytania pliku XML:\r" and the library's reason
        NoBlock,         // no declaration block
        ValidatorFailed, // the "Błąd weryfikatora" text: the schema could not be loaded or used
    };
    Outcome outcome = Outcome::ValidatorFailed;
    QString message;

    bool isValid() const { return outcome == Outcome::Valid; }
    // Whether the user is told as an error (the other outcomes are plain information).
    bool isError() const { return outcome == Outcome::Invalid || outcome == Outcome::ValidatorFailed; }
};

class XmlValidator {
public:
    QString xmlFile;                     // the XML file to check
    QString namespaceUri;                // the namespace the schema is given under
    QString schema;                      // the schema: a published address, or a file the caller chose
    bool readFromFile = true;            // clear namespace and schema before reading them from the file
    bool documentElementIsBlock = false; // take the document element itself as the block

    // Reads the file's namespace into namespaceUri and chooses the schema by it; the declared
    // locations that were not taken go to ignoredLocations. A report when the file cannot be read
    // or has no declaration block.
    std::optional<ValidationReport> readNamespaceAndSchema();
    // The locations that the document declares and that were ignored, by the last reading.
    QStringList ignoredLocations;
    // Appends "schemat.xsd" to a non-empty schema that holds no ".xsd" (letter case ignored).
    void completeSchemaFileName();
    // The schema's address when it must be fetched before validate() (an http or https address
    // without a local copy); empty otherwise.
    QString schemaToFetch() const;

    // Compiles the schema and validates the file against it; the progress counts bytes of the file.
    // `fetched` holds what was fetched for schemaToFetch(). Throws Cancelled when asked to stop.
    ValidationReport validate(ProgressSink& progress, const FetchedSchemas& fetched = {});

    // The declaration block found by the last readNamespaceAndSchema.
    const std::optional<XmlBlockInfo>& xsdNode() const { return m_xsdNode; }

private:
    std::optional<XmlBlockInfo> m_xsdNode;
};

// The warning that names a location the document declares and the validator ignored.
QString ignoredLocationMessage(const QString& location);

// The validator as a JPK file is verified with: the JPK_WB(1) schema set for any namespace that no
// official set describes (the file then fails with the library's reason).
XmlValidator jpkFileValidator(const QString& fileName);

// A schema set is compiled once and kept for every later validation and check of the run.
// releaseCompiledSchemas frees every kept one (the end of a run); a later validation compiles again.
void releaseCompiledSchemas();
// How many times a schema has been compiled in this process.
int schemaCompilationCount();
// Frees the kept compiled schemas when it goes out of scope: one in each program's main().
struct CompiledSchemasRelease {
    CompiledSchemasRelease() = default;
    CompiledSchemasRelease(const CompiledSchemasRelease&) = delete;
    CompiledSchemasRelease& operator=(const CompiledSchemasRelease&) = delete;
    ~CompiledSchemasRelease() { releaseCompiledSchemas(); }
};

} // namespace jpkwb
