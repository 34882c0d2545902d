#pragma once
// The parts of the data that a loss belongs to and that a run replaces.
#include <QFlags>

namespace jpkwb {

// The header values, the header items that a bank statement gives (the account, its currency, the
// period and the balances), and the statement rows. A loss stays with the data until every part it
// belongs to has been replaced.
enum class DataPart { Header = 0x1, Account = 0x2, Rows = 0x4 };
Q_DECLARE_FLAGS(DataParts, DataPart)
Q_DECLARE_OPERATORS_FOR_FLAGS(DataParts)
inline constexpr DataParts kAllDataParts = DataParts(DataPart::Header) | DataPart::Account | DataPart::Rows;

} // namespace jpkwb
