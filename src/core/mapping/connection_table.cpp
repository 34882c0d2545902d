/*
 * Keeps a connection table as rows of text cells, each row storing cells only up to the last
 * column written with text, and converts it to and from its text form, the .ccv bytes, the
 * semicolon text and the settings-file stored text. Every reader ends in readText, which first
 * measures the input's shape and checks the limits, then grows the table and writes each cell
 * through setCell, so no separator character can reach a cell whatever the source. The file pair
 * chooses its format by the path's ending. The later part holds the default layouts of the three
 * tables and the mapping between names and kinds.
 */
#include "mapping/connection_table.h"

#include "common/encoding.h"
#include "common/error.h"
#include "common/file_io.h"
#include "statement/statement_row.h"

namespace jpkwb {

namespace {

// Separators of the text form, followed by the characters the settings file writes in their place;
// a cell must never hold the first two, or reading the text back would split the cell there.
constexpr char16_t kCellEnd = u'\u0000';
constexpr char16_t kRowEnd = u'\u0001';
constexpr char16_t kStoredCellEnd = u'\u0171';
constexpr char16_t kStoredRowEnd = u'\u02D9';

// Copies only when a separator is present; other text is returned as it came.
QString WithoutSeparators(const QString& text) {
    if (!text.contains(QChar(kCellEnd)) && !text.contains(QChar(kRowEnd)))
        return text;
    QString out = text;
    out.remove(QChar(kCellEnd));
    out.remove(QChar(kRowEnd));
    return out;
}

} // namespace

ConnectionTable::ConnectionTable(int colCount, int rowCount) {
    setColCount(colCount);
    setRowCount(rowCount);
}

void ConnectionTable::setColCount(int count) {
    const int old = m_colCount;
    // Clamped to 0..kMaxCols. Only shrinking touches the rows, cutting any that are longer;
    // growing adds nothing, because cells a row does not store read as empty.
    m_colCount = qBound(0, count, kMaxCols);
    if (m_colCount < old)
        for (QStringList& row : m_rows)
            if (row.size() > m_colCount)
                row.resize(m_colCount);
}

void ConnectionTable::setRowCount(int count) {
    // A negative count becomes 0; new rows are empty lists, and a smaller count drops whole rows
    // with their cells.
    m_rows.resize(qMax(0, count));
}

QString ConnectionTable::cell(int col, int row) const {
    // Addresses outside the table read as empty text, and so do columns past a row's stored cells.
    // No check against colCount is needed, since setColCount and setCell keep every row within it.
    if (row < 0 || row >= rowCount() || col < 0)
        return QString();
    const QStringList& cells = m_rows[row];
    return col < cells.size() ? cells[col] : QString();
}

void ConnectionTable::setCell(int col, int row, const QString& text) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= m_colCount)
        return;
    QStringList& cells = m_rows[row];
    // An empty text past the row's stored cells is dropped without growing the row; a non-empty
    // one pads the row with empty cells up to col.
    if (col >= cells.size()) {
        if (text.isEmpty())
            return;
        cells.resize(col + 1);
    }
    cells[col] = WithoutSeparators(text);
}

void ConnectionTable::clearCells() {
    for (QStringList& row : m_rows)
        row.clear();
}

QString ConnectionTable::toText() const {
    QString out;
    for (const QStringList& cells : m_rows) {
        // Every row writes exactly colCount cells whatever it stores: with colCount 3, a row
        // holding only "a" gives a, U+0000, U+0000, U+0001.
        for (int col = 0; col < m_colCount; ++col) {
            if (col < cells.size())
                out += cells[col];
            out += QChar(col + 1 < m_colCount ? kCellEnd : kRowEnd);
        }
        // With no columns a row still writes its end mark, so the row count survives a round trip.
        if (m_colCount == 0)
            out += QChar(kRowEnd);
    }
    return out;
}

void ConnectionTable::readText(QStringView text) {
    // Everything after the last row end is ignored.
    const qsizetype end = text.lastIndexOf(QChar(kRowEnd));
    if (end < 0)
        throw Error(QStringLiteral("brak choćby jednego wiersza tabeli (znaku końca wiersza)"));
    // The shape first, so that an input past the limits changes nothing.
    qint64 rows = 0;
    // Starts from the current width, so reading never narrows the table.
    qint64 cols = m_colCount;
    qint64 col = 0;
    for (qsizetype i = 0; i <= end; ++i) {
        const char16_t c = text[i].unicode();
        if (c == kCellEnd) {
            // Counts cell ends: a row with n of them has n+1 cells, so reaching kMaxCols ends
            // means one cell too many.
            if (++col >= kMaxCols)
                throw Error(QStringLiteral("wiersz %1 ma więcej niż %2 komórek").arg(rows + 1).arg(kMaxCols));
        } else if (c == kRowEnd) {
            cols = qMax(cols, col + 1);
            ++rows;
            col = 0;
        }
    }
    // Existing rows are kept, so the cell limit applies to the larger of the input's row count and
    // the table's own.
    rows = qMax<qint64>(rows, rowCount());
    // Every check comes before the first change, so a refused input leaves the table exactly as it
    // was.
    if (rows * cols > kMaxCells)
        throw Error(QStringLiteral("tabela o %1 wierszach i %2 kolumnach ma więcej niż %3 komórek")
                        .arg(rows)
                        .arg(cols)
                        .arg(kMaxCells));
    if (rows > rowCount())
        setRowCount(static_cast<int>(rows));
    if (cols > m_colCount)
        setColCount(static_cast<int>(cols));
    int row = 0;
    int cell = 0;
    qsizetype start = 0;
    // The second pass writes only the cells the input holds; cells beyond them keep their old
    // text.
    for (qsizetype i = 0; i <= end; ++i) {
        const char16_t c = text[i].unicode();
        if (c != kCellEnd && c != kRowEnd)
            continue;
        setCell(cell, row, text.mid(start, i - start).toString());
        start = i + 1;
        if (c == kCellEnd) {
            ++cell;
        } else {
            ++row;
            cell = 0;
        }
    }
}

QByteArray ConnectionTable::toCcvBytes() const {
    return EncodeWindows1250(toText());
}

void ConnectionTable::readCcvBytes(const QByteArray& bytes) {
    readText(DecodeWindows1250(bytes));
}

QByteArray ConnectionTable::toCsvBytes() const {
    auto quotedCell = [](const QString& cell) {
        const bool quote = cell.contains(u';') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r') ||
                           (!cell.isEmpty() && (cell.front().isSpace() || cell.back().isSpace()));
        if (!quote)
            return cell;
        // Inner quotes are doubled: a"b becomes "a""b".
        return u'"' + QString(cell).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    };
    QString text;
    for (int row = 0; row < rowCount(); ++row) {
        for (int col = 0; col < m_colCount; ++col) {
            if (col > 0)
                text += u';';
            text += quotedCell(cell(col, row));
        }
        text += QStringLiteral("\r\n");
    }
    // The UTF-8 byte order mark goes before the text; readCsvBytes removes it again.
    return "\xEF\xBB\xBF" + text.toUtf8();
}

void ConnectionTable::readCsvBytes(const QByteArray& bytes) {
    // The encoding is judged from the bytes; a leading U+FEFF is removed so it does not join the
    // first cell.
    QString text = DecodeText(bytes, DetectEncoding(bytes));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Cells into the table text form, quotes honoured: a quoted cell may hold ";", doubled quotes
    // and line breaks.
    QString form;
    QString cellText;
    // rowOpen marks that the current line has started a cell: a last line without a line break
    // still becomes a row, while a trailing line break adds no empty row.
    bool inQuotes = false, rowOpen = false;
    auto endCell = [&] {
        form += WithoutSeparators(cellText);
        cellText.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            // Inside quotes, a doubled quote is one literal quote and a single quote closes the
            // quoting; ";" and line breaks are plain text there.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cellText += u'"';
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                cellText += c;
            }
            continue;
        }
        // A quote opens quoting anywhere in a cell, and text before and after the quoted part
        // joins the same cell: ab"c;d"e gives the one cell abc;de.
        if (c == u'"') {
            inQuotes = true;
            rowOpen = true;
        } else if (c == u';') {
            endCell();
            form += QChar(kCellEnd);
            rowOpen = true;
        } else if (c == u'\r' || c == u'\n') {
            // CR LF counts as one line end, and a lone CR or LF ends a row as well; each empty
            // line therefore yields a row with one empty cell.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endCell();
            form += QChar(kRowEnd);
            rowOpen = false;
        } else {
            cellText += c;
            rowOpen = true;
        }
    }
    // A quote left open at the end still closes its cell and row.
    if (rowOpen || !cellText.isEmpty()) {
        endCell();
        form += QChar(kRowEnd);
    }
    // The built text goes through readText, so the limits and the rule that cells outside the
    // input stay apply here exactly as for .ccv bytes.
    readText(form);
}

void ConnectionTable::saveToFile(const QString& path) const {
    const bool asText = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    WriteFileAtomically(path, asText ? toCsvBytes() : toCcvBytes());
}

void ConnectionTable::loadFromFile(const QString& path) {
    const QByteArray bytes = ReadWholeFile(path);
    try {
        if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
            readCsvBytes(bytes);
        else
            readCcvBytes(bytes);
    } catch (const Error& e) {
        // Only reading errors get the path and reason; an error from ReadWholeFile lies outside
        // the try and passes through as thrown.
        throw Error(QStringLiteral("Plik \"%1\" nie jest plikiem tabeli połączeń: %2").arg(path, e.message()));
    }
}

bool operator==(const ConnectionTable& a, const ConnectionTable& b) {
    // Equal means same shape and same cell text, compared through cell(), so a row storing
    // trailing empty cells equals one that stores fewer.
    if (a.m_colCount != b.m_colCount || a.rowCount() != b.rowCount())
        return false;
    for (int row = 0; row < a.rowCount(); ++row)
        for (int col = 0; col < a.m_colCount; ++col)
            if (a.cell(col, row) != b.cell(col, row))
                return false;
    return true;
}

// ---- the three tables ----------------------------------------------------------------------

QString storedTableName(TableKind kind) {
    // Substitutions falls through to "DEF", as does any value outside the three kinds.
    switch (kind) {
    case TableKind::Header:
        return QStringLiteral("NAG");
    case TableKind::Rows:
        return QStringLiteral("WB");
    case TableKind::Substitutions:
        break;
    }
    return QStringLiteral("DEF");
}

std::optional<TableKind> tableKindByName(QStringView name) {
    for (TableKind kind : {TableKind::Header, TableKind::Rows, TableKind::Substitutions})
        if (name.compare(storedTableName(kind), Qt::CaseInsensitive) == 0)
            return kind;
    return std::nullopt;
}

int fixedColumnCount(TableKind kind) {
    // In the statement table the name, label and type columns are fixed; the other tables fix only
    // their first column.
    return kind == TableKind::Rows ? 3 : 1;
}

namespace {

ConnectionTable DefaultHeaderTable() {
    static const char* const kItems[] = {
        "DataOd",      "DataDo", "NumerRachunku", "SaldoPoczatkowe", "SaldoKoncowe", "DomyslnyKodWaluty",
        "KodUrzedu",   "NIP",    "PelnaNazwa",    "REGON",           "KodKraju",     "Wojewodztwo",
        "Powiat",      "Gmina",  "Ulica",         "NrDomu",          "NrLokalu",     "Miejscowosc",
        "KodPocztowy", "Poczta"};
    // Row 0 holds the titles, and rows 1..20 name the header items with field numbers 1..20; the
    // default-value column starts empty.
    ConnectionTable table(3, 21);
    table.setCell(0, 0, QStringLiteral("Opis"));
    table.setCell(1, 0, QStringLiteral("#pozycji"));
    table.setCell(2, 0, QStringLiteral("wartość domyślna"));
    for (int row = 1; row <= 20; ++row) {
        table.setCell(0, row, QString::fromLatin1(kItems[row - 1]));
        table.setCell(1, row, QString::number(row));
    }
    return table;
}

// One row per column of the statement rows: its name, display label and type word.
ConnectionTable DefaultRowTable() {
    // Six columns and one row per statement column after the titles; only name, label and type are
    // filled, the rest start empty.
    ConnectionTable table(6, kStatementColumnCount + 1);
    const char* const titles[] = {"Nazwa pola", "Opis pola", "Typ pola", "#pozycji", "wartość domyślna", "warunek IF"};
    for (int col = 0; col < 6; ++col)
        table.setCell(col, 0, QString::fromUtf8(titles[col]));
    for (int i = 0; i < kStatementColumnCount; ++i) {
        const ColumnInfo& column = columnInfo(i);
        table.setCell(0, i + 1, column.name);
        table.setCell(1, i + 1, column.displayLabel);
        table.setCell(2, i + 1, columnTypeWord(i));
    }
    return table;
}

ConnectionTable DefaultSubstitutionTable() {
    // Rows 1..40 carry their numbers 1..40 in the first column, with empty substitution text.
    ConnectionTable table(2, 41);
    table.setCell(0, 0, QStringLiteral("#def"));
    table.setCell(1, 0, QStringLiteral("podstaw"));
    for (int row = 1; row <= 40; ++row)
        table.setCell(0, row, QString::number(row));
    return table;
}

} // namespace

ConnectionTable defaultTable(TableKind kind) {
    switch (kind) {
    case TableKind::Header:
        return DefaultHeaderTable();
    case TableKind::Rows:
        return DefaultRowTable();
    case TableKind::Substitutions:
        break;
    }
    return DefaultSubstitutionTable();
}

// ---- stored text -------------------------------------------------------------------------------

QString StoreGrid(const ConnectionTable& table) {
    // Cells never hold the marker characters, so that the markers below stand only for separators.
    ConnectionTable clean = table;
    // Works on a copy, so the caller's table stays untouched.
    for (int row = 0; row < clean.rowCount(); ++row)
        for (int col = 0; col < clean.colCount(); ++col) {
            const QString text = clean.cell(col, row);
            if (text.contains(QChar(kStoredCellEnd)) || text.contains(QChar(kStoredRowEnd))) {
                QString kept = text;
                kept.remove(QChar(kStoredCellEnd));
                kept.remove(QChar(kStoredRowEnd));
                clean.setCell(col, row, kept);
            }
        }
    // The round trip through Windows-1250 leaves only characters the .ccv bytes can hold; the
    // separators are then swapped for their settings-file characters.
    QString text = DecodeWindows1250(clean.toCcvBytes());
    text.replace(QChar(kCellEnd), QChar(kStoredCellEnd));
    text.replace(QChar(kRowEnd), QChar(kStoredRowEnd));
    return text;
}

void RestoreGrid(ConnectionTable& table, const QString& stored) {
    if (stored.isEmpty())
        return;
    QString text = stored;
    text.replace(QChar(kStoredCellEnd), QChar(kCellEnd));
    text.replace(QChar(kStoredRowEnd), QChar(kRowEnd));
    // Mapped back and read as .ccv bytes, so its errors and limits are those of readText.
    table.readCcvBytes(EncodeWindows1250(text));
}

bool isTableEditChar(QChar ch) {
    const char16_t c = ch.unicode();
    return c == u'#' || c == u'(' || c == u')' || c == u'@' || c == u'|' || (c >= u'0' && c <= u'9') ||
           (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace jpkwb
