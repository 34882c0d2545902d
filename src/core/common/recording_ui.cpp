/*
 * Implements the recording Ui: each message call appends a UiMessage, each progress call appends
 * its counts, and questions are answered from answerYes.
 */
#include "common/recording_ui.h"

namespace jpkwb {

const char* UiMessage::kindName(Kind kind) {
    switch (kind) {
    case Info:
        return "info";
    case Warning:
        return "warning";
    case Error:
        return "error";
    case Question:
        return "question";
    }
    // Reached only for a value outside the four kinds.
    return "info";
}

void RecordingUi::inform(const QString& text) { messages.append({UiMessage::Info, text, {}, false}); }
void RecordingUi::warn(const QString& text) { messages.append({UiMessage::Warning, text, {}, false}); }
void RecordingUi::error(const QString& text) { messages.append({UiMessage::Error, text, {}, false}); }

bool RecordingUi::ask(const QString& text, const QString& title) {
    messages.append({UiMessage::Question, text, title, answerYes});
    return answerYes;
}

void RecordingUi::showProgress(const QString&, qint64 done, qint64 total) {
    progressReports.append({done, total});
    // cancelWhen is asked only until it first returns true; after that, cancelled stays set and
    // cancelRequested reports it.
    if (cancelWhen && !cancelled && cancelWhen(done, total))
        cancelled = true;
}

// Both go through the plain calls, so that a Ui built on this one shows them as it shows those.
bool RecordingUi::askRisky(const QString& text, const QString& title) {
    // Going through the virtual ask lets a subclass show the question its own way; the last
    // recorded entry is then marked. When nothing has been recorded, nothing is marked.
    const bool answer = ask(text, title);
    if (!messages.isEmpty())
        messages.last().safeDefault = true;
    return answer;
}

void RecordingUi::errorTitled(const QString& title, const QString& text) {
    error(text);
    if (!messages.isEmpty())
        messages.last().title = title;
}

QStringList RecordingUi::texts() const {
    QStringList out;
    for (const auto& m : messages)
        out << m.text;
    return out;
}

// Only Error messages count here; warnings and questions do not.
bool RecordingUi::hasError() const {
    for (const auto& m : messages)
        if (m.kind == UiMessage::Error)
            return true;
    return false;
}

} // namespace jpkwb
