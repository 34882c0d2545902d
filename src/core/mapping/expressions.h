#pragma once
// The default-value expressions and conditions of the statement connection table.
//
// A default value is text with calls "#(nn)", "#(@nn)", "#(@nn:T)" and "#(@nn:[p1=w1|p2=w2|...])"
// that insert substitution texts and fields of the line, and "#(@nn-mm:Label)" that inserts the
// rest of the first of the fields nn to mm that begins with Label. A condition "@IF(nr|value|action)" or
// "@IFN(...)" compares a field with a value and may abandon the line (ABORT), skip the column
// (IGNORE) or fill it with the default value (DEF). Both read text exactly as the rules below say,
// not as a grammar: calls do not nest, the first ")" closes a call, the number of a call is sought
// in the ten characters after "#(", and letter case matters everywhere.
#include <QString>
#include <QStringView>

namespace jpkwb {

class ConnectionTable;
class LineParser;

// The first run of the digits 0-9 in the text as a number; -1 when there is no digit or the
// number exceeds 2147483647. Signs are not part of it: "a-12b7" gives 12.
int firstNumber(QStringView text);

// What one connection-table row evaluates against one line, and what the evaluation leaves for
// the caller: the two marks and the value source of the column.
struct EvalContext {
    EvalContext(LineParser& parser, const ConnectionTable* substitutions, QString defaultText = QString())
        : parser(parser), substitutions(substitutions), defaultText(std::move(defaultText)) {}

    // Field n of the line, blanks removed at both ends; empty for n < 1 and beyond the last field.
    QString field(int n) const;
    // Column 1 of row n of the substitution table, unchanged; empty when there is no such row.
    QString substitutionText(int n) const;
    // Clears both marks and makes the row's field the value source again.
    void clearMarks();

    LineParser& parser;                   // an evaluated default value goes to parser.valueText
    const ConnectionTable* substitutions; // SG_DEFAULT, or none
    QString defaultText;                  // the row's own default (column 4), for the action DEF

    bool abandonLine = false;      // ABORT met: the whole line is dropped
    bool skipColumn = false;       // the column stays empty
    bool valueFromDefault = false; // the value source is the evaluated default (field -1)
};

enum class EvalResult { SyntaxError, NoValue, Value };

// Evaluates a default-value expression. A value is put into parser.valueText and becomes the
// value source; no value sets the skip-column mark and leaves valueText as it was.
EvalResult evalDefaultValue(QStringView expression, EvalContext& context);

// Evaluates a condition; false only for a syntax error. On success it may have set the marks or
// made the evaluated default the value source. An empty condition succeeds and does nothing.
bool evalCondition(QStringView condition, EvalContext& context);

} // namespace jpkwb
