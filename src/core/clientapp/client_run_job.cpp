/*
 * Wraps one ClientRun, a child of the job, behind the AsyncJob interface: start, cancel and
 * isFinished go straight to the run, and programStarted passes through.
 */
#include "clientapp/client_run_job.h"

namespace jpkwb {

ClientRunJob::ClientRunJob(const QString& program, const QString& paramText, const QString& exchangeFile,
                           QObject* parent)
    : AsyncJob(parent), m_run(new ClientRun(program, paramText, exchangeFile, this)) {
    connect(m_run, &ClientRun::programStarted, this, &ClientRunJob::programStarted);
    // The run's finished carries the result, but the job's finished has no arguments, so callers
    // read result() afterwards.
    connect(m_run, &ClientRun::finished, this, [this] { Q_EMIT finished(); });
}

void ClientRunJob::start() {
    m_run->start();
}

void ClientRunJob::cancel() {
    m_run->stopWaiting();
}

bool ClientRunJob::isFinished() const {
    return m_run->isFinished();
}

const ClientRunResult& ClientRunJob::result() const {
    return m_run->result();
}

} // namespace jpkwb
