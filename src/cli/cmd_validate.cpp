#include "commands.h"

namespace jpkwb::cli {

int RunValidate(const QStringList&) { return NotAvailableYet(QStringLiteral("validate")); }

} // namespace jpkwb::cli
