#include "bindings.h"

#include "inputs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace jpkwb::gui {

void bindHeaderText(QLineEdit* edit, HeaderValues& header, HeaderItem item) {
    edit->setText(header.text(item));
    QObject::connect(edit, &QLineEdit::textEdited, &header,
                     [&header, item](const QString& text) { header.setText(item, text); });
    QObject::connect(&header, &HeaderValues::changed, edit, [edit, &header, item](HeaderItem changed) {
        if (changed == item && edit->text() != header.text(item))
            edit->setText(header.text(item));
    });
}

void bindHeaderDate(DateInput* input, HeaderValues& header, HeaderItem item) {
    input->setDate(header.date(item));
    QObject::connect(input, &DateInput::dateEdited, &header,
                     [&header, item](DateValue date) { header.setDate(item, date); });
    QObject::connect(&header, &HeaderValues::changed, input, [input, &header, item](HeaderItem changed) {
        if (changed == item)
            input->setDate(header.date(item));
    });
}

void bindHeaderAmount(AmountInput* input, HeaderValues& header, HeaderItem item) {
    input->setAmount(header.amount(item));
    QObject::connect(input, &AmountInput::amountTextEdited, &header, [input, &header, item](const QString& text) {
        // A text that does not read as an amount keeps the previous amount; either way the input
        // shows the amount in its form again.
        header.setText(item, text);
        input->setAmount(header.amount(item));
    });
    QObject::connect(&header, &HeaderValues::changed, input, [input, &header, item](HeaderItem changed) {
        if (changed == item && !input->hasFocus())
            input->setAmount(header.amount(item));
    });
}

void bindCorrection(QCheckBox* box, HeaderValues& header) {
    box->setChecked(header.isCorrection());
    QObject::connect(box, &QCheckBox::toggled, &header, [&header](bool on) { header.setCorrection(on); });
    QObject::connect(&header, &HeaderValues::changed, box, [box, &header](HeaderItem changed) {
        if (changed == HeaderItem::Correction && box->isChecked() != header.isCorrection())
            box->setChecked(header.isCorrection());
    });
}

void bindSettingText(QLineEdit* edit, Settings& settings, Setting setting) {
    edit->setText(settings.text(setting));
    QObject::connect(edit, &QLineEdit::textEdited, &settings,
                     [&settings, setting](const QString& text) { settings.setText(setting, text); });
    QObject::connect(&settings, &Settings::changed, edit, [edit, &settings, setting](Setting changed) {
        if (changed == setting && edit->text() != settings.text(setting))
            edit->setText(settings.text(setting));
    });
}

void bindSettingCheck(QAbstractButton* button, Settings& settings, Setting setting) {
    if (auto* radio = qobject_cast<QRadioButton*>(button))
        radio->setAutoExclusive(false);
    button->setChecked(settings.isChecked(setting));
    const bool isRadio = qobject_cast<QRadioButton*>(button) != nullptr;
    QObject::connect(button, &QAbstractButton::clicked, &settings, [button, isRadio, &settings, setting](bool checked) {
        if (isRadio && !checked) {
            button->setChecked(true); // a radio button is cleared only by choosing another
            return;
        }
        settings.setChecked(setting, checked);
    });
    QObject::connect(&settings, &Settings::changed, button, [button, &settings, setting](Setting changed) {
        if (changed == setting && button->isChecked() != settings.isChecked(setting))
            button->setChecked(settings.isChecked(setting));
    });
}

void bindSettingCombo(QComboBox* box, Settings& settings, Setting setting) {
    box->clear();
    box->addItems(settingInfo(setting).items);
    box->setCurrentIndex(settings.itemIndex(setting));
    QObject::connect(box, &QComboBox::activated, &settings,
                     [&settings, setting](int index) { settings.setItemIndex(setting, index); });
    QObject::connect(&settings, &Settings::changed, box, [box, &settings, setting](Setting changed) {
        if (changed == setting && box->currentIndex() != settings.itemIndex(setting))
            box->setCurrentIndex(settings.itemIndex(setting));
    });
}

} // namespace jpkwb::gui
