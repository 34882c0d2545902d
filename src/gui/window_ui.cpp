/*
 * Carries a run's messages, questions and progress from the application's code to one window.
 * Calls from any thread are moved onto the window's thread and the caller waits until they have
 * run. Between the outermost beginRun and endRun, notes go to the messages panel and are counted,
 * while plain messages are held back, so that endRun shows a single box. Long work runs on a
 * worker thread while a local event loop keeps the window responsive and a timer copies the shared
 * atomic progress into the gauges; startGauge and stopGauge nest by a counter and must be called
 * in pairs.
 */
#include "window_ui.h"

#include "common/async_job.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "download_dialog.h"
#include "messages_panel.h"
#include "presenter.h"
#include "validation/http_download.h"

#include <QAbstractButton>
#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <utility>

namespace jpkwb::gui {

namespace {

// The gauge's scale: totals of any size (bytes of a large file) fit an int.
constexpr int kGaugeSteps = 1000;
// The widest the status bar shows the running work's name.
constexpr int kStatusWhatWidth = 320;

// What the work reports, read by the user-interface thread at its own pace.
class SharedProgress : public ProgressSink {
public:
    // Holds only a reference to the cancel flag, so the flag must outlive this object; runLongWork
    // passes the member m_cancel.
    explicit SharedProgress(const std::atomic<bool>& cancel) : m_cancel(cancel) {}
    // Called from the worker thread; done and total are stored as two separate atomics that the
    // timer reads later.
    void progress(qint64 done, qint64 total) override {
        m_done.store(done);
        m_total.store(total);
    }
    bool cancelRequested() const override { return m_cancel.load(); }
    qint64 done() const { return m_done.load(); }
    qint64 total() const { return m_total.load(); }

private:
    const std::atomic<bool>& m_cancel;
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
};

} // namespace

WindowUi::WindowUi(QWidget* window, Presenter& presenter, QString title, QObject* parent)
    : QObject(parent), m_window(window), m_presenter(presenter), m_title(std::move(title)) {}

// The toolbar gauge and the status area stay hidden until startGauge shows them; the stop button
// only sets the cancel flag.
void WindowUi::setProgressWidgets(const ProgressWidgets& widgets) {
    m_gauge = widgets.toolBarGauge;
    m_gaugeShown = widgets.toolBarGaugeShown;
    m_statusArea = widgets.statusArea;
    m_statusWhat = widgets.statusWhat;
    m_statusGauge = widgets.statusGauge;
    m_stop = widgets.stop;
    if (m_gaugeShown)
        m_gaugeShown->setVisible(false);
    if (m_statusArea)
        m_statusArea->hide();
    if (m_stop)
        connect(m_stop, &QAbstractButton::clicked, this, &WindowUi::requestCancel);
}

// On the object's own thread `show` runs directly; from any other thread the caller blocks until
// the window's thread has run it, which keeps the references the lambdas capture valid. A non-void
// Result must be default-constructible, since it is created before being assigned.
template <typename F>
auto WindowUi::onUiThread(F show) {
    using Result = decltype(show());
    if (QThread::currentThread() == thread())
        return show();
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(this, show, Qt::BlockingQueuedConnection);
    } else {
        Result result{};
        QMetaObject::invokeMethod(this, [&] { result = show(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

void WindowUi::setMessagesPanel(MessagesPanel* panel) {
    m_panel = panel;
}

MessagesPanel* WindowUi::messagesPanel() const {
    return m_panel;
}

// Ties beginRun and endRun to a scope, so the run also ends when an exception leaves it.
WindowUi::RunScope::RunScope(WindowUi& ui) : m_ui(ui) {
    m_ui.beginRun();
}

WindowUi::RunScope::~RunScope() {
    m_ui.endRun();
}

// Only the outermost beginRun clears the held messages and the note counts and starts a run in the
// panel; nested runs only raise the depth.
void WindowUi::beginRun() {
    if (m_runDepth++ > 0)
        return;
    m_held.clear();
    m_noteCounts.fill(0);
    if (m_panel)
        m_panel->beginRun();
}

namespace {

// The first line of a message, without the colon that led to what followed it.
QString Headline(const QString& text) {
    // Keeps the first line only, trimmed; for example "Import failed:\nline 3" becomes "Import
    // failed".
    QString line = text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0).trimmed();
    if (line.endsWith(u':'))
        line.chop(1);
    return line;
}

} // namespace

// Only the outermost endRun reports. With no notes, the held texts are joined with blank lines;
// with exactly one Info note and nothing held, that note's text is shown. Any other mix gives one
// summary box, and the held messages move into the panel.
void WindowUi::endRun() {
    if (--m_runDepth > 0)
        return;
    const QList<HeldMessage> held = std::exchange(m_held, {});
    // The order matches the indexing by RunNote::Kind in tellNote: Info, Warning, Loss, Error.
    const auto [infos, warnings, losses, errors] = m_noteCounts;
    const int notes = infos + warnings + losses + errors;
    QString told;
    if (notes == 0 || (notes == infos && notes == 1 && held.isEmpty())) {
        // Nothing else to tell: the action's own message (or its one note) as it always was.
        QStringList texts;
        for (const HeldMessage& message : held)
            texts << message.text;
        told = held.isEmpty() && notes == 1 ? m_lastNote : texts.join(QStringLiteral("\r\r"));
        if (told.isEmpty() && notes == 1)
            told = m_lastNote;
    } else {
        // One summary; the action's own messages join the notes in the panel.
        QStringList counts;
        if (warnings > 0)
            counts << CountedNoun(warnings, "ostrzeżenie", "ostrzeżenia", "ostrzeżeń");
        if (losses > 0)
            counts << CountedNoun(losses, "utrata danych", "utraty danych", "utrat danych");
        if (errors > 0)
            counts << CountedNoun(errors, "błąd", "błędy", "błędów");
        // Informations are counted only when nothing heavier happened; for example 3 infos and 1
        // warning give just the warning count.
        if (counts.isEmpty())
            counts << CountedNoun(infos, "informacja", "informacje", "informacji");
        const QString head = held.isEmpty() ? QString() : Headline(held.first().text);
        told = (head.isEmpty() ? QString() : head + QStringLiteral("; ")) + counts.join(QStringLiteral(", ")) +
               QStringLiteral(" — szczegóły w panelu Komunikaty");
        if (m_panel)
            for (const HeldMessage& message : held)
                m_panel->add(
                    {message.warning ? PanelMessage::Kind::Warning : PanelMessage::Kind::Info, message.text, {}, 0, 0});
    }
    // Cleared so that the next run's single-note case cannot show this run's note.
    m_lastNote.clear();
    if (told.isEmpty())
        return;
    // The panel announces the summary only when notes were added to it.
    if (m_panel && notes > 0)
        m_panel->announce(told);
    m_presenter.showMessage(m_window, m_title, told);
}

void WindowUi::tellNote(const RunNote& note) {
    onUiThread([&] {
        // Outside a run, or without a panel, the note is passed to the base Ui.
        if (m_runDepth == 0 || !m_panel) {
            Ui::tellNote(note);
            return;
        }
        PanelMessage::Kind kind = PanelMessage::Kind::Info;
        switch (note.kind) {
        case RunNote::Kind::Info:
            break;
        case RunNote::Kind::Warning:
            kind = PanelMessage::Kind::Warning;
            break;
        case RunNote::Kind::Loss:
            kind = PanelMessage::Kind::Loss;
            break;
        case RunNote::Kind::Error:
            kind = PanelMessage::Kind::Error;
            break;
        }
        ++m_noteCounts[static_cast<size_t>(note.kind)];
        // Remembered for endRun, which shows it on its own when it was the run's only note.
        m_lastNote = note.text;
        m_panel->add({kind, note.text, note.file, note.line, 0});
    });
}

// During a run with a panel the text waits for endRun, which decides whether it appears on its own
// or in the summary.
void WindowUi::inform(const QString& text) {
    onUiThread([&] {
        if (m_runDepth > 0 && m_panel)
            m_held.append({text, false});
        else
            m_presenter.showMessage(m_window, m_title, text);
    });
}

void WindowUi::warn(const QString& text) {
    onUiThread([&] {
        if (m_runDepth > 0 && m_panel)
            m_held.append({text, true});
        else
            m_presenter.showMessage(m_window, m_title, text);
    });
}

void WindowUi::error(const QString& text) {
    errorTitled(m_title, text);
}

// Unlike inform and warn, an error is shown at once even inside a run, and is also added to the
// panel.
void WindowUi::errorTitled(const QString& title, const QString& text) {
    // An error that stops the run is its own box, at once; the panel keeps it with the run's notes.
    onUiThread([&] {
        if (m_runDepth > 0 && m_panel)
            m_panel->add({PanelMessage::Kind::Error, text, {}, 0, 0});
        m_presenter.showMessage(m_window, title, text);
    });
}

// Yes is the default button; askRisky below makes No the default. An empty title falls back to the
// window's title.
bool WindowUi::ask(const QString& text, const QString& title) {
    return onUiThread([&] {
        return m_presenter.askYesNo(m_window, title.isEmpty() ? m_title : title, text, Presenter::YesByDefault);
    });
}

bool WindowUi::askRisky(const QString& text, const QString& title) {
    return onUiThread([&] {
        return m_presenter.askYesNo(m_window, title.isEmpty() ? m_title : title, text, Presenter::NoByDefault);
    });
}

void WindowUi::bringToFront() {
    onUiThread([&] {
        if (m_window) {
            m_window->raise();
            m_window->activateWindow();
        }
    });
}

void WindowUi::beep() {
    onUiThread([&] { m_presenter.beep(); });
}

void WindowUi::showOutcome(const QString& text) {
    onUiThread([&] {
        m_outcome = text;
        Q_EMIT outcomeChanged(text);
    });
}

// Atomic, because the worker reads it through SharedProgress::cancelRequested.
void WindowUi::requestCancel() {
    m_cancel.store(true);
}

void WindowUi::startGauge(const QString& what, bool knownTotal) {
    // Only the first of nested starts resets the cancel flag and emits workStarted; every call
    // resets both gauges.
    if (m_working++ == 0) {
        m_cancel.store(false);
        Q_EMIT workStarted();
    }
    for (QProgressBar* gauge : {m_gauge.data(), m_statusGauge.data()}) {
        if (!gauge)
            continue;
        // A range of 0 to 0 shows a moving bar when the total is not known.
        gauge->setRange(0, knownTotal ? kGaugeSteps : 0);
        gauge->setValue(0);
        gauge->setToolTip(what);
        gauge->setAccessibleDescription(what);
        gauge->setEnabled(true);
        gauge->show();
    }
    if (m_statusWhat) {
        // A long name (a client program's path) is shortened in the middle, so that the status bar
        // keeps its room for the gauge and the stop button.
        m_statusWhat->setText(m_statusWhat->fontMetrics().elidedText(what, Qt::ElideMiddle, kStatusWhatWidth));
        m_statusWhat->setToolTip(what);
    }
    if (m_stop)
        m_stop->setEnabled(true);
    if (m_gaugeShown)
        m_gaugeShown->setVisible(true);
    if (m_statusArea)
        m_statusArea->show();
}

void WindowUi::stopGauge() {
    // Only the last of nested stops hides the gauges and emits workFinished; the toolbar gauge is
    // also disabled.
    if (--m_working > 0)
        return;
    if (m_gauge)
        m_gauge->setEnabled(false);
    if (m_gaugeShown)
        m_gaugeShown->setVisible(false);
    if (m_statusArea)
        m_statusArea->hide();
    Q_EMIT workFinished();
}

void WindowUi::setGauges(qint64 done, qint64 total) {
    for (QProgressBar* gauge : {m_gauge.data(), m_statusGauge.data()}) {
        if (!gauge)
            continue;
        if (total <= 0) {
            gauge->setRange(0, 0); // a moving bar while the size is not known
            continue;
        }
        gauge->setRange(0, kGaugeSteps);
        // Scales to kGaugeSteps; for example done 3 of total 8 gives 3*1000/8 = 375. qBound clamps
        // a done that exceeds the total to 1000.
        gauge->setValue(static_cast<int>(qBound(qint64(0), done * kGaugeSteps / total, qint64(kGaugeSteps))));
    }
}

void WindowUi::runLongWork(const QString& what, const std::function<void(ProgressSink&)>& work) {
    // Work that starts more work from its own thread runs it there, in place.
    if (QThread::currentThread() != thread()) {
        Ui::runLongWork(what, work);
        return;
    }
    SharedProgress progress(m_cancel);
    std::exception_ptr failure;
    startGauge(what, true);
    QEventLoop loop;
    // The lambda captures progress and failure by reference; they stay valid because loop.exec
    // below does not return before the thread finishes.
    QThread* worker = QThread::create([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    poll.setInterval(ProgressMeter::kInterval);
    connect(&poll, &QTimer::timeout, this, [&] { setGauges(progress.done(), progress.total()); });
    worker->start();
    poll.start();
    loop.exec();
    // Makes sure the thread has fully ended before it is deleted; an exception from the work is
    // rethrown only after the gauge has stopped.
    worker->wait();
    delete worker;
    stopGauge();
    if (failure)
        std::rethrow_exception(failure);
}

void WindowUi::waitFor(const QString& heading, AsyncJob& job) {
    // A download gets its own dialog instead of the gauge; any other job waits through the base Ui
    // with a moving bar.
    if (auto* download = qobject_cast<HttpDownload*>(&job)) {
        DownloadDialog dialog(m_window, heading, *download);
        dialog.run();
        return;
    }
    // Any other job (the client program) runs with the gauge moving; the cancel button stops the
    // wait.
    startGauge(heading, false);
    Ui::waitFor(heading, job);
    stopGauge();
}

} // namespace jpkwb::gui
