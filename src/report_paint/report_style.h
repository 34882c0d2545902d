#pragma once
// The look of the report on one paint device: the page area, the fonts with their metrics on that
// device, the colours, and the wrapping of a text into lines. Lengths are device pixels; mm()
// converts from millimetres, so the same layout serves a PDF file at 1200 dpi and a printer.
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QStringList>

class QPaintDevice;
class QPainter;

namespace jpkwb {

struct ReportFace {
    QFont font;
    QFontMetricsF metrics;
    ReportFace(const QFont& f, const QPaintDevice* device) : font(f), metrics(f, device) {}
    double lineHeight() const { return metrics.lineSpacing(); }
};

class ReportStyle {
public:
    explicit ReportStyle(const QPaintDevice& device);

    double mm(double millimetres) const { return millimetres * m_pixelsPerMm; }
    // The page's area for the body (above the footer) and for the footer.
    double top() const { return 0; }
    double bodyBottom() const { return m_bodyBottom; }
    double width() const { return m_width; }
    double height() const { return m_height; }

    ReportFace title;
    ReportFace heading;
    ReportFace body;
    ReportFace bodyBold;
    ReportFace small;
    ReportFace table;
    ReportFace tableBold;
    // The summary's eight columns of amounts.
    ReportFace compact;
    ReportFace compactBold;

    static QColor ink() { return QColor(0x20, 0x20, 0x20); }
    static QColor accent() { return QColor(0x1f, 0x3a, 0x5f); }
    static QColor muted() { return QColor(0x5f, 0x66, 0x70); }
    static QColor rule() { return QColor(0x9a, 0xa5, 0xb1); }
    static QColor headFill() { return QColor(0xdd, 0xe4, 0xee); }
    static QColor shade() { return QColor(0xf3, 0xf5, 0xf8); }
    static QColor error() { return QColor(0xa0, 0x18, 0x18); }
    static QColor warning() { return QColor(0x8a, 0x5a, 0x00); }

    // Draws one line of text with its top at `top`.
    static void drawLine(QPainter& painter, const ReportFace& face, double x, double top, const QString& text);

private:
    double m_pixelsPerMm;
    double m_width;
    double m_height;
    double m_bodyBottom;
};

// The text in lines no wider than `width`: broken between words, a word wider than a line broken
// between its characters; at most `maxLines` lines, the last one ending in "…" when the text goes on.
// Blanks and line breaks inside the text count as one space. An empty text is one empty line.
QStringList wrapText(const QFontMetricsF& metrics, const QString& text, double width, int maxLines);

} // namespace jpkwb
