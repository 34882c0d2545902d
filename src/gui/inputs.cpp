/*
 * Implements the window's own input widgets and two helpers that every input uses. watchEntries is
 * the shared core: it turns a line edit's textEdited, textChanged and editingFinished signals into
 * one "entry ended" callback, and ignores changes the widget makes while showing its value.
 * DateInput reads text into a DateValue as it is typed (takeText), puts it in its form or rejects
 * it when the entry ends (finishEntry), and offers a calendar dialog (pick). setDate and setAmount
 * write text under the m_showing flag, so that no path treats the change as an entry.
 */
#include "inputs.h"

#include "common/number_text.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace jpkwb::gui {

namespace {

// A small calendar sheet for the picker's action.
QIcon CalendarIcon(const QPalette& palette) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(palette.color(QPalette::Text));
    // A 13 by 12 frame, a highlighted band across its top and two rows of three dots for days, in
    // the palette's text and highlight colours.
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, palette.color(QPalette::Highlight));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.fillRect(3 + col * 4, 8 + row * 3, 2, 2, palette.color(QPalette::Text));
    return QIcon(pixmap);
}

} // namespace

QLabel* buddyLabel(const QString& text, QWidget* input, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(input);
    // Ampersands are removed so the accessible name carries no mnemonic marker: "&Nazwa" becomes
    // "Nazwa".
    input->setAccessibleName(QString(text).remove(u'&'));
    return label;
}

void watchEntries(QLineEdit* edit, std::function<bool()> showingValue, std::function<void()> finished) {
    struct State {
        bool pending = false; // the text changed since the last entry ended
        bool typed = false;   // the change now being told came from the keyboard (or a paste)
    };
    // Held by a shared pointer, so the state lives as long as any connection that captures it.
    auto state = std::make_shared<State>();
    auto finish = [state, finished = std::move(finished)] {
        // Nothing pending means no change since the last end, so leaving an untouched input calls
        // nothing, and a queued finish after editingFinished has already run does nothing.
        if (!state->pending)
            return;
        state->pending = false;
        finished();
    };
    // textEdited comes just before the textChanged of the same change.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [state] { state->typed = true; });
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, state, showingValue, finish] {
        // Cleared on every change, so a flag left by one edit cannot mark a later programmatic
        // change as typed.
        const bool typed = std::exchange(state->typed, false);
        // A change made while the value is shown leaves pending as it was.
        if (showingValue && showingValue())
            return;
        state->pending = true;
        // Typing ends when the input is left; a text put in whole while the user is elsewhere is an
        // entry of its own.
        if (!typed && !edit->hasFocus())
            QMetaObject::invokeMethod(edit, finish, Qt::QueuedConnection);
    });
    QObject::connect(edit, &QLineEdit::editingFinished, edit, finish);
}

// ---- DateInput ---------------------------------------------------------------------------------

DateInput::DateInput(QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(QStringLiteral("dd.mm.rrrr"));
    setMaxLength(10);
    QAction* picker = addAction(CalendarIcon(palette()), QLineEdit::TrailingPosition);
    picker->setText(QStringLiteral("Wybierz datę"));
    picker->setToolTip(QStringLiteral("Wybierz datę z kalendarza (Alt+↓ lub F4)"));
    setAccessibleDescription(QStringLiteral("dd.mm.rrrr; kalendarz: Alt+strzałka w dół lub F4"));
    connect(picker, &QAction::triggered, this, &DateInput::pick);
    // Connected before watchEntries, so takeText has already updated the date when the entry
    // watcher sees the same change.
    connect(this, &QLineEdit::textChanged, this, &DateInput::takeText);
    watchEntries(
        this, [this] { return m_showing; }, [this] { finishEntry(); });
}

void DateInput::keyPressEvent(QKeyEvent* event) {
    // The picker from the keyboard, as a drop-down opens: Alt+Down or F4.
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
    const bool f4 = event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier;
    // When the input is disabled or read-only, these keys go on to the line edit.
    if ((altDown || f4) && isEnabled() && !isReadOnly()) {
        pick();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

std::optional<DateValue> DateInput::readDate(const QString& typed) {
    const QString text = typed.trimmed();
    // An empty text is a valid value, no date, and not a failure.
    if (text.isEmpty())
        return kNoDate;
    DateValue iso = kNoDate;
    // The text is tried first with TextToDateValue, then with the day-first layouts; a
    // single-digit day or month matches only the layouts without leading zeros.
    if (TextToDateValue(text, iso))
        return iso;
    for (const char* layout : {"dd.MM.yyyy", "d.M.yyyy", "dd-MM-yyyy", "d-M-yyyy"}) {
        const QDate date = QDate::fromString(text, QLatin1String(layout));
        // Years outside 1 to 9999 are refused even when QDate accepts them.
        if (date.isValid() && date.year() >= 1 && date.year() <= 9999)
            return QDateToDateValue(date);
    }
    return std::nullopt;
}

QString DateInput::dateText(DateValue date) {
    if (date == kNoDate)
        return QString();
    const QDate d = DateValueToQDate(date);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

DateValue DateInput::date() const {
    return m_date;
}

void DateInput::setDate(DateValue date) {
    m_date = date;
    const QString text = dateText(date);
    // With the same text nothing is written, so no textChanged is sent at all.
    if (this->text() == text)
        return;
    // The flag makes takeText and the entry watcher ignore this change.
    m_showing = true;
    setText(text);
    m_showing = false;
}

void DateInput::takeText(const QString& text) {
    if (m_showing)
        return;
    const std::optional<DateValue> read = readDate(text);
    // An unreadable text, or one that reads as the current date, sends nothing; m_date keeps its
    // value until a readable text comes.
    if (!read || *read == m_date)
        return;
    m_date = *read;
    Q_EMIT dateChanged(*read);
}

void DateInput::finishEntry() {
    // A form that checks its inputs when it is saved takes the text as it stands.
    if (m_keepInvalidText)
        return;
    const QString typed = text();
    if (const std::optional<DateValue> read = readDate(typed)) {
        setDate(*read); // the date in its form
        return;
    }
    setDate(m_date); // the entry is accepted: the input keeps the date it had
    Q_EMIT invalidDate(typed);
}

void DateInput::pick() {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlg_Kalendarz"));
    dialog.setWindowTitle(m_pickerTitle.isEmpty() ? window()->windowTitle() : m_pickerTitle);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setGridVisible(true);
    calendar->setAccessibleName(QStringLiteral("Kalendarz"));
    calendar->setFirstDayOfWeek(Qt::Monday);
    const QDate current = DateValueToQDate(m_date);
    // With no date, or one that gives no valid QDate, the calendar keeps its default selection.
    if (m_date != kNoDate && current.isValid())
        calendar->setSelectedDate(current);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    QPushButton* none = buttons->addButton(QStringLiteral("Bez daty"), QDialogButtonBox::ResetRole);
    bool clear = false;
    // "Bez daty" accepts the dialog with a flag set, so the accepted path below clears the date
    // instead of reading the calendar.
    connect(none, &QPushButton::clicked, &dialog, [&] {
        clear = true;
        dialog.accept();
    });
    // Enter or a double click on a day accepts at once.
    connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const DateValue chosen = clear ? kNoDate : QDateToDateValue(calendar->selectedDate());
    // Compared before setDate changes m_date; setDate sends no signal itself, so dateChanged is
    // sent here.
    const bool changed = chosen != m_date;
    setDate(chosen);
    if (changed)
        Q_EMIT dateChanged(chosen);
}

// ---- AmountInput -------------------------------------------------------------------------------

AmountInput::AmountInput(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    watchEntries(
        this, [this] { return m_showing; }, [this] { Q_EMIT entryFinished(); });
}

void AmountInput::setAmount(Money amount) {
    // The same text skips setText, so showing the same amount again does not start an entry.
    const QString text = FormatAmount(amount);
    if (this->text() == text)
        return;
    m_showing = true;
    setText(text);
    m_showing = false;
}

// ---- FileNameInput -----------------------------------------------------------------------------

FileNameInput::FileNameInput(Presenter& presenter, Mode mode, FileRequest request, QWidget* parent)
    : QWidget(parent), m_presenter(presenter), m_mode(mode), m_request(std::move(request)) {
    m_edit = new QLineEdit(this);
    m_browse = new QToolButton(this);
    m_browse->setText(QStringLiteral("…"));
    m_browse->setToolTip(m_request.title.isEmpty() ? QStringLiteral("Wybierz plik") : m_request.title);
    m_browse->setAccessibleName(QStringLiteral("Wybierz plik"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_browse);
    setFocusProxy(m_edit);
    connect(m_browse, &QToolButton::clicked, this, [this] {
        // A copy of the request takes the current text as its start name; m_request itself stays
        // as it was.
        FileRequest request = m_request;
        request.startName = m_edit->text();
        const QString chosen = m_mode == Mode::Open ? m_presenter.openFileName(window(), request)
                                                    : m_presenter.saveFileName(window(), request);
        // An empty name, as from a cancelled dialog, changes nothing.
        if (chosen.isEmpty())
            return;
        // The text is set before fileChosen, so a receiver reads the new name from the edit.
        m_edit->setText(chosen);
        Q_EMIT fileChosen(chosen);
    });
}

} // namespace jpkwb::gui
