#include "import/import_run.h"

#include "common/error.h"
#include "common/notes.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "import/block_marker.h"
#include "mapping/apply_table.h"
#include "statement/sums.h"

#include <algorithm>
#include <cmath>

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

// The losses told while it lives belong to `parts`.
class LossesOf {
public:
    LossesOf(DataParts& current, DataParts parts) : m_current(current), m_before(current) { m_current = parts; }
    ~LossesOf() { m_current = m_before; }
    LossesOf(const LossesOf&) = delete;
    LossesOf& operator=(const LossesOf&) = delete;

private:
    DataParts& m_current;
    DataParts m_before;
};

// Whether a connection table reads anything of a line: a field number, a default value or a
// condition in some row. `fieldColumn` is the column of "#pozycji"; the default and the
// condition (when the table has them) follow it.
bool readsAnything(const ConnectionTable& table, int fieldColumn) {
    for (int row = 1; row < table.rowCount(); ++row) {
        if (table.cell(0, row).trimmed().isEmpty())
            continue;
        if (fieldNumberOfCell(table.cell(fieldColumn, row)) > 0)
            return true;
        for (int col = fieldColumn + 1; col < table.colCount(); ++col)
            if (!table.cell(col, row).trimmed().isEmpty())
                return true;
    }
    return false;
}

// The error of a table that reads nothing: an import through it would make empty rows or change
// no header item.
Error emptyTableError(const QString& tableName) {
    return Error(FormatMessage(QStringLiteral("Tabela połączeń %s nie wskazuje żadnego pola pliku (kolumna #pozycji "
                                              "jest pusta, nie ma wartości domyślnych ani warunków); import "
                                              "dałby puste dane. Uzupełnij tabelę albo wczytaj ją z pliku .ccv"),
                               {tableName}));
}

} // namespace

ImportRun::ImportRun(ImportOptions options, ImportTables tables, StatementHeader header, int rowCountBefore,
                     StagedRows rows, NoteSink& notes, ProgressSink& progress)
    : m_options(std::move(options)), m_tables(std::move(tables)), m_header(std::move(header)),
      m_rowCountBefore(rowCountBefore), m_rows(std::move(rows)), m_notes(notes), m_progress(progress) {}

QList<DataParts> ImportRun::lossParts() const {
    DataParts read;
    if (m_headerTouched)
        read |= DataPart::Header;
    if (m_rows.touched)
        read |= DataPart::Rows;
    if (m_headerFromRows)
        read |= DataPart::Account;
    if (!read)
        read = kAllDataParts; // nothing was read: the losses stay until everything is replaced
    QList<DataParts> parts;
    parts.reserve(m_notes.parts.size());
    for (DataParts part : m_notes.parts) {
        if (!part)
            part = read;
        if (m_headerFromRows && part.testFlag(DataPart::Rows))
            part |= DataPart::Account;
        parts.append(part);
    }
    return parts;
}

DataParts ImportRun::replacedParts() const {
    DataParts parts;
    if (m_headerReplaced)
        parts |= DataPart::Header | DataPart::Account;
    if (m_rows.touched && m_rows.replace)
        parts |= DataPart::Rows;
    if (m_headerFromRows)
        parts |= DataPart::Account;
    return parts;
}

ImportRun::~ImportRun() = default;

const ImportLines& ImportRun::lines() const {
    if (!m_lines)
        throw Error(QStringLiteral("Brak wczytanego pliku importu"));
    return *m_lines;
}

void ImportRun::loadFile(const QString& path) {
    m_lines.reset();
    ProgressMeter(m_progress, 0).checkCancel();
    // Without a separator no line splits into the fields that the tables read.
    if (m_options.lineFormat.separator.isNull())
        throw Error(QStringLiteral("Nie wybrano separatora pola („Separator pola :” na karcie „Ustawienia pliku "
                                   "importu”, cb_separator): wierszy pliku nie da się podzielić na pola"));
    m_lines.emplace(readImportFile(path, m_options.encoding, m_notes, m_options.lineFormat.separator));
    m_path = path;
    if (m_lines->quoteLeftOpenInLine() > 0)
        m_notes.loss(openQuoteMessage(path, m_lines->quoteLeftOpenInLine()), path, m_lines->quoteLeftOpenInLine());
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
        const BlockMarker headerStart(m_options.headerStartMarker, m_options.lineFormat);
        const BlockMarker headerEnd(m_options.headerEndMarker, m_options.lineFormat);
        qsizetype found = -1;
        for (qsizetype i = 0; i < impStrings.count() && found < 0; ++i)
            if (headerStart.matches(impStrings.view(i)))
                found = i;
        if (found >= 0 && !m_options.headerInOneLine && !m_options.headerEndMarker.isEmpty()) {
            qsizetype end = found + 1;
            while (end < impStrings.count() && !headerEnd.matches(impStrings.view(end)))
                ++end;
            if (end == impStrings.count()) {
                const LossesOf header(m_notes.current, DataPart::Header);
                const qsizetype line = impStrings.lineNumber(found);
                m_notes.loss(FormatMessage(QStringLiteral("Plik %s: blok NAGŁÓWEK rozpoczęty w wierszu %d nie ma "
                                                          "znacznika końca %s; plik mógł zostać ucięty"),
                                           {m_path, QString::number(line), m_options.headerEndMarker}),
                             m_path, line);
            }
        }
        if (found >= 0)
            importHeader(found + 1); // the mapping reports its own errors
        else
            m_notes.info(QStringLiteral("Brak bloku NAGŁÓWEK"));
    }

    if (!m_options.rowsFromCommonFile)
        return std::nullopt;
    const BlockMarker start(m_options.rowsStartMarker, m_options.lineFormat);
    auto nextStart = [&](qsizetype from) -> qsizetype {
        for (qsizetype i = from; i < impStrings.count(); ++i)
            if (start.matches(impStrings.view(i)))
                return i;
        return -1;
    };
    // A block also ends where the next one begins: a block without its end marker must not swallow
    // the blocks after it, which would make the work grow with the square of the number of blocks.
    qsizetype block = nextStart(0);
    if (block < 0)
        throw Error(FormatMessage(QStringLiteral("Brak bloku Wyciągi: w pliku %s nie ma wiersza zaczynającego się "
                                                 "znacznikiem początku \"%s\""),
                                  {m_path, m_options.rowsStartMarker}));
    m_blockLines = 0;
    const qsizetype firstNew = m_options.appendRows ? m_rows.rows.size() : 0;
    while (block >= 0) {
        const qsizetype following = nextStart(block + 1);
        importRows(block + 1, following, true);
        block = following;
    }
    if (m_blockLines == 0)
        throw Error(FormatMessage(QStringLiteral("Blok Wyciągi po znaczniku początku \"%s\" nie ma w pliku %s ani "
                                                 "jednego wiersza operacji"),
                                  {m_options.rowsStartMarker, m_path}));
    putOldestFirst(firstNew);
    const int before = m_rowCountBefore;
    const int after = (m_rows.replace ? 0 : before) + static_cast<int>(m_rows.rows.size());
    return m_options.appendRows ? after - before : after;
}

bool ImportRun::importRows(qsizetype start) {
    const qsizetype first = m_options.appendRows ? m_rows.rows.size() : 0;
    const bool imported = importRows(start, -1, false);
    putOldestFirst(first);
    return imported;
}

void ImportRun::putOldestFirst(qsizetype first) {
    if (!m_options.rowsOldestFirst)
        return;
    QList<StatementRow>& rows = m_rows.rows;
    const qsizetype count = rows.size() - first;
    if (count < 2)
        return;
    // Newest first: every date there, none later than the one before it, the last earlier than
    // the first. Within a day the bank lists the rows newest first as well, so turning the whole
    // run round puts each day's rows in their order too and keeps every running balance after the
    // operation it belongs to.
    for (qsizetype i = first; i < rows.size(); ++i) {
        // A date that did not read is the date value 0: it says nothing of the order.
        if (rows[i].isNull(kOperationDateColumn) || rows[i].number(kOperationDateColumn) == kNoDate)
            return;
        if (i > first && rows[i].number(kOperationDateColumn) > rows[i - 1].number(kOperationDateColumn))
            return;
    }
    if (!(rows.last().number(kOperationDateColumn) < rows[first].number(kOperationDateColumn)))
        return;
    std::reverse(rows.begin() + first, rows.end());
    m_notes.info(FormatMessage(QStringLiteral("Operacje w pliku %s były ułożone od najnowszej; wczytano je od "
                                              "najstarszej (%d)"),
                               {m_path, QString::number(count)}));
}

void ImportRun::completeFromRows(bool period, bool balances) {
    QList<StatementRow>& rows = m_rows.rows;
    if (rows.isEmpty())
        return;
    m_headerFromRows = m_headerFromRows || period || balances;
    const bool noBalance =
        std::all_of(rows.cbegin(), rows.cend(), [](const StatementRow& row) { return row.isNull(kBalanceColumn); });
    if (noBalance) {
        const Money opening = m_header.amount(HeaderItem::OpeningBalance);
        rows = withRunningBalances(std::move(rows), opening);
        m_notes.info(FormatMessage(QStringLiteral("Plik %s nie podaje sald po operacjach: wyliczono je od salda "
                                                  "początkowego %s"),
                                   {m_path, m_header.text(HeaderItem::OpeningBalance).isEmpty()
                                                ? QStringLiteral("0,00")
                                                : m_header.text(HeaderItem::OpeningBalance)}));
    }
    if (period) {
        DateValue first = 0;
        DateValue last = 0;
        for (const StatementRow& row : rows) {
            if (row.isNull(kOperationDateColumn))
                continue;
            const DateValue date = row.number(kOperationDateColumn);
            if (first == 0 || date < first)
                first = date;
            if (last == 0 || date > last)
                last = date;
        }
        if (first != 0) {
            m_header.setDate(HeaderItem::PeriodFrom, first);
            m_header.setDate(HeaderItem::PeriodTo, last);
        }
    }
    if (balances && !noBalance && !rows.first().isNull(kBalanceColumn) && !rows.last().isNull(kBalanceColumn)) {
        m_header.setAmount(HeaderItem::OpeningBalance,
                           rows.first().amount(kBalanceColumn) - rows.first().amount(kAmountColumn));
        m_header.setAmount(HeaderItem::ClosingBalance, rows.last().amount(kBalanceColumn));
    } else if (balances && noBalance) {
        m_header.setAmount(HeaderItem::ClosingBalance,
                           closingBalanceOf(rows, m_header.amount(HeaderItem::OpeningBalance)));
    }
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
    if (!readsAnything(m_tables.header, 1))
        throw emptyTableError(QStringLiteral("Nagłówka"));
    checkFieldNumbers(true);
    const LossesOf header(m_notes.current, DataPart::Header);
    m_headerTouched = true;
    LineNotes lineNotes(m_notes, m_path);
    if (m_options.headerInOneLine) {
        const qsizetype index = start + (m_options.headerSkipFirstLine ? 1 : 0);
        lineNotes.setLine(index + 1);
        const bool applied = applyHeaderLine(impStrings.at(index), m_options.lineFormat, m_tables.header,
                                             m_options.trueWords, m_header, lineNotes);
        m_headerReplaced = m_headerReplaced || applied;
        return applied;
    }
    // Column layout: line k of the block is field k; each line is followed by the separator.
    const QChar separator = m_options.lineFormat.separator;
    const BlockMarker end(m_options.headerEndMarker, m_options.lineFormat);
    QString text;
    for (qsizetype i = start; i < impStrings.count() && !end.matches(impStrings.view(i)); ++i) {
        text += impStrings.view(i);
        text += separator;
    }
    lineNotes.setLine(start + 1);
    const bool applied =
        applyHeaderLine(text, m_options.lineFormat, m_tables.header, m_options.trueWords, m_header, lineNotes);
    m_headerReplaced = m_headerReplaced || applied;
    return applied;
}

bool ImportRun::importRows(qsizetype start, qsizetype stop, bool endMarkerExpected) {
    const ImportLines& impStrings = lines();
    if (!readsAnything(m_tables.rows, 3))
        throw emptyTableError(QStringLiteral("Wyciągów"));
    const LossesOf rowLosses(m_notes.current, DataPart::Rows);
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
        const BlockMarker endMarker(m_options.rowsEndMarker, m_options.lineFormat);
        qsizetype end = first;
        while (end < last && !endMarker.matches(impStrings.view(end)))
            ++end;
        if (end > first)
            m_blockLines += end - first;
        if (end > first)
            m_rows.rows.reserve(m_rows.rows.size() + (end - first));
        if (end >= first)
            checkFieldNumbers(false);
        // A block of a common file that runs into the next block or the end of the file has lost
        // its end marker, and with it perhaps rows; a last row without a line break after it may be
        // cut. (An empty end marker ends a block at an empty line: no marker is expected then.)
        if (endMarkerExpected && !m_options.rowsEndMarker.isEmpty() && end == last) {
            const qsizetype startLine = start > 0 ? impStrings.lineNumber(start - 1) : 0;
            m_notes.loss(FormatMessage(QStringLiteral("Plik %s: blok Wyciągi rozpoczęty w wierszu %d nie ma znacznika "
                                                      "końca %s; plik mógł zostać ucięty"),
                                       {m_path, QString::number(startLine), m_options.rowsEndMarker}),
                         m_path, startLine);
            if (last == impStrings.count() && end > first && !impStrings.endsWithLineBreak()) {
                const qsizetype lastLine = impStrings.lineNumber(last - 1);
                m_notes.loss(FormatMessage(QStringLiteral("Plik %s: ostatni wiersz (%d) nie kończy się znakiem końca "
                                                          "wiersza; mógł zostać ucięty w połowie"),
                                           {m_path, QString::number(lastLine)}),
                             m_path, lastLine);
            }
        }
        LineNotes lineNotes(m_notes, m_path);
        qsizetype leftOut = 0;
        for (qsizetype i = first; i < end; ++i) {
            m_meter->advance(i);
            // The lines before are done with: their text goes while the rows grow, so that the two
            // are not held whole side by side.
            m_lines->releaseBefore(i);
            const QStringView line = impStrings.view(i);
            // After a line that was not imported the rest of the block is only passed over.
            if (!result)
                continue;
            lineNotes.setLine(impStrings.lineNumber(i));
            std::optional<StatementRow> row =
                applyStatementLine(line, m_options.lineFormat, m_tables.rows, &m_tables.substitutions, kRowsBlockName,
                                   m_rows.longestSeen, lineNotes, m_header.text(HeaderItem::Currency).trimmed());
            if (row && m_options.rowsWithoutAmountLeftOut && row->isNull(kAmountColumn))
                ++leftOut;
            else if (row)
                m_rows.rows.append(std::move(*row));
            else
                result = false;
        }
        if (leftOut > 0)
            m_notes.info(FormatMessage(QStringLiteral("Plik %s: pominięto operacje bez kwoty (niezaksięgowane "
                                                      "blokady): %d"),
                                       {m_path, QString::number(leftOut)}));
    } else {
        // The column layout of statement rows is not offered; a stored setting may still ask for it.
        m_notes.warning(QStringLiteral("todo-sprzedaz kolumnowa"));
    }
    if (!result)
        m_notes.error(QStringLiteral("Nie wszystką sprzedaż wczytano poprawnie"));
    return result;
}

} // namespace jpkwb
