#pragma once
// jpkwb-cli report FILE.xml -o OUT.pdf: the readable report of a JPK_WB file as PDF, or its summary
// as JSON (--json). It paints pages, so it runs its own application object: a QGuiApplication on the
// offscreen platform, which needs no display (a server has none).

namespace jpkwb::cli {

// The whole program for the report command: argv[1] is "report". Returns the exit status.
int RunReportProgram(int argc, char** argv);

} // namespace jpkwb::cli
