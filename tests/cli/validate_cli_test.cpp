// jpkwb-cli validate, run as a program.
#include "test_paths.h"
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "cli_run.h"

#include <gtest/gtest.h>

namespace {

using jpktest::CliRun;

// The trailing slash lets file names be appended directly.
const QString kData = QStringLiteral(JPKWB_TEST_DATA "/validation/");

// This wrapper puts "validate" before the arguments. The last test calls jpktest::RunCli itself,
// so it can vary the command.
CliRun RunCli(const QStringList& args) {
    return jpktest::RunCli(QStringList{QStringLiteral("validate")} + args);
}

// Without --json, the verdict goes to standard error followed by a blank line, and standard output
// stays empty.
TEST(CliValidate, ValidFilePrintsTheVerdictOnStandardError) {
    const QString file = kData + QStringLiteral("jpk_wb_written.xml");
    const CliRun run = RunCli({file});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, QStringLiteral("Budowa pliku %1 zgodna ze schemą XSD\n\n").arg(file));
    EXPECT_TRUE(run.out.isEmpty());
}

// Each case expects exactly one message. Its text must contain the fragment, and it is checked
// with contains, so the rest of the text is not fixed.
TEST(CliValidate, JsonHoldsTheMessagesAndTheVerdict) {
    struct Case {
        const char* file;
        int exitCode;
        bool valid;
        const char* kind;
        const char* fragment;
    } cases[] = {
        {"jpk_wb_written.xml", 0, true, "info", "zgodna ze schemą XSD"},
        {"jpk_wb_amount_with_comma.xml", 1, false, "error", "\r\n\r\nErrorCode: 1824\r\n\r\n"},
        {"jpk_wb_missing_dataod.xml", 1, false, "error",
         "\r\n\r\nLinia 9: niezgodność ze schemą: element DataDo nie jest tu oczekiwany; oczekiwano: DataOd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // fromLatin1 is enough here because the case file names are ASCII.
        const CliRun run = RunCli({QStringLiteral("--json"), kData + QString::fromLatin1(c.file)});
        EXPECT_EQ(run.exitCode, c.exitCode);
        QJsonParseError error;
        // The parse error is kept, so output that is not JSON fails the test with that output
        // shown.
        const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
        EXPECT_EQ(json.value(QStringLiteral("valid")), QJsonValue(c.valid));
        const QJsonArray messages = json.value(QStringLiteral("messages")).toArray();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0][QStringLiteral("kind")].toString(), QString::fromLatin1(c.kind));
        EXPECT_TRUE(messages[0][QStringLiteral("text")].toString().contains(QString::fromUtf8(c.fragment)))
            << messages[0][QStringLiteral("text")].toString().toStdString();
    }
}

TEST(CliValidate, FileThatIsNoXmlFailsWithTheLoadMessage) {
    // The project's own CMakeLists.txt is a file that exists but is not XML. It must give exit
    // code 1, like an invalid file, and not the usage code 2.
    const CliRun run = RunCli({QStringLiteral("--json"), QStringLiteral(JPKWB_SOURCE_DIR "/CMakeLists.txt")});
    EXPECT_EQ(run.exitCode, 1);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(json.value(QStringLiteral("valid")), QJsonValue(false));
    const QString text = json.value(QStringLiteral("messages")).toArray().at(0)[QStringLiteral("text")].toString();
    // In JSON the message keeps its CR line separator.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Błąd wczytania pliku XML:\r"))) << text.toStdString();
    // On standard error the CR is a line break.
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Błąd wczytania pliku XML:\n"))) << run.err.toStdString();
}

TEST(CliValidate, WrongCommandLinesAreUsageErrors) {
    const QString file = kData + QStringLiteral("jpk_wb_written.xml");
    // These are: no file, an unknown option, two files, a missing file, a missing ini, and -c with
    // no value. Each must end with code 2 and nothing on standard output.
    const QStringList cases[] = {
        {},
        {QStringLiteral("--nieznana"), file},
        {file, file},
        {kData + QStringLiteral("nie-ma-takiego.xml")},
        {QStringLiteral("-c"), kData + QStringLiteral("nie-ma.ini"), file},
        {QStringLiteral("-c")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("jpkwb-cli validate: "))) << run.err.toStdString();
    }
}

// libxml2 says nothing on standard error of its own: every line there is part of a message of the
// program, for validation and for loading alike.
TEST(CliValidate, TheXmlLibraryPrintsNothingOfItsOwnOnStandardError) {
    QFile source(kData + QStringLiteral("jpk_wb_written.xml"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray written = source.readAll();
    // The lambda inserts an internal DTD before the root element by replacing every "<JPK ". It
    // then swaps from for to, again at every occurrence.
    const auto withDoctype = [&](const QByteArray& declarations, const QByteArray& from, const QByteArray& to) {
        QByteArray text = written;
        return text.replace("<JPK ", "<!DOCTYPE JPK [" + declarations + "]>\n<JPK ").replace(from, to);
    };
    // This element must appear in the written file, or the entity cases would only add a DOCTYPE
    // without using it.
    const QByteArray amount = "<KwotaOperacji>100.00</KwotaOperacji>";
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"an entity in a checked value",
         withDoctype("<!ENTITY a \"dużo\">", amount, "<KwotaOperacji>&a;</KwotaOperacji>")},
        {"many references", withDoctype("<!ENTITY a \"" + QByteArray(100000, 'x') + "\">", amount,
                                        "<KwotaOperacji>" + QByteArray("&a;").repeated(200) + "</KwotaOperacji>")},
        {"an entity that holds markup",
         withDoctype("<!ENTITY m \"<b/>\">", amount, "<KwotaOperacji>&m;</KwotaOperacji>")},
        {"an external entity",
         withDoctype("<!ENTITY x SYSTEM \"/etc/hostname\">", amount, "<KwotaOperacji>&x;</KwotaOperacji>")},
        {"not well-formed", QByteArray(written).replace("</Salda>", "</Saldo>")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("JPK_WB.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        // Each file goes through both validate and load, since both read XML.
        for (const QString& command : {QStringLiteral("validate"), QStringLiteral("load")}) {
            SCOPED_TRACE(command.toStdString());
            const CliRun run = jpktest::RunCli({command, path, QStringLiteral("--json")});
            QStringList texts;
            for (const QJsonValue& m : run.json().value(QStringLiteral("messages")).toArray())
                texts << m[QStringLiteral("text")].toString();
            const QString all = texts.join(u'\n');
            // Every non-empty, trimmed line on standard error must occur somewhere in the joined
            // message texts. Trimming removes the leftover CR and spaces at the line ends.
            for (const QString& line : run.err.split(u'\n', Qt::SkipEmptyParts))
                EXPECT_TRUE(all.contains(line.trimmed())) << line.toStdString();
        }
    }
}

} // namespace
