#pragma once
// What a bank file fills: the statements read from an MT940 or camt.053 file turned into statement
// rows and the header items the file knows. Like the import run, it works on copies — the header
// it was given and the rows it stages — so that it may run on any thread and a cancelled or failed
// import changes nothing; whoever started it takes the result over at its end.
#include "common/encoding.h"
#include "import/bank_statement.h"
#include "statement/statement_header.h"
#include "statement/statement_table.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace jpkwb {

class NoteSink;
class ProgressSink;

// Where a bank file import starts from, and what it has made once it has ended.
struct BankImportState {
    StatementHeader header; // the program's header values
    StagedRows rows;        // StatementTable::stage() of the program's rows
    int rowCountBefore = 0; // the rows already in the table
    // The SaldoOperacji of the table's last row, when it has one: appended rows should go on from it.
    std::optional<Money> lastBalance;
    // Made: the gaps between the statements, each with the row where the later statement starts.
    QList<StatementGap> gaps;
};

// A period whose operations alone are kept; either end may be open (kNoDate).
struct BankPeriod {
    DateValue from = kNoDate;
    DateValue to = kNoDate;

    bool isSet() const { return from != kNoDate || to != kNoDate; }
    bool contains(DateValue day) const { return (from == kNoDate || day >= from) && (to == kNoDate || day <= to); }
};

// The statements of a bank file, its format recognised from the content and MT940 text decoded by
// `encoding` (fixed). Throws jpkwb::Error with the Polish reason for a file that cannot be read, is
// no bank statement, is an MT942 interim report or is malformed; Cancelled when the progress sink
// asks to stop. The progress goes by the part of the file read.
QList<BankStatement> readBankStatementFile(const QString& path, TextEncoding encoding, ProgressSink& progress);

// The statements of several bank files, in the order given, each file's format recognised from its
// content and its MT940 text decoded by the encoding the user fixed, else by the one its content
// shows (what the decoding met goes to `notes`). The first file that cannot be read ends it: the
// error's text starts with "Plik NAME: " when there are several files. The progress goes by the
// bytes read of all the files.
QList<BankStatement> readBankStatementFiles(const QStringList& paths, const EncodingChoice& encoding, NoteSink& notes,
                                            ProgressSink& progress);

// Turns the statements into rows and header items, in `state` only when it has gone through (a
// cancel, thrown as Cancelled, leaves `state` as it was). Returns the number of rows made.
//
// Each operation becomes a row: NumerWiersza its place in the table (counting the rows before it
// when appending), DataOperacji the booking date, NazwaPodmiotu the counterparty, OpisOperacji the
// title, each offered to its column as an import offers it (LongestSeen raised by the whole text,
// a note when it is cut), KwotaOperacji signed and SaldoOperacji running from the statement's
// opening balance. A name or title that the file leaves empty becomes the operation's code, or
// "-" without one: the JPK file needs a text in both.
//
// The header gets NumerRachunku (the IBAN with its country code, else the account as written),
// DomyslnyKodWaluty, DataOd and DataDo (the earliest and the latest of the statements' periods,
// the days of their balances and the booking days of their operations), SaldoPoczatkowe of the
// first statement and SaldoKoncowe of the last. When the rows are appended to rows already in the
// table, DataOd and SaldoPoczatkowe stay: they open the period that those rows began.
//
// With a period, only the operations booked within it become rows; DataOd and DataDo are the
// period's ends (an open end: the statements' own day), SaldoPoczatkowe the running balance before
// the first operation of the period and SaldoKoncowe the one after its last (with none, both are
// the balance after the last operation before the period). A period that reaches beyond the
// statements is told.
//
// Warnings go to the notes first: a statement whose operations do not give its closing balance or
// whose closing balance stands before its opening one, statements that do not chain, have a gap in
// their numbers or are of other accounts, appended rows whose opening balance is not the table's
// last balance, an account other than the header's, a statement without any balance (its balances
// are counted from 0,00, or from the statement before it). Ten of them at most, then one that
// counts the rest. The details a statement gives for itself (BankStatement::information), which a
// JPK_WB file has no place for, are told with the file and the statement, ten at most as well.
int fillFromBankStatements(const QList<BankStatement>& statements, bool appendRows, BankImportState& state,
                           NoteSink& notes, ProgressSink& progress, const BankPeriod& period = BankPeriod());

// Both in one: the file read, then its statements turned into rows, with one progress from the
// first byte to the last row. Throws as the two do; `state` changes only when it has gone through.
int importBankStatementFile(const QString& path, TextEncoding encoding, bool appendRows, BankImportState& state,
                            NoteSink& notes, ProgressSink& progress);

} // namespace jpkwb
