#pragma once
// The pages of the readable report of a JPK_WB file, painted with QPainter on any paged device: a
// PDF file (QPdfWriter), a printer or a print preview (QPrinter). The report is two passes over the
// file, each streaming it with bounded memory:
//   1. prepare(): the summary model and the findings are read (checking the file in the same pass),
//      and every operation is laid out, so that the number of pages is known before the first page
//      is painted ("Strona 1 z M");
//   2. paint(): the summary pages are painted from the model, then the file is read again and each
//      operation is painted as it is read, page after page, laid out exactly as in the first pass.
// Nothing but the model is kept between the passes: a million operations cost what one page costs.
#include "report/report_model.h"

#include <memory>

class QPagedPaintDevice;
class QPainter;

namespace jpkwb {

class ProgressSink;

struct ReportPaintOptions {
    bool operations = true; // the table of operations after the summary
    bool signatures = false; // a block to sign ("Sporządził", "Sprawdził", "Data") after the summary
};

class ReportDocument {
public:
    // The pages take the device's page size and margins as they are now.
    explicit ReportDocument(QPagedPaintDevice& device, ReportPaintOptions options = {});
    ~ReportDocument();
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    // The first pass: reads the summary of the JPK_WB file `path` (named `title` in the report) and
    // lays out its pages. Throws as readReportModel does.
    void prepare(const QString& path, const QString& title, ProgressSink& progress);

    const ReportModel& model() const;
    // The pages of the whole report (after prepare()).
    int pageCount() const;

    // The second pass: paints the report with `painter`, begun on the device, from its first page;
    // with `pageLimit` above 0 only that many pages (a preview). Returns the number of pages painted.
    // Throws jpkwb::Error when the file changed since prepare(), Cancelled when the sink asks to stop.
    int paint(QPainter& painter, ProgressSink& progress, int pageLimit = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace jpkwb
