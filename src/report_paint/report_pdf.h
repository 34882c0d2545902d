#pragma once
// The report as a PDF file: A4 pages painted by ReportDocument into Qt's own PDF writer, which
// embeds the font, streamed page by page into the atomic writer, so that a stopped or failed report
// leaves any old file of that name as it was.
#include "report/report_renderer.h"
#include "report_document.h"

class QPagedPaintDevice;

namespace jpkwb {

// A4 portrait with margins of 15 mm: the page the report is laid out for.
void setReportPageLayout(QPagedPaintDevice& device);

class PdfReportRenderer : public ReportRenderer {
public:
    PdfReportRenderer(QString pdfPath, ReportPaintOptions options);

    void render(const QString& path, const QString& title, ProgressSink& progress) override;
    // "Utworzono raport PDF" with the file's name and its number of pages.
    QString doneMessage() const override;
    QString outputFile() const override { return m_pdfPath; }
    QString outcome() const override;

    int pageCount() const { return m_pages; }

private:
    QString m_pdfPath;
    ReportPaintOptions m_options;
    int m_pages = 0;
};

} // namespace jpkwb
