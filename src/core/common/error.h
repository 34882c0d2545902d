#pragma once
// The one exception type of the engine: its message is the Polish text the user will see.
#include <QString>
#include <exception>
#include <string>

namespace jpkwb {

class Error : public std::exception {
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

} // namespace jpkwb
