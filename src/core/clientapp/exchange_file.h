#pragma once
// Whether the client program wrote its exchange file. A program that fails, or ends without
// writing, leaves last period's file in place; importing that as this period's statement would
// report a failure as success. So the file's state is noted before the program starts and
// compared when it has ended.
#include <QString>
#include <QtGlobal>

namespace jpkwb {

struct ExchangeFileState {
    bool exists = false;   // a file (not a folder) is there
    qint64 modifiedMs = 0; // last modification, milliseconds since the epoch in UTC
    qint64 size = 0;

    // The state of `path` now, read afresh from the file system (a relative name is taken from the
    // current folder, where the client program starts too).
    static ExchangeFileState of(const QString& path);

    friend bool operator==(const ExchangeFileState&, const ExchangeFileState&) = default;
};

enum class ExchangeFileChange {
    Missing,   // no file under the name now
    Unchanged, // the file there is the one that was there before: same modification time and size
    Written,   // the file is new, or its modification time or size differs
};

// What became of the file between the two states.
ExchangeFileChange compareExchangeFile(const ExchangeFileState& before, const ExchangeFileState& after);

} // namespace jpkwb
