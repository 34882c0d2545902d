#pragma once
// The report on a printer: printed page by page off the user-interface thread (the print job is
// aborted, not sent, when the user stops it or it fails), or prepared for the print preview, which
// then paints its first pages from the prepared document.
#include "app/report_actions.h"
#include "report/report_renderer.h"
#include "report_document.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPrinter;
class QPrintPreviewWidget;

namespace jpkwb::gui {

class PrinterReportRenderer : public ReportRenderer {
public:
    enum class Mode {
        Print,   // every page to the printer
        Prepare, // only the first pass: the preview paints later
    };
    PrinterReportRenderer(QPrinter& printer, ReportPaintOptions options, Mode mode);

    void render(const QString& path, const QString& title, ProgressSink& progress) override;
    QString doneMessage() const override;
    QString outcome() const override;

    // The prepared document (Mode::Prepare), once render() has run.
    std::unique_ptr<ReportDocument> takeDocument() { return std::move(m_document); }

private:
    QPrinter& m_printer;
    ReportPaintOptions m_options;
    Mode m_mode;
    std::unique_ptr<ReportDocument> m_document;
    int m_pages = 0;
};

// The preview shows at most this many pages; printing prints them all.
inline constexpr int kPreviewPages = 12;

// "Podgląd wydruku": Qt's preview of the report's first pages, with the page in view, the zoom, and
// "Drukuj…", which prints the whole report through the print dialog.
class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ReportPreviewDialog(QWidget* parent, std::unique_ptr<QPrinter> printer, std::unique_ptr<ReportDocument> document,
                        ReportSource source);
    ~ReportPreviewDialog() override;

    QPrintPreviewWidget* preview() const { return m_preview; }
    const ReportSource& source() const { return m_source; }

Q_SIGNALS:
    // "Drukuj…" was pressed: the whole report of the source is to be printed.
    void printRequested();

private:
    void updatePageText();

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<ReportDocument> m_document;
    ReportSource m_source;
    QPrintPreviewWidget* m_preview = nullptr;
    QLabel* m_pageText = nullptr;
};

} // namespace jpkwb::gui
