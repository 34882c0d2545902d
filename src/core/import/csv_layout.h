#pragma once
// The layout of a CSV file that no settings describe yet, as the column wizard proposes it: the
// encoding, the field separator, quotes, the line before the rows (most often the column titles),
// where the rows end, the date layout, the decimal sign, and a role for each column, taken from its
// title and checked against its content. The proposal can be corrected role by role; the statement
// connection table made of it imports the layout from then on.
#include "common/encoding.h"
#include "mapping/connection_table.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace jpkwb {

// What a column of the file gives the statement rows.
enum class ColumnRole {
    Skip,                // nothing
    Date,                // DataOperacji
    Amount,              // KwotaOperacji, signed
    Credit,              // the credits of an amount written in two columns
    Debit,               // the debits of it
    Balance,             // SaldoOperacji
    Counterparty,        // NazwaPodmiotu
    Title,               // OpisOperacji
    CounterpartyAccount, // the counterparty's account: the name when the file gives none
};

// Every role, in the order the wizard offers them.
const QList<ColumnRole>& columnRoles();
// The role's word on the command line: "DataOperacji", "KwotaOperacji", "Uznania", "Obciazenia",
// "SaldoOperacji", "NazwaPodmiotu", "OpisOperacji", "RachunekKontrahenta", "pomin".
QString columnRoleKey(ColumnRole role);
// The role's caption in the window: "Data operacji", "Kwota", "Uznania", ...
QString columnRoleCaption(ColumnRole role);
// The role of a word or caption, letter case and Polish marks ignored ("obciążenia" is Debit).
std::optional<ColumnRole> columnRoleByName(QStringView name);
// The separator of fields as the wizard names it: "tabulator", "; (średnik)", ...
QString csvSeparatorCaption(QChar separator);

struct CsvLayout {
    static constexpr qsizetype kShownLines = 15;     // the first lines shown to the user
    static constexpr qsizetype kExaminedLines = 400; // the lines the proposal is made from
    static constexpr qsizetype kSampleRows = 50;     // the data rows kept for the proposal

    TextEncoding encoding = TextEncoding::Windows1250;
    QChar separator = u';';
    bool quoted = false;      // some fields stand in double quotes
    qsizetype startLine = -1; // the line right before the rows (the start marker), -1 when the rows open the file
    bool titled = false;      // that line holds the column titles
    qsizetype firstRow = 0;   // the first row's line
    qsizetype endLine = -1;   // the first line after the rows (the end marker), -1 when they run to the end
    int dateLayout = 0;       // the item of "Format daty": DD-MM-RRRR, RRRR-MM-DD, DDMMRRRR, RRRRMMDD
    QChar decimalSign = u',';
    QStringList titles;        // one per column: its title, or "Kolumna N"
    QList<ColumnRole> roles;   // one per column
    QString creditZero;        // what a credit column holds on a debit row when that is no empty field ("0,00")
    bool debitsSigned = false; // a debit column writes its amounts with a minus

    QStringList lines;             // the first lines of the file
    QList<QStringList> sampleRows; // the fields of the first rows
    qsizetype lineCount = 0;       // the lines of the file

    // The column of a role, -1 when none has it.
    int columnOf(ColumnRole role) const;
    // Gives a column a role; a role other than Skip leaves any other column that had it.
    void setRole(int column, ColumnRole role);
    // The column that a text names: its number from 1, or its title (letter case, "#" and quotes
    // ignored); -1 when none.
    int columnByName(const QString& name) const;
    // What keeps the layout from importing rows: no date, no amount; empty when nothing does.
    QString missingRoles() const;

    // The start and the end marker as the settings keep them: the whole line before the rows and
    // the one after them (empty: the rows end at an empty line or at the end of the file).
    QString startMarker;
    QString endMarker;
};

// Reads the first lines of a file and proposes its layout. Throws jpkwb::Error when the file has
// no lines or no line that holds a date and an amount.
CsvLayout detectCsvLayout(const QByteArray& bytes);

// The statement connection table (tab_WB) that imports the layout: each role's column number, a
// "-" for a missing name or title, the counterparty's account where the name is empty, and the
// amount of two columns as the credit, else the debit with a minus.
ConnectionTable rowsTableOf(const CsvLayout& layout);

} // namespace jpkwb
