#pragma once
// Runs a program in a child process to its end, for a benchmark that wants the figures of that
// program alone: its wall and CPU times and its own peak memory.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/resource.h>
#include <sys/wait.h>

struct ChildRun {
    double seconds = 0;    // wall
    double cpuSeconds = 0; // user and system
    double peakMegabytes = 0;
    int exitCode = -1;
};

// Runs `program` with its output discarded; the times and the peak memory (the child's maximum
// resident set) come from wait4 rather than QProcess's own wait, which does not give them.
inline ChildRun RunChild(const QString& program, const QStringList& args) {
    ChildRun run;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForStarted(30'000))
        return run;
    const pid_t pid = static_cast<pid_t>(process.processId());
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
        run.seconds = timer.nsecsElapsed() / 1e9;
        run.cpuSeconds =
            usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
        run.peakMegabytes = usage.ru_maxrss / 1024.0;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    process.waitForFinished(1000);
    return run;
}
