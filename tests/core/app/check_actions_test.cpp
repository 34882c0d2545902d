// "Kontrola zgodności" as the user starts it: on the data in the window, on a JPK file, and after
// "Generuj JPK" with the verification ticked.
#include "app/actions.h"
#include "app/workspace.h"
#include "common/recording_ui.h"
#include "statement/statement_row.h"

#include "../jpk/jpk_file_support.h"
#include "money_support.h"
#include "qt_printers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace jpkwb;
using namespace jpktest;

namespace {

// rule|severity|row|item|text, one string per finding, so that a list compares at a glance.
QStringList Shown(const std::vector<Finding>& findings) {
    QStringList out;
    // Severity Error shows as E and anything else as W; a finding without a row shows "-", e.g.
    // the NIP finding in brokenFindings.
    for (const Finding& f : findings)
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(f.rule, f.severity == Finding::Error ? QStringLiteral("E") : QStringLiteral("W"),
                        f.row ? QString::number(*f.row) : QStringLiteral("-"), f.item, f.text);
    return out;
}

// Polish plural forms follow the count: 1 gives błąd, counts ending in 2 to 4 give błędy except 12
// to 14, the rest give błędów, e.g. 21 błędów, 22 ostrzeżenia, 104 błędy, 113 ostrzeżeń; a zero
// count is left out and two zeros give "brak uwag".
TEST(ContentCheckSummary, CountsErrorsAndWarningsInPolish) {
    const struct {
        qint64 errors, warnings;
        const char* text;
    } cases[] = {
        {0, 0, "Kontrola zgodności: brak uwag"},
        {1, 0, "Kontrola zgodności: 1 błąd"},
        {2, 1, "Kontrola zgodności: 2 błędy, 1 ostrzeżenie"},
        {5, 2, "Kontrola zgodności: 5 błędów, 2 ostrzeżenia"},
        {12, 22, "Kontrola zgodności: 12 błędów, 22 ostrzeżenia"},
        {21, 0, "Kontrola zgodności: 21 błędów"},
        {104, 113, "Kontrola zgodności: 104 błędy, 113 ostrzeżeń"},
        {0, 5, "Kontrola zgodności: 5 ostrzeżeń"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Only the two counts are set, so the summary is built from them alone, not from any
        // findings.
        ContentCheckResult result;
        result.errorCount = c.errors;
        result.warningCount = c.warnings;
        EXPECT_EQ(contentCheckSummary(result), QString::fromUtf8(c.text));
    }
}

// Each test gets a new folder, workspace and recording ui.
class CheckActions : public testing::Test {
protected:
    QTemporaryDir dir;
    Workspace ws;
    RecordingUi ui;

    // A statement whose content passes every rule; the rows carry numbers of their own, which the
    // writer replaces by 1, 2.
    void fillValidStatement() {
        // The balances chain: 48 000,00 + 2 777,42 = 50 777,42 on the second row, so the
        // continuity rule finds nothing.
        FillCompleteHeader(ws);
        AppendRow(ws.statementRows(), {{kRowNumberColumn, 7},
                                       {kOperationDateColumn, EncodeDate(2024, 3, 4)},
                                       {kCounterpartyColumn, QStringLiteral("Sklep Alfa")},
                                       {kDescriptionColumn, QStringLiteral("Zakup materiałów")},
                                       {kAmountColumn, -250.0},
                                       {kBalanceColumn, 48000.0}});
        AppendRow(ws.statementRows(), {{kRowNumberColumn, 3},
                                       {kOperationDateColumn, EncodeDate(2024, 3, 5)},
                                       {kCounterpartyColumn, QStringLiteral("Firma Beta")},
                                       {kDescriptionColumn, QStringLiteral("Zapłata za FV 12/2024")},
                                       {kAmountColumn, 2777.42},
                                       {kBalanceColumn, 50777.42}});
    }

    // A wrong NIP check digit and a break of the balance chain in the second row.
    void breakStatement() {
        // The expected finding gives its check digit as 7 where 8 is wanted.
        ws.header().setText(HeaderItem::Nip, QStringLiteral("9542751367"));
        // The row is copied out, changed and written back with setRow; 50 777,00 is 0,42 short of
        // 48 000,00 + 2 777,42, which breaks the chain.
        StatementRow second = ws.statementRows().row(1);
        second.setAmount(kBalanceColumn, Zl(50777.0));
        ws.statementRows().setRow(1, second);
    }

    // In Shown form; the balance finding names row 2, the 1-based position of the row changed at
    // index 1.
    const QStringList brokenFindings = {
        QStringLiteral("nip|E|-|NIP|NIP 9542751367: błędna cyfra kontrolna 7 (powinna być 8)"),
        QStringLiteral("saldo-ciaglosc|E|2|SaldoOperacji|Wiersz 2: saldo 50 777,00 nie wynika z poprzedniego salda "
                       "48 000,00 i kwoty 2 777,42"),
    };
};

// Checks the valid statement, then the same workspace after breakStatement, comparing findings and
// the one summary message each time.
TEST_F(CheckActions, TheDataInTheWindowIsCheckedAsItWouldBeWrittenAndTheSummaryTold) {
    fillValidStatement();
    // Checks the rows and header in the window, with no file written.
    ContentCheckOutcome outcome = checkStatementContent(ws, ui);
    EXPECT_EQ(outcome.kind, ContentCheckOutcome::Kind::Checked);
    EXPECT_EQ(outcome.result.rows, 2);
    EXPECT_EQ(Shown(outcome.result.findings), QStringList());
    // The summary is the only message; the findings themselves are not shown as messages.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Info);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Kontrola zgodności: brak uwag"));

    breakStatement();
    // Cleared so that only the second check's message is counted.
    ui.messages.clear();
    outcome = checkStatementContent(ws, ui);
    EXPECT_EQ(outcome.kind, ContentCheckOutcome::Kind::Checked);
    EXPECT_TRUE(outcome.hasErrors());
    EXPECT_EQ(Shown(outcome.result.findings), brokenFindings);
    ASSERT_EQ(ui.messages.size(), 1);
    // With errors the summary is shown as a Warning rather than as Info.
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Warning);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Kontrola zgodności: 2 błędy"));
    // The check leaves the workspace no longer busy.
    EXPECT_FALSE(ws.isBusy());
}

TEST_F(CheckActions, NothingRunsWhileBusyAndAStoppedCheckTellsNothing) {
    fillValidStatement();
    {
        // Holds the workspace busy until the end of this block; a check started meanwhile returns
        // Busy and reports nothing.
        Workspace::BusyScope other(ws);
        const ContentCheckOutcome outcome = checkStatementContent(ws, ui);
        EXPECT_EQ(outcome.kind, ContentCheckOutcome::Kind::Busy);
        EXPECT_TRUE(ui.messages.isEmpty());
        EXPECT_TRUE(ui.progressReports.isEmpty());
    }

    // 20000 rows give a check long enough to report progress and to be stopped partway.
    ws.statementRows().replaceRows(ManyRows(20000));
    EveryProgressReport everyReport;
    // The ui stops the check at the point HalfDone selects; the Cancelled outcome keeps no
    // findings and shows no summary.
    ui.cancelWhen = HalfDone;
    const ContentCheckOutcome outcome = checkStatementContent(ws, ui);
    EXPECT_EQ(outcome.kind, ContentCheckOutcome::Kind::Cancelled);
    EXPECT_TRUE(outcome.result.findings.empty());
    EXPECT_TRUE(ui.messages.isEmpty());
    ASSERT_FALSE(ui.progressReports.isEmpty());
    EXPECT_EQ(ui.progressReports.last().second, 20000); // the progress counts rows
    EXPECT_FALSE(ws.isBusy());
}

// The broken statement is generated with verification on, and the findings read from the file must
// equal those the data check gives.
TEST_F(CheckActions, GeneratingWithVerificationChecksTheWrittenFileLikeTheDataBeforeIt) {
    fillValidStatement();
    breakStatement();
    const QString file = dir.filePath(QStringLiteral("JPK_WB_kontrola.xml"));
    SetFileName(ws, file);
    ws.settings().setChecked(Setting::VerifyAfterGenerate, true);
    // Content errors do not stop the writing; they come back in outcome.checks.
    const GenerateOutcome outcome = generateJpk(ws, ui);
    ASSERT_EQ(outcome.kind, GenerateOutcome::Kind::Written);
    // The wrong NIP digit and the broken chain still pass the schema, which does not check them.
    EXPECT_EQ(outcome.valid, std::optional<bool>(true));
    ASSERT_TRUE(outcome.checks.has_value());
    EXPECT_EQ(outcome.checks->kind, ContentCheckOutcome::Kind::Checked);
    // The file holds what the data check saw: the same findings, rows at the same positions.
    ASSERT_EQ(Shown(outcome.checks->result.findings), brokenFindings);
    // Findings read from a file carry a line in it, here for the balance finding.
    EXPECT_GT(outcome.checks->result.findings[1].line, 0);
    // Only the verification is told; the findings are for the window's list.
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Budowa pliku %1 zgodna ze schemą XSD").arg(file)});

    // Without the verification nothing is checked.
    ws.settings().setChecked(Setting::VerifyAfterGenerate, false);
    // Any question on this second generation to the same file is answered Yes.
    ui.answerYes = true;
    EXPECT_FALSE(generateJpk(ws, ui).checks.has_value());
}

// A correct file is written first, then checked by path; a path with no file gives a Failed
// outcome and one error.
TEST_F(CheckActions, AFileIsCheckedWithItsSummaryAndAFileThatCannotBeReadIsAnError) {
    fillValidStatement();
    const QString file = dir.filePath(QStringLiteral("JPK_WB_dobry.xml"));
    SetFileName(ws, file);
    // Without verification, so the check below is the only one of this file.
    ASSERT_EQ(generateJpk(ws, ui).kind, GenerateOutcome::Kind::Written);
    // Drops the generation's messages, so only the check's summary is compared.
    ui.messages.clear();
    // Only the ui and the path are given: the check reads the rows from the file, not from the
    // workspace.
    ContentCheckOutcome outcome = checkJpkFileContent(ui, file);
    EXPECT_EQ(outcome.kind, ContentCheckOutcome::Kind::Checked);
    EXPECT_EQ(outcome.result.rows, 2);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Kontrola zgodności: brak uwag")});

    ui.messages.clear();
    const QString missing = dir.filePath(QStringLiteral("brak.xml"));
    outcome = checkJpkFileContent(ui, missing);
    EXPECT_EQ(outcome.kind, ContentCheckOutcome::Kind::Failed);
    // A file that cannot be read is not a finding, so hasErrors stays false though the outcome is
    // Failed.
    EXPECT_FALSE(outcome.hasErrors());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
    // The heading and the reason are joined by "\r"; only the start is fixed, so text after the
    // file name may vary.
    EXPECT_TRUE(ui.messages[0].text.startsWith(
        QStringLiteral("Błąd kontroli zgodności\rNie można otworzyć pliku \"%1\"").arg(missing)))
        << ui.messages[0].text.toStdString();
}

} // namespace
