// A convert stopped by SIGTERM or SIGINT in the middle of writing a file of a million rows leaves
// the old file as it was and no temporary file beside it.
#include "mapping/connection_table.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The hidden temporary files of the writer beside the target.
QFileInfoList TemporaryFiles(const QDir& dir) {
    // The pattern matches only names that begin with a dot and end in ".tmp". QDir::Hidden is
    // needed because such dot-files are hidden on Unix, and a plain Files filter would skip them.
    return dir.entryInfoList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
}

} // namespace

// The convert runs twice, once for each signal, on the same input and table. The target file is
// reset to the old text before each run.
TEST(CliSignals, ConvertStoppedHalfwayLeavesTheOldFileAndNoTemporaryFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Column 3 of rows 1 to 6 gets the numbers 1 to 6, the same table SixFieldTable builds. Each
    // row reads the field of the same number from the input lines written below.
    jpkwb::ConnectionTable wb = jpkwb::defaultTable(jpkwb::TableKind::Rows);
    for (int row = 1; row <= 6; ++row)
        wb.setCell(3, row, QString::number(row));
    const QString ccv = dir.filePath(QStringLiteral("wb.ccv"));
    wb.saveToFile(ccv);
    const QString input = dir.filePath(QStringLiteral("wyciag.txt"));
    {
        QByteArray text = "[Wyciagi_Start]\n";
        // Reserving room up front keeps a million appends from reallocating again and again. The
        // figure is only a hint, and the array still grows if the text is longer.
        text.reserve(50'000'000);
        // The fields are separated by ";" and use a decimal comma, to match the --set values
        // passed to convert. Because of i % 997, the counterparty names repeat after 997 rows.
        for (int i = 1; i <= 1'000'000; ++i)
            text += QByteArray::number(i) + ";2024-03-04;Kontrahent " + QByteArray::number(i % 997) +
                    ";Zapłata za fakturę;-10,50;" + QByteArray::number(i) + ",00\n";
        text += "[Wyciagi_Koniec]\n";
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
    }
    const QString output = dir.filePath(QStringLiteral("JPK_WB.xml"));
    const QByteArray old = "poprzedni plik JPK\n";

    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        {
            QFile file(output);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // These bytes are what must survive the interrupted convert unchanged.
            file.write(old);
        }
        QProcess convert;
        convert.setProgram(QStringLiteral(JPKWB_CLI));
        // --yes answers any question, so the child never stops to wait for input.
        convert.setArguments({"convert", "--no-config", "--table", "WB=" + ccv, "--set", "cb_separator_ItemIndex=2",
                              "--set", "cb_data_ItemIndex=1", "--set", "cb_PL_ItemIndex=1", "--yes", "-o", output,
                              input});
        // Both streams go to the null device, so no pipe can fill up and stall the child while the
        // test only sleeps and polls.
        convert.setStandardOutputFile(QProcess::nullDevice());
        convert.setStandardErrorFile(QProcess::nullDevice());
        convert.start();
        ASSERT_TRUE(convert.waitForStarted());
        // Halfway: the new file is being written aside and holds a hundred megabytes already (of about 250).
        QDeadlineTimer patience(120'000);
        bool writing = false;
        // The loop ends when a large temporary file is seen, when the deadline passes, or when
        // convert exits on its own. The last two leave writing false, and the assert below then
        // fails.
        while (!writing && !patience.hasExpired() && convert.state() == QProcess::Running) {
            for (const QFileInfo& temporary : TemporaryFiles(QDir(dir.path())))
                writing = writing || temporary.size() > 100'000'000;
            QThread::msleep(5);
        }
        ASSERT_TRUE(writing) << "the convert ended before it wrote half of its file";
        // ::kill sends the signal straight to the child's pid and returns 0 when it was delivered.
        ASSERT_EQ(::kill(static_cast<pid_t>(convert.processId()), signal), 0);
        ASSERT_TRUE(convert.waitForFinished(60'000));
        // The process must end by the signal itself, which Qt reports as CrashExit, and not by
        // returning a status of its own.
        EXPECT_EQ(convert.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(convert.exitCode(), signal);
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old);
        // Nothing may be left behind, neither a partly written file nor a temporary one.
        EXPECT_TRUE(TemporaryFiles(QDir(dir.path())).isEmpty());
    }
}
