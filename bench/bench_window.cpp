// The window with N statement rows (default 1,000,000): how long after a large import the grid shows
// its first rows, how long a jump from the first to the last row takes, and the longest time the
// window could not repaint while the rows were imported and while the JPK file was written (the
// longest gap between two ticks of a 10 ms timer on the user-interface thread), for an import into
// the empty grid and for the same import again, whose rows replace those. Then a second
// generation over the written file is stopped with the window's "Przerwij" button at half-way: it
// prints how long the return took and whether the old file and its folder stayed as they were.
//
//   QT_QPA_PLATFORM=offscreen bench_window [N] [folder]
#include "app/actions.h"
#include "app/workspace.h"
#include "common/encoding.h"
#include "common/file_io.h"
#include "main_window.h"
#include "presenter.h"
#include "statement_view.h"
#include "window_ui.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

using namespace jpkwb;
using namespace jpkwb::gui;

namespace {

class QuietPresenter : public Presenter {
public:
    void showMessage(QWidget*, const QString&, const QString&) override {}
    bool askYesNo(QWidget*, const QString&, const QString&, DefaultAnswer) override { return true; }
    QString openFileName(QWidget*, const FileRequest&) override { return QString(); }
    QString saveFileName(QWidget*, const FileRequest&) override { return QString(); }
    void beep() override {}
};

// The longest gap between two ticks of a timer on this thread while it runs.
class GapMeter : public QObject {
public:
    GapMeter() {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (now - m_last > m_longest) {
                m_longest = now - m_last;
                m_longestEnd = now;
            }
            m_last = now;
        });
    }
    void start() {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // When the longest gap ended, in milliseconds since start().
    double longestEndedAt() const { return m_longestEnd / 1e6; }
    double stop() {
        m_timer.stop();
        m_longest = qMax(m_longest, m_clock.nsecsElapsed() - m_last);
        return m_longest / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_longestEnd = 0;
};

// Waits until the widget has painted once more; the milliseconds it took.
double UntilPainted(QWidget* widget) {
    struct Watch : QObject {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                painted = true;
            return false;
        }
    } watch;
    widget->installEventFilter(&watch);
    QElapsedTimer clock;
    clock.start();
    widget->update();
    while (!watch.painted && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    widget->removeEventFilter(&watch);
    return clock.nsecsElapsed() / 1e6;
}

QByteArray ImportFile(int rows) {
    QByteArray out = "eksport\r\n[Wyciagi_Start]\r\n";
    out.reserve(rows * 90);
    for (int i = 1; i <= rows; ++i)
        out += EncodeWindows1250(QStringLiteral("%1;2024-%2-%3;Kontrahent %4;Przelew FV/%1/2024;%5,%6;%7,00\r\n")
                                     .arg(i)
                                     .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                     .arg(i % 1000)
                                     .arg((i % 2 ? -1 : 1) * (i % 1000))
                                     .arg(i % 100, 2, 10, QLatin1Char('0'))
                                     .arg(100000 + i));
    out += "[Wyciagi_Koniec]\r\n";
    return out;
}

QByteArray HashOf(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int n = args.size() > 1 ? args[1].toInt() : 1000000;
    QTemporaryDir temp;
    const QString folder = args.size() > 2 ? args[2] : temp.path();
    const QString importPath = QDir(folder).filePath(QStringLiteral("bench_window_import.txt"));
    WriteFileAtomically(importPath, ImportFile(n));

    Workspace workspace;
    QuietPresenter presenter;
    MainWindow window(workspace, presenter, CommandLine{}, temp.path());
    window.resize(1100, 720);
    window.show();
    window.showPage(Page::Rows);
    QApplication::processEvents();
    Settings& settings = workspace.settings();
    settings.setItemIndex(Setting::FieldSeparator, 2);
    settings.setItemIndex(Setting::DecimalSign, 0);
    settings.setItemIndex(Setting::DateLayout, 1);
    settings.setChecked(Setting::NoHeaderImport, true);
    for (int row = 1; row <= 6; ++row)
        workspace.tables().setCell(TableKind::Rows, 3, row, QString::number(row));

    // The import: the window keeps repainting; when the work has ended the grid shows the rows.
    GapMeter gaps;
    QElapsedTimer sinceWorkEnded;
    QObject::connect(&window.windowUi(), &WindowUi::workFinished, [&] { sinceWorkEnded.start(); });
    gaps.start();
    QElapsedTimer importClock;
    importClock.start();
    importCommonFile(workspace, window.windowUi(), importPath);
    const double importSeconds = importClock.nsecsElapsed() / 1e9;
    UntilPainted(window.grid()->viewport());
    const double firstRowsMs = sinceWorkEnded.nsecsElapsed() / 1e6;
    const double importGap = gaps.stop();
    std::printf("import of %d rows: %.2f s; the grid showed its first rows %.0f ms after the work ended; "
                "longest gap between repaints %.0f ms (ended %.0f ms after the import began)\n",
                workspace.statementRows().rowCount(), importSeconds, firstRowsMs, importGap, gaps.longestEndedAt());

    // The same import again: its rows replace the million on the grid.
    gaps.start();
    importClock.start();
    importCommonFile(workspace, window.windowUi(), importPath);
    const double againSeconds = importClock.nsecsElapsed() / 1e9;
    UntilPainted(window.grid()->viewport());
    const double againFirstRowsMs = sinceWorkEnded.nsecsElapsed() / 1e6;
    const double againGap = gaps.stop();
    std::printf("the same import replacing them: %.2f s; first rows %.0f ms after the work ended; longest gap "
                "between repaints %.0f ms (ended %.0f ms after the import began)\n",
                againSeconds, againFirstRowsMs, againGap, gaps.longestEndedAt());

    QElapsedTimer scroll;
    scroll.start();
    window.grid()->goToRow(workspace.statementRows().rowCount() - 1);
    UntilPainted(window.grid()->viewport());
    std::printf("from the first to the last row: %.0f ms\n", scroll.nsecsElapsed() / 1e6);

    const QString jpk = QDir(folder).filePath(QStringLiteral("bench_window_JPK.xml"));
    QFile::remove(jpk);
    settings.setText(Setting::JpkFileName, jpk);
    gaps.start();
    QElapsedTimer writeClock;
    writeClock.start();
    const GenerateOutcome outcome = generateJpk(workspace, window.windowUi());
    const double writeSeconds = writeClock.nsecsElapsed() / 1e9;
    const double writeGap = gaps.stop();
    std::printf("generation: %s in %.2f s; longest gap between repaints %.0f ms\n",
                outcome.kind == GenerateOutcome::Kind::Written ? "written" : "NOT WRITTEN", writeSeconds, writeGap);
    // The same generation again, stopped at half-way with the window's button.
    const QByteArray before = HashOf(jpk);
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    auto* gauge = window.findChild<QProgressBar*>(QStringLiteral("Gauge_JPK"));
    auto* stop = window.findChild<QToolButton*>(QStringLiteral("bt_Przerwij"));
    QElapsedTimer sinceClick;
    int clickedAt = -1;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (clickedAt < 0 && gauge->maximum() > 0 && gauge->value() * 2 >= gauge->maximum() && stop->isVisible()) {
            clickedAt = 100 * gauge->value() / gauge->maximum();
            sinceClick.start();
            stop->click();
        }
    });
    watch.start();
    const GenerateOutcome stopped = generateJpk(workspace, window.windowUi());
    const double returnedMs = clickedAt < 0 ? -1.0 : sinceClick.nsecsElapsed() / 1e6;
    watch.stop();
    const bool intact = HashOf(jpk) == before && !before.isEmpty();
    const bool folderKept = QDir(folder).entryList(QDir::Files | QDir::Hidden) == filesBefore;
    std::printf("generation stopped with \"Przerwij\" at %d%%: %s %.0f ms after the click; old file %s; "
                "folder %s\n",
                clickedAt, stopped.kind == GenerateOutcome::Kind::Cancelled ? "returned" : "NOT CANCELLED, returned",
                returnedMs, intact ? "intact" : "CHANGED",
                folderKept ? "as it was" : "CHANGED");
    QFile::remove(importPath);
    QFile::remove(jpk);
    return 0;
}
