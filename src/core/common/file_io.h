#pragma once
// Whole-file reading and atomic writing. Writing goes to a file beside the target and is renamed
// into place, so that a failed write never leaves a half-written file where the old one was.
#include <QByteArray>
#include <QString>

namespace jpkwb {

// Throws jpkwb::Error with a readable message when the file cannot be read.
QByteArray ReadWholeFile(const QString& path);
// Throws jpkwb::Error when the file cannot be written; the old file, if any, is then untouched.
void WriteFileAtomically(const QString& path, const QByteArray& data);
// The folder of the running program (where the settings and schema files lie).
QString ProgramDir();

} // namespace jpkwb
