#include "common/error.h"
#include "import/import_lines.h"
#include "qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace jpkwb;

namespace {
QStringList Lines(const ImportLines& l) {
    QStringList out;
    for (qsizetype i = 0; i < l.count(); ++i)
        out << l.at(i);
    return out;
}
} // namespace

TEST(ImportLines, LineBreaks) {
    struct Case {
        QString text;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\r\n", {"a", ""}},
        {"\n", {""}},
        {"\r\r\r", {"", "", ""}},
        {"", {}},
        {QString("ab") + QChar(0) + "\ncd", {"ab"}}, // a character 0 ends the text
        {QString(QChar(0)) + "x", {}},
        {" a \t", {" a \t"}}, // lines are never trimmed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Lines(ImportLines(c.text)), c.lines);
    }
}

TEST(ImportLines, TellsTheLineInWhichACharacterZeroCutTheText) {
    struct Case {
        QString text;
        qsizetype cutInLine;
    } cases[] = {
        {"a\r\nb\nc", 0},
        {QString("a\r\nb") + QChar(0) + "\nc", 2},
        {QString("a\r\n") + QChar(0) + "b", 2}, // the cut stands at the start of line 2
        {QString("a\r\rb\r\nc") + QChar(0), 4},
        {QString(QChar(0)) + "x", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ImportLines(c.text).cutInLine(), c.cutInLine);
    }
}

TEST(ImportLines, IndexBeyondTheEndIsAnError) {
    ImportLines l("a\nb");
    EXPECT_THROW(l.at(2), Error);
    EXPECT_THROW(l.at(-1), Error);
}

TEST(ImportLines, ReadsFilesInEachEncoding) {
    QTemporaryDir dir;
    const QString polish = QString::fromUtf8("Przelew;Zakład Usług Łódź\r\nśćź");
    const QStringList expected = {QString::fromUtf8("Przelew;Zakład Usług Łódź"), QString::fromUtf8("śćź")};
    struct Case {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
    } cases[] = {
        {"cp1250.txt", EncodeWindows1250(polish), TextEncoding::Windows1250},
        {"cp1250-detect.txt", EncodeWindows1250(polish), TextEncoding::Detect},
        {"utf8.txt", polish.toUtf8(), TextEncoding::Utf8},
        {"utf8-bom.txt", "\xEF\xBB\xBF" + polish.toUtf8(), TextEncoding::Utf8},
        {"utf8-bom-detect.txt", "\xEF\xBB\xBF" + polish.toUtf8(), TextEncoding::Detect},
        {"utf16le.txt",
         QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(polish.utf16()), polish.size() * 2),
         TextEncoding::Detect},
        {"cp852.txt",
         QByteArray("Przelew;Zak\x88"
                    "ad Us\x88ug \x9d\xa2"
                    "d\xab\r\n\x98\x86\xab"),
         TextEncoding::Cp852},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(dir.filePath(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(Lines(readImportFile(f.fileName(), c.encoding)), expected);
    }
}

TEST(ImportLines, EmptyAndMissingFiles) {
    QTemporaryDir dir;
    QFile empty(dir.filePath("empty.txt"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    try {
        readImportFile(empty.fileName(), TextEncoding::Windows1250);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Plik jest \"pusty\"");
    }
    QFile oneEmptyLine(dir.filePath("one.txt"));
    ASSERT_TRUE(oneEmptyLine.open(QIODevice::WriteOnly));
    oneEmptyLine.write("\r\n");
    oneEmptyLine.close();
    EXPECT_EQ(readImportFile(oneEmptyLine.fileName(), TextEncoding::Windows1250).count(), 1);
    EXPECT_THROW(readImportFile(dir.filePath("missing.txt"), TextEncoding::Windows1250), Error);
}
