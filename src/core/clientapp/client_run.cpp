#include "clientapp/client_run.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <utility>

namespace jpkwb {

namespace {

// The C library's English texts, for a process whose messages are in another language than ours.
const char* EnglishReason(int error) {
    switch (error) {
    case ENOENT:
        return "No such file or directory";
    case EACCES:
        return "Permission denied";
    case EPERM:
        return "Operation not permitted";
    case ENOEXEC:
        return "Exec format error";
    case ENOTDIR:
        return "Not a directory";
    case EISDIR:
        return "Is a directory";
    case ELOOP:
        return "Too many levels of symbolic links";
    case ENAMETOOLONG:
        return "File name too long";
    case ENOMEM:
        return "Cannot allocate memory";
    case E2BIG:
        return "Argument list too long";
    case ETXTBSY:
        return "Text file busy";
    case EMFILE:
        return "Too many open files";
    case ENFILE:
        return "Too many open files in system";
    case EAGAIN:
        return "Resource temporarily unavailable";
    default:
        return "";
    }
}

// QProcess puts its own note before the system's text ("execvp: Permission denied" here, "Process
// failed to start: ..." elsewhere); the user gets the system's text alone, in Polish.
QString SystemErrorText(const QString& processError) {
    const qsizetype colon = processError.lastIndexOf(QStringLiteral(": "));
    if (colon < 0)
        return polishStartFailure(processError);
    const QString text = processError.mid(colon + 2).trimmed();
    return polishStartFailure(text.isEmpty() ? processError : text);
}

} // namespace

QString polishStartFailure(const QString& systemText) {
    struct Reason {
        int error;
        const char* text;
    };
    static const Reason kReasons[] = {
        {ENOENT, "Nie można odnaleźć określonego pliku."},
        {EACCES, "Odmowa dostępu."},
        {EPERM, "Odmowa dostępu."},
        {ENOEXEC, "Plik nie jest aplikacją, którą system potrafi uruchomić."},
        {ENOTDIR, "Część ścieżki nie jest folderem."},
        {EISDIR, "Podana ścieżka jest folderem."},
        {ELOOP, "Zbyt wiele poziomów dowiązań symbolicznych."},
        {ENAMETOOLONG, "Nazwa pliku jest za długa."},
        {ENOMEM, "Za mało pamięci, by uruchomić aplikację."},
        {E2BIG, "Lista parametrów jest za długa."},
        {ETXTBSY, "Plik aplikacji jest właśnie zapisywany."},
        {EMFILE, "Zbyt wiele otwartych plików."},
        {ENFILE, "Zbyt wiele otwartych plików."},
        {EAGAIN, "Zasób jest chwilowo niedostępny."},
    };
    const QString text = systemText.trimmed();
    if (text.isEmpty())
        return systemText;
    for (const Reason& reason : kReasons) {
        // The system words its reasons in the language it runs in; English is the usual one.
        const QString local = QString::fromLocal8Bit(std::strerror(reason.error));
        if (text.compare(local, Qt::CaseInsensitive) == 0 ||
            text.compare(QString::fromLatin1(EnglishReason(reason.error)), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(reason.text);
    }
    return systemText;
}

ClientRun::ClientRun(const QString& program, const QString& paramText, const QString& exchangeFile, QObject* parent)
    : QObject(parent), m_program(program.isEmpty() ? QString() : QFileInfo(program).absoluteFilePath()),
      m_arguments(QProcess::splitCommand(paramText)), m_exchangeFile(exchangeFile) {}

ClientRun::~ClientRun() {
    releaseProcess();
}

void ClientRun::start() {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &ClientRun::start, Qt::QueuedConnection);
        return;
    }
    if (m_state != State::Idle)
        return;
    m_state = State::Running;
    m_before = ExchangeFileState::of(m_exchangeFile);

    m_process = new QProcess;
    m_process->setProgram(m_program);
    m_process->setArguments(m_arguments);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_process, &QProcess::started, this, &ClientRun::programStarted);
    // A program that crashes reports Crashed and then finished(): it has ended all the same. Its
    // exit code is then the number of the signal that ended it.
    connect(m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        m_result.exitCode = exitCode;
        m_result.crashed = status == QProcess::CrashExit;
        conclude(ClientRunResult::Status::Ended, {});
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            conclude(ClientRunResult::Status::NotStarted, SystemErrorText(m_process->errorString()));
    });

    // Some platforms report a failed start from inside start(); finished() still waits for the loop.
    m_inStart = true;
    m_process->start();
    m_inStart = false;
}

void ClientRun::stopWaiting() {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &ClientRun::stopWaiting, Qt::QueuedConnection);
        return;
    }
    conclude(ClientRunResult::Status::WaitStopped, {});
}

void ClientRun::conclude(ClientRunResult::Status status, const QString& errorText) {
    if (m_state != State::Running)
        return;
    m_state = State::Done;
    m_result.status = status;
    m_result.errorText = errorText;
    m_result.exchangeFile = compareExchangeFile(m_before, ExchangeFileState::of(m_exchangeFile));
    releaseProcess();
    if (m_inStart)
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT finished(m_result); }, Qt::QueuedConnection);
    else
        Q_EMIT finished(m_result);
}

namespace {

// Processes let go by releaseProcess() while their program still runs. Held here until the program
// ends, so that they stay owned (and a leak checker sees them owned) if this program ends first.
QList<QProcess*>& ReleasedProcesses() {
    static auto* released = new QList<QProcess*>; // never destroyed: see above
    return *released;
}

} // namespace

// QProcess ends its program when it is destroyed. A program that still runs is the user's and
// must run on, so its QProcess is let go instead and deletes itself once the program ends; if this
// program ends first, the QProcess is never destroyed and the client is left alone.
void ClientRun::releaseProcess() {
    QProcess* process = std::exchange(m_process, nullptr);
    if (!process)
        return;
    process->disconnect(this);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    ReleasedProcesses().append(process);
    const auto forget = [process] {
        ReleasedProcesses().removeOne(process);
        process->deleteLater();
    };
    connect(process, &QProcess::finished, process, forget);
    connect(process, &QProcess::errorOccurred, process, [forget](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            forget();
    });
}

ClientRunResult runClientAndWait(const QString& program, const QString& paramText, const QString& exchangeFile) {
    ClientRun run(program, paramText, exchangeFile);
    QEventLoop loop;
    QObject::connect(&run, &ClientRun::finished, &loop, &QEventLoop::quit);
    run.start();
    if (!run.isFinished())
        loop.exec();
    return run.result();
}

} // namespace jpkwb
