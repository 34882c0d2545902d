// The client programs here are small /bin/sh scripts written into a temporary folder.
#include "clientapp/client_run.h"
#include "clientapp/param_text.h"

#include "client_run_printers.h"
#include "client_scripts.h"
#include "qt_printers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

using namespace jpkwb;
using Status = ClientRunResult::Status;
using jpktest::kPatienceMs;
using jpktest::Quoted;
using jpktest::WaitFor;
using jpktest::WriteFile;
using jpktest::WriteScript;

namespace {

// Returns a fixed marker text instead of failing when the file is absent, so a missing output
// shows up plainly in the comparison message.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nie ma pliku>");
}

// An exchange file from an earlier period: written an hour ago.
void WriteOldExchangeFile(const QString& path) {
    jpktest::WriteOldExchangeFile(path, "stary wyciąg\n");
}

class ClientRunTest : public testing::Test {
protected:
    void SetUp() override {
        // The event loops, timers and process signals used below need the application object.
        ASSERT_NE(QCoreApplication::instance(), nullptr) << "the test binary's main makes the QCoreApplication";
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // A script that writes the count of its arguments and then each on its own line into `out`.
    QString ArgumentsScript(const QString& scriptPath, const QString& out) {
        // The first line is $#, so even an empty argument list writes "0". "$@" is quoted, so each
        // argument reaches the file as one line whatever blanks it holds.
        return WriteScript(scriptPath, "printf '%s\\n' \"$#\" > " + Quoted(out) +
                                           "\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> " + Quoted(out) +
                                           "; done\n");
    }

    QTemporaryDir dir;
};

QStringList RecordedArguments(const QString& out) {
    QStringList lines = QString::fromUtf8(ReadFile(out)).split(u'\n');
    // Drops the empty piece left after the final newline, so the list holds the count line and one
    // line per argument.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TEST_F(ClientRunTest, ExchangeFileIsWrittenUnchangedOrMissing) {
    struct Case {
        const char* name;
        bool oldFile;
        const char* body; // $1 is the exchange file
        ExchangeFileChange expected;
    } cases[] = {
        {"writes over the old file", true, "printf 'nowy wyciąg\\n' > \"$1\"\n", ExchangeFileChange::Written},
        {"writes the same bytes again", true, "printf 'stary wyciąg\\n' > \"$1\"\n", ExchangeFileChange::Written},
        {"writes a new file", false, "printf 'nowy\\n' > \"$1\"\n", ExchangeFileChange::Written},
        {"ends without writing", true, "exit 0\n", ExchangeFileChange::Unchanged},
        {"fails without writing", true, "exit 3\n", ExchangeFileChange::Unchanged},
        {"reads it only", true, "cat \"$1\" > /dev/null\n", ExchangeFileChange::Unchanged},
        {"deletes it", true, "rm -f \"$1\"\n", ExchangeFileChange::Missing},
        {"never had one", false, "exit 0\n", ExchangeFileChange::Missing},
    };
    // Each case gets its own folder, so an exchange file left by an earlier case cannot count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        ASSERT_TRUE(caseDir.isValid());
        const QString exchange = caseDir.filePath(QStringLiteral("wb.txt"));
        if (c.oldFile)
            WriteOldExchangeFile(exchange);
        const QString program = WriteScript(caseDir.filePath(QStringLiteral("klient.sh")), c.body);

        // The parameter text quotes the path, so the script's $1 is the whole exchange file name
        // even if the folder path has blanks.
        const ClientRunResult result =
            runClientAndWait(program, QLatin1Char('"') + exchange + QLatin1Char('"'), exchange);
        EXPECT_EQ(result.status, Status::Ended);
        EXPECT_TRUE(result.started());
        EXPECT_EQ(result.errorText, QString());
        // Rewriting the same bytes still counts as Written, since the new modification time
        // differs from the hour-old one. Deleting the file, or never having one, gives Missing.
        EXPECT_EQ(result.exchangeFile, c.expected);
    }
}

TEST_F(ClientRunTest, ProgramThatCannotStartGivesTheSystemsText) {
    const QString exchange = path("wb.txt");
    // An existing old exchange file lets the test see Unchanged rather than Missing when no
    // program starts.
    WriteOldExchangeFile(exchange);
    QDir(dir.path()).mkdir(QStringLiteral("katalog"));
    const QString marker = path("uruchomiony");
    // The system's reasons (EACCES, ENOENT, ENOEXEC) in Polish.
    struct Case {
        const char* name;
        QString program;
        const char* text;
    } cases[] = {
        {"not executable", WriteScript(path("bez_prawa.sh"), "touch " + Quoted(marker) + "\n", false),
         "Odmowa dostępu."},
        {"missing", path("nie_ma.sh"), "Nie można odnaleźć określonego pliku."},
        {"a folder", path("katalog"), "Odmowa dostępu."},
        {"not a program", WriteScript(path("bez_naglowka"), {}, true),
         "Plik nie jest aplikacją, którą system potrafi uruchomić."},
    };
    // The last one: no "#!" line, so no interpreter; it is not handed to a shell either.
    ASSERT_TRUE(WriteFile(path("bez_naglowka"), "touch " + Quoted(marker) + "\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClientRunResult result = runClientAndWait(c.program, QStringLiteral("-JPK_WB"), exchange);
        EXPECT_EQ(result.status, Status::NotStarted);
        EXPECT_FALSE(result.started());
        EXPECT_EQ(result.errorText, QString::fromUtf8(c.text));
        EXPECT_EQ(result.exchangeFile, ExchangeFileChange::Unchanged);
    }
    // The marker was never created, so none of the programs ran its command; in particular, the
    // file without an interpreter line was not handed to a shell.
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(ClientRunTest, ParameterTextIsSplitAsAShellWouldButNeverRunByOne) {
    const QString out = path("argumenty.txt");
    const QString program = ArgumentsScript(path("klient.sh"), out);
    // A path with a blank, to show how an unquoted blank splits a file name.
    const QString spaced = QStringLiteral("C:\\Dane\\m b.txt");
    struct Case {
        QString paramText;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("-plik:C:\\Dane\\m b.txt"), {QStringLiteral("-plik:C:\\Dane\\m"), QStringLiteral("b.txt")}},
        {QStringLiteral("-plik:\"C:\\Dane\\m b.txt\""), {QStringLiteral("-plik:C:\\Dane\\m b.txt")}},
        {QStringLiteral("\"-plik:C:\\Dane\\m b.txt\" -x"),
         {QStringLiteral("-plik:C:\\Dane\\m b.txt"), QStringLiteral("-x")}},
        {QStringLiteral("  a   b  "), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("\"\"\"cudzysłów\"\"\""), {QStringLiteral("\"cudzysłów\"")}},
        {QString(), {}},
        {QStringLiteral("$HOME `id` $(id) ; echo x > f | y && z * ~"),
         {QStringLiteral("$HOME"), QStringLiteral("`id`"), QStringLiteral("$(id)"), QStringLiteral(";"),
          QStringLiteral("echo"), QStringLiteral("x"), QStringLiteral(">"), QStringLiteral("f"), QStringLiteral("|"),
          QStringLiteral("y"), QStringLiteral("&&"), QStringLiteral("z"), QStringLiteral("*"), QStringLiteral("~")}},
        // The templates as the user writes them: without quotes the name with a blank falls apart.
        {buildParamText(QString::fromUtf16(kDefaultParamTemplate), EncodeDate(2018, 2, 1), EncodeDate(2018, 2, 28),
                        spaced, 0),
         {QStringLiteral("-JPK_WB"), QStringLiteral("-od:01-02-2018"), QStringLiteral("-do:28-02-2018"),
          QStringLiteral("-plik:C:\\Dane\\m"), QStringLiteral("b.txt")}},
        {buildParamText(QStringLiteral("-JPK_WB -od:%0:s -do:%1:s -plik:\"%2:s\""), EncodeDate(2018, 2, 1),
                        EncodeDate(2018, 2, 28), spaced, 3),
         {QStringLiteral("-JPK_WB"), QStringLiteral("-od:20180201"), QStringLiteral("-do:20180228"),
          QStringLiteral("-plik:C:\\Dane\\m b.txt")}},
    };
    // In the last two cases, the last argument of buildParamText picks the date form: 0 writes
    // 01-02-2018 and 3 writes 20180201. The quoted template keeps the spaced name whole.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paramText.toStdString());
        QFile::remove(out);
        // Each case is judged by what the script actually received. For example, three doubled
        // quotes around a word leave one quote on each side, and a quoted span loses its quotes
        // but keeps its blank.
        const ClientRunResult result = runClientAndWait(program, c.paramText, path("wb.txt"));
        ASSERT_EQ(result.status, Status::Ended);
        // The expected list starts with the count line that the script writes first.
        EXPECT_EQ(RecordedArguments(out), QStringList{QString::number(c.expected.size())} + c.expected);
    }
    // No file "f" exists, so the "> f" in the text reached the script as arguments and was never
    // run as a redirection.
    EXPECT_FALSE(QFileInfo::exists(path("f")));
}

TEST_F(ClientRunTest, ProgramPathWithBlanks) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("moje programy")));
    const QString out = path("argumenty.txt");
    const QString program = ArgumentsScript(path("moje programy/eksport wyciągów.sh"), out);

    // The program path is used whole despite its blanks and non-ASCII letters, while the parameter
    // text is split with its quotes honoured.
    ClientRun run(program, QStringLiteral("-JPK_WB \"-plik:m b.txt\""), path("m b.txt"));
    EXPECT_EQ(run.program(), program);
    EXPECT_EQ(run.arguments(), (QStringList{QStringLiteral("-JPK_WB"), QStringLiteral("-plik:m b.txt")}));
    QEventLoop loop;
    QObject::connect(&run, &ClientRun::finished, &loop, &QEventLoop::quit);
    // The timer ends the loop after kPatienceMs if finished never comes, so a hung run fails the
    // isFinished assertion instead of blocking the test.
    QTimer::singleShot(kPatienceMs, &loop, &QEventLoop::quit);
    run.start();
    loop.exec();
    ASSERT_TRUE(run.isFinished());
    EXPECT_EQ(run.result().status, Status::Ended);
    EXPECT_EQ(RecordedArguments(out),
              (QStringList{QStringLiteral("2"), QStringLiteral("-JPK_WB"), QStringLiteral("-plik:m b.txt")}));
}

TEST_F(ClientRunTest, StartsInTheCurrentFolderAndNeverSearchesThePath) {
    // A relative program name is taken from the current folder, as the checks take it, even
    // without a "/"; so is a relative exchange file name, in the folder the program starts in.
    const QString before = QDir::currentPath();
    // Changes the current folder of the whole process, so it must be set back before anything can
    // end the test.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // The script records the folder it runs in, then writes to its $1, which is the relative name
    // wb.txt.
    WriteScript(path("klient.sh"), "pwd -P > folder.txt\nprintf 'nowy\\n' > \"$1\"\n");

    // Neither name contains a "/", so the program is found only if it is taken from the current
    // folder rather than searched for.
    const ClientRunResult result =
        runClientAndWait(QStringLiteral("klient.sh"), QStringLiteral("wb.txt"), QStringLiteral("wb.txt"));
    // Restored before the expectations, so a failing one does not leave later tests in the
    // temporary folder.
    QDir::setCurrent(before);

    EXPECT_EQ(result.status, Status::Ended) << result.errorText.toStdString();
    EXPECT_EQ(result.exchangeFile, ExchangeFileChange::Written);
    // pwd -P and canonicalFilePath both resolve symbolic links, so the comparison holds even where
    // the temporary folder lies behind one.
    EXPECT_EQ(QString::fromLocal8Bit(ReadFile(path("folder.txt"))).trimmed(),
              QFileInfo(dir.path()).canonicalFilePath());
}

TEST_F(ClientRunTest, ProgramReadingItsInputGetsNothingInsteadOfWaitingForUs) {
    const QString exchange = path("wb.txt");
    // cat reads standard input to its end; unless the run gives the program an input that ends,
    // the script would hang until the patience timer fires.
    const QString program = WriteScript(path("klient.sh"), "cat > /dev/null\nprintf 'nowy\\n' > \"$1\"\n");
    ClientRun run(program, exchange, exchange);
    QEventLoop loop;
    QObject::connect(&run, &ClientRun::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kPatienceMs, &loop, &QEventLoop::quit);
    run.start();
    loop.exec();
    ASSERT_TRUE(run.isFinished());
    EXPECT_EQ(run.result().status, Status::Ended);
    EXPECT_EQ(run.result().exchangeFile, ExchangeFileChange::Written);
}

TEST_F(ClientRunTest, StoppingTheWaitLeavesTheProgramRunning) {
    // The program waits for a sign from the test, then writes its exchange file and a mark.
    const QString go = path("dalej");
    const QString exchange = path("wb.txt");
    const QString done = path("koniec");
    const QString program =
        WriteScript(path("klient.sh"), "i=0\nwhile [ ! -e " + Quoted(go) +
                                           " ] && [ $i -lt 1500 ]; do sleep 0.02; i=$((i+1)); done\n"
                                           "printf 'nowy\\n' > " +
                                           Quoted(exchange) + "\ntouch " + Quoted(done) + "\n");

    // The wait is ended either by stopWaiting or by destroying the ClientRun while its program is
    // still running.
    enum class Stop { StopWaiting, DeleteTheRun };
    for (Stop stop : {Stop::StopWaiting, Stop::DeleteTheRun}) {
        SCOPED_TRACE(stop == Stop::StopWaiting ? "stopWaiting" : "delete");
        QFile::remove(go);
        QFile::remove(done);
        QFile::remove(exchange);

        auto run = std::make_unique<ClientRun>(program, QString(), exchange);
        int reports = 0;
        ClientRunResult reported;
        QObject::connect(run.get(), &ClientRun::finished, [&](const ClientRunResult& r) {
            ++reports;
            reported = r;
        });
        // Queued, so the run is stopped or deleted only after its own programStarted emission has
        // returned, not inside it.
        QObject::connect(
            run.get(), &ClientRun::programStarted, run.get(),
            [&] {
                if (stop == Stop::StopWaiting)
                    run->stopWaiting();
                else
                    run.reset();
            },
            Qt::QueuedConnection);
        run->start();
        // Ends as soon as finished has been reported or the run has been deleted.
        ASSERT_TRUE(WaitFor([&] { return reports > 0 || !run; }));

        if (stop == Stop::StopWaiting) {
            EXPECT_EQ(reports, 1);
            EXPECT_EQ(reported.status, Status::WaitStopped);
            EXPECT_TRUE(reported.started());
            EXPECT_EQ(reported.exchangeFile, ExchangeFileChange::Missing); // not written yet
        } else {
            // A run deleted while waiting reports nothing at all.
            EXPECT_EQ(reports, 0);
        }
        // The program has not had its go sign yet, so its done mark cannot exist.
        EXPECT_FALSE(QFileInfo::exists(done));

        // The program was not stopped with the wait: told to go on, it finishes its work.
        ASSERT_TRUE(WriteFile(go, {}));
        EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(done); }));
        // Its end, after the wait was stopped, is not reported a second time.
        QCoreApplication::processEvents();
        EXPECT_EQ(reports, stop == Stop::StopWaiting ? 1 : 0);
        // Only in the stopWaiting case is the run still alive; its result stays WaitStopped after
        // the program has ended.
        if (run) {
            EXPECT_EQ(run->result().status, Status::WaitStopped);
        }
    }
}

TEST_F(ClientRunTest, RunsInAWorkerThread) {
    const QString exchange = path("wb.txt");
    WriteOldExchangeFile(exchange);
    const QString go = path("dalej");
    const QString done = path("koniec");
    // With "wait" as $1 the script waits for the go file; with no argument it writes the exchange
    // file at once.
    const QString program =
        WriteScript(path("klient.sh"), "i=0\n[ \"$1\" = wait ] && while [ ! -e " + Quoted(go) +
                                           " ] && [ $i -lt 1500 ]; do sleep 0.02; i=$((i+1)); done\n"
                                           "printf 'nowy\\n' > " +
                                           Quoted(exchange) + "\ntouch " + Quoted(done) + "\n");
    QThread worker;
    worker.start();

    struct Case {
        const char* name;
        const char* paramText;
        bool stopFromMainThread;
        Status status;
        ExchangeFileChange change;
    } cases[] = {
        {"ends", "", false, Status::Ended, ExchangeFileChange::Written},
        {"wait stopped", "wait", true, Status::WaitStopped, ExchangeFileChange::Unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteOldExchangeFile(exchange);
        QFile::remove(go);
        QFile::remove(done);
        // Created with new because it is moved to the worker thread and must be deleted there,
        // through deleteLater.
        auto* run = new ClientRun(program, QString::fromUtf8(c.paramText), exchange);
        run->moveToThread(&worker);

        std::optional<ClientRunResult> result;
        QThread* reportedFrom = nullptr;
        QEventLoop loop;
        // A direct connection runs in the emitting thread, so reportedFrom shows which thread
        // finished was emitted from.
        QObject::connect(
            run, &ClientRun::finished, run, [&](const ClientRunResult&) { reportedFrom = QThread::currentThread(); },
            Qt::DirectConnection);
        // The loop lives in the main thread and is this connection's context, so result is set and
        // the loop quit in the main thread.
        QObject::connect(run, &ClientRun::finished, &loop, [&](const ClientRunResult& r) {
            result = r;
            loop.quit();
        });
        // stopWaiting is called from the main thread while the run lives in the worker. The old
        // file is still in place when the wait stops, so the change is Unchanged.
        if (c.stopFromMainThread)
            QObject::connect(run, &ClientRun::programStarted, &loop, [run] { run->stopWaiting(); });
        QTimer::singleShot(kPatienceMs, &loop, &QEventLoop::quit);
        run->start(); // called from this thread, runs in the worker
        loop.exec();

        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(reportedFrom, &worker);
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->exchangeFile, c.change);
        // The worker's event loop deletes the run in its own thread.
        run->deleteLater();
        // Letting the script go shows that stopping the wait did not end the program. In the first
        // case the script never waited, so done already exists.
        ASSERT_TRUE(WriteFile(go, {}));
        EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(done); })); // the program runs to its end
    }
    worker.quit();
    worker.wait();
}

TEST(ClientExchangeFile, ComparesPresenceTimeAndSize) {
    const ExchangeFileState none;
    // An existing file with a modification time in milliseconds and a size, as the later cases
    // vary them one at a time.
    const ExchangeFileState old{true, 1'000'000, 10};
    struct Case {
        const char* name;
        ExchangeFileState before, after;
        ExchangeFileChange expected;
    } cases[] = {
        {"same time and size", old, old, ExchangeFileChange::Unchanged},
        {"a millisecond later", old, {true, 1'000'001, 10}, ExchangeFileChange::Written},
        {"other size", old, {true, 1'000'000, 11}, ExchangeFileChange::Written},
        {"new", none, old, ExchangeFileChange::Written},
        {"deleted", old, none, ExchangeFileChange::Missing},
        {"never there", none, none, ExchangeFileChange::Missing},
    };
    // Any change of time or size counts as Written. Missing depends only on the file being absent
    // afterwards, whatever was there before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compareExchangeFile(c.before, c.after), c.expected);
    }
}

TEST(ClientExchangeFile, StateReadsTheFileSystem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("wb.txt"));
    EXPECT_FALSE(ExchangeFileState::of(file).exists);
    EXPECT_FALSE(ExchangeFileState::of(dir.path()).exists); // a folder is no exchange file
    EXPECT_FALSE(ExchangeFileState::of(QString()).exists);

    ASSERT_TRUE(WriteFile(file, "12345"));
    // The time has a non-zero millisecond part, so the check below fails if the state rounds to
    // whole seconds.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'500'000'000'123, Qt::UTC);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Set through an open file, so the modification time is exactly `when` rather than the
        // moment of writing.
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    const ExchangeFileState state = ExchangeFileState::of(file);
    EXPECT_TRUE(state.exists);
    EXPECT_EQ(state.size, 5);
    EXPECT_EQ(state.modifiedMs, when.toMSecsSinceEpoch()); // the milliseconds are kept
}
