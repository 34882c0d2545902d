// The report in the window: the three actions of menu Plik, the dialog that chooses the source, a
// PDF of the data in the window and of a file, a print (to a PDF printer), the print preview, and a
// report stopped half-way.
#include "app/actions.h"
#include "gui_support.h"
#include "report_actions.h"
#include "report_fixture.h"
#include "report_printing.h"
#include "window_ui.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

using namespace jpkwb;
using namespace jpkwb::gui;
using jpktest::TestWindow;

namespace {

const QString kExampleJpk = jpktest::SourceFile("examples/JPK_WB_2024_03.xml");

// Runs pdftotext with -layout, writing to standard output ("-"), and waits up to 60 seconds.
// simplified() collapses the layout's runs of spaces and line breaks into single spaces, so the
// tests can match phrases such as a row number, date and counterparty in one string. If the tool
// does not run, the result is empty and the later contains checks fail.
QString PdfText(const QString& pdf) {
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(60'000);
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// Reads the count from the "Pages:" line of pdfinfo's output. If that line is not found, for
// example because the tool did not run, it returns -1, so any comparison with a real page count
// fails.
int PdfPages(const QString& pdf) {
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")), {pdf});
    process.waitForFinished(60'000);
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// ReportActions lives as a child object of the window; findChild returns the first one found, or
// null if there is none.
ReportActions* ReportsOf(TestWindow& w) {
    return w->findChild<ReportActions*>();
}

// Loads the example into the window, as "Załaduj dane z pliku JPK_XML" does.
void LoadExample(TestWindow& w) {
    // QVERIFY inside a void helper only returns from the helper, so the calling test goes on after
    // a failure here; 38 is the number of statement rows the example file yields.
    QVERIFY(loadJpk(w.workspace, w->windowUi(), kExampleJpk));
    QCOMPARE(w.workspace.statementRows().rowCount(), 38);
}

} // namespace

class TestReportActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before every test function. The PDF checks depend on the poppler tools, and a
    // failure here stops the whole run with the install hint instead of letting each test fail on
    // an empty text.
    void initTestCase() {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "scripts/install-deps installs poppler-utils");
    }

    void theMenuHoldsTheThreeActions() {
        TestWindow w;
        // The menu is looked up by its object name rather than by its caption.
        QMenu* file = w->menuBar()->findChild<QMenu*>(QStringLiteral("mm_Plik"));
        QVERIFY(file);
        QStringList captions;
        for (QAction* action : file->actions())
            captions << action->text();
        // The captions end in a Unicode ellipsis, so they are built with fromUtf8. The message
        // names the missing caption.
        for (const char* caption : {"Raport PDF…", "Podgląd wydruku…", "Drukuj…"})
            QVERIFY2(captions.contains(QString::fromUtf8(caption)), caption);
        QVERIFY(captions.indexOf(QStringLiteral("Kontrola zgodności")) <
                captions.indexOf(QString::fromUtf8("Raport PDF…")));
    }

    void theSourceDialogFollowsEveryChange() {
        TestWindow w;
        QTemporaryDir dir;
        // With a default ReportChoice, the dialog starts on the window's data. The file input is
        // disabled and accepting is allowed.
        ReportSourceDialog dialog(w.window.get(), w.presenter, QStringLiteral("Raport PDF"), QStringLiteral("Zapisz"),
                                  ReportChoice{});
        // The two sources are one exclusive choice; the file's input has its label.
        QVERIFY(dialog.windowDataButton()->group() == dialog.fileButton()->group());
        QVERIFY(dialog.windowDataButton()->group()->exclusive());
        // The test passes if any label in the dialog has the file input as its buddy.
        bool labelled = false;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            labelled = labelled || label->buddy() == dialog.fileEdit();
        QVERIFY(labelled);
        QVERIFY(dialog.windowDataButton()->isChecked());
        QVERIFY(!dialog.fileEdit()->isEnabled());
        QVERIFY(dialog.acceptButton()->isEnabled());

        // Choosing the file through the button group's change, as any input method makes it.
        dialog.fileButton()->setChecked(true);
        QVERIFY(!dialog.windowDataButton()->isChecked());
        QVERIFY(dialog.fileEdit()->isEnabled());
        QVERIFY(!dialog.acceptButton()->isEnabled()); // no file yet
        // A path in the empty temporary directory names no existing file, so accepting stays
        // disabled. Only an existing file (the example, next) enables it.
        dialog.fileEdit()->setText(dir.filePath(QStringLiteral("brak.xml")));
        QVERIFY(!dialog.acceptButton()->isEnabled());
        dialog.fileEdit()->setText(kExampleJpk);
        QVERIFY(dialog.acceptButton()->isEnabled());
        // "Wybierz…" opens the file dialog of JPK files.
        w.presenter.files.enqueue(kExampleJpk);
        dialog.findChild<QPushButton*>(QStringLiteral("bt_RaportWybierzPlik"))->click();
        QCOMPARE(w.presenter.requests.last().filter, QStringLiteral("Pliki JPK*.XML|*JPK*.XML|Pliki XML|*.XML"));
        dialog.operationsBox()->setChecked(false);
        // choice() reads all three parts back from the widgets: the source, the file path and
        // whether the operations are included.
        const ReportChoice choice = dialog.choice();
        QVERIFY(!choice.windowData);
        QCOMPARE(choice.file, kExampleJpk);
        QVERIFY(!choice.operations);
    }

    void aPdfOfTheDataInTheWindowFromTheMenu() {
        TestWindow w;
        w->show();
        LoadExample(w);
        const QString createdAt = w.workspace.header().values().text(HeaderItem::CreatedAt);
        // The rows as "Generuj JPK" would write them: a row changed in the window is in the report.
        StatementRow row = w.workspace.statementRows().row(0);
        row.setText(kCounterpartyColumn, QStringLiteral("Hurtownia Zmieniona w Oknie"));
        w.workspace.statementRows().setRow(0, row);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("raport.pdf"));
        // The queued path answers the save dialog that the action opens after the source dialog is
        // accepted.
        w.presenter.files.enqueue(pdf);
        // trigger() runs the source dialog modally and blocks until it closes. A zero-delay timer
        // fires inside that modal loop, finds the dialog as the active modal widget and accepts
        // it.
        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<ReportSourceDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(dialog->windowDataButton()->isChecked()); // the window has rows
            dialog->acceptButton()->click();
        });
        ReportsOf(w)->pdfAction()->trigger();
        QCOMPARE(w.presenter.requests.last().title, QStringLiteral("Zapisz raport PDF"));
        // The parts of the message are joined with \r. The 38 rows of the example fill two pages.
        QCOMPARE(w.presenter.texts().last(), QStringLiteral("Utworzono raport PDF\r%1\rStron: 2").arg(pdf));
        const QString text = PdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("Plik: Dane w oknie programu")));
        // Row 1 carries the counterparty set in the window rather than the one in the file. This
        // shows the report reads the window's current rows.
        QVERIFY(text.contains(QStringLiteral("1 2024-03-01 Hurtownia Zmieniona w Oknie")));
        QVERIFY(text.contains(QStringLiteral("38 2024-03-29")));
        // The window's own creation time stays.
        QCOMPARE(w.workspace.header().values().text(HeaderItem::CreatedAt), createdAt);
        // When the report is done, the workspace is no longer busy.
        QVERIFY(!w.workspace.isBusy());
    }

    void aPrintOfAFileOnAPdfPrinter() {
        TestWindow w;
        QTemporaryDir dir;
        // A printer whose output is a PDF file lets the print path run without a print dialog, and
        // lets its output be inspected like the saved PDF.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = dir.filePath(QStringLiteral("wydruk.pdf"));
        printer.setOutputFileName(pdf);
        // No data is loaded into the window in this test, so the report is built from the example
        // file named in the choice.
        const ReportOutcome outcome = ReportsOf(w)->print({false, kExampleJpk, true}, printer);
        QCOMPARE(outcome.kind, ReportOutcome::Kind::Done);
        QCOMPARE(w.presenter.texts().last(), QStringLiteral("Wydrukowano raport\r%1\rStron: 2").arg(pdf));
        QCOMPARE(w.find<QLabel>("StatusBar")->text(), QStringLiteral("Wydrukowano raport, stron: 2"));
        // The page count reported in the message and in the status bar agrees with the pages
        // actually written, and the last page's footer says so too.
        QCOMPARE(PdfPages(pdf), 2);
        QVERIFY(PdfText(pdf).contains(QStringLiteral("Strona 2 z 2")));
    }

    void thePreviewShowsTheFirstPages() {
        // Enough operations for more pages than the preview shows.
        QByteArray rows;
        // 1200 rows give a report longer than kPreviewPages, so the preview has to stop early and
        // show its note.
        for (int i = 1; i <= 1200; ++i)
            rows += "<WyciagWiersz><NumerWiersza>" + QByteArray::number(i) +
                    "</NumerWiersza><DataOperacji>2024-05-10</DataOperacji><NazwaPodmiotu>Kontrahent</NazwaPodmiotu>"
                    "<KwotaOperacji>1.00</KwotaOperacji><SaldoOperacji>" +
                    QByteArray::number(i) + ".00</SaldoOperacji></WyciagWiersz>";
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("JPK_duzy.xml"));
        QVERIFY(jpktest::WriteFile(file, "<JPK><Naglowek><KodFormularza kodSystemowy=\"JPK_WB (1)\">JPK_WB"
                                         "</KodFormularza></Naglowek>" +
                                             rows + "</JPK>"));
        TestWindow w;
        w->show();
        // openPreview returns the dialog without blocking. Its pages are laid out after it is
        // shown, so the count is polled with QTRY_COMPARE.
        ReportPreviewDialog* dialog = ReportsOf(w)->openPreview({false, file, true});
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTRY_COMPARE(dialog->preview()->pageCount(), kPreviewPages);
        const QString note = dialog->findChild<QLabel*>(QStringLiteral("lb_UwagaPodgladu"))->text();
        QVERIFY2(note.startsWith(QStringLiteral("Podgląd pokazuje pierwsze %1 z ").arg(kPreviewPages)),
                 qPrintable(note));
        dialog->findChild<QAbstractButton*>(QStringLiteral("bt_NastepnaStrona"))->click();
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("lb_StronaPodgladu"))->text().startsWith("Strona 2 z "));
        // "Drukuj…" closes the preview and asks for the whole report to be printed.
        QSignalSpy print(dialog, &ReportPreviewDialog::printRequested);
        // A QPointer becomes null when the dialog is deleted. This lets the last check confirm the
        // preview is destroyed, not just hidden.
        QPointer<ReportPreviewDialog> watched(dialog);
        // The print dialog that follows is closed unanswered.
        QTimer::singleShot(200, this, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        dialog->findChild<QPushButton*>(QStringLiteral("bt_DrukujRaport"))->click();
        // The signal has already been emitted once by the time click() returns.
        QCOMPARE(print.count(), 1);
        QTRY_VERIFY(watched.isNull());
    }

    void aStoppedReportLeavesNoFile() {
        QByteArray rows;
        // 20000 rows keep the report running long enough for the 100 ms timer to fire while it
        // works.
        for (int i = 1; i <= 20000; ++i)
            rows += "<WyciagWiersz><NumerWiersza>" + QByteArray::number(i) +
                    "</NumerWiersza><DataOperacji>2024-05-10</DataOperacji><NazwaPodmiotu>Kontrahent " +
                    QByteArray::number(i) + "</NazwaPodmiotu><KwotaOperacji>1.00</KwotaOperacji></WyciagWiersz>";
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("JPK_duzy.xml"));
        QVERIFY(jpktest::WriteFile(file, "<JPK>" + rows + "</JPK>"));
        TestWindow w;
        w->show();
        ReportActions* reports = ReportsOf(w);
        bool disabledWhileRunning = false;
        // Stopped once the work runs: the window's stop button.
        QTimer::singleShot(100, this, [&] {
            // Both report actions must be disabled while the report runs, to stop a second report
            // from starting.
            disabledWhileRunning = !reports->pdfAction()->isEnabled() && !reports->printAction()->isEnabled();
            w->windowUi().requestCancel();
        });
        const QString pdf = dir.filePath(QStringLiteral("raport.pdf"));
        const ReportOutcome outcome = reports->savePdf({false, file, true}, pdf);
        QCOMPARE(outcome.kind, ReportOutcome::Kind::Cancelled);
        QCOMPARE(w.find<QLabel>("StatusBar")->text(), QStringLiteral("Raport przerwany"));
        QVERIFY(disabledWhileRunning);
        // After the stop, the action is enabled again.
        QVERIFY(reports->pdfAction()->isEnabled());
        // Hidden files are listed too, so a hidden partial output would also fail the check. Only
        // the source file may remain.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("JPK_duzy.xml")});
    }
};

QTEST_MAIN(TestReportActions)
#include "tst_report_actions.moc"
