#pragma once
// The commands of jpkwb-cli. Each takes the arguments after its name and returns the exit status:
// 0 done without error messages, 1 an error was shown or the job was not done, 2 a wrong command line.
#include <QStringList>

namespace jpkwb::cli {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int RunPreview(const QStringList& args);
int RunConvert(const QStringList& args);
int RunLoad(const QStringList& args);
int RunValidate(const QStringList& args);

// Until a command is built it answers with this (exit 1).
int NotAvailableYet(const QString& command);

} // namespace jpkwb::cli
