// jpkwb-cli --client-app ("Importuj z aplikacji"), run as a program with small /bin/sh scripts as
// the client program.
#include "mapping/connection_table.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "cli_run.h"
#include "client_scripts.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace {

using jpktest::CliRun;
using jpktest::Quoted;
using jpktest::RunCli;
using jpktest::WriteFile;

// A program that writes the exchange file it is given (-plik:) with one row dated the start of the
// period it is given (-od:), and leaves a mark that it ran.
QByteArray WritingBody(const QString& marker) {
    // Runs jpkwb-cli preview with --client-app, where the client application is a small /bin/sh
    // script that the CliClientApp fixture writes into a temporary folder. The fixture passes all
    // settings on the command line through arguments, supplies a connection table file for the
    // exchange rows, and gives a marker path that the writing script touches, so tests can tell
    // whether it ran. Each test builds the option list, runs the tool, then checks the exit code,
    // the rows and messages in the JSON, standard error and whether the marker exists. The
    // script's file is rewritten by writeProgram when a test needs another body or no execute
    // permission.
    return "touch " + Quoted(marker) +
           "\nfor a; do case \"$a\" in -plik:*) f=\"${a#-plik:}\";; -od:*) od=\"${a#-od:}\";; esac; done\n"
           "printf '[Wyciagi_Start]\\n7;%s;nowy\\n[Wyciagi_Koniec]\\n' \"$od\" > \"$f\"\n";
}

// A temporary folder with a client program, an exchange file name and a statement table that
// reads the row number, the operation date and the description from fields 1 to 3.
class CliClientApp : public testing::Test {
protected:
    void SetUp() override {
        // Every path below is inside this folder, so nothing is left behind once the fixture is
        // destroyed.
        ASSERT_TRUE(dir.isValid());
        exchange = dir.filePath(QStringLiteral("wymiana.txt"));
        marker = dir.filePath(QStringLiteral("uruchomiony"));
        program = dir.filePath(QStringLiteral("klient.sh"));
        writeProgram(WritingBody(marker));
        // In row 3 of the default Rows table, columns 1, 2 and 4 are given source fields 1, 2 and
        // 3. The script writes these as 7;<DataOd>;nowy.
        jpkwb::ConnectionTable wb = jpkwb::defaultTable(jpkwb::TableKind::Rows);
        wb.setCell(3, 1, QStringLiteral("1"));
        wb.setCell(3, 2, QStringLiteral("2"));
        wb.setCell(3, 4, QStringLiteral("3"));
        ccv = dir.filePath(QStringLiteral("wb.ccv"));
        // The saved table is handed to the tool through --table WB=.
        wb.saveToFile(ccv);
    }

    void writeProgram(const QByteArray& body, bool executable = true) {
        ASSERT_TRUE(WriteFile(program, "#!/bin/sh\n" + body));
        // Permissions are for the owner only; without ExeOwner the script cannot be started, which
        // one case relies on to get "Odmowa dostępu."
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner;
        ASSERT_TRUE(QFile::setPermissions(program, permissions));
    }

    // preview --json with the settings of the client application, then `more`.
    QStringList arguments(const QStringList& more, bool ticked = true) const {
        // --no-config keeps stored settings out, so the run depends only on the --set, --table and
        // --header values given here.
        QStringList args{"preview",
                         "--json",
                         "--no-config",
                         "--table",
                         "WB=" + ccv,
                         "--set",
                         "cb_separator_ItemIndex=2",
                         "--set",
                         "cb_data_ItemIndex=1",
                         "--set",
                         "fn_Imp_Aplikacja_FileName=" + program,
                         "--set",
                         "fn_Imp_PlikWymiany_FileName=" + exchange};
        // Without the tick, --client-app is a command-line error, as
        // CommandLineErrorUnlessTheBoxIsTicked checks.
        if (ticked)
            args << "--set"
                 << "chb_Imp_Application_Checked=TRUE";
        // `more` goes last because the tool applies actions in command-line order, so dates must
        // come before --client-app.
        return args + more;
    }

    QTemporaryDir dir;
    QString exchange, marker, program, ccv;
};

// Collects OpisOperacji of each row, in order, for comparison with the expected descriptions.
QStringList Descriptions(const QJsonObject& json) {
    QStringList out;
    for (const QJsonValue& row : json["rows"].toArray())
        out << row["OpisOperacji"].toString();
    return out;
}

// Each message becomes "kind:text", so one list comparison checks both severity and wording.
QStringList MessageTexts(const QJsonObject& json) {
    QStringList out;
    for (const QJsonValue& m : json["messages"].toArray())
        out << m["kind"].toString() + u':' + m["text"].toString();
    return out;
}

} // namespace

TEST_F(CliClientApp, RunsTheProgramForThePeriodAndImportsItsFile) {
    const CliRun run =
        RunCli(arguments({"--header", "DataOd=2024-03-01", "--header", "DataDo=2024-03-31", "--client-app"}));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject json = run.json();
    const QJsonArray rows = json["rows"].toArray();
    ASSERT_EQ(rows.size(), 1);
    // 7 and "nowy" come from the script's printf line; the date is the -od: value it received.
    EXPECT_EQ(rows[0]["NumerWiersza"], QJsonValue(7));
    EXPECT_EQ(rows[0]["DataOperacji"], QJsonValue("2024-03-01")); // DataOd as the program got it
    EXPECT_EQ(rows[0]["OpisOperacji"], QJsonValue("nowy"));
    // The exchange file has no header block, so reading it gives an info message rather than an
    // error.
    EXPECT_EQ(MessageTexts(json), (QStringList{QString::fromUtf8("info:Brak bloku NAGŁÓWEK"),
                                               QString::fromUtf8("info:Wczytano 1 pozycji Wyciągów")}));
    EXPECT_EQ(json["ui"]["act_ImportujZAplikacji.visible"], QJsonValue(true));
    EXPECT_EQ(json["ui"]["act_Importuj"], QJsonValue(false));
}

// Where progress is shown (a terminal, or --progress), the tool tells whom it waits for.
TEST_F(CliClientApp, TellsWhomItWaitsFor) {
    const QStringList dates = {"--header", "DataOd=2024-03-01", "--header", "DataDo=2024-03-31", "--client-app"};
    const QString waiting = QString::fromUtf8("Oczekiwanie na zakończenie aplikacji %1").arg(program);
    CliRun run = RunCli(arguments(dates + QStringList{"--progress"}));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Without a timeout the waiting line ends with "…" straight after the program path.
    EXPECT_TRUE(run.err.contains(waiting + QString::fromUtf8("…\n"))) << run.err.toStdString();
    run = RunCli(arguments(dates + QStringList{"--progress", "--client-timeout", "30"}));
    // With --client-timeout the line also states the limit in seconds.
    EXPECT_TRUE(run.err.contains(waiting + QString::fromUtf8(" (najwyżej 30 s)…\n"))) << run.err.toStdString();
    run = RunCli(arguments(dates + QStringList{"--no-progress"}));
    EXPECT_FALSE(run.err.contains(waiting)) << run.err.toStdString();
}

TEST_F(CliClientApp, RunsInCommandLineOrder) {
    // The dates come after the action: its check finds none, nothing runs.
    const CliRun run =
        RunCli(arguments({"--client-app", "--header", "DataOd=2024-03-01", "--header", "DataDo=2024-03-31"}));
    // The dates are still empty when --client-app runs, so its check fails and the exit code is 1.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QJsonObject json = run.json();
    EXPECT_EQ(MessageTexts(json), QStringList{QString::fromUtf8("error:Uzupełnij \"Datę od\"")});
    // The date set after the action is still applied, which shows the later options ran; no rows
    // and no marker show the script never started.
    EXPECT_EQ(json["header"]["DataOd"], QJsonValue("2024-03-01"));
    EXPECT_TRUE(json["rows"].toArray().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(CliClientApp, CommandLineErrorUnlessTheBoxIsTicked) {
    const QString setting = QStringLiteral("chb_Imp_Application_Checked=TRUE");
    struct Case {
        const char* name;
        bool ticked;
        QStringList more;
    } cases[] = {
        {"never ticked", false, {}},
        // Hiding the group (the header from a file of its own) unticks the box.
        {"unticked by the header choice", true, {"--set", "rb_nag_OsobnyPlik_Checked=TRUE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunCli(arguments(
            c.more + QStringList{"--header", "DataOd=2024-03-01", "--header", "DataDo=2024-03-31", "--client-app"},
            c.ticked));
        // A usage error: exit 2, stderr names both the setting and the action, and stdout holds no
        // JSON.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(setting)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("act_ImportujZAplikacji"))) << run.err.toStdString();
        EXPECT_EQ(run.out, QString());
        EXPECT_FALSE(QFileInfo::exists(marker));
    }
}

TEST_F(CliClientApp, ExitStatusWhenTheFileIsNotWrittenOrTheProgramCannotStart) {
    const QString question =
        QString::fromUtf8("question:Aplikacja nie zapisała pliku wymiany %1. Zaimportować jego poprzednią zawartość?")
            .arg(exchange);
    struct Case {
        const char* name;
        bool executable;
        bool yes;
        int exitCode;
        QStringList messages;
        QStringList rows;
    } cases[] = {
        {"not written, no --yes", true, false, 1, {question}, {}},
        {"not written, --yes",
         true,
         true,
         0,
         {question, QString::fromUtf8("info:Brak bloku NAGŁÓWEK"),
          QString::fromUtf8("info:Wczytano 1 pozycji Wyciągów")},
         {"stary"}},
        {"not executable, --yes", false, true, 1, {QString::fromUtf8("error:Odmowa dostępu.")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Last period's file, written an hour ago; the program ends without writing.
        ASSERT_TRUE(WriteFile(exchange, "[Wyciagi_Start]\n1;2024-02-01;stary\n[Wyciagi_Koniec]\n"));
        {
            QFile f(exchange);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // Setting the file's time an hour back makes it older than the program's run, so it
            // looks not written this time.
            ASSERT_TRUE(
                f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        // The script only exits, so the exchange file is left as it was.
        writeProgram("exit 0\n", c.executable);
        QStringList more{"--header", "DataOd=2024-03-01", "--header", "DataDo=2024-03-31", "--client-app"};
        // --yes answers the question, so the old content is imported (row "stary", exit 0);
        // without it the answer is no and the exit code is 1.
        if (c.yes)
            more << "--yes";

        const CliRun run = RunCli(arguments(more));

        // A script without execute permission fails to start, giving a single error and no
        // question.
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        const QJsonObject json = run.json();
        EXPECT_EQ(MessageTexts(json), c.messages);
        EXPECT_EQ(Descriptions(json), c.rows);
    }
}
