// libFuzzer target: any bytes as an MT940 file in each encoding, and in the one its content shows. Reading must end with statements
// or a jpkwb::Error, never a crash or a hang; statements that are read are checked, summed and
// turned into rows.
#include "bank_statements_fuzz.h"
#include "common/encoding.h"
#include "common/error.h"
#include "import/bank_format.h"
#include "import/mt940_reader.h"

#include <cstdint>

using namespace jpkwb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    detectBankFileFormat(bytes);
    const TextEncoding encoding = size > 0 && (data[0] & 1) ? TextEncoding::Cp852 : TextEncoding::Utf8;
    try {
        const QList<BankStatement> statements = readMt940(bytes, encoding);
        ExerciseBankStatements(statements);
    } catch (const Error&) {
    }
    // As the program reads a file whose encoding the user has not fixed: the content decides.
    try {
        NoNotes notes;
        NoProgress progress;
        readBankFile(bytes, EncodingChoice{TextEncoding::Windows1250, false}, QStringLiteral("f.sta"), notes, progress);
    } catch (const Error&) {
    }
    // The details alone, as a free text and as subfields.
    const QString text = DecodeText(bytes, TextEncoding::Windows1250);
    readMt940Details(text, true);
    readMt940Details(QStringLiteral("~20") + text, false);
    return 0;
}
