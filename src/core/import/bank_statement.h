#pragma once
// Bank statements as the bank files give them (MT940, camt.053), before they become statement rows:
// one neutral model for every format, with the texts kept whole and the amounts signed.
#include "common/date_value.h"
#include "common/money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace jpkwb {

// A balance of a statement: the day it stands on and the amount (a debit balance is negative).
struct BankBalance {
    DateValue date = kNoDate;
    Money amount;
};

// One operation of a statement.
struct BankOperation {
    DateValue bookingDate = kNoDate; // the entry (booking) date; the value date when the file has none
    DateValue valueDate = kNoDate;
    // Credit positive, debit negative. A reversal (RC/RD, RvslInd) has its sign turned already:
    // a reversed debit is a positive amount.
    Money amount;
    bool reversal = false;
    QString counterpartyName;
    QString counterpartyAccount; // as the bank wrote it (an IBAN, a domestic number, masked digits)
    QString description;         // the title of the operation, whole
    QString reference;           // the customer's or end-to-end reference ("NONREF" dropped)
    QString bankReference;       // the bank's own reference of the entry
    QString typeCode;            // the bank's transaction type ("NTRF", "S034", "PMNT/RCDT/ESCT")
    QString operationCode;       // the bank's operation code of the details ("020", ~00 text), if any
    QString supplementary;       // the supplementary details of MT940 (the second line of :61:)
};

// One statement of an account.
struct BankStatement {
    QString source;    // the name of the file it was read from (for messages), empty when not known
    QString account;   // the account as the file names it
    QString iban;      // the account as an IBAN with its country code, when it can be derived; else empty
    QString currency;  // ISO 4217 code
    QString number;    // the statement number (:28C:, ElctrncSeqNb/LglSeqNb)
    QString reference; // the statement's reference (:20:, Stmt/Id)
    // The period covered: the camt.053 FrToDt, else the dates of the opening and closing balances.
    DateValue fromDate = kNoDate;
    DateValue toDate = kNoDate;
    std::optional<BankBalance> opening;
    std::optional<BankBalance> closing;
    QList<BankOperation> operations;
    QString information; // details that the file gives for the statement itself (MT940 :86: before :61:)
};

// The account as an IBAN: spaces and a leading "/" dropped; a 26-digit Polish number (NRB) gets
// "PL" in front. Empty when the text is not an IBAN whose check digits hold.
QString ibanFromAccount(const QString& account);

// The number of decimals of a currency (ISO 4217 minor units): 2 but for the few with 0, 3 or 4.
int currencyDecimals(QStringView currency);

// An amount read from a bank file, or why it was refused.
struct BankAmount {
    std::optional<Money> value;
    QString refusal; // the reason in Polish, e.g. "brak przecinka dziesiętnego"
};

// An MT940 amount: digits with one decimal comma and at least one digit before it ("1234,56",
// "0,", "100,5"), at most 15 characters, no more decimals than the currency has and no grosz
// fraction that a JPK file could not hold. Nothing is guessed: anything else is refused.
BankAmount readMt940Amount(QStringView text, QStringView currency);
// A camt.053 amount: digits with an optional decimal point, no sign, no more decimals than the
// currency has, no grosz fraction that a JPK file could not hold and no more than 16 digits before
// the point.
BankAmount readCamtAmount(QStringView text, QStringView currency);

// A statement's name in messages: its number when it has one, else its position from 1; with
// `withFile`, the file it came from in brackets: "3/1 (marzec.sta)".
QString statementLabel(const BankStatement& statement, qsizetype index, bool withFile = false);

// Where an account's statements are told apart: the IBAN, else the account as written less blanks.
QString accountKey(const BankStatement& statement);

// The first and the last day that a statement (or several) touches: its period, the days of its
// balances and the booking days of its operations; kNoDate when it has no date at all.
DateValue firstDayOf(const BankStatement& statement);
DateValue lastDayOf(const BankStatement& statement);
DateValue firstDayOf(const QList<BankStatement>& statements);
DateValue lastDayOf(const QList<BankStatement>& statements);

// The sum of the statement's operations (exact however many there are).
Money operationsTotal(const BankStatement& statement);

// The balance the statement opens with: the stated opening balance, else the stated closing balance
// less the operations; nothing when the statement states neither.
std::optional<Money> openingBalanceOf(const BankStatement& statement);
// The balance it closes with: the stated closing balance, else the opening balance plus the
// operations; nothing when the statement states neither.
std::optional<Money> closingBalanceOf(const BankStatement& statement);

// The balance after each operation, in file order, from `opening`.
QList<Money> runningBalances(const BankStatement& statement, Money opening);
// The same from openingBalanceOf(statement), 0 when it states no balance.
QList<Money> runningBalances(const BankStatement& statement);

// A break between two consecutive statements of one account: a statement number missing between
// them, or a closing balance that the later one does not open with. `row` is where the later
// statement starts in the rows made of them (from 1; none while unknown or when none of its
// operations became a row).
struct StatementGap {
    enum class Kind { MissingNumber, Balance };
    Kind kind = Kind::Balance;
    qsizetype later = 0; // the later statement's index
    QString text;        // the warning, naming both statements
    std::optional<int> row;
};

// Checks the statements as read: in each that states both balances, the opening balance and the
// operations must give the closing balance exactly and the closing balance must not
// stand on a day before the opening one; consecutive statements of one account must chain (the
// closing balance of one is the opening balance of the next) and their numbers must follow without a
// gap; all must be of one account. Returns the Polish warning texts, one per finding, in order; empty
// when all is well. The statements are named with their files when they come from more than one.
// The gaps between statements go to `gaps` as well, when given.
QStringList reconcileStatements(const QList<BankStatement>& statements, QList<StatementGap>* gaps = nullptr);

} // namespace jpkwb
