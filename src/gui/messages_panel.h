#pragma once
// The messages panel "Komunikaty", docked under the tabs: every note, warning, loss and finding of
// the window's runs as one row (time, kind, file, line, text), the newest run first. The rows can
// be filtered by kind and copied; a row that speaks of a statement row leads there (a double click
// or Enter). New rows and each run's summary are announced to assistive tools.
#include <QDockWidget>

#include <optional>

class QComboBox;
class QLabel;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTreeView;

namespace jpkwb::gui {

struct PanelMessage {
    enum class Kind { Info, Warning, Loss, Error, Finding };
    Kind kind = Kind::Info;
    QString text;
    QString file;
    qsizetype line = 0; // the file's line (from 1); 0 when none
    int row = 0;        // the statement row (from 1) the message speaks of; 0 when none
};

class MessagesPanel : public QDockWidget {
    Q_OBJECT
public:
    // The most rows kept: the oldest go first.
    static constexpr int kMaxRows = 20000;
    enum Column { TimeColumn, KindColumn, FileColumn, LineColumn, TextColumn, kColumnCount };

    explicit MessagesPanel(QWidget* parent = nullptr);

    // A run begins: its rows come above the rows of the runs before, in the order told.
    void beginRun();
    // Adds the message as a row of the current run and shows the panel.
    void add(const PanelMessage& message);
    // Tells assistive tools (and the panel's heading line) how the run went.
    void announce(const QString& text);
    // The rows after the kind filter.
    int shownRowCount() const;
    // A shown row's columns, tab-separated.
    QString shownRowText(int row) const;
    // The statement row (from 1) of a shown row; 0 when it names none.
    int statementRowOf(int row) const;
    // The chosen rows (every shown row when none is chosen) to the clipboard, one line each.
    void copyRows();
    // Shows only the rows of one kind (nothing: every row).
    void showOnly(std::optional<PanelMessage::Kind> kind);
    void clear();

    QTreeView* view() const { return m_view; }
    QComboBox* kindFilter() const { return m_filter; }
    QLabel* heading() const { return m_heading; }

    static QString kindName(PanelMessage::Kind kind);

Q_SIGNALS:
    // A row that names a statement row was chosen (from 1).
    void statementRowChosen(int row);

private:
    void choose(const QModelIndex& shown);

    QStandardItemModel* m_model;
    QSortFilterProxyModel* m_shown;
    QTreeView* m_view;
    QComboBox* m_filter;
    QLabel* m_heading;
    int m_runRows = 0; // rows of the current run so far (they lead the model)
};

} // namespace jpkwb::gui
