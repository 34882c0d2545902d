#pragma once
// ImpStrings: the lines of one import file. The decoded text is kept once, in blocks of whole lines,
// and the lines are views into it, so that a file of a million lines (or of a hundred million empty
// ones) costs little more than its text; the blocks of lines already used can be let go, so that
// the text and the rows made from it are not held whole side by side.
#include "common/encoding.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace jpkwb {

class NoteSink;

class ImportLines {
public:
    ImportLines() = default;
    // Splits a text into lines: CR LF, a lone CR and a lone LF each end a line; a break at the very
    // end makes no extra empty line; a character 0 ends the text. With a field separator given (not
    // U+0000 or Tab), a field that opens with a double quote runs to its closing quote ("" inside is
    // a quote): a line break inside it belongs to the field, so one line of the list may span
    // several lines of the file. A quote that no later quote closes joins nothing: the lines from
    // the one it opened in are taken as they stand, and quoteLeftOpenInLine() tells where.
    // `blockChars` is the least size of a block of the text (a block always holds whole lines).
    explicit ImportLines(QString text, QChar quotedSeparator = QChar(), qsizetype blockChars = kBlockChars);
    static constexpr qsizetype kBlockChars = qsizetype(1) << 20;

    // The number (from 1) of the file line in which a quote opened that the file never closes, or 0.
    qsizetype quoteLeftOpenInLine() const { return m_quoteLeftOpenInLine; }
    // The number (from 1) of the file line on which the line at the index begins.
    qsizetype lineNumber(qsizetype index) const { return index + 1 + m_lines[static_cast<size_t>(index)].joinedBefore; }

    // The number (from 1) of the line in which a character 0 cut the text, or 0 when none did.
    qsizetype cutInLine() const { return m_cutInLine; }
    // Whether the text (up to a cut) ends with a line break: a file cut in the middle of its last
    // line does not.
    bool endsWithLineBreak() const { return m_endsWithLineBreak; }

    qsizetype count() const { return static_cast<qsizetype>(m_lines.size()); }
    bool isEmpty() const { return m_lines.empty(); }
    // The line at the index; throws jpkwb::Error for an index beyond the list or a line let go.
    QStringView view(qsizetype index) const;
    QString at(qsizetype index) const;

    // Lets go of the text of the lines before the index, as far as it fills whole blocks; those
    // lines are never read again (view() throws for them). Their numbers stay.
    void releaseBefore(qsizetype index);

private:
    // 16 bytes a line: a file of a hundred million lines takes 1.6 GB of them.
    struct Span {
        qsizetype start; // in the whole text
        quint32 length;
        quint32 joinedBefore; // the file lines that lines before this one took beyond one each
    };
    void addLine(qsizetype start, qsizetype length, qsizetype fileLine);
    struct Block {
        QString text;
        qsizetype start;     // in the whole text
        qsizetype firstLine; // the index of its first line
        bool released = false;
    };
    void cutIntoBlocks(QString& text, qsizetype blockChars);

    std::vector<Block> m_blocks; // in text order
    size_t m_releasedBlocks = 0;
    std::vector<Span> m_lines;
    qsizetype m_cutInLine = 0;
    qsizetype m_quoteLeftOpenInLine = 0;
    bool m_endsWithLineBreak = false;
};

// The reading of an import file: the whole file decoded by the encoding the user fixed, else by the
// one its content shows, control characters but tab and NUL removed, and split into lines; what the
// decoding met goes to `notes` (TellDecoding). Throws jpkwb::Error for a file that cannot be read,
// "Plik jest \"pusty\"" for one without a line and startsWithNulMessage() for one whose text a
// character 0 ends before its first line.
// With a quoted separator, lines are joined as ImportLines says.
ImportLines readImportFile(const QString& fileName, const EncodingChoice& encoding, NoteSink& notes,
                           QChar quotedSeparator = QChar());
// The same in a fixed encoding, telling nothing.
ImportLines readImportFile(const QString& fileName, TextEncoding encoding);

// The loss of a file whose text a character 0 cut in the given line.
QString cutImportFileMessage(const QString& fileName, qsizetype line);
// The loss of a file in whose given line a quote opens that nothing closes.
QString openQuoteMessage(const QString& fileName, qsizetype line);
// Why a file that begins with a character 0 gives no line.
QString startsWithNulMessage(const QString& fileName);

} // namespace jpkwb
