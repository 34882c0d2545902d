#pragma once
// Blanks as the import and the XML reading understand them: the characters U+0000 to U+0020
// (space, tab and the other control characters), not Unicode white space.
#include <QString>
#include <QStringView>

namespace jpkwb {

inline bool IsBlank(QChar c) { return c.unicode() <= 0x20; }

// The text without blanks at either end.
QStringView TrimBlanks(QStringView text);
// The same as a new string; the text itself (no copy) when there is nothing to remove.
QString TrimBlanksText(const QString& text);

} // namespace jpkwb
