#pragma once
// Readable GoogleTest output for the results of a client program run.
#include "clientapp/client_run.h"
#include "clientapp/exchange_file.h"

#include <ostream>

namespace jpkwb {

inline void PrintTo(ClientRunResult::Status status, std::ostream* os) {
    using Status = ClientRunResult::Status;
    *os << (status == Status::NotStarted ? "NotStarted" : status == Status::Ended ? "Ended" : "WaitStopped");
}

inline void PrintTo(ExchangeFileChange change, std::ostream* os) {
    *os << (change == ExchangeFileChange::Missing     ? "Missing"
            : change == ExchangeFileChange::Unchanged ? "Unchanged"
                                                      : "Written");
}

} // namespace jpkwb
