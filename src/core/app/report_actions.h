#pragma once
// The readable report of a JPK_WB file, or of the data in the window as "Generuj JPK" would write
// it: a PDF file, a print or a print preview, made by a ReportRenderer as long work, or the summary
// model alone.
#include "report/report_model.h"

#include <QString>

#include <memory>
#include <optional>

class QTemporaryDir;

namespace jpkwb {

class ReportRenderer;
class Ui;
class Workspace;

// The JPK_WB file a report reads, and how the report names it. The data in the window is written
// to a temporary folder, which lives as long as a copy of the source does (a preview may paint
// from it again).
struct ReportSource {
    QString path;
    QString title;
    std::shared_ptr<QTemporaryDir> folder;
};

// A JPK_WB file chosen by the user; the report names it by its file name.
ReportSource jpkFileReportSource(const QString& fileName);

struct ReportOutcome {
    enum class Kind {
        Busy,      // other long work was running: nothing happened
        Declined,  // the question before replacing the report's file was answered No
        Cancelled, // the user stopped it: no file was written or replaced
        Failed,    // told behind "Błąd raportu\r"
        Done,      // the renderer made the report; its message was told
    };
    Kind kind = Kind::Failed;
    // What the report read (the data in the window written aside), for a preview to paint from.
    std::optional<ReportSource> source;
};

// Before a renderer replaces a file, the user is asked, as "Generuj JPK" asks.
//
// The report of the data in the window: the header values and the rows written, as one long work
// with the report, to a temporary JPK_WB file as "Generuj JPK" would write them now (the creation
// time of now, rows numbered 1, 2, 3); the window's own creation time stays. Nothing happens
// while other long work runs.
ReportOutcome makeWindowDataReport(Workspace& workspace, Ui& ui, ReportRenderer& renderer);
// The report of a JPK_WB file (or of a source made before). Nothing happens while other long work
// runs.
ReportOutcome makeFileReport(Workspace& workspace, Ui& ui, const ReportSource& source, ReportRenderer& renderer);

// The summary model of a JPK_WB file alone, in one pass, as long work; nothing when the file could
// not be read (told behind "Błąd raportu\r") or the user stopped it.
std::optional<ReportModel> readReportSummary(Ui& ui, const ReportSource& source);

} // namespace jpkwb
