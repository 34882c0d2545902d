/*
 * Takes snapshots of the exchange file (existence, modification time, size) and compares a before
 * and an after snapshot.
 */
#include "clientapp/exchange_file.h"

#include <QDateTime>
#include <QFileInfo>

namespace jpkwb {

ExchangeFileState ExchangeFileState::of(const QString& path) {
    ExchangeFileState state;
    // An empty name gives the default snapshot without touching the file system, so it compares as
    // Missing.
    if (path.isEmpty())
        return state;
    QFileInfo info(path);
    // Turns caching off so each call reads the file system afresh.
    info.setCaching(false);
    if (!info.isFile())
        return state;
    state.exists = true;
    state.modifiedMs = info.lastModified().toMSecsSinceEpoch();
    state.size = info.size();
    return state;
}

ExchangeFileChange compareExchangeFile(const ExchangeFileState& before, const ExchangeFileState& after) {
    if (!after.exists)
        return ExchangeFileChange::Missing;
    // Both snapshots exist here, so a different size or modification time gives Written.
    if (before == after)
        return ExchangeFileChange::Unchanged;
    return ExchangeFileChange::Written;
}

} // namespace jpkwb
