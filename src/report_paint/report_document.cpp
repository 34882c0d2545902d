/*
 * Lays out and paints the paged report of a JPK_WB file. The summary pages come first (title
 * block, header fields, monthly sums, control sums, balance chart, findings, optional signatures),
 * then the operations table with sums carried from page to page. Every section writes through a
 * Flow that moves a y position down the pages; the same calls run without a painter to count pages
 * and with one to paint, so both passes break pages alike. ReportDocument::prepare reads the model
 * and counts the operations in one streamed pass, trying every possible start height at once.
 * paint must follow prepare; it scans the file again for the rows and throws when the file changed
 * in between.
 */
#include "report_document.h"

#include "app/actions.h"
#include "balance_chart.h"
#include "common/error.h"
#include "common/number_text.h"
#include "report_style.h"
#include "validation/jpk_file_scan.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <functional>

namespace jpkwb {

namespace {

// Ends the painting of a preview at its last page.
struct PageLimitReached {};

// Shown for every missing value. ControlSection also compares against it to tell "nothing to
// compare" apart from a difference.
const QString kNone = QStringLiteral("—");

// The pages as they are filled from the top down. Without a painter the same calls only count the
// pages, so that counting and painting can never lay out differently.
class Flow {
public:
    // pageCount is used only in the "page N of M" footer text; a pageLimit of 0 means no limit.
    Flow(const ReportStyle& style, QPagedPaintDevice* device, QPainter* painter, QString footer = QString(),
         int pageCount = 0, int pageLimit = 0)
        : m_style(style), m_device(device), m_painter(painter), m_footer(std::move(footer)), m_pageCount(pageCount),
          m_pageLimit(pageLimit) {}

    const ReportStyle& style() const { return m_style; }
    QPainter* painter() const { return m_painter; }
    int page() const { return m_page; }
    bool atTop() const { return y <= m_style.top(); }
    double bottom() const { return m_style.bodyBottom(); }

    // A new page unless `height` fits below y (or y is at the top already).
    void ensure(double height) {
        // At the top of a page an item is placed even when it is taller than the body, so ensure
        // never starts two empty pages in a row.
        if (y + height > bottom() && !atTop())
            newPage();
    }
    void newPage() {
        // The footer of the page being left is painted before the limit check. With a limit of N,
        // page N gets its footer, then PageLimitReached is thrown while m_page is still N.
        paintFooter();
        if (m_pageLimit > 0 && m_page >= m_pageLimit)
            throw PageLimitReached();
        // Counting flows have neither a painter nor a device, so they only advance the counters.
        if (m_painter && m_device)
            m_device->newPage();
        ++m_page;
        y = m_style.top();
    }
    // The last page is done.
    void finish() { paintFooter(); }

    double y = 0;

private:
    void paintFooter() {
        if (!m_painter)
            return;
        const ReportFace& face = m_style.small;
        // The footer sits on the last small line of the page, with a rule 1.2 mm above it. The
        // page text is right-aligned, and the footer text is elided to leave room for it plus 5
        // mm.
        const double top = m_style.height() - face.lineHeight();
        QPainter& p = *m_painter;
        p.setPen(QPen(ReportStyle::rule(), m_style.mm(0.2)));
        p.drawLine(QPointF(0, top - m_style.mm(1.2)), QPointF(m_style.width(), top - m_style.mm(1.2)));
        p.setPen(ReportStyle::muted());
        const QString pageText = QStringLiteral("Strona %1 z %2").arg(m_page).arg(m_pageCount);
        const double pageWidth = face.metrics.horizontalAdvance(pageText);
        const QString left =
            face.metrics.elidedText(m_footer, Qt::ElideRight, m_style.width() - pageWidth - m_style.mm(5));
        ReportStyle::drawLine(p, face, 0, top, left);
        ReportStyle::drawLine(p, face, m_style.width() - pageWidth, top, pageText);
    }

    const ReportStyle& m_style;
    QPagedPaintDevice* m_device;
    QPainter* m_painter;
    QString m_footer;
    int m_pageCount;
    int m_pageLimit;
    // Pages count from 1, so a counting flow's final page() is the number of pages it used.
    int m_page = 1;
};

struct Column {
    QString title;
    double width; // millimetres
    bool right = false;
};

// A table whose cells wrap; rows never split across pages, the column headings repeat on each page.
class Table {
public:
    struct Row {
        std::vector<QStringList> cells;
        double height = 0;
    };

    Table(const ReportStyle& style, const std::vector<Column>& columns, const ReportFace& face, int maxLines,
          const ReportFace* headFace = nullptr)
        : m_style(style), m_face(face), m_headFace(headFace ? *headFace : style.tableBold), m_maxLines(maxLines) {
        // Column widths are converted from millimetres to device units, and each column's left
        // edge is the sum of the widths before it, starting at 0.
        double x = 0;
        for (const Column& c : columns) {
            m_columns.push_back({c.title, style.mm(c.width), c.right});
            m_lefts.push_back(x);
            x += style.mm(c.width);
        }
        QStringList titles;
        for (const Column& c : columns)
            titles << c.title;
        // The column headings are laid out once, with at most three lines per cell, and are
        // repeated on every page.
        m_head = lay(titles, m_headFace, 3);
    }

    double padX() const { return m_style.mm(1.1); }
    double padY() const { return m_style.mm(0.7); }

    // A maxLines of 0 falls back to the table's own limit. The row height comes from the cell with
    // the most lines: three lines in a face of line height h give 3h + 2·padY. Texts beyond the
    // number of columns are ignored; fewer texts give fewer cells.
    Row lay(const QStringList& texts, const ReportFace& face, int maxLines = 0) const {
        Row row;
        int lines = 1;
        for (qsizetype i = 0; i < texts.size() && i < qsizetype(m_columns.size()); ++i) {
            // Numbers and amounts (the right-aligned columns) are never wrapped: a line each, as given.
            if (m_columns[i].right) {
                row.cells.push_back(texts[i].split(u'\n'));
            } else {
                QStringList lines;
                // Explicit newlines stay as breaks, and each part wraps on its own within the
                // column width less the padding on both sides.
                for (const QString& part : texts[i].split(u'\n'))
                    lines << wrapText(face.metrics, part, m_columns[i].width - 2 * padX(),
                                      maxLines > 0 ? maxLines : m_maxLines);
                row.cells.push_back(lines);
            }
            lines = std::max(lines, int(row.cells.back().size()));
        }
        row.height = lines * face.lineHeight() + 2 * padY();
        return row;
    }
    Row lay(const QStringList& texts) const { return lay(texts, m_face); }

    double headHeight() const { return m_head.height; }

    void paintHead(QPainter* p, double y) const {
        if (!p)
            return;
        p->fillRect(QRectF(0, y, totalWidth(), m_head.height), ReportStyle::headFill());
        paintCells(*p, y, m_head, m_headFace, ReportStyle::ink());
    }

    void paintRow(QPainter* p, double y, const Row& row, const ReportFace& face, bool shaded,
                  const QColor& ink = ReportStyle::ink()) const {
        if (!p)
            return;
        if (shaded)
            p->fillRect(QRectF(0, y, totalWidth(), row.height), ReportStyle::shade());
        paintCells(*p, y, row, face, ink);
        p->setPen(QPen(ReportStyle::headFill(), m_style.mm(0.15)));
        // Each row is closed with a thin rule across the table's full width.
        p->drawLine(QPointF(0, y + row.height), QPointF(totalWidth(), y + row.height));
    }

    // Adds a row to the flow: on a new page (below the headings) when it does not fit.
    void add(Flow& flow, const Row& row, const ReportFace& face, bool shaded,
             const QColor& ink = ReportStyle::ink()) const {
        // Unlike Flow::ensure, this tests the fit even at the top of a page, and it repeats the
        // column headings on the new page.
        if (flow.y + row.height > flow.bottom()) {
            flow.newPage();
            paintHead(flow.painter(), flow.y);
            flow.y += headHeight();
        }
        paintRow(flow.painter(), flow.y, row, face, shaded, ink);
        flow.y += row.height;
    }

    // The headings, with room for the first row below them.
    void start(Flow& flow, double firstRow) const {
        // The headings and the room for the first row are asked for together, so the headings
        // never stand alone at the foot of a page.
        flow.ensure(headHeight() + firstRow);
        paintHead(flow.painter(), flow.y);
        flow.y += headHeight();
    }

private:
    struct Placed {
        QString title;
        double width;
        bool right;
    };

    // totalWidth reads back(), so a table needs at least one column.
    double totalWidth() const { return m_lefts.back() + m_columns.back().width; }

    void paintCells(QPainter& p, double y, const Row& row, const ReportFace& face, const QColor& ink) const {
        p.setPen(ink);
        for (size_t i = 0; i < row.cells.size(); ++i) {
            double top = y + padY();
            for (const QString& line : row.cells[i]) {
                const double room = m_columns[i].width - 2 * padX();
                const double advance = face.metrics.horizontalAdvance(line);
                // A number 30 units wide in a 20-unit room is drawn from the left padding, scaled
                // horizontally by 2/3.
                if (m_columns[i].right && advance > room) {
                    // A number wider than its column is narrowed, never wrapped or cut.
                    p.save();
                    p.translate(m_lefts[i] + padX(), 0);
                    p.scale(room / advance, 1);
                    ReportStyle::drawLine(p, face, 0, top, line);
                    p.restore();
                } else {
                    // Right-aligned lines end padX before the column's right edge; the other lines
                    // start padX after its left edge.
                    const double x =
                        m_columns[i].right ? m_lefts[i] + m_columns[i].width - padX() - advance : m_lefts[i] + padX();
                    ReportStyle::drawLine(p, face, x, top, line);
                }
                top += face.lineHeight();
            }
        }
    }

    const ReportStyle& m_style;
    const ReportFace& m_face;
    const ReportFace& m_headFace;
    int m_maxLines;
    std::vector<Placed> m_columns;
    std::vector<double> m_lefts;
    Row m_head;
};

// ---- the summary pages -----------------------------------------------------------------------------

QString OrNone(const QString& text) {
    return text.isEmpty() ? kNone : text;
}

QString Cents(const std::optional<qint64>& cents) {
    return cents ? formatCents(*cents) : kNone;
}

// Each part is trimmed and blank parts are dropped, so a separator never doubles: {"Ulica", "  ",
// "5"} joined with " " gives "Ulica 5".
QString Joined(const QStringList& parts, const QString& separator) {
    QStringList kept;
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            kept << part.trimmed();
    return kept.join(separator);
}

void Heading(Flow& flow, const QString& text, double following) {
    const ReportStyle& s = flow.style();
    // There is a 5 mm gap above the heading unless it is at the top of a page. The heading and
    // `following` are ensured together, so the heading keeps the start of its section on the same
    // page.
    const double before = flow.atTop() ? 0 : s.mm(5);
    const double height = before + s.heading.lineHeight() + s.mm(2);
    flow.ensure(height + following);
    if (!flow.atTop())
        flow.y += before;
    if (QPainter* p = flow.painter()) {
        p->setPen(ReportStyle::accent());
        ReportStyle::drawLine(*p, s.heading, 0, flow.y, text);
        p->setPen(QPen(ReportStyle::accent(), s.mm(0.3)));
        const double line = flow.y + s.heading.lineHeight() + s.mm(0.6);
        p->drawLine(QPointF(0, line), QPointF(s.width(), line));
    }
    flow.y += s.heading.lineHeight() + s.mm(2);
}

// A paragraph of wrapped text.
void Paragraph(Flow& flow, const ReportFace& face, const QString& text, const QColor& ink = ReportStyle::ink()) {
    const ReportStyle& s = flow.style();
    // The text wraps to the full body width, at most 40 lines. Each line is checked on its own, so
    // a paragraph may split across pages.
    for (const QString& line : wrapText(face.metrics, text, s.width(), 40)) {
        flow.ensure(face.lineHeight());
        if (QPainter* p = flow.painter()) {
            p->setPen(ink);
            ReportStyle::drawLine(*p, face, 0, flow.y, line);
        }
        flow.y += face.lineHeight();
    }
}

// Labels on the left, values (each of several lines) on the right.
void Fields(Flow& flow, const std::vector<std::pair<QString, QStringList>>& fields) {
    const ReportStyle& s = flow.style();
    // Labels take a 42 mm column. Each value wraps to at most 8 lines, and empty values show the
    // dash. All lines of one field are kept on the same page.
    const double labelWidth = s.mm(42);
    const double valueWidth = s.width() - labelWidth;
    for (const auto& [label, values] : fields) {
        QStringList lines;
        for (const QString& value : values)
            lines << wrapText(s.body.metrics, OrNone(value), valueWidth, 8);
        const double height = lines.size() * s.body.lineHeight() + s.mm(0.8);
        flow.ensure(height);
        if (QPainter* p = flow.painter()) {
            p->setPen(ReportStyle::muted());
            ReportStyle::drawLine(*p, s.body, 0, flow.y, label);
            p->setPen(ReportStyle::ink());
            double top = flow.y;
            for (const QString& line : lines) {
                ReportStyle::drawLine(*p, s.body, labelWidth, top, line);
                top += s.body.lineHeight();
            }
        }
        flow.y += height;
    }
}

QString PurposeText(const QString& code) {
    // The two known purpose codes get a description; any other code is shown as it stands.
    if (code == u"1")
        return QStringLiteral("1 (złożenie pliku)");
    if (code == u"2")
        return QStringLiteral("2 (korekta pliku)");
    return code;
}

QStringList AddressLines(const ReportModel& m) {
    // The street is written as street, house number and then "/flat" when a flat number is given.
    QString street = Joined({m.item("Ulica"), m.item("NrDomu")}, QStringLiteral(" "));
    if (!m.item("NrLokalu").isEmpty())
        street += u'/' + m.item("NrLokalu");
    QString town = Joined({m.item("KodPocztowy"), m.item("Miejscowosc")}, QStringLiteral(" "));
    // The post office is added only when it names a place other than the town.
    if (!m.item("Poczta").isEmpty() && m.item("Poczta") != m.item("Miejscowosc"))
        town = Joined({town, QStringLiteral("poczta ") + m.item("Poczta")}, QStringLiteral(", "));
    const auto labelled = [&m](const char* label, const char* item) {
        return m.item(item).isEmpty() ? QString() : QString::fromUtf8(label) + m.item(item);
    };
    const QString region = Joined({labelled("gmina ", "Gmina"), labelled("powiat ", "Powiat"),
                                   labelled("woj. ", "Wojewodztwo"), labelled("kraj ", "KodKraju")},
                                  QStringLiteral(", "));
    QStringList lines;
    for (const QString& line : {street, town, region})
        if (!line.isEmpty())
            lines << line;
    // When the address has no parts, one empty line is returned, so Fields shows the dash.
    return lines.isEmpty() ? QStringList{QString()} : lines;
}

QString WithCurrency(const std::optional<qint64>& cents, const QString& currency) {
    if (!cents)
        return kNone;
    // The currency code follows the amount after a space, only when one is given.
    return currency.isEmpty() ? formatCents(*cents) : formatCents(*cents) + u' ' + currency;
}

void TitleBlock(Flow& flow, const ReportModel& m, const QDateTime& createdAt, bool operations) {
    const ReportStyle& s = flow.style();
    if (QPainter* p = flow.painter()) {
        p->setPen(ReportStyle::accent());
        ReportStyle::drawLine(*p, s.title, 0, flow.y, QStringLiteral("Raport pliku JPK_WB"));
    }
    flow.y += s.title.lineHeight() + s.mm(1);
    Paragraph(flow, s.body, QStringLiteral("Plik: ") + m.title, ReportStyle::muted());
    Paragraph(flow, s.body,
              QStringLiteral("Raport utworzono: ") + createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                  (operations ? QString() : QStringLiteral("; bez tabeli operacji")),
              ReportStyle::muted());
    // The verdict where the signer starts reading: the findings may stand pages further on.
    bool schemaValid = true;
    // Any finding of the schema rule or the XML syntax rule marks the file as not matching the
    // schema.
    for (const Finding& finding : m.checks.findings)
        if (finding.rule == QLatin1String(rule::kSchema) || finding.rule == QLatin1String(rule::kXmlSyntax))
            schemaValid = false;
    const qint64 found = m.checks.errorCount + m.checks.warningCount;
    QStringList counts;
    if (m.checks.errorCount > 0)
        counts << CountedNoun(m.checks.errorCount, "błąd", "błędy", "błędów");
    if (m.checks.warningCount > 0)
        counts << CountedNoun(m.checks.warningCount, "ostrzeżenie", "ostrzeżenia", "ostrzeżeń");
    const QString status =
        QStringLiteral("Stan pliku: %1; kontrola zgodności: %2")
            .arg(schemaValid ? QStringLiteral("zgodny ze schemą XSD") : QStringLiteral("niezgodny ze schemą XSD"),
                 found == 0
                     ? QStringLiteral("brak uwag")
                     : CountedNoun(found, "ustalenie", "ustalenia", "ustaleń") + QStringLiteral(" (") +
                           counts.join(QStringLiteral(", ")) + QStringLiteral(") — zob. sekcję „Kontrola zgodności”"));
    flow.y += s.mm(1.5);
    // The status line is red for a schema mismatch or any error, amber when only warnings were
    // found, and plain ink otherwise.
    Paragraph(flow, s.bodyBold, status,
              !schemaValid || m.checks.errorCount > 0 ? ReportStyle::error()
              : found > 0                             ? ReportStyle::warning()
                                                      : ReportStyle::ink());
    // An incomplete read gets a red warning that the sums cover only the operations before the
    // break.
    if (!m.complete) {
        flow.y += s.mm(1.5);
        Paragraph(flow, s.bodyBold,
                  QStringLiteral("Plik nie został odczytany do końca (błąd składni XML, zob. kontrola zgodności): "
                                 "podsumowanie obejmuje tylko operacje zapisane przed błędem."),
                  ReportStyle::error());
    }
}

void HeaderSections(Flow& flow, const ReportModel& m) {
    const QString currency = m.item("DomyslnyKodWaluty");
    Heading(flow, QStringLiteral("Nagłówek"), flow.style().body.lineHeight() * 3);
    const QString form = Joined(
        {m.item("KodFormularza"),
         m.item("kodSystemowy").isEmpty() ? QString() : QStringLiteral("kod systemowy ") + m.item("kodSystemowy"),
         m.item("wersjaSchemy").isEmpty() ? QString() : QStringLiteral("wersja schemy ") + m.item("wersjaSchemy"),
         m.item("WariantFormularza").isEmpty() ? QString() : QStringLiteral("wariant ") + m.item("WariantFormularza")},
        QStringLiteral(", "));
    // The period is shown when either end is present, with a missing end shown as the dash; with
    // both ends missing Fields shows the dash for the whole field.
    const QString period = m.item("DataOd").isEmpty() && m.item("DataDo").isEmpty()
                               ? QString()
                               : OrNone(m.item("DataOd")) + QStringLiteral(" – ") + OrNone(m.item("DataDo"));
    Fields(flow, {
                     {QStringLiteral("Formularz"), {form}},
                     {QStringLiteral("Cel złożenia"), {PurposeText(m.item("CelZlozenia"))}},
                     {QStringLiteral("Okres"), {period}},
                     {QStringLiteral("Data wytworzenia"), {m.item("DataWytworzeniaJPK")}},
                     {QStringLiteral("Kod urzędu skarbowego"), {m.item("KodUrzedu")}},
                     {QStringLiteral("Waluta"), {currency}},
                 });
    Heading(flow, QStringLiteral("Podmiot"), flow.style().body.lineHeight() * 3);
    Fields(flow, {
                     {QStringLiteral("Pełna nazwa"), {m.item("PelnaNazwa")}},
                     {QStringLiteral("NIP"), {m.item("NIP")}},
                     {QStringLiteral("REGON"), {m.item("REGON")}},
                     {QStringLiteral("Adres"), AddressLines(m)},
                 });
    Heading(flow, QStringLiteral("Rachunek"), flow.style().body.lineHeight() * 3);
    Fields(flow, {
                     {QStringLiteral("Numer rachunku"), {m.item("NumerRachunku")}},
                     {QStringLiteral("Saldo początkowe"), {WithCurrency(m.openingBalance, currency)}},
                     {QStringLiteral("Saldo końcowe"), {WithCurrency(m.closingBalance, currency)}},
                 });
}

QStringList SummaryCells(const QString& label, const ReportSummary& summary) {
    // The eight cells follow the column order of SummarySection's table.
    return {label,
            formatCount(summary.operations),
            formatCents(summary.credits),
            formatCents(summary.debits),
            Cents(summary.openingBalance),
            Cents(summary.closingBalance),
            Cents(summary.largestCredit),
            Cents(summary.largestDebit)};
}

struct MonthLine {
    int year;
    int month;
    const ReportSummary* summary; // none: a month of the period without operations
};

// Every month of the period (DataOd to DataDo), those without operations too, with the months of
// operations outside it in calendar order; operations without a date last.
std::vector<MonthLine> PeriodMonths(const ReportModel& m) {
    std::vector<MonthLine> lines;
    const QDate from = QDate::fromString(m.item("DataOd"), Qt::ISODate);
    const QDate to = QDate::fromString(m.item("DataDo"), Qt::ISODate);
    // A period of more than twenty years is no period of a statement: only its months with operations.
    if (from.isValid() && to.isValid() && from <= to && from.daysTo(to) < 366 * 20)
        for (QDate d(from.year(), from.month(), 1); d <= to; d = d.addMonths(1))
            lines.push_back({d.year(), d.month(), nullptr});
    for (const ReportMonth& month : m.months) {
        auto at = std::find_if(lines.begin(), lines.end(),
                               [&](const MonthLine& l) { return l.year == month.year && l.month == month.month; });
        if (at != lines.end())
            at->summary = &month.summary;
        else
            lines.push_back({month.year, month.month, &month.summary});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const MonthLine& a, const MonthLine& b) {
        // year·12 + month orders the months by calendar. Year 0 gets the largest key, so those
        // lines go last, and stable_sort keeps them in m.months order.
        const auto key = [](const MonthLine& l) { return l.year == 0 ? 1'000'000 : l.year * 12 + l.month; };
        return key(a) < key(b);
    });
    return lines;
}

void SummarySection(Flow& flow, const ReportModel& m) {
    const ReportStyle& s = flow.style();
    // The column widths add up to 179.8 mm. Cells wrap to at most three lines, in the compact face
    // with bold headings.
    const Table table(s,
                      {{QStringLiteral("Miesiąc"), 26},
                       {QStringLiteral("Operacje"), 17, true},
                       {QStringLiteral("Uznania"), 22.8, true},
                       {QStringLiteral("Obciążenia"), 22.8, true},
                       {QStringLiteral("Saldo otwarcia"), 22.8, true},
                       {QStringLiteral("Saldo zamknięcia"), 22.8, true},
                       {QStringLiteral("Największe uznanie"), 22.8, true},
                       {QStringLiteral("Największe obciążenie"), 22.8, true}},
                      s.compact, 3, &s.compactBold);
    Heading(flow, QStringLiteral("Podsumowanie operacji"), table.headHeight() + s.compact.lineHeight() * 2);
    table.start(flow, s.compact.lineHeight() * 2);
    bool shaded = false;
    // Rows alternate shading. A month without operations gets two cells and muted ink.
    for (const auto& [year, month, summary] : PeriodMonths(m)) {
        const QStringList cells = summary ? SummaryCells(monthName(year, month), *summary)
                                          : QStringList{monthName(year, month), QStringLiteral("brak operacji")};
        table.add(flow, table.lay(cells), s.compact, shaded, summary ? ReportStyle::ink() : ReportStyle::muted());
        shaded = !shaded;
    }
    // The total row is laid out in bold and is not shaded.
    table.add(flow, table.lay(SummaryCells(QStringLiteral("Razem"), m.total), s.compactBold), s.compactBold, false);
    flow.y += s.mm(1.5);
    QString note =
        QStringLiteral("Kwoty w walucie rachunku%1. Saldo otwarcia: saldo przed pierwszą operacją "
                       "okresu (jej SaldoOperacji pomniejszone o KwotaOperacji); saldo zamknięcia: "
                       "SaldoOperacji ostatniej operacji; obciążenia jako kwoty dodatnie.")
            .arg(m.item("DomyslnyKodWaluty").isEmpty() ? QString()
                                                       : QStringLiteral(" (") + m.item("DomyslnyKodWaluty") + u')');
    // Operations whose amount cannot be summed are named in the note with their count, because
    // they are left out of every sum.
    if (m.total.uncounted > 0)
        note +=
            QStringLiteral(" Operacji bez kwoty, którą można zsumować: %1 (nie weszły do sum).").arg(m.total.uncounted);
    Paragraph(flow, s.small, note, ReportStyle::muted());
}

// The result is "brak w pliku" when the file lacks the value, the dash when nothing could be
// computed, and "zgodne" when the two are equal. Otherwise it is the file's value minus the
// computed one: 10000 in the file against 9950 computed gives a difference of 50 hundredths.
QString Agreement(const std::optional<qint64>& inFile, const std::optional<qint64>& computed, bool amount) {
    if (!inFile)
        return QStringLiteral("brak w pliku");
    if (!computed)
        return kNone;
    if (*inFile == *computed)
        return QStringLiteral("zgodne");
    const qint64 difference = *inFile - *computed;
    return QStringLiteral("różnica ") + (amount ? formatCents(difference) : formatCount(difference));
}

void ControlSection(Flow& flow, const ReportModel& m) {
    const ReportStyle& s = flow.style();
    const Table table(s,
                      {{QStringLiteral("Pozycja"), 70},
                       {QStringLiteral("W pliku"), 35, true},
                       {QStringLiteral("Z operacji"), 35, true},
                       {QStringLiteral("Zgodność"), 40}},
                      s.table, 3);
    // The heading asks for room for the column headings plus five table lines.
    Heading(flow, QStringLiteral("Sumy kontrolne"), table.headHeight() + s.table.lineHeight() * 5);
    table.start(flow, s.table.lineHeight() * 2);
    const std::optional<qint64> rows = m.total.operations;
    const std::optional<qint64> closing = m.computedClosingBalance();
    const struct {
        const char* label;
        std::optional<qint64> inFile;
        std::optional<qint64> computed;
        bool amount;
    } lines[] = {
        {"Liczba wierszy (LiczbaWierszy)", m.controlRowCount, rows, false},
        {"Suma obciążeń (SumaObciazen)", m.controlDebits, m.total.debits, true},
        {"Suma uznań (SumaUznan)", m.controlCredits, m.total.credits, true},
        {"Saldo końcowe (SaldoKoncowe)", m.closingBalance, closing, true},
    };
    bool shaded = false;
    for (const auto& line : lines) {
        const auto value = [&line](const std::optional<qint64>& v) {
            return !v ? kNone : line.amount ? formatCents(*v) : formatCount(*v);
        };
        const QString agreement = Agreement(line.inFile, line.computed, line.amount);
        // Every result other than "zgodne" or the dash is painted red, including "brak w pliku".
        const bool differs = agreement != u"zgodne" && agreement != kNone;
        const Table::Row row =
            table.lay({QString::fromUtf8(line.label), value(line.inFile), value(line.computed), agreement});
        table.add(flow, row, s.table, shaded, differs ? ReportStyle::error() : ReportStyle::ink());
        shaded = !shaded;
    }
    flow.y += s.mm(1.5);
    Paragraph(flow, s.small,
              QStringLiteral("Z operacji: liczba operacji i sumy ich kwot; saldo końcowe jako saldo początkowe z "
                             "pliku powiększone o uznania i pomniejszone o obciążenia."),
              ReportStyle::muted());
}

void ChartSection(Flow& flow, const ReportModel& m) {
    const ReportStyle& s = flow.style();
    // The chart takes a fixed 58 mm block that its heading keeps on the same page. y advances by
    // that height even when only counting, so both passes agree.
    const double height = s.mm(58);
    Heading(flow, QStringLiteral("Saldo na koniec dnia"), height);
    if (QPainter* p = flow.painter())
        paintBalanceChart(*p, QRectF(0, flow.y, s.width(), height), m, s);
    flow.y += height;
}

void FindingsSection(Flow& flow, const ReportModel& m) {
    const ReportStyle& s = flow.style();
    const Table table(s, {{QStringLiteral("Waga"), 22}, {QStringLiteral("Ustalenie"), 158}}, s.table, 12);
    // The summary sentence is always printed; the table follows only when there are findings.
    Heading(flow, QStringLiteral("Kontrola zgodności"), s.body.lineHeight() * 2);
    Paragraph(flow, s.bodyBold, contentCheckSummary(m.checks));
    flow.y += s.mm(1.5);
    if (m.checks.findings.empty())
        return;
    table.start(flow, s.table.lineHeight() * 2);
    for (const Finding& finding : m.checks.findings) {
        const bool error = finding.severity == Finding::Error;
        const Table::Row row =
            table.lay({error ? QStringLiteral("błąd") : QStringLiteral("ostrzeżenie"), finding.text});
        // Each finding may wrap to 12 lines, and its row is coloured by severity.
        table.add(flow, row, s.table, false, error ? ReportStyle::error() : ReportStyle::warning());
    }
}

// Room to sign: who made the file, who checked it, and when.
void SignatureSection(Flow& flow) {
    const ReportStyle& s = flow.style();
    // There is a 12 mm gap above the signature lines. The body is split into three columns, and
    // each dotted line stops 8 mm short of the next column.
    const double lineGap = s.mm(12);
    Heading(flow, QStringLiteral("Podpisy"), lineGap * 3);
    const double column = s.width() / 3;
    const QString labels[] = {QStringLiteral("Sporządził"), QStringLiteral("Sprawdził"), QStringLiteral("Data")};
    flow.y += lineGap;
    if (QPainter* p = flow.painter()) {
        for (int k = 0; k < 3; ++k) {
            const double left = k * column;
            p->setPen(QPen(ReportStyle::ink(), s.mm(0.2), Qt::DotLine));
            p->drawLine(QPointF(left, flow.y), QPointF(left + column - s.mm(8), flow.y));
            p->setPen(ReportStyle::muted());
            ReportStyle::drawLine(*p, s.small, left, flow.y + s.mm(1), labels[k]);
        }
    }
    // y moves past the labels under the lines, so later content and page counting see their
    // height.
    flow.y += s.mm(1) + s.small.lineHeight();
}

void PaintSummaryPages(Flow& flow, const ReportModel& m, const QDateTime& createdAt,
                       const ReportPaintOptions& options) {
    // Both prepare (to count) and paint call this with the same model, time and options, so the
    // summary breaks pages the same way in both.
    TitleBlock(flow, m, createdAt, options.operations);
    HeaderSections(flow, m);
    SummarySection(flow, m);
    ControlSection(flow, m);
    ChartSection(flow, m);
    FindingsSection(flow, m);
    if (options.signatures)
        SignatureSection(flow);
}

// ---- the operations ------------------------------------------------------------------------------

Table OperationsTable(const ReportStyle& style) {
    // The column widths add up to 180 mm, and cells wrap to at most 12 lines.
    return Table(style,
                 {{QStringLiteral("Nr"), 16, true},
                  {QStringLiteral("Data"), 19},
                  {QStringLiteral("Kontrahent"), 45.5},
                  {QStringLiteral("Tytuł operacji"), 51.5},
                  {QStringLiteral("Kwota"), 24, true},
                  {QStringLiteral("Saldo"), 24, true}},
                 style.table, 12);
}

// The operations from one place on a page: the heading, the column headings, then each row, on a
// new page (below the column headings again) when it does not fit with the sums carried over
// below it; the sums so far at the foot of each full page, the totals after the last row.
class OperationsLayout {
public:
    explicit OperationsLayout(Flow& flow) : m_flow(flow) {}

    void place(const Table& table, const Table::Row& row, const std::optional<qint64>& amount) {
        const double sums = sumsHeight(table);
        // Before the first row, the section heading and the column headings are placed together
        // with room for that row and the sums row.
        if (m_rows == 0) {
            Heading(m_flow, QStringLiteral("Operacje"), table.headHeight() + row.height + sums);
            table.start(m_flow, row.height + sums);
        } else if (m_flow.y + row.height + sums > m_flow.bottom()) {
            paintSums(table, QStringLiteral("Do przeniesienia"));
            m_flow.newPage();
            table.paintHead(m_flow.painter(), m_flow.y);
            m_flow.y += table.headHeight();
        }
        // Shading alternates by row index, so it continues unbroken across pages.
        table.paintRow(m_flow.painter(), m_flow.y, row, m_flow.style().table, m_rows % 2 == 1);
        m_flow.y += row.height;
        if (amount)
            (*amount >= 0 ? m_credits : m_debits) += *amount >= 0 ? *amount : -*amount;
        ++m_rows;
    }

    // The totals below the last row.
    void finish(const Table& table) {
        // The totals always fit, because every row was placed with room for a sums row left below
        // it.
        if (m_rows > 0)
            paintSums(table, QStringLiteral("Razem"));
    }

    const Flow& flow() const { return m_flow; }

private:
    // The label and the row count go in the counterparty column, and the two line names in the
    // title column. The credits and the negated debits go in the amount column, one per line.
    QStringList sumCells(const QString& label) const {
        return {QString(),
                QString(),
                label + QStringLiteral(" (") + formatCount(m_rows) + QStringLiteral(")"),
                QStringLiteral("uznania\nobciążenia"),
                formatCents(m_credits) + u'\n' + formatCents(-m_debits),
                QString()};
    }
    // The room the sums take: two lines, the credits over the debits.
    double sumsHeight(const Table& table) const { return 2 * m_flow.style().tableBold.lineHeight() + 2 * table.padY(); }
    void paintSums(const Table& table, const QString& label) {
        // A maxLines of 2 holds the sums row to the height that sumsHeight reserved.
        const Table::Row row = table.lay(sumCells(label), m_flow.style().tableBold, 2);
        table.paintRow(m_flow.painter(), m_flow.y, row, m_flow.style().tableBold, false);
        m_flow.y += row.height;
    }

    Flow& m_flow;
    qint64 m_rows = 0;
    qint64 m_credits = 0;
    qint64 m_debits = 0;
};

// Lays out each operation once as the pass reads it and places it into every layout: with a
// painter, the one that paints; while the first pass counts, one for each place on a page where
// the section may begin, so that it can follow the summary on its last page whatever that holds.
class OperationPages : public JpkFileVisitor {
public:
    OperationPages(const Table& table, std::vector<OperationsLayout*> layouts, qint64 rowLimit)
        : m_table(table), m_layouts(std::move(layouts)), m_rowLimit(rowLimit) {}

    void header(const ScannedHeader&) override {}
    void finished(const ScannedControls&, bool) override {}

    void row(const ScannedRow& row) override {
        // The second pass paints no row that the first did not count (the pages were counted so).
        if (m_rowLimit >= 0 && row.position > m_rowLimit)
            return;
        // Each row is laid out once and shared by every layout. The counterparty and title arrive
        // as UTF-8 bytes.
        const Table::Row laid = m_table.lay({
            row.number ? QString::number(*row.number) : kNone,
            row.day ? dayText(*row.day) : kNone,
            QString::fromUtf8(row.name.data(), qsizetype(row.name.size())),
            QString::fromUtf8(row.description.data(), qsizetype(row.description.size())),
            Cents(row.amount),
            Cents(row.balance),
        });
        for (OperationsLayout* layout : m_layouts)
            layout->place(m_table, laid, row.amount);
        // Counts only the rows that were laid out and placed.
        ++m_rows;
    }

    qint64 rows() const { return m_rows; }

private:
    const Table& m_table;
    std::vector<OperationsLayout*> m_layouts;
    qint64 m_rowLimit;
    qint64 m_rows = 0;
};

// Where on a page the operations may begin: at the top of a page of their own (0), or at each
// step of this many millimetres down the page; the summary's end is rounded down the page to one.
constexpr double kStartStep = 8;

// Two stamps are equal when both the size and the modification time match; the size is −1 until
// the stamp is read.
struct FileStamp {
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const QString& path) {
    const QFileInfo info(path);
    return {info.size(), info.lastModified()};
}

} // namespace

// Holds everything prepare works out for paint: the model, the counted page numbers and the height
// at which the operations start.
struct ReportDocument::Impl {
    Impl(QPagedPaintDevice& d, ReportPaintOptions o) : device(d), options(o), style(d) {}

    QPagedPaintDevice& device;
    ReportPaintOptions options;
    ReportStyle style;
    QString path;
    FileStamp stamp;
    QDateTime createdAt;
    ReportModel model;
    qint64 operationRows = 0;
    int summaryPages = 0;
    // Where the operations begin: on the summary's last page at this height, or (at 0) on a page of
    // their own; the pages they take from there.
    double operationsStart = 0;
    int operationPages = 0;

    // Gives the report name, "NIP …", the account number and the period, joined with middle dots;
    // missing parts are left out.
    QString footer() const {
        QString period;
        if (!model.item("DataOd").isEmpty() || !model.item("DataDo").isEmpty())
            period = OrNone(model.item("DataOd")) + QStringLiteral(" – ") + OrNone(model.item("DataDo"));
        const QString nip = model.item("NIP").isEmpty() ? QString() : QStringLiteral("NIP ") + model.item("NIP");
        return Joined({QStringLiteral("Raport JPK_WB"), nip, model.item("NumerRachunku"), period},
                      QStringLiteral(" · "));
    }
};

ReportDocument::ReportDocument(QPagedPaintDevice& device, ReportPaintOptions options)
    : d(std::make_unique<Impl>(device, options)) {}

ReportDocument::~ReportDocument() = default;

// Must be called before paint and pageCount. The file's stamp and the report's creation time are
// taken at the start, so paint can detect a change made at any point from here on.
void ReportDocument::prepare(const QString& path, const QString& title, ProgressSink& progress) {
    d->path = path;
    d->stamp = StampOf(path);
    d->createdAt = QDateTime::currentDateTime();
    const Table table = OperationsTable(d->style);
    // Each possible beginning laid out at once, on a first page of its own.
    std::vector<double> starts{d->style.top()};
    // With the 8 mm step, the starts are the page top, top + 8 mm, top + 16 mm, and so on, as long
    // as they stay above the body's bottom.
    for (double y = d->style.top() + d->style.mm(kStartStep); y < d->style.bodyBottom(); y += d->style.mm(kStartStep))
        starts.push_back(y);
    std::vector<std::unique_ptr<Flow>> flows;
    std::vector<std::unique_ptr<OperationsLayout>> layouts;
    std::vector<OperationsLayout*> placed;
    for (const double y : starts) {
        // Each counting flow begins its own page 1 at its start height, and its own layout tracks
        // the rows from there.
        flows.push_back(std::make_unique<Flow>(d->style, nullptr, nullptr));
        flows.back()->y = y;
        layouts.push_back(std::make_unique<OperationsLayout>(*flows.back()));
        placed.push_back(layouts.back().get());
    }
    OperationPages counter(table, placed, -1);
    // When operations are turned off, no visitor is passed, so operationRows stays 0 and the
    // report has summary pages only.
    d->model = readReportModel(path, title, progress, d->options.operations ? &counter : nullptr);
    d->operationRows = counter.rows();
    // Finishing each layout counts the page taken by the final totals row.
    for (OperationsLayout* layout : placed)
        layout->finish(table);

    // The summary is counted separately; its final y is where the operations could begin on its
    // last page.
    Flow summary(d->style, nullptr, nullptr);
    PaintSummaryPages(summary, d->model, d->createdAt, d->options);
    d->summaryPages = summary.page();
    d->operationPages = 0;
    if (d->operationRows == 0)
        return;
    // The first beginning below the summary's end; a page of its own when there is none.
    size_t chosen = 0;
    // Index 0, a page of its own, is chosen only when no start height at or below the summary's
    // end remains on that page.
    for (size_t i = 1; i < starts.size() && chosen == 0; ++i)
        if (starts[i] >= summary.y)
            chosen = i;
    d->operationsStart = starts[chosen];
    // From the summary's last page the operations take the pages after it; from a page of their own
    // they take that page too.
    d->operationPages = flows[chosen]->page() - (chosen > 0 ? 1 : 0);
}

const ReportModel& ReportDocument::model() const {
    return d->model;
}

// Valid only after prepare; before that it is 0.
int ReportDocument::pageCount() const {
    return d->summaryPages + d->operationPages;
}

// Returns the number of pages painted. That is pageLimit when the limit stopped the painting,
// otherwise the full count.
int ReportDocument::paint(QPainter& painter, ProgressSink& progress, int pageLimit) {
    const auto checkUnchanged = [this] {
        if (!(StampOf(d->path) == d->stamp))
            throw Error(QStringLiteral("Plik \"%1\" zmienił się w czasie tworzenia raportu").arg(d->model.title));
    };
    checkUnchanged();
    Flow flow(d->style, &d->device, &painter, d->footer(), pageCount(), pageLimit);
    try {
        PaintSummaryPages(flow, d->model, d->createdAt, d->options);
        if (d->operationRows > 0) {
            // The same start height that prepare chose, so the painted pages match the counted
            // ones. At the top start the operations begin on a new page.
            if (d->operationsStart > d->style.top())
                flow.y = d->operationsStart;
            else
                flow.newPage();
            const Table table = OperationsTable(d->style);
            OperationsLayout layout(flow);
            // The rows are read from the file again, and only as many as prepare counted are
            // painted.
            OperationPages pages(table, {&layout}, d->operationRows);
            scanJpkFile(d->path, pages, progress);
            layout.finish(table);
        }
        flow.finish();
    } catch (const PageLimitReached&) {
        // The limit was reached. The post-paint file check is not run on this return.
        return flow.page();
    }
    // A change to the file during painting would make the pages disagree with the counted ones, so
    // it raises an error.
    checkUnchanged();
    return flow.page();
}

} // namespace jpkwb
