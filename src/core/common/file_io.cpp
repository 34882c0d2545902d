/*
 * Writes files so that the target is either left as it was or replaced whole, and reads files
 * whole, giving Polish reasons for failures. AtomicFileWriter, a write-only QIODevice, follows the
 * target's links, checks what stands there, and creates a hidden temporary file in the same
 * folder; writes are gathered into a 64 KiB buffer. On commit it flushes, syncs, closes and
 * renames the temporary file over the target, while any failure, cancel or destruction removes the
 * temporary file instead. The first failure is kept in m_failure and is reported by every later
 * call. On Unix the temporary files' names sit in fixed slots, so the handler installed by
 * RemoveTemporaryFilesOnTerminationSignals can unlink them when a termination signal ends the
 * program.
 */
#include "common/file_io.h"

#include "common/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <utility>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#endif

namespace jpkwb {

// Maps an errno value to the reason that follows the colon in a message; a value not listed, such
// as EXDEV, gives its number and the system's own text, decoded from the local 8-bit encoding.
QString FileErrorReason(int err) {
    switch (err) {
    case ENOSPC:
        return QStringLiteral("brak miejsca na dysku");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("przekroczony przydział miejsca na dysku (quota)");
#endif
    case EFBIG:
        return QStringLiteral("przekroczony największy dozwolony rozmiar pliku");
    case EACCES:
    case EPERM:
        return QStringLiteral("brak uprawnień");
    case EROFS:
        return QStringLiteral("system plików jest tylko do odczytu");
    case ENOENT:
        return QStringLiteral("folder nie istnieje");
    case ENOTDIR:
        return QStringLiteral("część ścieżki nie jest folderem");
    case EISDIR:
        return QStringLiteral("to jest folder");
    case ENAMETOOLONG:
        return QStringLiteral("zbyt długa nazwa pliku");
#ifdef ELOOP
    case ELOOP:
        return QStringLiteral("zbyt wiele dowiązań symbolicznych");
#endif
    case EIO:
        return QStringLiteral("błąd wejścia-wyjścia urządzenia");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("zbyt wiele otwartych plików");
    case ENOMEM:
        return QStringLiteral("brak pamięci");
    // EBUSY and ETXTBSY share one reason, and ETXTBSY is only compiled in where errno.h defines
    // it.
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return QStringLiteral("plik jest zajęty");
    default:
        return QStringLiteral("błąd systemowy %1 (%2)").arg(err).arg(QString::fromLocal8Bit(std::strerror(err)));
    }
}

namespace {

// Small chunks (a libxml2 save writes element by element) are gathered into writes of this size.
constexpr qsizetype kBufferSize = 64 * 1024;
// A chain of symbolic links longer than this is taken for a loop, as the system does.
constexpr int kMaxLinks = 40;

// Used for refusals before any byte is written, and for the final check at commit.
QString CannotWrite(const QString& path, const QString& reason) {
    return QStringLiteral("Nie można zapisać pliku \"%1\": %2.").arg(path, reason);
}

// Used once writing has begun: a failed write, sync, close or rename.
QString WriteFailed(const QString& path, const QString& reason) {
    return QStringLiteral("Błąd zapisu pliku \"%1\": %2.").arg(path, reason);
}

// A name for the temporary file beside the target: hidden, and short enough for any file system.
QString TempNameFor(const QString& finalPath) {
    // The name keeps at most 200 characters of the target's name plus 8 random characters, so
    // "jpk.xml" becomes, for example, ".jpk.xml.aB3x9Qz1.tmp" in the same folder, and the final
    // rename stays within one file system.
    const QFileInfo info(finalPath);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 8; ++i)
        suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return info.dir().filePath(u'.' + info.fileName().left(200) + u'.' + suffix + QStringLiteral(".tmp"));
}

// ---- the system's side ------------------------------------------------------------------------------

#ifdef Q_OS_UNIX

// The temporary files being written, where a signal handler can reach them: fixed slots of plain
// bytes and lock-free states, the only things a handler may touch.
constexpr int kTemporarySlots = 32;
struct TemporarySlot {
    // The handler only reads the path when the state is 2, which is stored after the copy is
    // complete.
    std::atomic<int> state{0}; // 0 free, 1 being filled, 2 holds the name of a file being written
    // One byte more than PATH_MAX, for the terminating NUL.
    char path[PATH_MAX + 1];
};
TemporarySlot g_temporaryFiles[kTemporarySlots];

// Claims a free slot by moving its state from 0 to 1 with a compare-exchange, so two threads never
// take the same slot, then copies the name together with the terminator that QByteArray keeps
// after its data. Returns -1 when the name is too long or all 32 slots are taken; writing still
// goes on, but a signal will not remove that file.
int RegisterTemporaryFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (native.size() > PATH_MAX)
        return -1;
    for (int i = 0; i < kTemporarySlots; ++i) {
        int expected = 0;
        if (!g_temporaryFiles[i].state.compare_exchange_strong(expected, 1))
            continue;
        std::memcpy(g_temporaryFiles[i].path, native.constData(), size_t(native.size()) + 1);
        g_temporaryFiles[i].state.store(2);
        return i;
    }
    return -1;
}

void UnregisterTemporaryFile(int slot) {
    if (slot >= 0)
        g_temporaryFiles[slot].state.store(0);
}

// Runs as a signal handler, so it touches only the atomic states and the plain path bytes, and
// calls unlink, signal and raise.
extern "C" void RemoveTemporaryFilesAndEnd(int signal) {
    for (TemporarySlot& slot : g_temporaryFiles)
        if (slot.state.load() == 2)
            ::unlink(slot.path);
    // Ended as the signal ends a program: the caller sees the signal, not an exit code.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// What stands at the target, after its symbolic links are followed.
struct Target {
    QString finalPath;
    bool exists = false;
    // Filled only when exists is true; it is the lstat of finalPath.
    struct stat st {};
};

// The kind of a file that is not a regular one, as the refusal names it.
QString KindText(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("potok FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("urządzenie znakowe");
    if (S_ISBLK(mode))
        return QStringLiteral("urządzenie blokowe");
    if (S_ISSOCK(mode))
        return QStringLiteral("gniazdo");
    return QStringLiteral("plik specjalny");
}

// Follows the links one by one (a link may point at a file that does not exist yet: it is created
// there). Throws when the chain cannot be followed.
Target InspectTarget(const QString& path) {
    Target target;
    // An absolute path is needed so that relative link targets can be resolved against the folder
    // of the link they come from.
    QString current = QFileInfo(path).absoluteFilePath();
    for (int links = 0;; ++links) {
        const QByteArray native = QFile::encodeName(current);
        struct stat st {};
        // ENOENT at any step means the chain ends at a name that does not exist yet: the writer
        // will create the file there.
        if (::lstat(native.constData(), &st) != 0) {
            if (errno == ENOENT) {
                target.finalPath = current;
                return target;
            }
            throw Error(CannotWrite(path, FileErrorReason(errno)));
        }
        if (!S_ISLNK(st.st_mode)) {
            target.finalPath = current;
            target.exists = true;
            target.st = st;
            return target;
        }
        // After 40 links the chain is refused with the system's loop reason, ELOOP.
        if (links == kMaxLinks)
            throw Error(CannotWrite(path, FileErrorReason(ELOOP)));
        QByteArray link(PATH_MAX, '\0');
        // readlink writes no terminating NUL, so the returned length is what cuts the buffer to
        // the link's text.
        const ssize_t length = ::readlink(native.constData(), link.data(), link.size());
        if (length < 0)
            throw Error(CannotWrite(path, FileErrorReason(errno)));
        link.truncate(length);
        // A relative link target is resolved against the folder of the link itself; an absolute
        // one replaces the path as it stands.
        current = QFileInfo(QFileInfo(current).dir(), QFile::decodeName(link)).absoluteFilePath();
    }
}

// Refuses a target that must not be replaced; nothing is opened.
void CheckTarget(const QString& path, const Target& target) {
    if (!target.exists)
        return;
    if (!S_ISREG(target.st.st_mode))
        throw Error(CannotWrite(path, QStringLiteral("to nie jest zwykły plik, lecz %1").arg(KindText(target.st.st_mode))));
    const QByteArray native = QFile::encodeName(target.finalPath);
    // AT_EACCESS checks with the effective user and group, the ones that the later rename and
    // chmod act as.
    if (::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) != 0) {
        if (errno == EACCES || errno == EPERM)
            throw Error(CannotWrite(path, QStringLiteral("plik jest tylko do odczytu")));
        throw Error(CannotWrite(path, FileErrorReason(errno)));
    }
    // The superuser passes every permission check; a file that nobody may write is still kept.
    if ((target.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw Error(CannotWrite(path, QStringLiteral("plik jest tylko do odczytu")));
}

// A write beyond the file size limit would end the program with SIGXFSZ; ignored, the write fails
// with EFBIG instead and the user reads why.
void LetFileSizeLimitFailWrites() {
    struct sigaction current {};
    // Only a default disposition is changed; a handler that was set elsewhere is left alone.
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
}

int CreateExclusive(const QString& tempPath, int& err) {
    // O_EXCL makes creation fail with EEXIST when anything, even a symbolic link, already has the
    // name, so no existing file is ever opened; the umask then reduces 0666.
    const int fd = ::open(QFile::encodeName(tempPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    err = fd < 0 ? errno : 0;
    return fd;
}

// The old file's owner and permissions on the new one; where the user may not give the file away,
// it stays the user's, with the same permission bits.
void TakeOverAttributes(int fd, const Target& target) {
    if (!target.exists)
        return;
    // Changing the owner is tried only when it differs, and a failure is ignored, so the copy
    // stays the user's. Masking with 07777 copies the permission, set-id and sticky bits without
    // the file type bits.
    if (target.st.st_uid != ::geteuid() || target.st.st_gid != ::getegid())
        (void)::fchown(fd, target.st.st_uid, target.st.st_gid);
    (void)::fchmod(fd, target.st.st_mode & 07777);
}

// A write may take fewer bytes than given, so the loop goes on from where it stopped. EINTR is
// retried, and a write of zero bytes is reported as EIO so that the loop cannot spin.
bool WriteAll(int fd, const char* data, qint64 size, int& err) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        if (written == 0) {
            err = EIO;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool SyncFile(int fd, int& err) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            err = errno;
            return false;
        }
    }
    return true;
}

bool CloseFile(int fd, int& err) {
    // A network file system may report a full disk only now.
    if (::close(fd) != 0 && errno != EINTR) {
        err = errno;
        return false;
    }
    return true;
}

// Whether the target turned into something that is not a regular file since it was checked.
bool BecameSpecial(const Target& target) {
    // A target that has vanished does not count. Since lstat does not follow links, a symbolic
    // link placed there since the check does count.
    struct stat st {};
    return ::lstat(QFile::encodeName(target.finalPath).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool ReplaceTarget(const QString& tempPath, const QString& finalPath, int& err) {
    // The temporary file lives in the target's folder, so rename replaces the target in one step
    // within one file system.
    if (::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(finalPath).constData()) != 0) {
        err = errno;
        return false;
    }
    // The rename itself is made durable with the folder; a failure here loses nothing already done.
    const int dir = ::open(QFile::encodeName(QFileInfo(finalPath).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

void RemoveFile(const QString& path) {
    ::unlink(QFile::encodeName(path).constData());
}

#else // Windows: the same steps through the C runtime and MoveFileEx.

struct Target {
    QString finalPath;
    bool exists = false;
};

Target InspectTarget(const QString& path) {
    const QFileInfo info(path);
    Target target;
    // Here a link is followed through QFileInfo::symLinkTarget, with no count of the links.
    target.finalPath = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    target.exists = QFileInfo::exists(target.finalPath);
    return target;
}

void CheckTarget(const QString& path, const Target& target) {
    if (!target.exists)
        return;
    const QFileInfo info(target.finalPath);
    if (info.isDir())
        throw Error(CannotWrite(path, QStringLiteral("to nie jest zwykły plik, lecz folder")));
    if (!info.isFile())
        throw Error(CannotWrite(path, QStringLiteral("to nie jest zwykły plik")));
    if (!info.isWritable())
        throw Error(CannotWrite(path, QStringLiteral("plik jest tylko do odczytu")));
}

void LetFileSizeLimitFailWrites() {}

int CreateExclusive(const QString& tempPath, int& err) {
    int fd = -1;
    // _SH_DENYRW keeps other processes from opening the temporary file while it is written,
    // _O_BINARY stops newline translation, and _O_NOINHERIT keeps child processes from inheriting
    // the descriptor. _wsopen_s returns an errno value.
    err = _wsopen_s(&fd, reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(tempPath).utf16()),
                    _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYRW, _S_IREAD | _S_IWRITE);
    return err == 0 ? fd : -1;
}

void TakeOverAttributes(int, const Target&) {}

bool WriteAll(int fd, const char* data, qint64 size, int& err) {
    while (size > 0) {
        // _write takes an unsigned count and returns an int, so the data goes in pieces of at most
        // 1 GiB (2^30 bytes), whose count always fits the result.
        const unsigned chunk = unsigned(qMin<qint64>(size, 1 << 30));
        const int written = _write(fd, data, chunk);
        if (written <= 0) {
            err = written < 0 ? errno : EIO;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool SyncFile(int fd, int& err) {
    if (_commit(fd) != 0) {
        err = errno;
        return false;
    }
    return true;
}

bool CloseFile(int fd, int& err) {
    if (_close(fd) != 0) {
        err = errno;
        return false;
    }
    return true;
}

bool BecameSpecial(const Target& target) {
    const QFileInfo info(target.finalPath);
    return info.exists() && !info.isFile();
}

bool ReplaceTarget(const QString& tempPath, const QString& finalPath, int& err) {
    if (!MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(tempPath).utf16()),
                     reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(finalPath).utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Only access denied is told apart; every other system error is reported as EIO.
        err = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
        return false;
    }
    return true;
}

void RemoveFile(const QString& path) {
    QFile::remove(path);
}

// No slots exist on Windows; -1 means "no slot", which UnregisterTemporaryFile ignores.
int RegisterTemporaryFile(const QString&) {
    return -1;
}

void UnregisterTemporaryFile(int) {}

#endif

} // namespace

// ---- reading ------------------------------------------------------------------------------------------

QString NotReadableFileReason(const QString& path) {
    // An empty result means the file can be read. QFileInfo::exists follows links, so a link to
    // nothing is not found yet is still a link, and it gets its own reason.
    const QFileInfo info(path);
    if (!info.exists()) {
        if (info.isSymLink())
            return QStringLiteral("dowiązanie symboliczne wskazuje nieistniejący plik");
        return QStringLiteral("plik nie istnieje");
    }
#ifdef Q_OS_UNIX
    struct stat st {};
    // stat follows links, so the kind named is that of the file the link points to.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return QStringLiteral("to %1, nie plik").arg(KindText(st.st_mode));
#else
    if (info.isDir())
        return QStringLiteral("to folder, nie plik");
    if (!info.isFile())
        return QStringLiteral("to nie jest zwykły plik");
#endif
    if (!info.isReadable())
        return QStringLiteral("brak uprawnień do odczytu");
    return QString();
}

QByteArray ReadWholeFile(const QString& path) {
    if (const QString reason = NotReadableFileReason(path); !reason.isEmpty())
        throw Error(QStringLiteral("Nie można otworzyć pliku \"%1\": %2").arg(path, reason));
    QFile file(path);
    // Opening can still fail after the check passed, for example when the file is changed in
    // between; Qt's errorString then gives the reason.
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Nie można otworzyć pliku \"%1\": %2").arg(path, file.errorString()));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Błąd odczytu pliku \"%1\": %2").arg(path, file.errorString()));
    return data;
}

// ---- the atomic writer --------------------------------------------------------------------------------

AtomicFileWriter::AtomicFileWriter(const QString& path) : m_path(path) {}

// A writer that is destroyed without commit leaves the target untouched and removes its temporary
// file.
AtomicFileWriter::~AtomicFileWriter() {
    cancel();
}

// Calling this again on an open writer does nothing. The target is checked before anything is
// created, so a refusal leaves nothing behind in the folder.
void AtomicFileWriter::open() {
    if (isOpen())
        return;
    if (m_path.isEmpty())
        throw Error(CannotWrite(m_path, QStringLiteral("brak nazwy pliku")));
    const Target target = InspectTarget(m_path);
    CheckTarget(m_path, target);
    LetFileSizeLimitFailWrites();

    int err = 0;
    QString tempPath;
    int fd = -1;
    // Only EEXIST, another file already having the random name, leads to a new name, up to 100
    // tries; any other error stops at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempPath = TempNameFor(target.finalPath);
        fd = CreateExclusive(tempPath, err);
        if (fd < 0 && err != EEXIST)
            break;
    }
    if (fd < 0) {
        const QString folder = QDir::toNativeSeparators(QFileInfo(target.finalPath).absolutePath());
        if (err == EACCES || err == EPERM)
            throw Error(CannotWrite(m_path, QStringLiteral("brak uprawnień do zapisu w folderze \"%1\"").arg(folder)));
        if (err == ENOENT)
            throw Error(CannotWrite(m_path, QStringLiteral("folder \"%1\" nie istnieje").arg(folder)));
        throw Error(CannotWrite(m_path, FileErrorReason(err)));
    }
    TakeOverAttributes(fd, target);

    m_finalPath = target.finalPath;
    m_tempPath = tempPath;
    // Registered only once the file exists and its attributes are set; a result of -1 is kept and
    // later ignored.
    m_tempSlot = RegisterTemporaryFile(tempPath);
    m_fd = fd;
    m_failure.clear();
    m_buffer.clear();
    m_buffer.reserve(kBufferSize);
    // Unbuffered makes QIODevice pass each write straight to writeData, which gathers the bytes
    // itself.
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// The QIODevice form of opening, for code that writes through QIODevice: only a fresh write is
// accepted, and an Error becomes the errorString with false.
bool AtomicFileWriter::open(OpenMode mode) {
    if ((mode & QIODevice::ReadOnly) || !(mode & QIODevice::WriteOnly) || (mode & QIODevice::Append)) {
        setErrorString(CannotWrite(m_path, QStringLiteral("plik można tylko zapisać od nowa")));
        return false;
    }
    try {
        open();
        return true;
    } catch (const Error& e) {
        setErrorString(e.message());
        return false;
    }
}

// The throwing form of write: it reports the kept failure when there is one, else the device's
// errorString.
void AtomicFileWriter::writeChunk(QByteArrayView bytes) {
    if (!isOpen())
        throw Error(m_failure.isEmpty() ? CannotWrite(m_path, QStringLiteral("plik nie jest otwarty")) : m_failure);
    if (write(bytes.data(), bytes.size()) != bytes.size())
        throw Error(m_failure.isEmpty() ? WriteFailed(m_path, errorString()) : m_failure);
}

qint64 AtomicFileWriter::readData(char*, qint64) {
    return -1;
}

// Example: with 60,000 bytes buffered, a write of 10,000 makes 70,000 > 65,536, so the buffer is
// written out and the 10,000 bytes are then buffered. A write of 100,000 goes straight to the file
// after the flush. Once a failure is kept, every later write returns -1.
qint64 AtomicFileWriter::writeData(const char* data, qint64 size) {
    if (m_fd < 0 || !m_failure.isEmpty())
        return -1;
    if (m_buffer.size() + size > kBufferSize) {
        if (!flushBuffer())
            return -1;
        if (size >= kBufferSize) {
            int err = 0;
            if (!WriteAll(m_fd, data, size, err)) {
                fail(WriteFailed(m_path, FileErrorReason(err)));
                return -1;
            }
            return size;
        }
    }
    m_buffer.append(data, size);
    return size;
}

bool AtomicFileWriter::flushBuffer() {
    if (m_buffer.isEmpty())
        return true;
    int err = 0;
    const bool ok = WriteAll(m_fd, m_buffer.constData(), m_buffer.size(), err);
    // The buffer is cleared even after a failed write, since nothing more will be written once a
    // failure is kept.
    m_buffer.clear();
    if (!ok)
        fail(WriteFailed(m_path, FileErrorReason(err)));
    return ok;
}

// Only the first message is kept, so a later error caused by it cannot hide the cause; errorString
// always shows that first message.
void AtomicFileWriter::fail(const QString& message) {
    if (m_failure.isEmpty())
        m_failure = message;
    setErrorString(m_failure);
}

// The steps go in this order: flush, fsync, close, check that the target is still a regular file,
// then rename. The descriptor is closed in every case, and m_fd is cleared first so that cancel
// cannot close it twice.
void AtomicFileWriter::commit() {
    if (!isOpen() || m_fd < 0)
        throw Error(m_failure.isEmpty() ? CannotWrite(m_path, QStringLiteral("plik nie jest otwarty")) : m_failure);
    int err = 0;
    // When the flush fails it has already kept its failure, so the sync is skipped.
    if (m_failure.isEmpty() && flushBuffer() && !SyncFile(m_fd, err))
        fail(WriteFailed(m_path, FileErrorReason(err)));
    const int fd = m_fd;
    m_fd = -1;
    if (!CloseFile(fd, err))
        fail(WriteFailed(m_path, FileErrorReason(err)));
    if (m_failure.isEmpty() && BecameSpecial({m_finalPath}))
        fail(CannotWrite(m_path, QStringLiteral("to nie jest już zwykły plik")));
    if (m_failure.isEmpty() && !ReplaceTarget(m_tempPath, m_finalPath, err))
        fail(WriteFailed(m_path, FileErrorReason(err)));
    if (!m_failure.isEmpty()) {
        const QString failure = m_failure;
        // cancel closes the device and removes the temporary file, so a failed commit leaves the
        // target as it was.
        cancel();
        m_failure = failure;
        throw Error(failure);
    }
    // The temporary file is now the target; clearing its path keeps a later cancel, for example
    // from the destructor, from removing a file by that name.
    m_tempPath.clear();
    // The slot is released only after the rename, so until then a signal would still remove the
    // temporary file.
    UnregisterTemporaryFile(std::exchange(m_tempSlot, -1));
    QIODevice::close();
}

// Each step is guarded, so this can run at any point, any number of times, without throwing.
void AtomicFileWriter::cancel() noexcept {
    if (m_fd >= 0) {
        int err = 0;
        CloseFile(m_fd, err);
        m_fd = -1;
    }
    if (!m_tempPath.isEmpty()) {
        RemoveFile(m_tempPath);
        m_tempPath.clear();
    }
    UnregisterTemporaryFile(std::exchange(m_tempSlot, -1));
    m_buffer.clear();
    if (isOpen())
        QIODevice::close();
}

// Closing without commit discards what was written: the target is replaced only by commit.
void AtomicFileWriter::close() {
    cancel();
}

// When the write or the commit throws, the destructor cancels and the target stays as it was.
void WriteFileAtomically(const QString& path, const QByteArray& data) {
    AtomicFileWriter writer(path);
    writer.open();
    writer.writeChunk(data);
    writer.commit();
}

void RemoveTemporaryFilesOnTerminationSignals() {
#ifdef Q_OS_UNIX
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        // Only signals that still have their default disposition get the handler; handlers set by
        // the program or a library stay in place.
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = &RemoveTemporaryFilesAndEnd;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
#endif
}

QString ProgramDir() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object, the folder of /proc/self/exe is used; canonicalPath is empty
    // where that link does not exist.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace jpkwb
