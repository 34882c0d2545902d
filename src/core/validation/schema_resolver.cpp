#include "validation/schema_resolver.h"

#include "common/file_io.h"
#include "xml/xml_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>

#include <mutex>

namespace jpkwb {

namespace {

// Published folders of the schema set: any .xsd file under them has its copy beside the program.
constexpr const char* kSchemaSetFolders[] = {
    "crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/",
    "crd.gov.pl/xml/schematy/dziedzinowe/mf/2013/05/23/eD/KodyCECHKRAJOW/",
};
// The Ministry's publication folder of the main schema: only that one file is known there.
constexpr const char* kMainSchemaFolder = "www.mf.gov.pl/documents/764034/5134536/";

constexpr OfficialSchemaSet kJpkWbSet = {
    "http://jpk.mf.gov.pl/wzor/2016/03/09/03092/",
    "http://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd",
};

// Whether a path lies inside a folder (both made absolute and canonical where they exist).
bool IsInsideFolder(const QString& path, const QString& folder) {
    if (folder.isEmpty())
        return false;
    const QFileInfo file(path);
    const QString canonicalFile = file.canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFile.isEmpty() || canonicalFolder.isEmpty())
        return false;
    return canonicalFile.startsWith(canonicalFolder + u'/');
}

// "http://" or "https://" (any letter case) off the front; empty when the address has neither.
QString WithoutHttpScheme(const QString& address) {
    for (QLatin1String scheme : {QLatin1String("http://"), QLatin1String("https://")})
        if (address.startsWith(scheme, Qt::CaseInsensitive))
            return address.mid(scheme.size());
    return {};
}

bool IsPlainXsdName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String("..") &&
           name.endsWith(QLatin1String(".xsd"), Qt::CaseInsensitive);
}

// The folder and file part of `rest` when it lies in `folder` (host without letter case).
bool SplitUnder(const QString& rest, const char* folder, QString& fileName) {
    const QString prefix = QString::fromLatin1(folder);
    const qsizetype slash = prefix.indexOf(u'/');
    if (rest.size() <= prefix.size() || rest.left(slash).compare(prefix.left(slash), Qt::CaseInsensitive) != 0 ||
        !rest.mid(slash).startsWith(prefix.mid(slash)))
        return false;
    fileName = rest.mid(prefix.size());
    return true;
}

bool HasNonFileScheme(const QString& address) {
    const qsizetype colon = address.indexOf(u':');
    if (colon < 2) // no scheme, or a drive letter
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = address[i];
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return address.left(colon).compare(QLatin1String("file"), Qt::CaseInsensitive) != 0;
}

thread_local SchemaLoadScope* t_scope = nullptr;

// Put on the parser of every schema document this loader opens. libxml2 reads an external entity
// of a document with a parser of its own that inherits this mark (and the parent's options, which
// for a schema document include entity substitution), so such a load is told apart from the next
// schema document, whose parser is fresh.
char kSchemaDocumentMark;

bool IsLoadFromInsideADocument(xmlParserCtxtPtr context) {
    return context && (context->inputNr > 0 || context->_private == &kSchemaDocumentMark ||
                       (context->options & XML_PARSE_NOENT) != 0);
}

xmlParserInputPtr ValidationEntityLoader(const char* url, const char* id, xmlParserCtxtPtr context);

} // namespace

const OfficialSchemaSet* officialSchemaSetFor(const QString& namespaceUri) {
    return namespaceUri == QLatin1String(kJpkWbSet.namespaceUri) ? &kJpkWbSet : nullptr;
}

const OfficialSchemaSet& jpkWbSchemaSet() {
    return kJpkWbSet;
}

namespace {

// The file name of the schema that a published address names; empty for any other address.
QString OfficialFileNameOf(const QString& address) {
    const QString rest = WithoutHttpScheme(address.trimmed());
    if (rest.isEmpty())
        return {};
    const QString decoded = QUrl::fromPercentEncoding(rest.toUtf8());
    QString fileName;
    for (const char* folder : kSchemaSetFolders)
        if (SplitUnder(decoded, folder, fileName) && IsPlainXsdName(fileName))
            return fileName;
    if (SplitUnder(decoded, kMainSchemaFolder, fileName) && fileName == QLatin1String(kJpkWbSchemaFileName))
        return fileName;
    return {};
}

} // namespace

bool isOfficialSchemaAddress(const QString& address) {
    return !OfficialFileNameOf(address).isEmpty();
}

bool isMainSchemaAddress(const QString& address, const OfficialSchemaSet& set) {
    const QString fileName = OfficialFileNameOf(address);
    return !fileName.isEmpty() && fileName == OfficialFileNameOf(QString::fromLatin1(set.mainSchemaAddress));
}

SchemaFolders defaultSchemaFolders() {
    // An installed program has the schema set in <prefix>/share/jpkwb, not beside itself in bin/;
    // that folder then stands in for the program's own.
    QString programDir = ProgramDir();
    const QString mainSchema = QString::fromLatin1(kJpkWbSchemaFileName);
    if (!QFileInfo(QDir(programDir), mainSchema).isFile()) {
        const QString shared = QDir::cleanPath(programDir + QStringLiteral("/../share/jpkwb"));
        if (QFileInfo(QDir(shared), mainSchema).isFile())
            programDir = shared;
    }
    return {programDir, QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)};
}

QString findSchemaFile(const QString& fileName, const SchemaFolders& folders) {
    for (const QString& dir : {folders.programDir, folders.configDir}) {
        if (dir.isEmpty())
            continue;
        const QFileInfo info(QDir(dir), fileName);
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return {};
}

QString localSchemaFileFor(const QString& address, const SchemaFolders& folders) {
    const QString fileName = OfficialFileNameOf(address);
    return fileName.isEmpty() ? QString() : findSchemaFile(fileName, folders);
}

// ---- the loader ------------------------------------------------------------------------------------

struct SchemaLoaderAccess {
    // A path that the document's own schemas name must lie in an allowed folder; the local copy of
    // a published address and a fetched file are the program's own choice.
    static xmlParserInputPtr OpenLocal(SchemaLoadScope& scope, const QString& given, xmlParserCtxtPtr context,
                                       bool onlyAllowedFolders = false) {
        QString path = given;
        if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            path = QUrl(path).toLocalFile();
        // libxml2 escapes the addresses it builds against a base (a blank becomes %20).
        if (!QFileInfo(path).isFile()) {
            const QString unescaped = QUrl::fromPercentEncoding(path.toUtf8());
            if (QFileInfo(unescaped).isFile())
                path = unescaped;
        }
        if (!QFileInfo(path).isFile()) {
            scope.m_failures << QStringLiteral("Brak pliku schemy: %1").arg(given);
            return nullptr;
        }
        bool allowed = !onlyAllowedFolders;
        for (const QString& folder : scope.m_allowedFolders)
            allowed = allowed || IsInsideFolder(path, folder);
        if (!allowed) {
            scope.m_failures << QStringLiteral("Odmowa otwarcia pliku spoza folderów schem: %1").arg(given);
            return nullptr;
        }
        xmlParserInputPtr input = xmlNewInputFromFile(context, QFile::encodeName(path).constData());
        if (!input)
            scope.m_failures << QStringLiteral("Nie można otworzyć pliku schemy: %1").arg(given);
        else
            scope.m_opened.append({scope.m_loading, path});
        return input;
    }

    // A schema fetched before the compilation: read from its file, its address still the base of
    // its own relative imports.
    static xmlParserInputPtr OpenFetched(SchemaLoadScope& scope, const QString& file, const char* url,
                                         xmlParserCtxtPtr context) {
        xmlParserInputPtr input = OpenLocal(scope, file, context);
        if (input) {
            xmlFree(const_cast<char*>(input->filename));
            input->filename = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(url)));
        }
        return input;
    }

    static xmlParserInputPtr Load(SchemaLoadScope& scope, const char* url, xmlParserCtxtPtr context) {
        if (!url)
            return nullptr;
        const QString address = QString::fromUtf8(url);
        // A load asked for while a document is being read is a DTD or an external entity.
        if (scope.m_documentPhase)
            return nullptr;
        scope.m_loading = address;
        if (IsLoadFromInsideADocument(context)) {
            scope.m_failures << QStringLiteral("Odmowa wczytania zewnętrznej encji: %1").arg(address);
            return nullptr;
        }
        xmlParserInputPtr input = nullptr;
        const QString local = localSchemaFileFor(address);
        const auto fetched = scope.m_fetched.files.constFind(address);
        if (!local.isEmpty())
            input = OpenLocal(scope, local, context);
        else if (fetched != scope.m_fetched.files.cend())
            input = OpenFetched(scope, *fetched, url, context);
        else if (scope.m_fetched.failures.contains(address))
            scope.m_failures << QStringLiteral("Nie można pobrać %1: %2").arg(address, scope.m_fetched.failures[address]);
        else if (!WithoutHttpScheme(address).isEmpty())
            scope.m_failures << QStringLiteral("Brak lokalnej kopii schemy: %1").arg(address);
        else if (HasNonFileScheme(address))
            scope.m_failures << QStringLiteral("Nieobsługiwany adres schemy: %1").arg(address);
        else
            input = OpenLocal(scope, address, context, true);
        if (input && context)
            context->_private = &kSchemaDocumentMark;
        return input;
    }
};

namespace {

xmlParserInputPtr ValidationEntityLoader(const char* url, const char* id, xmlParserCtxtPtr context) {
    if (SchemaLoadScope* scope = t_scope)
        return SchemaLoaderAccess::Load(*scope, url, context);
    return xml::SafeEntityLoader(url, id, context);
}

} // namespace

void installSchemaEntityLoader() {
    static std::once_flag once;
    // The program's safe loader is installed first, so that its one-time installation can never
    // replace this one later; this loader hands everything outside validation over to it.
    std::call_once(once, [] { xml::InstallSafeEntityLoader(); });
    if (xmlGetExternalEntityLoader() != &ValidationEntityLoader)
        xmlSetExternalEntityLoader(&ValidationEntityLoader);
}

bool needsFetching(const QString& address, const SchemaFolders& folders) {
    return !WithoutHttpScheme(address.trimmed()).isEmpty() && localSchemaFileFor(address, folders).isEmpty();
}

SchemaLoadScope::SchemaLoadScope(FetchedSchemas fetched) : m_fetched(std::move(fetched)), m_previous(t_scope) {
    t_scope = this;
}

SchemaLoadScope::~SchemaLoadScope() {
    t_scope = m_previous;
}

} // namespace jpkwb
