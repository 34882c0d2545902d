#include "main_window.h"

#include "app/actions.h"
#include "app/csv_wizard.h"
#include "app/ui_rules.h"
#include "app/workspace.h"
#include "common/error.h"
#include "common/file_io.h"
#include "csv_wizard_dialog.h"
#include "messages_panel.h"
#include "navigator.h"
#include "page_tabs.h"
#include "presenter.h"
#include "report_actions.h"
#include "row_dialog.h"
#include "statement/statement_model.h"
#include "statement_view.h"
#include "validation/schema_resolver.h"
#include "window_ui.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace jpkwb::gui {

namespace {

const char* const kPageCaptions[] = {
    "Naglowek, Podmiot, Bank", "Wyciagi", "Ustawienia importu nagłówka", "Ustawienia importu Wyciągów",
    "ts_XML",                  "Ustawienia pliku importu", "Opis pól:",
};
// The pages hidden when the configuration tabs are to be covered.
const Page kConfigPages[] = {Page::HeaderImport, Page::RowsImport, Page::Schema, Page::ImportFile};

const QString kImportFilter =
    QStringLiteral("Tekstowe pliki importu [TXT,CSV]|*.TXT;*.CSV|Wszystkie pliki [*.*]|*.*");
const QString kJpkOpenFilter = QStringLiteral("Pliki JPK*.XML|*JPK*.XML|Pliki XML|*.XML");

const QString kGridLayoutSection = QStringLiteral("Form_ImportJPKVAT\\TForm_ImportJPKVATgrid_WB");

} // namespace

QString MainWindow::programTitle() {
    return QStringLiteral("jpkwb");
}

MainWindow::MainWindow(Workspace& workspace, Presenter& presenter, const CommandLine& commandLine,
                       const QString& programDir, QWidget* parent)
    : QMainWindow(parent), m_ws(workspace), m_presenter(presenter), m_commandLine(commandLine),
      m_programDir(programDir) {
    setObjectName(QStringLiteral("Form_ImportJPKVAT"));
    setWindowTitle(programTitle());
    setMinimumSize(855, 600);
    m_ui = std::make_unique<WindowUi>(this, presenter, programTitle());

    // The messages of the runs, under the tabs; shown when something is told.
    m_messages = new MessagesPanel(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_messages);
    m_messages->hide();
    m_ui->setMessagesPanel(m_messages);
    connect(m_messages, &MessagesPanel::statementRowChosen, this, [this](int row) {
        showPage(Page::Rows);
        m_grid->setFocus();
        m_grid->goToRow(row - 1);
    });
    createActions();
    createMenusAndToolBar();
    createStatusBar();
    m_pages = new PageTabs(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pageWidgets = {buildHeaderPage(),   buildStatementPage(),  buildHeaderImportPage(), buildRowsImportPage(),
                     buildTemplatePage(), buildImportFilePage(), buildSchemaPage()};
    for (int i = 0; i < kPageCount; ++i) {
        m_pageWidgets[i]->setObjectName(pageNames()[i]);
        m_pages->addPage(m_pageWidgets[i], QString::fromUtf8(kPageCaptions[i]));
    }
    // The template page's tab is hidden until the "xml" switch, or covering the configuration
    // tabs, shows it.
    m_pages->setPageVisible(page(Page::Template), false);
    setCentralWidget(m_pages);

    // The settings file chosen by the "cnf" switch; its name shows on the configuration tab.
    if (m_commandLine.cnf)
        m_cnfLabel->setText(QStringLiteral("wywołano konfigurację -cnf:") + *m_commandLine.cnf);
    const SettingsLocation location = locateSettingsFile(settingsFileName(m_commandLine.cnf), m_programDir);
    m_settingsWritePath = location.writePath;
    try {
        m_store.load(location.readPath);
    } catch (const Error& e) {
        // An unreadable settings file is told; the program starts with its initial values.
        QTimer::singleShot(0, this, [this, message = e.message()] { m_ui->error(message); });
    }
    updateStatusText();
    // What of the settings file cannot be used is told once the window shows; those settings keep
    // their initial values.
    QStringList settingsProblems;
    prepareWorkspace(m_ws, m_store, &settingsProblems);
    if (!settingsProblems.isEmpty())
        QTimer::singleShot(0, this, [this, text = settingsProblems.join(u'\r')] { m_ui->warn(text); });
    restoreWindowSettings();
    m_hideConfigTabs = m_ws.settings().isChecked(Setting::HideConfigTabs);
    if (const std::optional<Page> active = pageByName(m_ws.settings().text(Setting::ActivePage)))
        m_pages->setCurrentWidget(page(*active));
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (QWidget* shown = m_pages->widget(index))
            m_ws.settings().setText(Setting::ActivePage, shown->objectName());
    });
    m_schemaMemo->setPlainText(QStringLiteral("Wczytaj dane z pliku: %1")
                                   .arg(QDir(m_programDir).filePath(QString::fromLatin1(kJpkWbSchemaFileName))));
    applyTabRules();
    updateImportRules();
    connect(&m_ws.settings(), &Settings::changed, this, &MainWindow::updateImportRules);
    connect(&m_ws, &Workspace::busyChanged, this, &MainWindow::setBusy);
    // While the client program runs the window stays usable; only its own action waits.
    connect(&m_ws, &Workspace::clientAppRunningChanged, this, [this] { updateImportRules(); });
    connect(m_ui.get(), &WindowUi::workFinished, this, [this] {
        if (m_closeWhenIdle && !m_ws.isBusy() && !m_ws.isClientAppRunning())
            QTimer::singleShot(0, this, &QWidget::close);
    });

    m_rowDialog = new RowDialog(
        *m_grid, [this](int row) { return askDeleteRow(row); }, [this](const QString& why) { m_ui->error(why); },
        this);
    if (!m_placementRestored)
        placeAtFirstStart();
}

MainWindow::~MainWindow() = default;

// ---- actions, menus, tool bar ----------------------------------------------------------------------

void MainWindow::createActions() {
    struct Definition {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
        void (MainWindow::*run)();
    };
    const Definition definitions[] = {
        {"act_LoadFromJPK", "Załaduj dane z pliku JPK_XML", QKeySequence(Qt::CTRL | Qt::Key_R), &MainWindow::loadFromJpk},
        {"act_Generuj_JPK", "Generuj JPK", QKeySequence(Qt::Key_F7), &MainWindow::generate},
        {"Act_Koniec", "Zakończ pracę", QKeySequence(Qt::CTRL | Qt::Key_F10), nullptr},
        {"act_Importuj", "Importuj Dane", QKeySequence(Qt::Key_F5), &MainWindow::importCommonFile},
        {"act_KreatorCsv", "Kreator importu CSV…", QKeySequence(), &MainWindow::runCsvWizard},
        {"Act_ImportNaglowek", "Importuj Naglowek", QKeySequence(), &MainWindow::importHeaderFile},
        {"Act_ImportujWB", "Importuj Wyciągi", QKeySequence(), &MainWindow::importRowsFile},
        {"act_About", "o Programie", QKeySequence(), &MainWindow::showAbout},
        {"act_ImportujZAplikacji", "Importuj z aplikacji", QKeySequence(), &MainWindow::importThroughApplication},
        {"act_Erase_WB", "Usuń wszystkie pozycje wyciągów", QKeySequence(), &MainWindow::eraseRows},
        {"act_SprawdzPlikJPK", "Weryfikuj gotowy JPK-VAT(2).XML", QKeySequence(), &MainWindow::verifyFile},
        {"act_SumaWgPola", "Suma wg kolumny.", QKeySequence(), &MainWindow::sumColumn},
        {"act_EditWB", "Dekret wyciągu", QKeySequence(), nullptr},
        {"act_KontrolaZgodnosci", "Kontrola zgodności", QKeySequence(Qt::Key_F8), &MainWindow::checkContent},
        {"act_ImportujWyciagBankowy", "Importuj wyciąg bankowy (MT940, camt.053)", QKeySequence(),
         &MainWindow::importBankStatement},
    };
    for (const Definition& d : definitions) {
        auto* action = new QAction(QString::fromUtf8(d.caption), this);
        action->setObjectName(QLatin1String(d.name));
        action->setShortcut(d.shortcut);
        // Each action is one run: its notes go to the messages panel, and it tells in one box at most.
        if (d.run)
            connect(action, &QAction::triggered, this, [this, run = d.run] {
                WindowUi::RunScope scope(*m_ui);
                (this->*run)();
            });
        m_actions.insert(QLatin1String(d.name), action);
    }
    connect(action(QStringLiteral("Act_Koniec")), &QAction::triggered, this, &QWidget::close);
    connect(action(QStringLiteral("act_EditWB")), &QAction::triggered, this,
            [this] { m_rowDialog->showForCurrentRow(); });
    action(QStringLiteral("act_ImportujZAplikacji"))->setVisible(false);
}

void MainWindow::createMenusAndToolBar() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Plik"));
    file->setObjectName(QStringLiteral("mm_Plik"));
    for (const char* name : {"act_Importuj", "act_KreatorCsv", "Act_ImportNaglowek", "Act_ImportujWB",
                             "act_ImportujWyciagBankowy", "act_LoadFromJPK", "act_SprawdzPlikJPK"})
        file->addAction(action(QLatin1String(name)));
    file->addSeparator();
    file->addAction(action(QStringLiteral("act_Generuj_JPK")));
    file->addAction(action(QStringLiteral("act_KontrolaZgodnosci")));
    file->addSeparator();
    new ReportActions(*this, file);
    file->addSeparator();
    file->addAction(action(QStringLiteral("Act_Koniec")));
    QMenu* program = menuBar()->addMenu(QStringLiteral("P&rogram"));
    program->setObjectName(QStringLiteral("mm_Program"));
    program->addAction(action(QStringLiteral("act_About")));
    // An entry of its own, so that its place on the screen is its own and not that of the one in
    // "Plik"; the shortcut stays with that one (the same key on two actions would be ambiguous).
    auto* programEnd = new QAction(action(QStringLiteral("Act_Koniec"))->text(), program);
    programEnd->setObjectName(QStringLiteral("Act_KoniecProgram"));
    connect(programEnd, &QAction::triggered, this, &QWidget::close);
    program->addAction(programEnd);
    program->addSeparator();
    QAction* panelShown = m_messages->toggleViewAction();
    panelShown->setObjectName(QStringLiteral("act_Komunikaty"));
    panelShown->setText(QStringLiteral("Panel Komunikaty"));
    program->addAction(panelShown);

    QToolBar* tools = addToolBar(QStringLiteral("Narzędzia"));
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addAction(action(QStringLiteral("act_Importuj")));
    tools->addAction(action(QStringLiteral("act_KreatorCsv")));
    tools->addSeparator();
    tools->addAction(action(QStringLiteral("Act_ImportNaglowek")));
    tools->addAction(action(QStringLiteral("Act_ImportujWB")));
    tools->addAction(action(QStringLiteral("act_ImportujWyciagBankowy")));
    tools->addSeparator();
    tools->addAction(action(QStringLiteral("act_Generuj_JPK")));
    tools->addAction(action(QStringLiteral("act_KontrolaZgodnosci")));
    tools->addSeparator();
    // The bank file's tool bar button says it shorter, so that the tool bar fits the window at its
    // smallest; its tool tip, its accessible name and the menu keep the whole caption.
    QAction* bankFile = action(QStringLiteral("act_ImportujWyciagBankowy"));
    bankFile->setIconText(QStringLiteral("Wyciąg bankowy"));
    bankFile->setToolTip(bankFile->text());
    if (QWidget* bankButton = tools->widgetForAction(bankFile))
        bankButton->setAccessibleName(bankFile->text());
    // The gauge as the tool bar has always shown it; the status bar shows the work too, with its
    // stop button, where they never overflow.
    m_gauge = new QProgressBar(tools);
    m_gauge->setObjectName(QStringLiteral("Gauge_JPK"));
    m_gauge->setAccessibleName(QStringLiteral("Postęp"));
    m_gauge->setMaximumWidth(200);
    m_gauge->setTextVisible(false);
    m_gauge->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: lime; }"));
    m_gauge->setEnabled(false);
    m_toolBarGaugeShown = tools->addWidget(m_gauge);
}

void MainWindow::createStatusBar() {
    m_statusText = new QLabel(this);
    m_statusText->setObjectName(QStringLiteral("StatusBar"));
    m_statusText->setAccessibleDescription(QStringLiteral("Stan"));
    statusBar()->addWidget(m_statusText, 1);

    // The running work on the right: its name, its gauge and "Przerwij" (also Esc).
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("pn_Praca"));
    auto* what = new QLabel(area);
    what->setObjectName(QStringLiteral("Label_Praca"));
    auto* gauge = new QProgressBar(area);
    gauge->setObjectName(QStringLiteral("pb_Postep"));
    gauge->setAccessibleName(QStringLiteral("Postęp"));
    gauge->setFixedWidth(160);
    gauge->setMaximumHeight(what->sizeHint().height() + 4);
    gauge->setTextVisible(false);
    auto* stop = new QToolButton(area);
    stop->setObjectName(QStringLiteral("bt_Przerwij"));
    stop->setText(QStringLiteral("Przerwij"));
    stop->setToolTip(QStringLiteral("Przerwij bieżącą operację (Esc)"));
    stop->setShortcut(QKeySequence(Qt::Key_Escape));
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(what);
    layout->addWidget(gauge);
    layout->addWidget(stop);
    statusBar()->addPermanentWidget(area);
    m_ui->setProgressWidgets({m_gauge, m_toolBarGaugeShown, area, what, gauge, stop});
    connect(m_ui.get(), &WindowUi::outcomeChanged, this, &MainWindow::updateStatusText);
}

QPushButton* MainWindow::actionButton(QAction* action, const char* objectName, QWidget* parent) {
    auto* button = new QPushButton(action->text(), parent);
    button->setObjectName(QLatin1String(objectName));
    button->setEnabled(action->isEnabled());
    button->setVisible(action->isVisible());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button, [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
    });
    return button;
}

// ---- start and end -------------------------------------------------------------------------------

void MainWindow::updateStatusText() {
    // The configuration's name, then how the last long work ended.
    const bool named = m_commandLine.cnf && !m_commandLine.cnf->isEmpty();
    const QString prefix = named ? QStringLiteral("Zadana konfiguracja [%1] | ").arg(*m_commandLine.cnf) : QString();
    const QString text = prefix + m_ui->outcome();
    m_statusText->setText(text);
    // A screen reader reads what is shown, and hears when it changes.
    if (m_statusText->accessibleName() != text) {
        m_statusText->setAccessibleName(text);
        QAccessibleEvent changed(m_statusText, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    action(QStringLiteral("act_About"))->setText(QStringLiteral("o Programie"));
}

void MainWindow::restoreWindowSettings() {
    const IniFile& ini = m_store.ini();
    const QString section = settingsSection();
    const QStringList pos = ini.value(section, QStringLiteral("NormPos")).split(u',');
    if (pos.size() == 4) {
        bool ok[4] = {};
        const int left = pos[0].trimmed().toInt(&ok[0]);
        const int top = pos[1].trimmed().toInt(&ok[1]);
        const int right = pos[2].trimmed().toInt(&ok[2]);
        const int bottom = pos[3].trimmed().toInt(&ok[3]);
        if (ok[0] && ok[1] && ok[2] && ok[3] && right > left && bottom > top) {
            const QRect stored(left, top, qMax(right - left, minimumWidth()), qMax(bottom - top, minimumHeight()));
            QScreen* on = QGuiApplication::screenAt(stored.center());
            if (!on)
                on = screen() ? screen() : QGuiApplication::primaryScreen();
            setGeometry(fitToScreen(stored, on->availableGeometry(), minimumSize()));
            m_placementRestored = true;
        }
    }
    // The grid's columns: "position,width" under the grid's name and the column's field name.
    QHeaderView* header = m_grid->horizontalHeader();
    for (int column = 0; column < kStatementColumnCount; ++column) {
        const QString key = QStringLiteral("grid_WB.") + columnInfo(column).name;
        const QStringList value = ini.value(kGridLayoutSection, key).split(u',');
        if (value.size() != 2)
            continue;
        bool positionOk = false, widthOk = false;
        const int position = value[0].trimmed().toInt(&positionOk);
        const int width = value[1].trimmed().toInt(&widthOk);
        if (widthOk && width > 0 && width < 10000)
            m_grid->setColumnWidth(column, width);
        if (positionOk && position >= 0 && position < kStatementColumnCount)
            header->moveSection(header->visualIndex(column), position);
    }
}

QRect MainWindow::fitToScreen(const QRect& wanted, const QRect& available, const QSize& minimum) {
    // The window manager's frame and title take some of the screen too.
    const QRect room = available.adjusted(kFrame.width() / 2, kFrame.height() - kFrame.width() / 2, -kFrame.width() / 2,
                                          -kFrame.width() / 2);
    QRect fitted(wanted.topLeft(), wanted.size().boundedTo(room.size()).expandedTo(minimum));
    // Moved in from the right and bottom first, so that the left and top edges win.
    if (fitted.right() > room.right())
        fitted.moveRight(room.right());
    if (fitted.bottom() > room.bottom())
        fitted.moveBottom(room.bottom());
    if (fitted.left() < room.left())
        fitted.moveLeft(room.left());
    if (fitted.top() < room.top())
        fitted.moveTop(room.top());
    return fitted;
}

QSize MainWindow::firstStartSize() const {
    const QRect available = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // The window manager's frame and title take some of the screen too.
    const QSize room = available.size() - kFrame;
    QSize size = sizeHint().expandedTo(minimumSize());
    // Height beyond the content's is room for rows of the statement grid.
    size.setHeight(qMax(size.height(), room.height() * 3 / 4));
    return size.boundedTo(room).expandedTo(minimumSize());
}

void MainWindow::placeAtFirstStart() {
    const QRect available = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    resize(firstStartSize());
    move(available.center() - rect().center());
}

void MainWindow::saveWindowSettings() {
    IniFile& ini = m_store.ini();
    const QString section = settingsSection();
    const QRect normal = normalGeometry();
    ini.setValue(section, QStringLiteral("Flags"), QStringLiteral("0"));
    ini.setValue(section, QStringLiteral("PixelsPerInch"), QString::number(logicalDpiY()));
    ini.setValue(section, QStringLiteral("MinMaxPos"), QStringLiteral("-1,-1,-1,-1"));
    ini.setValue(section, QStringLiteral("NormPos"), QStringLiteral("%1,%2,%3,%4")
                                                         .arg(normal.left())
                                                         .arg(normal.top())
                                                         .arg(normal.left() + normal.width())
                                                         .arg(normal.top() + normal.height()));
    // The grid layout section is emptied before each save.
    ini.removeSection(kGridLayoutSection);
    QHeaderView* header = m_grid->horizontalHeader();
    for (int column = 0; column < kStatementColumnCount; ++column)
        ini.setValue(kGridLayoutSection, QStringLiteral("grid_WB.") + columnInfo(column).name,
                     QStringLiteral("%1,%2").arg(header->visualIndex(column)).arg(header->sectionSize(column)));
}

void MainWindow::applyTabRules() {
    // Covering the configuration tabs takes the state the settings had at start, so that ticking
    // the box takes effect from the next start; a covered tab is never shown again in this run.
    if (m_hideConfigTabs && !m_commandLine.keepConfigTabs) {
        for (Page covered : kConfigPages)
            m_pages->setPageVisible(page(covered), false);
        m_pages->setPageVisible(page(Page::Template), true);
    } else if (m_commandLine.showTemplateTab) {
        m_pages->setPageVisible(page(Page::Template), true);
    }
}

void MainWindow::showPage(Page shown) {
    m_pages->setPageVisible(page(shown), true);
    m_pages->setCurrentWidget(page(shown));
}

QWidget* MainWindow::input(const InputTarget& target) const {
    if (const Setting* setting = std::get_if<Setting>(&target))
        return m_settingInputs[static_cast<size_t>(*setting)];
    return m_headerInputs[static_cast<size_t>(std::get<HeaderItem>(target))];
}

bool MainWindow::event(QEvent* event) {
    // Every time the window becomes active again only the tab rules run; what the user typed stays.
    if (event->type() == QEvent::WindowActivate)
        applyTabRules();
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_ui->isWorking() || m_ws.isBusy() || m_ws.isClientAppRunning()) {
        // Running work is stopped first (a wait for the client program ends, and its exchange
        // file is still imported); the window closes when it has ended.
        m_closeWhenIdle = true;
        m_ui->requestCancel();
        event->ignore();
        return;
    }
    // A pending edit in a field goes in before the settings are written.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    m_grid->postEdit();
    saveWindowSettings();
    m_store.saveSettings(m_ws);
    try {
        // The user's configuration folder may not exist yet at the first close.
        QDir().mkpath(QFileInfo(m_settingsWritePath).absolutePath());
        m_store.writeFile(m_settingsWritePath);
    } catch (const Error& e) {
        m_ui->error(e.message());
    }
    m_rowDialog->hide();
    event->accept();
}

// ---- following the workspace ---------------------------------------------------------------------

void MainWindow::updateImportRules() {
    const Settings& settings = m_ws.settings();
    const ImportUiState state = importUiRules(settings, m_ws.isBusy());
    action(QStringLiteral("act_Importuj"))->setEnabled(state.importCommonFile);
    action(QStringLiteral("Act_ImportNaglowek"))->setEnabled(state.importHeaderFile && !m_ws.isBusy());
    action(QStringLiteral("Act_ImportujWB"))->setEnabled(state.importRowsFile && !m_ws.isBusy());
    QAction* throughApp = action(QStringLiteral("act_ImportujZAplikacji"));
    throughApp->setVisible(state.importThroughAppVisible);
    throughApp->setEnabled(!m_ws.isBusy() && !m_ws.isClientAppRunning());
    const std::pair<Setting, bool> enabled[] = {
        {Setting::HeaderStartMarker, state.headerStartMarker},
        {Setting::HeaderEndMarker, state.headerEndMarker},
        {Setting::HeaderSkipFirstLine, state.headerSkipFirstLine},
        {Setting::RowsStartMarker, state.rowsStartMarker},
        {Setting::RowsEndMarker, state.rowsEndMarker},
        {Setting::Discriminator, state.discriminator},
    };
    for (const auto& [setting, on] : enabled)
        if (QWidget* widget = input(setting))
            widget->setEnabled(on);
    if (m_clientAppGroup)
        m_clientAppGroup->setVisible(state.clientAppGroupVisible);
}

void MainWindow::updateRowCount() {
    m_rowCountLabel->setText(QStringLiteral("Pozycji : %1").arg(m_ws.statementRows().rowCount()));
}

void MainWindow::setBusy(bool busy) {
    // While long work runs, nothing that uses the rows, the header or the files can start. The
    // keyboard's place is kept for when it has ended.
    if (busy)
        m_focusBeforeWork = QApplication::focusWidget();
    for (QAction* a : std::as_const(m_actions))
        if (a->objectName() != QLatin1String("act_About"))
            a->setEnabled(!busy);
    m_pages->setEnabled(!busy);
    m_rowDialog->setEnabled(!busy);
    if (!busy && m_focusBeforeWork && m_focusBeforeWork->isVisible() && m_focusBeforeWork->isEnabled())
        m_focusBeforeWork->setFocus();
    if (!busy) {
        updateImportRules();
        if (m_closeWhenIdle)
            QTimer::singleShot(0, this, &QWidget::close);
    }
}

// ---- the actions ---------------------------------------------------------------------------------

void MainWindow::importCommonFile() {
    const QString file = m_presenter.openFileName(
        this, {QStringLiteral("Wskaż plik z danymi do importu ..."), kImportFilter, QString(), QString()});
    if (!file.isEmpty())
        jpkwb::importCommonFile(m_ws, *m_ui, file);
}

void MainWindow::runCsvWizard() {
    const QString file = m_presenter.openFileName(
        this, {QStringLiteral("Wskaż plik CSV dla kreatora importu"), kImportFilter, QString(), QString()});
    if (file.isEmpty())
        return;
    CsvLayout layout;
    try {
        layout = detectCsvLayout(ReadWholeFile(file));
    } catch (const Error& e) {
        m_ui->error(QStringLiteral("Kreator importu CSV: %1").arg(e.message()));
        return;
    }
    auto* dialog = new CsvWizardDialog(this, m_presenter, layout, file);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // "Importuj": the layout becomes the program's import settings, and the file is imported with them.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const CsvLayout chosen = dialog->layout();
        const QString fileName = dialog->fileName();
        applyCsvLayout(m_ws, chosen);
        if (chosen.startLine >= 0)
            jpkwb::importCommonFile(m_ws, *m_ui, fileName);
        else
            jpkwb::importRowsFile(m_ws, *m_ui, fileName);
    });
    dialog->open();
}

void MainWindow::importHeaderFile() {
    const QString file = m_presenter.openFileName(
        this, {QStringLiteral("Wskaż plik z danymi do importu NAGŁÓWEK"), kImportFilter, QString(), QString()});
    if (!file.isEmpty())
        jpkwb::importHeaderFile(m_ws, *m_ui, file);
}

void MainWindow::importRowsFile() {
    const QString file = m_presenter.openFileName(
        this, {QStringLiteral("Wskaż plik z danymi do importu Wyciągi"), kImportFilter, QString(), QString()});
    if (!file.isEmpty())
        jpkwb::importRowsFile(m_ws, *m_ui, file);
}

void MainWindow::importThroughApplication() {
    // A check that failed shows its tab, even when it is covered, and the input to fill in, before
    // its message comes.
    importThroughClientApp(m_ws, *m_ui, [this](const CheckPlace& place) {
        showPage(place.page);
        if (QWidget* item = input(place.input))
            item->setFocus();
    });
}

void MainWindow::generate() {
    // The accounts of a bank import held together: a file for each.
    if (m_ws.heldAccounts().several()) {
        generateForAccounts();
        return;
    }
    // A name typed and not yet left counts; its rule runs in the action.
    const GenerateOutcome outcome = generateJpk(m_ws, *m_ui);
    if (outcome.kind == GenerateOutcome::Kind::NoFileName) {
        showPage(Page::Header);
        m_jpkFileName->setFocus();
    }
    // With the verification ticked the written file's content is checked too.
    if (outcome.checks) {
        showFindings(*outcome.checks);
        if (outcome.checks->kind == ContentCheckOutcome::Kind::Checked && !outcome.checks->result.findings.empty())
            tellContentCheckSummary(*m_ui, *outcome.checks);
    }
}

void MainWindow::loadFromJpk() {
    const QString file =
        m_presenter.openFileName(this, {QStringLiteral("Wskaż plik JPK_WB"), kJpkOpenFilter, QString(), QString()});
    if (!file.isEmpty())
        loadJpk(m_ws, *m_ui, file);
}

void MainWindow::verifyFile() {
    const QString file = m_presenter.openFileName(
        this, {QStringLiteral("Wskaż plik JPK do weryfikacji"), kJpkOpenFilter, QString(), QString()});
    if (!file.isEmpty())
        verifyJpkFile(*m_ui, file);
}

bool MainWindow::askDeleteRow(int row) {
    const QString description = m_ws.statementRows().row(row).text(kDescriptionColumn);
    return m_ui->ask(QStringLiteral("Wyciąg: ") + description, QStringLiteral("Usunąć wyciąg ?"));
}

void MainWindow::eraseRows() {
    if (m_ui->ask(QStringLiteral("Usunąć wszystkie pozycje Wyciągów ?"), QStringLiteral("Usuwanie")))
        m_ws.statementRows().clear();
}

void MainWindow::sumColumn() {
    // Only from the grid: the column of its current cell.
    QWidget* focused = QApplication::focusWidget();
    if (!focused || (focused != m_grid && !m_grid->isAncestorOf(focused)))
        return;
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid())
        showColumnSum(m_ws, *m_ui, current.column());
}

void MainWindow::showAbout() {
    QDialog box(this);
    box.setObjectName(QStringLiteral("AboutBox"));
    box.setWindowTitle(QStringLiteral("o Programie"));
    auto* text = new QPlainTextEdit(&box);
    text->setReadOnly(true);
    text->setPlainText(QStringLiteral("Program do generowania pliku JPK_WB1.XML\n"
                                      "do wersji wg schematu: Schemat_JPK_WB(1)_v1-0.xsd\n"
                                      "z danych tekstowych imortowanych z innych aplikacji\n"
                                      "według sposobu określonego przez użytkownika.\n"
                                      "Wersja programu: %1\n"
                                      "\n"
                                      "Plik ustawień: %2")
                           .arg(QStringLiteral(JPKWB_VERSION), QDir::toNativeSeparators(m_settingsWritePath)));
    text->setAccessibleName(QStringLiteral("O programie"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(text);
    layout->addWidget(buttons);
    box.resize(520, 240);
    box.exec();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A double click on the creation time fills in the current time.
    if (watched == m_creationTime && event->type() == QEvent::MouseButtonDblClick) {
        fillCreationTime(m_ws);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace jpkwb::gui
