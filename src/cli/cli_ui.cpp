#include "cli_ui.h"

#include <QJsonObject>
#include <cstdio>

namespace jpkwb::cli {

namespace {
QString WithLineBreaks(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}
} // namespace

void PrintError(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

void PrintOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

void CliUi::print(const QString& text) const { PrintError(WithLineBreaks(text) + QLatin1String("\n\n")); }

void CliUi::inform(const QString& text) {
    RecordingUi::inform(text);
    print(text);
}

void CliUi::warn(const QString& text) {
    RecordingUi::warn(text);
    print(text);
}

void CliUi::error(const QString& text) {
    RecordingUi::error(text);
    print(text);
}

bool CliUi::ask(const QString& text, const QString& title) {
    const bool answer = RecordingUi::ask(text, title);
    PrintError(WithLineBreaks(text) + (answer ? QLatin1String("\n> Tak\n\n") : QLatin1String("\n> Nie\n\n")));
    return answer;
}

QJsonArray CliUi::messagesJson() const {
    QJsonArray out;
    for (const auto& m : messages) {
        QJsonObject o{{QStringLiteral("kind"), QString::fromLatin1(UiMessage::kindName(m.kind))},
                      {QStringLiteral("text"), m.text}};
        if (m.kind == UiMessage::Question)
            o.insert(QStringLiteral("answer"), m.answer ? QStringLiteral("yes") : QStringLiteral("no"));
        out.append(o);
    }
    return out;
}

} // namespace jpkwb::cli
