/*
 * Paints the balance chart into a given box. It first widens both axes to cover the period, every
 * balance point and the opening balance. It then picks round amount ticks through axisTicks and
 * day ticks through DayTicks, and draws the grid and amount labels, the day labels, the frame, the
 * bars of merged spans and the step line, in that order. The painter's state is saved on entry and
 * restored on both returns. An empty list of balance points gives only a framed box with a centred
 * message.
 */
#include "balance_chart.h"

#include "report/report_model.h"
#include "report_style.h"

#include <QDate>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace jpkwb {

namespace {

// An axis label: whole units when the step is, with decimals otherwise.
QString AmountLabel(qint64 cents, qint64 step) {
    // When every tick is a whole multiple of 100 hundredths, the last three characters are
    // chopped: the decimal separator and its two digits, in the number form the header shows. With
    // a step of 10000, the value 5000000 is labelled "50 000".
    QString text = formatCents(cents);
    if (step % 100 == 0)
        text.chop(3);
    return text;
}

// Day labels: each day for a short span, else the first of each month (or of each year).
QString DayLabel(const QDate& date, qint64 span) {
    // `span` counts days. Up to 62 days the label shows day and month, up to three 366-day years
    // it shows month and year, and beyond that the year alone.
    if (span <= 62)
        return date.toString(QStringLiteral("dd.MM"));
    if (span <= 3 * 366)
        return date.toString(QStringLiteral("MM.yyyy"));
    return date.toString(QStringLiteral("yyyy"));
}

// Returns Julian day numbers inside [from, to] at a grain chosen from the span. A span of 20 days
// gives a tick every 7 days from `from`. A span of 400 days gives months = 13, so the first of
// every month. A span of 4000 days gives years = 10, so the first of each January.
std::vector<qint64> DayTicks(qint64 from, qint64 to) {
    const qint64 span = to - from;
    std::vector<qint64> ticks;
    if (span <= 62) {
        const qint64 step = span <= 16 ? 1 : span <= 31 ? 7 : 14;
        // Weeks counted from the first day, so that the first day has its label.
        for (qint64 day = from; day <= to; day += step)
            ticks.push_back(day);
        return ticks;
    }
    const QDate first = QDate::fromJulianDay(from);
    if (span <= 3 * 366) {
        const int months = static_cast<int>(span / 30);
        const int every = months <= 14 ? 1 : months <= 28 ? 2 : 3;
        // Starts on the first of `from`'s month so ticks fall on month boundaries; a first day
        // before `from` is skipped.
        for (QDate d(first.year(), first.month(), 1); d.toJulianDay() <= to; d = d.addMonths(every))
            if (d.toJulianDay() >= from)
                ticks.push_back(d.toJulianDay());
        return ticks;
    }
    const int years = static_cast<int>(span / 365);
    int every = 1;
    // Widens the year step until at most ten ticks remain. For 120 years the step goes 1 → 10 (120
    // is above 50) → 20, which leaves 6 ticks.
    while (years / every > 10)
        every *= years / every > 50 ? 10 : 2;
    // The isValid test ends the loop if addYears ever yields an invalid date.
    for (QDate d(first.year(), 1, 1); d.isValid() && d.toJulianDay() <= to; d = d.addYears(every))
        if (d.toJulianDay() >= from)
            ticks.push_back(d.toJulianDay());
    return ticks;
}

} // namespace

// Worked example: low −1234, high 48250, count 5. Then raw = 9896.8 and power = 1000, and the
// factors try 1000, 2000 and 5000 before 10000 is the first step not below raw. first = −10000,
// the last tick = 50000, and count = 7.
AxisTicks axisTicks(qint64 low, qint64 high, int count) {
    if (high < low)
        std::swap(low, high);
    if (high == low) {
        // A flat balance: a band around it.
        const qint64 pad = std::max<qint64>(100, std::abs(low) / 10);
        low -= pad;
        high += pad;
    }
    // A count below 1 is treated as 1, so the division is always defined.
    const double raw = (static_cast<double>(high) - static_cast<double>(low)) / std::max(1, count);
    // raw is lifted to at least 1 so the logarithm is defined, and the step never goes below one
    // hundredth.
    double power = std::pow(10.0, std::floor(std::log10(std::max(raw, 1.0))));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= raw)
            break;
    }
    AxisTicks ticks;
    ticks.step = std::max<qint64>(1, static_cast<qint64>(step));
    // Flooring the low end and ceiling the high end to the step makes the ticks enclose both ends
    // of the data.
    ticks.first = static_cast<qint64>(std::floor(static_cast<double>(low) / ticks.step)) * ticks.step;
    const qint64 last = static_cast<qint64>(std::ceil(static_cast<double>(high) / ticks.step)) * ticks.step;
    ticks.count = static_cast<int>((last - ticks.first) / ticks.step) + 1;
    return ticks;
}

void paintBalanceChart(QPainter& painter, const QRectF& box, const ReportModel& model, const ReportStyle& style) {
    painter.save();
    const std::vector<ReportBalancePoint>& points = model.balances;
    // The model's own opening balance wins; the total's opening balance is used only when it is
    // absent.
    const std::optional<qint64> opening = model.openingBalance ? model.openingBalance : model.total.openingBalance;
    if (points.empty()) {
        painter.setPen(QPen(ReportStyle::rule(), style.mm(0.2)));
        painter.drawRect(box);
        painter.setPen(ReportStyle::muted());
        painter.setFont(style.body.font);
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("Brak sald operacji do pokazania na wykresie"));
        painter.restore();
        return;
    }

    // The days: the period, widened to every operation's day; one day more so that the last day
    // has its width.
    qint64 from = points.front().firstDay;
    qint64 to = points.back().lastDay;
    if (model.periodFrom && *model.periodFrom <= from)
        from = *model.periodFrom;
    if (model.periodTo && *model.periodTo >= to)
        to = *model.periodTo;
    // One day is added so that day `to` has its own width. If from equals to, dayCount is 1 and
    // that single day spans the whole plot.
    const qint64 dayCount = to - from + 1;

    qint64 low = points.front().low, high = points.front().high;
    for (const ReportBalancePoint& p : points) {
        low = std::min(low, p.low);
        high = std::max(high, p.high);
    }
    // Including the opening balance keeps the step line's starting point inside the axis.
    if (opening) {
        low = std::min(low, *opening);
        high = std::max(high, *opening);
    }
    const AxisTicks ticks = axisTicks(low, high, 5);
    const qint64 axisLow = ticks.first;
    const qint64 axisHigh = ticks.first + ticks.step * (ticks.count - 1);

    // The plot: room on the left for the amounts, below for the days.
    double labelWidth = 0;
    // The widest amount label decides how far right the plot begins.
    for (int i = 0; i < ticks.count; ++i)
        labelWidth = std::max(
            labelWidth, style.small.metrics.horizontalAdvance(AmountLabel(ticks.first + i * ticks.step, ticks.step)));
    const QRectF plot(box.left() + labelWidth + style.mm(2), box.top() + style.small.lineHeight() / 2,
                      box.width() - labelWidth - style.mm(4), box.height() - style.small.lineHeight() * 2.2);
    // Day `to + 1` maps to the plot's right edge, which gives the last day its full width.
    const auto xOf = [&](qint64 day) { return plot.left() + plot.width() * double(day - from) / double(dayCount); };
    // The max(1, …) guard keeps the division defined even for an axis with a single tick.
    const auto yOf = [&](qint64 cents) {
        return plot.bottom() -
               plot.height() * (double(cents - axisLow) / double(std::max<qint64>(1, axisHigh - axisLow)));
    };

    // Grid and amounts.
    painter.setFont(style.small.font);
    for (int i = 0; i < ticks.count; ++i) {
        const qint64 value = ticks.first + i * ticks.step;
        const double y = yOf(value);
        // The zero line is drawn in a darker colour than the other grid lines so that it stands
        // out.
        painter.setPen(QPen(value == 0 ? ReportStyle::muted() : ReportStyle::headFill(), style.mm(0.15)));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        const QString label = AmountLabel(value, ticks.step);
        painter.setPen(ReportStyle::muted());
        painter.drawText(QPointF(plot.left() - style.mm(1.5) - style.small.metrics.horizontalAdvance(label),
                                 y + style.small.metrics.ascent() / 2 - style.small.metrics.descent() / 2),
                         label);
    }
    // Days.
    double lastLabelEnd = -1e18;
    for (const qint64 day : DayTicks(from, to)) {
        const double x = xOf(day);
        painter.setPen(QPen(ReportStyle::rule(), style.mm(0.15)));
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + style.mm(1)));
        const QString label = DayLabel(QDate::fromJulianDay(day), dayCount);
        const double labelWidthNow = style.small.metrics.horizontalAdvance(label);
        // Labels are kept inside the box. A label that would start within 1 mm of the previous
        // label's end is skipped, while its tick mark is still drawn.
        const double left = std::clamp(x - labelWidthNow / 2, box.left(), box.right() - labelWidthNow);
        if (left < lastLabelEnd + style.mm(1))
            continue; // would run into the label before it
        painter.setPen(ReportStyle::muted());
        painter.drawText(QPointF(left, plot.bottom() + style.mm(1.2) + style.small.metrics.ascent()), label);
        lastLabelEnd = left + labelWidthNow;
    }
    painter.setPen(QPen(ReportStyle::rule(), style.mm(0.25)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    // The balance: flat through each day, a step to the next day's closing balance. A span of days
    // merged into one point shows its lowest and highest balance as a bar.
    painter.setPen(QPen(ReportStyle::headFill().darker(115), style.mm(0.6)));
    for (const ReportBalancePoint& p : points)
        if (p.lastDay > p.firstDay && p.high > p.low) {
            const double x = (xOf(p.firstDay) + xOf(p.lastDay + 1)) / 2;
            painter.drawLine(QPointF(x, yOf(p.low)), QPointF(x, yOf(p.high)));
        }
    QPainterPath line;
    // Without an opening balance the line starts at the first point's balance, so its first step
    // is flat.
    qint64 current = opening.value_or(points.front().balance);
    line.moveTo(xOf(from), yOf(current));
    for (const ReportBalancePoint& p : points) {
        const double x = xOf(p.firstDay);
        // For each point the line runs horizontally at the previous balance to the point's first
        // day, then vertically to the point's closing balance.
        line.lineTo(x, yOf(current));
        line.lineTo(x, yOf(p.balance));
        current = p.balance;
    }
    // The line is closed at the end of the last day, the same right edge xOf gives to `to + 1`.
    line.lineTo(xOf(to + 1), yOf(current));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(ReportStyle::accent(), style.mm(0.45), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(line);
    painter.restore();
}

} // namespace jpkwb
