#pragma once
// The command line of the commands that take one JPK file (validate, check): the file and the
// options of output, questions and progress. They read no settings, but accept the settings
// options, so that scripts can pass their usual ones.
#include <QString>
#include <QStringList>

#include <optional>

namespace jpkwb::cli {

struct FileCommandOptions {
    QString fileName;
    bool json = false;
    bool yes = false;
    std::optional<bool> progress; // --progress / --no-progress; by default when standard error is a terminal
};

// Reads the arguments after the command's name. A wrong command line is written to standard error
// as "jpkwb-cli COMMAND: ..." and nothing is returned (exit status 2, nothing run).
std::optional<FileCommandOptions> ParseFileCommand(const char* command, const QStringList& args);

} // namespace jpkwb::cli
