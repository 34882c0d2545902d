#pragma once
// Binding the window's inputs to the workspace both ways: what the user types goes to the header
// values or the settings at once, and every change there (an import, a load, a settings file)
// shows in the input. The window keeps no copy of the data.
#include "app/settings.h"
#include "statement/statement_header.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace jpkwb::gui {

class AmountInput;
class DateInput;

void bindHeaderText(QLineEdit* edit, HeaderValues& header, HeaderItem item);
void bindHeaderDate(DateInput* input, HeaderValues& header, HeaderItem item);
void bindHeaderAmount(AmountInput* input, HeaderValues& header, HeaderItem item);
void bindCorrection(QCheckBox* box, HeaderValues& header);

void bindSettingText(QLineEdit* edit, Settings& settings, Setting setting);
// A check box or a radio button. Radio buttons are not exclusive by themselves: the settings keep
// one of a group selected (or none, as a settings file may leave them), and a click on a selected
// radio button leaves it selected.
void bindSettingCheck(QAbstractButton* button, Settings& settings, Setting setting);
// The combo box gets the setting's items.
void bindSettingCombo(QComboBox* box, Settings& settings, Setting setting);

} // namespace jpkwb::gui
