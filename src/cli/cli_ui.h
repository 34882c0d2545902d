#pragma once
// How the command line shows the engine's messages: each one goes to standard error as it is shown
// (CR LF, CR and LF as line breaks, a blank line after each), a question is followed by its answer,
// and every message is kept for the JSON output. The progress of long work, when asked for, is one
// line on standard error updated in place and cleared before any message.
#include "common/recording_ui.h"

#include <optional>

namespace jpkwb::cli {

class CliUi : public RecordingUi {
public:
    CliUi(bool yes, bool showProgress);
    ~CliUi() override;

    void inform(const QString& text) override;
    void warn(const QString& text) override;
    void error(const QString& text) override;
    bool ask(const QString& text, const QString& title = QString()) override;
    void showProgress(const QString& what, qint64 done, qint64 total) override;
    void endProgress() override;
    // The wait for the client program: where progress is shown (a terminal), a line tells whom the
    // tool waits for; with a timeout the wait ends after it, and that is told.
    void waitFor(const QString& heading, AsyncJob& job) override;
    void setClientTimeout(std::optional<int> seconds) { m_clientTimeout = seconds; }
    // --quiet: the messages that only inform are kept for the JSON document, not written.
    void setQuiet(bool quiet) { m_quiet = quiet; }

private:
    void print(const QString& text);
    void clearProgressLine();

    bool m_showProgress;
    qsizetype m_progressWidth = 0; // characters of the progress line on the screen, 0 when none
    std::optional<int> m_clientTimeout;
    bool m_quiet = false;
};

// Whether standard error is a terminal (where progress is shown by default).
bool StandardErrorIsTerminal();
// Writes text to standard error, UTF-8 (a command-line error or a note).
void PrintError(const QString& text);
// Writes text to standard output, UTF-8.
void PrintOut(const QString& text);

} // namespace jpkwb::cli
