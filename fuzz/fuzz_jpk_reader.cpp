// libFuzzer target: any bytes as a JPK_WB file handed to the loader, which must end with a message
// and never crash, whatever the file holds.
#include "app/actions.h"
#include "app/workspace.h"
#include "common/ui.h"

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = QDir::temp().filePath(QStringLiteral("fuzz_jpk_reader_%1.xml").arg(getpid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    jpkwb::Workspace workspace;
    jpkwb::SilentUi ui;
    jpkwb::loadJpk(workspace, ui, path);
    return 0;
}
