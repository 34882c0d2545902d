#include "report_style.h"

#include "report_fonts.h"

#include <QPaintDevice>
#include <QPainter>

namespace jpkwb {

namespace {

QFont Font(const QString& family, double points, bool bold) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    // The same advances on every device: no hinting to the device's pixels.
    font.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: "fl" stays two letters, so that the text copied or searched in the PDF is the
    // text of the file.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace

ReportStyle::ReportStyle(const QPaintDevice& device)
    : title(Font(reportFontFamily(), 16, true), &device), heading(Font(reportFontFamily(), 11, true), &device),
      body(Font(reportFontFamily(), 9, false), &device), bodyBold(Font(reportFontFamily(), 9, true), &device),
      small(Font(reportFontFamily(), 7, false), &device), table(Font(reportFontFamily(), 7.5, false), &device),
      tableBold(Font(reportFontFamily(), 7.5, true), &device), compact(Font(reportFontFamily(), 7, false), &device),
      compactBold(Font(reportFontFamily(), 7, true), &device), m_pixelsPerMm(device.logicalDpiX() / 25.4),
      m_width(device.width()), m_height(device.height()) {
    // The footer takes the last lines of the page.
    m_bodyBottom = m_height - small.lineHeight() - mm(3);
}

void ReportStyle::drawLine(QPainter& painter, const ReportFace& face, double x, double top, const QString& text) {
    painter.setFont(face.font);
    painter.drawText(QPointF(x, top + face.metrics.ascent()), text);
}

QStringList wrapText(const QFontMetricsF& metrics, const QString& text, double width, int maxLines) {
    const QString simple = text.simplified();
    if (metrics.horizontalAdvance(simple) <= width)
        return {simple};
    QStringList lines;
    QString line;
    const auto push = [&](const QString& done) {
        lines << done;
        return lines.size() >= maxLines;
    };
    bool full = false;
    const QStringList words = simple.split(u' ');
    qsizetype word = 0;
    for (; word < words.size() && !full; ++word) {
        const QString& w = words[word];
        const QString candidate = line.isEmpty() ? w : line + u' ' + w;
        if (metrics.horizontalAdvance(candidate) <= width) {
            line = candidate;
            continue;
        }
        if (!line.isEmpty()) {
            full = push(line);
            line.clear();
            if (full)
                break;
        }
        if (metrics.horizontalAdvance(w) <= width) {
            line = w;
            continue;
        }
        // A word wider than the line: broken between characters (a surrogate pair stays whole),
        // measured one character at a time so that a long word costs its length, not its square.
        double used = 0;
        for (qsizetype i = 0; i < w.size() && !full;) {
            const qsizetype n = w[i].isHighSurrogate() && i + 1 < w.size() ? 2 : 1;
            const QString piece = w.mid(i, n);
            const double advance = metrics.horizontalAdvance(piece);
            if (!line.isEmpty() && used + advance > width) {
                full = push(line);
                line.clear();
                used = 0;
                continue;
            }
            line += piece;
            used += advance;
            i += n;
        }
    }
    if (full) {
        // The text goes on past the last line: its end shows it.
        QString& last = lines.last();
        const QString ellipsis(QChar(0x2026));
        while (!last.isEmpty() && metrics.horizontalAdvance(last + ellipsis) > width)
            last.chop(1);
        last += ellipsis;
    } else if (!line.isEmpty() || lines.isEmpty()) {
        lines << line;
    }
    return lines;
}

} // namespace jpkwb
