#include "bindings.h"

#include "inputs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>

#include <memory>

namespace jpkwb::gui {

namespace {

// The one place where a binding's loops end: a binding carries a change from one side to the other
// only while it is not already carrying one, so the echo of its own write is not carried back.
// Copies share their state, so the lambdas of one binding share one guard.
class LoopGuard {
public:
    template <typename Carry> void operator()(Carry&& carry) const {
        if (*m_carrying)
            return;
        *m_carrying = true;
        const auto done = qScopeGuard([this] { *m_carrying = false; });
        carry();
    }
    bool carrying() const { return *m_carrying; }

private:
    std::shared_ptr<bool> m_carrying = std::make_shared<bool>(false);
};

// The exclusive group of the radio buttons of one choice, made the first time one of them is bound.
QButtonGroup* ChoiceGroup(QRadioButton* radio, const QString& name) {
    QObject* owner = radio->parentWidget() ? static_cast<QObject*>(radio->parentWidget()) : radio;
    auto* group = owner->findChild<QButtonGroup*>(name, Qt::FindDirectChildrenOnly);
    if (!group) {
        group = new QButtonGroup(owner);
        group->setObjectName(name);
        group->setExclusive(true);
    }
    return group;
}

// Shows a check state. The selected button of an exclusive group cannot be cleared by itself, so
// the group lets go of it for the moment when the settings hold none of the choice selected.
void ShowChecked(QAbstractButton* button, bool checked) {
    if (button->isChecked() == checked)
        return;
    QButtonGroup* group = button->group();
    if (!checked && group && group->exclusive()) {
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
        return;
    }
    button->setChecked(checked);
}

} // namespace

void bindHeaderText(QLineEdit* edit, HeaderValues& header, HeaderItem item) {
    LoopGuard guard;
    edit->setText(header.text(item));
    QObject::connect(edit, &QLineEdit::textChanged, &header,
                     [guard, &header, item](const QString& text) { guard([&] { header.setText(item, text); }); });
    QObject::connect(&header, &HeaderValues::changed, edit, [guard, edit, &header, item](HeaderItem changed) {
        if (changed != item)
            return;
        guard([&] {
            if (edit->text() != header.text(item))
                edit->setText(header.text(item));
        });
    });
}

void bindHeaderDate(DateInput* input, HeaderValues& header, HeaderItem item) {
    LoopGuard guard;
    input->setDate(header.date(item));
    QObject::connect(input, &DateInput::dateChanged, &header,
                     [guard, &header, item](DateValue date) { guard([&] { header.setDate(item, date); }); });
    QObject::connect(&header, &HeaderValues::changed, input, [guard, input, &header, item](HeaderItem changed) {
        if (changed == item)
            guard([&] { input->setDate(header.date(item)); });
    });
}

void bindHeaderAmount(AmountInput* input, HeaderValues& header, HeaderItem item) {
    LoopGuard guard;
    input->setAmount(header.amount(item));
    // The text goes in as it stands; the amount follows it while it reads as one.
    QObject::connect(input, &QLineEdit::textChanged, &header,
                     [guard, &header, item](const QString& text) { guard([&] { header.setText(item, text); }); });
    // At the end of an entry the amount is shown in its form (a text that never read keeps the
    // amount it had).
    QObject::connect(input, &AmountInput::entryFinished, &header, [guard, input, &header, item] {
        header.setAmount(item, header.amount(item));
        guard([&] { input->setAmount(header.amount(item)); });
    });
    QObject::connect(&header, &HeaderValues::changed, input, [guard, input, &header, item](HeaderItem changed) {
        if (changed == item && !input->hasFocus())
            guard([&] { input->setAmount(header.amount(item)); });
    });
}

void bindCorrection(QCheckBox* box, HeaderValues& header) {
    LoopGuard guard;
    box->setChecked(header.isCorrection());
    QObject::connect(box, &QCheckBox::toggled, &header,
                     [guard, &header](bool on) { guard([&] { header.setCorrection(on); }); });
    QObject::connect(&header, &HeaderValues::changed, box, [guard, box, &header](HeaderItem changed) {
        if (changed == HeaderItem::Correction)
            guard([&] { box->setChecked(header.isCorrection()); });
    });
}

void bindSettingText(QLineEdit* edit, Settings& settings, Setting setting, std::function<void()> entryFinished) {
    LoopGuard guard;
    edit->setText(settings.text(setting));
    QObject::connect(edit, &QLineEdit::textChanged, &settings, [guard, &settings, setting](const QString& text) {
        guard([&] { settings.setText(setting, text); });
    });
    QObject::connect(&settings, &Settings::changed, edit, [guard, edit, &settings, setting](Setting changed) {
        if (changed != setting)
            return;
        guard([&] {
            if (edit->text() != settings.text(setting))
                edit->setText(settings.text(setting));
        });
    });
    if (entryFinished)
        watchEntries(
            edit, [guard] { return guard.carrying(); }, std::move(entryFinished));
}

void bindSettingCheck(QAbstractButton* button, Settings& settings, Setting setting) {
    LoopGuard guard;
    auto* radio = qobject_cast<QRadioButton*>(button);
    if (radio) {
        const QString& choice = settingInfo(setting).radioGroup;
        ChoiceGroup(radio, choice.isEmpty() ? settingInfo(setting).key : choice)->addButton(radio);
    }
    ShowChecked(button, settings.isChecked(setting));
    QObject::connect(button, &QAbstractButton::toggled, &settings, [guard, radio, &settings, setting](bool checked) {
        // A radio button goes off only because another of its choice came on, whose own change
        // carries the choice.
        if (radio && !checked)
            return;
        guard([&] { settings.setChecked(setting, checked); });
    });
    QObject::connect(&settings, &Settings::changed, button, [guard, button, &settings, setting](Setting changed) {
        if (changed == setting)
            guard([&] { ShowChecked(button, settings.isChecked(setting)); });
    });
}

void bindSettingCombo(QComboBox* box, Settings& settings, Setting setting) {
    LoopGuard guard;
    guard([&] {
        box->clear();
        box->addItems(settingInfo(setting).items);
        box->setCurrentIndex(settings.itemIndex(setting));
    });
    QObject::connect(box, &QComboBox::currentIndexChanged, &settings,
                     [guard, &settings, setting](int index) { guard([&] { settings.setItemIndex(setting, index); }); });
    QObject::connect(&settings, &Settings::changed, box, [guard, box, &settings, setting](Setting changed) {
        if (changed != setting)
            return;
        guard([&] {
            if (box->currentIndex() != settings.itemIndex(setting))
                box->setCurrentIndex(settings.itemIndex(setting));
        });
    });
}

} // namespace jpkwb::gui
