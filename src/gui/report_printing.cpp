/*
 * Reads a JPK_WB file into a ReportDocument and then either paints every page on a printer or
 * stops after reading, so that the preview can take the document through takeDocument(). The
 * progress is split into passes, one for reading and one for painting. ReportPreviewDialog owns
 * the printer, the prepared document and the source. Qt's preview widget asks the dialog to paint,
 * and the dialog paints at most kPreviewPages pages with no progress. The dialog's "Drukuj…"
 * button only emits printRequested and closes; printing the whole report is left to whoever
 * receives that signal.
 */
#include "report_printing.h"

#include "app/actions.h"
#include "common/error.h"
#include "common/progress.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace jpkwb::gui {

PrinterReportRenderer::PrinterReportRenderer(QPrinter& printer, ReportPaintOptions options, Mode mode)
    : m_printer(printer), m_options(options), m_mode(mode) {}

void PrinterReportRenderer::render(const QString& path, const QString& title, ProgressSink& progress) {
    m_document = std::make_unique<ReportDocument>(m_printer, m_options);
    // Printing with the operations table gives 2 passes: reading is pass 0 of 2 and painting is
    // pass 1 of 2. In every other case there is 1 pass, and painting (Print without operations)
    // reuses pass 0 of 1.
    const int passes = m_mode == Mode::Print && m_options.operations ? 2 : 1;
    PassProgress reading(progress, 0, passes);
    m_document->prepare(path, title, reading);
    // Prepare keeps the read document for takeDocument() and leaves m_pages at 0.
    if (m_mode == Mode::Prepare)
        return;
    m_printer.setDocName(QStringLiteral("Raport pliku JPK_WB: ") + title);
    QPainter painter;
    // If the printer cannot start, the call throws before anything is painted, naming the printer.
    if (!painter.begin(&m_printer))
        throw Error(QStringLiteral("Nie można rozpocząć wydruku na drukarce \"%1\"").arg(m_printer.printerName()));
    try {
        PassProgress painting(progress, passes - 1, passes);
        m_document->paint(painter, painting);
    } catch (...) {
        // Nothing of a stopped or failed report is sent to the printer.
        m_printer.abort();
        // end() still runs after abort() so the painter is released, and the original exception is
        // rethrown unchanged to the caller.
        painter.end();
        throw;
    }
    // m_pages is set only after end() succeeds, so a failed print reports 0 pages.
    if (!painter.end())
        throw Error(QStringLiteral("Nie można dokończyć wydruku na drukarce \"%1\"").arg(m_printer.printerName()));
    m_pages = m_document->pageCount();
}

QString PrinterReportRenderer::doneMessage() const {
    if (m_mode == Mode::Prepare)
        return QString();
    // PDF output names the file written, and any other output names the printer. The three parts
    // of the message are separated by '\r'.
    const QString where =
        m_printer.outputFormat() == QPrinter::PdfFormat ? m_printer.outputFileName() : m_printer.printerName();
    return QStringLiteral("Wydrukowano raport\r%1\rStron: %2").arg(where).arg(m_pages);
}

QString PrinterReportRenderer::outcome() const {
    if (m_mode == Mode::Prepare)
        return QStringLiteral("Podgląd raportu, stron: %1").arg(m_document ? m_document->pageCount() : 0);
    return QStringLiteral("Wydrukowano raport, stron: %1").arg(m_pages);
}

ReportPreviewDialog::ReportPreviewDialog(QWidget* parent, std::unique_ptr<QPrinter> printer,
                                         std::unique_ptr<ReportDocument> document, ReportSource source)
    : QDialog(parent), m_printer(std::move(printer)), m_document(std::move(document)), m_source(std::move(source)) {
    setObjectName(QStringLiteral("ReportPreviewDialog"));
    // The data of the window are written to a folder of their own; a file is named.
    setWindowTitle(m_source.folder ? QStringLiteral("Podgląd wydruku — raport danych w oknie")
                                   : QStringLiteral("Podgląd wydruku — raport pliku ") + m_source.title);

    // The widget paints on the dialog's own printer, so the page size and layout match what
    // printing would give.
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    m_preview->setObjectName(QStringLiteral("ReportPreview"));
    m_preview->setAccessibleName(QStringLiteral("Podgląd stron raportu"));
    // Qt emits paintRequested on every refresh or zoom, so the prepared document is painted again
    // each time. Only the first kPreviewPages pages are painted, with no progress and no stop.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* target) {
        QPainter painter(target);
        NoProgress quiet;
        try {
            m_document->paint(painter, quiet, kPreviewPages);
        } catch (const std::exception& e) {
            // The file changed since it was read: the page says so instead of a report.
            painter.drawText(QRectF(0, 0, target->width(), target->height()), Qt::AlignCenter | Qt::TextWordWrap,
                             errorText(e));
        }
    });
    // Qt's own page changes, such as scrolling, keep the "Strona x z y" label current.
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &ReportPreviewDialog::updatePageText);

    // Builds a named tool button whose click runs `slot` on this dialog; the slot is any callable.
    const auto tool = [this](const QString& text, const char* name, auto slot) {
        auto* button = new QToolButton(this);
        button->setText(text);
        button->setObjectName(QLatin1String(name));
        connect(button, &QToolButton::clicked, this, slot);
        return button;
    };
    auto* bar = new QHBoxLayout;
    bar->addWidget(tool(QStringLiteral("◀ Poprzednia"), "bt_PoprzedniaStrona", [this] {
        m_preview->setCurrentPage(m_preview->currentPage() - 1);
        // The label is set straight away after the step instead of waiting for the widget to
        // signal.
        updatePageText();
    }));
    bar->addWidget(tool(QStringLiteral("Następna ▶"), "bt_NastepnaStrona", [this] {
        m_preview->setCurrentPage(m_preview->currentPage() + 1);
        updatePageText();
    }));
    m_pageText = new QLabel(this);
    m_pageText->setObjectName(QStringLiteral("lb_StronaPodgladu"));
    bar->addWidget(m_pageText);
    bar->addStretch(1);
    bar->addWidget(tool(QStringLiteral("Pomniejsz"), "bt_Pomniejsz", [this] { m_preview->zoomOut(); }));
    bar->addWidget(tool(QStringLiteral("Powiększ"), "bt_Powieksz", [this] { m_preview->zoomIn(); }));
    bar->addWidget(tool(QStringLiteral("Cała strona"), "bt_CalaStrona", [this] { m_preview->fitInView(); }));
    bar->addWidget(tool(QStringLiteral("Szerokość strony"), "bt_SzerokoscStrony", [this] { m_preview->fitToWidth(); }));

    auto* print = new QPushButton(QStringLiteral("&Drukuj…"), this);
    print->setObjectName(QStringLiteral("bt_DrukujRaport"));
    connect(print, &QPushButton::clicked, this, [this] {
        // The signal goes out before accept(), while the dialog and its source() are still there
        // for the receiver.
        Q_EMIT printRequested();
        accept();
    });
    auto* close = new QPushButton(QStringLiteral("&Zamknij"), this);
    close->setObjectName(QStringLiteral("bt_ZamknijPodglad"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("lb_UwagaPodgladu"));
    note->setWordWrap(true);
    // The note appears only for long reports; for example, 30 pages gives "pierwsze 12 z 30
    // stron".
    if (m_document->pageCount() > kPreviewPages)
        note->setText(QStringLiteral("Podgląd pokazuje pierwsze %1 z %2 stron raportu; „Drukuj…” drukuje wszystkie.")
                          .arg(kPreviewPages)
                          .arg(m_document->pageCount()));
    buttons->addWidget(note, 1);
    buttons->addWidget(print);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_preview, 1);
    layout->addLayout(buttons);

    // A page and a half high, within the screen.
    QSize size(860, 1000);
    // The size is capped at 90% of the available screen. For example, a 1920×1040 area caps it at
    // 1728×936, so the dialog becomes 860×936.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    resize(size);
    updatePageText();
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

void ReportPreviewDialog::updatePageText() {
    // The total is the document's full page count, not the previewed one, so a 30-page report
    // reads "Strona 1 z 30".
    m_pageText->setText(QStringLiteral("Strona %1 z %2").arg(m_preview->currentPage()).arg(m_document->pageCount()));
}

} // namespace jpkwb::gui
