#pragma once
// A look at the raw bytes of an XML document before the parser gets them, for the one thing that
// the parser would only find at a cost growing with the square of the input: the attributes of a
// start tag. libxml2 compares every attribute of a tag with every other one before it reports the
// tag, so a tag of 100,000 attributes takes seconds; the scanner counts them as the bytes arrive,
// and the reading stops past kMaxAttributesPerElement.
//
// It follows just enough of XML to know where a start tag is: comments, CDATA sections,
// processing instructions, the document type declaration with its internal subset, and quoted
// values. A UTF-16 document (recognised by its byte order mark or its first "<") is read two bytes
// at a time; every other encoding that the parser reads writes the markup in ASCII.
#include <QString>
#include <QtGlobal>

#include <string>

namespace jpkwb::xml {

// No element of a JPK_WB or camt.053 file has more than a few attributes.
inline constexpr int kMaxAttributesPerElement = 256;

class MarkupScanner {
public:
    // Takes the next bytes of the document. False once a limit was passed: failure() says why.
    bool feed(const char* data, qsizetype size);

    bool failed() const { return !m_failure.isEmpty(); }
    // The reason with the line of the start tag, for the user.
    const QString& failure() const { return m_failure; }
    int failureLine() const { return static_cast<int>(m_tagLine); }

private:
    enum class State {
        Text,
        Lt,             // after "<"
        StartTag,       // inside a start tag, outside a value
        AttributeValue, // inside a quoted value of a start tag
        EndTag,         // inside "</...>"
        ProcessingInstruction,
        Bang, // after "<!": which kind of markup follows
        Comment,
        CData,
        Declaration,       // another "<!...>" outside the document type
        Doctype,           // inside "<!DOCTYPE", outside the internal subset
        DoctypeLiteral,    // a quoted identifier of the document type
        Subset,            // the internal subset, between declarations
        SubsetLt,          // after "<" in the internal subset
        SubsetBang,        // after "<!" in the internal subset
        SubsetDeclaration, // inside a markup declaration of the internal subset
        SubsetLiteral,     // a quoted value of such a declaration
        SubsetComment,
        SubsetProcessingInstruction,
        DoctypeEnd, // after the "]" of the internal subset
    };
    enum class Width { Unknown, Bytes, Utf16BigEndian, Utf16LittleEndian };

    void detectWidth(unsigned char first, unsigned char second);
    void step(char16_t unit);
    void startBang(char16_t unit, bool inSubset);

    Width m_width = Width::Unknown;
    State m_state = State::Text;
    int m_firstBytes = 0; // bytes seen while the width is unknown (at most two)
    unsigned char m_first = 0;
    bool m_havePending = false; // half of a UTF-16 unit
    unsigned char m_pending = 0;
    char16_t m_quote = 0;
    int m_attributes = 0;
    int m_repeats = 0;       // "-" before the end of a comment, "]" before the end of a CDATA section
    bool m_question = false; // "?" before the end of a processing instruction
    std::string m_bang;      // what follows "<!", up to "DOCTYPE"
    qint64 m_line = 1;
    qint64 m_tagLine = 1;
    QString m_failure;
};

} // namespace jpkwb::xml
