#include "window_ui.h"

#include "common/async_job.h"
#include "common/progress.h"
#include "download_dialog.h"
#include "presenter.h"
#include "validation/http_download.h"

#include <QAbstractButton>
#include <QAction>
#include <QEventLoop>
#include <QMetaObject>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <exception>

namespace jpkwb::gui {

namespace {

// The gauge's scale: totals of any size (bytes of a large file) fit an int.
constexpr int kGaugeSteps = 1000;

// What the work reports, read by the user-interface thread at its own pace.
class SharedProgress : public ProgressSink {
public:
    explicit SharedProgress(const std::atomic<bool>& cancel) : m_cancel(cancel) {}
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

void WindowUi::setProgressWidgets(QProgressBar* gauge, QAbstractButton* cancel, QAction* gaugeShown,
                                  QAction* cancelShown) {
    m_gauge = gauge;
    m_cancelButton = cancel;
    m_gaugeShown = gaugeShown;
    m_cancelShown = cancelShown;
    if (m_gaugeShown)
        m_gaugeShown->setVisible(false);
    if (m_cancelShown)
        m_cancelShown->setVisible(false);
    if (m_cancelButton)
        connect(m_cancelButton, &QAbstractButton::clicked, this, &WindowUi::requestCancel);
}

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

void WindowUi::inform(const QString& text) {
    onUiThread([&] { m_presenter.showMessage(m_window, m_title, text); });
}

void WindowUi::warn(const QString& text) {
    onUiThread([&] { m_presenter.showMessage(m_window, m_title, text); });
}

void WindowUi::error(const QString& text) {
    onUiThread([&] { m_presenter.showMessage(m_window, m_title, text); });
}

bool WindowUi::ask(const QString& text, const QString& title) {
    return onUiThread([&] { return m_presenter.askYesNo(m_window, title.isEmpty() ? m_title : title, text); });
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

void WindowUi::requestCancel() {
    m_cancel.store(true);
}

void WindowUi::startGauge(const QString& what, bool knownTotal) {
    if (m_working++ == 0) {
        m_cancel.store(false);
        Q_EMIT workStarted();
    }
    if (m_gauge) {
        m_gauge->setRange(0, knownTotal ? kGaugeSteps : 0);
        m_gauge->setValue(0);
        m_gauge->setFormat(what);
        m_gauge->setToolTip(what);
        m_gauge->setEnabled(true);
        m_gauge->show();
    }
    if (m_cancelButton)
        m_cancelButton->setEnabled(true);
    if (m_gaugeShown)
        m_gaugeShown->setVisible(true);
    if (m_cancelShown)
        m_cancelShown->setVisible(true);
}

void WindowUi::stopGauge() {
    if (--m_working > 0)
        return;
    if (m_gauge)
        m_gauge->setEnabled(false);
    if (m_gaugeShown)
        m_gaugeShown->setVisible(false);
    if (m_cancelShown)
        m_cancelShown->setVisible(false);
    Q_EMIT workFinished();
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
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!m_gauge)
            return;
        const qint64 total = progress.total();
        if (total <= 0) {
            m_gauge->setRange(0, 0); // a moving bar while the size is not known
            return;
        }
        m_gauge->setRange(0, kGaugeSteps);
        m_gauge->setValue(static_cast<int>(qBound(qint64(0), progress.done() * kGaugeSteps / total, qint64(kGaugeSteps))));
    });
    worker->start();
    poll.start();
    loop.exec();
    worker->wait();
    delete worker;
    stopGauge();
    if (failure)
        std::rethrow_exception(failure);
}

void WindowUi::waitFor(const QString& heading, AsyncJob& job) {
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
