#pragma once
// A piece of work that runs on its own and tells by signals how it goes (a download). It needs the
// event loop of the thread it lives in; whoever waits for it keeps that loop running.
#include <QObject>

namespace jpkwb {

class AsyncJob : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts the job; progressed() and finally finished() follow, also when it fails at once.
    virtual void start() = 0;
    // Asks the job to stop; finished() follows.
    virtual void cancel() = 0;
    virtual bool isFinished() const = 0;

Q_SIGNALS:
    void progressed(qint64 done, qint64 total);
    void finished();
};

} // namespace jpkwb
