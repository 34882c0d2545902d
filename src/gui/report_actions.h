#pragma once
// The readable report in menu Plik: "Raport PDF…", "Podgląd wydruku…" and "Drukuj…", each for the
// data in the window (as "Generuj JPK" would write it) or for a chosen JPK_WB file, chosen in one
// small dialog. The report runs as the window's long work, with its progress and stop button.
#include "app/report_actions.h"

#include <QDialog>
#include <QObject>

#include <optional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace jpkwb::gui {

class MainWindow;
class Presenter;
class ReportPreviewDialog;

// What the report is made of.
struct ReportChoice {
    bool windowData = true; // else `file`
    QString file;
    bool operations = true; // the table of operations
    bool signatures = false; // the block to sign
};

// The dialog that asks for the report's source: the data in the window or a JPK_WB file.
class ReportSourceDialog : public QDialog {
    Q_OBJECT
public:
    // `acceptText` names what follows ("Zapisz PDF…", "Podgląd", "Drukuj…").
    ReportSourceDialog(QWidget* parent, Presenter& presenter, const QString& title, const QString& acceptText,
                       const ReportChoice& start);

    ReportChoice choice() const;

    QRadioButton* windowDataButton() const { return m_windowData; }
    QRadioButton* fileButton() const { return m_fromFile; }
    QLineEdit* fileEdit() const { return m_file; }
    QCheckBox* operationsBox() const { return m_operations; }
    QCheckBox* signaturesBox() const { return m_signatures; }
    QPushButton* acceptButton() const { return m_accept; }

private:
    void updateRules();
    void browse();

    Presenter& m_presenter;
    QButtonGroup* m_sources = nullptr;
    QRadioButton* m_windowData = nullptr;
    QRadioButton* m_fromFile = nullptr;
    QLineEdit* m_file = nullptr;
    QPushButton* m_browse = nullptr;
    QCheckBox* m_operations = nullptr;
    QCheckBox* m_signatures = nullptr;
    QPushButton* m_accept = nullptr;
};

class ReportActions : public QObject {
    Q_OBJECT
public:
    // Adds the three actions to `menu` and keeps them disabled while the window is busy.
    ReportActions(MainWindow& window, QMenu* menu);

    QAction* pdfAction() const { return m_pdf; }
    QAction* previewAction() const { return m_preview; }
    QAction* printAction() const { return m_print; }

    // The steps after the dialogs, for the actions and for tests.
    ReportOutcome savePdf(const ReportChoice& choice, const QString& pdfFile);
    ReportOutcome print(const ReportChoice& choice, QPrinter& printer);
    ReportOutcome printSource(const ReportSource& source, const ReportChoice& choice, QPrinter& printer);
    // The preview, shown window-modal (deleted when closed); nothing when the report was not made.
    ReportPreviewDialog* openPreview(const ReportChoice& choice);

private:
    std::optional<ReportChoice> chooseSource(const QString& title, const QString& acceptText);
    void askAndSavePdf();
    void askAndPreview();
    void askAndPrint();
    bool askPrinter(QPrinter& printer, QWidget* parent);
    ReportOutcome run(const ReportChoice& choice, ReportRenderer& renderer);
    QString suggestedPdfName(const ReportChoice& choice) const;

    MainWindow& m_window;
    QAction* m_pdf = nullptr;
    QAction* m_preview = nullptr;
    QAction* m_print = nullptr;
    ReportChoice m_last; // the dialog starts from the last choice
};

} // namespace jpkwb::gui
