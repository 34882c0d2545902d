#pragma once
// What must be in place before the client program is run, as a table: the checks in the order they
// are made, each with its message. The first check that fails stops the action: a beep, the
// message, and nothing is started; the action says which tab and input the check leads to.
#include "common/date_value.h"

#include <QList>
#include <QString>
#include <optional>

namespace jpkwb {

enum class ClientAppCheckId {
    ApplicationEmpty,   // no program named
    ApplicationMissing, // no file under that name
    ExchangeFileEmpty,  // no exchange file named
    DateFromMissing,    // no start of the period
    DateToMissing,      // no end of the period
};

struct ClientAppCheck {
    ClientAppCheckId id;
    QString message; // the plain message to show
};

// The table, in its order.
const QList<ClientAppCheck>& clientAppChecks();

// The first check that fails for these values, or nothing when the program may be run.
// `applicationPath` and `exchangeFile` are the texts of fn_Imp_Aplikacja and fn_Imp_PlikWymiany;
// only an empty text counts as empty (blanks are a name). The program must name an existing file
// (a folder does not count), a relative name taken from the current folder. A date is missing when
// it is kNoDate or no calendar date at all.
std::optional<ClientAppCheck> firstFailedClientAppCheck(const QString& applicationPath, const QString& exchangeFile,
                                                        DateValue dateFrom, DateValue dateTo);

} // namespace jpkwb
