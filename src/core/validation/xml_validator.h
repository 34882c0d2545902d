#pragma once
// The XML validator: checks an XML file (in practice a JPK_WB(1) file) against an XSD schema and
// tells the user whether it conforms, or the first error, through the UI seam.
//
// Its public fields are the validator's items, which the caller fills before Weryfikacja2. The
// file is read twice, both times as a stream and never as a tree: once to find the declaration
// block with its namespace and schema reference, once to validate it against the compiled schema.
// Published schema addresses resolve to the local copies (validation/schema_resolver.h).
#include "validation/declaration_block.h"

#include <QString>

#include <optional>

namespace jpkwb {

class Ui;

class XmlValidator {
public:
    explicit XmlValidator(Ui& ui) : m_ui(ui) {}

    QString JvFilenameEdit_XML; // the XML file to check
    QString ed_NameSpace;       // the namespace the schema is given under
    QString fn_ShematXSD;       // the schema: a file path or an address
    bool cbh_GetFromXML = true; // clear namespace and schema before reading them from the file
    bool chb_noDek = false;     // take the document element itself as the block

    // Validates JvFilenameEdit_XML; true when it conforms. Every outcome is told through the UI:
    // "Budowa pliku %s zgodna ze schemą XSD", or "Błąd budowy" (schema, ErrorCode, reason), or the
    // "Błąd weryfikatora" text when the schema cannot be loaded or validation cannot run.
    bool Weryfikacja2();

    // Reads the file's namespace and schema into ed_NameSpace and fn_ShematXSD (the steps of the
    // validator, CompleteSchemaFileName included). False, after a message, when the file cannot
    // be read or has no declaration block.
    bool ReadNamespaceAndSchema();
    // Appends "schemat.xsd" to a non-empty fn_ShematXSD that holds no ".xsd" (letter case ignored).
    void CompleteSchemaFileName();

    // The declaration block found by the last ReadNamespaceAndSchema.
    const std::optional<XmlBlockInfo>& xsdNode() const { return m_xsdNode; }

private:
    Ui& m_ui;
    std::optional<XmlBlockInfo> m_xsdNode;
};

// The schema file that a non-namespace xsi:schemaLocation value names: the text up to its first
// ".xsd", less everything up to the last character before that which is not a letter, digit, ".",
// "/", ":" or "\\". "urn:x C:/Schematy/schema.xsd" gives "C:/Schematy/schema.xsd".
QString SchemaFromSchemaLocation(const QString& value);

// Validates a JPK file and tells the user the outcome: the local schema beside the program is
// preset (the file's own schema reference still wins). Returns whether the file conforms, for the
// callers that report it (jpkwb-cli validate, convert --validate).
bool VerifyJpkFile(const QString& fileName, Ui& ui);

} // namespace jpkwb
