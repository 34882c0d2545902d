#pragma once
// The window's side of the UI seam: messages and questions as the Presenter shows them, long work
// off the user-interface thread with its gauges moving and the stop button in sight, and waits for
// a download in the download dialog. Messages and questions that the work shows from its thread
// come back to the user-interface thread, which waits in an event loop meanwhile, so the window
// keeps painting. Any long work of any action shows so: runLongWork needs nothing else.
#include "common/ui.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <array>
#include <atomic>

class QAbstractButton;
class QAction;
class QLabel;
class QProgressBar;
class QWidget;

namespace jpkwb::gui {

class MessagesPanel;
class Presenter;

// What shows long work while it runs: the tool bar's gauge (shown through its tool bar action), and
// on the right of the status bar, where nothing overflows at any window size, an area with the
// work's name, a gauge and the stop button. Any of them may be missing.
struct ProgressWidgets {
    QProgressBar* toolBarGauge = nullptr;
    QAction* toolBarGaugeShown = nullptr;
    QWidget* statusArea = nullptr;
    QLabel* statusWhat = nullptr;
    QProgressBar* statusGauge = nullptr;
    QAbstractButton* stop = nullptr;
};

class WindowUi : public QObject, public Ui {
    Q_OBJECT
public:
    WindowUi(QWidget* window, Presenter& presenter, QString title, QObject* parent = nullptr);

    void setProgressWidgets(const ProgressWidgets& widgets);
    // Where the notes of runs are collected; without a panel every note is a box of its own.
    void setMessagesPanel(MessagesPanel* panel);
    MessagesPanel* messagesPanel() const;

    // One run of a user's action, for its lifetime (runs inside a run are part of it). Its notes go
    // to the messages panel; the action's own messages wait for its end, where it tells in one box
    // at most: with warnings, losses or errors among its notes a summary that points to the panel,
    // else its own message. Errors that stop it and questions are shown at once.
    class RunScope {
    public:
        explicit RunScope(WindowUi& ui);
        ~RunScope();
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;

    private:
        WindowUi& m_ui;
    };

    void inform(const QString& text) override;
    void warn(const QString& text) override;
    void error(const QString& text) override;
    bool ask(const QString& text, const QString& title = QString()) override;
    bool askRisky(const QString& text, const QString& title = QString()) override;
    void errorTitled(const QString& title, const QString& text) override;
    void tellNote(const RunNote& note) override;
    void runLongWork(const QString& what, const std::function<void(ProgressSink&)>& work) override;
    void waitFor(const QString& heading, AsyncJob& job) override;
    bool cancelRequested() const override { return m_cancel.load(); }
    void bringToFront() override;
    void beep() override;
    void showOutcome(const QString& text) override;

    bool isWorking() const { return m_working > 0; }
    // How the last long work ended (empty before any).
    const QString& outcome() const { return m_outcome; }
    // Asks the running work (or the wait) to stop.
    void requestCancel();

    Presenter& presenter() { return m_presenter; }
    const QString& title() const { return m_title; }

Q_SIGNALS:
    void workStarted();
    void workFinished();
    void outcomeChanged(const QString& text);

private:
    // The action's own message, held until its run ends.
    struct HeldMessage {
        QString text;
        bool warning = false;
    };
    void beginRun();
    void endRun();
    // Runs `show` on the user-interface thread, waiting for it when called from another thread.
    template <typename F>
    auto onUiThread(F show);
    void startGauge(const QString& what, bool knownTotal);
    void stopGauge();
    // Both gauges: a share of kGaugeSteps, or a moving bar while the total is not known.
    void setGauges(qint64 done, qint64 total);

    QPointer<QWidget> m_window;
    Presenter& m_presenter;
    QString m_title;
    QPointer<QProgressBar> m_gauge;
    QPointer<QAction> m_gaugeShown;
    QPointer<QWidget> m_statusArea;
    QPointer<QLabel> m_statusWhat;
    QPointer<QProgressBar> m_statusGauge;
    QPointer<QAbstractButton> m_stop;
    std::atomic<bool> m_cancel{false};
    int m_working = 0;
    QString m_outcome;
    QPointer<MessagesPanel> m_panel;
    int m_runDepth = 0;
    QList<HeldMessage> m_held;
    QString m_lastNote; // the run's last note
    // The run's notes by kind: information, warnings, losses, errors.
    std::array<int, 4> m_noteCounts{};
};

} // namespace jpkwb::gui
