/*
 * Scans a file's raw bytes as XML markup, one unit at a time, keeping a line count and the
 * attribute count of the current start tag, and records a Polish failure once a tag has more than
 * kMaxAttributesPerElement. feed takes chunks of any size, holds over a byte it cannot use yet,
 * learns the unit width from the first two bytes, and passes each unit to step. step's states
 * follow tags, quoted values, comments, CDATA, processing instructions and the DOCTYPE with its
 * internal subset, and startBang decides what a "<!" opens. Once failed() reports, feed returns
 * false at once.
 */
#include "xml/markup_scanner.h"

#include <algorithm>
#include <cstring>

namespace jpkwb::xml {

namespace {

// True when text is word or its start: "-" and "--" match "--", while "-x" and "---" do not.
bool IsPrefixOf(const std::string& text, const char* word) {
    return std::strncmp(text.c_str(), word, text.size()) == 0 && text.size() <= std::strlen(word);
}

} // namespace

// A byte order mark, or a '<' paired with a zero byte, marks UTF-16 and its byte order; anything
// else, including a UTF-8 byte order mark, is read byte by byte.
void MarkupScanner::detectWidth(unsigned char first, unsigned char second) {
    if ((first == 0xFE && second == 0xFF) || (first == 0x00 && second == '<'))
        m_width = Width::Utf16BigEndian;
    else if ((first == 0xFF && second == 0xFE) || (first == '<' && second == 0x00))
        m_width = Width::Utf16LittleEndian;
    else
        m_width = Width::Bytes;
}

bool MarkupScanner::feed(const char* data, qsizetype size) {
    if (failed())
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* end = p + size;
    // The first two bytes tell how wide a unit is; until then they wait here.
    while (m_width == Width::Unknown && p < end) {
        if (m_firstBytes == 0) {
            m_first = *p++;
            m_firstBytes = 1;
            continue;
        }
        const unsigned char second = *p++;
        detectWidth(m_first, second);
        if (m_width == Width::Bytes) {
            step(m_first);
            step(second);
        } else if ((m_first == 0xFE || m_first == 0xFF) && (second == 0xFE || second == 0xFF)) {
            // the byte order mark
        } else {
            // Without a byte order mark the two bytes already form the first unit, '<' for a file
            // that opens with 00 3C or 3C 00, so they are stepped rather than dropped.
            step(m_width == Width::Utf16BigEndian ? char16_t(m_first << 8 | second) : char16_t(second << 8 | m_first));
        }
        if (failed())
            return false;
    }
    if (m_width == Width::Bytes) {
        while (p < end) {
            if (m_state == State::Text) {
                // Most of a document is text: skipped at memchr's pace.
                const auto* lt = static_cast<const unsigned char*>(std::memchr(p, '<', size_t(end - p)));
                const unsigned char* stop = lt ? lt : end;
                // Line breaks in the skipped text are counted here because step, which otherwise
                // counts them, never sees these bytes.
                m_line += std::count(p, stop, '\n');
                if (!lt)
                    return true;
                p = lt;
            }
            step(*p++);
            if (failed())
                return false;
        }
        return true;
    }
    while (p < end) {
        // An odd byte at the end of a chunk waits in m_pending to pair with the first byte of the
        // next chunk.
        if (!m_havePending) {
            m_pending = *p++;
            m_havePending = true;
            continue;
        }
        const unsigned char second = *p++;
        m_havePending = false;
        // Big-endian puts the first byte high, so 00 3C is '<', and little-endian reads 3C 00 the
        // same way. Surrogate halves arrive as separate units that match no markup character.
        step(m_width == Width::Utf16BigEndian ? char16_t(m_pending << 8 | second) : char16_t(second << 8 | m_pending));
        if (failed())
            return false;
    }
    return true;
}

void MarkupScanner::startBang(char16_t unit, bool inSubset) {
    if (unit < 0x80)
        m_bang += char(unit);
    // Inside the subset only a comment needs telling apart: once the text is no longer a start of
    // "--", as after "<!E", it is a declaration, or an empty one when the unit is '>'.
    if (inSubset) {
        if (m_bang == "--") {
            m_state = State::SubsetComment;
            m_repeats = 0;
        } else if (!IsPrefixOf(m_bang, "--")) {
            m_state = unit == u'>' ? State::Subset : State::SubsetDeclaration;
        }
        return;
    }
    if (m_bang == "--") {
        m_state = State::Comment;
        m_repeats = 0;
    } else if (m_bang == "[CDATA[") {
        m_state = State::CData;
        m_repeats = 0;
    } else if (m_bang == "DOCTYPE") {
        m_state = State::Doctype;
    } else if (!IsPrefixOf(m_bang, "--") && !IsPrefixOf(m_bang, "[CDATA[") && !IsPrefixOf(m_bang, "DOCTYPE")) {
        m_state = unit == u'>' ? State::Text : State::Declaration;
    }
}

void MarkupScanner::step(char16_t unit) {
    if (unit == u'\n')
        ++m_line;
    switch (m_state) {
    case State::Text:
        if (unit == u'<')
            m_state = State::Lt;
        break;
    case State::Lt:
        if (unit == u'/') {
            m_state = State::EndTag;
        } else if (unit == u'?') {
            m_state = State::ProcessingInstruction;
            m_question = false;
        } else if (unit == u'!') {
            m_state = State::Bang;
            m_bang.clear();
        } else {
            // The unit after '<' is stepped again as part of the tag, so "<>" closes at once and a
            // quote or '=' right after '<' is handled like any other.
            m_state = State::StartTag;
            m_attributes = 0;
            m_tagLine = m_line;
            step(unit == u'\n' ? u' ' : unit); // the name's first character (a line break is counted already)
        }
        break;
    case State::StartTag:
        if (unit == u'"' || unit == u'\'') {
            m_quote = unit;
            m_state = State::AttributeValue;
        } else if (unit == u'=') {
            // Only '=' outside quotes is counted, because quoted text is in AttributeValue: <a
            // x="1=2" y='3'> counts 2. m_tagLine gives the line where the tag began for the
            // message.
            if (++m_attributes > kMaxAttributesPerElement)
                m_failure = QStringLiteral("Element ma więcej niż %1 atrybutów (wiersz %2)")
                                .arg(kMaxAttributesPerElement)
                                .arg(m_tagLine);
        } else if (unit == u'>') {
            m_state = State::Text;
        }
        break;
    case State::AttributeValue:
        if (unit == m_quote)
            m_state = State::StartTag;
        break;
    case State::EndTag:
    case State::Declaration:
        if (unit == u'>')
            m_state = State::Text;
        break;
    case State::ProcessingInstruction:
    case State::SubsetProcessingInstruction:
        // m_question records whether the previous unit was '?', so only "?>" ends the instruction;
        // a '>' elsewhere in it is ordinary text.
        if (unit == u'>' && m_question)
            m_state = m_state == State::ProcessingInstruction ? State::Text : State::Subset;
        else
            m_question = unit == u'?';
        break;
    case State::Bang:
        startBang(unit, false);
        break;
    case State::Comment:
    case State::SubsetComment:
        // m_repeats counts consecutive dashes and is reset to 0 on entry, so the opening "--" does
        // not count: "-->" and "--->" close the comment, while "<!--->" does not.
        if (unit == u'>' && m_repeats >= 2)
            m_state = m_state == State::Comment ? State::Text : State::Subset;
        else
            m_repeats = unit == u'-' ? m_repeats + 1 : 0;
        break;
    case State::CData:
        if (unit == u'>' && m_repeats >= 2)
            m_state = State::Text;
        else
            m_repeats = unit == u']' ? m_repeats + 1 : 0;
        break;
    case State::Doctype:
        if (unit == u'"' || unit == u'\'') {
            m_quote = unit;
            m_state = State::DoctypeLiteral;
        } else if (unit == u'[') {
            // A '[' opens the internal subset only outside a quoted literal; one inside a literal
            // is skipped by DoctypeLiteral.
            m_state = State::Subset;
        } else if (unit == u'>') {
            m_state = State::Text;
        }
        break;
    case State::DoctypeLiteral:
        if (unit == m_quote)
            m_state = State::Doctype;
        break;
    case State::Subset:
        // A ']' outside any declaration ends the subset, and DoctypeEnd then waits for the
        // DOCTYPE's closing '>'.
        if (unit == u'<')
            m_state = State::SubsetLt;
        else if (unit == u']')
            m_state = State::DoctypeEnd;
        break;
    case State::SubsetLt:
        if (unit == u'!') {
            m_state = State::SubsetBang;
            m_bang.clear();
        } else if (unit == u'?') {
            m_state = State::SubsetProcessingInstruction;
            m_question = false;
        } else {
            m_state = State::Subset;
        }
        break;
    case State::SubsetBang:
        startBang(unit, true);
        break;
    case State::SubsetDeclaration:
        // Quoted values in subset declarations are skipped whole, so a '>' or ']' inside an
        // entity's text does not end the declaration or the subset.
        if (unit == u'"' || unit == u'\'') {
            m_quote = unit;
            m_state = State::SubsetLiteral;
        } else if (unit == u'>') {
            m_state = State::Subset;
        }
        break;
    case State::SubsetLiteral:
        if (unit == m_quote)
            m_state = State::SubsetDeclaration;
        break;
    case State::DoctypeEnd:
        if (unit == u'>')
            m_state = State::Text;
        break;
    }
}

} // namespace jpkwb::xml
