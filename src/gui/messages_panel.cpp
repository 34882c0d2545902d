/*
 * Keeps each message as a row of five items in a QStandardItemModel, seen through a
 * QSortFilterProxyModel that the kind combo box drives, and shown in a QTreeView. add inserts each
 * row at m_runRows, so the current run's rows lead in the order they arrive, and trims the oldest
 * rows from the end beyond kMaxRows; beginRun moves that insertion point back to the top. The kind
 * is stored as an int under a user role on the kind column and the statement row under another
 * role on the time column. shownRowText, statementRowOf, copyRows and choose all read through the
 * proxy, so their row numbers are shown rows, not model rows.
 */
#include "messages_panel.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTime>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace jpkwb::gui {

namespace {

// The proxy filters on this role, so it compares the kind's enum value as an int and never the
// translated caption shown in the cell.
constexpr int kKindRole = Qt::UserRole + 1;
// Kept on the time column's item; toInt on a missing value gives 0, which statementRowOf and
// choose treat as no statement row.
constexpr int kStatementRowRole = Qt::UserRole + 2;

// A combo box entry: its caption, and the kind it shows or nullopt for every kind.
struct FilterEntry {
    const char* caption;
    std::optional<PanelMessage::Kind> kind;
};

// The combo box is filled from this table in order, so combo index i means kFilterEntries[i]; the
// currentIndexChanged lambda and the sync loop in showOnly both rely on that.
const FilterEntry kFilterEntries[] = {
    {"Wszystkie", std::nullopt},
    {"Informacje", PanelMessage::Kind::Info},
    {"Ostrzeżenia", PanelMessage::Kind::Warning},
    {"Utraty danych", PanelMessage::Kind::Loss},
    {"Błędy", PanelMessage::Kind::Error},
    {"Uwagi kontroli", PanelMessage::Kind::Finding},
};

// A message's text on one line: its line breaks become spaces.
QString OneLine(QString text) {
    // The pair is replaced before the lone characters so that one "\r\n" becomes one space:
    // "a\r\nb" gives "a b", not "a  b".
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

// Returns the lower-case kind name used in the kind column and in the screen reader description;
// the empty string after the switch is reached for no enumerator.
QString MessagesPanel::kindName(PanelMessage::Kind kind) {
    switch (kind) {
    case PanelMessage::Kind::Info:
        return QStringLiteral("informacja");
    case PanelMessage::Kind::Warning:
        return QStringLiteral("ostrzeżenie");
    case PanelMessage::Kind::Loss:
        return QStringLiteral("utrata danych");
    case PanelMessage::Kind::Error:
        return QStringLiteral("błąd");
    case PanelMessage::Kind::Finding:
        return QStringLiteral("uwaga kontroli");
    }
    return QString();
}

MessagesPanel::MessagesPanel(QWidget* parent)
    : QDockWidget(QStringLiteral("Komunikaty"), parent), m_model(new QStandardItemModel(0, kColumnCount, this)),
      m_shown(new QSortFilterProxyModel(this)) {
    setObjectName(QStringLiteral("dw_Komunikaty"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Czas"), QStringLiteral("Rodzaj"), QStringLiteral("Plik"),
                                        QStringLiteral("Wiersz"), QStringLiteral("Treść")});
    m_shown->setSourceModel(m_model);
    // With the role below, the proxy matches the kind column's stored int against the regular
    // expression that showOnly sets.
    m_shown->setFilterKeyColumn(KindColumn);
    m_shown->setFilterRole(kKindRole);

    auto* body = new QWidget(this);
    auto* filterLabel = new QLabel(QStringLiteral("&Rodzaj:"), body);
    m_filter = new QComboBox(body);
    m_filter->setObjectName(QStringLiteral("cb_RodzajKomunikatu"));
    for (const FilterEntry& entry : kFilterEntries)
        m_filter->addItem(QString::fromUtf8(entry.caption));
    filterLabel->setBuddy(m_filter);
    m_filter->setAccessibleName(QStringLiteral("Rodzaj komunikatów"));
    // Index -1, which a combo box reports when it has no current item, shows every row, like the
    // first entry.
    connect(m_filter, &QComboBox::currentIndexChanged, this,
            [this](int index) { showOnly(index >= 0 ? kFilterEntries[index].kind : std::nullopt); });
    m_heading = new QLabel(body);
    m_heading->setObjectName(QStringLiteral("Label_Komunikaty"));
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_heading->setAccessibleName(QStringLiteral("Komunikaty"));
    auto* copy = new QPushButton(QStringLiteral("&Kopiuj"), body);
    copy->setObjectName(QStringLiteral("bt_KopiujKomunikaty"));
    copy->setToolTip(QStringLiteral("Kopiuj zaznaczone komunikaty (wszystkie, gdy nic nie zaznaczono) do schowka"));
    connect(copy, &QPushButton::clicked, this, &MessagesPanel::copyRows);
    auto* erase = new QPushButton(QStringLiteral("&Wyczyść"), body);
    erase->setObjectName(QStringLiteral("bt_WyczyscKomunikaty"));
    connect(erase, &QPushButton::clicked, this, &MessagesPanel::clear);

    m_view = new QTreeView(body);
    m_view->setObjectName(QStringLiteral("lv_Komunikaty"));
    m_view->setAccessibleName(QStringLiteral("Lista komunikatów"));
    m_view->setModel(m_shown);
    // Flat, read-only, one selectable row per message; extended selection lets copyRows take
    // several rows.
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->header()->setStretchLastSection(true);
    m_view->setColumnWidth(TimeColumn, 70);
    m_view->setColumnWidth(KindColumn, 110);
    m_view->setColumnWidth(FileColumn, 140);
    m_view->setColumnWidth(LineColumn, 60);
    // activated comes from a double click or Enter, as the platform style decides; choose then
    // emits the statement row.
    connect(m_view, &QTreeView::activated, this, &MessagesPanel::choose);
    // Ctrl+C and the context menu copy, as in any list.
    auto* copyAction = new QAction(QStringLiteral("Kopiuj"), m_view);
    copyAction->setShortcut(QKeySequence::Copy);
    // Ctrl+C acts only while the list has the focus, so it does not take copying away from the
    // window's other widgets.
    copyAction->setShortcutContext(Qt::WidgetShortcut);
    connect(copyAction, &QAction::triggered, this, &MessagesPanel::copyRows);
    m_view->addAction(copyAction);
    // The view's own actions, here only the copy action, form its context menu.
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* top = new QHBoxLayout;
    top->addWidget(filterLabel);
    top->addWidget(m_filter);
    top->addWidget(m_heading, 1);
    top->addWidget(copy);
    top->addWidget(erase);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    setWidget(body);
    // Room for a few rows; the tabs keep the rest, also at the window's smallest.
    m_view->setMinimumHeight(m_view->fontMetrics().height() * 4);
    body->setMinimumHeight(0);
}

void MessagesPanel::beginRun() {
    // Earlier rows stay; only the insertion point goes back to the top, so the next run's rows go
    // above them.
    m_runRows = 0;
}

void MessagesPanel::add(const PanelMessage& message) {
    QList<QStandardItem*> items;
    for (int column = 0; column < kColumnCount; ++column)
        items << new QStandardItem;
    // The time is when the panel received the message.
    items[TimeColumn]->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    items[KindColumn]->setText(kindName(message.kind));
    items[KindColumn]->setData(static_cast<int>(message.kind), kKindRole);
    if (!message.file.isEmpty()) {
        // Only the file name fits the narrow column; the tool tip keeps the full path.
        items[FileColumn]->setText(QFileInfo(message.file).fileName());
        items[FileColumn]->setToolTip(message.file);
    }
    if (message.line > 0)
        items[LineColumn]->setText(QString::number(message.line));
    const QString text = OneLine(message.text);
    items[TextColumn]->setText(text);
    // The cell shows one line; the tool tip keeps the original line breaks.
    items[TextColumn]->setToolTip(message.text);
    items[TimeColumn]->setData(message.row, kStatementRowRole);
    // The run's rows lead, in the order told; the runs before follow.
    m_model->insertRow(m_runRows++, items);
    // The oldest rows are at the bottom, so trimming from kMaxRows on drops them: with 20000 rows,
    // an insert makes 20001 and row 20000 is removed.
    if (m_model->rowCount() > kMaxRows)
        m_model->removeRows(kMaxRows, m_model->rowCount() - kMaxRows);
    // Keeps the insertion point no greater than the row count after trimming, so insertRow stays
    // in range when one run adds more than kMaxRows rows.
    m_runRows = qMin(m_runRows, kMaxRows);
    // Shows the dock again even if the user had closed it.
    show();
    // A new row is said by a screen reader, as a live line would be.
    m_view->setAccessibleDescription(kindName(message.kind) + QStringLiteral(": ") + text);
    QAccessibleEvent event(m_view, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void MessagesPanel::announce(const QString& text) {
    // The heading is one line; the tool tip keeps the full text.
    const QString shown = OneLine(text);
    m_heading->setText(shown);
    m_heading->setToolTip(text);
    m_heading->setAccessibleName(QStringLiteral("Komunikaty: ") + shown);
    QAccessibleEvent event(m_heading, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

int MessagesPanel::shownRowCount() const {
    // Counts proxy rows, so rows hidden by the kind filter are left out.
    return m_shown->rowCount();
}

QString MessagesPanel::shownRowText(int row) const {
    QStringList columns;
    for (int column = 0; column < kColumnCount; ++column)
        columns << m_shown->index(row, column).data().toString();
    return columns.join(u'\t');
}

int MessagesPanel::statementRowOf(int row) const {
    return m_shown->index(row, TimeColumn).data(kStatementRowRole).toInt();
}

void MessagesPanel::copyRows() {
    QList<int> rows;
    // Proxy rows of the selected rows, which arrive in the order they were selected.
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
        rows << index.row();
    // Sorting puts the copied lines in the order they appear on screen.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        for (int row = 0; row < m_shown->rowCount(); ++row)
            rows << row;
    QStringList lines;
    for (int row : std::as_const(rows))
        lines << shownRowText(row);
    // Each line, the last included, ends in "\n"; with no shown rows the clipboard is set to an
    // empty string.
    QApplication::clipboard()->setText(lines.join(u'\n') + (lines.isEmpty() ? QString() : QStringLiteral("\n")));
}

void MessagesPanel::showOnly(std::optional<PanelMessage::Kind> kind) {
    // nullopt clears the expression so every row passes; setting the combo to 0 emits
    // currentIndexChanged, which calls here again with nullopt, and the index check ends that
    // second call.
    if (!kind) {
        m_shown->setFilterRegularExpression(QString());
        if (m_filter->currentIndex() > 0)
            m_filter->setCurrentIndex(0);
        return;
    }
    // Anchored so the whole stored int must match; for Kind::Loss, enum value 2, the expression is
    // "^2$".
    m_shown->setFilterRegularExpression(QStringLiteral("^%1$").arg(static_cast<int>(*kind)));
    // Brings the combo box in line when showOnly is called from code; the inequality check stops
    // the re-entry that setCurrentIndex causes through the signal.
    for (int i = 0; i < m_filter->count(); ++i)
        if (kFilterEntries[i].kind == kind && m_filter->currentIndex() != i)
            m_filter->setCurrentIndex(i);
}

void MessagesPanel::clear() {
    // The kind filter stays as it was; the heading is emptied with the rows.
    m_model->removeRows(0, m_model->rowCount());
    m_runRows = 0;
    m_heading->clear();
}

void MessagesPanel::choose(const QModelIndex& shown) {
    // shown.row() is a proxy row, which statementRowOf reads through the proxy; a row naming no
    // statement row (0) emits nothing.
    const int row = statementRowOf(shown.row());
    if (row > 0)
        Q_EMIT statementRowChosen(row);
}

} // namespace jpkwb::gui
