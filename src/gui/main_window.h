#pragma once
// The main window (TForm_ImportJPKVAT): the whole program as the user sees it. It shows the
// workspace — header values, settings, connection tables, statement rows — through inputs and
// views bound to it, and runs the user's actions of app/ through its Ui. It keeps no copy of the
// data: every input follows the workspace's change signals.
#include "app/settings_file.h"
#include "command_line.h"
#include "mapping/connection_table.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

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
class Navigator;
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

    QTabWidget* pageControl() const { return m_pages; }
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

    // Start and end.
    void restoreWindowSettings();
    void saveWindowSettings();
    void applyTabRules();
    void updateStatusText();

    // What the window shows follows the workspace.
    void updateImportRules();
    void updateRowCount();
    void setBusy(bool busy);

    // The actions.
    void importCommonFile();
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

    Workspace& m_ws;
    Presenter& m_presenter;
    CommandLine m_commandLine;
    QString m_programDir;
    std::unique_ptr<WindowUi> m_ui;
    SettingsStore m_store;
    QString m_settingsWritePath;
    bool m_hideConfigTabs = false; // chb_zaslon as the settings gave it at start
    bool m_closeWhenIdle = false;

    QHash<QString, QAction*> m_actions;
    QTabWidget* m_pages = nullptr;
    QProgressBar* m_gauge = nullptr;
    QToolButton* m_cancel = nullptr;
    QLabel* m_statusText = nullptr;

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
    QHash<QString, QWidget*> m_ruleWidgets; // the inputs the enabling rules govern, by name
};

} // namespace jpkwb::gui
