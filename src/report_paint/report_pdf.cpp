/*
 * Writes the report as a PDF: the writer gets the A4 layout, a ReportDocument lays out the pages
 * from the file, a painter paints them into the writer, and the atomic file is committed only at
 * the end. The page count is kept for the messages.
 */
#include "report_pdf.h"

#include "common/error.h"
#include "common/file_io.h"
#include "report_fonts.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace jpkwb {

void setReportPageLayout(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                     QPageLayout::Millimeter));
}

PdfReportRenderer::PdfReportRenderer(QString pdfPath, ReportPaintOptions options)
    : m_pdfPath(std::move(pdfPath)), m_options(options) {
    // On the thread that starts the work: the fonts are registered before any painting.
    reportFontFamily();
}

void PdfReportRenderer::render(const QString& path, const QString& title, ProgressSink& progress) {
    AtomicFileWriter file(m_pdfPath);
    file.open();
    QPdfWriter writer(&file);
    setReportPageLayout(writer);
    // 1200 dots per inch gives about 47.2 device units per millimetre (1200 / 25.4).
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("jpkwb %1").arg(QStringLiteral(JPKWB_VERSION)));
    writer.setTitle(QStringLiteral("Raport pliku JPK_WB: ") + title);

    ReportDocument document(writer, m_options);
    // With operations, reading reports as pass 0 of 2 and painting as pass 1 of 2; without them
    // both share pass 0 of 1.
    const int passes = m_options.operations ? 2 : 1;
    PassProgress reading(progress, 0, passes);
    document.prepare(path, title, reading);
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("Nie można zapisać pliku PDF \"%1\"").arg(m_pdfPath));
    PassProgress painting(progress, passes - 1, passes);
    document.paint(painter, painting);
    if (!painter.end())
        throw Error(QStringLiteral("Nie można zapisać pliku PDF \"%1\"").arg(m_pdfPath));
    // Reached only when painting ended without a throw.
    file.commit();
    m_pages = document.pageCount();
}

QString PdfReportRenderer::doneMessage() const {
    return QStringLiteral("Utworzono raport PDF\r%1\rStron: %2").arg(m_pdfPath).arg(m_pages);
}

QString PdfReportRenderer::outcome() const {
    return QStringLiteral("Utworzono raport PDF, stron: %1").arg(m_pages);
}

} // namespace jpkwb
