// Reads settings files of 10,000, 20,000, 40,000 and 80,000 keys (from the disk, as the program
// does at start) and prints the time of each, so that a reader that is not linear in the number of
// keys shows as a time that more than doubles from one line to the next.
#include "app/ini_file.h"
#include "common/file_io.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace jpkwb;

namespace {

QByteArray MakeSettings(int keys) {
    QByteArray text = "[Form_ImportJPKVAT]\r\nFormVersion=0\r\n";
    for (int i = 0; i < keys; ++i)
        text += "edx_pole_" + QByteArray::number(i) + "_Text=warto\x9C\xE6 " + QByteArray::number(i) + "\r\n";
    return text;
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
    return 0;
}
