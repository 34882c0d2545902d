#pragma once
// The window's own inputs: a date that may be empty ("no date") with a picker, an amount shown in
// the Polish form, and a file name with a button that opens a file dialog; and what every input
// needs: a label that names it, and the end of an entry told whatever made it.
#include "common/date_value.h"
#include "common/money.h"
#include "presenter.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace jpkwb::gui {

// The label of an input: its buddy (Alt with the underlined letter goes there), and the input's
// accessible name, which a screen reader says when it reaches the input.
QLabel* buddyLabel(const QString& text, QWidget* input, QWidget* parent);

// Calls `finished` when an entry into `edit` has ended: when the user leaves it or presses Enter
// after changing its text, and at once (queued) after a change made while it does not have the
// focus, as an assistive tool's accessible interface makes one, setting the whole text. Changes
// made while `showingValue()` is true are the input showing its value, not an entry.
void watchEntries(QLineEdit* edit, std::function<bool()> showingValue, std::function<void()> finished);

// A date typed as dd.mm.yyyy (also yyyy-mm-dd, or without leading zeros), or nothing for no date;
// the calendar action inside the input opens a picker, and so do Alt+Down and F4. Every text that
// reads as a date is the input's date at once; a text that does not keeps the date it had, and when
// its entry ends it is told and gives way to the date again (unless the input keeps invalid text).
class DateInput : public QLineEdit {
    Q_OBJECT
public:
    explicit DateInput(QWidget* parent = nullptr);

    DateValue date() const;
    void setDate(DateValue date);
    // The picker's title (empty: the window's).
    void setPickerTitle(const QString& title) { m_pickerTitle = title; }
    // Whether a text that does not read as a date stays as typed (for a form that checks it when
    // it is saved) instead of giving way to the input's date again.
    void setKeepInvalidText(bool keep) { m_keepInvalidText = keep; }

    // The text as a date: kNoDate for an empty text, nothing when it does not read as a date.
    static std::optional<DateValue> readDate(const QString& text);
    static QString dateText(DateValue date);

Q_SIGNALS:
    // The text now reads as this date (or no date), whatever changed it; not sent by setDate().
    void dateChanged(jpkwb::DateValue date);
    // An entry ended with a text that does not read as a date; the input shows its date again.
    void invalidDate(const QString& typedText);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void takeText(const QString& text);
    void finishEntry();
    void pick();

    DateValue m_date = kNoDate;
    QString m_pickerTitle;
    bool m_keepInvalidText = false;
    bool m_showing = false; // setDate() is writing the text
};

// An amount shown as "1 234,50"; typed with or without grouping, with a comma or a point. Its text
// is in textChanged(); entryFinished() tells when an entry has ended.
class AmountInput : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountInput(QWidget* parent = nullptr);
    void setAmount(jpkwb::Money amount);

Q_SIGNALS:
    void entryFinished();

private:
    bool m_showing = false; // setAmount() is writing the text
};

// A file name with a "…" button that opens a file dialog. The line edit is the input that a label
// names and that has the focus.
class FileNameInput : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Open, Save };
    FileNameInput(Presenter& presenter, Mode mode, FileRequest request, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QToolButton* browseButton() const { return m_browse; }

Q_SIGNALS:
    // A file was chosen in the dialog (the text already shows it).
    void fileChosen(const QString& fileName);

private:
    Presenter& m_presenter;
    Mode m_mode;
    FileRequest m_request;
    QLineEdit* m_edit;
    QToolButton* m_browse;
};

} // namespace jpkwb::gui
