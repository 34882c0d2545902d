#pragma once
// Text encodings of the files the program reads and writes. Import files and bank files come in the
// encoding the user chose, or, when the user has not fixed one, in the one their content shows; the
// settings file and connection table files are always Windows-1250.
#include <QByteArray>
#include <QList>
#include <QString>

namespace jpkwb {

class NoteSink;

enum class TextEncoding {
    Windows1250, // cb_PL item 0
    Utf8,        // cb_PL item 1, a byte order mark skipped
    Cp852,       // cb_PL item 2
    Detect,      // no item: UTF-8 / UTF-16 LE / UTF-16 BE by byte order mark, else Windows-1250
    Utf16Le,     // only ever found by a byte order mark, which is skipped
    Utf16Be,
};

// The encoding chosen by the item index of cb_PL (-1 or anything unknown: Detect).
TextEncoding EncodingFromItemIndex(int itemIndex);
// Its name in messages: "Windows-1250", "UTF-8", "CP852", "UTF-16".
QString EncodingName(TextEncoding encoding);

// Decodes bytes; every part of the bytes that is no UTF-8 (UTF-16) becomes U+FFFD, nothing ever
// fails. Windows-1250 and CP852 are decoded by their tables; a byte that Windows-1250 has no
// character for becomes the control character of the same number (0x81: U+0081).
QString DecodeText(const QByteArray& bytes, TextEncoding encoding);
QString DecodeWindows1250(const QByteArray& bytes);
// Encodes to Windows-1250; a character the code page lacks is lost (dropped).
QByteArray EncodeWindows1250(const QString& text);
// Whether the character exists in Windows-1250.
bool IsWindows1250Char(QChar c);
// Whether every character of the text exists in Windows-1250.
bool FitsWindows1250(const QString& text);
// The text with every character that Windows-1250 lacks removed.
QString KeepWindows1250(const QString& text);

// The encoding that the content shows: a byte order mark (UTF-8, UTF-16); otherwise the one of
// Windows-1250, UTF-8 and CP852 that reads the file's lines most likely as Polish text. Each line
// with bytes above 127 (the first 10,000 such lines) votes for the candidate whose reading of it
// scores best: a Polish letter counts for it; a C1 control, a box-drawing or other symbol, a rare
// letter, a capital inside a lower-case word, a letter of another script inside a Latin word count
// against it; a line that is no UTF-8 cannot vote for UTF-8. Windows-1250 when nothing decides
// (also for plain ASCII).
TextEncoding DetectEncoding(const QByteArray& bytes);

// The encoding of one file to read: the one set, and whether the user fixed it. A fixed encoding is
// used as it is; otherwise the content decides (DetectEncoding).
struct EncodingChoice {
    TextEncoding encoding = TextEncoding::Windows1250;
    bool fixed = false;
};

// Which control characters a text may keep as they are.
enum class ControlCharacters {
    // Tab, CR and LF stay, and NUL (which ends an import file's text where it stands).
    ImportText,
    // Tab, CR and LF stay; SOH, STX, ETX, EOT and SUB at either end of a line are the envelope of a
    // bank file and go without a word.
    BankFile,
};

// A file's text as read: the encoding used, and what did not read as written. Every other control
// character (C0, DEL, C1) is removed from the text, so that none reaches a JPK file; a byte that the
// encoding has no character for is removed too, and so are bytes that are no UTF-8 (UTF-16) and the
// character U+FFFD that another program left for text it could not read. In an import text only what
// stands before the first NUL is looked at: the rest is never read.
//
// When the content chose the encoding (no byte order mark), a line whose reading in it is unlikely
// and that another of the three candidates clearly reads better is read in that one; with an
// encoding set by the user or a byte order mark, such a line is only noted. Either way it is told.
struct DecodedText {
    struct LineFlaws {
        static constexpr qsizetype kMostListedBytes = 16;
        qsizetype line = 0;                                // from 1
        TextEncoding encoding = TextEncoding::Windows1250; // the one the line was read in
        QList<unsigned char> unmappedBytes;                // the bytes Windows-1250 has no character for
        QList<char16_t> controls;                          // the control characters removed
        int invalidSequences = 0;                          // the places where the bytes were no UTF-8 (UTF-16)
        QList<unsigned char> invalidBytes;                 // their bytes in order, the first kMostListedBytes
        int replacementCharacters = 0;                     // U+FFFD that stood in the file itself
    };
    // A line that reads better in another encoding than the file's.
    struct OtherEncodingLine {
        qsizetype line = 0; // from 1
        TextEncoding encoding = TextEncoding::Windows1250;
        bool read = false; // read in that encoding (else in the file's, and only told)
    };
    static constexpr qsizetype kMostFlawLines = 10; // kept one by one; the rest are counted

    QString text;
    TextEncoding encoding = TextEncoding::Windows1250; // the one used (for most lines)
    bool detected = false;                             // chosen by the content (or its byte order mark)
    // What the content shows, when the encoding was set and lines did not read well in it; else the
    // encoding used.
    TextEncoding contentShows = TextEncoding::Windows1250;
    TextEncoding settingGives = TextEncoding::Windows1250; // what the setting alone reads it in
    QList<LineFlaws> flaws;                                // the first lines with flaws, in file order
    qsizetype flawLines = 0;                               // all lines with flaws
    qsizetype firstUncounted = 0;                          // the first line beyond `flaws`, 0 when none
    QList<OtherEncodingLine> otherEncodingLines;           // the first ones, in file order
    qsizetype otherEncodingLineCount = 0;                  // all of them
    qsizetype firstOtherUncounted = 0;                     // the first line beyond `otherEncodingLines`, 0 when none
};

DecodedText DecodeFileText(const QByteArray& bytes, EncodingChoice choice, ControlCharacters keep);

// Tells what decoding a file met: the encoding that its content chose when it is not the one set
// (a note); each line read in another encoding than the file's, or that looks as if it were, and
// each line with bytes left out or control characters removed (a loss, with the line; beyond ten
// lines one loss counts the rest); and, when a set encoding met such lines, the encoding the
// content shows.
void TellDecoding(const DecodedText& decoded, const EncodingChoice& choice, const QString& fileName, NoteSink& notes);

} // namespace jpkwb
