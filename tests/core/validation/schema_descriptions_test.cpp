/*
 * Checks how a schema address becomes a local file: listed addresses resolve in either scheme,
 * with any case in scheme and host and with encoded parentheses, and the program folder is
 * searched before the configuration folder. It also fixes how the template's schema URL is taken,
 * how XML text is re-indented and how the column-length report reads. The fixture tests drive
 * loadSchemaDescriptions against a local HTTP server that answers with the schema, a redirect and
 * a slow transfer. They check the memo, the UI messages, the server's request log and the files
 * left in two temporary folders. Each fixture test starts with both folders empty, so a load
 * downloads unless the test first copies the schema in.
 */
#include "test_paths.h"
#include "app/actions.h"
#include "app/workspace.h"
#include "common/error.h"
#include "common/recording_ui.h"
#include "statement/statement_row.h"
#include "validation/schema_descriptions.h"
#include "validation/schema_resolver.h"

#include "local_http_server.h"
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

// File name of the main schema, used both to find the copy shipped beside the test program and as
// the name a download must be saved under.
const QString kMainSchemaName = QString::fromLatin1(kJpkWbSchemaFileName);

// An open failure is recorded as a non-fatal failure naming the path, and the empty result then
// also fails the caller's comparison.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Accepted forms are http or https, upper-case scheme and host, and parentheses written as %28 and
// %29. Refused are another version of a file, a path with '..', a folder in another case, a known
// file under the other site's folder, another host, another scheme and a bare file name.
TEST(LocalSchemaFileFor, KnownAddressesResolveToTheCopiesBesideTheProgram) {
    struct Case {
        const char* address;
        const char* file; // empty: not a known address
    } cases[] = {
        {"http://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd", "Schemat_JPK_WB(1)_v1-0.xsd"},
        {"https://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd", "Schemat_JPK_WB(1)_v1-0.xsd"},
        {"http://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB%281%29_v1-0.xsd", "Schemat_JPK_WB(1)_v1-0.xsd"},
        {"HTTPS://WWW.MF.GOV.PL/documents/764034/5134536/Schemat_JPK_WB%281%29_v1-0.xsd", "Schemat_JPK_WB(1)_v1-0.xsd"},
        {"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/StrukturyDanych_v4-0E.xsd",
         "StrukturyDanych_v4-0E.xsd"},
        {"https://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/KodyKrajow_v4-1E.xsd",
         "KodyKrajow_v4-1E.xsd"},
        {"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2013/05/23/eD/KodyCECHKRAJOW/KodyCechKrajow_v3-0E.xsd",
         "KodyCechKrajow_v3-0E.xsd"},
        {"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/KodyKrajow_v4-0E.xsd", ""},
        {"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/../DefinicjeTypy/"
         "KodyKrajow_v4-1E.xsd",
         ""},
        {"http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/definicjetypy/KodyKrajow_v4-1E.xsd", ""},
        {"http://www.mf.gov.pl/documents/764034/5134536/StrukturyDanych_v4-0E.xsd", ""},
        {"http://example.com/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd", ""},
        {"ftp://www.mf.gov.pl/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd", ""},
        {"Schemat_JPK_WB(1)_v1-0.xsd", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const QString local = localSchemaFileFor(QString::fromLatin1(c.address));
        if (*c.file == 0) {
            EXPECT_TRUE(local.isEmpty()) << local.toStdString();
        } else {
            EXPECT_EQ(QFileInfo(local).fileName(), QString::fromLatin1(c.file));
            // A resolved copy must lie in the folder named by JPKWB_BINARY_DIR, compared as
            // absolute paths so relative forms do not matter.
            EXPECT_EQ(QFileInfo(local).absolutePath(), QFileInfo(QStringLiteral(JPKWB_BINARY_DIR)).absoluteFilePath());
        }
    }
}

// X.xsd is not among the listed files, yet an address under a known folder finds it once a file of
// that name exists. With no file the result is empty; a configuration-folder copy is found; a
// program-folder copy then takes precedence.
TEST(LocalSchemaFileFor, TheProgramFolderComesBeforeTheConfigurationFolder) {
    QTemporaryDir program, config;
    ASSERT_TRUE(program.isValid() && config.isValid());
    const SchemaFolders folders{program.path(), config.path()};
    const QString address =
        QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/X.xsd");
    EXPECT_TRUE(localSchemaFileFor(address, folders).isEmpty());
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(config.filePath(QStringLiteral("X.xsd"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(localSchemaFileFor(address, folders), config.filePath(QStringLiteral("X.xsd")));
    QFile(program.filePath(QStringLiteral("X.xsd"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(localSchemaFileFor(address, folders), program.filePath(QStringLiteral("X.xsd")));
}

// The first line holding noNamespaceSchemaLocation decides, even when its value is empty or
// unusable, so later lines are never consulted. A line with only schemaLocation does not count.
TEST(SchemaUrlFromTemplate, TakesTheQuotedValueOfTheFirstLine) {
    struct Case {
        const char* name;
        QStringList lines;
        const char* url;
    } cases[] = {
        {"value", {"<JPK", R"(  xsi:noNamespaceSchemaLocation="http://a/b.xsd">)"}, "http://a/b.xsd"},
        {"first line wins",
         {R"(noNamespaceSchemaLocation="http://a/1.xsd")", R"(noNamespaceSchemaLocation="http://a/2.xsd")"},
         "http://a/1.xsd"},
        {"no such line", {"<JPK>", R"(schemaLocation="http://a/b.xsd")"}, ""},
        {"empty value", {R"(noNamespaceSchemaLocation="")", R"(noNamespaceSchemaLocation="http://a/2.xsd")"}, ""},
        {"no closing quote", {R"(noNamespaceSchemaLocation="http://a/b.xsd)"}, ""},
        {"closing quote beyond 255 characters",
         {QStringLiteral("noNamespaceSchemaLocation=\"") + QString(255, u'a') + u'"'},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(schemaUrlFromTemplate(c.lines), QString::fromLatin1(c.url));
    }
    // The bound just below: a 254-character value is returned whole, while 255 characters before
    // the closing quote gave an empty result above.
    const QString exactly254 = QString(254, u'a');
    EXPECT_EQ(schemaUrlFromTemplate({QStringLiteral("noNamespaceSchemaLocation=\"") + exactly254 + u'"'}), exactly254);
}

TEST(SchemaUrlFromTemplate, TheTemplateAddressIsTheSchemaBesideTheProgram) {
    // The template shipped with the program must name the official schema path, and that same
    // address must map to the local main schema copy.
    const QString url = schemaUrlFromTemplate();
    EXPECT_TRUE(url.endsWith(QStringLiteral("/documents/764034/5134536/Schemat_JPK_WB(1)_v1-0.xsd")))
        << url.toStdString();
    // So a file written from the template validates offline.
    EXPECT_EQ(QFileInfo(localSchemaFileFor(url)).fileName(), kMainSchemaName);
}

// Every element, comment and closing tag goes on its own line, two spaces deeper per level, and
// the text ends with a newline. The declaration is rewritten with double quotes and keeps encoding
// and standalone. CRLF and tab whitespace between elements is dropped, while spaces inside text
// content stay.
TEST(IndentXmlText, TwoSpacesPerLevelWithTheDeclarationKept) {
    struct Case {
        const char* name;
        const char* text;
        const char* indented;
    } cases[] = {
        {"declaration with standalone, comment kept",
         "<?xml version=\"1.0\" encoding=\"windows-1250\" standalone=\"yes\"?><a><b x=\"1\"><c/></b><!--k--></a>",
         "<?xml version=\"1.0\" encoding=\"windows-1250\" standalone=\"yes\"?>\n<a>\n  <b x=\"1\">\n    <c/>\n  </b>\n"
         "  <!--k-->\n</a>\n"},
        {"tabs and line breaks replaced, text kept",
         "<?xml version='1.0'?>\r\n<s>\r\n\t<e>t e k s t</e>\r\n\t<f>\n\t\t<g/>\n\t</f>\n</s>",
         "<?xml version=\"1.0\"?>\n<s>\n  <e>t e k s t</e>\n  <f>\n    <g/>\n  </f>\n</s>\n"},
        {"no declaration", "<a><b/></a>", "<a>\n  <b/>\n</a>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(indentXmlText(QString::fromUtf8(c.text)), QString::fromUtf8(c.indented));
    }
    // Mismatched tags make indentXmlText throw Error instead of returning partial text.
    EXPECT_THROW(indentXmlText(QStringLiteral("<a><b></a>")), Error);
}

// A fresh workspace reports both text columns with capacity 256 and longest 0, in one Info message
// with CRLF line ends and a closing marker line. The columns keep their fixed order whatever order
// the values are raised in.
TEST(MaxLenText, ListsTheTextColumnsWithCapacityAndLongestSeen) {
    Workspace workspace;
    RecordingUi ui;
    showMaxLen(workspace, ui);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Info);
    EXPECT_EQ(ui.messages[0].text,
              QStringLiteral("Wyciągi:\r\nNazwaPodmiotu:[256](0)\r\nOpisOperacji:[256](0)\r\n.koniec"));
    // Raising to 140 and 5 stays below the 256 capacity; the report shows each value in
    // parentheses after the capacity.
    workspace.statementRows().raiseLongestSeen(kDescriptionColumn, 140);
    workspace.statementRows().raiseLongestSeen(kCounterpartyColumn, 5);
    EXPECT_EQ(maxLenText(workspace.statementRows().longestSeen()),
              QStringLiteral("Wyciągi:\r\nNazwaPodmiotu:[256](5)\r\nOpisOperacji:[256](140)\r\n.koniec"));
    showMaxLen(workspace, ui);
    ASSERT_EQ(ui.messages.size(), 2);
    // showMaxLen shows exactly the text maxLenText builds from the current longest values.
    EXPECT_EQ(ui.messages[1].text, maxLenText(workspace.statementRows().longestSeen()));
}

// ---- loading the schema for the description tab ---------------------------------------------------

class LoadSchemaDescriptionsTest : public testing::Test {
protected:
    // The served schema is the shipped copy, so downloads can be compared byte for byte.
    // /przeniesiony answers 302 with a short body, and /wolno is the transfer the cancel case
    // stops. Any path not answered here, such as /brak.xsd, gets 404, as the failure cases expect.
    void SetUp() override {
        ASSERT_TRUE(program.isValid() && config.isValid());
        ASSERT_TRUE(server.listening());
        schemaBytes = ReadBytes(findSchemaFile(kMainSchemaName));
        server.answer("/Schemat.xsd", {"200 OK", {}, schemaBytes, -1});
        server.answer("/przeniesiony", {"302 Found", "Location: /Schemat.xsd\r\n", "gdzie indziej", -1});
        server.answer("/wolno", {"200 OK", {}, schemaBytes, 1'000});
    }
    // Where a download lands when the program folder is writable, and the path named in the
    // no-file notice.
    QString localPath() const { return program.filePath(kMainSchemaName); }

    QTemporaryDir program, config;
    LocalHttpServer server;
    QByteArray schemaBytes;
    RecordingUi ui;
    // The memo's starting text; every failing load must leave it unchanged.
    QString memo = QStringLiteral("Wczytaj dane z pliku: ...");
};

// The memo must hold the main schema re-indented: the declaration rewritten as UTF-8 on its own
// line, imports at two spaces, the header documentation at six, and no tab left.
void ExpectIndentedSchema(const QString& memo) {
    EXPECT_TRUE(memo.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xsd:schema ")))
        << memo.left(200).toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("\n  <xsd:import namespace=")));
    EXPECT_TRUE(memo.contains(
        QStringLiteral("\n    <xsd:annotation>\n      <xsd:documentation>Nagłówek JPK_WB</xsd:documentation>")));
    EXPECT_FALSE(memo.contains(u'\t'));
}

TEST_F(LoadSchemaDescriptionsTest, SchemaBesideTheProgramIsShownIndentedWithoutNetwork) {
    // With the schema already in the program folder, the load succeeds silently and the server
    // sees no request at all.
    ASSERT_TRUE(QFile::copy(findSchemaFile(kMainSchemaName), localPath()));
    EXPECT_TRUE(
        loadSchemaDescriptions(ui, memo, server.url(QStringLiteral("/Schemat.xsd")), {program.path(), config.path()}));
    ExpectIndentedSchema(memo);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(LoadSchemaDescriptionsTest, MissingSchemaIsDownloadedBesideTheProgram) {
    // Starting with both folders empty, the schema is fetched once and saved with the served bytes
    // under the main schema name in the program folder.
    EXPECT_TRUE(
        loadSchemaDescriptions(ui, memo, server.url(QStringLiteral("/Schemat.xsd")), {program.path(), config.path()}));
    ExpectIndentedSchema(memo);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(u'|').toStdString();
    EXPECT_EQ(ReadBytes(localPath()), schemaBytes);
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(QDir(program.path()).entryList(QDir::Files), QStringList{kMainSchemaName}); // nothing left aside
    // The wait showed the transfer's progress up to the whole file.
    ASSERT_FALSE(ui.progressReports.isEmpty());
    EXPECT_EQ(ui.progressReports.last().first, schemaBytes.size());
    EXPECT_EQ(ui.progressEnds, 1);
    // Found now: no second download.
    EXPECT_TRUE(
        loadSchemaDescriptions(ui, memo, server.url(QStringLiteral("/Schemat.xsd")), {program.path(), config.path()}));
    EXPECT_EQ(server.requests.size(), 1);
}

// A 404, a redirect that is not followed and a cancelled transfer are each tried twice. Every
// attempt gives two plain messages: the download error, with URL and reason joined by a lone CR,
// then the no-file notice. The memo stays untouched and both folders stay empty even of hidden
// files. Each attempt adds exactly one request, so a failure is not remembered.
TEST_F(LoadSchemaDescriptionsTest, FailedDownloadLeavesNoFileAndIsTriedAgain) {
    struct Case {
        const char* path;
        bool cancel; // stopped once the first bytes have arrived
        const char* reason;
    } cases[] = {
        {"/brak.xsd", false, "HTTP/1.1 404 Not Found"},
        {"/przeniesiony", false, "HTTP/1.1 302 Found"},
        {"/wolno", true, "Przerwano pobieranie"},
    };
    for (const Case& c : cases) {
        const QString url = server.url(QString::fromLatin1(c.path));
        // Cleared per case, so the count equals the attempt number only when each attempt sends
        // exactly one request.
        server.requests.clear();
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(testing::Message() << c.path << " attempt " << attempt);
            RecordingUi attemptUi;
            if (c.cancel)
                attemptUi.cancelWhen = [](qint64 done, qint64) { return done > 0; };
            EXPECT_FALSE(loadSchemaDescriptions(attemptUi, memo, url, {program.path(), config.path()}));
            EXPECT_EQ(attemptUi.texts(),
                      (QStringList{QStringLiteral("Błąd pobierania z ") + url + u'\r' + QString::fromLatin1(c.reason),
                                   QStringLiteral("Brak pliku : ") + localPath()}));
            EXPECT_FALSE(attemptUi.hasError());
            EXPECT_EQ(attemptUi.cancelled, c.cancel);
            EXPECT_EQ(memo, QStringLiteral("Wczytaj dane z pliku: ..."));
            EXPECT_TRUE(QDir(program.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no file, none aside";
            EXPECT_TRUE(QDir(config.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
            EXPECT_EQ(server.requests.size(), attempt);
        }
    }
}

TEST_F(LoadSchemaDescriptionsTest, ProgramFolderThatCannotBeWrittenSendsTheDownloadToTheConfigurationFolder) {
    // The program folder does not exist and is not written to. The download target, the saved file
    // and the later lookup all use the configuration folder, which the load itself has to create.
    const QString missingProgramDir = program.filePath(QStringLiteral("nie-ma"));
    const SchemaFolders folders{missingProgramDir, config.filePath(QStringLiteral("jpkwb"))};
    EXPECT_EQ(schemaDownloadTarget(kMainSchemaName, folders), QDir(folders.configDir).filePath(kMainSchemaName));
    EXPECT_TRUE(loadSchemaDescriptions(ui, memo, server.url(QStringLiteral("/Schemat.xsd")), folders));
    ExpectIndentedSchema(memo);
    EXPECT_EQ(ReadBytes(QDir(folders.configDir).filePath(kMainSchemaName)), schemaBytes);
    EXPECT_EQ(findSchemaFile(kMainSchemaName, folders), QDir(folders.configDir).filePath(kMainSchemaName));
}

TEST_F(LoadSchemaDescriptionsTest, TargetThatCannotBeCreatedFetchesNothing) {
    // Both folders lie below a plain file: neither exists nor can be made.
    QFile blocker(program.filePath(QStringLiteral("plik")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const SchemaFolders folders{blocker.fileName() + QStringLiteral("/a"), blocker.fileName() + QStringLiteral("/b")};
    // The load gives up before any request is sent, with exactly one Error message.
    EXPECT_FALSE(loadSchemaDescriptions(ui, memo, server.url(QStringLiteral("/Schemat.xsd")), folders));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
    // The message names the configuration-folder target, not the program-folder one.
    const QString target = QDir(folders.configDir).filePath(kMainSchemaName);
    EXPECT_EQ(ui.messages[0].text,
              QStringLiteral("Nie można zapisać pliku \"%1\": część ścieżki nie jest folderem.").arg(target));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(memo, QStringLiteral("Wczytaj dane z pliku: ..."));
}

TEST_F(LoadSchemaDescriptionsTest, NoAddressMeansTheSchemaIsMissing) {
    // An empty address means no download: only the no-file notice, naming the program-folder path.
    EXPECT_FALSE(loadSchemaDescriptions(ui, memo, QString(), {program.path(), config.path()}));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Brak pliku : ") + localPath()});
}

TEST_F(LoadSchemaDescriptionsTest, SchemaInTheConfigurationFolderIsFound) {
    ASSERT_TRUE(QFile::copy(findSchemaFile(kMainSchemaName), config.filePath(kMainSchemaName)));
    // With no address at all, a copy in the configuration folder is still found and shown
    // indented.
    EXPECT_TRUE(loadSchemaDescriptions(ui, memo, QString(), {program.path(), config.path()}));
    ExpectIndentedSchema(memo);
}

TEST_F(LoadSchemaDescriptionsTest, TextThatIsNotXmlStaysAsReadAndIsTold) {
    // The text is not well-formed, so the load returns false and the memo holds it as read,
    // without its three leading bytes. The schema was found locally, so no request is made.
    QFile file(localPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF<xsd:schema><niedomknięty></xsd:schema>");
    file.close();
    EXPECT_FALSE(loadSchemaDescriptions(ui, memo, QString(), {program.path(), config.path()}));
    EXPECT_EQ(memo, QStringLiteral("<xsd:schema><niedomknięty></xsd:schema>"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, UiMessage::Error);
    // The library's reason, as indentXmlText gives it.
    try {
        indentXmlText(memo);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(ui.messages[0].text, e.message());
    }
    EXPECT_TRUE(server.requests.isEmpty());
}

} // namespace
