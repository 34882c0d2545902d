/*
 * Expected statements are written as plain aggregates of UTF-8 C strings and doubles, so a test
 * can list a whole bank file inline in brace initialisers. expectStatements walks the read list
 * and the expected table in step: text() turns each literal into a QString, each double goes
 * through jpkwb::Zl before it is compared with a Money, and dates are compared as text from
 * DateToText. Count checks are assertions, so a mismatch stops before anything is indexed out of
 * range. Every failure is traced with its 1-based statement and operation number.
 */
#pragma once
// The expected statements of a bank file as a table, and one check of a read list against it.
#include "common/date_value.h"
#include "import/bank_statement.h"
#include "money_support.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jpktest {

using jpkwb::BankOperation;
using jpkwb::BankStatement;
using jpkwb::DateToText;

// Converts with fromUtf8 because the tables hold Polish letters, for example "Żółw". A "" literal
// gives an empty QString, which is how a table says a field is blank.
inline QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Members are in the order of the brace initialisers in the tests. booking and value are
// "RRRR-MM-DD" text, amount is signed (a debit is negative), and every text member uses "" for
// absent.
struct ExpectedOperation {
    const char* booking;
    const char* value;
    double amount;
    bool reversal;
    const char* name;
    const char* account;
    const char* description;
    const char* reference;
    const char* bankReference;
    const char* typeCode;
    const char* operationCode;
};

// opening and closing are compared only after the helper asserts that the read statement has both,
// so this table cannot describe a statement that lacks either balance.
struct ExpectedStatement {
    const char* account;
    const char* iban;
    const char* number;
    const char* currency;
    double opening;
    double closing;
    std::vector<ExpectedOperation> operations;
};

inline void expectStatements(const QList<BankStatement>& read, const std::vector<ExpectedStatement>& expected) {
    // Asserting rather than expecting ends the check here, because the loop below indexes read by
    // the expected positions.
    ASSERT_EQ(read.size(), static_cast<qsizetype>(expected.size()));
    for (size_t s = 0; s < expected.size(); ++s) {
        SCOPED_TRACE("statement " + std::to_string(s + 1));
        const BankStatement& st = read[qsizetype(s)];
        const ExpectedStatement& e = expected[s];
        EXPECT_EQ(st.account, text(e.account));
        EXPECT_EQ(st.iban, text(e.iban));
        EXPECT_EQ(st.number, text(e.number));
        EXPECT_EQ(st.currency, text(e.currency));
        // The balances are optionals that are dereferenced next. A statement missing one fails
        // here instead of reaching the dereference.
        ASSERT_TRUE(st.opening && st.closing);
        EXPECT_EQ(st.opening->amount, jpkwb::Zl(e.opening));
        EXPECT_EQ(st.closing->amount, jpkwb::Zl(e.closing));
        // As above: a count mismatch must stop the check before st.operations[k] goes past the
        // end.
        ASSERT_EQ(st.operations.size(), static_cast<qsizetype>(e.operations.size()));
        for (size_t k = 0; k < e.operations.size(); ++k) {
            SCOPED_TRACE("operation " + std::to_string(k + 1));
            const BankOperation& op = st.operations[qsizetype(k)];
            const ExpectedOperation& x = e.operations[k];
            // Compared as text so that a failure prints a readable date rather than an encoded
            // value.
            EXPECT_EQ(DateToText(op.bookingDate), x.booking);
            EXPECT_EQ(DateToText(op.valueDate), x.value);
            EXPECT_EQ(op.amount, jpkwb::Zl(x.amount));
            EXPECT_EQ(op.reversal, x.reversal);
            EXPECT_EQ(op.counterpartyName, text(x.name));
            EXPECT_EQ(op.counterpartyAccount, text(x.account));
            EXPECT_EQ(op.description, text(x.description));
            EXPECT_EQ(op.reference, text(x.reference));
            EXPECT_EQ(op.bankReference, text(x.bankReference));
            EXPECT_EQ(op.typeCode, text(x.typeCode));
            EXPECT_EQ(op.operationCode, text(x.operationCode));
        }
    }
}

} // namespace jpktest
