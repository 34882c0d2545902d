#include "json_writer.h"

#include <charconv>
#include <cmath>

namespace jpkwb::cli {

JsonWriter& JsonWriter::raw(const char* text) {
    m_buffer += text;
    spill();
    return *this;
}

JsonWriter& JsonWriter::string(const QString& text) {
    m_buffer += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            m_buffer += "\\\"";
            break;
        case '\\':
            m_buffer += "\\\\";
            break;
        case '\n':
            m_buffer += "\\n";
            break;
        case '\r':
            m_buffer += "\\r";
            break;
        case '\t':
            m_buffer += "\\t";
            break;
        default:
            if (u < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
                m_buffer += escaped;
            } else {
                m_buffer += c;
            }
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
    const auto result = std::to_chars(text, text + sizeof text, value);
    m_buffer.append(text, result.ptr);
    return *this;
}

JsonWriter& JsonWriter::amount(jpkwb::Money value) {
    std::string text = jpkwb::moneyXmlText(value).toStdString();
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    if (text == "-0")
        text = "0";
    m_buffer += text;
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
