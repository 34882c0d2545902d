#pragma once
// Reading of MT940 bank statement files as Polish banks write them: several statements in one file,
// the bank's header lines, the SOH/ETX envelope or a SWIFT block header, "-" terminators, any line
// break, and every form of the operation details (:86:, see mt940_details.h).
#include "common/encoding.h"
#include "import/bank_statement.h"
#include "import/mt940_details.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace jpkwb {

class NoteSink;
class ProgressSink;

// Reads every statement of an MT940 file, in file order, from bytes in the encoding the user fixed,
// or else the one its content shows. Lines before the first :20: (the bank's own header, ":940:")
// are passed over. Throws jpkwb::Error with a Polish message that names the line for anything but a
// complete MT940 file: an MT942 interim report, a malformed field, an amount that is not written as
// MT940 writes amounts, a statement cut short, text outside the fields, a file without a statement.
// Nothing is returned then. Once the file is read, what its decoding met is told to `notes`
// (TellDecoding, under `fileName`). The progress goes by the characters read; a cancel ends the
// reading with Cancelled.
// The bytes are let go once decoded: handed over (a temporary, std::move), they free their memory
// before the statements take theirs.
QList<BankStatement> readMt940(QByteArray bytes, const EncodingChoice& encoding, const QString& fileName,
                               NoteSink& notes, ProgressSink& progress);
// The same in a fixed encoding, telling nothing.
QList<BankStatement> readMt940(const QByteArray& bytes, TextEncoding encoding, ProgressSink& progress);
QList<BankStatement> readMt940(const QByteArray& bytes, TextEncoding encoding);
// The same for text already decoded.
QList<BankStatement> readMt940Text(const QString& text, ProgressSink& progress);
QList<BankStatement> readMt940Text(const QString& text);

} // namespace jpkwb
