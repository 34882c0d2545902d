// Reads settings files of 10,000, 20,000, 40,000 and 80,000 keys (from the disk, as the program
// does at start) and prints the time of each, so that a reader that is not linear in the number of
// keys shows as a time that more than doubles from one line to the next. Then files of 2, 4, 8 and
// 16 MB made of small sections ("[s1]", "k=v"), with the time and the memory the reading took at
// its peak, which should stay near the size of the file.
#include "app/ini_file.h"
#include "common/file_io.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace jpkwb;

namespace {

QByteArray MakeSettings(int keys) {
    QByteArray text = "[Form_ImportJPKVAT]\r\nFormVersion=0\r\n";
    for (int i = 0; i < keys; ++i)
        text += "edx_pole_" + QByteArray::number(i) + "_Text=warto\x9C\xE6 " + QByteArray::number(i) + "\r\n";
    return text;
}

QByteArray MakeSmallSections(qint64 bytes) {
    QByteArray text;
    text.reserve(bytes + 64);
    for (int i = 0; text.size() < bytes - 32; ++i)
        text += "[s" + QByteArray::number(i) + "]\r\nk=v\r\n";
    return text;
}

// The peak resident memory of the process so far, in megabytes.
double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main() {
    QTemporaryDir dir;
    std::printf("IniFile::readFile: a settings file of N keys in one section\n");
    for (int keys : {10'000, 20'000, 40'000, 80'000}) {
        const QString path = dir.filePath(QStringLiteral("JPK_WB1_Config%1.ini").arg(keys));
        const QByteArray bytes = MakeSettings(keys);
        WriteFileAtomically(path, bytes);
        QElapsedTimer timer;
        timer.start();
        const IniFile ini = IniFile::readFile(path);
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("%7d keys (%5.2f MB): %7.3f s, %10.0f keys/s (%lld keys read)\n", keys,
                    bytes.size() / (1024.0 * 1024.0), seconds, keys / seconds,
                    static_cast<long long>(ini.keys(QStringLiteral("Form_ImportJPKVAT")).size()));
    }
    std::printf("IniFile::readFile: a settings file of small sections (the peak grows only when a file needs more)\n");
    for (qint64 megabytes : {2, 4, 8, 16}) {
        const QString path = dir.filePath(QStringLiteral("JPK_WB1_Sekcje%1.ini").arg(megabytes));
        const QByteArray bytes = MakeSmallSections(megabytes * 1024 * 1024 - 64);
        WriteFileAtomically(path, bytes);
        const double peakBefore = PeakMegabytes();
        QElapsedTimer timer;
        timer.start();
        const IniFile ini = IniFile::readFile(path);
        const double seconds = timer.nsecsElapsed() / 1e9;
        const double peak = PeakMegabytes();
        std::printf("%5lld MB (%8lld sections): %7.3f s, peak memory %7.1f MB (before %7.1f MB)\n",
                    static_cast<long long>(megabytes), static_cast<long long>(ini.sections().size()), seconds, peak,
                    peakBefore);
    }
    return 0;
}
