#pragma once
// Qt's own texts — the standard file dialogs, the context menus of inputs, the buttons of message
// boxes — in Polish, as the rest of the window, whatever the machine's locale; and Polish names of
// months and days in the date picker.

class QTranslator;

namespace jpkwb::gui {

// Loads Qt's Polish translation from Qt's translations folder into `translator` and installs it.
// False when that translation is not installed (Qt's dialogs then speak English).
bool installQtTranslations(QTranslator& translator);

// Installs the program's own small translation of the Qt texts that Qt's leaves in English (in
// the print dialogs), after Qt's, so that it is asked first.
void installOwnTranslations();

} // namespace jpkwb::gui
