/*
 * Shows the engine's messages on standard error while RecordingUi keeps each one: each message and
 * progress override calls the base first and writes afterwards, so a message is recorded even when
 * --quiet keeps it off the screen. The progress line starts with CR and its drawn width is kept in
 * m_progressWidth; print, ask and the destructor clear it before writing, so no message lands on
 * its tail.
 */
#include "cli_ui.h"

#include "clientapp/client_run_job.h"

#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace jpkwb::cli {

namespace {
QString WithLineBreaks(QString text) {
    // CR LF is replaced first so that it becomes one break: "a\r\nb" ends as "a\nb", whereas
    // replacing CR first would give "a\n\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}
} // namespace

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void PrintError(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

void PrintOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

CliUi::CliUi(bool yes, bool showProgress) : m_showProgress(showProgress) {
    answerYes = yes;
}

CliUi::~CliUi() {
    clearProgressLine();
}

void CliUi::clearProgressLine() {
    if (m_progressWidth == 0)
        return;
    // Overwrites the drawn line with as many spaces as it had and returns the cursor to the start;
    // with a width of 12 that is CR, 12 spaces, CR.
    PrintError(u'\r' + QString(m_progressWidth, u' ') + u'\r');
    m_progressWidth = 0;
}

void CliUi::print(const QString& text) {
    clearProgressLine();
    PrintError(WithLineBreaks(text) + QLatin1String("\n\n"));
}

void CliUi::inform(const QString& text) {
    RecordingUi::inform(text);
    if (!m_quiet)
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
    clearProgressLine();
    PrintError(WithLineBreaks(text) + (answer ? QLatin1String("\n> Tak\n\n") : QLatin1String("\n> Nie\n\n")));
    return answer;
}

void CliUi::showProgress(const QString& what, qint64 done, qint64 total) {
    RecordingUi::showProgress(what, done, total);
    if (!m_showProgress)
        return;
    QString line = what + QLatin1String(": ");
    if (total > 0)
        line += QStringLiteral("%1% (%2/%3)").arg(done * 100 / total).arg(done).arg(total);
    else
        line += QString::number(done);
    const qsizetype width = line.size();
    // A line shorter than the one before is padded with spaces so that no characters of the longer
    // one stay visible; the kept width only grows until the line is cleared.
    if (width < m_progressWidth)
        line += QString(m_progressWidth - width, u' ');
    PrintError(u'\r' + line);
    m_progressWidth = qMax(width, m_progressWidth);
}

void CliUi::endProgress() {
    RecordingUi::endProgress();
    clearProgressLine();
}

void CliUi::waitFor(const QString& heading, AsyncJob& job) {
    auto* client = qobject_cast<ClientRunJob*>(&job);
    if (!client) {
        RecordingUi::waitFor(heading, job);
        return;
    }
    if (m_showProgress) {
        clearProgressLine();
        PrintError(m_clientTimeout ? QStringLiteral("%1 (najwyżej %2 s)…\n").arg(heading).arg(*m_clientTimeout)
                                   : heading + QStringLiteral("…\n"));
    }
    // timedOut is set only when the timer fires before the client has finished; a Qt timer fires
    // only while an event loop runs, here inside the base's wait.
    bool timedOut = false;
    QTimer timer;
    if (m_clientTimeout) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            timedOut = !client->isFinished();
            client->cancel();
        });
        timer.start(std::chrono::seconds(*m_clientTimeout));
    }
    RecordingUi::waitFor(heading, job);
    if (timedOut)
        warn(QStringLiteral("Minął czas oczekiwania na aplikację %1 (%2 s)")
                 .arg(client->run().program())
                 .arg(*m_clientTimeout));
}

} // namespace jpkwb::cli
