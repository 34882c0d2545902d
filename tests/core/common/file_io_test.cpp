/*
 * Tests the writing of files by replacement: WriteFileAtomically for a whole buffer, and
 * AtomicFileWriter for chunks or for use as a QIODevice. Each test works inside the QTemporaryDir
 * held by the FileIo fixture. It checks results through lstat, the sorted folder listing and the
 * bytes read back, so a replaced file shows as a new inode and a leftover temporary file shows as
 * an extra entry. Refusals are caught through ErrorOf and compared as whole messages built by
 * Refusal. Tests that change the umask, the file size limit or the SIGXFSZ handler, or that mount
 * a tmpfs, put these back before their EXPECT checks.
 */
#include "common/error.h"
#include "common/file_io.h"

#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace jpkwb;

namespace {

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // The placeholder on a failed open keeps a comparison failing with a readable value, rather
    // than an empty array that could equal an expected empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<nie można odczytać>");
}

// ASSERT_* in a void helper only returns from the helper: the failure is recorded, but the calling
// test goes on.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// lstat rather than stat describes a symbolic link itself, not its target. On failure the
// zero-initialised struct comes back, with st_ino and st_mode both 0.
struct stat LStat(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// Every name in the folder, hidden ones included: a temporary file left behind shows here.
QStringList Entries(const QString& folder) {
    // Sorted by name, so whole listings can be compared with EXPECT_EQ whatever order the
    // directory yields.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The message of the jpkwb::Error that `write` throws, or a note that it threw none.
QString ErrorOf(const std::function<void()>& write) {
    try {
        write();
    } catch (const Error& e) {
        return e.message();
    }
    // Any other exception type is not caught here; it leaves the lambda and gtest reports it as a
    // failure.
    return QStringLiteral("<brak błędu>");
}

// The reason is appended after a colon and ended with a full stop; an empty path gives empty
// quotes, as the missing-name case expects.
QString Refusal(const QString& path, const char* reason) {
    return QStringLiteral("Nie można zapisać pliku \"%1\": %2.").arg(path, QString::fromUtf8(reason));
}

class FileIo : public testing::Test {
protected:
    // Every name lives inside the temporary folder, which is removed with everything in it when
    // the fixture is destroyed.
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(FileIo, ATargetThatIsNotARegularFileIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* name;
        const char* kind;
        std::function<bool(const QByteArray&)> make; // false: cannot be made here
    };
    // Returns a maker for a device node with mode 0666. mknod of a character or block device needs
    // root, so these makers are added only when root is true.
    auto node = [](mode_t type, unsigned major, unsigned minor) {
        return [=](const QByteArray& p) { return ::mknod(p.constData(), type | 0666, makedev(major, minor)) == 0; };
    };
    const bool root = ::geteuid() == 0;
    std::vector<Case> cases = {
        {"kolejka", "potok FIFO", [](const QByteArray& p) { return ::mkfifo(p.constData(), 0666) == 0; }},
        {"katalog", "folder", [](const QByteArray& p) { return ::mkdir(p.constData(), 0777) == 0; }},
        {"gniazdo", "gniazdo",
         [](const QByteArray& p) {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // sun_path must also hold the terminating zero, which the zeroed address supplies. A
             // temporary path too long for it makes the case a skip, not a bind to a cut-off name.
             if (size_t(p.size()) >= sizeof address.sun_path)
                 return false;
             std::memcpy(address.sun_path, p.constData(), size_t(p.size()));
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             // The socket file stays in the folder after close; only the bound name is needed, not
             // a listening socket.
             const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);
             return bound;
         }},
    };
    if (root) { // like /dev/null and /dev/full, made here so that the machine's own are never at risk
        cases.push_back({"null", "urządzenie znakowe", node(S_IFCHR, 1, 3)});
        cases.push_back({"full", "urządzenie znakowe", node(S_IFCHR, 1, 7)});
        cases.push_back({"loop", "urządzenie blokowe", node(S_IFBLK, 7, 200)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QString::fromLatin1(c.name));
        // A maker that fails turns the case into a printed skip, not a test failure.
        if (!c.make(QFile::encodeName(target))) {
            std::printf("(pominięto %s: nie można go tu utworzyć)\n", c.name);
            continue;
        }
        // Taken before any write attempt, so the node can be compared field by field afterwards.
        const struct stat before = LStat(target);
        // A FIFO with a reader: a writer that opened it would not block, and what it wrote would show.
        const int reader = c.kind == std::string_view("potok FIFO")
                               ? ::open(QFile::encodeName(target).constData(), O_RDONLY | O_NONBLOCK)
                               : -1;
        // Listed after the reader opened and before the writes, so only a file left by a refused
        // write could differ later.
        const QStringList entries = Entries(dir.path());

        // The kind is named in the reason: for the FIFO case the reason is the fixed prefix
        // followed by "potok FIFO".
        EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(target, "[Form_ImportJPKVAT]\r\n"); }),
                  Refusal(target, (std::string("to nie jest zwykły plik, lecz ") + c.kind).c_str()));
        // Through a symbolic link the same.
        const QString link = target + QStringLiteral(".lnk");
        ASSERT_TRUE(QFile::link(target, link));
        EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(link, "x"); }),
                  Refusal(link, (std::string("to nie jest zwykły plik, lecz ") + c.kind).c_str()));
        // And the QIODevice form says so without throwing.
        AtomicFileWriter device(target);
        // The device form reports the same refusal through open returning false and errorString,
        // with no exception.
        EXPECT_FALSE(device.open(QIODevice::WriteOnly));
        EXPECT_EQ(device.errorString(), Refusal(target, (std::string("to nie jest zwykły plik, lecz ") + c.kind).c_str()));

        const struct stat after = LStat(target);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        EXPECT_EQ(after.st_ino, before.st_ino);
        // The link was made after entries was taken, so it is removed before the listings are
        // compared.
        QFile::remove(link);
        EXPECT_EQ(Entries(dir.path()), entries);
        if (reader >= 0) {
            char byte;
            // With no writer and nothing buffered, a non-blocking read on the FIFO returns 0; a
            // returned byte would mean the writer opened the pipe and wrote to it.
            EXPECT_EQ(::read(reader, &byte, 1), 0) << "the FIFO was written to";
            ::close(reader);
        }
    }
}

TEST_F(FileIo, AFileThatMayNotBeWrittenIsRefusedNotReplaced) {
    const QString target = path(QStringLiteral("tylko_do_odczytu.ini"));
    WriteBytes(target, "stare");
    // Only the file is read-only; its folder stays writable, so a replacement through a new file
    // would still be possible there.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    const ino_t inode = LStat(target).st_ino;
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(target, "nowe"); }), Refusal(target, "plik jest tylko do odczytu"));
    EXPECT_EQ(ReadBytes(target), QByteArray("stare"));
    EXPECT_EQ(LStat(target).st_mode & 07777, 0444u);
    // The same inode shows the file was neither replaced (a replacement gets a new inode, as the
    // permissions test shows) nor written over.
    EXPECT_EQ(LStat(target).st_ino, inode);
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("tylko_do_odczytu.ini")});
}

TEST_F(FileIo, AMissingFolderIsNamed) {
    const QString target = path(QStringLiteral("brak/plik.xml"));
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(target, "x"); }),
              QStringLiteral("Nie można zapisać pliku \"%1\": folder \"%2\" nie istnieje.").arg(target, path("brak")));
    // An empty path has its own reason; Refusal puts empty quotes where the name would be.
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(QString(), "x"); }), Refusal(QString(), "brak nazwy pliku"));
}

TEST_F(FileIo, AReplacedFileKeepsItsPermissions) {
    for (mode_t mode : {0600u, 0640u, 0664u, 0755u, 0604u, 0620u}) {
        SCOPED_TRACE(mode);
        // The mode in octal keeps each case's file apart, e.g. 0640 gives "plik_640".
        const QString target = path(QStringLiteral("plik_%1").arg(mode, 0, 8));
        WriteBytes(target, "stare");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), mode), 0);
        const ino_t inode = LStat(target).st_ino;
        WriteFileAtomically(target, "nowe");
        EXPECT_EQ(ReadBytes(target), QByteArray("nowe"));
        // The old mode is carried to the replacement, including 0604 and 0620, which are not what
        // 0666 less a usual umask would give.
        EXPECT_EQ(LStat(target).st_mode & 07777, mode);
        EXPECT_NE(LStat(target).st_ino, inode); // replaced, not written over
    }
    // A new file gets what the user's umask leaves of rw-rw-rw-.
    const mode_t mask = ::umask(0022);
    ::umask(mask);
    const QString fresh = path(QStringLiteral("nowy.ini"));
    WriteFileAtomically(fresh, "x");
    // For example, a mask of 0022 leaves 0666 & ~0022 = 0644.
    EXPECT_EQ(LStat(fresh).st_mode & 07777, 0666u & ~mask);
}

TEST_F(FileIo, WritingThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("dane/konfiguracja")));
    const QString real = path(QStringLiteral("dane/konfiguracja/ustawienia.ini"));
    WriteBytes(real, "stare");
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    // A relative link, and a link to that link.
    const QString link = path(QStringLiteral("dane/ustawienia.ini"));
    // A relative link target resolves from the link's own folder "dane", so this points to
    // dane/konfiguracja/ustawienia.ini.
    ASSERT_EQ(::symlink("konfiguracja/ustawienia.ini", QFile::encodeName(link).constData()), 0);
    const QString outer = path(QStringLiteral("ustawienia.ini"));
    ASSERT_EQ(::symlink("dane/ustawienia.ini", QFile::encodeName(outer).constData()), 0);

    // While the file is written, the temporary file lies beside the target, not beside the link.
    AtomicFileWriter writer(outer);
    writer.open();
    writer.writeChunk("nowe ");
    // Two entries, the real file and the temporary one: the temporary file sits in the final
    // target's folder, so the rename stays within one filesystem.
    EXPECT_EQ(Entries(path("dane/konfiguracja")).size(), 2);
    // The top folder holds only the subfolder and the outer link, so no temporary file was put
    // next to the link that was written through.
    EXPECT_EQ(Entries(dir.path()), QStringList({QStringLiteral("dane"), QStringLiteral("ustawienia.ini")}));
    writer.writeChunk("dane");
    writer.commit();

    // Each link still points one step to where it did, so neither link was turned into a regular
    // file.
    EXPECT_EQ(QFile::symLinkTarget(outer), link);
    EXPECT_EQ(QFile::symLinkTarget(link), real);
    EXPECT_EQ(ReadBytes(real), QByteArray("nowe dane"));
    EXPECT_EQ(LStat(real).st_mode & 07777, 0640u);
    // After commit only the target is left; the temporary file has become it.
    EXPECT_EQ(Entries(path("dane/konfiguracja")), QStringList{QStringLiteral("ustawienia.ini")});

    // A link whose target does not exist yet: the target is created, the link stays.
    const QString dangling = path(QStringLiteral("nowy.lnk"));
    // The link target is relative to the top folder and does not exist yet; "dane" does.
    ASSERT_EQ(::symlink("dane/nowy.ini", QFile::encodeName(dangling).constData()), 0);
    WriteFileAtomically(dangling, "x");
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(ReadBytes(path("dane/nowy.ini")), QByteArray("x"));

    // A loop of links is refused.
    const QString loop = path(QStringLiteral("petla"));
    // A link that points to itself never resolves; the reason expected is the one for too many
    // symbolic links.
    ASSERT_EQ(::symlink("petla", QFile::encodeName(loop).constData()), 0);
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(loop, "x"); }), Refusal(loop, "zbyt wiele dowiązań symbolicznych"));
}

TEST_F(FileIo, ChunksAreWrittenInOrderAndOnlyCommitPutsThemInPlace) {
    const QString target = path(QStringLiteral("JPK_WB.xml"));
    WriteBytes(target, "stary plik");
    QByteArray expected;
    {
        AtomicFileWriter writer(target);
        writer.open();
        // Small chunks and ones larger than the writer's buffer, mixed.
        for (int i = 0; i < 20000; ++i) {
            // i % 997 == 0 picks i = 0, 997, …, 19940: 21 large chunks of 102400 + i bytes. For
            // example, i = 997 gives 103397 bytes of 'j', since 997 % 26 = 9. Every other i writes
            // a short numbered row.
            const QByteArray chunk = i % 997 == 0 ? QByteArray(100 * 1024 + i, char('a' + i % 26))
                                                  : QByteArray::number(i) + QByteArrayLiteral("<Wiersz/>\n");
            writer.writeChunk(chunk);
            expected += chunk;
        }
        // In the middle of the write the target still holds its old content.
        EXPECT_EQ(ReadBytes(target), QByteArray("stary plik"));
        writer.commit();
        // commit also closes the writer.
        EXPECT_FALSE(writer.isOpen());
    }
    EXPECT_EQ(ReadBytes(target), expected);

    // The QIODevice form, as a download writes it.
    AtomicFileWriter device(target);
    // Used through its QIODevice base, as code that only knows a QIODevice would use it; write
    // returns the 7 bytes of "pobrany".
    QIODevice& sink = device;
    ASSERT_TRUE(sink.open(QIODevice::WriteOnly));
    EXPECT_EQ(sink.write("pobrany"), 7);
    device.commit();
    EXPECT_EQ(ReadBytes(target), QByteArray("pobrany"));
    // Only the target remains, so neither writer left a temporary file behind.
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("JPK_WB.xml")});
}

TEST_F(FileIo, ACancelledWriteLeavesTheOldFileAndNoTemporaryFile) {
    const QString target = path(QStringLiteral("ustawienia.ini"));
    WriteBytes(target, "stare");
    {
        AtomicFileWriter cancelled(target);
        cancelled.open();
        cancelled.writeChunk(QByteArray(200 * 1024, 'x'));
        // The temporary file exists beside the target while the write is open.
        EXPECT_EQ(Entries(dir.path()).size(), 2);
        cancelled.cancel();
        // cancel removes the temporary file at once, without waiting for the writer to be
        // destroyed.
        EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("ustawienia.ini")});
        // A commit after cancel is an error.
        EXPECT_THROW(cancelled.commit(), Error);

        AtomicFileWriter dropped(target); // destroyed before commit
        dropped.open();
        dropped.writeChunk("nowe");
    }
    // Destroying the uncommitted writer left the old content in place, and its temporary file is
    // gone too.
    EXPECT_EQ(ReadBytes(target), QByteArray("stare"));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("ustawienia.ini")});
}

// The file size limit stands in for a full disk: it works for every user, root included. The
// signal it raises is left at its default here, which would end the test program: the writer
// itself must turn it into an error.
TEST_F(FileIo, AFileSizeLimitIsReportedAndTheOldFileStaysWhole) {
    const QString target = path(QStringLiteral("JPK_stary.xml"));
    WriteBytes(target, "stary plik");
    struct rlimit saved {};
    // The saved limits are put back after both writes. Only the soft limit is lowered, which needs
    // no privilege.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The old handler is kept to restore after the writes.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_DFL);
    struct rlimit small = saved;
    // The limit is 100 KiB, below both the 300 KiB whole write and the streamed 30000 × 19 =
    // 570000 bytes of rows.
    small.rlim_cur = 100 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString whole = ErrorOf([&] { WriteFileAtomically(target, QByteArray(300 * 1024, 'x')); });
    const QString streamed = ErrorOf([&] {
        AtomicFileWriter writer(target);
        writer.open();
        for (int i = 0; i < 30000; ++i)
            writer.writeChunk("<Wiersz>1</Wiersz>\n");
        writer.commit();
    });
    // Both limit and handler are restored before any EXPECT, so later tests run with the original
    // values.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    const QString message =
        QStringLiteral("Błąd zapisu pliku \"%1\": przekroczony największy dozwolony rozmiar pliku.").arg(target);
    EXPECT_EQ(whole, message);
    EXPECT_EQ(streamed, message);
    EXPECT_EQ(ReadBytes(target), QByteArray("stary plik"));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("JPK_stary.xml")});
}

// A really full disk: a small tmpfs, where the superuser may mount one; skipped elsewhere.
TEST_F(FileIo, AFullDiskIsReportedAndTheOldFileStaysWhole) {
    const QString mountPoint = path(QStringLiteral("maly_dysk"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    // Mounting needs root; a non-root run, or a mount that is refused, skips the test.
    if (::geteuid() != 0 ||
        ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k,mode=0777") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString target = QDir(mountPoint).filePath(QStringLiteral("ustawienia.ini"));
    WriteBytes(target, "stare");
    const QString message = ErrorOf([&] { WriteFileAtomically(target, QByteArray(256 * 1024, 'x')); });
    // The content and the listing are taken before unmounting. MNT_DETACH then removes the mount
    // even while something still uses it.
    const QByteArray kept = ReadBytes(target);
    const QStringList entries = Entries(mountPoint);
    ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    EXPECT_EQ(message, QStringLiteral("Błąd zapisu pliku \"%1\": brak miejsca na dysku.").arg(target));
    EXPECT_EQ(kept, QByteArray("stare"));
    EXPECT_EQ(entries, QStringList{QStringLiteral("ustawienia.ini")});
}

TEST(FileErrorReason, NamesTheCausesAUserCanMend) {
    struct Case {
        int error;
        const char* text;
    } cases[] = {
        {ENOSPC, "brak miejsca na dysku"},
        {EDQUOT, "przekroczony przydział miejsca na dysku (quota)"},
        {EFBIG, "przekroczony największy dozwolony rozmiar pliku"},
        {EACCES, "brak uprawnień"},
        {EROFS, "system plików jest tylko do odczytu"},
        {EIO, "błąd wejścia-wyjścia urządzenia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each errno that a user can act on has its own fixed text.
        EXPECT_EQ(FileErrorReason(c.error), QString::fromUtf8(c.text));
    }
    // EPROTO stands for a code with no text of its own: only the prefix with its number and an
    // opening parenthesis is checked.
    EXPECT_TRUE(FileErrorReason(EPROTO).startsWith(QStringLiteral("błąd systemowy %1 (").arg(EPROTO)));
}

} // namespace
