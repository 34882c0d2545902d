#pragma once
// The details of an MT940 operation (:86:) in every form the banks write them: subfields "XNN"
// after a three-digit code, with the separator X that the file chooses and one table per separator
// of what each number means, and labelled free text ("Z RACH.:", "OD:", "TYT.:").
#include <QChar>
#include <QString>

namespace jpkwb {

// What the details of one operation (:86:, its lines joined) say.
struct Mt940Details {
    QString operationCode; // the leading code or the operation text of subfield 00 ("020", "911 TRANSAKCJA COLLECT")
    QString counterpartyName;
    QString counterpartyAccount;
    QString description;
    QString reference; // the bank's transaction number of free text ("TNR:")
};

// What a subfield of a structured :86: holds.
enum class SubfieldRole {
    Ignored,        // a sequence number, a transaction code, anything the rows do not need
    OperationText,  // 00: the operation in words
    Title,          // the title, in order of the subfield numbers
    Name,           // the counterparty's name, preferred
    NameAndAddress, // the counterparty's name and address, when no Name subfield is given
    BankCode,       // the counterparty bank's sort code, in front of its account number
    Account,        // the counterparty's account number
    Iban,           // the counterparty's IBAN, preferred to any other account
};

// The meaning of subfield `number` (0 to 99) for the separator `separator`: one table for "~" (the
// Polish banks' association layout, also any separator not named here), "^" (Pekao), "<" (BPH,
// Millennium and MultiCash exports) and "?" (the German-origin layout, also BPH).
SubfieldRole subfieldRole(QChar separator, int number);

// Reads the details in whichever form they come. `credit` picks the sender ("OD:", "Z RACH.:") or
// the recipient ("DO:", "NA RACH.:") of free text when both are given. A subfield whose whole text
// is an account number (26 digits, or an IBAN whose check digits hold) is the counterparty account,
// never title or name.
Mt940Details readMt940Details(const QString& text, bool credit);

} // namespace jpkwb
