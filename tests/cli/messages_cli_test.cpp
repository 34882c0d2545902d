// What jpkwb-cli tells about its command line and its inputs: each command's help, what stands in
// place of a file, and the parts of a settings file that cannot be used.
#include "common/file_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "cli_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using jpktest::CliRun;
using jpktest::RunCli;

QStringList Messages(const QJsonObject& json) {
    QStringList out;
    for (const QJsonValue& m : json["messages"].toArray())
        out << m["kind"].toString() + u':' + m["text"].toString();
    return out;
}

} // namespace

TEST(CliMessages, EachCommandHasItsHelp) {
    for (const char* command : {"preview", "convert", "load", "validate", "check"}) {
        SCOPED_TRACE(command);
        const CliRun run = RunCli({QString::fromLatin1(command), "--help"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Użycie: jpkwb-cli %1").arg(QLatin1String(command))))
            << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
    // Only convert offers what belongs to writing.
    EXPECT_TRUE(RunCli({"convert", "--help"}).out.contains(QStringLiteral("\n  --accept-loss  ")));
    EXPECT_FALSE(RunCli({"preview", "--help"}).out.contains(QStringLiteral("\n  --accept-loss  ")));
    EXPECT_EQ(RunCli({"nieznane", "--help"}).exitCode, 2);
}

// A FIFO, a folder, a device or a link that leads nowhere in place of the JPK file is named for
// what it is, by every command that reads one, and nothing waits on it.
TEST(CliMessages, WhatStandsInPlaceOfAFileIsNamed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("JPK_fifo.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString dangling = dir.filePath(QStringLiteral("JPK_link.xml"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("brak.xml")), dangling));
    struct Case {
        QString path;
        QString reason;
    } cases[] = {
        {fifo, QStringLiteral("to potok FIFO, nie plik")},
        {dir.path(), QStringLiteral("to folder, nie plik")},
        {QStringLiteral("/dev/null"), QStringLiteral("to urządzenie znakowe, nie plik")},
        {dangling, QStringLiteral("dowiązanie symboliczne wskazuje nieistniejący plik")},
    };
    for (const Case& c : cases) {
        for (const char* command : {"validate", "check", "load"}) {
            SCOPED_TRACE(c.path.toStdString() + " " + command);
            const CliRun run = RunCli({QString::fromLatin1(command), c.path});
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.err, QStringLiteral("jpkwb-cli %1: nie można odczytać \"%2\": %3\n")
                                   .arg(QLatin1String(command), c.path, c.reason));
        }
    }
}

// A settings file is read with or without a byte order mark and with any line ends; what cannot be
// used is told with its key and value, and those settings keep their initial values.
TEST(CliMessages, SettingsThatCannotBeUsedAreTold) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ustawienia.ini"));
    const QByteArray good = "[Form_ImportJPKVAT]|ed_NIP_Text=5260250274|cb_separator_ItemIndex=2|";
    struct Case {
        const char* name;
        QByteArray bytes;
        QString nip;
        QStringList warnings;
    } cases[] = {
        {"UTF-8 with a byte order mark and CR LF",
         "\xEF\xBB\xBF" + QByteArray(good).replace('|', "\r\n"),
         "5260250274",
         {}},
        {"line ends of CR only", QByteArray(good).replace('|', '\r'), "5260250274", {}},
        {"without the window's section",
         "[Inna]\r\ned_NIP_Text=1\r\n",
         "",
         {QString::fromUtf8("Plik ustawień %1 nie zawiera sekcji [Form_ImportJPKVAT]; użyto ustawień początkowych")
              .arg(path)}},
        {"values that their settings do not take",
         "[Form_ImportJPKVAT]\r\ned_NIP_Text=1\r\ncb_separator_ItemIndex=99\r\nchb_wb_append_Checked=maybe\r\n",
         "1",
         {QString::fromUtf8("Plik ustawień %1: wartość \"99\" klucza cb_separator_ItemIndex jest niedozwolona; "
                            "ustawienie ma wartość początkową")
              .arg(path),
          QString::fromUtf8("Plik ustawień %1: wartość \"maybe\" klucza chb_wb_append_Checked jest niedozwolona; "
                            "ustawienie ma wartość początkową")
              .arg(path)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jpkwb::WriteFileAtomically(path, c.bytes);
        const CliRun run = RunCli({"preview", "--json", "-c", path});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QJsonObject json = run.json();
        EXPECT_EQ(json["header"]["NIP"], QJsonValue(c.nip));
        QStringList warnings;
        for (const QString& message : Messages(json))
            warnings << message.mid(QStringLiteral("warning:").size());
        EXPECT_EQ(warnings, c.warnings);
    }

    // A configuration name that is not two digits is told; its file is read all the same.
    const QString name = QStringLiteral("abc%1").arg(QCoreApplication::applicationPid());
    const QString beside =
        QFileInfo(QStringLiteral(JPKWB_CLI)).absoluteDir().filePath(QStringLiteral("JPK_WB1_Config%1.ini").arg(name));
    jpkwb::WriteFileAtomically(beside, "[Form_ImportJPKVAT]\r\ned_NIP_Text=7\r\n");
    const CliRun run = RunCli({"preview", "--json", "--cnf", name});
    QFile::remove(beside);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.json()["header"].toObject()["NIP"], QJsonValue("7"));
    EXPECT_EQ(Messages(run.json()),
              QStringList{QString::fromUtf8("warning:--cnf: nazwa konfiguracji \"%1\" nie jest liczbą dwucyfrową "
                                            "(-cnf:nn); użyto pliku ustawień JPK_WB1_Config%1.ini")
                              .arg(name)});
}
