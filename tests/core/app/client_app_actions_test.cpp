// "Importuj z aplikacji" over a workspace. The client programs are small /bin/sh scripts written
// into a temporary folder.
#include "app/actions.h"
#include "app/settings.h"
#include "app/workspace.h"
#include "client_run_printers.h"
#include "client_scripts.h"
#include "clientapp/client_run_job.h"
#include "common/date_value.h"
#include "common/recording_ui.h"
#include "qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

using namespace jpkwb;
using Kind = ClientAppOutcome::Kind;
using jpktest::Quoted;
using jpktest::WriteFile;
using jpktest::WriteOldExchangeFile;
using jpktest::WriteScript;
using jpktest::WaitFor;

namespace jpkwb {
// Lets gtest print outcome kinds by name; the table is indexed by the enumerator's integer value,
// so it relies on Kind's nine enumerators counting from 0 in this order.
void PrintTo(ClientAppOutcome::Kind kind, std::ostream* os) {
    static const char* const kNames[] = {"Off",      "Busy",         "CheckFailed",   "CallFailed", "NotStarted",
                                         "Declined", "ImportFailed", "ImportStopped", "Imported"};
    *os << kNames[static_cast<int>(kind)];
}
} // namespace jpkwb

namespace {

// Compared as a prefix of the error message, so it must match the program's spelling exactly.
const QString kImportError = QString::fromUtf8("Błąd imporu danych:");

// A missing or unreadable file gives a marker text rather than an empty string, so a comparison
// shows it plainly.
QString ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<nie ma pliku>");
}

// An exchange file with the given statement rows: number;date;description.
QByteArray ExchangeContent(const QStringList& rows) {
    // Each row becomes one line between the block markers, e.g. {"1;2018-01-05;stary"} gives three
    // lines, each ended by "\n".
    return "[Wyciagi_Start]\n" + rows.join(u'\n').toUtf8() + "\n[Wyciagi_Koniec]\n";
}

// The system's text for an errno value, the message expected when a program cannot be started.
QString SystemText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}


// A Ui that hooks into the wait for the client program, as the window does.
class WaitingUi : public RecordingUi {
public:
    // Set by a test to act while the wait runs, e.g. to start a timer or a second import.
    std::function<void(AsyncJob&)> duringWait;
    // Number of waitFor calls; 0 shows that no program was waited on.
    int waits = 0;
    // True when the job waited on is a ClientRunJob.
    bool jobWasClientRun = false;

    // The hook runs before the base wait, so whatever it sets up, such as a timer, fires during
    // that wait.
    void waitFor(const QString& heading, AsyncJob& job) override {
        ++waits;
        jobWasClientRun = qobject_cast<ClientRunJob*>(&job) != nullptr;
        if (duringWait)
            duringWait(job);
        RecordingUi::waitFor(heading, job);
    }
};

// A workspace set up for the client application: the box ticked, the program and the exchange
// file named, the period February 2018, and a statement table that reads the row number, the
// operation date (year first) and the description from the fields of ";"-separated lines.
class ClientAppActionTest : public testing::Test {
protected:
    // Fails at once if the temporary folder could not be made, since every path below lies in it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Settings& s = ws.settings();
        // Item 2 of the separator list, the ";" the exchange lines use.
        s.setItemIndex(Setting::FieldSeparator, 2);
        // Layout 1 writes dates year first, e.g. "2018-02-01", the form the exchange rows here
        // use.
        s.setItemIndex(Setting::DateLayout, 1);
        s.setChecked(Setting::ImportThroughApp, true);
        exchange = path("wb.txt");
        s.setText(Setting::ExchangeFilePath, exchange);
        // The three cells, holding 1, 2 and 3, give the field positions the class comment
        // describes, so a line "7;2018-02-01;nowy" fills the row number, date and description.
        ws.tables().setCell(TableKind::Rows, 3, 1, QStringLiteral("1"));
        ws.tables().setCell(TableKind::Rows, 3, 2, QStringLiteral("2"));
        ws.tables().setCell(TableKind::Rows, 3, 4, QStringLiteral("3"));
        // February 2018 is the period passed to the program as -od: and -do:.
        ws.header().setDate(HeaderItem::PeriodFrom, EncodeDate(2018, 2, 1));
        ws.header().setDate(HeaderItem::PeriodTo, EncodeDate(2018, 2, 28));
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString path(const char* name) const { return path(QString::fromUtf8(name)); }

    // The client program: the script with `body`, named in the settings.
    QString useProgram(const QByteArray& body, const char* name = "klient.sh", bool executable = true) {
        const QString program = WriteScript(path(name), body, executable);
        // Each call replaces the program named in the settings.
        ws.settings().setText(Setting::ClientAppPath, program);
        return program;
    }

    // A program that writes the exchange file it is given (-plik:) with one row dated the start of
    // the period it is given (-od:), through a file of its own renamed at the end.
    QByteArray writingBody() const {
        // The shell loop strips -plik: and -od: from the matching arguments; writing to "$f.tmp"
        // and renaming with mv makes the exchange file appear whole in one step, and its row's
        // date is the -od: text as passed.
        return "for a; do case \"$a\" in -plik:*) f=\"${a#-plik:}\";; -od:*) od=\"${a#-od:}\";; esac; done\n"
               "printf '[Wyciagi_Start]\\n7;%s;nowy\\n[Wyciagi_Koniec]\\n' \"$od\" > \"$f.tmp\"\n"
               "mv \"$f.tmp\" \"$f\"\n";
    }

    // The description of each row in table order, telling the present row ("obecny"), the old
    // exchange file ("stary") and the program's new one ("nowy") apart.
    QStringList descriptions() const {
        QStringList out;
        for (int r = 0; r < ws.statementRows().rowCount(); ++r)
            out << ws.statementRows().row(r).text(kDescriptionColumn);
        return out;
    }

    QTemporaryDir dir;
    Workspace ws;
    WaitingUi ui;
    // Path of the exchange file in the temporary folder, set in SetUp.
    QString exchange;
};

} // namespace

// The cases show the order of the checks: the program path first, even when everything else is
// filled in, then the exchange file, then "Data od", then "Data do"; each failing check beeps,
// shows its message and points at the page and input to fix.
TEST_F(ClientAppActionTest, ChecksInTheirOrderWithMessageTabAndFocus) {
    // The program creates this file only when it runs.
    const QString marker = path("uruchomiony");
    const QString program = WriteScript(path("klient.sh"), "touch " + Quoted(marker) + "\n");
    // A folder in place of the program must fail the same way as a path that does not exist.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("katalog")));
    const InputTarget programInput = Setting::ClientAppPath;
    const InputTarget exchangeInput = Setting::ExchangeFilePath;
    const InputTarget fromInput = HeaderItem::PeriodFrom;
    const InputTarget toInput = HeaderItem::PeriodTo;
    // An empty message marks the case in which every check passes; its page and input are not
    // compared.
    struct Case {
        const char* name;
        QString application;
        QString exchangeFile;
        DateValue from, to;
        const char* message; // empty: every check passes
        Page page;
        InputTarget input;
    } cases[] = {
        {"nothing filled in", QString(), QString(), kNoDate, kNoDate,
         "Uzupełnij ścieżkę dostępu do wywoływanej aplikacji", Page::ImportFile, programInput},
        {"no such program", path("nie_ma.sh"), QString(), kNoDate, kNoDate,
         "Niepoprawna ścieżka dostępu do aplikacji jaka ma zostać wywołana", Page::ImportFile, programInput},
        {"a folder for a program", path("katalog"), exchange, EncodeDate(2018, 2, 1), EncodeDate(2018, 2, 28),
         "Niepoprawna ścieżka dostępu do aplikacji jaka ma zostać wywołana", Page::ImportFile, programInput},
        {"no exchange file", program, QString(), kNoDate, kNoDate, "Wprowadź nazwę pliku wymiany danych",
         Page::ImportFile, exchangeInput},
        {"no dates", program, exchange, kNoDate, kNoDate, "Uzupełnij \"Datę od\"", Page::Header, fromInput},
        {"no end date", program, exchange, EncodeDate(2018, 2, 1), kNoDate, "Uzupełnij \"Datę do\"", Page::Header,
         toInput},
        {"all in place", program, exchange, EncodeDate(2018, 2, 1), EncodeDate(2018, 2, 28), "", Page::Header,
         fromInput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case, so the marker shows whether this case ran the program.
        QFile::remove(marker);
        WaitingUi caseUi;
        ws.settings().setText(Setting::ClientAppPath, c.application);
        ws.settings().setText(Setting::ExchangeFilePath, c.exchangeFile);
        ws.header().setDate(HeaderItem::PeriodFrom, c.from);
        ws.header().setDate(HeaderItem::PeriodTo, c.to);

        const ClientAppOutcome outcome = importThroughClientApp(ws, caseUi);

        const QString message = QString::fromUtf8(c.message);
        // The script writes no exchange file, so the outcome may be anything but CheckFailed; only
        // the run itself is checked.
        if (message.isEmpty()) {
            EXPECT_NE(outcome.kind, Kind::CheckFailed);
            EXPECT_FALSE(outcome.failedCheck.has_value());
            EXPECT_FALSE(outcome.checkPlace.has_value());
            EXPECT_EQ(caseUi.beeps, 0);
            EXPECT_TRUE(QFileInfo::exists(marker)); // the program ran
            continue;
        }
        EXPECT_EQ(outcome.kind, Kind::CheckFailed);
        ASSERT_TRUE(outcome.failedCheck.has_value());
        EXPECT_EQ(outcome.failedCheck->message, message);
        ASSERT_TRUE(outcome.checkPlace.has_value());
        EXPECT_EQ(outcome.checkPlace->page, c.page);
        EXPECT_TRUE(outcome.checkPlace->input == c.input);
        // One beep and one Error message equal to the check's text, no wait, and the program not
        // started.
        EXPECT_EQ(caseUi.beeps, 1);
        ASSERT_EQ(caseUi.messages.size(), 1);
        EXPECT_EQ(caseUi.messages[0].kind, UiMessage::Error);
        EXPECT_EQ(caseUi.messages[0].text, message);
        EXPECT_EQ(caseUi.waits, 0);
        EXPECT_FALSE(QFileInfo::exists(marker));
    }
}

TEST_F(ClientAppActionTest, ProgramThatWritesTheExchangeFileIsImported) {
    // The old file holds a January row; after the import only the program's row may be left.
    WriteOldExchangeFile(exchange, ExchangeContent({"1;2018-01-05;stary"}));
    useProgram(writingBody());

    const ClientAppOutcome outcome = importThroughClientApp(ws, ui);

    EXPECT_EQ(outcome.kind, Kind::Imported);
    EXPECT_EQ(outcome.exchangeFile, ExchangeFileChange::Written);
    EXPECT_FALSE(outcome.waitStopped);
    EXPECT_TRUE(ui.jobWasClientRun);
    ASSERT_EQ(ws.statementRows().rowCount(), 1);
    const StatementRow row = ws.statementRows().row(0);
    EXPECT_EQ(row.integer(kRowNumberColumn), 7);
    EXPECT_EQ(row.number(kOperationDateColumn), EncodeDate(2018, 2, 1)); // the period's start, passed on
    EXPECT_EQ(row.text(kDescriptionColumn), QStringLiteral("nowy"));
    // The exchange file has no header block, which the import tells before the count of rows read.
    EXPECT_EQ(ui.texts(), (QStringList{QString::fromUtf8("Brak bloku NAGŁÓWEK"),
                                       QString::fromUtf8("Wczytano 1 pozycji Wyciągów")}));
    EXPECT_EQ(ui.beeps, 0);
    // Both the client-running and the busy state are cleared when the import ends.
    EXPECT_FALSE(ws.isClientAppRunning());
    EXPECT_FALSE(ws.isBusy());
}

// The default parameters carry the dates in the chosen layout: 0 as dd-mm-yyyy, 1 as yyyy-mm-dd, 2
// as ddmmyyyy, 3 as yyyymmdd; a template picks the arguments by number.
TEST_F(ClientAppActionTest, ParameterTextInTheChosenDateLayoutReachesTheProgram) {
    const QString out = path("argumenty.txt");
    useProgram("for a in \"$@\"; do printf '%s\\n' \"$a\" >> " + Quoted(out) + "; done\n");
    // The blank in this path splits the default parameter into two arguments, "-plik:C:\Dane\wb"
    // and "2.txt", as the cases expect.
    ws.settings().setText(Setting::ExchangeFilePath, QStringLiteral("C:\\Dane\\wb 2.txt"));
    const QString fileArg = QStringLiteral("-plik:C:\\Dane\\wb");
    struct Case {
        int layout;
        QString paramTemplate;
        QStringList expected;
    } cases[] = {
        {0, QString(), {"-JPK_WB", "-od:01-02-2018", "-do:28-02-2018", fileArg, "2.txt"}},
        {1, QString(), {"-JPK_WB", "-od:2018-02-01", "-do:2018-02-28", fileArg, "2.txt"}},
        {2, QString(), {"-JPK_WB", "-od:01022018", "-do:28022018", fileArg, "2.txt"}},
        {3, QString(), {"-JPK_WB", "-od:20180201", "-do:20180228", fileArg, "2.txt"}},
        {3, QStringLiteral("%1:s %0:s \"%2:s\" 100%%"), {"20180228", "20180201", "C:\\Dane\\wb 2.txt", "100%"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        SCOPED_TRACE(c.paramTemplate.toStdString());
        QFile::remove(out);
        ws.settings().setItemIndex(Setting::DateLayout, c.layout);
        // A null template leaves the setting as it is, so the first four cases use the default
        // parameters.
        if (!c.paramTemplate.isNull())
            ws.settings().setText(Setting::ClientAppParams, c.paramTemplate);
        RecordingUi caseUi;

        const ClientAppOutcome outcome = importThroughClientApp(ws, caseUi);

        // The script writes no exchange file, so each run leaves it missing.
        EXPECT_EQ(outcome.exchangeFile, ExchangeFileChange::Missing);
        QStringList recorded = ReadFile(out).split(u'\n');
        // Drops the empty string left by the final newline.
        recorded.removeAll(QString());
        EXPECT_EQ(recorded, c.expected);
    }
}

// When the exchange file exists but the program leaves it as it is, a question comes first: No
// keeps the rows in the window, Yes imports the old content.
TEST_F(ClientAppActionTest, ExchangeFileNotWrittenAsksBeforeImportingItsOldContent) {
    const QString question =
        QString::fromUtf8("Aplikacja nie zapisała pliku wymiany %1. Zaimportować jego poprzednią zawartość?")
            .arg(exchange);
    struct Case {
        const char* name;
        const char* body;
        bool answer;
        Kind kind;
        QStringList rows;
    } cases[] = {
        {"ends without writing, No", "exit 0\n", false, Kind::Declined, {"obecny"}},
        {"fails without writing, No", "exit 3\n", false, Kind::Declined, {"obecny"}},
        {"ends without writing, Yes", "exit 0\n", true, Kind::Imported, {"stary"}}, // the import replaces the rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One present row "obecny" shows whether the rows were replaced.
        ws.statementRows().clear();
        StatementRow present;
        present.setText(kDescriptionColumn, QStringLiteral("obecny"));
        ws.statementRows().appendRow(present);
        // Written again in each case, so every run starts from the same old file.
        WriteOldExchangeFile(exchange, ExchangeContent({"1;2018-01-05;stary"}));
        useProgram(c.body);
        RecordingUi caseUi;
        caseUi.answerYes = c.answer;

        const ClientAppOutcome outcome = importThroughClientApp(ws, caseUi);

        EXPECT_EQ(outcome.kind, c.kind);
        // The program does not touch the file, whatever its exit code.
        EXPECT_EQ(outcome.exchangeFile, ExchangeFileChange::Unchanged);
        ASSERT_FALSE(caseUi.messages.isEmpty());
        EXPECT_EQ(caseUi.messages[0].kind, UiMessage::Question);
        EXPECT_EQ(caseUi.messages[0].text, question);
        EXPECT_EQ(caseUi.messages.size(), c.answer ? 3 : 1); // then "Brak bloku NAGŁÓWEK" and "Wczytano ..."
        EXPECT_EQ(descriptions(), c.rows);
    }
}

// With no exchange file at all there is nothing old to offer, so the import fails and the present
// row stays.
TEST_F(ClientAppActionTest, MissingExchangeFileIsToldByTheImport) {
    useProgram("exit 0\n");
    StatementRow present;
    present.setText(kDescriptionColumn, QStringLiteral("obecny"));
    ws.statementRows().appendRow(present);

    const ClientAppOutcome outcome = importThroughClientApp(ws, ui);

    EXPECT_EQ(outcome.kind, Kind::ImportFailed);
    EXPECT_EQ(outcome.exchangeFile, ExchangeFileChange::Missing);
    ASSERT_EQ(ui.messages.size(), 1); // no question: there is no old content to offer
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
    EXPECT_TRUE(ui.messages[0].text.startsWith(kImportError)) << ui.messages[0].text.toStdString();
    // The error carries text after the prefix.
    EXPECT_GT(ui.messages[0].text.size(), kImportError.size());
    EXPECT_EQ(descriptions(), QStringList{QStringLiteral("obecny")});
}

// Each program fails to start for a reason the system gives as an errno value, and its text is
// shown as it is.
TEST_F(ClientAppActionTest, ProgramThatCannotStartGivesTheSystemsTextAndImportsNothing) {
    const QString marker = path("uruchomiony");
    struct Case {
        const char* name;
        QByteArray content;
        bool executable;
        int error;
    } cases[] = {
        {"not executable", "#!/bin/sh\ntouch " + Quoted(marker) + "\n", false, EACCES},
        {"no interpreter line", "touch " + Quoted(marker) + "\n", true, ENOEXEC},
        {"interpreter missing", "#!/nie/ma/sh\ntouch " + Quoted(marker) + "\n", true, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An older exchange file is there, and is still not imported.
        WriteOldExchangeFile(exchange, ExchangeContent({"1;2018-01-05;stary"}));
        // Named without an extension and removed first, so no file or permissions from the case
        // before remain.
        const QString program = path("klient");
        QFile::remove(program);
        ASSERT_TRUE(WriteFile(program, c.content));
        // The owner may read and write it, and may run it only when the case is executable.
        ASSERT_TRUE(QFile::setPermissions(program, c.executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                : QFile::ReadOwner | QFile::WriteOwner));
        ws.settings().setText(Setting::ClientAppPath, program);
        RecordingUi caseUi;
        // Yes is preset, so an import would happen if a question were asked; the single message
        // and empty table show that none was.
        caseUi.answerYes = true;

        const ClientAppOutcome outcome = importThroughClientApp(ws, caseUi);

        EXPECT_EQ(outcome.kind, Kind::NotStarted);
        ASSERT_EQ(caseUi.messages.size(), 1);
        EXPECT_EQ(caseUi.messages[0].kind, UiMessage::Error);
        EXPECT_EQ(caseUi.messages[0].text, SystemText(c.error));
        EXPECT_EQ(ws.statementRows().rowCount(), 0);
        EXPECT_FALSE(QFileInfo::exists(marker));
    }
}

TEST_F(ClientAppActionTest, TemplateThatCannotBeFilledRunsNothing) {
    const QString marker = path("uruchomiony");
    const QString program = useProgram("touch " + Quoted(marker) + "\n");
    WriteOldExchangeFile(exchange, ExchangeContent({"1;2018-01-05;stary"}));
    // %3:s names a fourth argument where only 0, 1 and 2 exist, so the call cannot be built and
    // the program is not run.
    ws.settings().setText(Setting::ClientAppParams, QStringLiteral("-JPK_WB -od:%0:s -do:%1:s -plik:%3:s"));
    ui.answerYes = true;

    const ClientAppOutcome outcome = importThroughClientApp(ws, ui);

    EXPECT_EQ(outcome.kind, Kind::CallFailed);
    EXPECT_EQ(ui.texts(),
              QStringList{QString::fromUtf8("Błąd wywołania polecenia ") + program +
                          QString::fromUtf8(",\r\nPole \"%3:s\" w szablonie parametrów odwołuje się do argumentu nr "
                                            "3, a są tylko argumenty 0, 1 i 2 (data od, data do, plik wymiany)")});
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
    // This failure shows an error without a beep and starts no wait.
    EXPECT_EQ(ui.beeps, 0);
    EXPECT_EQ(ui.waits, 0);
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_EQ(ws.statementRows().rowCount(), 0);
}

// A folder and a file name with blanks and non-ASCII letters must still reach the program as one
// path.
TEST_F(ClientAppActionTest, ProgramPathWithBlanks) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("moje programy")));
    useProgram(writingBody(), "moje programy/eksport wyciągów.sh");

    const ClientAppOutcome outcome = importThroughClientApp(ws, ui);

    EXPECT_EQ(outcome.kind, Kind::Imported);
    EXPECT_EQ(descriptions(), QStringList{QStringLiteral("nowy")});
}

TEST_F(ClientAppActionTest, StoppedWaitStillImportsWhileTheProgramRunsOn) {
    // The program writes its exchange file, then stays until the test lets it go. The wait is
    // stopped once the file is there, as the window stops it when it is closed.
    const QString go = path("dalej");
    // Created by the script as its last step, showing that it ran to its end.
    const QString done = path("koniec");
    // The script waits for the release file for at most 1500 × 0.02 s = 30 s, then creates the end
    // marker.
    useProgram(writingBody() + "i=0\nwhile [ ! -e " + Quoted(go) +
               " ] && [ $i -lt 1500 ]; do sleep 0.02; i=$((i+1)); done\ntouch " + Quoted(done) + "\n");
    // Outlives the hook's lambda and is stopped once the import returns.
    QTimer closing;
    ui.duringWait = [&](AsyncJob& job) {
        closing.setInterval(10);
        // The job is the connection's context, so the check ends when the job is destroyed; every
        // 10 ms it stops the wait once the exchange file exists.
        QObject::connect(&closing, &QTimer::timeout, &job, [this, waited = &job] {
            if (QFileInfo::exists(exchange))
                waited->cancel();
        });
        closing.start();
    };

    const ClientAppOutcome outcome = importThroughClientApp(ws, ui);
    closing.stop();
    // Read before the release file is created, so it tells whether the program had ended by the
    // time the import returned.
    const bool programHadEnded = QFileInfo::exists(done);
    ASSERT_TRUE(WriteFile(go, {}));

    EXPECT_EQ(outcome.kind, Kind::Imported);
    EXPECT_TRUE(outcome.waitStopped);
    EXPECT_EQ(outcome.exchangeFile, ExchangeFileChange::Written);
    EXPECT_EQ(descriptions(), QStringList{QStringLiteral("nowy")});
    // The import came back while the program was still waiting for its release.
    EXPECT_FALSE(programHadEnded);
    EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(done); })); // and it runs to its end
}

// With the box not ticked, or with other long work running, the import returns at once: no
// messages, beep or wait, and the program does not run.
TEST_F(ClientAppActionTest, NothingHappensWhenOffOrBusy) {
    const QString marker = path("uruchomiony");
    // The program creates the marker before anything else, so any run would show.
    useProgram("touch " + Quoted(marker) + "\n" + writingBody());
    struct Case {
        const char* name;
        bool ticked;
        bool busy;
        Kind kind;
    } cases[] = {
        {"box not ticked", false, false, Kind::Off},
        {"other long work runs", true, true, Kind::Busy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ws.settings().setChecked(Setting::ImportThroughApp, c.ticked);
        // Holds the workspace busy for this case only; it is released at the end of the iteration.
        std::optional<Workspace::BusyScope> busy;
        if (c.busy)
            busy.emplace(ws);
        WaitingUi caseUi;

        const ClientAppOutcome outcome = importThroughClientApp(ws, caseUi);

        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_TRUE(caseUi.messages.isEmpty());
        EXPECT_EQ(caseUi.beeps, 0);
        EXPECT_EQ(caseUi.waits, 0);
        EXPECT_FALSE(QFileInfo::exists(marker));
        EXPECT_FALSE(ws.isClientAppRunning());
    }
}

// A second import started during the first one's wait must return Busy without running the program
// again.
TEST_F(ClientAppActionTest, SecondStartDuringTheWaitDoesNothing) {
    // The program adds one "x" line per run.
    const QString count = path("uruchomienia");
    useProgram("echo x >> " + Quoted(count) + "\n" + writingBody());
    std::optional<ClientAppOutcome> second;
    QList<bool> runningSeen;
    // Records each change of the client-running state, expected as one true then one false.
    QObject::connect(&ws, &Workspace::clientAppRunningChanged, [&](bool running) { runningSeen << running; });
    // Runs during the first wait: the client-running state is set, while the workspace is not
    // busy.
    ui.duringWait = [&](AsyncJob&) {
        WaitingUi inner;
        second = importThroughClientApp(ws, inner);
        EXPECT_TRUE(inner.messages.isEmpty());
        EXPECT_EQ(inner.waits, 0);
        EXPECT_TRUE(ws.isClientAppRunning());
        EXPECT_FALSE(ws.isBusy()); // the rest of the window stays available meanwhile
    };

    const ClientAppOutcome outcome = importThroughClientApp(ws, ui);

    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->kind, Kind::Busy);
    EXPECT_EQ(outcome.kind, Kind::Imported);
    // One line shows the program ran once, for the first import only.
    EXPECT_EQ(ReadFile(count), QStringLiteral("x\n")); // run once
    EXPECT_EQ(runningSeen, (QList<bool>{true, false}));
    EXPECT_FALSE(ws.isClientAppRunning());
}
