#pragma once
// Running the client program for one import and waiting for it to end.
//
// The program is the file named in the settings, made absolute against the current folder, so that
// what runs is exactly the file the checks saw (no search along PATH). The parameter text is split
// into arguments as a shell splits a command line (QProcess::splitCommand: blanks separate words,
// double quotes hold a word together, three double quotes stand for one) and the program gets them
// directly, never through a shell: nothing in the text can start another command, expand a
// variable or redirect anything. No working folder is set, so the program starts in the current
// folder of this program. Its standard input is empty, its standard output is dropped (the
// command-line tool's own output must stay clean) and its standard error goes where ours goes.
//
// The wait is the event loop of the thread the ClientRun lives in; the process's own signals end
// it, nothing polls. How the program ended (its exit code, or the signal that ended it) is kept:
// the action tells a failure and counts it as a loss of the data it wrote.
#include "clientapp/exchange_file.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

namespace jpkwb {

// Patterns for the action that runs the program (filled by FormatMessage): a parameter template
// that cannot be filled, or another error while starting, with the program's file name and the
// error text; and the question asked when the program ended without writing its exchange file.
inline constexpr char16_t kClientCallFailedPattern[] = u"Błąd wywołania polecenia %s,\r\n%s";
inline constexpr char16_t kExchangeFileNotWrittenQuestion[] =
    u"Aplikacja nie zapisała pliku wymiany %s. Zaimportować jego poprzednią zawartość?";

struct ClientRunResult {
    enum class Status {
        NotStarted,  // the program could not be started; errorText says why
        Ended,       // the program started and has ended
        WaitStopped, // the program started; the wait was stopped while it still ran, and it runs on
    };
    Status status = Status::NotStarted;
    // NotStarted: the system's text of why, in Polish for the reasons a user meets ("Odmowa
    // dostępu.", "Nie można odnaleźć określonego pliku.").
    QString errorText;
    // Ended: the program's exit code, or the number of the signal that ended it when `crashed`.
    int exitCode = 0;
    bool crashed = false;
    // The exchange file when the wait ended, against its state just before the start.
    ExchangeFileChange exchangeFile = ExchangeFileChange::Missing;

    // True when the program was started and the wait is over: the import may follow.
    bool started() const { return status != Status::NotStarted; }
};

// One run of the client program. Create it, connect to finished() and call start(); finished()
// comes exactly once with the result: from the event loop when the program ends or cannot start
// (never from inside start()), or from inside stopWaiting() when that ends the wait.
// start() and stopWaiting() may be called from any thread: the object may be moved to a worker
// thread with an event loop, and the calls then run there. Delete it with deleteLater() or after
// finished(); deleting it while the program runs stops the wait without a report.
class ClientRun : public QObject {
    Q_OBJECT
public:
    ClientRun(const QString& program, const QString& paramText, const QString& exchangeFile, QObject* parent = nullptr);
    ~ClientRun() override;

    const QString& program() const { return m_program; }         // the absolute file name that runs
    const QStringList& arguments() const { return m_arguments; } // the parameter text split

    // In the thread the object lives in (or after finished() was delivered): whether the run is
    // over, and its result.
    bool isFinished() const { return m_state == State::Done; }
    const ClientRunResult& result() const { return m_result; }

public Q_SLOTS:
    // Notes the exchange file's state and starts the program. Only the first call does anything.
    void start();
    // Ends the wait at once with WaitStopped when the program is still running (the window does
    // this when it closes). The program is not stopped: it is the user's and runs on. Nothing
    // happens before start() or after finished().
    void stopWaiting();

Q_SIGNALS:
    void programStarted();
    void finished(const jpkwb::ClientRunResult& result);

private:
    enum class State { Idle, Running, Done };

    void conclude(ClientRunResult::Status status, const QString& errorText);
    void releaseProcess();

    QString m_program;
    QStringList m_arguments;
    QString m_exchangeFile;
    ExchangeFileState m_before;
    QProcess* m_process = nullptr; // no parent: see releaseProcess()
    State m_state = State::Idle;
    bool m_inStart = false;
    ClientRunResult m_result;
};

// The command-line form: starts the program and waits until it ends, in a local event loop of the
// calling thread (which needs a QCoreApplication). No stop: the tool has nothing else to do.
ClientRunResult runClientAndWait(const QString& program, const QString& paramText, const QString& exchangeFile);

// The system's text of why a program did not start, in Polish where the reason is one a user meets
// (the file is missing, may not be run, is no program); any other text as the system gave it.
QString polishStartFailure(const QString& systemText);

} // namespace jpkwb
