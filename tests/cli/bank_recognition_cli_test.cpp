// Bank CSV exports given to jpkwb-cli without tables of its own: each file is read by the preset
// that recognises it; a text file in which no statement block is found writes no JPK file.
#include "test_paths.h"
#include "cli_run.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace jpktest;

namespace {

const QString kData = QStringLiteral(JPKWB_TEST_DATA "/banki/");
const QString kPresets = QStringLiteral(JPKWB_SOURCE_DIR "/examples/banki/");

} // namespace

TEST(CliBankRecognition, EachFileOfADifferentBankGetsItsOwnPreset) {
    const CliRun run =
        RunCli({"preview", "--no-config", "--json", kData + "pko_5_kolumn.csv", kData + "ing_z_saldem.csv"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8("Rozpoznano eksport: PKO BP — historia rachunku")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8("Rozpoznano eksport: ING Bank Śląski — lista transakcji")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8("wczytano je od najstarszej"))) << run.err.toStdString();
    // Appending is off: the second file's rows replace the first's, oldest first.
    const QJsonArray rows = run.json().value("rows").toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toObject().value("DataOperacji").toString(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(rows[2].toObject().value("DataOperacji").toString(), QStringLiteral("2024-03-29"));
}

TEST(CliBankRecognition, AFileWithoutAStatementBlockWritesNoFile) {
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("JPK_WB.xml"));
    struct Case {
        const char* name;
        QStringList args;
        const char* told;
    } cases[] = {
        {"no preset recognises it", {"--no-config", kPresets + "README.md"}, "Brak bloku Wyciągi"},
        // A preset loaded with -c is the user's own tables: nothing is recognised, its marker is missing.
        {"the settings' own tables",
         {"-c", kPresets + "pko_bp_ipko.ini", kData + "ing_z_saldem.csv"},
         "\"Data operacji\",\"Data waluty\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunCli(QStringList{"convert"} + c.args + QStringList{"-o", output});
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.told))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("Rozpoznano"))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(output));
    }
    // A recognised export is written.
    const CliRun run = RunCli({"convert", "--no-config", kData + "santander.csv", "-o", output});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(output));
}
