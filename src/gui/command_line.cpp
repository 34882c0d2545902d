/*
 * Walks the arguments once and fills CommandLine from the switches among them. Other arguments are
 * skipped, except that a bare "cnf" may take the next one as its value.
 */
#include "command_line.h"

namespace jpkwb::gui {

namespace {

bool IsSwitch(const QString& argument) {
    return argument.startsWith(u'-') || argument.startsWith(u'/');
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!IsSwitch(argument))
            continue;
        // Only the first character is dropped, so "--k" gives the name "-k" and matches nothing.
        const QString name = argument.mid(1);
        if (name.compare(QLatin1String("k"), Qt::CaseInsensitive) == 0)
            line.keepConfigTabs = true;
        else if (name.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
            line.showTemplateTab = true;
        else if (!line.cnf && name.left(3).compare(QLatin1String("cnf"), Qt::CaseInsensitive) == 0) {
            // The first argument that matches gives the value.
            if (name.size() > 3) {
                QString value = name.mid(3);
                if (value.startsWith(u':'))
                    value.remove(0, 1);
                line.cnf = value;
            } else if (i + 1 < arguments.size() && !IsSwitch(arguments[i + 1])) {
                // The value argument is not skipped by index, but on the next pass it is passed
                // over anyway because it is not a switch.
                line.cnf = arguments[i + 1];
            } else {
                line.cnf = QString();
            }
        }
    }
    return line;
}

} // namespace jpkwb::gui
