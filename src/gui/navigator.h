#pragma once
// The navigator over the statement rows: the ten buttons first, prior, next, last, insert, delete,
// edit, post, cancel and refresh. It only tells which was pressed; whoever owns it moves and edits
// the rows and says which buttons apply.
#include <QWidget>

#include <array>

class QToolButton;

namespace jpkwb::gui {

class Navigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, kButtonCount };

    explicit Navigator(QWidget* parent = nullptr);

    QToolButton* button(Button which) const { return m_buttons[which]; }
    // Which buttons apply: moving needs rows (and a place to move to), post and cancel need an
    // edit under way, which keeps the others off.
    void setState(int rowCount, int currentRow, bool editing);

Q_SIGNALS:
    void pressed(jpkwb::gui::Navigator::Button which);

private:
    std::array<QToolButton*, kButtonCount> m_buttons{};
};

} // namespace jpkwb::gui
