/*
 * Trims by moving two indices inward over a view, so nothing is copied; TrimBlanksText copies only
 * when characters were removed.
 */
#include "common/blanks.h"

namespace jpkwb {

QStringView TrimBlanks(QStringView text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString TrimBlanksText(const QString& text) {
    const QStringView trimmed = TrimBlanks(QStringView(text));
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

} // namespace jpkwb
