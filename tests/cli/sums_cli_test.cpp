// The --do actions of jpkwb-cli: the sums and balances of the statement rows and the lengths report,
// with their questions answered by --yes, run as a program on the example.
#include "test_paths.h"
#include "common/number_text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include "cli_run.h"

#include <gtest/gtest.h>

namespace {

// The paths are built from the source-directory macro, so the test reads the example files where
// they are, wherever the build runs.
const QString kSource = QStringLiteral(JPKWB_SOURCE_DIR);
const QString kExampleIni = kSource + QStringLiteral("/examples/ustawienia_przyklad.ini");
const QString kExampleTxt = kSource + QStringLiteral("/examples/wyciag_2024_03.txt");

using jpktest::CliRun;
using jpktest::RunCli;

// Gathers the text of each message in the order the program emitted them.
QStringList Texts(const QJsonObject& json) {
    QStringList texts;
    for (const QJsonValue& m : json["messages"].toArray())
        texts << m["text"].toString();
    return texts;
}

} // namespace

TEST(CliSums, TotalsColumnSumsAndBalancesOnTheExample) {
    // The --do actions run in the given order, and --yes answers each question with yes.
    // saldo-koncowe appears twice. The first run changes the header's SaldoKoncowe from 0 to the
    // computed value. The second then finds the two in agreement.
    const CliRun run = RunCli({"preview", "--json", "--yes", "-c", kExampleIni, kExampleTxt, "--header",
                               "SaldoKoncowe=0", "--do", "sumy", "--do", "suma:kwotaoperacji", "--do",
                               "suma:NazwaPodmiotu", "--do", "saldo-koncowe", "--do", "saldo-koncowe", "--do",
                               "ustaw-saldo", "--do", "maxlen"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject json = run.json();
    const QJsonArray rows = json["rows"].toArray();
    // credits adds the positive amounts, debits adds the negative ones without their sign, and
    // amounts is the signed sum. For example, 100 and -30 give credits 100, debits 30 and amounts
    // 70.
    double credits = 0, debits = 0, amounts = 0;
    for (const QJsonValue& row : rows) {
        const double x = row["KwotaOperacji"].toDouble();
        (x > 0 ? credits : debits) += x > 0 ? x : -x;
        amounts += x;
    }
    const double opening = json["header"]["SaldoPoczatkowe"].toDouble();
    // The expected closing balance is formatted with the same FormatAmount the messages use, so
    // the text compares exactly.
    const QString closing = jpkwb::FormatAmount(opening + amounts);
    // There is one message for loading, then one or two per action. suma:NazwaPodmiotu gives a
    // refusal because that column is not an amount. Each saldo-koncowe gives its question and then
    // its result. The maxlen text is built from the longestSeen figures in the same JSON.
    EXPECT_EQ(Texts(json),
              (QStringList{
                  QString::fromUtf8("Wczytano 38 pozycji Wyciągów"),
                  QString::fromUtf8("Sumy wyciągów\rUznanie___: %1\rObciążenie: %2")
                      .arg(jpkwb::FormatAmount(credits), jpkwb::FormatAmount(debits)),
                  QStringLiteral("Suma wg pola [Kwota operacji] = %1\rNazwaXML: <KwotaOperacji/>")
                      .arg(jpkwb::FormatAmount(amounts)),
                  QString::fromUtf8("Aktywna kolumna [Nazwa podmiotu] nie jest klasy \"KWOTA\""),
                  QString::fromUtf8("Ustawić \"Saldo końcowe\" według salda początkowego i kwot operacji wyciągów ?"),
                  QString::fromUtf8("Saldo końcowe ustawiono na %1").arg(closing),
                  QString::fromUtf8("Ustawić \"Saldo końcowe\" według salda początkowego i kwot operacji wyciągów ?"),
                  QString::fromUtf8("Wprowadzone saldo końcowe %1\rjest zgodne z przeliczonym.\rNie ma potrzeby "
                                    "weryfikacji")
                      .arg(closing),
                  QString::fromUtf8("Polega na ustawieniu kolumny \"Saldo operacji\" wg pozycji \"Saldo początkowe\" i "
                                    "operacji kolejnych wpisów ?\rRozpocząć nieodwracalny proces ?"),
                  QStringLiteral("Salda poustawiane"),
                  QString::fromUtf8("Wyciągi:\r\nNazwaPodmiotu:[256](%1)\r\nOpisOperacji:[256](%2)\r\n.koniec")
                      .arg(json["longestSeen"]["NazwaPodmiotu"].toInt())
                      .arg(json["longestSeen"]["OpisOperacji"].toInt()),
              }));
    // The header now holds the closing balance set by the first saldo-koncowe.
    EXPECT_DOUBLE_EQ(json["header"]["SaldoKoncowe"].toDouble(), opening + amounts);
    // Every row's balance follows from the opening balance and the operations up to it.
    double balance = opening;
    // Balances run on from the opening balance. With an opening of 1000 and amounts 100 and -30,
    // the rows must show 1100 and then 1070.
    for (const QJsonValue& row : rows) {
        balance += row["KwotaOperacji"].toDouble();
        EXPECT_DOUBLE_EQ(row["SaldoOperacji"].toDouble(), balance);
    }
}

TEST(CliSums, QuestionsAnsweredNoChangeNothingAndFail) {
    // A run with no actions gives the rows to compare against.
    const CliRun before = RunCli({"preview", "--json", "-c", kExampleIni, kExampleTxt, "--header", "SaldoKoncowe=1"});
    // Without --yes, each question is answered No.
    const CliRun run = RunCli({"preview", "--json", "-c", kExampleIni, kExampleTxt, "--header", "SaldoKoncowe=1",
                               "--do", "ustaw-saldo", "--do", "saldo-koncowe"});
    EXPECT_EQ(run.exitCode, 1); // a question answered No: the job was not done
    const QJsonObject json = run.json();
    // The rows are compared whole, so ustaw-saldo must not have touched any balance.
    EXPECT_EQ(json["rows"], before.json()["rows"]);
    EXPECT_EQ(json["header"]["SaldoKoncowe"].toDouble(), 1.0);
    const QJsonArray messages = json["messages"].toArray();
    // There are three messages: the load count and the two questions, which stand at index 1 and
    // 2.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[1]["kind"].toString(), QStringLiteral("question"));
    EXPECT_EQ(messages[1]["answer"].toString(), QStringLiteral("no"));
    EXPECT_EQ(messages[2]["answer"].toString(), QStringLiteral("no"));
}
