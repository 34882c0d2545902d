#pragma once
// The UI seam: every message box, question, gauge move and event pump of the engine goes through here.
// The window shows message boxes, the command line prints to standard error, tests record.
#include <QString>
#include <QtGlobal>

namespace jpkwb {

class Ui {
public:
    virtual ~Ui() = default;

    // A plain information box (the application's title, no icon, OK).
    virtual void inform(const QString& text) = 0;
    // A warning the operation goes on from.
    virtual void warn(const QString& text) = 0;
    // An error of the user's action, shown once with its prefix.
    virtual void error(const QString& text) = 0;
    // A Yes/No question without icon; true only for Yes.
    virtual bool ask(const QString& text, const QString& title = QString()) = 0;

    // The progress gauge of the main window: range 0..maximum, shown or hidden.
    virtual void gaugeStart(int maximum, int position) { Q_UNUSED(maximum) Q_UNUSED(position) }
    virtual void gaugeMove(int position) { Q_UNUSED(position) }
    virtual void gaugeStop() {}

    // A transfer's progress (bytes so far, announced total or -1); returning false asks to cancel it.
    virtual bool transferProgress(qint64 done, qint64 total) { Q_UNUSED(done) Q_UNUSED(total) return true; }

    // Lets the window process pending events during a long operation.
    virtual void processEvents() {}

    // Brings the application's window to the front (after a long import).
    virtual void bringToFront() {}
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
