#pragma once
// Small /bin/sh scripts as client programs, written by the tests into temporary folders, and a
// bounded wait for what they do.
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

namespace jpktest {

// Bounds every wait, so that a fault shows as a failure instead of a hung run.
inline constexpr int kPatienceMs = 30'000;

// A path in single quotes for a script (the temporary folders hold no quote).
inline QByteArray Quoted(const QString& path) {
    return '\'' + QFile::encodeName(path) + '\'';
}

inline bool WriteFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// Writes a shell script and makes it executable (or not).
inline QString WriteScript(const QString& path, const QByteArray& body, bool executable = true) {
    EXPECT_TRUE(WriteFile(path, "#!/bin/sh\n" + body));
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    EXPECT_TRUE(QFile::setPermissions(path, permissions));
    return path;
}

// An exchange file from an earlier period: written an hour ago.
inline void WriteOldExchangeFile(const QString& path, const QByteArray& content) {
    ASSERT_TRUE(WriteFile(path, content));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
}

// Runs the event loop until `done` holds or the patience runs out.
inline bool WaitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(kPatienceMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return done();
}

} // namespace jpktest
