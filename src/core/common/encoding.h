#pragma once
// Text encodings of the files the program reads and writes. Import files come in the encoding the
// user chose; the settings file and connection table files are always Windows-1250.
#include <QByteArray>
#include <QString>

namespace jpkwb {

enum class TextEncoding {
    Windows1250, // cb_PL item 0
    Utf8,        // cb_PL item 1, a byte order mark skipped
    Cp852,       // cb_PL item 2
    Detect,      // no item: UTF-8 / UTF-16 LE / UTF-16 BE by byte order mark, else Windows-1250
};

// The encoding chosen by the item index of cb_PL (-1 or anything unknown: Detect).
TextEncoding EncodingFromItemIndex(int itemIndex);

// Decodes bytes; invalid sequences become U+FFFD, nothing ever fails.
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

} // namespace jpkwb
