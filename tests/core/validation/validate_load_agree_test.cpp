// Validation and loading read a file alike: the same limits decide whether it can be read, and
// internal entities stand for the same text in both. Hostile files of a size that once took a
// minute end at once, for both.
#include "test_paths.h"
#include "app/actions.h"
#include "app/workspace.h"
#include "common/recording_ui.h"
#include "statement/statement_row.h"

#include "jpk_text_edits.h"
#include "money_support.h"
#include "qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace jpkwb;

namespace {

// Prefixes of the unreadable-file messages: validation's has a colon before the CR and loading's
// does not, and each is stripped before the reasons are compared.
const QString kValidateUnreadable = QStringLiteral("Błąd wczytania pliku XML:\r");
const QString kLoadUnreadable = QStringLiteral("Błąd wczytania pliku XML\r");

// Validation's verdict, last message and readability, then loading's readability, last message,
// all messages and the rows left in its workspace.
struct Outcome {
    bool validateReadable;
    bool valid;
    QString validateMessage;
    bool loadReadable;
    QString loadMessage;
    QStringList loadTexts;
    QList<StatementRow> rows;
};

// Runs verifyJpkFile, then loadJpk into a fresh workspace, each with its own recording UI.
// Readability is judged by the last message alone: it counts as unreadable only when that message
// starts with the matching prefix, and a run with no messages counts as readable.
Outcome ValidateAndLoadFile(const QString& path) {
    Outcome o;
    RecordingUi validateUi;
    o.valid = verifyJpkFile(validateUi, path);
    o.validateMessage = validateUi.texts().isEmpty() ? QString() : validateUi.texts().last();
    o.validateReadable = !o.validateMessage.startsWith(kValidateUnreadable);
    Workspace ws;
    RecordingUi loadUi;
    loadJpk(ws, loadUi, path);
    o.loadTexts = loadUi.texts();
    o.loadMessage = o.loadTexts.isEmpty() ? QString() : o.loadTexts.last();
    o.loadReadable = !o.loadMessage.startsWith(kLoadUnreadable);
    o.rows = ws.statementRows().rows();
    return o;
}

TEST(ValidateAndLoad, AgreeOnWhetherAFileCanBeReadAndWhatItHolds) {
    // 300 opening and 300 closing tags, nesting 300 levels deep, for the too-deep case.
    QByteArray deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    for (int i = 0; i < 300; ++i)
        deep += "</a>";
    // 300 rows, each referring once to a 100,000-byte entity, would expand to 300 × 100,000 =
    // 30,000,000 bytes. Both readers must refuse the file as past the entities' allowance.
    QByteArray manyReferences = jpktest::WrittenJpk();
    {
        QByteArray rows;
        for (int i = 0; i < 300; ++i)
            rows += "<WyciagWiersz typ=\"G\"><NumerWiersza>1</NumerWiersza><OpisOperacji>&e;</OpisOperacji>"
                    "</WyciagWiersz>\n";
        manyReferences =
            jpktest::WithDoctype(jpktest::Replaced(manyReferences, "  <WyciagCtrl>", rows + "  <WyciagCtrl>"),
                                 "<!ENTITY e \"" + QByteArray(100000, 'x') + "\">");
    }
    // readable is expected of both readers alike, and valid is validation's verdict only.
    struct Case {
        const char* name;
        QByteArray text;
        bool readable;
        bool valid;
        // What the load holds: the second row's amount, or a word of the validation's reason.
        std::function<void(const Outcome&)> check;
    } cases[] = {
        {"the written file", jpktest::WrittenJpk(), true, true,
         [](const Outcome& o) { EXPECT_EQ(o.rows.at(1).amount(kAmountColumn), Zl(100.0)); }},
        {"an entity that is an amount",
         jpktest::WithDoctype(
             jpktest::Replaced(jpktest::WrittenJpk(), jpktest::kWrittenAmount, "<KwotaOperacji>&k;</KwotaOperacji>"),
             "<!ENTITY k \"12.50\">"),
         true, true, [](const Outcome& o) { EXPECT_EQ(o.rows.at(1).amount(kAmountColumn), Zl(12.5)); }},
        {"an entity that is no amount: both see its text",
         jpktest::WithDoctype(
             jpktest::Replaced(jpktest::WrittenJpk(), jpktest::kWrittenAmount, "<KwotaOperacji>&a;</KwotaOperacji>"),
             "<!ENTITY a \"dużo\">"),
         true, false,
         [](const Outcome& o) {
             // The entity's text fails validation yet the file stays readable. Both readers quote
             // the expanded text, and the loaded amount falls back to zero.
             EXPECT_TRUE(o.validateMessage.contains(u"'dużo'")) << o.validateMessage.toStdString();
             EXPECT_TRUE(o.loadTexts.join(u'|').contains(u"'dużo'")) << o.loadTexts.join(u'|').toStdString();
             EXPECT_EQ(o.rows.at(1).amount(kAmountColumn), Zl(0.0));
         }},
        {"character references escaped twice in an entity are text",
         jpktest::WithDoctype(
             jpktest::Replaced(jpktest::WrittenJpk(), jpktest::kWrittenDescription, "<OpisOperacji>&c;</OpisOperacji>"),
             "<!ENTITY c \"&#38;#60;b&#38;#62; &#38;amp;\">"),
         true, true,
         [](const Outcome& o) { EXPECT_EQ(o.rows.at(1).text(kDescriptionColumn), QStringLiteral("<b> &")); }},
        {"an amount in a CDATA section",
         jpktest::Replaced(jpktest::WrittenJpk(), jpktest::kWrittenAmount,
                           "<KwotaOperacji><![CDATA[12.50]]></KwotaOperacji>"),
         true, true, [](const Outcome& o) { EXPECT_EQ(o.rows.at(1).amount(kAmountColumn), Zl(12.5)); }},
        {"an entity in an attribute",
         jpktest::WithDoctype(
             jpktest::Replaced(jpktest::WrittenJpk(), "kodSystemowy=\"JPK_WB (1)\"", "kodSystemowy=\"&k;\""),
             "<!ENTITY k \"JPK_WB (1)\">"),
         true, true, [](const Outcome& o) { EXPECT_EQ(o.rows.size(), 2); }},
        {"an external entity is refused where it is declared",
         jpktest::WithDoctype(
             jpktest::Replaced(jpktest::WrittenJpk(), jpktest::kWrittenDescription, "<OpisOperacji>&x;</OpisOperacji>"),
             "<!ENTITY x SYSTEM \"/etc/hostname\">"),
         false, false, [](const Outcome& o) { EXPECT_TRUE(o.rows.isEmpty()); }},
        {"an entity that holds markup",
         jpktest::WithDoctype(
             jpktest::Replaced(jpktest::WrittenJpk(), jpktest::kWrittenDescription, "<OpisOperacji>&m;</OpisOperacji>"),
             "<!ENTITY m \"<b/>\">"),
         false, false, nullptr},
        {"a text node over ten million bytes",
         jpktest::Replaced(jpktest::WrittenJpk(), jpktest::kWrittenDescription,
                           "<OpisOperacji>" + QByteArray(10'000'001, ' ') + "x</OpisOperacji>"),
         false, false, nullptr},
        {"blanks between elements over ten million bytes",
         jpktest::Replaced(jpktest::WrittenJpk(), jpktest::kWrittenDescription,
                           jpktest::kWrittenDescription + QByteArray(10'000'001, ' ')),
         false, false, nullptr},
        {"entities that expand past their allowance", manyReferences, false, false, nullptr},
        {"elements nested too deep",
         jpktest::Replaced(jpktest::WrittenJpk(), jpktest::kWrittenDescription,
                           "<OpisOperacji>" + deep + "</OpisOperacji>"),
         false, false, nullptr},
        {"bytes that the declared encoding cannot convert",
         [] {
             // The file declares an encoding that cannot convert its bytes, so it comes from test
             // data instead of being built here.
             QFile file(QStringLiteral(JPKWB_TEST_DATA "/jpk/jpk_wb_utf7_conversion_error.xml"));
             EXPECT_TRUE(file.open(QIODevice::ReadOnly));
             return file.readAll();
         }(),
         false, false, nullptr},
        {"an entity loop",
         jpktest::WithDoctype(
             jpktest::Replaced(jpktest::WrittenJpk(), jpktest::kWrittenDescription, "<OpisOperacji>&a;</OpisOperacji>"),
             "<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">"),
         false, false, nullptr},
    };
    // One path is reused, truncated and rewritten for each case.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("JPK_WB.xml"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.text);
        }
        const Outcome o = ValidateAndLoadFile(path);
        // Both readers must agree with the case on readability, and validation's verdict must
        // match it.
        EXPECT_EQ(o.validateReadable, c.readable) << o.validateMessage.toStdString();
        EXPECT_EQ(o.loadReadable, c.readable) << o.loadMessage.toStdString();
        EXPECT_EQ(o.valid, c.valid) << o.validateMessage.toStdString();
        if (!c.readable) { // the same reason, told by both
            // Stripping each prefix leaves the reason text, which must be identical for the two
            // readers.
            EXPECT_EQ(o.validateMessage.mid(kValidateUnreadable.size()), o.loadMessage.mid(kLoadUnreadable.size()));
        }
        // Only some cases inspect rows or messages beyond the shared checks.
        if (c.check)
            c.check(o);
    }
}

// Inputs that made validation quadratic: they end at once now, at a size that took more than a
// minute (nothing here measures time: a quadratic pass would run into the test's timeout).
TEST(ValidateAndLoad, HostileFilesOfAMinuteEndAtOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 15,000 bytes of references: 5,000 uses of a 100,000-byte entity would expand to 5,000 ×
    // 100,000 = 500,000,000 bytes.
    const QByteArray references = QByteArray("&e;").repeated(5000);
    // The blanks case is ten times the ten-million-byte text case of the test above, and the
    // references case far exceeds that test's 300 references.
    struct Case {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"5,000 references to one entity of 100 KB",
         jpktest::WithDoctype(jpktest::Replaced(jpktest::WrittenJpk(), jpktest::kWrittenDescription,
                                                "<OpisOperacji>" + references + "</OpisOperacji>"),
                              "<!ENTITY e \"" + QByteArray(100000, 'x') + "\">")},
        {"100 MB of blanks in one text element",
         jpktest::Replaced(jpktest::WrittenJpk(), jpktest::kWrittenDescription,
                           "<OpisOperacji>" + QByteArray(100'000'000, ' ') + "x</OpisOperacji>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("JPK_WB.xml"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.text);
        }
        const Outcome o = ValidateAndLoadFile(path);
        // Neither reader may accept either file, and their reasons must match once the prefixes
        // are stripped.
        EXPECT_FALSE(o.validateReadable) << o.validateMessage.toStdString();
        EXPECT_FALSE(o.loadReadable) << o.loadMessage.toStdString();
        EXPECT_EQ(o.validateMessage.mid(kValidateUnreadable.size()), o.loadMessage.mid(kLoadUnreadable.size()));
    }
}

} // namespace
