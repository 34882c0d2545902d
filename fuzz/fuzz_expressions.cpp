// libFuzzer target: any bytes as an expression and a line. The first byte picks the separator,
// the encoding and the substitution table; the rest is split at the first byte 0x00 into the
// expression text and the line. The text is evaluated as a default value and as a condition
// (whose DEF action evaluates the same text as the row's default).
#include "common/encoding.h"
#include "text/line_parser.h"
#include "mapping/connection_table.h"
#include "mapping/expressions.h"

#include <cstdint>

using namespace jpkwb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const char16_t kSeparators[] = {u';', u'|', u'\t', u','};
    const uint8_t mode = data[0];
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    const qsizetype cut = rest.indexOf('\0');
    const QByteArray expressionBytes = cut < 0 ? rest : rest.left(cut);
    const QByteArray lineBytes = cut < 0 ? QByteArray() : rest.mid(cut + 1);
    const TextEncoding encoding = (mode & 0x04) ? TextEncoding::Utf8 : TextEncoding::Windows1250;
    const QString expression = DecodeText(expressionBytes, encoding);
    const QString line = DecodeText(lineBytes, encoding);

    static ConnectionTable* substitutions = [] {
        auto* table = new ConnectionTable(defaultTable(TableKind::Substitutions));
        for (int row = 1; row < table->rowCount(); row += 3)
            table->setCell(1, row, QStringLiteral(" s%1 ").arg(row));
        return table;
    }();

    LineParser parser(line, LineFormat{QChar(kSeparators[mode & 3]), u',', 1}, true);
    const ConnectionTable* table = (mode & 0x08) ? nullptr : substitutions;

    EvalContext valueContext(parser, table);
    const EvalResult result = evalDefaultValue(expression, valueContext);
    if (result == EvalResult::Value && parser.valueText.isEmpty())
        __builtin_trap(); // a value is never empty
    if ((result == EvalResult::NoValue) != valueContext.skipColumn)
        __builtin_trap();

    EvalContext conditionContext(parser, table, expression);
    evalCondition(expression, conditionContext);
    firstNumber(expression);
    return 0;
}
