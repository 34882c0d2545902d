#pragma once
// The command line of the commands that take one JPK file (validate, check): the file and the
// options of output, questions and progress. They read no settings, but accept the settings
// options, so that scripts can pass their usual ones.
#include <QString>
#include <QStringList>

#include <QTemporaryFile>

#include <functional>
#include <memory>
#include <optional>

namespace jpkwb::cli {

struct FileCommandOptions {
    QString fileName;  // "-" given: a file holding what standard input held
    QString givenName; // as given on the command line
    std::shared_ptr<QTemporaryFile> standardInput;
    bool json = false;
    bool yes = false;
    bool quiet = false;           // --quiet: the messages that only inform are not written
    std::optional<bool> progress; // --progress / --no-progress; by default when standard error is a terminal
};

// A command's own option at args[i], asked before the common ones: Taken (`i` moved past its
// value), NotOwn, or Wrong (the reason in `error`).
enum class OwnOption { Taken, NotOwn, Wrong };
using OwnOptionReader = std::function<OwnOption(const QStringList& args, qsizetype& i, QString& error)>;

// Reads the arguments after the command's name: the common options, those that `own` takes, and
// one file, which must be there and be readable, or "-" for standard input (`missingFile` is said
// when none is given; by
// default "podaj plik XML do sprawdzenia"). A wrong command line is written to standard error as
// "jpkwb-cli COMMAND: ..." and nothing is returned (exit status 2, nothing run). An option that
// takes a value may be given as "--option=value".
std::optional<FileCommandOptions> ParseFileCommand(const char* command, const QStringList& args,
                                                   const OwnOptionReader& own = {}, const QString& missingFile = {});

} // namespace jpkwb::cli
