// libFuzzer target: any bytes as an import line, split with each separator and read through every
// accessor. The first byte picks the separator, the decimal separator and the date layout.
#include "common/encoding.h"
#include "common/error.h"
#include "text/line_parser.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const char16_t kSeparators[] = {u'\t', u'|', u';', u',', u'\0', u'"'};
    const uint8_t mode = data[0];
    const QChar separator(kSeparators[mode % 6]);
    const QChar decimal = (mode & 0x08) ? u',' : u'.';
    const int layout = static_cast<int>((mode >> 4) % 11) - 1; // -1..9
    const QString line = jpkwb::DecodeText(QByteArray(reinterpret_cast<const char*>(data) + 1, int(size - 1)),
                                           (mode & 0x80) ? jpkwb::TextEncoding::Utf8 : jpkwb::TextEncoding::Windows1250);
    jpkwb::LineParser parser(line, jpkwb::LineFormat{separator, decimal, layout}, (mode & 0x04) != 0);
    parser.valueText = line.left(16);
    for (int i = -2; i <= parser.fieldCount() + 1; ++i) {
        parser.text(i, QStringLiteral("d"));
        parser.integer(i, 0);
        parser.amount(i, 0.0);
        try {
            parser.date(i, 0.0);
        } catch (const jpkwb::Error&) {
        }
    }
    parser.parse(line, true);
    return 0;
}
