#pragma once
// Reading of ISO 20022 camt.053 bank statements (BankToCustomerStatement, versions .001.02 to
// .001.08). The file is read as a stream, entry by entry, so that its size does not matter.
#include "import/bank_statement.h"

#include <QByteArray>
#include <QList>

namespace jpkwb {

class NoteSink;
class ProgressSink;

// Reads every statement (Stmt) of a camt.053 document, in document order. Throws jpkwb::Error with a
// Polish message (with the line where the file allows it) for a document that is not well-formed,
// has another root or namespace, declares a DOCTYPE, lacks an entry's amount, direction or date, or
// holds no statement. Nothing is returned then.
//
// The direction of an entry is its CdtDbtInd, also for a reversal (RvslInd): the indicator tells
// the direction of the reversing entry itself, so that the balances add up.
//
// An entry whose amount is in another currency than the account's (Acct/Ccy, else the statement's
// first amount) is refused with its line and `fileName`: its amount cannot count in the account's
// balance. Each transaction (TxDtls) of a batch entry becomes its own operation when every one states
// its amount in the account's currency (TxDtls/Amt, else AmtDtls/TxAmt/Amt) and the amounts make the
// entry's exactly; when they do not, a warning to `notes` says so and the entry stays one operation,
// as it does when its transactions state no amounts: then the counterparty names of its
// transactions are joined.
//
// The progress goes by the bytes read; a cancel ends the reading with Cancelled.
QList<BankStatement> readCamt053(const QByteArray& bytes, const QString& fileName, NoteSink& notes,
                                 ProgressSink& progress);
// The same with no file name and no notes.
QList<BankStatement> readCamt053(const QByteArray& bytes, ProgressSink& progress);
QList<BankStatement> readCamt053(const QByteArray& bytes);

} // namespace jpkwb
