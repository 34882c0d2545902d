// "Importuj wyciąg bankowy (MT940, camt.053)" on a workspace: the samples, malformed files that change
// nothing, the encoding and append settings, and a stop.
#include "test_paths.h"
#include "app/actions.h"
#include "app/workspace.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "common/recording_ui.h"

#include "money_support.h"
#include "qt_printers.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

// The samples are found relative to the schema folder set at build time. kData holds the tests'
// own import files.
const QString kSamples = QStringLiteral(JPKWB_SCHEMA_DIR "/../../samples/bank_exports/");
const QString kData = QStringLiteral(JPKWB_TEST_DATA "/import/");
// Every failed import in these tests is reported as a single error that starts with this prefix.
const QString kPrefix = QString::fromUtf8("Błąd importu wyciągu bankowego: ");

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The count in its Polish form: "1 pozycję", "2 pozycje", "5 pozycji".
QString imported(int count) {
    return utf8("Wczytano %1 z wyciągu bankowego").arg(jpkwb::CountedNoun(count, "pozycję", "pozycje", "pozycji"));
}

// A failed open records a failure naming the path. The test then compares against whatever readAll
// gave.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// gtest builds a new fixture for each test, so every test starts from this workspace with its own
// temporary folder and a fresh RecordingUi.
class BankImportAction : public ::testing::Test {
protected:
    // The program holds data before each import: a header and two rows.
    BankImportAction() {
        // A NIP, an account and a closing balance of 12,50, plus rows 1 and 2 with balance 12,50.
        // These let a test tell whether an import replaced the rows, appended to them or left them
        // alone.
        ws.header().setText(HeaderItem::Nip, QStringLiteral("9542751368"));
        ws.header().setText(HeaderItem::Account, QStringLiteral("PL61109010140000071219812874"));
        ws.header().setAmount(HeaderItem::ClosingBalance, Zl(12.5));
        for (int i = 1; i <= 2; ++i) {
            StatementRow row;
            row.setInteger(kRowNumberColumn, i);
            row.setText(kCounterpartyColumn, QStringLiteral("Przed importem"));
            row.setAmount(kBalanceColumn, Zl(12.5));
            ws.statementRows().appendRow(row);
        }
    }

    // Writes the bytes unchanged into the fixture's folder. The file closes on return, before the
    // import reads it.
    QString write(const QByteArray& bytes, const char* name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The balance of each row in table order, a short record of which rows the table holds. Before
    // any import it is {12.5, 12.5}.
    QList<double> balances() const {
        QList<double> out;
        for (const StatementRow& row : ws.statementRows().rows())
            out << row.amount(kBalanceColumn).toDouble();
        return out;
    }

    QTemporaryDir dir;
    Workspace ws;
    RecordingUi ui;
};

} // namespace

TEST_F(BankImportAction, SamplesImportAsTheyAre) {
    // messages lists every text the import shows, in order. balances are the row balances after
    // the import.
    struct Case {
        const char* name;
        QString file;
        QStringList messages;
        QList<double> balances;
        double opening;
        double closing;
        const char* account;
    } cases[] = {
        {"mBank MT940",
         kSamples + "mBank__mt940.sta",
         {imported(3)},
         {0.41, 0.42, 0.43},
         0.40,
         0.43,
         "PL29114010810000267002001002"},
        {"mBank MT940 that does not reconcile",
         kSamples + "mBank__with_newline_in_tnr.sta",
         {utf8("Wyciąg 3/1: saldo końcowe 860,17 nie wynika z salda początkowego 0,46 i sumy operacji 89,00 (0,46 + "
               "89,00 = 89,46)"),
          imported(2)},
         {45.46, 89.46},
         0.46,
         860.17,
         "PL29114010810000267002001002"},
        {"camt.053.001.02, two statements and a reversal",
         kData + "camt053_v02.xml",
         {imported(3)},
         {3000.0, 2849.5, 3000.0},
         1000.0,
         3000.0,
         "PL61109010140000071219812874"},
    };
    // All cases import into the same workspace. Each import replaces the rows, so the balances
    // come from that file alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingUi caseUi;
        EXPECT_TRUE(importBankFile(ws, caseUi, c.file));
        // The reconciliation text comes before the count and is not an error. In the second case
        // 0,46 plus the operations' 89,00 gives 89,46, not the stated 860,17, yet the two rows are
        // still imported.
        EXPECT_EQ(caseUi.texts(), c.messages);
        // No error, and the last message is Info, so warnings alone never fail an import.
        EXPECT_FALSE(caseUi.hasError());
        EXPECT_EQ(caseUi.messages.last().kind, UiMessage::Info);
        EXPECT_EQ(balances(), c.balances); // the rows before were replaced
        EXPECT_EQ(ws.header().amount(HeaderItem::OpeningBalance), Zl(c.opening));
        EXPECT_EQ(ws.header().amount(HeaderItem::ClosingBalance), Zl(c.closing));
        EXPECT_EQ(ws.header().text(HeaderItem::Account), QString::fromLatin1(c.account));
        // The account is taken from the file, while the NIP stays as the fixture set it.
        EXPECT_EQ(ws.header().text(HeaderItem::Nip), "9542751368");
        // Exactly one progress run ends per import, and the busy mark is cleared afterwards.
        EXPECT_EQ(caseUi.progressEnds, 1);
        EXPECT_FALSE(ws.isBusy());
    }
}

// Whatever ends the reading is told behind the prefix, and the header and the rows stay as they were.
TEST_F(BankImportAction, FilesThatEndWithAnErrorChangeNothing) {
    const QByteArray mt940 = readBytes(kSamples + "mBank__mt940.sta");
    // The generator is seeded, so the random bytes are the same on every run.
    QByteArray random(4096, Qt::Uninitialized);
    QRandomGenerator generator(15);
    for (char& b : random)
        b = static_cast<char>(generator.bounded(256));
    // A path in the fixture folder that is never written.
    const QString missing = dir.filePath(QStringLiteral("brak.sta"));
    // whole means the text must equal the prefix plus message. Otherwise it only has to contain
    // message, for texts that carry a parser position or a path. The amount case removes "0,01"
    // from the first :61:, and the cut-short case keeps only the bytes before :62F:.
    struct Case {
        const char* name;
        QString file;
        QString message; // behind the prefix; a start of it for the messages of other parts
        bool whole;
    } cases[] = {
        {"MT942 interim report", kSamples + "mBank__mt942.sta",
         utf8(
             "Plik jest raportem śródokresowym MT942 (pole :34F: w wierszu 5), a nie wyciągiem MT940: raport nie ma "
             "salda początkowego ani końcowego, więc nie może być wczytany jako wyciąg. Pobierz z banku wyciąg MT940."),
         true},
        {":61: without an amount",
         write(QByteArray(mt940).replace(":61:1701190119CN0,01NTRF", ":61:1701190119CNTRF"), "bez_kwoty.sta"),
         utf8("Błąd w pliku MT940, wiersz 6: w polu :61: brak kwoty operacji"), true},
        {"cut short", write(mt940.left(mt940.indexOf(":62F:")), "urwany.sta"),
         utf8("Błąd w pliku MT940, wiersz 23: wyciąg rozpoczęty w wierszu 2 urywa się przed saldem końcowym (:62F:); "
              "plik jest niepełny lub uszkodzony"),
         true},
        {"random bytes", write(random, "losowe.sta"),
         utf8("Nie rozpoznano formatu wyciągu bankowego: plik nie jest wyciągiem MT940 (pola :20:, :25:, :60F:, :61:, "
              ":62F:) ani wyciągiem XML camt.053"),
         true},
        {"camt.053 cut short", write(readBytes(kData + "camt053_v02.xml").left(1500), "urwany.xml"),
         utf8("Plik camt.053 nie jest poprawnym dokumentem XML: wiersz "), false},
        {"no such file", missing, missing, false},
    };
    // Snapshots are taken once, before all cases. Every case must leave the header, the rows and
    // the longest-seen record equal to them.
    const StatementHeader headerBefore = ws.header().values();
    const QList<StatementRow> rowsBefore = ws.statementRows().rows();
    const LongestSeen longestBefore = ws.statementRows().longestSeen();
    // The spies run across all cases and must stay empty to the end. So no failing case may touch
    // the header or reset the table, even to put back the same values.
    QSignalSpy headerChanged(&ws.header(), &HeaderValues::changed);
    QSignalSpy reset(&ws.statementRows(), &StatementTable::aboutToBeReset);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingUi caseUi;
        EXPECT_FALSE(importBankFile(ws, caseUi, c.file));
        // Exactly one message, the error. A warning shown before it would fail here.
        ASSERT_EQ(caseUi.messages.size(), 1) << caseUi.texts().join(u'|').toStdString();
        EXPECT_EQ(caseUi.messages[0].kind, UiMessage::Error);
        const QString& text = caseUi.messages[0].text;
        if (c.whole)
            EXPECT_EQ(text, kPrefix + c.message);
        else
            EXPECT_TRUE(text.startsWith(kPrefix) && text.contains(c.message)) << text.toStdString();
        EXPECT_EQ(ws.header().values(), headerBefore);
        EXPECT_EQ(ws.statementRows().rows(), rowsBefore);
        EXPECT_EQ(ws.statementRows().longestSeen(), longestBefore);
    }
    EXPECT_TRUE(headerChanged.isEmpty());
    EXPECT_TRUE(reset.isEmpty());
}

// MT940 text is decoded by cb_PL when the user fixed it, else by what its content shows; camt.053
// by its own declaration.
TEST_F(BankImportAction, EncodingOfTheSettingsOrOfTheContent) {
    // The :86: field holds Polish letters, so its CP852 bytes decode differently under
    // Windows-1250.
    const QString text = utf8(":20:X\r\n:25:PL57102024720000640201234567\r\n:28C:5\r\n:60F:C240228PLN10,00\r\n"
                              ":61:2402290301C110,00NTRFNONREF\r\n:86:150<00Przelew<20Zapłata za fakturę<27Spółdz"
                              "ielnia Mleczarska Łąka\r\n:62F:C240301PLN120,00\r\n-\r\n");
    QStringEncoder cp852("IBM852");
    ASSERT_TRUE(cp852.isValid());
    const QString path = write(cp852.encode(text), "cp852.sta");
    // encoding is the cb_PL item index set before the import. chosen says whether it is marked as
    // picked by the user. right says whether the counterparty and description decode as written.
    struct Case {
        const char* name;
        int encoding; // cb_PL
        bool chosen;  // by the user in this session
        bool right;
        QStringList notes; // before the count
    } cases[] = {
        {"CP852 kept in the settings", 2, false, true, {}},
        {"the initial Windows 1250: the content decides",
         0,
         false,
         true,
         {utf8("Plik %1: kodowanie znaków rozpoznane po treści: CP852 (w ustawieniach wybrano Windows-1250)")
              .arg(path)}},
        {"Windows 1250 chosen by the user",
         0,
         true,
         false,
         {utf8("Plik %1, wiersz 6: wiersz wygląda na zapisany w kodowaniu CP852, a odczytano go w kodowaniu "
               "Windows-1250; sprawdź jego tekst")
              .arg(path),
          utf8("Plik %1, wiersz 6: bajt 0x88 nie ma znaku w kodowaniu Windows-1250 i został pominięty").arg(path),
          utf8("Plik %1 wygląda na zapisany w kodowaniu CP852, a w ustawieniach wybrano Windows-1250").arg(path)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh workspace per case, so a user's mark from one case does not carry into the next.
        Workspace fresh;
        RecordingUi caseUi;
        fresh.settings().setItemIndex(Setting::Encoding, c.encoding);
        if (c.chosen)
            fresh.settings().markChosen(Setting::Encoding);
        // Every case imports the row; only the decoded text and the notes differ. A kept setting
        // decodes directly, a setting never chosen yields to the content with one note, and a
        // user's choice stands against the content with three notes.
        EXPECT_TRUE(importBankFile(fresh, caseUi, path));
        ASSERT_EQ(fresh.statementRows().rowCount(), 1);
        EXPECT_EQ(fresh.statementRows().row(0).text(kCounterpartyColumn) == utf8("Spółdzielnia Mleczarska Łąka"),
                  c.right);
        EXPECT_EQ(fresh.statementRows().row(0).text(kDescriptionColumn) == utf8("Zapłata za fakturę"), c.right);
        // The notes come before the count message.
        EXPECT_EQ(caseUi.texts(), c.notes + QStringList{imported(1)});
    }
}

// chb_wb_append: the rows go after those in the table, numbered on, and the balances are compared.
TEST_F(BankImportAction, AppendedAfterTheRowsInTheTable) {
    // With append on, the second import of the same file adds its three rows after the first three
    // instead of replacing them.
    ws.settings().setChecked(Setting::AppendRows, true);
    ws.header().setText(HeaderItem::Account, QString());
    EXPECT_TRUE(importBankFile(ws, ui, kSamples + "mBank__mt940.sta"));
    EXPECT_TRUE(importBankFile(ws, ui, kSamples + "mBank__mt940.sta"));
    // Each import compares the file's opening balance 0,40 with the balance of the table's last
    // row. That is 12,50 from the fixture the first time and 0,43 from the first import the second
    // time. A mismatch gives a note, and the rows are still added.
    EXPECT_EQ(ui.texts(), (QStringList{utf8("Saldo początkowe 0,40 wyciągu 1/1 różni się od salda 12,50 ostatniej "
                                            "pozycji w tabeli: dopisane pozycje nie łączą się z poprzednimi"),
                                       imported(3),
                                       utf8("Saldo początkowe 0,40 wyciągu 1/1 różni się od salda 0,43 ostatniej "
                                            "pozycji w tabeli: dopisane pozycje nie łączą się z poprzednimi"),
                                       imported(3)}));
    QList<int> numbers;
    for (const StatementRow& row : ws.statementRows().rows())
        numbers << row.integer(kRowNumberColumn);
    // Numbers continue from the last row: 1 and 2 from the fixture, 3 to 5 and 6 to 8 from the two
    // imports.
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(balances(), (QList<double>{12.5, 12.5, 0.41, 0.42, 0.43, 0.41, 0.42, 0.43}));
    // The period and the opening balance belong to the rows that were there first.
    EXPECT_EQ(ws.header().amount(HeaderItem::OpeningBalance), Zl(0.0));
    // The closing balance and the end of the period follow the last rows appended. The fixture
    // never set an opening balance or a start date, so they stay 0 and kNoDate.
    EXPECT_EQ(ws.header().amount(HeaderItem::ClosingBalance), Zl(0.43));
    EXPECT_EQ(DateToText(ws.header().date(HeaderItem::PeriodTo)), "2017-01-19");
    EXPECT_EQ(ws.header().date(HeaderItem::PeriodFrom), kNoDate);
}

TEST_F(BankImportAction, AStopHalfwayChangesNothing) {
    // 20,000 operations in one statement.
    const int count = 20'000;
    // Every operation is a credit of 1,00 from an opening of 0,00, so the closing balance of
    // 20000,00 reconciles.
    QByteArray file = ":20:DUZY\r\n:25:PL29114010810000267002001002\r\n:28C:1/1\r\n:60F:C240105PLN0,00\r\n";
    for (int i = 0; i < count; ++i)
        file += ":61:2401050105CN1,00NTRFNONREF//MB" + QByteArray::number(i) +
                "\r\n:86:911 PRZELEW; OD: KONTRAHENT; TYT.: FAKTURA " + QByteArray::number(i) + "\r\n";
    file += ":62F:C240105PLN" + QByteArray::number(count) + ",00\r\n-\r\n";
    const QString path = write(file, "duzy.sta");
    const StatementHeader headerBefore = ws.header().values();
    const QList<StatementRow> rowsBefore = ws.statementRows().rows();

    // An interval of 0 reports progress at every step, so cancelWhen is asked often enough to stop
    // halfway. The interval is put back right after the import, before any check, so later tests
    // see the normal one.
    ProgressMeter::setIntervalForTesting(std::chrono::milliseconds(0));
    // Stops once half is done, for example at 10000 of 20000. A total of 0 never stops it.
    ui.cancelWhen = [](qint64 done, qint64 total) { return total > 0 && done * 2 >= total; };
    EXPECT_FALSE(importBankFile(ws, ui, path));
    ProgressMeter::setIntervalForTesting(ProgressMeter::kInterval);
    EXPECT_TRUE(ui.cancelled);
    // A stop shows no message at all and still ends its progress run exactly once.
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(u'|').toStdString();
    EXPECT_EQ(ui.progressEnds, 1);
    EXPECT_EQ(ws.header().values(), headerBefore);
    EXPECT_EQ(ws.statementRows().rows(), rowsBefore);
    EXPECT_FALSE(ws.isBusy());

    // A new RecordingUi with no cancelWhen imports the same file in full, so the stop left nothing
    // that blocks a second try.
    RecordingUi patient;
    EXPECT_TRUE(importBankFile(ws, patient, path));
    EXPECT_EQ(patient.texts(), QStringList{imported(count)});
    EXPECT_EQ(ws.statementRows().rowCount(), count);
    EXPECT_EQ(ws.header().amount(HeaderItem::ClosingBalance), Zl(count));
}

TEST_F(BankImportAction, NothingWhileOtherWorkRuns) {
    const QList<StatementRow> rowsBefore = ws.statementRows().rows();
    // Held for the rest of the test. While the workspace is busy, the import returns false with no
    // message and no change.
    Workspace::BusyScope other(ws);
    EXPECT_FALSE(importBankFile(ws, ui, kSamples + "mBank__mt940.sta"));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(ws.statementRows().rows(), rowsBefore);
}

// A file of three accounts: the chooser sees them all and takes one, or every one, which are then
// held together, shown one at a time, and written one file each; nothing is taken when it answers
// nothing; another import lets them go.
TEST_F(BankImportAction, SeveralAccountsOneOrEveryOne) {
    // The chooser records the summaries it is offered, clearing them on each call. It returns
    // answer: an index into the accounts, kAllAccounts, or nothing.
    const QString file = QStringLiteral(JPKWB_TEST_DATA "/bank/three_accounts.sta");
    QStringList offered;
    // 1 picks the second account offered, the EUR one.
    std::optional<int> answer = 1;
    BankImportRequest request{{file}, BankPeriod(), [&](const QList<BankAccount>& accounts) {
                                  offered.clear();
                                  for (const BankAccount& account : accounts)
                                      offered << accountSummary(account);
                                  return answer;
                              }};
    RecordingUi one;
    EXPECT_TRUE(importBankFiles(ws, one, request));
    EXPECT_EQ(offered, (QStringList{utf8("PL61109010140000071219812874 (PLN, 1 operacja, 2024-05-31 – 2024-06-30)"),
                                    utf8("PL27114020040000300201355387 (EUR, 1 operacja, 2024-05-31 – 2024-06-30)"),
                                    utf8("PL57102024720000640201234567 (PLN, 1 operacja, 2024-05-31 – 2024-06-30)")}));
    EXPECT_EQ(one.texts(), QStringList{imported(1)});
    EXPECT_EQ(ws.header().text(HeaderItem::Account), "PL27114020040000300201355387");
    EXPECT_EQ(ws.header().text(HeaderItem::Currency), "EUR");
    EXPECT_EQ(balances(), QList<double>{469.75});
    // Taking a single account leaves no set of held accounts.
    EXPECT_FALSE(ws.heldAccounts().several());

    // No answer: nothing changes.
    answer.reset();
    const QList<StatementRow> rowsBefore = ws.statementRows().rows();
    RecordingUi none;
    EXPECT_FALSE(importBankFiles(ws, none, request));
    EXPECT_TRUE(none.messages.isEmpty());
    EXPECT_EQ(ws.statementRows().rows(), rowsBefore);

    // Every account: the first shown, the others held; what is edited in one stays with it.
    answer = kAllAccounts;
    RecordingUi all;
    EXPECT_TRUE(importBankFiles(ws, all, request));
    // One summary message lists each account with its row count, the lines parted by CR LF.
    EXPECT_EQ(
        all.texts(),
        QStringList{utf8("Wczytano 3 pozycje z wyciągów 3 rachunków:\r\nPL61109010140000071219812874 (PLN, 1 "
                         "pozycja)\r\nPL27114020040000300201355387 (EUR, 1 pozycja)\r\nPL57102024720000640201234567 "
                         "(PLN, 1 pozycja)\r\n„Generuj JPK” zapisze każdy rachunek w osobnym pliku.")});
    HeldAccounts& held = ws.heldAccounts();
    ASSERT_TRUE(held.several());
    // The first account is shown, and its only row has a balance of 620,00.
    EXPECT_EQ(held.shown(), 0);
    EXPECT_EQ(ws.header().text(HeaderItem::Account), "PL61109010140000071219812874");
    EXPECT_EQ(balances(), QList<double>{620.0});
    // The edit to account 0's row must survive showing account 2 and coming back. Meanwhile the
    // shared NIP stays in the header.
    StatementRow edited = ws.statementRows().row(0);
    edited.setText(kCounterpartyColumn, QStringLiteral("Poprawiona nazwa"));
    ws.statementRows().setRow(0, edited);
    held.show(2);
    EXPECT_EQ(ws.header().text(HeaderItem::Account), "PL57102024720000640201234567");
    EXPECT_EQ(ws.header().amount(HeaderItem::ClosingBalance), Zl(575.5));
    EXPECT_EQ(ws.header().text(HeaderItem::Nip), "9542751368"); // shared by all
    held.show(0);
    EXPECT_EQ(ws.statementRows().row(0).text(kCounterpartyColumn), "Poprawiona nazwa");

    // "Generuj JPK": one file each, named by the account; fn_JPK and the account shown stay.
    const QString pattern = dir.filePath(QStringLiteral("JPK_czerwiec.xml"));
    ws.settings().setText(Setting::JpkFileName, pattern);
    // Account 1 is shown during writing. Generation must leave it shown and leave fn_JPK as set.
    held.show(1);
    RecordingUi writing;
    // One file per held account, in the order they were offered. The account goes before the
    // pattern's extension, so JPK_czerwiec.xml becomes
    // JPK_czerwiec_PL61109010140000071219812874.xml.
    const QList<AccountJpkFile> files = generateJpkPerAccount(ws, writing, true);
    ASSERT_EQ(files.size(), 3);
    const char* const accounts[] = {"PL61109010140000071219812874", "PL27114020040000300201355387",
                                    "PL57102024720000640201234567"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(accounts[k]);
        EXPECT_EQ(files[k].account, QLatin1String(accounts[k]));
        EXPECT_EQ(files[k].outcome.kind, GenerateOutcome::Kind::Written);
        EXPECT_EQ(files[k].outcome.fileName, dir.filePath(QStringLiteral("JPK_czerwiec_%1.xml").arg(accounts[k])));
        EXPECT_TRUE(readBytes(files[k].outcome.fileName)
                        .contains(QByteArray("<NumerRachunku>") + accounts[k] + "</NumerRachunku>"));
    }
    // The first account's file carries the edit made while it was shown.
    EXPECT_TRUE(readBytes(files[0].outcome.fileName).contains("<NazwaPodmiotu>Poprawiona nazwa</NazwaPodmiotu>"));
    EXPECT_EQ(ws.settings().text(Setting::JpkFileName), pattern);
    EXPECT_EQ(held.shown(), 1);
    EXPECT_EQ(ws.header().text(HeaderItem::Account), "PL27114020040000300201355387");

    // Another import lets the held accounts go.
    EXPECT_TRUE(importBankFile(ws, ui, kSamples + "mBank__mt940.sta"));
    EXPECT_FALSE(held.several());
}

TEST(JpkFileNameForAccount, PatternsFolderOrInsertedAccount) {
    QTemporaryDir dir;
    const QString account = QStringLiteral("PL61109010140000071219812874");
    // insert is the third argument of jpkFileNameForAccount. perAccount is what
    // namesFilePerAccount must say of the pattern.
    struct Case {
        QString pattern;
        bool insert;
        QString name;
        bool perAccount;
    } cases[] = {
        {QStringLiteral("wyniki/JPK_{rachunek}.xml"), false, "wyniki/JPK_" + account + ".xml", true},
        {dir.path(), false, dir.filePath("JPK_WB_" + account + ".xml"), true},
        {QStringLiteral("JPK.xml"), true, "JPK_" + account + ".xml", false},
        {QStringLiteral("JPK.xml"), false, QStringLiteral("JPK.xml"), false},
        {QStringLiteral("dane.v2/JPK"), true, "dane.v2/JPK_" + account, false},
    };
    // {rachunek} is replaced, and a folder gets JPK_WB_<account>.xml inside it; both count as
    // naming a file per account. A plain name gets _<account> before its extension only when
    // insert is true. In dane.v2/JPK the dot is in the folder, so the account goes at the very
    // end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        EXPECT_EQ(jpkFileNameForAccount(c.pattern, account, c.insert), c.name);
        EXPECT_EQ(namesFilePerAccount(c.pattern), c.perAccount);
    }
}

// A gap between two statements of an account is a finding of that account's data, at the row where
// the later statement starts: the content checks of the data report it beside their own; another
// account shown has its own; an import that replaces the rows lets it go.
TEST_F(BankImportAction, GapsBetweenStatementsAreFindingsOfTheirAccount) {
    // Builds one MT940 statement. :28C: carries its number, the opening and closing balances are
    // passed as text, entry is the :61: dates and amount, and the balance dates are fixed.
    const auto statement = [](const char* account, int number, const char* opening, const char* entry,
                              const char* closing) {
        return QByteArray(":20:W") + QByteArray::number(number) + "\r\n:25:" + account +
               "\r\n:28C:" + QByteArray::number(number) + "\r\n:60F:C240101PLN" + opening + "\r\n:61:" + entry +
               "NTRFNONREF\r\n:86:Przelew\r\n:62F:C240131PLN" + closing + "\r\n-\r\n";
    };
    // The first account jumps from statement 1 to 3. The second has statements 1 and 2, but its
    // last entry is 2024-02-06 while the first account's reaches 2024-03-05.
    const QString file = write(statement("PL61109010140000071219812874", 1, "100,00", "2401050105C10,00", "110,00") +
                                   statement("PL61109010140000071219812874", 3, "110,00", "2403050305C5,00", "115,00") +
                                   statement("PL27114020040000300201355387", 1, "50,00", "2401060106C1,00", "51,00") +
                                   statement("PL27114020040000300201355387", 2, "51,00", "2402060206C2,00", "53,00"),
                               "dwa_rachunki.sta");
    // The chooser takes every account.
    BankImportRequest request{{file}, BankPeriod(), [](const QList<BankAccount>&) { return kAllAccounts; }};
    ASSERT_TRUE(importBankFiles(ws, ui, request));
    ASSERT_TRUE(ws.heldAccounts().several());

    ASSERT_EQ(ws.statementGaps().size(), 1u);
    const Finding gap = ws.statementGaps().front();
    EXPECT_EQ(gap.rule, "ciaglosc-wyciagow");
    EXPECT_EQ(gap.severity, Finding::Warning);
    // Row 2 is where statement 3 starts, since the first account has one row per statement.
    EXPECT_EQ(gap.row, 2);
    EXPECT_EQ(gap.item, "NumerWiersza");
    EXPECT_EQ(gap.text, utf8("Wiersz 2: Między wyciągami 1 i 3 brakuje wyciągu: po numerze 1 jest numer 3"));
    RecordingUi checking;
    const ContentCheckOutcome checks = checkStatementContent(ws, checking);
    // The content check lists the gap exactly once beside its own findings, and warningCount
    // includes it.
    EXPECT_EQ(std::count(checks.result.findings.begin(), checks.result.findings.end(), gap), 1);
    EXPECT_EQ(checks.result.warningCount,
              std::count_if(checks.result.findings.begin(), checks.result.findings.end(),
                            [](const Finding& f) { return f.severity == Finding::Warning; }));

    // The other account has its own: its statements end in February, the import's period in March.
    ws.heldAccounts().show(1);
    ASSERT_EQ(ws.statementGaps().size(), 1u);
    EXPECT_EQ(ws.statementGaps().front().item, "DataDo");
    EXPECT_EQ(ws.statementGaps().front().text,
              utf8("Brakuje wyciągu na końcu okresu: wyciągi rachunku PL27114020040000300201355387 kończą się "
                   "2024-02-06, a okres 2024-03-05"));
    // Back on account 0, the same single finding returns.
    ws.heldAccounts().show(0);
    EXPECT_EQ(ws.statementGaps(), std::vector<Finding>{gap});

    // "Generuj JPK" asks before writing the file of an account with gaps: No writes nothing.
    const QString target = dir.filePath(QStringLiteral("JPK_luki.xml"));
    ws.settings().setText(Setting::JpkFileName, target);
    RecordingUi declining;
    // RecordingUi answers No unless answerYes is set, so the question is asked and nothing is
    // written.
    EXPECT_EQ(generateJpk(ws, declining).kind, GenerateOutcome::Kind::Declined);
    ASSERT_EQ(declining.messages.size(), 1);
    EXPECT_EQ(declining.messages.first().kind, UiMessage::Question);
    EXPECT_TRUE(declining.messages.first().safeDefault) << "Enter must not write a file with gaps";
    // The question carries the gap text without its "Wiersz 2: " start. mid begins two characters
    // after the first colon, past the colon and the space.
    EXPECT_TRUE(declining.messages.first().text.contains(gap.text.mid(gap.text.indexOf(u':') + 2)))
        << declining.messages.first().text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    RecordingUi agreeing;
    agreeing.answerYes = true;
    // Yes writes the file despite the gap.
    EXPECT_EQ(generateJpk(ws, agreeing).kind, GenerateOutcome::Kind::Written);
    EXPECT_TRUE(QFileInfo::exists(target));

    // A single-account import replaces the rows and drops the findings.
    EXPECT_TRUE(importBankFile(ws, ui, kSamples + "mBank__mt940.sta"));
    EXPECT_TRUE(ws.statementGaps().empty());

    // Erasing every row lets them go too.
    ASSERT_TRUE(importBankFiles(ws, ui, request));
    EXPECT_EQ(ws.statementGaps().size(), 1u);
    // clear() alone, with no import, empties them as well.
    ws.statementRows().clear();
    EXPECT_TRUE(ws.statementGaps().empty());
}

// An account from a bank file is one part of a file name whatever it holds: no folder separator, no
// dot, no control character survives, so a pattern's folder is the only folder; names that meet
// after that, or after the file name rule, get a number.
TEST(JpkFileNameForAccount, HostileAccountsStayOneNamePart) {
    // part is what accountFileNamePart must return. Each '/', '\', ':', '.', control character,
    // space and non-ASCII letter becomes one '_'. So "../../evil" gives six underscores followed
    // by evil, and "Żółw 1" gives ___w_1.
    struct Case {
        QString account;
        QString part;
    } cases[] = {
        {QStringLiteral("../../evil"), QStringLiteral("______evil")},
        {QStringLiteral("BPHKPLPK/320000546101"), QStringLiteral("BPHKPLPK_320000546101")},
        {QStringLiteral("A\\B"), QStringLiteral("A_B")},
        {QStringLiteral("C:D"), QStringLiteral("C_D")},
        {QStringLiteral("KON") + QChar(u'\0') + QStringLiteral("TO\r\n1"), QStringLiteral("KON_TO__1")},
        {QStringLiteral("Żółw 1"), QStringLiteral("___w_1")},
        {QStringLiteral("PL61109010140000071219812874"), QStringLiteral("PL61109010140000071219812874")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account.toStdString());
        EXPECT_EQ(accountFileNamePart(c.account), c.part);
        // For a placeholder, a folder and a plain-name pattern alike, the name stays in out/ with
        // no further '/' and contains the part.
        for (const QString& pattern :
             {QStringLiteral("out/{rachunek}.xml"), QStringLiteral("out/"), QStringLiteral("out/JPK.xml")}) {
            const QString name = jpkFileNameForAccount(pattern, c.account, true);
            EXPECT_TRUE(name.startsWith(QStringLiteral("out/"))) << name.toStdString();
            EXPECT_FALSE(name.mid(4).contains(u'/')) << name.toStdString();
            EXPECT_TRUE(name.contains(c.part)) << name.toStdString();
        }
    }

    // KONTO?1 becomes KONTO_1 under the file name rule and meets the first name, so it gets _2,
    // and the third gets _3. out/./KONTO_1_2.xml names the same file as that _2, so it gets _2_2.
    // The 81-letter name is shortened and gets _2. told receives one text per renamed name, four
    // here.
    QStringList told;
    const QStringList asked{QStringLiteral("out/KONTO_1.xml"),
                            QStringLiteral("out/KONTO?1.xml"),
                            QStringLiteral("out/KONTO_1.xml"),
                            QStringLiteral("out/./KONTO_1_2.xml"),
                            QStringLiteral("out/inny.xml"),
                            QStringLiteral("out/") + QString(80, u'A') + "1.xml",
                            QStringLiteral("out/") + QString(80, u'A') + "2.xml",
                            QStringLiteral("out/") + QString(81, u'A') + "1.xml"};
    const QStringList names = distinctJpkFileNames(asked, &told);
    EXPECT_EQ(names, (QStringList{QStringLiteral("out/KONTO_1.xml"), QStringLiteral("out/KONTO_1_2.xml"),
                                  QStringLiteral("out/KONTO_1_3.xml"), QStringLiteral("out/./KONTO_1_2_2.xml"),
                                  QStringLiteral("out/inny.xml"), QStringLiteral("out/") + QString(80, u'A') + "1.xml",
                                  QStringLiteral("out/") + QString(80, u'A') + "2.xml",
                                  QStringLiteral("out/") + QString(48, u'A') + "1_2.xml"}));
    EXPECT_EQ(told.size(), 4);
    EXPECT_TRUE(told.first().contains(QStringLiteral("out/KONTO_1_2.xml"))) << told.first().toStdString();
}

// "Generuj JPK" never writes over a file the data was read from, nor under a name whose last part
// holds "\" or ":" where they part no folders.
TEST(JpkTargetRefusal, InputsAndForeignSeparatorsAreRefused) {
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("wyciag.xml"));
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<Document/>");
    file.close();
    // refusal holds a part of the expected text, or nullptr where the target must be accepted.
    struct Case {
        QString target;
        const char* refusal; // a part of it, or nothing
    } cases[] = {
        {input, "to plik, z którego wczytano dane"},
        {dir.filePath(QStringLiteral("./wyciag.xml")), "to plik, z którego wczytano dane"},
        {dir.filePath(QStringLiteral("inny.xml")), nullptr},
        {QStringLiteral("A\\B.xml"), "zawiera znak"},
        {QStringLiteral("C:D.xml"), "zawiera znak"},
        {QStringLiteral("c:d/plik.xml"), nullptr},
    };
    // The input is refused both under its own path and with ./ inside it. A '\' or ':' in the last
    // part is refused, while c:d as a folder part is accepted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const QString refusal = jpkTargetRefusal(c.target, {input});
        if (c.refusal)
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    }

    // Through "Generuj JPK": told, nothing written, the input as it was.
    Workspace ws;
    RecordingUi ui;
    // Yes to every question, so an answer cannot get past the refusal.
    ui.answerYes = true;
    // Recording the input as read is what makes an fn_JPK pointing at it a refusal.
    ws.addFilesRead({input});
    ws.settings().setText(Setting::JpkFileName, input);
    EXPECT_EQ(generateJpk(ws, ui).kind, GenerateOutcome::Kind::NotWritten);
    EXPECT_TRUE(ui.hasError());
    // The input keeps its bytes.
    EXPECT_EQ(readBytes(input), QByteArray("<Document/>"));
}
