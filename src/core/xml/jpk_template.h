#pragma once
// The JPK_WB(1) document template: the fixed frame that the writer fills and the reader expects,
// with one pattern row (WyciagWiersz) and the control totals (WyciagCtrl). 55 lines.
#include <QString>
#include <QStringList>

namespace jpkwb {

// The template text, lines separated by CR LF as the memo that shows it keeps them.
QString jpkWbTemplate();
// The same, one line per entry.
QStringList jpkWbTemplateLines();

} // namespace jpkwb
