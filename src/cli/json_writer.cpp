/*
 * Builds JSON text in a std::string buffer and writes it to the given FILE. raw and string call
 * spill, which writes and empties the buffer once it holds 1 MiB; flush, also run by the
 * destructor, writes the rest and flushes the stream. The writer adds no commas, brackets or
 * braces itself: the caller writes them with raw, while key adds the quoted name and ": ".
 */
#include "json_writer.h"

#include "common/ascii_forms.h"

#include <charconv>
#include <cmath>

namespace jpkwb::cli {

JsonWriter& JsonWriter::raw(const char* text) {
    m_buffer += text;
    spill();
    return *this;
}

namespace {

// One byte of UTF-8 as JSON: the quote, the backslash and the control characters escaped.
void AppendJsonByte(std::string& out, char c) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
    case '"':
        out += "\\\"";
        break;
    case '\\':
        out += "\\\\";
        break;
    case '\n':
        out += "\\n";
        break;
    case '\r':
        out += "\\r";
        break;
    case '\t':
        out += "\\t";
        break;
    default:
        if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
}

} // namespace

JsonWriter& JsonWriter::string(const QString& text) {
    m_buffer += '"';
    // The text is encoded straight into the buffer; a surrogate without its partner goes the way
    // of the UTF-8 codec instead, so that it comes out as it always did.
    const std::size_t start = m_buffer.size();
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = s + text.size();
    for (; s < end; ++s) {
        const char16_t u = *s;
        if (u < 0x80) {
            AppendJsonByte(m_buffer, static_cast<char>(u));
        } else if (u < 0x800) {
            m_buffer += static_cast<char>(0xC0 | (u >> 6));
            m_buffer += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || u > 0xDFFF) {
            m_buffer += static_cast<char>(0xE0 | (u >> 12));
            m_buffer += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            m_buffer += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u <= 0xDBFF && s + 1 < end && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
            const char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[1]) - 0xDC00);
            ++s;
            m_buffer += static_cast<char>(0xF0 | (c >> 18));
            m_buffer += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            m_buffer += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            m_buffer += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // The bytes written for this text so far are dropped and the whole text is encoded
            // again by toUtf8.
            m_buffer.resize(start);
            for (const char c : text.toUtf8())
                AppendJsonByte(m_buffer, c);
            break;
        }
    }
    m_buffer += '"';
    spill();
    return *this;
}

JsonWriter& JsonWriter::key(const char* name) {
    m_buffer += '"';
    m_buffer += name;
    m_buffer += "\": ";
    return *this;
}

JsonWriter& JsonWriter::number(double value) {
    if (!std::isfinite(value))
        return null();
    char text[32];
    // to_chars with no format gives the shortest text that reads back to the same double; 32
    // characters hold every such form.
    const auto result = std::to_chars(text, text + sizeof text, value);
    m_buffer.append(text, result.ptr);
    return *this;
}

JsonWriter& JsonWriter::amount(jpkwb::Money value) {
    // The plain text without trailing zeros of the decimals, and without the point when none is left.
    char text[jpkwb::kMoneyXmlMaxChars];
    const char* end = jpkwb::moneyXmlChars(value, text);
    // Trailing zeros and then a bare point are cut: "-150.50" ends as "-150.5", "1000.00" as
    // "1000", and "-0.00" as "-0", which is written as "0".
    while (end[-1] == '0')
        --end;
    if (end[-1] == '.')
        --end;
    if (end - text == 2 && text[0] == '-' && text[1] == '0')
        m_buffer += '0';
    else
        m_buffer.append(text, static_cast<std::size_t>(end - text));
    return *this;
}

JsonWriter& JsonWriter::integer(long long value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    m_buffer.append(text, result.ptr);
    return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
    m_buffer += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    m_buffer += "null";
    return *this;
}

void JsonWriter::spill() {
    if (m_buffer.size() >= (1u << 20))
        flush();
}

void JsonWriter::flush() {
    if (!m_buffer.empty())
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file);
    m_buffer.clear();
    std::fflush(m_file);
}

} // namespace jpkwb::cli
