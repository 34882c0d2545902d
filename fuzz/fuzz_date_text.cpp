// libFuzzer target: any bytes as a date text, read with every layout code.
#include "common/error.h"
#include "text/date_text.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    jpkwb::readInteger(text);
    for (int layout = -2; layout <= 9; ++layout) {
        try {
            jpkwb::readDateText(text, layout, 1.0);
        } catch (const jpkwb::Error&) {
        }
    }
    return 0;
}
