// libFuzzer target: any bytes as a camt.053 document. Reading must end with statements or a
// jpkwb::Error, never a crash, a leak or a hang; statements that are read are checked, summed and
// turned into rows.
#include "bank_statements_fuzz.h"
#include "common/error.h"
#include "import/bank_format.h"
#include "import/camt053_reader.h"

#include <cstdint>

using namespace jpkwb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    detectBankFileFormat(bytes);
    try {
        const QList<BankStatement> statements = readCamt053(bytes);
        ExerciseBankStatements(statements);
    } catch (const Error&) {
    }
    return 0;
}
