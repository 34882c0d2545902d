#pragma once
// How the command line shows the engine's messages: each one goes to standard error as it is shown
// (CR LF, CR and LF as line breaks, a blank line after each), a question is followed by its answer,
// and every message is kept for the JSON output.
#include "common/recording_ui.h"

#include <QJsonArray>

namespace jpkwb::cli {

class CliUi : public RecordingUi {
public:
    explicit CliUi(bool yes) { answerYes = yes; }
    void inform(const QString& text) override;
    void warn(const QString& text) override;
    void error(const QString& text) override;
    bool ask(const QString& text, const QString& title = QString()) override;

    // The messages as the JSON output's "messages" array.
    QJsonArray messagesJson() const;

private:
    void print(const QString& text) const;
};

// Writes a line to standard error (a command-line error or a note), UTF-8.
void PrintError(const QString& text);
// Writes text to standard output, UTF-8.
void PrintOut(const QString& text);

} // namespace jpkwb::cli
