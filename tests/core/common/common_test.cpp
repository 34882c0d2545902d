/*
 * Tests the shared helpers: date values counted in days from 1899-12-30, with calendar checks and
 * ISO date text; amount text and fixed-point rounding; message placeholders filled in order; and
 * text decoding from Windows-1250, code page 852, UTF-8 and UTF-16. The last test follows
 * DecodeFileText into TellDecoding. Decoding strips control characters and bytes it cannot map
 * while recording the lines they came from. TellDecoding then turns those records into notes, one
 * per line for the first ten and a single summary for the rest.
 */
#include "common/date_value.h"
#include "common/encoding.h"
#include "common/notes.h"
#include "common/number_text.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace jpkwb;

// Day 0 is 1899-12-30, so 1900-01-01 is day 2 and earlier dates go negative. DecodeDate returns
// false for a value past the calendar such as 1e300, and the decoded parts are folded into
// yyyymmdd so one check compares all three.
TEST(DateValue, CountsDaysFromTheEndOf1899) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2018, 7, 26), 43307.0);
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);
    int y, m, d;
    ASSERT_TRUE(DecodeDate(43307.0, y, m, d));
    EXPECT_EQ(y * 10000 + m * 100 + d, 20180726);
    ASSERT_TRUE(DecodeDate(EncodeDate(1, 1, 1), y, m, d));
    EXPECT_EQ(y * 10000 + m * 100 + d, 10101);
    EXPECT_FALSE(DecodeDate(1e300, y, m, d));
}

TEST(DateValue, CalendarCheck) {
    struct Case {
        int y, m, d;
        bool valid;
    } cases[] = {{2020, 2, 29, true}, {2018, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
                 {2018, 4, 31, false}, {0, 1, 1, false},    {9999, 12, 31, true}, {10000, 1, 1, false},
                 {2018, 13, 1, false}, {2018, 0, 1, false}, {2018, 1, 0, false}};
    // Leap years follow the Gregorian rule: 2000, divisible by 400, has February 29, while 1900,
    // divisible by 100 only, does not. Years run from 1 to 9999, and months and days must lie in
    // their real ranges.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        EXPECT_EQ(IsValidDate(c.y, c.m, c.d), c.valid);
    }
}

TEST(DateValue, IsoText) {
    EXPECT_EQ(DateToText(EncodeDate(2018, 1, 5)), "2018-01-05");
    EXPECT_EQ(DateToText(0), "1899-12-30");
    EXPECT_EQ(DateToText(EncodeDate(123, 6, 5)), "0123-06-05");
    DateValue v = -5;
    EXPECT_TRUE(TextToDateValue("2018-01-05", v));
    EXPECT_EQ(v, EncodeDate(2018, 1, 5));
    // Only exact yyyy-mm-dd text for a real calendar day is accepted. A one-digit month, a
    // two-digit year, other separators, trailing text or a fullwidth digit each fail.
    for (const char* bad : {"2018-1-05", "2018-02-30", "18-01-05", "2018/01/05", "", "2018-01-05x", "２018-01-05"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(TextToDateValue(QString::fromUtf8(bad), v));
    }
}

TEST(NumberText, MessageAmounts) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{1234.5, "1 234,50"},     {-30.5, "-30,50"},        {0, "0,00"},
                 {1234567.891, "1 234 567,89"}, {-0.001, "0,00"},   {999.995, "1 000,00"},
                 {100, "100,00"},          {2.675, "2,68"},          {-1069.504, "-1 069,50"}};
    // Thousands are grouped with a space and decimals follow a comma at two places. -0.001 rounds
    // to zero and prints with no minus sign, and 999.995 carries into a new group as "1 000,00".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatAmount(c.value), QString::fromUtf8(c.text));
    }
}

TEST(NumberText, FixedHalfAwayFromZeroOnEighteenDigits) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0.125, "0.13"},  {-0.125, "-0.13"}, {2.675, "2.67"}, {-0.001, "-0.00"}, {0, "0.00"},
                 {1234.5, "1234.50"}, {0.005, "0.01"}, {99.995, "100.00"}, {1e15, "1000000000000000.00"}};
    // Ties go away from zero, so 0.125 gives 0.13 and -0.125 gives -0.13. -0.001 keeps its sign as
    // "-0.00", unlike FormatAmount.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FixedHalfAwayFromZero(c.value, 18, 2), QString::fromLatin1(c.text));
    }
}

TEST(NumberText, FormatMessageFillsInOrder) {
    // Placeholders are filled from the list in order whatever their letter (%d, %s, %n), and %%
    // becomes a single %.
    EXPECT_EQ(FormatMessage("Wczytano %d pozycji", {"3"}), "Wczytano 3 pozycji");
    EXPECT_EQ(FormatMessage("A %s B %n C %%", {"x", "1,00"}), "A x B 1,00 C %");
}

TEST(Encoding, Windows1250RoundTripAndLoss) {
    const QString polish = QString::fromUtf8("Zażółć gęślą jaźń ŁÓDŹ");
    const QByteArray bytes = EncodeWindows1250(polish);
    // Each Polish letter fits in one byte of this code page, which is why the byte count equals
    // the character count.
    EXPECT_EQ(bytes.size(), polish.size()); // one byte per character
    EXPECT_EQ(static_cast<unsigned char>(EncodeWindows1250(QString::fromUtf8("ś"))[0]), 0x9C);
    EXPECT_EQ(DecodeWindows1250(bytes), polish);
    // A character the code page lacks is lost.
    EXPECT_EQ(EncodeWindows1250(QString::fromUtf8("a€b😀c")), QByteArray("a\x80" "bc"));
    EXPECT_EQ(KeepWindows1250(QString::fromUtf8("x😀y")), "xy");
    EXPECT_TRUE(FitsWindows1250(polish));
}

TEST(Encoding, DecodesEachChoice) {
    const QString text = QString::fromUtf8("Łódź ąę");
    QByteArray cp852("\x9d\xa2\x64\xab\x20\xa5\xa9"); // Łódź ąę in code page 852
    EXPECT_EQ(DecodeText(cp852, TextEncoding::Cp852), text);
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF" + text.toUtf8(), TextEncoding::Utf8), text);
    EXPECT_EQ(DecodeText(text.toUtf8(), TextEncoding::Utf8), text);
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF" + text.toUtf8(), TextEncoding::Detect), text);
    QByteArray le("\xFF\xFE");
    QByteArray be("\xFE\xFF");
    // Every character here lies in the basic plane, so each QChar is one code unit, written low
    // byte first for le and high byte first for be, after the matching byte order mark.
    for (QChar c : text) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    EXPECT_EQ(DecodeText(le, TextEncoding::Detect), text);
    EXPECT_EQ(DecodeText(be, TextEncoding::Detect), text);
    EXPECT_EQ(DecodeText(EncodeWindows1250(text), TextEncoding::Detect), text);
    // Invalid UTF-8 never fails: it becomes U+FFFD.
    EXPECT_EQ(DecodeText("a\xC3(b\xFF", TextEncoding::Utf8), QString::fromUtf8("a\xEF\xBF\xBD(b\xEF\xBF\xBD"));
    // No selected item (-1) means Detect.
    EXPECT_EQ(EncodingFromItemIndex(-1), TextEncoding::Detect);
    EXPECT_EQ(EncodingFromItemIndex(2), TextEncoding::Cp852);
}

// What decoding takes out of a file's text and tells: control characters and bytes the encoding
// cannot map, by line; a bank file's envelope at a line's ends goes without a word; an import text
// is looked at only up to its NUL; beyond ten lines the rest are counted.
TEST(Encoding, DecodedTextLosesControlsAndTellsTheirLines) {
    struct Flaw {
        qsizetype line;
        QList<unsigned char> unmapped;
        QList<char16_t> controls;
        int invalid;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
        ControlCharacters keep;
        QString text;
        std::vector<Flaw> flaws;
    } cases[] = {
        {"envelope",
         "\x01\r\n:20:X\r\n \x01\x02 :25:Y\r\n-\x03\r\n",
         TextEncoding::Windows1250,
         ControlCharacters::BankFile,
         QStringLiteral("\r\n:20:X\r\n  :25:Y\r\n-\r\n"),
         {}},
        {"controls within lines",
         "a\x07"
         "b\rc\x01"
         "d\ne\x1b",
         TextEncoding::Windows1250,
         ControlCharacters::BankFile,
         QStringLiteral("ab\rcd\ne"),
         {{1, {}, {0x07}, 0}, {2, {}, {0x01}, 0}, {3, {}, {0x1b}, 0}}},
        {"tab kept, nothing after NUL looked at",
         QByteArray("a\tb\0\x07", 5),
         TextEncoding::Windows1250,
         ControlCharacters::ImportText,
         QString::fromLatin1("a\tb\0\x07", 5),
         {}},
        {"a byte Windows-1250 has no character for",
         "x\x81y\r\n\x98\x07",
         TextEncoding::Windows1250,
         ControlCharacters::ImportText,
         QStringLiteral("xy\r\n"),
         {{1, {0x81}, {}, 0}, {2, {0x98}, {0x07}, 0}}},
        {"bytes that are no UTF-8",
         "a\xff"
         "b\xc3(",
         TextEncoding::Utf8,
         ControlCharacters::ImportText,
         QStringLiteral("ab("),
         {{1, {}, {}, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case sets the second EncodingChoice field to true, so the given encoding is used
        // as set rather than chosen by content. Unlike DecodeText, which turns bad UTF-8 into
        // U+FFFD, DecodeFileText drops those bytes and counts them: in "a\xff b\xc3(" only \xc3
        // goes before "(", giving two invalid sequences.
        const DecodedText decoded = DecodeFileText(c.bytes, EncodingChoice{c.encoding, true}, c.keep);
        EXPECT_EQ(decoded.text, c.text);
        ASSERT_EQ(decoded.flaws.size(), static_cast<qsizetype>(c.flaws.size()));
        // flawLines counts every line with a flaw, so it matches the list size while the list
        // holds ten or fewer.
        EXPECT_EQ(decoded.flawLines, static_cast<qsizetype>(c.flaws.size()));
        for (size_t k = 0; k < c.flaws.size(); ++k) {
            EXPECT_EQ(decoded.flaws[qsizetype(k)].line, c.flaws[k].line);
            EXPECT_EQ(decoded.flaws[qsizetype(k)].unmappedBytes, c.flaws[k].unmapped);
            EXPECT_EQ(decoded.flaws[qsizetype(k)].controls, c.flaws[k].controls);
            EXPECT_EQ(decoded.flaws[qsizetype(k)].invalidSequences, c.flaws[k].invalid);
        }
    }

    // Twelve lines with a control character: ten told one by one, the rest counted from line 11.
    QByteArray many;
    for (int k = 0; k < 12; ++k)
        many += "x\x07\n";
    const DecodedText decoded =
        DecodeFileText(many, EncodingChoice{TextEncoding::Windows1250, true}, ControlCharacters::ImportText);
    EXPECT_EQ(decoded.flaws.size(), 10);
    EXPECT_EQ(decoded.flawLines, 12);
    EXPECT_EQ(decoded.firstUncounted, 11);
    EXPECT_EQ(decoded.text, QString(QStringLiteral("x\n")).repeated(12));
    NoteList notes;
    TellDecoding(decoded, EncodingChoice{TextEncoding::Windows1250, true}, QStringLiteral("f.txt"), notes);
    ASSERT_EQ(notes.notes.size(), 11);
    EXPECT_EQ(notes.texts().first(), QString::fromUtf8("Plik f.txt, wiersz 1: usunięto znak sterujący 0x07"));
    EXPECT_EQ(notes.texts().last(),
              QString::fromUtf8("Plik f.txt: takie same braki w dalszych 2 wierszach, od wiersza 11"));
}
