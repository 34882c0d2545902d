/*
 * Splits decoded import text into line spans over one copy of the text, then moves that text into
 * blocks of whole lines that a caller can release as it goes. The constructor finds line ends.
 * When quoting applies, it joins the file lines inside a quoted field, and for each line it stores
 * how many extra file lines the earlier lines took, so lineNumber() needs no search.
 * cutIntoBlocks() builds the blocks from the end of the text backwards. view() finds a line's
 * block by binary search on firstLine. releaseBefore() empties blocks from the front, after which
 * view() throws for their lines. readImportFile() decodes a file, builds its lines and rejects a
 * file that gives none.
 */
#include "import/import_lines.h"

#include "common/error.h"
#include "common/file_io.h"
#include "common/notes.h"
#include "common/number_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace jpkwb {

ImportLines::ImportLines(QString text, QChar quotedSeparator, qsizetype blockChars) {
    // Everything from the first character 0 on is dropped; nul stays set so that m_cutInLine can
    // be recorded once the file line of the cut is known.
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    // No separator, or Tab as the separator, turns quote handling off entirely.
    const bool quoting = !quotedSeparator.isNull() && quotedSeparator != u'\t';
    const char16_t separator = quotedSeparator.unicode();
    qsizetype start = 0;
    qsizetype fileLine = 1;  // the file line at position i
    qsizetype startLine = 1; // the file line on which the current line began
    bool inQuotes = false;
    bool fieldStart = true;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (quoting) {
            if (inQuotes) {
                // Inside quotes a doubled quote is stepped over as two characters, and any line
                // break only advances fileLine, so the list line keeps its startLine.
                if (c == u'"') {
                    if (i + 1 < n && s[i + 1] == u'"')
                        ++i;
                    else
                        inQuotes = false;
                } else if (c == u'\r' || c == u'\n') {
                    if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n')
                        ++i;
                    ++fileLine;
                }
                continue;
            }
            // A quote opens a field only at a line start or right after a separator; a quote
            // anywhere else is plain text.
            if (c == u'"' && fieldStart) {
                inQuotes = true;
                fieldStart = false;
                continue;
            }
            fieldStart = c == separator;
        }
        if (c != u'\r' && c != u'\n')
            continue;
        addLine(start, i - start, startLine);
        // CR LF counts as one break: the LF is skipped so that it does not end an extra empty
        // line.
        if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n')
            ++i;
        start = i + 1;
        ++fileLine;
        startLine = fileLine;
        fieldStart = true;
    }
    if (inQuotes) {
        // Nothing closes the quote: the lines from the one it opened in stand as they are.
        m_quoteLeftOpenInLine = startLine;
        // Numbering restarts at startLine, which undoes the file lines counted inside the quote,
        // and each line of the rescan gets its own file line.
        fileLine = startLine;
        for (qsizetype i = start; i < n; ++i) {
            const char16_t c = s[i].unicode();
            if (c != u'\r' && c != u'\n')
                continue;
            addLine(start, i - start, fileLine);
            if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n')
                ++i;
            start = i + 1;
            ++fileLine;
        }
        startLine = fileLine;
    }
    if (nul >= 0)
        m_cutInLine = fileLine;
    if (start < n)
        addLine(start, n - start, startLine);
    // The check looks at the text after truncation, so a cut in the middle of a line gives false.
    m_endsWithLineBreak = n > 0 && (s[n - 1] == u'\n' || s[n - 1] == u'\r');
    cutIntoBlocks(text, blockChars);
}

void ImportLines::addLine(qsizetype start, qsizetype length, qsizetype fileLine) {
    const qsizetype joined = fileLine - 1 - static_cast<qsizetype>(m_lines.size());
    // Both values are stored as quint32 in Span, so anything larger is refused rather than
    // wrapped.
    if (length > qsizetype(UINT32_MAX) || joined > qsizetype(UINT32_MAX))
        throw Error(
            QStringLiteral("Wiersz %1 pliku importu jest za długi: ma ponad 4 294 967 295 znaków").arg(fileLine));
    m_lines.push_back({start, static_cast<quint32>(length), static_cast<quint32>(joined)});
}

// The blocks are cut from the end of the text, which shrinks behind each one, so that the text is
// never held twice: a block of whole lines at least `blockChars` long (or the rest), copied out,
// and the text cut off where it begins.
void ImportLines::cutIntoBlocks(QString& text, qsizetype blockChars) {
    if (m_lines.empty())
        return;
    // A string that keeps room before its text would be copied whole at each cut: copied once here.
    if (text.data_ptr().freeSpaceAtBegin() > 0 || !text.isDetached())
        text = QString(text.constData(), text.size());
    std::vector<Block> reversed;
    qsizetype end = text.size();
    qsizetype line = static_cast<qsizetype>(m_lines.size());
    while (line > 0) {
        qsizetype first = line - 1;
        while (first > 0 && end - m_lines[static_cast<size_t>(first)].start < blockChars)
            --first;
        const qsizetype start = first == 0 ? 0 : m_lines[static_cast<size_t>(first)].start;
        // A text that fits one block is moved, not copied.
        if (start == 0 && reversed.empty()) {
            reversed.push_back({std::move(text), 0, 0});
            break;
        }
        reversed.push_back({QString(text.constData() + start, end - start), start, first});
        text.truncate(start);
        // squeeze() frees the cut tail, so the text shrinks behind each block.
        text.squeeze();
        end = start;
        line = first;
    }
    m_blocks.assign(std::make_move_iterator(reversed.rbegin()), std::make_move_iterator(reversed.rend()));
}

QStringView ImportLines::view(qsizetype index) const {
    const Span& span = m_lines[static_cast<size_t>(index)];
    // The block that holds the line: the last one that begins at or before it.
    const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), index,
                                        [](qsizetype i, const Block& block) { return i < block.firstLine; });
    // If there are any lines there is at least one block, and the last block cut has firstLine 0,
    // so after - 1 is valid for any index in range.
    const Block& block = *(after - 1);
    if (block.released)
        throw Error(QStringLiteral("Wiersz %1 pliku importu został już zwolniony z pamięci").arg(lineNumber(index)));
    return QStringView(block.text).mid(span.start - block.start, qsizetype(span.length));
}

QString ImportLines::at(qsizetype index) const {
    if (index < 0 || index >= count())
        throw Error(QStringLiteral("Indeks wiersza poza zakresem (%1), plik ma %2 wierszy").arg(index).arg(count()));
    return view(index).toString();
}

void ImportLines::releaseBefore(qsizetype index) {
    // A block goes only when the next block begins at or before index, so the block holding index
    // and the last block always stay.
    while (m_releasedBlocks + 1 < m_blocks.size() && m_blocks[m_releasedBlocks + 1].firstLine <= index) {
        Block& block = m_blocks[m_releasedBlocks++];
        block.text = QString();
        block.released = true;
    }
}

ImportLines readImportFile(const QString& fileName, const EncodingChoice& encoding, NoteSink& notes,
                           QChar quotedSeparator) {
    DecodedText decoded = DecodeFileText(ReadWholeFile(fileName), encoding, ControlCharacters::ImportText);
    ImportLines lines(std::move(decoded.text), quotedSeparator);
    // A file that begins with a 0 gives no line and has cutInLine 1, so it gets its own message
    // before the plain empty one.
    if (lines.isEmpty() && lines.cutInLine() > 0)
        throw Error(startsWithNulMessage(fileName));
    if (lines.isEmpty())
        throw Error(QStringLiteral("Plik jest \"pusty\""));
    // The decoding is reported only for a file that gave lines.
    TellDecoding(decoded, encoding, fileName, notes);
    return lines;
}

ImportLines readImportFile(const QString& fileName, TextEncoding encoding) {
    NoNotes notes;
    // NoNotes takes the decoding notes and passes them nowhere.
    return readImportFile(fileName, EncodingChoice{encoding, true}, notes);
}

QString startsWithNulMessage(const QString& fileName) {
    return FormatMessage(QStringLiteral("Plik %s zaczyna się znakiem o kodzie 0, na którym kończy się jego tekst: nie "
                                        "wczytano z niego żadnego wiersza (czy wybrano właściwe kodowanie?)"),
                         {fileName});
}

QString openQuoteMessage(const QString& fileName, qsizetype line) {
    return FormatMessage(
        QStringLiteral("Plik %s, wiersz %d: cudzysłów otwarty w tym wierszu nie jest zamknięty do końca "
                       "pliku; wiersze od tego miejsca wczytano bez łączenia, pola mogą być "
                       "podzielone błędnie"),
        {fileName, QString::number(line)});
}

QString cutImportFileMessage(const QString& fileName, qsizetype line) {
    return FormatMessage(QStringLiteral("Plik %s zawiera znak o kodzie 0 w wierszu %d: dalsza część pliku nie została "
                                        "wczytana"),
                         {fileName, QString::number(line)});
}

} // namespace jpkwb
