#pragma once
// The window's side of the UI seam: messages and questions as the Presenter shows them, long work
// off the user-interface thread with the gauge moving and a cancel button beside it, and waits for
// a download in the download dialog. Messages and questions that the work shows from its thread
// come back to the user-interface thread, which waits in an event loop meanwhile, so the window
// keeps painting.
#include "common/ui.h"

#include <QObject>
#include <QPointer>

#include <atomic>

class QAbstractButton;
class QAction;
class QProgressBar;
class QWidget;

namespace jpkwb::gui {

class Presenter;

class WindowUi : public QObject, public Ui {
    Q_OBJECT
public:
    WindowUi(QWidget* window, Presenter& presenter, QString title, QObject* parent = nullptr);

    // The gauge on the tool bar and the button that stops the running work, with the tool bar's
    // actions that show them.
    void setProgressWidgets(QProgressBar* gauge, QAbstractButton* cancel, QAction* gaugeShown, QAction* cancelShown);

    void inform(const QString& text) override;
    void warn(const QString& text) override;
    void error(const QString& text) override;
    bool ask(const QString& text, const QString& title = QString()) override;
    void runLongWork(const QString& what, const std::function<void(ProgressSink&)>& work) override;
    void waitFor(const QString& heading, AsyncJob& job) override;
    bool cancelRequested() const override { return m_cancel.load(); }
    void bringToFront() override;
    void beep() override;

    bool isWorking() const { return m_working > 0; }
    // Asks the running work (or the wait) to stop.
    void requestCancel();

    Presenter& presenter() { return m_presenter; }
    const QString& title() const { return m_title; }

Q_SIGNALS:
    void workStarted();
    void workFinished();

private:
    // Runs `show` on the user-interface thread, waiting for it when called from another thread.
    template <typename F>
    auto onUiThread(F show);
    void startGauge(const QString& what, bool knownTotal);
    void stopGauge();

    QPointer<QWidget> m_window;
    Presenter& m_presenter;
    QString m_title;
    QPointer<QProgressBar> m_gauge;
    QPointer<QAbstractButton> m_cancelButton;
    QPointer<QAction> m_gaugeShown;
    QPointer<QAction> m_cancelShown;
    std::atomic<bool> m_cancel{false};
    int m_working = 0;
};

} // namespace jpkwb::gui
