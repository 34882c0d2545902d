/*
 * Compiles XSD schema sets, keeps a few compiled sets in a process-wide store, and turns libxml2's
 * English schema-validation messages into Polish texts. sharedSchema keys the store by the local
 * copy an address stands for plus the scope's allowed folders. It reuses an entry while every file
 * it was compiled from still has the same size, modification time and local path; otherwise it
 * compiles anew through compileSchema and evicts the oldest entry past four. Translations feed
 * schemaErrorText, which describeSchemaError prefixes with a line. releaseCompiledSchemas empties
 * the store, and parserLine lets a validation context ask a parser for its current line.
 */
#include "validation/schema_compile.h"

#include "common/error.h"
#include "xml/libxml_support.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include <libxml/parserInternals.h>

namespace jpkwb::detail {

namespace {

// One English message form and its Polish text. The first pattern that matches a message decides
// the text.
struct Translation {
    QRegularExpression pattern;
    QString text; // \1, \2 ... take the groups
};

// Built once, on first use. DotMatchesEverything lets the .* groups span line breaks inside a
// message; patterns are tried in the listed order.
const std::vector<Translation>& Translations() {
    static const std::vector<Translation> translations = [] {
        const auto rx = [](const char* pattern) {
            return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::DotMatchesEverythingOption);
        };
        return std::vector<Translation>{
            {rx("^Element '([^']*)': This element is not expected\\. Expected is (?:one of )?\\( ?(.*?) ?\\)\\.?$"),
             QStringLiteral("element \\1 nie jest tu oczekiwany; oczekiwano: \\2")},
            {rx("^Element '([^']*)': This element is not expected\\.?$"),
             QStringLiteral("element \\1 nie jest tu oczekiwany")},
            {rx("^Element '([^']*)': Missing child element\\(s\\)\\. Expected is (?:one of )?\\( ?(.*?) ?\\)\\.?$"),
             QStringLiteral("w elemencie \\1 brak elementu; oczekiwano: \\2")},
            {rx("^Element '([^']*)': \\[facet 'enumeration'\\] The value '(.*)' is not an element of the set .*$"),
             QStringLiteral("wartość '\\2' elementu \\1 nie należy do dozwolonych wartości")},
            {rx("^Element '([^']*)': \\[facet 'pattern'\\] The value '(.*)' is not accepted by the pattern "
                "'(.*)'\\.?$"),
             QStringLiteral("wartość '\\2' elementu \\1 nie pasuje do wzorca \\3")},
            {rx("^Element '([^']*)': \\[facet 'maxLength'\\] The value has a length of '(\\d+)'; this exceeds the "
                "allowed maximum length of '(\\d+)'\\.?$"),
             QStringLiteral("wartość elementu \\1 ma \\2 znaków, dozwolone najwyżej \\3")},
            {rx("^Element '([^']*)': \\[facet 'minLength'\\] The value has a length of '(\\d+)'; this underruns the "
                "allowed minimum length of '(\\d+)'\\.?$"),
             QStringLiteral("wartość elementu \\1 ma \\2 znaków, wymagane najmniej \\3")},
            {rx("^Element '([^']*)': \\[facet 'fractionDigits'\\] The value '(.*)' has more fractional digits than "
                "are allowed \\('(\\d+)'\\)\\.?$"),
             QStringLiteral("wartość '\\2' elementu \\1 ma więcej miejsc po przecinku niż \\3")},
            {rx("^Element '([^']*)': \\[facet 'totalDigits'\\] The value '(.*)' has more digits than are allowed "
                "\\('(\\d+)'\\)\\.?$"),
             QStringLiteral("wartość '\\2' elementu \\1 ma więcej cyfr niż \\3")},
            {rx("^Element '([^']*)': '(.*)' is not a valid value of the (?:local )?atomic type(?: '(.*)')?\\.?$"),
             QStringLiteral("wartość '\\2' elementu \\1 nie jest poprawną wartością typu \\3")},
            {rx("^Element '([^']*)': \\[facet 'minExclusive'\\] The value '(.*)' must be greater than '(.*)'\\.?$"),
             QStringLiteral("wartość '\\2' elementu \\1 musi być większa niż \\3")},
            {rx("^Element '([^']*)': \\[facet 'minInclusive'\\] The value '(.*)' is less than the minimum value "
                "allowed \\('(.*)'\\)\\.?$"),
             QStringLiteral("wartość '\\2' elementu \\1 jest mniejsza niż dozwolone \\3")},
            {rx("^Element '([^']*)', attribute '([^']*)': The value '(.*)' does not match the fixed value "
                "constraint '(.*)'\\.?$"),
             QStringLiteral("atrybut \\2 elementu \\1 ma wartość '\\3' zamiast '\\4'")},
            {rx("^Element '([^']*)': The attribute '([^']*)' is required but missing\\.?$"),
             QStringLiteral("w elemencie \\1 brak wymaganego atrybutu \\2")},
            {rx("^Element '([^']*)': Element content is not allowed, because the type definition is simple\\.?$"),
             QStringLiteral("element \\1 może zawierać tylko tekst, nie elementy")},
            {rx("^Element '([^']*)': Character content is not allowed, because the content type is "
                "element-only\\.?$"),
             QStringLiteral("element \\1 może zawierać tylko elementy, nie tekst")},
            {rx("^Element '([^']*)': No matching global declaration available for the validation root\\.?$"),
             QStringLiteral("element \\1 nie jest elementem głównym, który schema deklaruje")},
        };
    }();
    return translations;
}

// Counts every call to compileSchema, failed ones included. schemaCompilationCount reads it.
std::atomic<int> g_compilations{0};

// A file that a kept schema was compiled from, as it was then.
struct FileStamp {
    QString address;
    QString path;
    // Stays -1 only until StampsOf fills it from the file's QFileInfo.
    qint64 size = -1;
    QDateTime modified;
};

// An entry is reused only when both source and allowedFolders equal the request's.
struct KeptSchema {
    QString source; // the local copy that a published address stands for, else the source as given
    QStringList allowedFolders;
    std::vector<FileStamp> files;
    std::shared_ptr<xmlSchema> schema;
};

// A few sets at most: the official one and a schema file or two that the user chose.
constexpr size_t kMaxKept = 4;

struct KeptSchemas {
    std::mutex mutex;
    std::vector<KeptSchema> kept;
};

// Never destroyed: a schema freed after libxml2's own cleanup at exit would touch freed state; the
// programs free the kept schemas at the end of main() instead.
KeptSchemas& Kept() {
    // Allocated once and never deleted, so no destructor runs at static teardown.
    static KeptSchemas* const kept = new KeptSchemas;
    return *kept;
}

// Taken from every file the scope opened while compiling: each one's address, path, size and
// modification time.
std::vector<FileStamp> StampsOf(const SchemaLoadScope& scope) {
    std::vector<FileStamp> stamps;
    for (const SchemaLoadScope::OpenedFile& opened : scope.openedFiles()) {
        const QFileInfo info(opened.path);
        stamps.push_back({opened.address, opened.path, info.size(), info.lastModified()});
    }
    return stamps;
}

// Whether every file is still what the loader would open, as it was.
bool StillCurrent(const std::vector<FileStamp>& files) {
    for (const FileStamp& file : files) {
        if (isOfficialSchemaAddress(file.address) && localSchemaFileFor(file.address) != file.path)
            return false;
        const QFileInfo info(file.path);
        if (!info.isFile() || info.size() != file.size || info.lastModified() != file.modified)
            return false;
    }
    return true;
}

} // namespace

// For "Element '{ns}Foo': ..." this gives "Foo". The braces are skipped only when a closing brace
// comes before the quote, and a message without the leading "Element '" gives an empty string.
QString elementOfSchemaError(const char* message) {
    static constexpr char kLead[] = "Element '";
    if (std::strncmp(message, kLead, sizeof kLead - 1) != 0)
        return {};
    const char* name = message + sizeof kLead - 1;
    const char* end = std::strchr(name, '\'');
    if (!end)
        return {};
    if (*name == '{')
        if (const char* close = static_cast<const char*>(std::memchr(name, '}', static_cast<size_t>(end - name))))
            name = close + 1;
    return QString::fromUtf8(name, static_cast<qsizetype>(end - name));
}

// Namespace braces directly before a name are removed first, so the patterns see bare names.
// Groups are substituted from the highest down, so that replacing \1 cannot touch a marker such as
// \12. An unmatched message keeps its English text with its spacing simplified.
QString schemaErrorText(QString message) {
    static const QRegularExpression namespaceName(QStringLiteral("\\{[^{}'\\s]*\\}(?=[A-Za-z_])"));
    message.remove(namespaceName);
    for (const Translation& translation : Translations()) {
        const QRegularExpressionMatch match = translation.pattern.match(message);
        if (!match.hasMatch())
            continue;
        QString text = translation.text;
        for (int group = match.lastCapturedIndex(); group >= 1; --group)
            text.replace(QStringLiteral("\\%1").arg(group), match.captured(group));
        return QStringLiteral("niezgodność ze schemą: ") + text.trimmed();
    }
    return QStringLiteral("niezgodność ze schemą; szczegóły: ") + message.simplified();
}

// A set that compiled is still refused when the scope recorded load failures. The Error then lists
// those failures first, then the library's captured errors, joined by carriage returns.
CompiledSchema compileSchema(const QString& source, SchemaLoadScope& scope) {
    ++g_compilations;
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

// A scope that fetched schemas always compiles anew and nothing is stored. Otherwise the lock is
// held through compilation, so concurrent callers for the same set wait for one result instead of
// compiling it twice.
std::shared_ptr<xmlSchema> sharedSchema(const QString& source, SchemaLoadScope& scope) {
    if (scope.hasFetchedSchemas())
        return std::shared_ptr<xmlSchema>(compileSchema(source, scope));
    // Every published form of an address (http or https, percent-encoded or not) stands for the same
    // local copy, and so for the same compiled set.
    const QString local = localSchemaFileFor(source);
    const QString key = local.isEmpty() ? source : local;
    KeptSchemas& store = Kept();
    const std::lock_guard<std::mutex> lock(store.mutex);
    for (auto it = store.kept.begin(); it != store.kept.end(); ++it) {
        if (it->source != key || it->allowedFolders != scope.allowedFolders())
            continue;
        if (StillCurrent(it->files))
            return it->schema;
        // A stale entry is removed before compiling anew, so at most one entry per key and folder
        // list exists.
        store.kept.erase(it);
        break;
    }
    std::shared_ptr<xmlSchema> schema(compileSchema(source, scope));
    // The oldest entry is evicted; holders of its shared_ptr keep that set alive.
    if (store.kept.size() >= kMaxKept)
        store.kept.erase(store.kept.begin());
    store.kept.push_back({key, scope.allowedFolders(), StampsOf(scope), schema});
    return schema;
}

// Reports no file name and the parser's current line, or 0 when there is no parser or input. It
// always returns 0.
int parserLine(void* parser, const char** file, unsigned long* line) {
    auto* context = static_cast<xmlParserCtxtPtr>(parser);
    if (file)
        *file = nullptr;
    if (line)
        *line = context && context->input ? static_cast<unsigned long>(context->input->line) : 0;
    return 0;
}

// The line is added only when the copied error has a positive line.
QString describeSchemaError(const xml::LibraryErrorCopy& error) {
    const QString text = schemaErrorText(error.message);
    return error.line > 0 ? QStringLiteral("Linia %1: %2").arg(error.line).arg(text) : text;
}

} // namespace jpkwb::detail

namespace jpkwb {

// The entries are moved out under the lock and released when freed goes out of scope, after the
// lock is gone. Sets still held elsewhere survive until their last holder lets go.
void releaseCompiledSchemas() {
    detail::KeptSchemas& store = detail::Kept();
    std::vector<detail::KeptSchema> freed;
    {
        const std::lock_guard<std::mutex> lock(store.mutex);
        freed.swap(store.kept);
    }
}

int schemaCompilationCount() {
    return detail::g_compilations.load();
}

} // namespace jpkwb
