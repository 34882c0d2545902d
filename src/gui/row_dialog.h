#pragma once
// The row dialog "Pozycja wyciągu" (TForm_WB): the five inputs of the current statement row, bound
// to the statement model through a QDataWidgetMapper, with a navigator of its own. It follows the
// grid's current row both ways. Typing changes nothing until the navigator's edit or insert starts
// an edit; post takes the inputs into the row (a value that does not convert is refused and the
// edit goes on), cancel drops them. Closing the dialog only hides it.
#include <QDialog>

#include <functional>
#include <optional>

class QDataWidgetMapper;
class QLineEdit;

namespace jpkwb {
class StatementModel;
}

namespace jpkwb::gui {

class DateInput;
class Navigator;
class StatementView;

class RowDialog : public QDialog {
    Q_OBJECT
public:
    // `askDelete` asks the user before a row goes (true: delete it); `refuse` tells the user why a
    // value was refused.
    RowDialog(StatementView& grid, std::function<bool(int row)> askDelete, std::function<void(const QString&)> refuse,
              QWidget* parent = nullptr);

    bool isEditing() const { return m_editing; }
    Navigator* navigator() const { return m_navigator; }
    // Shows the dialog on the grid's current row and brings it to the front.
    void showForCurrentRow();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void follow(int row);
    void press(int button);
    void setEditing(bool editing);
    bool post();
    void cancel();
    void updateNavigator();

    StatementView& m_grid;
    StatementModel& m_model;
    std::function<bool(int)> m_askDelete;
    std::function<void(const QString&)> m_refuse;
    QDataWidgetMapper* m_mapper;
    Navigator* m_navigator;
    DateInput* m_date;
    QList<QLineEdit*> m_inputs;
    QList<int> m_columns; // the column of each input
    bool m_editing = false;
    std::optional<int> m_insertedRow;
};

} // namespace jpkwb::gui
