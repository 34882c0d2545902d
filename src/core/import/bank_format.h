#pragma once
// Recognising the format of a bank statement file from its content, and reading it by that format.
#include "common/encoding.h"
#include "import/bank_statement.h"

#include <QByteArray>
#include <QList>

namespace jpkwb {

class NoteSink;
class ProgressSink;

enum class BankFileFormat {
    Unknown,
    Mt940,   // SWIFT MT940 customer statement
    Mt942,   // SWIFT MT942 interim report (no balances: not importable)
    Camt053, // ISO 20022 camt.053 statement, any version
};

// The format by the first 64 KB of the content: camt.053 by its namespace; MT940 by a line ":20:",
// which may follow the bank's own header lines, an envelope or a SWIFT block header.
BankFileFormat detectBankFileFormat(const QByteArray& bytes);

// The statements of a bank file in whichever format it is, each with `source` the file's name;
// MT940 text is decoded by the encoding the user fixed, else by the one its content shows, and what
// the decoding met is told to `notes` (camt.053 declares its own encoding). Throws jpkwb::Error with
// a Polish message for an MT942 report, an unknown format and whatever the format's reader refuses.
// The progress is the reader's; a cancel ends the reading with Cancelled. Bytes handed over (a
// temporary, std::move) are let go as soon as they are read.
QList<BankStatement> readBankFile(QByteArray bytes, const EncodingChoice& encoding, const QString& fileName,
                                  NoteSink& notes, ProgressSink& progress);
// The same in a fixed encoding, telling nothing.
QList<BankStatement> readBankFile(const QByteArray& bytes, TextEncoding encoding, ProgressSink& progress);
QList<BankStatement> readBankFile(const QByteArray& bytes, TextEncoding encoding);

} // namespace jpkwb
