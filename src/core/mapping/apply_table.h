#pragma once
// Applying a connection table to one import line: a header line fills header values through the
// header table, a statement line becomes one new row through the statement table. Each line gets
// its own parser with blank removal on. A line that cannot be applied is a note, not an exception:
// the import goes on from it.
#include "text/line_parser.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace jpkwb {

class ConnectionTable;
class LongestSeen;
class NoteSink;
class StatementHeader;
class StatementRow;

// The "#pozycji" cell as a field number: a whole number (leading spaces and a sign allowed,
// nothing after it); an empty cell, a text that does not read and any number below 1 give 0.
int fieldNumberOfCell(const QString& cell);
// Whether the "#pozycji" cell reads as a number at all (an empty or blank cell does too); one that
// does not is told to the user before an import.
bool isFieldNumberText(const QString& cell);

// Fills the header from one header line; false after an error, which went to the notes as
// "Błąd podziału wiersza nagłówka:\r<line>\rKomunikat:<error>". Items set before the error keep
// their new values. A date item whose text does not read as a date keeps its value, and that is
// a loss. An amount item whose text is not wholly a number in the format's decimal form
// keeps its value, and that is a loss. `trueWords` is the list of words read as true ("TAK;TRUE;...;").
bool applyHeaderLine(const QString& line, const LineFormat& format, const ConnectionTable& headerTable,
                     const QString& trueWords, StatementHeader& header, NoteSink& notes);

// Applies a statement connection table to one line: the new row, or nothing for an empty line, for
// a line abandoned by ABORT and after an error, which went to the notes as "Błąd podziału wiersza
// <blockName>:\r<line>\rKomunikat:<error>". Texts offered to the text columns raise `longestSeen`,
// also when the row is dropped afterwards. An amount is read only when its text is wholly a number
// in the format's decimal form (readAmountText; a trailing currency code must be `currency` when it
// is given); any other text leaves the cell empty and is a loss (unreadableAmountText); so does a
// date that does not read by the format's layout (unreadableDateText). A field
// that the table reads but the line does not have is a loss too. Losses name no place: the caller
// knows the file and the line.
std::optional<StatementRow> applyStatementLine(QStringView line, const LineFormat& format,
                                               const ConnectionTable& rowTable, const ConnectionTable* substitutions,
                                               const QString& blockName, LongestSeen& longestSeen, NoteSink& notes,
                                               const QString& currency = QString());

// The loss of a date that does not read by the layout: its text, its column and why.
QString unreadableDateText(const QString& text, const QString& column, const QString& why);
// The loss of an amount that does not read: its text, its column and why.
QString unreadableAmountText(const QString& text, const QString& column, const QString& why);

} // namespace jpkwb
