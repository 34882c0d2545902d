#pragma once
// Applying a connection table to one import line: a header line fills the header values through
// SG_NAG, a statement line becomes one new row of a statement table through tab_WB. Each line gets
// its own parser, made with the import settings of that moment and blank removal on. No error
// escapes: every problem is shown through the Ui and ends the line with false.
#include <QChar>
#include <QString>

namespace jpkwb {

class ConnectionTable;
class StatementTable;
class Ui;
class Workspace;

// The three values every parser of an import line is made with.
struct LineSettings {
    QChar separator;
    QChar decimalSeparator;
    int dateLayout;
};

// The "#pozycji" cell as a field number: a whole number (leading spaces and a sign allowed,
// nothing after it); an empty cell, a text that does not read and any number below 1 give 0.
int FieldNumberOfCell(const QString& cell);

// Fills the header values from one header line; false after an error, which was shown as
// "Błąd podziału wiersza nagłówka:\r<line>\rKomunikat:<error>". Values set before the error stay.
bool ApplyHeaderTable(Workspace& workspace, const QString& line, Ui& ui);

// Applies a statement connection table to one line, appending one row to the target table.
// True when a row was posted; false for an empty line, for a line abandoned by ABORT, and after
// an error, which was shown as "Błąd podziału wiersza <blockName>:\r<line>\rKomunikat:<error>".
bool ApplyStatementTable(const QString& line, const ConnectionTable& table, const QString& blockName,
                         StatementTable& target, const ConnectionTable* substitutions, const LineSettings& settings,
                         Ui& ui);

// ApplyStatementTable of the line with tab_WB, the block name "Wyciągi", mt_WB_, SG_DEFAULT and the
// workspace's import settings.
bool ImportStatementLine(Workspace& workspace, const QString& line, Ui& ui);

} // namespace jpkwb
