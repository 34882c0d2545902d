// libFuzzer target: any bytes as a camt.053 document. Reading must end with statements or a
// jpkwb::Error, never a crash, a leak or a hang; statements that are read are checked, summed and
// turned into rows.
#include "common/error.h"
#include "common/notes.h"
#include "common/progress.h"
#include "import/bank_format.h"
#include "import/bank_import.h"
#include "import/bank_statement.h"
#include "import/camt053_reader.h"

#include <cstdint>

using namespace jpkwb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    detectBankFileFormat(bytes);
    try {
        const QList<BankStatement> statements = readCamt053(bytes);
        reconcileStatements(statements);
        for (const BankStatement& s : statements)
            runningBalances(s);
        // What they fill, replacing rows and appended after one.
        NoNotes notes;
        NoProgress progress;
        BankImportState replaced;
        fillFromBankStatements(statements, false, replaced, notes, progress);
        BankImportState appended;
        appended.rowCountBefore = 1;
        appended.lastBalance = 1.0;
        fillFromBankStatements(statements, true, appended, notes, progress);
    } catch (const Error&) {
    }
    return 0;
}
