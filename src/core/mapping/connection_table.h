#pragma once
// Connection tables: grids of text cells that say which field of an import line fills which header
// item or statement column (SG_NAG, tab_WB), and the numbered substitution texts (SG_DEFAULT).
//
// Text form: every row from row 0, every cell from column 0; U+0000 after each cell but the last of
// its row, U+0001 after the last. The .ccv file is the same sequence in Windows-1250 bytes. The
// settings file keeps it as text with U+0000 written as U+0171 and U+0001 as U+02D9.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace jpkwb {

class ConnectionTable {
public:
    // A table holds every row that an input names, but at most kMaxCols cells in a row and
    // kMaxCells cells in all (rows times columns): writing a table back writes every cell of every
    // row, and a hostile file must not make that explode. An input past them is refused.
    static constexpr int kMaxCols = 256;
    static constexpr qint64 kMaxCells = 8 * 1024 * 1024;

    ConnectionTable() = default;
    ConnectionTable(int colCount, int rowCount);

    int colCount() const { return m_colCount; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    // Shrinking drops the cells outside, growing adds empty ones; the columns stay within kMaxCols.
    void setColCount(int count);
    void setRowCount(int count);

    // Cells are addressed column first, as in the grid. Outside the table: empty text, no change.
    QString cell(int col, int row) const;
    // U+0000 and U+0001 never enter a cell; they are removed from the text.
    void setCell(int col, int row, const QString& text);
    // Empties every cell, keeping the shape.
    void clearCells();

    // The table text form and its reading. Reading splits at U+0000 and U+0001, places the n-th
    // cell of the m-th row into column n, row m, grows the table as the input needs and drops what
    // follows the last U+0001. Cells outside the input stay. An input that holds no U+0001 is no
    // table, and one past the limits above is refused: jpkwb::Error says why, the table unchanged.
    QString toText() const;
    void readText(QStringView text);

    // The .ccv bytes: the text form in Windows-1250 (a character the code page lacks is lost).
    QByteArray toCcvBytes() const;
    void readCcvBytes(const QByteArray& bytes);

    // The readable text form (what a ".csv" file holds): one line per row from row 0, every cell
    // from column 0, cells separated by ";", a cell in double quotes (a quote inside doubled) when
    // it holds ";", a quote, a line break or blanks at an end; UTF-8 with a byte order mark, CR LF.
    // Reading takes UTF-8 or Windows-1250 (by the content) and places the cells as readText does.
    QByteArray toCsvBytes() const;
    void readCsvBytes(const QByteArray& bytes);

    // The file, written aside and renamed into place: the text form for a name ending in ".csv",
    // else the .ccv bytes; reading goes by the name the same way (a ".ccv" file holding text is
    // refused). Errors are jpkwb::Error. A file that is no connection table is refused with
    // its name and why.
    void saveToFile(const QString& path) const;
    void loadFromFile(const QString& path);

    friend bool operator==(const ConnectionTable& a, const ConnectionTable& b);

private:
    // Each row keeps only the cells up to its last non-empty one; the rest read as empty.
    QList<QStringList> m_rows;
    int m_colCount = 0;
};

// The three tables of the program: the header connection table (SG_NAG), the statement
// connection table (tab_WB) and the substitution table (SG_DEFAULT).
enum class TableKind { Header, Rows, Substitutions };

// The table's name in the settings file and on the command line: "NAG", "WB", "DEF".
QString storedTableName(TableKind kind);
// The kind of a name "NAG", "WB" or "DEF", letter case ignored.
std::optional<TableKind> tableKindByName(QStringView name);
// The leftmost columns that show the table's fixed data and cannot be edited by typing; row 0
// holds the titles and is fixed in every table.
int fixedColumnCount(TableKind kind);
constexpr int kFixedRowCount = 1;

// The default layouts: the header table of 21 rows, the statement table with one row per column
// of the statement rows, the substitution table of 41 rows.
ConnectionTable defaultTable(TableKind kind);

// The stored text of a table in the settings file, and reading it back over the table (an empty
// stored text leaves the table as it is; one that is no table throws jpkwb::Error, the table
// unchanged). A cell character U+0171 or U+02D9 would turn into a
// separator on the way back; StoreGrid leaves such characters out, so that every other cell
// reads back unchanged.
QString StoreGrid(const ConnectionTable& table);
void RestoreGrid(ConnectionTable& table, const QString& stored);

// Whether typing this character into a table marks it as changed: "#", "(", ")", digits, "@",
// the letters A to Z and a to z, and "|".
bool isTableEditChar(QChar ch);

} // namespace jpkwb
