#pragma once
// The main window (TForm_ImportJPKVAT): the whole program as the user sees it. It shows the
// workspace — header values, settings, connection tables, statement rows — through inputs and
// views bound to it, and runs the user's actions of app/ through its Ui. It keeps no copy of the
// data: every input follows the workspace's change signals.
#include "app/actions.h"
#include "app/settings_file.h"
#include "command_line.h"
#include "mapping/connection_table.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QTreeWidget;
class QTreeWidgetItem;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace jpkwb {
struct ContentCheckOutcome;
class ConnectionTableModel;
class StatementModel;
class Workspace;
} // namespace jpkwb

namespace jpkwb::gui {

class ConnectionTableView;
class MessagesPanel;
class Navigator;
class PageTabs;
class Presenter;
class RowDialog;
class StatementView;
class WindowUi;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window over `workspace`. Its settings file lies in `programDir` (or, when that folder
    // cannot be written, in the user's configuration folder), named by the "cnf" switch; the
    // window reads it now and writes it when it closes.
    MainWindow(Workspace& workspace, Presenter& presenter, const CommandLine& commandLine, const QString& programDir,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    static QString programTitle();

    PageTabs* pageControl() const { return m_pages; }
    QWidget* page(Page page) const { return m_pageWidgets[static_cast<size_t>(page)]; }
    // Shows the page, making its tab visible if it was hidden.
    void showPage(Page page);
    // The input that holds a setting or a header item (the focus goes there).
    QWidget* input(const InputTarget& target) const;
    // The size the window takes at its first start: what its content asks for (the largest page,
    // the whole tool bar), within the available part of the screen it opens on.
    QSize firstStartSize() const;
    // A stored window place within the available part of a screen: shrunk to it and moved onto it,
    // with room for the window manager's frame, so that every edge and the status bar show.
    static QRect fitToScreen(const QRect& wanted, const QRect& available, const QSize& minimum);
    // The room the window manager's frame and title take around the window.
    static constexpr QSize kFrame{16, 40};
    MessagesPanel* messagesPanel() const { return m_messages; }
    WindowUi& windowUi() const { return *m_ui; }
    StatementView* grid() const { return m_grid; }
    QTreeWidget* findingsList() const { return m_findings; }
    RowDialog* rowDialog() const { return m_rowDialog; }
    QAction* action(const QString& name) const { return m_actions.value(name); }
    Workspace& workspace() const { return m_ws; }
    // Where the settings are written when the window closes.
    const QString& settingsPath() const { return m_settingsWritePath; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building the window.
    void createActions();
    void createMenusAndToolBar();
    QWidget* buildHeaderPage();
    QWidget* buildStatementPage();
    QWidget* buildHeaderImportPage();
    QWidget* buildRowsImportPage();
    QWidget* buildTemplatePage();
    QWidget* buildImportFilePage();
    QWidget* buildSchemaPage();
    QWidget* buildTableBox(TableKind kind, const QString& title, const QString& resetName, const QString& resetCaption,
                           const QString& saveName, const QString& loadName);
    QPushButton* actionButton(QAction* action, const char* objectName, QWidget* parent);
    void createStatusBar();
    // Where the inputs of settings and header items are found (the window's own map, filled as the
    // pages bind their inputs).
    void registerInput(Setting setting, QWidget* input) { m_settingInputs[static_cast<size_t>(setting)] = input; }
    void registerInput(HeaderItem item, QWidget* input) { m_headerInputs[static_cast<size_t>(item)] = input; }

    // Start and end.
    void restoreWindowSettings();
    void saveWindowSettings();
    void applyTabRules();
    void updateStatusText();
    void placeAtFirstStart();

    // What the window shows follows the workspace.
    void updateImportRules();
    void updateRowCount();
    void setBusy(bool busy);

    // The actions.
    void importCommonFile();
    void runCsvWizard();
    void importHeaderFile();
    void importRowsFile();
    void importBankStatement(); // bank_accounts_ui.cpp
    void importThroughApplication();
    void checkContent();
    // Shows the findings of a content check below the statement grid.
    void showFindings(const ContentCheckOutcome& outcome);
    // A finding chosen in the list: its row becomes current, or its header input gets the focus.
    void goToFinding(QTreeWidgetItem* item);
    void generate();
    void generateForAccounts(); // bank_accounts_ui.cpp
    void loadFromJpk();
    void verifyFile();
    void eraseRows();
    void sumColumn();
    void showAbout();
    bool askDeleteRow(int row);
    // The row goes when the user agrees ("Usuń wiersz", Delete, the navigator's "−").
    void deleteRow(int row);

    Workspace& m_ws;
    Presenter& m_presenter;
    CommandLine m_commandLine;
    QString m_programDir;
    std::unique_ptr<WindowUi> m_ui;
    SettingsStore m_store;
    QString m_settingsWritePath;
    bool m_hideConfigTabs = false; // chb_zaslon as the settings gave it at start
    bool m_placementRestored = false; // the settings file gave the window's place
    bool m_closeWhenIdle = false;
    QPointer<QWidget> m_focusBeforeWork; // where the keyboard was when long work began

    QHash<QString, QAction*> m_actions;
    PageTabs* m_pages = nullptr;
    std::array<QWidget*, kPageCount> m_pageWidgets{};
    QProgressBar* m_gauge = nullptr; // on the tool bar
    QAction* m_toolBarGaugeShown = nullptr;
    QLabel* m_statusText = nullptr;
    MessagesPanel* m_messages = nullptr;

    StatementModel* m_statementModel = nullptr;
    StatementView* m_grid = nullptr;
    Navigator* m_navigator = nullptr;
    QLabel* m_rowCountLabel = nullptr;
    RowDialog* m_rowDialog = nullptr;
    QGroupBox* m_findingsBox = nullptr;
    QTreeWidget* m_findings = nullptr;

    QLineEdit* m_jpkFileName = nullptr;
    QCheckBox* m_periodOnly = nullptr; // "tylko okres": a bank import keeps the header period's operations
    QLineEdit* m_creationTime = nullptr;
    QLabel* m_cnfLabel = nullptr;
    QPlainTextEdit* m_schemaMemo = nullptr;
    QPushButton* m_loadSchema = nullptr;
    QWidget* m_clientAppGroup = nullptr; // gb_Exe
    std::array<QWidget*, kSettingCount> m_settingInputs{};
    std::array<QWidget*, kHeaderItemCount> m_headerInputs{};
};

} // namespace jpkwb::gui
