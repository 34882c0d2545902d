#include "commands.h"

namespace jpkwb::cli {

int RunPreview(const QStringList&) { return NotAvailableYet(QStringLiteral("preview")); }
int RunConvert(const QStringList&) { return NotAvailableYet(QStringLiteral("convert")); }
int RunLoad(const QStringList&) { return NotAvailableYet(QStringLiteral("load")); }

} // namespace jpkwb::cli
