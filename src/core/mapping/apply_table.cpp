/*
 * Applies connection tables to lines of an imported statement. applyHeaderLine reads one line's
 * fields into header items, choosing the reading by each item's kind. applyStatementLine builds
 * one StatementRow from a line: for each table row it evaluates the condition and default through
 * EvalContext, then stores the value by column type. Both parse the line with LineParser under the
 * given LineFormat. An exception thrown while a line is applied is caught and sent to the notes as
 * an error together with the line, so the caller gets false or no row instead of the exception.
 */
#include "mapping/apply_table.h"

#include "common/blanks.h"
#include "common/error.h"
#include "common/money.h"
#include "common/notes.h"
#include "common/number_text.h"
#include "mapping/connection_table.h"
#include "mapping/expressions.h"
#include "statement/statement_header.h"
#include "statement/statement_row.h"
#include "text/date_text.h"

#include <exception>

namespace jpkwb {

namespace {

// Prefix that both error notes put before the exception's message.
const QString kKomunikat = QStringLiteral("Komunikat:");

// An Error gives its own message; any other std::exception gives what(), decoded in the local
// 8-bit encoding.
QString MessageOf(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return error->message();
    return QString::fromLocal8Bit(e.what());
}

// Letters a to z become capitals; every other character stays as it is.
QString AsciiUpper(QString text) {
    // Only ASCII letters change, so "kor" becomes "KOR" while "ż" stays as it is.
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return text;
}

// Stores the value source (field n, or -1 for the evaluated default) into the column by its type.
void SetColumnFromSource(StatementRow& row, int column, const LineParser& parser, int source, LongestSeen& longestSeen,
                         const QString& currency, NoteSink& notes) {
    switch (columnInfo(column).type) {
    case ColumnType::Integer:
        row.setInteger(column, parser.integer(source, 0));
        break;
    case ColumnType::Date:
        row.setDate(column, parser.date(source, 0));
        break;
    case ColumnType::Amount: {
        // Only a text that is wholly a number in the import's decimal form is read; anything else
        // would change the amount, so the cell stays empty and the loss is told.
        const QString text = TrimBlanksText(parser.text(source, QString()));
        // A blank amount empties the cell without a note; only a non-blank text that does not read
        // counts as a loss.
        if (text.isEmpty()) {
            row.setAmount(column, Money());
            break;
        }
        const AmountReading reading = readAmountText(text, parser.format().decimalSign, currency);
        // On refusal the column is not set at all, and the loss note names the text, the column
        // and the reason.
        if (!reading.value) {
            notes.loss(unreadableAmountText(text, columnInfo(column).name, reading.refusal));
            break;
        }
        row.setAmount(column, *reading.value);
        break;
    }
    case ColumnType::Text: {
        const QString text = parser.text(source, QString());
        offerColumnText(column, text, longestSeen, notes);
        row.setText(column, text);
        break;
    }
    }
}

} // namespace

bool isFieldNumberText(const QString& cell) {
    // A blank cell passes, and so does any integer readInteger accepts, such as "0" or "-3",
    // although fieldNumberOfCell turns those into 0.
    return cell.trimmed().isEmpty() || readInteger(cell).has_value();
}

QString unreadableAmountText(const QString& text, const QString& column, const QString& why) {
    return FormatMessage(QStringLiteral("kwota \"%s\" w kolumnie %s nie jest liczbą (%s); pole pozostawiono puste"),
                         {text, column, why});
}

int fieldNumberOfCell(const QString& cell) {
    const std::optional<qint32> value = readInteger(cell);
    // Anything but an integer of at least 1 gives 0, which callers treat as no field: "", "abc"
    // and "0" give 0, while "4" gives 4.
    return value && *value >= 1 ? *value : 0;
}

bool applyHeaderLine(const QString& line, const LineFormat& format, const ConnectionTable& headerTable,
                     const QString& trueWords, StatementHeader& header, NoteSink& notes) {
    const LineParser parser(line, format, true);
    try {
        // Row 0 is not read. From row 1 on, column 0 names the item, column 1 holds its field
        // number and column 2 its default text.
        for (int row = 1; row < headerTable.rowCount(); ++row) {
            const QString name = headerTable.cell(0, row);
            if (name.isEmpty())
                continue;
            // The name is matched as a control name with "ed_" in front; a name matching no header
            // item is skipped without a note.
            const std::optional<HeaderItem> item = headerItemByControlName(QString(QStringLiteral("ed_") + name));
            if (!item)
                continue;
            const int n = fieldNumberOfCell(headerTable.cell(1, row));
            const QString defaultText = headerTable.cell(2, row);
            // The item's kind decides the reading: the dates ("DataOd", "DataDo") and the correction
            // check box ("CelZlozenia") have their own rules, every other input takes the text.
            switch (headerItemInfo(*item).kind) {
            case HeaderKind::Date:
                if (n == 0)
                    break; // dates take no default
                // A field that does not read as a date is stored as 0.
                header.setDate(*item, parser.date(n, 0));
                break;
            case HeaderKind::Check: {
                // Example: "korekta" becomes "KOREKTA", which contains "KOR", so it marks a
                // correction; "1" does so only when "1;" appears in trueWords. An empty value
                // leaves the correction as it was.
                const QString value = AsciiUpper(n == 0 ? defaultText : parser.text(n, defaultText));
                if (value.isEmpty())
                    break;
                header.setCorrection(value.contains(QStringLiteral("KOR")) || value == u"2" ||
                                     trueWords.contains(value + u';'));
                break;
            }
            case HeaderKind::Text:
                header.setText(*item, n == 0 ? defaultText : parser.text(n, defaultText));
                break;
            case HeaderKind::Amount: {
                const QString text = TrimBlanksText(n == 0 ? defaultText : parser.text(n, defaultText));
                if (text.isEmpty()) {
                    // A blank amount is stored as the item's empty text rather than as an amount.
                    header.setText(*item, text);
                    break;
                }
                // Header amounts are read with the decimal sign alone, without the currency passed
                // for row amounts; on refusal the item keeps its old value.
                const AmountReading reading = readAmountText(text, format.decimalSign);
                if (!reading.value) {
                    notes.loss(FormatMessage(QStringLiteral("kwota \"%s\" pozycji %s nie jest liczbą (%s); pozycji "
                                                            "nie zmieniono"),
                                             {text, QLatin1String(headerItemInfo(*item).element), reading.refusal}));
                    break;
                }
                header.setAmount(*item, *reading.value);
                break;
            }
            }
        }
    } catch (const std::exception& e) {
        // Any exception ends the rest of the line; items set before it stay in the header, and
        // false is returned.
        notes.error(QStringLiteral("Błąd podziału wiersza nagłówka:\r") + line + u'\r' + kKomunikat + MessageOf(e));
        return false;
    }
    return true;
}

std::optional<StatementRow> applyStatementLine(QStringView line, const LineFormat& format,
                                               const ConnectionTable& rowTable, const ConnectionTable* substitutions,
                                               const QString& blockName, LongestSeen& longestSeen, NoteSink& notes,
                                               const QString& currency) {
    // An empty line yields no row and no note.
    if (line.isEmpty())
        return std::nullopt;
    LineParser parser(line, format, true);
    // The fields the line has: a separator at its end stands before one more, empty field. Without
    // a separator every line is one field by the settings' choice, not by a cut.
    const int fieldsInLine = parser.fieldCount() + (!format.separator.isNull() && line.endsWith(format.separator));
    // Without a separator the short-line note is never given; otherwise it is given at most once
    // per line.
    bool shortTold = format.separator.isNull();
    EvalContext context(parser, substitutions);
    try {
        StatementRow row;
        for (int r = 1; r < rowTable.rowCount(); ++r) {
            // Columns of rowTable: 0 the name, 3 the field number, 4 the default, 5 the condition.
            context.clearMarks();
            const QString name = rowTable.cell(0, r);
            if (name.isEmpty())
                continue;
            int n = fieldNumberOfCell(rowTable.cell(3, r));
            context.defaultText = rowTable.cell(4, r);
            const QString condition = rowTable.cell(5, r);
            if (!evalCondition(condition, context))
                throw Error(FormatMessage(QStringLiteral("Błędna składnia warunku IF:\r[%s]"), {condition}));
            // Abandoning drops the whole line, including columns already filled, without a note.
            if (context.abandonLine)
                return std::nullopt;
            if (context.skipColumn)
                continue;
            if (!context.valueFromDefault) {
                // A field the line does not have: the line was cut or split otherwise than the
                // table expects, and what the column gets instead is not what the bank wrote.
                if (n > fieldsInLine && !shortTold) {
                    shortTold = true;
                    notes.loss(
                        FormatMessage(QStringLiteral("wiersz ma %s, a tabela połączeń czyta pole %d (%s)"),
                                      {CountedNoun(fieldsInLine, "pole", "pola", "pól"), QString::number(n), name}));
                }
                // An empty field falls back to the default, in the same way as a missing field
                // number.
                if (n != 0 && context.field(n).isEmpty())
                    n = 0;
                if (n == 0) {
                    const EvalResult result = evalDefaultValue(context.defaultText, context);
                    if (result == EvalResult::SyntaxError)
                        throw Error(
                            FormatMessage(QStringLiteral("Błędna składnia warunku DEF:\r[%s]"), {context.defaultText}));
                    // NoValue leaves this column unset and goes on with the next table row.
                    if (result == EvalResult::NoValue)
                        continue;
                }
            }
            const int column = findColumn(name);
            // An unknown column name drops the line through the catch below, and only after its
            // condition has run.
            if (column < 0)
                throw Error(FormatMessage(QStringLiteral("Brak szukanego pola [%s] ???"), {name}));
            SetColumnFromSource(row, column, parser, context.valueFromDefault ? -1 : n, longestSeen, currency, notes);
        }
        return row;
    } catch (const std::exception& e) {
        // The note joins the block name, the line and the message with "\r"; the line gives no
        // row.
        notes.error(QStringLiteral("Błąd podziału wiersza ") + blockName + QStringLiteral(":\r") + line.toString() +
                    u'\r' + kKomunikat + MessageOf(e));
        return std::nullopt;
    }
}

} // namespace jpkwb
