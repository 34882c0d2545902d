/*
 * Checks the fixed list of checks made before a client application is called, and the function
 * that reports the first check that fails. The list is walked in order, and the function returns
 * the whole row of the first failing check, or nothing when all pass. So the order of the table
 * decides which message the user sees when several things are missing at once.
 */
#include "clientapp/client_app_checks.h"

#include "qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace jpkwb;

TEST(ClientAppChecks, TableInItsOrderWithMessage) {
    struct Row {
        ClientAppCheckId id;
        const char* message;
    } rows[] = {
        {ClientAppCheckId::ApplicationEmpty, "Uzupełnij ścieżkę dostępu do wywoływanej aplikacji"},
        {ClientAppCheckId::ApplicationMissing, "Niepoprawna ścieżka dostępu do aplikacji jaka ma zostać wywołana"},
        {ClientAppCheckId::ExchangeFileEmpty, "Wprowadź nazwę pliku wymiany danych"},
        {ClientAppCheckId::DateFromMissing, "Uzupełnij \"Datę od\""},
        {ClientAppCheckId::DateToMissing, "Uzupełnij \"Datę do\""},
    };
    // The order of the rows matters, because the first failing row is the one reported.
    const QList<ClientAppCheck>& table = clientAppChecks();
    ASSERT_EQ(table.size(), std::size(rows));
    for (qsizetype i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(rows[i].message);
        EXPECT_EQ(table[i].id, rows[i].id);
        EXPECT_EQ(table[i].message, QString::fromUtf8(rows[i].message));
    }
}

TEST(ClientAppChecks, FirstFailedCheckDecides) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("klient"));
    {
        QFile f(program);
        // An empty file is enough for the program to count as present. A missing path, a folder
        // and a blank name are all expected to be rejected.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString exchange = dir.filePath(QStringLiteral("wb.txt")); // need not exist
    const DateValue from = EncodeDate(2018, 2, 1);
    const DateValue to = EncodeDate(2018, 2, 28);
    // -1e9 is not kNoDate, yet the cases expect it to fail the same check as a missing date.
    const DateValue notADate = -1.0e9;

    struct Case {
        const char* name;
        QString program;
        QString exchange;
        DateValue from, to;
        std::optional<ClientAppCheckId> expected;
    } cases[] = {
        {"everything in place", program, exchange, from, to, std::nullopt},
        {"nothing filled", {}, {}, kNoDate, kNoDate, ClientAppCheckId::ApplicationEmpty},
        {"program empty", {}, exchange, from, to, ClientAppCheckId::ApplicationEmpty},
        {"program missing",
         dir.filePath(QStringLiteral("brak")),
         {},
         kNoDate,
         kNoDate,
         ClientAppCheckId::ApplicationMissing},
        {"program is a folder", dir.path(), exchange, from, to, ClientAppCheckId::ApplicationMissing},
        {"program name of blanks", QStringLiteral(" "), exchange, from, to, ClientAppCheckId::ApplicationMissing},
        {"exchange file empty", program, {}, kNoDate, kNoDate, ClientAppCheckId::ExchangeFileEmpty},
        {"both dates missing", program, exchange, kNoDate, kNoDate, ClientAppCheckId::DateFromMissing},
        {"start not a date", program, exchange, notADate, to, ClientAppCheckId::DateFromMissing},
        {"end missing", program, exchange, from, kNoDate, ClientAppCheckId::DateToMissing},
        {"end not a date", program, exchange, from, notADate, ClientAppCheckId::DateToMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases with several faults show the order: with nothing filled the empty-program
        // check fails first, and with both dates missing only the start date is reported.
        const std::optional<ClientAppCheck> failed = firstFailedClientAppCheck(c.program, c.exchange, c.from, c.to);
        ASSERT_EQ(failed.has_value(), c.expected.has_value());
        if (!failed)
            continue;
        EXPECT_EQ(failed->id, *c.expected);
        // The failure carries its row of the table whole.
        const auto row = std::find_if(clientAppChecks().begin(), clientAppChecks().end(),
                                      [&](const ClientAppCheck& r) { return r.id == *c.expected; });
        ASSERT_NE(row, clientAppChecks().end());
        EXPECT_EQ(failed->message, row->message);
    }
}
