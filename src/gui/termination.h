#pragma once
// Closing the window the way the user would when the desktop session ends: SIGTERM, SIGHUP and
// SIGINT close every window, so that the settings are written as at an ordinary close.
namespace jpkwb::gui {

// Installs the handlers; call once, after the QApplication exists.
void closeWindowsOnTerminationSignals();

} // namespace jpkwb::gui
