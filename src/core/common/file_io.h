#pragma once
// Whole-file reading and atomic writing. Every file the program writes is written to a temporary
// file beside its target and renamed into place, so that a failed or cancelled write never leaves
// a half-written file where the old one was.
#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

namespace jpkwb {

// Why `path` cannot be read as a file, in Polish, naming what stands there instead ("nie istnieje",
// "to folder, nie plik", "to potok FIFO, nie plik", "to urządzenie znakowe, nie plik", ...); empty
// for a regular file that may be read. Nothing is opened: opening a FIFO would wait for a writer.
QString NotReadableFileReason(const QString& path);

// Throws jpkwb::Error with a readable message when the file cannot be read (also when it is no
// regular file, which is never opened).
QByteArray ReadWholeFile(const QString& path);

// Writes one file atomically, chunk by chunk: open() checks the target and creates the temporary
// file, the chunks go there, commit() puts the file in place; cancel() (or destroying the writer
// before commit) removes the temporary file and leaves the old file as it was.
//
// Rules for the target:
//   - a symbolic link is followed: its final target is replaced and the link itself stays;
//   - something that is not a regular file (a folder, a FIFO, a device, a socket) is refused and
//     not even opened, since opening a FIFO for writing would block;
//   - a regular file that the user may not write is refused rather than replaced (a file without
//     any write permission counts so for the superuser as well);
//   - the new file gets the old one's permissions (and its owner, where the user may set it);
//   - a full disk, an exceeded quota and the file size limit are named in the message.
// Every failure is a jpkwb::Error carrying the Polish message that names the file as given.
//
// It is also a write-only, sequential QIODevice, so that a download or a libxml2 save can write
// into it: a failed write returns -1 with the Polish message as errorString().
class AtomicFileWriter : public QIODevice {
public:
    explicit AtomicFileWriter(const QString& path);
    ~AtomicFileWriter() override; // cancels a write that was not committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // The target as given.
    const QString& fileName() const { return m_path; }

    // Checks the target and creates the temporary file; throws jpkwb::Error (nothing touched then).
    void open();
    // The QIODevice form (WriteOnly only): false, with errorString() set, where open() would throw.
    bool open(OpenMode mode) override;

    // Appends bytes; throws jpkwb::Error when they cannot be written (see also QIODevice::write).
    void writeChunk(QByteArrayView bytes);

    // Writes out what is buffered, syncs the file to the disk and renames it over the target.
    // Throws jpkwb::Error after removing the temporary file; the old file is then as it was.
    void commit();
    // Drops what was written: the temporary file goes, the target is not touched. Never throws.
    void cancel() noexcept;
    // As cancel(): a write is only ever completed by commit().
    void close() override;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool flushBuffer();
    void fail(const QString& message);

    QString m_path;
    QString m_finalPath; // the target after following symbolic links
    QString m_tempPath;
    int m_tempSlot = -1; // where the temporary file is known to the termination signals' handler
    int m_fd = -1;
    QByteArray m_buffer;
    QString m_failure; // the first write error; the write can then only be cancelled
};

// Why a system call on a file failed (an errno value), in Polish: "brak miejsca na dysku", ...
QString FileErrorReason(int errorNumber);

// For a program that does not handle SIGTERM, SIGINT and SIGHUP itself (the command line): when one
// of them ends it, the temporary file of every write under way is removed first, then the program
// ends as the signal ends it. The files that were being replaced stay as they were, and nothing
// half-written is left beside them. A signal that is ignored stays ignored.
void RemoveTemporaryFilesOnTerminationSignals();

// Writes the whole file at once through AtomicFileWriter; throws jpkwb::Error as it does.
void WriteFileAtomically(const QString& path, const QByteArray& data);

// The folder of the running program (where the settings and schema files lie).
QString ProgramDir();

} // namespace jpkwb
