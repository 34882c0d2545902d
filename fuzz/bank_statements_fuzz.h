#pragma once
// What the bank-file fuzz targets do with the statements a reader returned: check that they chain,
// sum them, and turn them into rows, replacing the rows and appended after one.
#include "common/error.h"
#include "common/notes.h"
#include "common/progress.h"
#include "import/bank_accounts.h"
#include "import/bank_import.h"
#include "import/bank_statement.h"

namespace jpkwb {

inline void ExerciseBankStatements(const QList<BankStatement>& statements) {
    reconcileStatements(statements);
    for (const BankStatement& s : statements)
        runningBalances(s);
    NoNotes notes;
    NoProgress progress;
    BankImportState replaced;
    fillFromBankStatements(statements, false, replaced, notes, progress);
    BankImportState appended;
    appended.rowCountBefore = 1;
    appended.lastBalance = Money::fromCents(100);
    fillFromBankStatements(statements, true, appended, notes, progress);
    // Gathered by account, each account's statements turned into the rows of a period.
    try {
        for (const BankAccount& account : groupByAccount(statements, notes)) {
            BankImportState period;
            const DateValue first = account.firstDay();
            fillFromBankStatements(account.statements, false, period, notes, progress,
                                   BankPeriod{first == kNoDate ? kNoDate : first + 1, account.lastDay()});
        }
    } catch (const Error&) {
    }
}

} // namespace jpkwb
