/*
 * Adds three menu actions, PDF, print preview and print, each of which first asks through
 * ReportSourceDialog whether the report comes from the window's data or from a JPK_WB file, and
 * whether it has the operations table and signature lines. The accepted answer is kept in m_last
 * and offered the next time. run passes the choice to makeWindowDataReport or makeFileReport with
 * a renderer: a PdfReportRenderer writing a file, or a PrinterReportRenderer that prints or only
 * prepares a document for ReportPreviewDialog. The three actions are disabled while the workspace
 * reports busy.
 */
#include "report_actions.h"

#include "app/workspace.h"
#include "common/error.h"
#include "main_window.h"
#include "presenter.h"
#include "report_pdf.h"
#include "report_printing.h"
#include "window_ui.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace jpkwb::gui {

namespace {

const QString kJpkOpenFilter = QStringLiteral("Pliki JPK*.XML|*JPK*.XML|Pliki XML|*.XML");
const QString kPdfFilter = QStringLiteral("Pliki PDF|*.pdf");

} // namespace

// ---- the source dialog ----------------------------------------------------------------------------

ReportSourceDialog::ReportSourceDialog(QWidget* parent, Presenter& presenter, const QString& title,
                                       const QString& acceptText, const ReportChoice& start)
    : QDialog(parent), m_presenter(presenter) {
    setObjectName(QStringLiteral("ReportSourceDialog"));
    setWindowTitle(title);

    auto* sourceBox = new QGroupBox(QStringLiteral("Raport z"), this);
    m_windowData =
        new QRadioButton(QStringLiteral("&danych w oknie programu (tak, jak zapisze je „Generuj JPK”)"), sourceBox);
    m_windowData->setObjectName(QStringLiteral("rb_RaportDaneOkna"));
    m_fromFile = new QRadioButton(QStringLiteral("&pliku JPK_WB"), sourceBox);
    m_fromFile->setObjectName(QStringLiteral("rb_RaportPlik"));
    // An exclusive group keeps exactly one source checked, and its buttonToggled signal drives
    // updateRules.
    m_sources = new QButtonGroup(this);
    m_sources->setExclusive(true);
    m_sources->addButton(m_windowData);
    m_sources->addButton(m_fromFile);

    auto* fileLabel = new QLabel(QStringLiteral("&Nazwa pliku:"), sourceBox);
    m_file = new QLineEdit(start.file, sourceBox);
    m_file->setObjectName(QStringLiteral("ed_RaportPlik"));
    m_file->setAccessibleName(QStringLiteral("Nazwa pliku JPK_WB"));
    fileLabel->setBuddy(m_file);
    m_browse = new QPushButton(QStringLiteral("&Wybierz…"), sourceBox);
    m_browse->setObjectName(QStringLiteral("bt_RaportWybierzPlik"));
    m_browse->setAccessibleName(QStringLiteral("Wybierz plik JPK_WB"));

    auto* sourceLayout = new QGridLayout(sourceBox);
    sourceLayout->addWidget(m_windowData, 0, 0, 1, 3);
    sourceLayout->addWidget(m_fromFile, 1, 0, 1, 3);
    sourceLayout->addWidget(fileLabel, 2, 0);
    sourceLayout->addWidget(m_file, 2, 1);
    sourceLayout->addWidget(m_browse, 2, 2);
    sourceLayout->setColumnMinimumWidth(0, 24);
    sourceLayout->setColumnStretch(1, 1);

    m_operations = new QCheckBox(QStringLiteral("z &tabelą operacji (wszystkie pozycje wyciągu)"), this);
    m_operations->setObjectName(QStringLiteral("chb_RaportOperacje"));
    m_operations->setChecked(start.operations);
    m_signatures = new QCheckBox(QStringLiteral("z miejscem na &podpisy (Sporządził, Sprawdził, Data)"), this);
    m_signatures->setObjectName(QStringLiteral("chb_RaportPodpisy"));
    m_signatures->setChecked(start.signatures);

    auto* buttons = new QDialogButtonBox(this);
    m_accept = buttons->addButton(acceptText, QDialogButtonBox::AcceptRole);
    m_accept->setObjectName(QStringLiteral("bt_RaportDalej"));
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("bt_RaportAnuluj"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sourceBox);
    layout->addWidget(m_operations);
    layout->addWidget(m_signatures);
    layout->addStretch(1);
    layout->addWidget(buttons);

    (start.windowData ? m_windowData : m_fromFile)->setChecked(true);
    connect(m_sources, &QButtonGroup::buttonToggled, this, &ReportSourceDialog::updateRules);
    connect(m_file, &QLineEdit::textChanged, this, &ReportSourceDialog::updateRules);
    connect(m_browse, &QPushButton::clicked, this, &ReportSourceDialog::browse);
    // The starting source was checked before the connections were made, so the rules are applied
    // once by hand.
    updateRules();
    // At least 560 pixels wide, so that long file names fit.
    resize(sizeHint().expandedTo(QSize(560, 0)));
}

ReportChoice ReportSourceDialog::choice() const {
    // The file name is trimmed here as in updateRules, so what was checked is what is returned.
    return {m_windowData->isChecked(), m_file->text().trimmed(), m_operations->isChecked(), m_signatures->isChecked()};
}

void ReportSourceDialog::updateRules() {
    const bool fromFile = m_fromFile->isChecked();
    m_file->setEnabled(fromFile);
    m_browse->setEnabled(fromFile);
    // From a file, accept needs the trimmed name to be an existing file; a folder or a name still
    // being typed keeps it disabled. Checked again on every edit.
    m_accept->setEnabled(!fromFile || QFileInfo(m_file->text().trimmed()).isFile());
}

void ReportSourceDialog::browse() {
    const QString file = m_presenter.openFileName(
        this, {QStringLiteral("Wskaż plik JPK_WB"), kJpkOpenFilter, QString(), m_file->text()});
    if (!file.isEmpty())
        m_file->setText(file);
}

// ---- the actions ------------------------------------------------------------------------------------

ReportActions::ReportActions(MainWindow& window, QMenu* menu) : QObject(&window), m_window(window) {
    // Each action is parented to the window and added to the given menu in this order.
    const auto add = [&](const char* name, const QString& caption, void (ReportActions::*run)()) {
        auto* action = new QAction(caption, &window);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, run);
        menu->addAction(action);
        return action;
    };
    m_pdf = add("act_RaportPdf", QStringLiteral("Raport PDF…"), &ReportActions::askAndSavePdf);
    m_preview = add("act_PodgladWydruku", QStringLiteral("Podgląd wydruku…"), &ReportActions::askAndPreview);
    m_print = add("act_Drukuj", QStringLiteral("Drukuj…"), &ReportActions::askAndPrint);
    m_print->setShortcut(QKeySequence::Print);
    // All three actions follow the workspace's busy state, so no report starts during a run.
    connect(&window.workspace(), &Workspace::busyChanged, this, [this](bool busy) {
        for (QAction* action : {m_pdf, m_preview, m_print})
            action->setEnabled(!busy);
    });
}

std::optional<ReportChoice> ReportActions::chooseSource(const QString& title, const QString& acceptText) {
    // The last accepted choice; while it holds no file name, the default source is worked out
    // again each time from the window's row count.
    ReportChoice start = m_last;
    // The first time: the window's rows when there are any.
    if (start.file.isEmpty())
        start.windowData = m_window.workspace().statementRows().rowCount() > 0;
    ReportSourceDialog dialog(&m_window, m_window.windowUi().presenter(), title, acceptText, start);
    // Cancelling leaves m_last unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    m_last = dialog.choice();
    return m_last;
}

ReportOutcome ReportActions::run(const ReportChoice& choice, ReportRenderer& renderer) {
    WindowUi& ui = m_window.windowUi();
    // The window's data goes through makeWindowDataReport; otherwise the file named in the choice
    // is the source.
    if (choice.windowData)
        return makeWindowDataReport(m_window.workspace(), ui, renderer);
    return makeFileReport(m_window.workspace(), ui, jpkFileReportSource(choice.file), renderer);
}

QString ReportActions::suggestedPdfName(const ReportChoice& choice) const {
    if (!choice.windowData) {
        // Same folder and name as the JPK file: "C:/a/JPK_WB_1.xml" gives "C:\a\JPK_WB_1.pdf" on
        // Windows, completeBaseName dropping only the last suffix.
        const QFileInfo jpk(choice.file);
        return QDir::toNativeSeparators(jpk.absoluteDir().filePath(jpk.completeBaseName() + QStringLiteral(".pdf")));
    }
    // Beside the JPK file, in its folder named in full (a name without a folder: the current one).
    const QFileInfo jpk(m_window.workspace().settings().text(Setting::JpkFileName));
    // With the JPK file name set to "wb.xml", the suggestion is "wb_raport.pdf"; with no name set,
    // "JPK_WB_raport.pdf".
    const QString base = jpk.completeBaseName().isEmpty() ? QStringLiteral("JPK_WB") : jpk.completeBaseName();
    return QDir::toNativeSeparators(jpk.absoluteDir().filePath(base + QStringLiteral("_raport.pdf")));
}

ReportOutcome ReportActions::savePdf(const ReportChoice& choice, const QString& pdfFile) {
    try {
        PdfReportRenderer renderer(pdfFile, {choice.operations, choice.signatures});
        return run(choice, renderer);
    } catch (const Error& e) {
        // The fonts are missing.
        m_window.windowUi().error(QStringLiteral("Błąd raportu\r") + e.message());
        // A default outcome tells the caller that nothing was made.
        return {};
    }
}

ReportOutcome ReportActions::print(const ReportChoice& choice, QPrinter& printer) {
    // Mode::Print sends the pages to the printer the user chose.
    PrinterReportRenderer renderer(printer, {choice.operations, choice.signatures}, PrinterReportRenderer::Mode::Print);
    return run(choice, renderer);
}

ReportOutcome ReportActions::printSource(const ReportSource& source, const ReportChoice& choice, QPrinter& printer) {
    PrinterReportRenderer renderer(printer, {choice.operations, choice.signatures}, PrinterReportRenderer::Mode::Print);
    // Reuses a source the preview already made, going to makeFileReport without asking again.
    return makeFileReport(m_window.workspace(), m_window.windowUi(), source, renderer);
}

ReportPreviewDialog* ReportActions::openPreview(const ReportChoice& choice) {
    // The printer is owned here until it moves into the preview dialog, which keeps the prepared
    // pages with it.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The page layout is set before rendering, since the prepared document is laid out for it.
    setReportPageLayout(*printer);
    PrinterReportRenderer renderer(*printer, {choice.operations, choice.signatures},
                                   PrinterReportRenderer::Mode::Prepare);
    const ReportOutcome outcome = run(choice, renderer);
    // No preview when the report was not done or gave no source to print from; the caller gets
    // nullptr.
    if (outcome.kind != ReportOutcome::Kind::Done || !outcome.source)
        return nullptr;
    auto* dialog = new ReportPreviewDialog(&m_window, std::move(printer), renderer.takeDocument(), *outcome.source);
    // The dialog deletes itself when closed; the returned pointer is valid only until then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ReportPreviewDialog::printRequested, this, [this, dialog, choice] {
        // The preview closes first, so that the progress and its stop button are in sight; the
        // source (and a temporary file of the window's data) stays for the print.
        const ReportSource source = dialog->source();
        // Queued, so the print dialog opens after this signal's handler has returned; the printer
        // lives only inside that later call.
        QMetaObject::invokeMethod(
            this,
            [this, source, choice] {
                QPrinter printer(QPrinter::HighResolution);
                setReportPageLayout(printer);
                if (askPrinter(printer, &m_window))
                    printSource(source, choice, printer);
            },
            Qt::QueuedConnection);
    });
    // open returns at once, so the caller gets the dialog while it is showing.
    dialog->open();
    return dialog;
}

bool ReportActions::askPrinter(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Drukuj raport"));
    return dialog.exec() == QDialog::Accepted;
}

void ReportActions::askAndSavePdf() {
    const std::optional<ReportChoice> choice =
        chooseSource(QStringLiteral("Raport PDF"), QStringLiteral("Zapisz PDF…"));
    if (!choice)
        return;
    const QString pdf = m_window.windowUi().presenter().saveFileName(
        &m_window, {QStringLiteral("Zapisz raport PDF"), kPdfFilter, QStringLiteral("pdf"), suggestedPdfName(*choice)});
    // An empty name means the user cancelled and nothing is written.
    if (!pdf.isEmpty())
        savePdf(*choice, pdf);
}

void ReportActions::askAndPreview() {
    // The returned dialog is not needed here; it deletes itself on close.
    if (const std::optional<ReportChoice> choice =
            chooseSource(QStringLiteral("Podgląd wydruku"), QStringLiteral("Podgląd")))
        openPreview(*choice);
}

void ReportActions::askAndPrint() {
    const std::optional<ReportChoice> choice = chooseSource(QStringLiteral("Drukuj raport"), QStringLiteral("Dalej…"));
    if (!choice)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The layout is set before the print dialog so that the dialog starts from it.
    setReportPageLayout(printer);
    if (askPrinter(printer, &m_window))
        print(*choice, printer);
}

} // namespace jpkwb::gui
