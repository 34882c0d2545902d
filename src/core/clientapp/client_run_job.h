#pragma once
// One run of the client program as an asynchronous job, so that it is waited for as a download
// is (Ui::waitFor): start() starts the program, finished() comes when it has ended or could not
// start, and cancel() only stops the wait — the program is the user's and runs on.
//
// Whoever waits keeps the event loop running, so the window stays usable meanwhile. The window's
// waitFor recognises this job (qobject_cast<ClientRunJob*>) to wait without a modal dialog, and
// calls cancel() when the window is closed during the wait: the action then imports at once.
#include "clientapp/client_run.h"
#include "common/async_job.h"

namespace jpkwb {

class ClientRunJob : public AsyncJob {
    Q_OBJECT
public:
    ClientRunJob(const QString& program, const QString& paramText, const QString& exchangeFile,
                 QObject* parent = nullptr);

    void start() override;
    // Ends the wait with ClientRunResult::Status::WaitStopped while the program still runs;
    // finished() comes from inside this call. Nothing happens before start() or after the end.
    void cancel() override;
    bool isFinished() const override;

    // The run's result once finished() has come.
    const ClientRunResult& result() const;
    const ClientRun& run() const { return *m_run; }

Q_SIGNALS:
    // The program was started (it runs now).
    void programStarted();

private:
    ClientRun* m_run; // a child of the job
};

} // namespace jpkwb
