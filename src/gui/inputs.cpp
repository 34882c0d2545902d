#include "inputs.h"

#include "common/number_text.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace jpkwb::gui {

namespace {

// A small calendar sheet for the picker's action.
QIcon CalendarIcon(const QPalette& palette) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(palette.color(QPalette::Text));
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, palette.color(QPalette::Highlight));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.fillRect(3 + col * 4, 8 + row * 3, 2, 2, palette.color(QPalette::Text));
    return QIcon(pixmap);
}

} // namespace

// ---- DateInput ---------------------------------------------------------------------------------

DateInput::DateInput(QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(QStringLiteral("dd.mm.rrrr"));
    setMaxLength(10);
    QAction* picker = addAction(CalendarIcon(palette()), QLineEdit::TrailingPosition);
    picker->setText(QStringLiteral("Wybierz datę"));
    picker->setToolTip(QStringLiteral("Wybierz datę z kalendarza"));
    connect(picker, &QAction::triggered, this, &DateInput::pick);
    connect(this, &QLineEdit::editingFinished, this, &DateInput::finishEntry);
}

std::optional<DateValue> DateInput::readDate(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return kNoDate;
    DateValue iso = kNoDate;
    if (TextToDateValue(text, iso))
        return iso;
    for (const char* layout : {"dd.MM.yyyy", "d.M.yyyy", "dd-MM-yyyy", "d-M-yyyy"}) {
        const QDate date = QDate::fromString(text, QLatin1String(layout));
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
    if (this->text() != text)
        setText(text);
}

void DateInput::finishEntry() {
    if (!isModified())
        return;
    setModified(false);
    const std::optional<DateValue> read = readDate(text());
    if (!read) {
        const QString typed = text();
        if (m_keepInvalidText)
            return;
        setDate(m_date); // the entry is accepted: the input keeps the date it had
        Q_EMIT invalidDate(typed);
        return;
    }
    setDate(*read);
    Q_EMIT dateEdited(*read);
}

void DateInput::pick() {
    QDialog dialog(this);
    dialog.setWindowTitle(m_pickerTitle.isEmpty() ? window()->windowTitle() : m_pickerTitle);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setGridVisible(true);
    calendar->setFirstDayOfWeek(Qt::Monday);
    const QDate current = DateValueToQDate(m_date);
    if (m_date != kNoDate && current.isValid())
        calendar->setSelectedDate(current);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    QPushButton* none = buttons->addButton(QStringLiteral("Bez daty"), QDialogButtonBox::ResetRole);
    bool clear = false;
    connect(none, &QPushButton::clicked, &dialog, [&] {
        clear = true;
        dialog.accept();
    });
    connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const DateValue chosen = clear ? kNoDate : QDateToDateValue(calendar->selectedDate());
    setDate(chosen);
    setModified(false);
    Q_EMIT dateEdited(chosen);
}

// ---- AmountInput -------------------------------------------------------------------------------

AmountInput::AmountInput(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (!isModified())
            return;
        setModified(false);
        Q_EMIT amountTextEdited(text());
    });
}

void AmountInput::setAmount(double amount) {
    const QString text = FormatAmount(amount);
    if (this->text() != text)
        setText(text);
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
        FileRequest request = m_request;
        request.startName = m_edit->text();
        const QString chosen = m_mode == Mode::Open ? m_presenter.openFileName(window(), request)
                                                    : m_presenter.saveFileName(window(), request);
        if (chosen.isEmpty())
            return;
        m_edit->setText(chosen);
        Q_EMIT fileChosen(chosen);
    });
}

} // namespace jpkwb::gui
