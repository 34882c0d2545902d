#pragma once
// Recognising the format of a bank statement file from its content, and reading it by that format.
#include "common/encoding.h"
#include "import/bank_statement.h"

#include <QByteArray>
#include <QList>

namespace jpkwb {

class ProgressSink;

enum class BankFileFormat {
    Unknown,
    Mt940,   // SWIFT MT940 customer statement
    Mt942,   // SWIFT MT942 interim report (no balances: not importable)
    Camt053, // ISO 20022 camt.053 statement, any version
};

// The format by the first lines of the content; a byte order mark, the SOH of an envelope and
// blank lines in front are passed over.
BankFileFormat detectBankFileFormat(const QByteArray& bytes);

// The statements of a bank file in whichever format it is; MT940 text is decoded by the chosen
// encoding (camt.053 by its own declaration). Throws jpkwb::Error with a Polish message for an MT942
// report, an unknown format and whatever the format's reader refuses.
// The progress is the reader's; a cancel ends the reading with Cancelled.
QList<BankStatement> readBankFile(const QByteArray& bytes, TextEncoding encoding, ProgressSink& progress);
QList<BankStatement> readBankFile(const QByteArray& bytes, TextEncoding encoding);

} // namespace jpkwb
