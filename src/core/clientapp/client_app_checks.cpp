/*
 * Holds the checks made before the client program runs as one static table of id and message,
 * walked in table order. firstFailedClientAppCheck hands each id with the caller's values to Fails
 * and returns the first entry that fails, so the order decides which message the user sees. For
 * example, an empty path fails both ApplicationEmpty and ApplicationMissing, since
 * QFileInfo("").isFile() is false, but only the first is reported.
 */
#include "clientapp/client_app_checks.h"

#include <QFileInfo>

namespace jpkwb {

namespace {

bool NoDate(DateValue value) {
    int year = 0, month = 0, day = 0;
    // The year, month and day are only needed so DecodeDate can run; their values are thrown away.
    return value == kNoDate || !DecodeDate(value, year, month, day);
}

bool Fails(ClientAppCheckId id, const QString& applicationPath, const QString& exchangeFile, DateValue dateFrom,
           DateValue dateTo) {
    switch (id) {
    case ClientAppCheckId::ApplicationEmpty:
        return applicationPath.isEmpty();
    case ClientAppCheckId::ApplicationMissing:
        return !QFileInfo(applicationPath).isFile();
    case ClientAppCheckId::ExchangeFileEmpty:
        return exchangeFile.isEmpty();
    case ClientAppCheckId::DateFromMissing:
        return NoDate(dateFrom);
    case ClientAppCheckId::DateToMissing:
        return NoDate(dateTo);
    }
    // Reached only for an id outside the enum's named values, which then never fails.
    return false;
}

} // namespace

const QList<ClientAppCheck>& clientAppChecks() {
    // A function-local static, built once on first call; every later call returns the same list.
    static const QList<ClientAppCheck> kChecks = {
        {ClientAppCheckId::ApplicationEmpty, QStringLiteral("Uzupełnij ścieżkę dostępu do wywoływanej aplikacji")},
        {ClientAppCheckId::ApplicationMissing,
         QStringLiteral("Niepoprawna ścieżka dostępu do aplikacji jaka ma zostać wywołana")},
        {ClientAppCheckId::ExchangeFileEmpty, QStringLiteral("Wprowadź nazwę pliku wymiany danych")},
        {ClientAppCheckId::DateFromMissing, QStringLiteral("Uzupełnij \"Datę od\"")},
        {ClientAppCheckId::DateToMissing, QStringLiteral("Uzupełnij \"Datę do\"")},
    };
    return kChecks;
}

std::optional<ClientAppCheck> firstFailedClientAppCheck(const QString& applicationPath, const QString& exchangeFile,
                                                        DateValue dateFrom, DateValue dateTo) {
    for (const ClientAppCheck& check : clientAppChecks()) {
        if (Fails(check.id, applicationPath, exchangeFile, dateFrom, dateTo))
            return check;
    }
    return std::nullopt;
}

} // namespace jpkwb
