#pragma once
// Where the JPK_WB(1) schema set lies on this machine, and how libxml2 reaches it while a schema is
// compiled for validation.
//
// The published addresses of the schema set (the Ministry's address of the main schema, http or
// https, with raw or percent-encoded parentheses, and the crd.gov.pl addresses of the schemas it
// imports) are answered from the local copies beside the program, so validation needs no network.
// While a SchemaLoadScope is alive on a thread, the process-wide entity loader:
//   - opens a known address from its local copy;
//   - opens an address that was fetched before the compilation from the file it was fetched into;
//   - opens a local file path only inside the allowed folders (the schema folders, and the folder
//     of a schema file that the caller chose);
//   - refuses every other address (nothing is fetched while a schema is compiled: a schema that is
//     not bundled is fetched first, by whoever validates), and every load that a document asks for
//     while it is being parsed (a DTD, an external entity), so that neither a schema nor a document
//     expands external entities.
// Outside such a scope the loader hands over to xml::SafeEntityLoader (jpk/xml_document.h), the
// program's policy for every other parse.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace jpkwb {

// The name of the main schema file.
inline constexpr char kJpkWbSchemaFileName[] = "Schemat_JPK_WB(1)_v1-0.xsd";

// The folders that may hold the schema files, in the order they are searched: the program's own
// folder first, then the user's configuration folder (where a downloaded schema goes when the
// program's folder cannot be written).
struct SchemaFolders {
    QString programDir;
    QString configDir;
};
SchemaFolders defaultSchemaFolders();

// The full path of an existing file of that name in the folders (program folder first); empty
// when neither has it.
QString findSchemaFile(const QString& fileName, const SchemaFolders& folders = defaultSchemaFolders());

// The local copy that stands for a published schema address, or empty text when the address is
// not one of the schema set's or no local copy exists.
QString localSchemaFileFor(const QString& address, const SchemaFolders& folders = defaultSchemaFolders());

// An official schema set: the namespace of the documents it describes and the published address
// of its main schema (whose file name is the local copy's).
struct OfficialSchemaSet {
    const char* namespaceUri;
    const char* mainSchemaAddress;
};
// The set for documents of that namespace; null when the namespace is none of the official ones.
const OfficialSchemaSet* officialSchemaSetFor(const QString& namespaceUri);
// The JPK_WB(1) set, which the program's own files use.
const OfficialSchemaSet& jpkWbSchemaSet();
// Whether an address is one of the published addresses of a schema of an official set (http or
// https, raw or percent-encoded); a local copy need not exist.
bool isOfficialSchemaAddress(const QString& address);
// Whether an address is a published form of the main schema of `set`.
bool isMainSchemaAddress(const QString& address, const OfficialSchemaSet& set);

// Installs the validation loader in front of the program's safe loader (once per process).
void installSchemaEntityLoader();

// What was fetched before a compilation: each address with the local file that holds it, or with
// the reason why it could not be fetched.
struct FetchedSchemas {
    QHash<QString, QString> files;
    QHash<QString, QString> failures;
};

// Whether an address is one that the loader would have to fetch: http or https, and no local copy.
bool needsFetching(const QString& address, const SchemaFolders& folders = defaultSchemaFolders());

// While alive on a thread, libxml2's schema loading there follows the rules above. Loads that
// failed are collected for the error message. Not copyable; does not nest.
class SchemaLoadScope {
public:
    explicit SchemaLoadScope(FetchedSchemas fetched = {});
    ~SchemaLoadScope();
    SchemaLoadScope(const SchemaLoadScope&) = delete;
    SchemaLoadScope& operator=(const SchemaLoadScope&) = delete;

    // True while the document itself (not a schema) is parsed: every external load is refused.
    void setDocumentPhase(bool on) { m_documentPhase = on; }
    // The folders from which a schema given as a local path may be opened: the schema folders
    // and, for a schema that the caller chose as a file, its folder. Nothing else is opened.
    void setAllowedFolders(QStringList folders) { m_allowedFolders = std::move(folders); }

    // Why loads failed, one text per failed address.
    const QStringList& failures() const { return m_failures; }

    // A schema document that was opened: the address asked for and the file read for it.
    struct OpenedFile {
        QString address;
        QString path;
    };
    // Every schema document opened in this scope, in the order opened.
    const QList<OpenedFile>& openedFiles() const { return m_opened; }
    // Whether schemas fetched before the compilation were handed over.
    bool hasFetchedSchemas() const { return !m_fetched.files.isEmpty() || !m_fetched.failures.isEmpty(); }
    // The folders set by setAllowedFolders.
    const QStringList& allowedFolders() const { return m_allowedFolders; }

private:
    friend struct SchemaLoaderAccess;
    FetchedSchemas m_fetched;
    bool m_documentPhase = false;
    QStringList m_allowedFolders;
    QStringList m_failures;
    QList<OpenedFile> m_opened;
    QString m_loading; // the address that the loader is opening
    SchemaLoadScope* m_previous;
};

} // namespace jpkwb
