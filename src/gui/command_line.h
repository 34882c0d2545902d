#pragma once
// The window's command line. A switch is an argument whose first character is "-" or "/"; switch
// names compare without regard to letter case. "k" and "xml" count only as the whole argument;
// "cnf" counts by its first three letters and takes a value: the rest of the argument less one
// ":" directly behind "cnf" (-cnf:05, -cnf05 and /CNF:05 all give 05), or, for the bare switch,
// the next argument unless that begins with "-" or "/". A present "cnf" with an empty value still
// counts as present.
#include <QString>
#include <QStringList>

#include <optional>

namespace jpkwb::gui {

struct CommandLine {
    bool keepConfigTabs = false;  // "k": the configuration tabs stay visible even when hidden by setting
    bool showTemplateTab = false; // "xml": the tab ts_XML is shown
    std::optional<QString> cnf;   // "cnf": the configuration name
};

// Reads the arguments after the program's name.
CommandLine parseCommandLine(const QStringList& arguments);

} // namespace jpkwb::gui
