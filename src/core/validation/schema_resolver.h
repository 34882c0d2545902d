#pragma once
// Where the JPK_WB(1) schema set lies on this machine, and how libxml2 reaches it while a schema is
// compiled for validation.
//
// The published addresses of the schema set (the Ministry's address of the main schema, http or
// https, with raw or percent-encoded parentheses, and the crd.gov.pl addresses of the schemas it
// imports) are answered from the local copies beside the program, so validation needs no network.
// While a SchemaLoadScope is alive on a thread, the process-wide entity loader:
//   - opens a known address from its local copy;
//   - fetches any other http or https address with one GET (the only network use of validation);
//   - opens a local file path as given;
//   - refuses every other scheme, and every load that a document asks for while it is being parsed
//     (a DTD, an external entity), so that neither a schema nor a document expands external entities.
// Outside such a scope the loader hands over to xml::SafeEntityLoader (jpk/xml_document.h), the
// program's policy for every other parse.
#include <QString>
#include <QStringList>

namespace jpkwb {

class Ui;

// The name of the main schema file.
inline constexpr char kJpkWbSchemaFileName[] = "Schemat_JPK_WB(1)_v1-0.xsd";

// The folders that may hold the schema files, in the order they are searched: the program's own
// folder first, then the user's configuration folder (where a downloaded schema goes when the
// program's folder cannot be written).
struct SchemaFolders {
    QString programDir;
    QString configDir;
};
SchemaFolders DefaultSchemaFolders();

// The full path of an existing file of that name in the folders (program folder first); empty
// when neither has it.
QString FindSchemaFile(const QString& fileName, const SchemaFolders& folders = DefaultSchemaFolders());

// The local copy that stands for a published schema address, or empty text when the address is
// not one of the schema set's or no local copy exists.
QString LocalSchemaFileFor(const QString& address, const SchemaFolders& folders = DefaultSchemaFolders());

// Installs the validation loader in front of the program's safe loader (once per process).
void InstallSchemaEntityLoader();

// While alive on a thread, libxml2's schema loading there follows the rules above. Loads that
// failed are collected for the error message. Not copyable; does not nest.
class SchemaLoadScope {
public:
    explicit SchemaLoadScope(Ui& ui);
    ~SchemaLoadScope();
    SchemaLoadScope(const SchemaLoadScope&) = delete;
    SchemaLoadScope& operator=(const SchemaLoadScope&) = delete;

    // True while the document itself (not a schema) is parsed: every external load is refused.
    void setDocumentPhase(bool on) { m_documentPhase = on; }

    // Why loads failed, one text per failed address.
    const QStringList& failures() const { return m_failures; }

private:
    friend struct SchemaLoaderAccess;
    Ui& m_ui;
    bool m_documentPhase = false;
    QStringList m_failures;
    SchemaLoadScope* m_previous;
};

} // namespace jpkwb
