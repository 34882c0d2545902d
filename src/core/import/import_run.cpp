#include "import/import_run.h"

#include "common/error.h"
#include "common/notes.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "mapping/apply_table.h"

namespace jpkwb {

namespace {

const QString kRowsBlockName = QStringLiteral("Wyciągi");

// Hands the notes of applying one line on; a loss that names no place gets the file and the line,
// also in its text.
class LineNotes : public NoteSink {
public:
    LineNotes(NoteSink& notes, const QString& file) : m_notes(notes), m_file(file) {}
    void setLine(qsizetype line) { m_line = line; }
    void note(Kind kind, const QString& text) override { m_notes.note(kind, text); }
    void loss(const QString& text, const QString& file, qsizetype line) override {
        if (!file.isEmpty()) {
            m_notes.loss(text, file, line);
            return;
        }
        m_notes.loss(FormatMessage(QStringLiteral("Plik %s, wiersz %d: "), {m_file, QString::number(m_line)}) + text,
                     m_file, m_line);
    }

private:
    NoteSink& m_notes;
    QString m_file;
    qsizetype m_line = 0;
};

} // namespace

ImportRun::ImportRun(ImportOptions options, ImportTables tables, StatementHeader header, int rowCountBefore,
                     StagedRows rows, NoteSink& notes, ProgressSink& progress)
    : m_options(std::move(options)), m_tables(std::move(tables)), m_header(std::move(header)),
      m_rowCountBefore(rowCountBefore), m_rows(std::move(rows)), m_notes(notes), m_progress(progress) {}

ImportRun::~ImportRun() = default;

const ImportLines& ImportRun::lines() const {
    if (!m_lines)
        throw Error(QStringLiteral("Brak wczytanego pliku importu"));
    return *m_lines;
}

void ImportRun::loadFile(const QString& path) {
    m_lines.reset();
    ProgressMeter(m_progress, 0).checkCancel();
    m_lines.emplace(readImportFile(path, m_options.encoding, m_notes));
    m_path = path;
    if (m_lines->cutInLine() > 0)
        m_notes.loss(cutImportFileMessage(path, m_lines->cutInLine()), path, m_lines->cutInLine());
    m_meter = std::make_unique<ProgressMeter>(m_progress, m_lines->count());
}

std::optional<int> ImportRun::importAll() {
    const ImportLines& impStrings = lines();
    // The discriminator is a plain substring of the first line; an empty one is never there.
    if (m_options.checkDiscriminator) {
        const QString& discriminator = m_options.discriminator;
        if (discriminator.isEmpty() || !impStrings.view(0).contains(discriminator))
            throw Error(FormatMessage(QStringLiteral("Plik nie zawiera ustalonego wyróżnika \"%s\""), {discriminator}));
    }

    if (m_options.headerFromCommonFile) {
        qsizetype found = -1;
        for (qsizetype i = 0; i < impStrings.count() && found < 0; ++i)
            if (impStrings.view(i) == m_options.headerStartMarker)
                found = i;
        if (found >= 0 && !m_options.headerInOneLine && !m_options.headerEndMarker.isEmpty()) {
            qsizetype end = found + 1;
            while (end < impStrings.count() && impStrings.view(end) != m_options.headerEndMarker)
                ++end;
            if (end == impStrings.count())
                m_notes.loss(FormatMessage(QStringLiteral("Plik %s: blok NAGŁÓWEK rozpoczęty w wierszu %d nie ma "
                                                          "znacznika końca %s; plik mógł zostać ucięty"),
                                           {m_path, QString::number(found + 1), m_options.headerEndMarker}),
                             m_path, found + 1);
        }
        if (found >= 0)
            importHeader(found + 1); // the mapping reports its own errors
        else
            m_notes.info(QStringLiteral("Brak bloku NAGŁÓWEK"));
    }

    if (!m_options.rowsFromCommonFile)
        return std::nullopt;
    const QString& start = m_options.rowsStartMarker;
    auto nextStart = [&](qsizetype from) -> qsizetype {
        for (qsizetype i = from; i < impStrings.count(); ++i)
            if (impStrings.view(i) == start)
                return i;
        return -1;
    };
    // A block also ends where the next one begins: a block without its end marker must not swallow
    // the blocks after it, which would make the work grow with the square of the number of blocks.
    qsizetype block = nextStart(0);
    const bool found = block >= 0;
    while (block >= 0) {
        const qsizetype following = nextStart(block + 1);
        importRows(block + 1, following, true);
        block = following;
    }
    if (!found)
        m_notes.info(QStringLiteral("Brak bloku Wyciągi"));
    const int before = m_rowCountBefore;
    const int after = (m_rows.replace ? 0 : before) + static_cast<int>(m_rows.rows.size());
    return (m_options.appendRows || !found) ? after - before : after;
}

void ImportRun::checkFieldNumbers(bool headerTable) {
    bool& checked = headerTable ? m_headerNumbersChecked : m_rowNumbersChecked;
    if (checked)
        return;
    checked = true;
    const ConnectionTable& table = headerTable ? m_tables.header : m_tables.rows;
    const int column = headerTable ? 1 : 3;
    for (int row = 1; row < table.rowCount(); ++row) {
        const QString cell = table.cell(column, row);
        if (isFieldNumberText(cell))
            continue;
        m_notes.warning(FormatMessage(
            QStringLiteral("Tabela połączeń %s, wiersz %s: wartość \"%s\" w kolumnie "
                           "#pozycji nie jest numerem pola; komórka traktowana jest jak "
                           "pusta"),
            {headerTable ? QStringLiteral("Nagłówka") : QStringLiteral("Wyciągów"), table.cell(0, row), cell}));
    }
}

bool ImportRun::importHeader(qsizetype start) {
    const ImportLines& impStrings = lines();
    checkFieldNumbers(true);
    LineNotes lineNotes(m_notes, m_path);
    if (m_options.headerInOneLine) {
        const qsizetype index = start + (m_options.headerSkipFirstLine ? 1 : 0);
        lineNotes.setLine(index + 1);
        return applyHeaderLine(impStrings.at(index), m_options.lineFormat, m_tables.header, m_options.trueWords,
                               m_header, lineNotes);
    }
    // Column layout: line k of the block is field k; each line is followed by the separator.
    const QChar separator = m_options.lineFormat.separator;
    QString text;
    for (qsizetype i = start; i < impStrings.count() && impStrings.view(i) != m_options.headerEndMarker; ++i) {
        text += impStrings.view(i);
        text += separator;
    }
    lineNotes.setLine(start + 1);
    return applyHeaderLine(text, m_options.lineFormat, m_tables.header, m_options.trueWords, m_header, lineNotes);
}

bool ImportRun::importRows(qsizetype start, qsizetype stop, bool endMarkerExpected) {
    const ImportLines& impStrings = lines();
    m_rows.touched = true;
    if (!m_options.appendRows) {
        m_rows.replace = true;
        m_rows.rows.clear();
    }
    bool result = true;
    if (m_options.rowsInLines) {
        const qsizetype count = impStrings.count();
        const qsizetype last = (stop < 0 || stop > count) ? count : stop;
        const qsizetype first = start + (m_options.rowsSkipFirstLine ? 1 : 0);
        // The block's end first, so that its rows are made in one allocation: growing by doubling
        // would hold the old and the new copy at once, a quarter more memory at the peak.
        qsizetype end = first;
        while (end < last && impStrings.view(end) != m_options.rowsEndMarker)
            ++end;
        if (end > first)
            m_rows.rows.reserve(m_rows.rows.size() + (end - first));
        if (end >= first)
            checkFieldNumbers(false);
        // A block of a common file that runs into the next block or the end of the file has lost
        // its end marker, and with it perhaps rows; a last row without a line break after it may be
        // cut. (An empty end marker ends a block at an empty line: no marker is expected then.)
        if (endMarkerExpected && !m_options.rowsEndMarker.isEmpty() && end == last) {
            m_notes.loss(FormatMessage(QStringLiteral("Plik %s: blok Wyciągi rozpoczęty w wierszu %d nie ma znacznika "
                                                      "końca %s; plik mógł zostać ucięty"),
                                       {m_path, QString::number(start), m_options.rowsEndMarker}),
                         m_path, start);
            if (last == impStrings.count() && end > first && !impStrings.endsWithLineBreak())
                m_notes.loss(FormatMessage(QStringLiteral("Plik %s: ostatni wiersz (%d) nie kończy się znakiem końca "
                                                          "wiersza; mógł zostać ucięty w połowie"),
                                           {m_path, QString::number(last)}),
                             m_path, last);
        }
        LineNotes lineNotes(m_notes, m_path);
        for (qsizetype i = first; i < end; ++i) {
            m_meter->advance(i);
            const QStringView line = impStrings.view(i);
            // After a line that was not imported the rest of the block is only passed over.
            if (!result)
                continue;
            lineNotes.setLine(i + 1);
            std::optional<StatementRow> row =
                applyStatementLine(line, m_options.lineFormat, m_tables.rows, &m_tables.substitutions, kRowsBlockName,
                                   m_rows.longestSeen, lineNotes, m_header.text(HeaderItem::Currency).trimmed());
            if (row)
                m_rows.rows.append(std::move(*row));
            else
                result = false;
        }
    } else {
        // The column layout of statement rows is not offered; a stored setting may still ask for it.
        m_notes.warning(QStringLiteral("todo-sprzedaz kolumnowa"));
    }
    if (!result)
        m_notes.error(QStringLiteral("Nie wszystką sprzedaż wczytano poprawnie"));
    return result;
}

} // namespace jpkwb
