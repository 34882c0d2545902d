#pragma once
// The window's own inputs: a date that may be empty ("no date") with a picker, an amount shown in
// the Polish form, and a file name with a button that opens a file dialog.
#include "common/date_value.h"
#include "presenter.h"

#include <QLineEdit>
#include <QWidget>

#include <optional>

class QToolButton;

namespace jpkwb::gui {

// A date typed as dd.mm.yyyy (also yyyy-mm-dd, or without leading zeros), or nothing for no date;
// the calendar action inside the input opens a picker.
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
    // The user finished an entry that reads as a date (or no date).
    void dateEdited(jpkwb::DateValue date);
    // The user finished an entry that does not read as a date; the input shows its date again.
    void invalidDate(const QString& typedText);

private:
    void finishEntry();
    void pick();

    DateValue m_date = kNoDate;
    QString m_pickerTitle;
    bool m_keepInvalidText = false;
};

// An amount shown as "1 234,50"; typed with or without grouping, with a comma or a point.
class AmountInput : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountInput(QWidget* parent = nullptr);
    void setAmount(double amount);

Q_SIGNALS:
    // The user finished an entry: its text as typed.
    void amountTextEdited(const QString& text);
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
