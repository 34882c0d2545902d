/*
 * Builds one tool button for each entry of kButtons, in the order of the Button enum, and re-emits
 * each click as pressed with that index cast back to Button. setState turns buttons on and off
 * from the row count, the current row and whether an edit is under way. The constructor calls it
 * with no rows and no current row, so only insert and refresh start enabled.
 */
#include "navigator.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace jpkwb::gui {

namespace {

struct ButtonText {
    const char* glyph;
    const char* name; // what a screen reader says and the tool tip shows
    const char* objectName;
};

// Index i here becomes Button i in pressed and in setState, so the order must match the enum.
const ButtonText kButtons[Navigator::kButtonCount] = {
    {"|◀", "Pierwsza pozycja", "nbFirst"}, {"◀", "Poprzednia pozycja", "nbPrior"},
    {"▶", "Następna pozycja", "nbNext"},    {"▶|", "Ostatnia pozycja", "nbLast"},
    {"+", "Wstaw pozycję", "nbInsert"},     {"−", "Usuń pozycję", "nbDelete"},
    {"✎", "Edytuj pozycję", "nbEdit"},      {"✓", "Zatwierdź zmiany", "nbPost"},
    {"✗", "Anuluj zmiany", "nbCancel"},     {"↻", "Odśwież", "nbRefresh"},
};

} // namespace

Navigator::Navigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(kButtons[i].objectName));
        button->setText(QString::fromUtf8(kButtons[i].glyph));
        button->setToolTip(QString::fromUtf8(kButtons[i].name));
        button->setAccessibleName(QString::fromUtf8(kButtons[i].name));
        button->setMinimumWidth(26);
        // TabFocus keeps a mouse click from taking the focus from the field being edited, while
        // Tab still reaches the buttons.
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QToolButton::clicked, this, [this, i] { Q_EMIT pressed(static_cast<Button>(i)); });
        layout->addWidget(button);
        m_buttons[i] = button;
    }
    setState(0, -1, false);
}

void Navigator::setState(int rowCount, int currentRow, bool editing) {
    // setState(5, 4, false): any is true, First and Prior are on as 4 > 0, Next and Last are off
    // as 4 equals 5 − 1.
    const bool any = rowCount > 0 && currentRow >= 0;
    m_buttons[First]->setEnabled(!editing && any && currentRow > 0);
    m_buttons[Prior]->setEnabled(!editing && any && currentRow > 0);
    m_buttons[Next]->setEnabled(!editing && any && currentRow < rowCount - 1);
    m_buttons[Last]->setEnabled(!editing && any && currentRow < rowCount - 1);
    m_buttons[Insert]->setEnabled(!editing);
    m_buttons[Delete]->setEnabled(!editing && any);
    m_buttons[Edit]->setEnabled(!editing && any);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(!editing);
}

} // namespace jpkwb::gui
