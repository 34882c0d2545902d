#pragma once
// The XML validator: checks an XML file (in practice a JPK_WB(1) file) against an XSD schema and
// reports whether it conforms, or the first error. Its fields are the validator's inputs, which the
// caller fills before it runs.
//
// The file is read twice, both times as a stream and never as a tree: once to find the declaration
// block with its namespace and schema reference, once to validate it against the compiled schema.
// Published schema addresses resolve to the local copies (validation/schema_resolver.h); nothing is
// fetched while a schema is compiled: an address that needs fetching is fetched first by the
// caller (schemaToFetch) and handed over.
#include "validation/declaration_block.h"
#include "validation/schema_resolver.h"

#include <QString>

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
    QString schema;                      // the schema: a file path or an address
    bool readFromFile = true;            // clear namespace and schema before reading them from the file
    bool documentElementIsBlock = false; // take the document element itself as the block

    // Reads the file's namespace and schema into namespaceUri and schema (the completion of the
    // schema name included). A report when the file cannot be read or has no declaration block.
    std::optional<ValidationReport> readNamespaceAndSchema();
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

// The schema file that a non-namespace xsi:schemaLocation value names: the text up to its first
// ".xsd", less everything up to the last character before that which is not a letter, digit, ".",
// "/", ":" or "\\". "urn:x C:/Schematy/schema.xsd" gives "C:/Schematy/schema.xsd".
QString schemaFromSchemaLocation(const QString& value);

// The validator as a JPK file is verified with: the local schema beside the program preset (the
// file's own schema reference still wins).
XmlValidator jpkFileValidator(const QString& fileName);

} // namespace jpkwb
