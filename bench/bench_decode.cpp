// Decoding of an import file's bytes into its text: N lines (default 1,000,000) of Polish statement
// text in Windows-1250, CP852 and UTF-8, each read in the encoding set by the user and with the
// encoding left to the content. Prints megabytes and lines per second of each, so that a cost of
// the recognition shows beside the plain decoding.
//
//   bench_decode [N]
#include "common/encoding.h"

#include <QElapsedTimer>
#include <QStringEncoder>

#include <cstdio>
#include <cstdlib>

using namespace jpkwb;

namespace {

QString makeText(int lines) {
    QString text;
    text.reserve(qsizetype(lines) * 80);
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("%1;%2-03-2024;PRZEDSIĘBIORSTWO HANDLOWE ŻÓŁW SPÓŁKA;Zapłata za fakturę FV/%1 - "
                               "dziękujemy;-1 %3,50\r\n")
                    .arg(i + 1)
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .arg(i % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

void run(const char* name, const QByteArray& bytes, EncodingChoice choice, int lines) {
    QElapsedTimer timer;
    timer.start();
    const DecodedText decoded = DecodeFileText(bytes, choice, ControlCharacters::ImportText);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%-34s %-12s %7.3f s %8.1f MB/s %10.0f lines/s  (%lld characters, read as %s)\n", name,
                choice.fixed ? "set" : "by content", seconds, double(bytes.size()) / 1e6 / seconds, lines / seconds,
                static_cast<long long>(decoded.text.size()), qPrintable(EncodingName(decoded.encoding)));
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QString text = makeText(n);
    QStringEncoder cp852("IBM852");
    const struct {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
    } files[] = {
        {"Windows-1250", EncodeWindows1250(text), TextEncoding::Windows1250},
        {"CP852", cp852.encode(text), TextEncoding::Cp852},
        {"UTF-8", text.toUtf8(), TextEncoding::Utf8},
    };
    std::printf("DecodeFileText of %d lines\n", n);
    for (const auto& file : files) {
        run(file.name, file.bytes, EncodingChoice{file.encoding, true}, n);
        run(file.name, file.bytes, EncodingChoice{TextEncoding::Windows1250, false}, n);
    }
    return 0;
}
