/*
 * Tests for ImportLines and readImportFile. ImportLines splits decoded text into lines at CR, LF
 * or CRLF and stops at the first character 0, recording the file line where that cut fell. When it
 * is given a field separator other than Tab, it joins file lines whose break falls inside a quoted
 * field, and it keeps for each joined line the file line on which it begins. The text is held in
 * blocks that can be released from the front while every line number stays readable.
 * readImportFile decodes a file in a chosen or detected encoding into such lines, and throws Error
 * for an empty or missing file.
 */
#include "common/error.h"
#include "import/import_lines.h"
#include "qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace jpkwb;

namespace {
// Copies every line through at(), so a test can compare the whole split as one list; any Error
// thrown by at() fails the test.
QStringList Lines(const ImportLines& l) {
    QStringList out;
    for (qsizetype i = 0; i < l.count(); ++i)
        out << l.at(i);
    return out;
}
} // namespace

// A break ends the line before it but opens no line after it. So "a\r\r\n" gives "a" (ended by the
// CR) and "" (ended by the CRLF), and empty text gives no lines at all.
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
        // The trace prints the case's text, control characters and all, so a failing case can be
        // told apart.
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

// With a separator, a quote opens a field only at its very start: at the start of a line, or right
// after the separator with no blank between. A doubled quote inside stays open. With Tab or no
// separator, quotes are plain characters. quoteLeftOpenInLine is the file line of a quote that
// nothing closes, and then no lines are joined from it; it is 0 otherwise.
TEST(ImportLines, AQuotedFieldHoldsLineBreaksAndSeparators) {
    struct Case {
        const char* name;
        QString text;
        QChar separator;
        QStringList lines;
        QList<qsizetype> lineNumbers; // the file line on which each line begins
        qsizetype quoteLeftOpenInLine;
    } cases[] = {
        {"a break inside quotes", "a;\"b\r\nc\";d\r\ne;f\r\n", u';', {"a;\"b\r\nc\";d", "e;f"}, {1, 3}, 0},
        {"two breaks, a lone LF and CR", "\"x\ny\rz\";1\n2\n", u';', {"\"x\ny\rz\";1", "2"}, {1, 4}, 0},
        {"a doubled quote does not close", "\"a\"\"\nb\";1\nc\n", u';', {"\"a\"\"\nb\";1", "c"}, {1, 3}, 0},
        {"a quote inside a field is a character", "a\"b;c\nd;e\"\n", u';', {"a\"b;c", "d;e\""}, {1, 2}, 0},
        {"a quote after a blank is a character", "a; \"b\nc\n", u';', {"a; \"b", "c"}, {1, 2}, 0},
        {"the separator counts, not another one", "a,\"b\nc\";d\n", u';', {"a,\"b", "c\";d"}, {1, 2}, 0},
        {"an unclosed quote joins nothing",
         "a;1\n\"b;2\nc;3\nd;4",
         u';',
         {"a;1", "\"b;2", "c;3", "d;4"},
         {1, 2, 3, 4},
         2},
        {"an unclosed quote after a joined line", "\"a\nb\";1\n\"c\nd", u',', {"\"a\nb\";1", "\"c", "d"}, {1, 3, 4}, 3},
        {"Tab: quotes mean nothing", "\"a\tb\nc\"\n", u'\t', {"\"a\tb", "c\""}, {1, 2}, 0},
        {"no separator: quotes mean nothing", "\"a\nb\"\n", QChar(), {"\"a", "b\""}, {1, 2}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only const members are used below, so count, at, lineNumber and quoteLeftOpenInLine all
        // read from a const object.
        const ImportLines lines(c.text, c.separator);
        EXPECT_EQ(Lines(lines), c.lines);
        QList<qsizetype> numbers;
        for (qsizetype i = 0; i < lines.count(); ++i)
            numbers << lines.lineNumber(i);
        EXPECT_EQ(numbers, c.lineNumbers);
        EXPECT_EQ(lines.quoteLeftOpenInLine(), c.quoteLeftOpenInLine);
    }
    // A character 0 is told in the file line where it stands, breaks inside quotes counted.
    EXPECT_EQ(ImportLines(QString("\"a\nb\";1\nc") + QChar(0), u';').cutInLine(), 3);
}

// The text is held in blocks of whole lines; whatever the block size, every line reads the same,
// and letting go of the lines before an index takes only whole blocks before it.
TEST(ImportLines, BlocksOfAnySizeGiveTheSameLinesAndGoOnlyWhole) {
    const QString text = QStringLiteral("jeden\r\n\"dwa\r\ni pół\";2\r\n\r\ntrzy;\"a\"\"b\"\nostatni bez końca");
    // The split with the default block size is the reference that every block size must reproduce.
    const QStringList expected = Lines(ImportLines(text, u';'));
    ASSERT_EQ(expected.size(), 5);
    struct Case {
        qsizetype blockChars;
        qsizetype releaseBefore;
        qsizetype firstKept; // the first line that still reads after the release
    } cases[] = {
        {1, 0, 0},  // a block per line, nothing let go
        {1, 3, 3},  // a block per line: exactly the lines before go
        {1, 99, 4}, // the last block always stays
        // Blocks of at least 12 characters, cut from the end: lines 0 | 1 and 2 | 3 | 4.
        {12, 2, 1}, // line 1 stays with line 2, whose block is still needed
        {12, 3, 3},
        {1000, 4, 0}, // one block: nothing goes
        {0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "block " << c.blockChars << ", release before " << c.releaseBefore);
        // The third argument is the block size in characters. A block always holds whole lines, so
        // a size of 0 or 1 still gives one line per block.
        ImportLines lines(text, u';', c.blockChars);
        EXPECT_EQ(Lines(lines), expected);
        // releaseBefore(n) drops only the blocks whose lines all lie before n. count() is
        // unchanged, which is why the loop below still walks every index.
        lines.releaseBefore(c.releaseBefore);
        for (qsizetype i = 0; i < lines.count(); ++i) {
            // A released line throws Error when read, while a kept line reads exactly as in the
            // reference.
            if (i < c.firstKept) {
                EXPECT_THROW(lines.view(i), Error) << i;
            } else {
                EXPECT_EQ(lines.at(i), expected[i]) << i;
            }
            // Line numbers outlive the release of their text, so a message about a released line
            // can still name its file line.
            EXPECT_EQ(lines.lineNumber(i), ImportLines(text, u';').lineNumber(i)); // the numbers stay
        }
    }
}

// Both the first index past the end and a negative index throw Error instead of reading outside
// the lines.
TEST(ImportLines, IndexBeyondTheEndIsAnError) {
    ImportLines l("a\nb");
    EXPECT_THROW(l.at(2), Error);
    EXPECT_THROW(l.at(-1), Error);
}

// Each case writes its own bytes to its own file. Whether the encoding is named or detected, the
// result must be the same two lines. A UTF-8 byte order mark is dropped in both cases, and the
// UTF-16LE file is recognised from its mark alone.
TEST(ImportLines, ReadsFilesInEachEncoding) {
    QTemporaryDir dir;
    // The CRLF splits the text in two, and the missing final break adds no empty line.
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

// An empty file is an error carrying its own message. A file holding only CRLF is one empty line
// and is not empty. A missing file throws Error too.
TEST(ImportLines, EmptyAndMissingFiles) {
    QTemporaryDir dir;
    QFile empty(dir.filePath("empty.txt"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // The try block checks the message text, not just the type. ADD_FAILURE marks the case where
    // nothing was thrown.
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
