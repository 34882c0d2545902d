#pragma once
// A small JSON writer for the command line's output: keys stay in the order written, doubles in
// their shortest form that reads back to the same value, and the text is streamed to the file in
// pieces, so that a million statement rows never stand in memory twice. Amounts are exact: their
// decimal digits without trailing zeros ("-150.5", "1000").
#include "common/money.h"

#include <QString>
#include <cstdio>
#include <string>

namespace jpkwb::cli {

class JsonWriter {
public:
    explicit JsonWriter(std::FILE* file) : m_file(file) {}
    ~JsonWriter() { flush(); }
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    JsonWriter& raw(const char* text);
    JsonWriter& string(const QString& text);
    JsonWriter& key(const char* name); // "name": (ASCII names)
    JsonWriter& number(double value);  // null when not finite
    JsonWriter& integer(long long value);
    JsonWriter& amount(jpkwb::Money value);
    JsonWriter& boolean(bool value);
    JsonWriter& null();
    void flush();

private:
    void spill();
    std::FILE* m_file;
    std::string m_buffer;
};

} // namespace jpkwb::cli
