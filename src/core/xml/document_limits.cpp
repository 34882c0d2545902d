/*
 * Checks the reading limits for the SAX handlers of one libxml2 parser, whose input every check
 * reads. Each check either passes or calls fail, which keeps the first reason with its line and
 * stops the parser; after that the checks return false or no value. The text of an internal entity
 * is worked out here by scanning its replacement text, with nested references expanded recursively
 * and each result kept per entity, so a repeated reference costs one lookup. Text bytes count per
 * text node until endText, while entity bytes add up over the whole document against a budget that
 * grows with bytesRead.
 */
#include "xml/document_limits.h"

#include <libxml/entities.h>
#include <libxml/parserInternals.h>

#include "xml/markup_scanner.h"

#include <cstring>

namespace jpkwb::xml {

namespace {

// Nesting of entity references deeper than this is treated like markup, so the reference is
// refused rather than expanded further.
constexpr int kMaxEntityDepth = 40;

const char* Chars(const xmlChar* s) {
    return reinterpret_cast<const char*>(s);
}

std::optional<char> PredefinedEntity(const QByteArray& name) {
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "amp")
        return '&';
    if (name == "apos")
        return '\'';
    if (name == "quot")
        return '"';
    return std::nullopt;
}

// A character reference ("#38", "#x26") as UTF-8; no value when it is none.
std::optional<QByteArray> CharacterReference(const QByteArray& inner) {
    if (!inner.startsWith('#'))
        return std::nullopt;
    bool ok = false;
    // Hexadecimal after "#x", decimal otherwise: "#x26" reads "26" in base 16 and "#38" reads "38"
    // in base 10, both 38, which gives "&"; code 0 and values past the last Unicode code point
    // give no value.
    const uint code = inner.startsWith("#x") ? inner.mid(2).toUInt(&ok, 16) : inner.mid(1).toUInt(&ok, 10);
    if (!ok || code == 0 || code > 0x10FFFF)
        return std::nullopt;
    const char32_t c = code;
    return QString::fromUcs4(&c, 1).toUtf8();
}

} // namespace

qint64 DocumentLimits::bytesRead() const {
    const xmlParserInputPtr input = m_parser->input;
    if (!input)
        return 0;
    // Bytes already dropped from the input buffer plus the offset of the current position within
    // it; 0 while no input exists.
    return static_cast<qint64>(input->consumed) + (input->cur - input->base);
}

bool DocumentLimits::fail(const QString& reason) {
    // Only the first reason is kept, so a later limit cannot hide what stopped the parser; the
    // line is appended only when it is known.
    if (!m_failure) {
        const int line = m_parser->input ? m_parser->input->line : 0;
        m_failure = line > 0 ? QStringLiteral("%1 (wiersz %2)").arg(reason).arg(line) : reason;
    }
    xmlStopParser(m_parser);
    // Always false, so a check can return fail(...) directly.
    return false;
}

bool DocumentLimits::addText(qint64 bytes) {
    if (m_failure)
        return false;
    // Counts toward the current text node only; endText sets it back to 0 at any markup.
    m_textBytes += bytes;
    if (m_textBytes > kMaxTextBytes)
        return fail(QStringLiteral("Węzeł tekstowy jest dłuższy niż %1 bajtów").arg(kMaxTextBytes));
    return true;
}

bool DocumentLimits::charge(qint64 bytes) {
    m_entityBytes += bytes;
    // The budget grows as the document is read: after 50,000 bytes, 1,000,000 + 10 × 50,000 =
    // 1,500,000 expanded bytes are allowed in total, since m_entityBytes is never reset.
    const qint64 allowed = kEntityTextFloor + kEntityTextFactor * bytesRead();
    if (m_entityBytes > allowed)
        return fail(QStringLiteral("Odwołania do encji rozwijają się do ponad %1 bajtów tekstu").arg(allowed));
    return true;
}

std::optional<QByteArray> DocumentLimits::entityText(const xmlChar* name, int depth, bool& markup) {
    xmlEntityPtr entity = xmlGetDocEntity(m_parser->myDoc, name);
    if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY || !entity->content)
        return std::nullopt;
    // A cached result is returned before the depth test, so an entity expanded once at a shallow
    // depth stays usable at any depth.
    if (const auto it = m_expanded.constFind(entity); it != m_expanded.cend())
        return *it;
    if (depth > kMaxEntityDepth) {
        markup = true; // too deep to be read as text; the parser refuses real loops itself
        return std::nullopt;
    }
    // The replacement text holds character references already replaced; what is left are
    // references to entities and, in an entity that holds markup, "<".
    const char* s = Chars(entity->content);
    const size_t n = std::strlen(s);
    QByteArray text;
    for (size_t i = 0; i < n; ++i) {
        // Nothing is cached here, and every caller up the recursion returns at once because markup
        // stays set.
        if (s[i] == '<') {
            markup = true;
            return std::nullopt;
        }
        if (s[i] != '&') {
            text += s[i];
            continue;
        }
        const char* end = static_cast<const char*>(std::memchr(s + i, ';', n - i));
        // An '&' with no later ';' is kept as a literal character.
        if (!end) {
            text += s[i];
            continue;
        }
        const QByteArray inner(s + i + 1, end - (s + i + 1));
        // Jumps to the ';', which the loop's increment then steps past.
        i = static_cast<size_t>(end - s);
        if (const std::optional<char> c = PredefinedEntity(inner)) {
            text += *c;
            continue;
        }
        if (const std::optional<QByteArray> c = CharacterReference(inner)) {
            text += *c;
            continue;
        }
        const std::optional<QByteArray> nested =
            entityText(reinterpret_cast<const xmlChar*>(inner.constData()), depth + 1, markup);
        if (markup)
            return std::nullopt;
        if (nested)
            text += *nested;
        // Checked only after a nested expansion, the one step that can make the text longer than
        // the entity's own content; markup is cleared so the caller reports this size failure
        // rather than markup.
        if (text.size() > kMaxTextBytes) {
            markup = false;
            fail(QStringLiteral("Węzeł tekstowy jest dłuższy niż %1 bajtów").arg(kMaxTextBytes));
            return std::nullopt;
        }
    }
    // Keyed by the entity's address; only complete expansions are stored.
    m_expanded.insert(entity, text);
    return text;
}

std::optional<QByteArray> DocumentLimits::reference(const xmlChar* name) {
    if (m_failure)
        return std::nullopt;
    bool markup = false;
    const std::optional<QByteArray> text = entityText(name, 0, markup);
    if (m_failure)
        return std::nullopt;
    if (markup) {
        fail(QStringLiteral("Encja '%1' zawiera znaczniki XML, których program nie odczytuje")
                 .arg(QString::fromUtf8(Chars(name))));
        return std::nullopt;
    }
    if (!text)
        return std::nullopt;
    // Charged against the document-wide budget first, then added to the current text node; either
    // failure stops the parser.
    if (!charge(text->size()) || !addText(text->size()))
        return std::nullopt;
    return text;
}

// The reader calls this after attributes() has counted and charged the same references, so nothing
// is charged here; an entity without text, such as an undeclared one, is dropped from the value.
QByteArray DocumentLimits::attributeText(const xmlChar* begin, const xmlChar* end) {
    QByteArray out;
    const char* s = Chars(begin);
    const char* e = Chars(end);
    while (s < e) {
        if (*s != '&') {
            out += *s++;
            continue;
        }
        const char* semi = static_cast<const char*>(std::memchr(s, ';', static_cast<size_t>(e - s)));
        if (!semi) {
            out += *s++;
            continue;
        }
        const QByteArray inner(s + 1, semi - s - 1);
        s = semi + 1;
        if (const std::optional<QByteArray> c = CharacterReference(inner)) {
            out += *c;
            continue;
        }
        if (const std::optional<char> c = PredefinedEntity(inner)) {
            out += *c;
            continue;
        }
        bool markup = false;
        if (const std::optional<QByteArray> text =
                entityText(reinterpret_cast<const xmlChar*>(inner.constData()), 0, markup))
            out += *text;
    }
    return out;
}

QString externalEntityRefusal(const xmlChar* name, const xmlChar* publicId, const xmlChar* systemId, bool parameter) {
    const auto text = [](const xmlChar* s) {
        const QString value = QString::fromUtf8(Chars(s ? s : BAD_CAST ""));
        // Values longer than 200 characters are cut and end with an ellipsis; a null string reads
        // as empty.
        return value.size() > 200 ? value.left(200) + QStringLiteral("…") : value;
    };
    const QString source = publicId ? QStringLiteral("PUBLIC \"%1\" \"%2\"").arg(text(publicId), text(systemId))
                                    : QStringLiteral("SYSTEM \"%1\"").arg(text(systemId));
    return QStringLiteral("Dokument deklaruje encję zewnętrzną '%1%2' (%3); program nie wczytuje encji zewnętrznych")
        .arg(parameter ? QStringLiteral("%") : QString(), text(name), source);
}

bool DocumentLimits::refuseExternalEntity(const xmlChar* name, const xmlChar* publicId, const xmlChar* systemId,
                                          bool parameter) {
    return fail(externalEntityRefusal(name, publicId, systemId, parameter));
}

bool DocumentLimits::attributes(int count, const xmlChar** attributes) {
    if (m_failure)
        return false;
    if (count > kMaxAttributesPerElement)
        return fail(QStringLiteral("Element ma więcej niż %1 atrybutów").arg(kMaxAttributesPerElement));
    for (int i = 0; i < count; ++i) {
        // libxml2 hands five pointers per attribute (local name, prefix, URI, value start, value
        // end), so the value of attribute i lies between entries 5i+3 and 5i+4.
        const xmlChar* begin = attributes[5 * i + 3];
        const xmlChar* end = attributes[5 * i + 4];
        if (!std::memchr(begin, '&', static_cast<size_t>(end - begin)))
            continue;
        const char* s = Chars(begin);
        const char* e = Chars(end);
        while ((s = static_cast<const char*>(std::memchr(s, '&', static_cast<size_t>(e - s))))) {
            const char* semi = static_cast<const char*>(std::memchr(s, ';', static_cast<size_t>(e - s)));
            // No ';' after this '&' means none after any later '&' either, so the rest of the
            // value holds no references.
            if (!semi)
                break;
            const QByteArray inner(s + 1, semi - s - 1);
            s = semi + 1;
            // Character references and predefined entities expand to at most a few bytes and are
            // not charged.
            if (inner.startsWith('#') || PredefinedEntity(inner))
                continue;
            bool markup = false;
            const std::optional<QByteArray> text =
                entityText(reinterpret_cast<const xmlChar*>(inner.constData()), 0, markup);
            if (m_failure)
                return false;
            // Only text that an entity yields is charged; attribute text does not count toward a
            // text node.
            if (text && !charge(text->size()))
                return false;
        }
    }
    return true;
}

} // namespace jpkwb::xml
