#include "mapping/apply_table.h"

#include "app/workspace.h"
#include "common/error.h"
#include "common/number_text.h"
#include "common/ui.h"
#include "import/csv_parser.h"
#include "import/text_to_date.h"
#include "mapping/connection_table.h"
#include "mapping/expressions.h"
#include "statement/statement_table.h"

#include <climits>
#include <exception>

namespace jpkwb {

namespace {

const QString kKomunikat = QStringLiteral("Komunikat:");

QString MessageOf(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return error->message();
    return QString::fromLocal8Bit(e.what());
}

// Letters a to z become capitals; every other character stays as it is.
QString AsciiUpper(QString text) {
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return text;
}

// Stores the value source (field n, or -1 for the evaluated default) into the column by its type.
void SetColumnFromSource(StatementTable& target, int column, const tcsvParser& parser, int source, Ui& ui) {
    const ColumnDescriptor& descriptor = target.column(column);
    switch (descriptor.type) {
    case ColumnType::Integer:
        target.setInteger(column, parser.AsInteger(source, 0));
        break;
    case ColumnType::Date:
        target.setDate(column, parser.AsDate(source, 0));
        break;
    case ColumnType::Float:
        target.setFloat(column, parser.AsFloat(source, 0));
        break;
    case ColumnType::Text: {
        const QString text = parser.AsString(source, QString());
        const int length = static_cast<int>(qMin<qsizetype>(text.size(), INT_MAX));
        target.raiseLongestSeen(column, length);
        if (length > descriptor.width)
            ui.inform(FormatMessage(QStringLiteral("Do pola %s[%d] wczytywana wartość ma długość %d !"),
                                    {descriptor.name, QString::number(descriptor.width), QString::number(length)}));
        target.setText(column, text);
        break;
    }
    }
}

} // namespace

int FieldNumberOfCell(const QString& cell) {
    const std::optional<qint32> value = ReadInteger(cell);
    return value && *value >= 1 ? *value : 0;
}

bool ApplyHeaderTable(Workspace& workspace, const QString& line, Ui& ui) {
    const tcsvParser parser = tcsvParser::CreateWithLine(
        line, workspace.ImportSeparator(), workspace.ImportDecimalSeparator(), workspace.ImportDateLayout(), true);
    const ConnectionTable& table = workspace.SG_NAG();
    try {
        for (int row = 1; row < table.rowCount(); ++row) {
            const QString name = table.cell(0, row);
            if (name.isEmpty())
                continue;
            HeaderEntry* entry = workspace.findHeader(QStringLiteral("ed_") + name);
            if (!entry)
                continue;
            const int n = FieldNumberOfCell(table.cell(1, row));
            const QString defaultText = table.cell(2, row);
            // The entry's kind decides the reading: the date inputs (items "DataOd", "DataDo") and
            // the correction check box (item "CelZlozenia") have their own rules, every other
            // input takes the text.
            switch (entry->kind()) {
            case HeaderKind::Date:
                if (n == 0)
                    break; // dates take no default
                entry->setDate(parser.AsDate(n, 0));
                break;
            case HeaderKind::Check: {
                const QString value = AsciiUpper(n == 0 ? defaultText : parser.AsString(n, defaultText));
                if (value.isEmpty())
                    break;
                const QString trueWords = workspace.settings().text(u"edx_TRUE_Text");
                entry->setChecked(value.contains(QStringLiteral("KOR")) || value == u"2" ||
                                  trueWords.contains(value + u';'));
                break;
            }
            case HeaderKind::Text:
            case HeaderKind::Amount:
                entry->setText(n == 0 ? defaultText : parser.AsString(n, defaultText));
                break;
            }
        }
    } catch (const std::exception& e) {
        ui.error(QStringLiteral("Błąd podziału wiersza nagłówka:\r") + line + u'\r' + kKomunikat + MessageOf(e));
        return false;
    }
    return true;
}

bool ApplyStatementTable(const QString& line, const ConnectionTable& table, const QString& blockName,
                         StatementTable& target, const ConnectionTable* substitutions, const LineSettings& settings,
                         Ui& ui) {
    if (line.isEmpty())
        return false;
    tcsvParser parser =
        tcsvParser::CreateWithLine(line, settings.separator, settings.decimalSeparator, settings.dateLayout, true);
    EvalContext context(parser, substitutions);
    bool appended = false;
    try {
        target.append();
        appended = true;
        for (int row = 1; row < table.rowCount(); ++row) {
            context.ClearMarks();
            const QString name = table.cell(0, row);
            if (name.isEmpty())
                continue;
            int n = FieldNumberOfCell(table.cell(3, row));
            context.defaultText = table.cell(4, row);
            const QString condition = table.cell(5, row);
            if (!EvalCondition(condition, context))
                throw Error(FormatMessage(QStringLiteral("Błędna składnia warunku IF:\r[%s]"), {condition}));
            if (context.abandonLine)
                break;
            if (context.skipColumn)
                continue;
            if (!context.valueFromDefault) {
                if (n != 0 && context.Field(n).isEmpty())
                    n = 0;
                if (n == 0) {
                    const EvalResult result = EvalDefaultValue(context.defaultText, context);
                    if (result == EvalResult::SyntaxError)
                        throw Error(
                            FormatMessage(QStringLiteral("Błędna składnia warunku DEF:\r[%s]"), {context.defaultText}));
                    if (result == EvalResult::NoValue)
                        continue;
                }
            }
            const int column = target.findColumn(name);
            if (column < 0)
                throw Error(FormatMessage(QStringLiteral("Brak szukanego pola [%s] ???"), {name}));
            SetColumnFromSource(target, column, parser, context.valueFromDefault ? -1 : n, ui);
        }
        if (context.abandonLine) {
            target.cancel();
            return false;
        }
        target.post();
        return true;
    } catch (const std::exception& e) {
        if (appended)
            target.cancel();
        ui.error(QStringLiteral("Błąd podziału wiersza ") + blockName + QStringLiteral(":\r") + line + u'\r' +
                 kKomunikat + MessageOf(e));
        return false;
    }
}

bool ImportStatementLine(Workspace& workspace, const QString& line, Ui& ui) {
    const LineSettings settings{workspace.ImportSeparator(), workspace.ImportDecimalSeparator(),
                                workspace.ImportDateLayout()};
    return ApplyStatementTable(line, workspace.tab_WB(), QStringLiteral("Wyciągi"), workspace.mt_WB_(),
                               &workspace.SG_DEFAULT(), settings, ui);
}

} // namespace jpkwb
