#pragma once
// Binding the window's inputs to the workspace both ways: every change of an input goes to the
// header values or the settings at once, whatever made it (typing, paste, a screen reader's or
// dictation tool's accessible interface, code), and every change there (an import, a load, a
// settings file) shows in the input. The window keeps no copy of the data.
//
// A binding carries one change at a time: what it writes into one side does not come back from
// that side (one guard per binding, in bindings.cpp).
#include "app/settings.h"
#include "statement/statement_header.h"

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace jpkwb::gui {

class AmountInput;
class DateInput;

void bindHeaderText(QLineEdit* edit, HeaderValues& header, HeaderItem item);
void bindHeaderDate(DateInput* input, HeaderValues& header, HeaderItem item);
// The amount follows the text whenever it reads as one; when the entry ends the input shows the
// amount in its form again.
void bindHeaderAmount(AmountInput* input, HeaderValues& header, HeaderItem item);
void bindCorrection(QCheckBox* box, HeaderValues& header);

// `entryFinished`, when given, runs when an entry into the input has ended (see watchEntries in
// inputs.h), not when the input shows a change of the setting.
void bindSettingText(QLineEdit* edit, Settings& settings, Setting setting, std::function<void()> entryFinished = {});
// A check box or a radio button. The radio buttons of one choice (the setting's radio group) are
// made exclusive through a QButtonGroup, so that they are announced and behave as one choice;
// the settings may still hold none of them selected (a settings file may leave them so), and the
// buttons show that.
void bindSettingCheck(QAbstractButton* button, Settings& settings, Setting setting);
// The combo box gets the setting's items.
void bindSettingCombo(QComboBox* box, Settings& settings, Setting setting);

} // namespace jpkwb::gui
