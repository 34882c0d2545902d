#include "mapping/expressions.h"

#include "common/blanks.h"
#include "text/line_parser.h"
#include "mapping/connection_table.h"

namespace jpkwb {

namespace {

// List lookup of a "#(@nn:[...])" call: the w of the first pair "p=w" whose p equals the value; a
// last element without "=" is the fallback. Positions move forward only, so a long list costs
// one pass.
void ListLookup(QStringView value, QStringView list, QString& out) {
    qsizetype start = 0;
    qsizetype eq = -1;
    for (;;) {
        if (eq < start) {
            eq = list.indexOf(u'=', start);
            if (eq < 0) {
                out += list.mid(start);
                return;
            }
        }
        qsizetype bar = list.indexOf(u'|', start);
        if (bar < 0)
            bar = list.size();
        if (list.mid(start, eq - start) == value) {
            if (bar > eq)
                out += list.mid(eq + 1, bar - eq - 1);
            return;
        }
        start = bar + 1;
        if (start >= list.size())
            return;
    }
}

// The last field of a labelled call "#(@nn-mm:Label)": mm, when the call has that form; else 0.
int LabelRangeEnd(QStringView call) {
    qsizetype i = call.indexOf(u'@');
    if (i < 0)
        return 0;
    ++i;
    const qsizetype digitsFrom = i;
    while (i < call.size() && call[i] >= u'0' && call[i] <= u'9')
        ++i;
    if (i == digitsFrom || i >= call.size() || call[i] != u'-')
        return 0;
    const qsizetype lastFrom = ++i;
    while (i < call.size() && call[i] >= u'0' && call[i] <= u'9')
        ++i;
    if (i == lastFrom || i >= call.size() || call[i] != u':')
        return 0;
    return qMax(0, firstNumber(call.mid(lastFrom, i - lastFrom)));
}

// The text after the label of the first field from `first` to `last` that begins with it (blanks
// at both ends removed); empty when none does. Banks that put labelled parts ("Tytuł: ...") in
// varying columns are read by the label instead of the column.
QString LabelledField(const EvalContext& context, int first, int last, QStringView label) {
    const QStringView wanted = TrimBlanks(label);
    if (wanted.isEmpty())
        return QString();
    for (int n = first; n <= last && n <= context.parser.fieldCount(); ++n) {
        const QString text = context.field(n);
        if (text.startsWith(wanted))
            return TrimBlanks(QStringView(text).mid(wanted.size())).toString();
    }
    return QString();
}

} // namespace

int firstNumber(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && !(text[i] >= u'0' && text[i] <= u'9'))
        ++i;
    if (i == n)
        return -1;
    qint64 value = 0;
    bool tooBig = false;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        if (!tooBig) {
            value = value * 10 + (text[i].unicode() - u'0');
            tooBig = value > 2147483647;
        }
    }
    return tooBig ? -1 : static_cast<int>(value);
}

QString EvalContext::field(int n) const {
    if (n < 1)
        return QString();
    const QString text = parser.text(n, QString());
    const QStringView trimmed = TrimBlanks(text);
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

QString EvalContext::substitutionText(int n) const {
    if (!substitutions || n < 1 || n > substitutions->rowCount() - 1)
        return QString();
    return substitutions->cell(1, n);
}

void EvalContext::clearMarks() {
    abandonLine = false;
    skipColumn = false;
    valueFromDefault = false;
}

EvalResult evalDefaultValue(QStringView expression, EvalContext& context) {
    const QStringView text = TrimBlanks(expression);
    if (text.isEmpty()) {
        context.skipColumn = true;
        return EvalResult::NoValue;
    }
    const qsizetype n = text.size();
    QString out;
    qsizetype pos = 0; // where the text not yet consumed begins
    for (;;) {
        const qsizetype open = text.indexOf(u"#(", pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u')', open);
        if (close < 0)
            return EvalResult::SyntaxError;
        const QStringView call = text.mid(open, close - open);
        const bool hasAt = call.contains(u'@');
        const qsizetype colon = call.indexOf(u':');
        out += text.mid(pos, open - pos);
        // The number is sought in the ten characters after "#(", even past the ")".
        const int nn = firstNumber(text.mid(open + 2, qMin<qsizetype>(10, n - (open + 2))));
        pos = close + 1;
        if (!hasAt) {
            out += context.substitutionText(nn);
        } else if (colon < 0) {
            out += context.field(nn);
        } else if (const int last = LabelRangeEnd(call); last > 0) {
            out += LabelledField(context, nn, last, call.mid(colon + 1));
        } else if (text[open + colon + 1] == u'[') {
            // The list runs from after "[" to before the character that precedes ")" (its "]").
            const qsizetype from = open + colon + 2;
            const QString value = context.field(nn);
            ListLookup(value, text.mid(from, qMax<qsizetype>(0, close - 1 - from)), out);
        } else {
            out += context.substitutionText(firstNumber(context.field(nn)));
        }
    }
    out += text.mid(pos);
    const QStringView result = TrimBlanks(out);
    if (result.isEmpty()) {
        context.skipColumn = true;
        return EvalResult::NoValue;
    }
    context.parser.valueText = result.size() == out.size() ? out : result.toString();
    context.valueFromDefault = true;
    return EvalResult::Value;
}

bool evalCondition(QStringView condition, EvalContext& context) {
    const QStringView text = TrimBlanks(condition);
    if (text.isEmpty())
        return true;
    const bool negated = text.contains(u"@IFN(");
    const int nr = firstNumber(text);
    if (nr < 0)
        return false;
    const qsizetype bar = text.indexOf(u'|');
    if (bar < 0)
        return false;
    QStringView rest = text.mid(bar + 1);
    QStringView value;
    QStringView action;
    const qsizetype bar2 = rest.indexOf(u'|');
    if (bar2 >= 0) {
        value = rest.left(bar2);
        rest = rest.mid(bar2 + 1);
        const qsizetype close = rest.indexOf(u')');
        if (close < 0)
            return false;
        action = rest.left(close);
    } else {
        const qsizetype close = rest.indexOf(u')');
        if (close < 0)
            return false;
        value = rest.left(close);
    }
    bool met = context.field(nr) == value;
    if (negated)
        met = !met;
    if (!met)
        return true;
    if (action == u"ABORT") {
        context.abandonLine = true;
    } else if (action == u"IGNORE") {
        context.skipColumn = true;
    } else if (action == u"DEF") {
        // A value becomes the source, no value skips the column, a syntax error changes nothing.
        evalDefaultValue(context.defaultText, context);
    }
    return true;
}

} // namespace jpkwb
