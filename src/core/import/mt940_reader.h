#pragma once
// Reading of MT940 bank statement files as Polish banks write them: several statements in one file,
// the SOH/ETX envelope or a SWIFT block header, "-" terminators, any line break, and the three forms
// of the operation details (:86:): "~NN" subfields, "<NN" subfields and labelled free text.
#include "common/encoding.h"
#include "import/bank_statement.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace jpkwb {

class ProgressSink;

// Reads every statement of an MT940 file, in file order, from bytes in the chosen encoding
// (Detect: a byte order mark, else Windows-1250). Throws jpkwb::Error with a Polish message that
// names the line for anything but a complete MT940 file: an MT942 interim report, a malformed field,
// a statement cut short, text outside the fields, a file without a statement. Nothing is returned then.
// The progress goes by the characters read; a cancel ends the reading with Cancelled.
QList<BankStatement> readMt940(const QByteArray& bytes, TextEncoding encoding, ProgressSink& progress);
QList<BankStatement> readMt940(const QByteArray& bytes, TextEncoding encoding);
// The same for text already decoded.
QList<BankStatement> readMt940Text(const QString& text, ProgressSink& progress);
QList<BankStatement> readMt940Text(const QString& text);

// What the details of one operation (:86:, its lines joined) say.
struct Mt940Details {
    QString operationCode; // the leading code or ~00 text ("020", "911 TRANSAKCJA COLLECT")
    QString counterpartyName;
    QString counterpartyAccount;
    QString description;
    QString reference; // the bank's transaction number of free text ("TNR:")
};

// Reads the details in whichever form they come. `credit` picks the sender ("OD:", "Z RACH.:") or
// the recipient ("DO:", "NA RACH.:") of free text when both are given.
Mt940Details readMt940Details(const QString& text, bool credit);

} // namespace jpkwb
