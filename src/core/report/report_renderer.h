#pragma once
// What turns a JPK_WB file into the pages of its report: a PDF file, a printer, a print preview.
// The engine reads the file; a renderer paints, so it lives with the front ends' painting library,
// and the user's actions hand it the file as long work.
#include "common/progress.h"

#include <QString>

namespace jpkwb {

class ReportRenderer {
public:
    virtual ~ReportRenderer() = default;
    // Makes the report of the JPK_WB file `path`, naming it `title`. Runs as long work, possibly off
    // the user-interface thread. Throws jpkwb::Error with the reason, Cancelled when the sink asks
    // to stop; a file that it was writing is then left as it was.
    virtual void render(const QString& path, const QString& title, ProgressSink& progress) = 0;
    // What the user is told when the report is done; empty for nothing.
    virtual QString doneMessage() const { return QString(); }
    // How it ended, in a few words for the window's status bar.
    virtual QString outcome() const { return QStringLiteral("Raport gotowy"); }
    // The file the report is written to, if any: the user is asked before one is replaced.
    virtual QString outputFile() const { return QString(); }
};

} // namespace jpkwb
