#pragma once
// The UI seam: every message, question, progress display and cancel of the user's actions goes
// through here. The window shows message boxes and a progress bar with a cancel button, the
// command line prints to standard error and answers from --yes, tests record. Only the actions of
// app/ use it; the layers below take a ProgressSink and a NoteSink instead.
#include <QString>
#include <QtGlobal>

#include <functional>

namespace jpkwb {

class AsyncJob;
class ProgressSink;

// A note of a run that goes on after it: information, a warning, data not read as written (a
// loss) or an error of one line; the file and its line (from 1; 0 when none) where it was met,
// when known.
struct RunNote {
    enum class Kind { Info, Warning, Loss, Error };
    Kind kind = Kind::Info;
    QString text;
    QString file;
    qsizetype line = 0;
};

class Ui {
public:
    virtual ~Ui() = default;

    // A plain information box (the application's title, no icon, OK).
    virtual void inform(const QString& text) = 0;
    // A warning the action goes on from.
    virtual void warn(const QString& text) = 0;
    // An error of the user's action.
    virtual void error(const QString& text) = 0;
    // A Yes/No question without icon; true only for Yes.
    virtual bool ask(const QString& text, const QString& title = QString()) = 0;
    // A question whose Yes writes or imports data that may be wrong (losses, a stale exchange
    // file): No is the answer that Enter gives. By default an ordinary question.
    virtual bool askRisky(const QString& text, const QString& title = QString()) { return ask(text, title); }
    // An error box with a title of its own ("Błąd budowy"); by default an ordinary error.
    virtual void errorTitled(const QString& title, const QString& text) {
        Q_UNUSED(title)
        error(text);
    }
    // A note of the running action, which goes on after it. By default shown at once: information,
    // a warning (a loss too) or an error. The window collects them in its messages panel and tells
    // the run in one summary.
    virtual void tellNote(const RunNote& note);

    // Runs long work and returns when it has ended; an exception of the work comes out of this
    // call. The work reports to the sink it is given and stops (Cancelled) when that sink asks.
    // By default the work runs here on the calling thread and its progress goes to showProgress();
    // the window runs it off its own thread, keeps painting and offers a cancel button, and then
    // the messages that the work shows meanwhile reach it from that thread.
    virtual void runLongWork(const QString& what, const std::function<void(ProgressSink&)>& work);

    // Waits until an asynchronous job (a download) has finished. By default an event loop runs
    // here until it has, and its progress goes to showProgress(); the window shows a dialog.
    virtual void waitFor(const QString& heading, AsyncJob& job);

    // The progress of the default long work and waits: at most about twenty calls a second.
    virtual void showProgress(const QString& what, qint64 done, qint64 total);
    // The long work has ended: the progress display goes away.
    virtual void endProgress();
    // Whether the user asked the running work to stop.
    virtual bool cancelRequested() const { return false; }

    // How the user's long work ended, in a few words ("Wczytano 38 pozycji", "Import przerwany —
    // dane bez zmian"): the window keeps it in its status bar, beside the messages that told it.
    // Nothing by default.
    virtual void showOutcome(const QString& text) { Q_UNUSED(text) }

    // Brings the application's window to the front (after a long import).
    virtual void bringToFront() {}
    // A short beep (a check that failed before an action).
    virtual void beep() {}
};

// A Ui that shows nothing and answers every question No.
class SilentUi : public Ui {
public:
    void inform(const QString&) override {}
    void warn(const QString&) override {}
    void error(const QString&) override {}
    bool ask(const QString&, const QString&) override { return false; }
};

} // namespace jpkwb
