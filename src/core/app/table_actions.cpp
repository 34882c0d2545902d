// The buttons of the connection tables: back to the default layout, load from and save to a
// .ccv file.
#include "app/actions.h"
#include "app/workspace.h"
#include "common/error.h"
#include "common/ui.h"

namespace jpkwb {

namespace {

// Substitutions breaks out of the switch to the final return, and that return also answers any
// value outside the enum.
QString ResetQuestion(TableKind kind) {
    switch (kind) {
    case TableKind::Header:
        return QStringLiteral("Wymazać bieżący i utworzyć nowy wzorzec Tabeli połączeń Nagłówka ?");
    case TableKind::Rows:
        return QStringLiteral("Wymazać bieżący i utworzyć nowy wzorzec Tabeli połączeń Wyciągów ?");
    case TableKind::Substitutions:
        break;
    }
    return QStringLiteral("Wymazać bieżący i utworzyć nowy wzorzec Tabeli Podstawień ?");
}

} // namespace

// Declining returns false with the table unchanged; the reset itself is not asked again.
bool resetTableAsked(Workspace& workspace, Ui& ui, TableKind kind) {
    if (!ui.ask(ResetQuestion(kind), QStringLiteral("Nowy wzorzec")))
        return false;
    workspace.tables().resetToDefault(kind);
    return true;
}

// Only jpkwb::Error is caught and shown to the user, and other exceptions propagate. The result
// tells whether the table was loaded.
bool loadTableFile(Workspace& workspace, Ui& ui, TableKind kind, const QString& fileName) {
    try {
        workspace.tables().loadFile(kind, fileName);
        return true;
    } catch (const Error& e) {
        ui.error(e.message());
        return false;
    }
}

// Same contract as loadTableFile: an Error becomes a user message and false.
bool saveTableFile(const Workspace& workspace, Ui& ui, TableKind kind, const QString& fileName) {
    try {
        workspace.tables().saveFile(kind, fileName);
        return true;
    } catch (const Error& e) {
        ui.error(e.message());
        return false;
    }
}

} // namespace jpkwb
