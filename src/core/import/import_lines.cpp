#include "import/import_lines.h"

#include "common/error.h"
#include "common/file_io.h"
#include "common/notes.h"
#include "common/number_text.h"

namespace jpkwb {

ImportLines::ImportLines(QString text, QChar quotedSeparator) : m_text(std::move(text)) {
    const qsizetype nul = m_text.indexOf(QChar(0));
    if (nul >= 0)
        m_text.truncate(nul);
    const QChar* s = m_text.constData();
    const qsizetype n = m_text.size();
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
            if (c == u'"' && fieldStart) {
                inQuotes = true;
                fieldStart = false;
                continue;
            }
            fieldStart = c == separator;
        }
        if (c != u'\r' && c != u'\n')
            continue;
        m_lines.push_back({start, i - start, startLine});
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
        fileLine = startLine;
        for (qsizetype i = start; i < n; ++i) {
            const char16_t c = s[i].unicode();
            if (c != u'\r' && c != u'\n')
                continue;
            m_lines.push_back({start, i - start, fileLine});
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
        m_lines.push_back({start, n - start, startLine});
    m_endsWithLineBreak = n > 0 && (s[n - 1] == u'\n' || s[n - 1] == u'\r');
}

QStringView ImportLines::view(qsizetype index) const {
    const Span& span = m_lines[static_cast<size_t>(index)];
    return QStringView(m_text).mid(span.start, span.length);
}

QString ImportLines::at(qsizetype index) const {
    if (index < 0 || index >= count())
        throw Error(QStringLiteral("Indeks wiersza poza zakresem (%1), plik ma %2 wierszy").arg(index).arg(count()));
    return view(index).toString();
}

ImportLines readImportFile(const QString& fileName, const EncodingChoice& encoding, NoteSink& notes,
                           QChar quotedSeparator) {
    DecodedText decoded = DecodeFileText(ReadWholeFile(fileName), encoding, ControlCharacters::ImportText);
    ImportLines lines(std::move(decoded.text), quotedSeparator);
    if (lines.isEmpty() && lines.cutInLine() > 0)
        throw Error(startsWithNulMessage(fileName));
    if (lines.isEmpty())
        throw Error(QStringLiteral("Plik jest \"pusty\""));
    TellDecoding(decoded, encoding, fileName, notes);
    return lines;
}

ImportLines readImportFile(const QString& fileName, TextEncoding encoding) {
    NoNotes notes;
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
