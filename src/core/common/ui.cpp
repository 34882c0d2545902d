/*
 * Gives the Ui base its default behaviour for long work, waits and notes. Work and jobs report
 * through a ProgressSink that forwards to showProgress and cancelRequested. A ProgressDisplay
 * guard calls endProgress when the call ends, whether by return or by an exception such as
 * Cancelled.
 */
#include "common/ui.h"

#include "common/async_job.h"
#include "common/progress.h"

#include <QEventLoop>
#include <QTimer>

namespace jpkwb {

namespace {

// Hands the work's progress to the Ui that runs it on this thread.
class UiProgress : public ProgressSink {
public:
    UiProgress(Ui& ui, const QString& what) : m_ui(ui), m_what(what) {}
    void progress(qint64 done, qint64 total) override { m_ui.showProgress(m_what, done, total); }
    bool cancelRequested() const override { return m_ui.cancelRequested(); }

private:
    Ui& m_ui;
    // Refers to the caller's string, so the sink must live only within the call that made it.
    const QString& m_what;
};

// Ends the progress display however the work ends.
class ProgressDisplay {
public:
    explicit ProgressDisplay(Ui& ui) : m_ui(ui) {}
    ~ProgressDisplay() { m_ui.endProgress(); }
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

private:
    Ui& m_ui;
};

} // namespace

void Ui::runLongWork(const QString& what, const std::function<void(ProgressSink&)>& work) {
    ProgressDisplay display(*this);
    UiProgress sink(*this, what);
    work(sink);
}

void Ui::waitFor(const QString& heading, AsyncJob& job) {
    ProgressDisplay display(*this);
    QEventLoop loop;
    // Connections are made before the job starts, so a finished or progressed signal sent during
    // start() is not missed.
    QObject::connect(&job, &AsyncJob::finished, &loop, &QEventLoop::quit);
    QObject::connect(&job, &AsyncJob::progressed, &loop,
                     [&](qint64 done, qint64 total) { showProgress(heading, done, total); });
    // A stop asked for while the job runs is passed on to it.
    QTimer cancelCheck;
    // Polls cancelRequested at the progress interval and passes a stop on to the job.
    cancelCheck.setInterval(ProgressMeter::kInterval);
    QObject::connect(&cancelCheck, &QTimer::timeout, &loop, [&] {
        if (cancelRequested())
            job.cancel();
    });
    cancelCheck.start();
    // A job that has already finished is not started again. exec() is skipped when the job
    // finished before or during start(), because its finished signal would not come again to quit
    // the loop.
    if (!job.isFinished())
        job.start();
    if (!job.isFinished())
        loop.exec();
}

void Ui::tellNote(const RunNote& note) {
    switch (note.kind) {
    case RunNote::Kind::Info:
        inform(note.text);
        break;
    case RunNote::Kind::Warning:
    // A loss is shown as a warning.
    case RunNote::Kind::Loss:
        warn(note.text);
        break;
    case RunNote::Kind::Error:
        error(note.text);
        break;
    }
}

void Ui::showProgress(const QString&, qint64, qint64) {}

void Ui::endProgress() {}

} // namespace jpkwb
