#include "common/file_io.h"

#include "common/error.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace jpkwb {

QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Nie można otworzyć pliku \"%1\": %2").arg(path, file.errorString()));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Błąd odczytu pliku \"%1\": %2").arg(path, file.errorString()));
    return data;
}

void WriteFileAtomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Nie można utworzyć pliku \"%1\": %2").arg(path, file.errorString()));
    // QSaveFile buffers small writes and commit() does not notice when flushing that buffer fails
    // (a full disk, a file size limit): the short file would be renamed into place. Flushing first
    // makes such a failure an error while the old file is still untouched.
    if (file.write(data) != data.size() || !file.flush() || !file.commit())
        throw Error(QStringLiteral("Błąd zapisu pliku \"%1\": %2").arg(path, file.errorString()));
}

QString ProgramDir() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace jpkwb
