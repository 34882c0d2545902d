#pragma once
// The line chart of the daily closing balance over the period: the balance as a step line from the
// opening balance at the start of the period, the amounts on the left axis in the Polish number
// form ("48 250", "1 234,50"), the days below.
#include <QRectF>

class QPainter;

namespace jpkwb {

class ReportStyle;
struct ReportModel;

void paintBalanceChart(QPainter& painter, const QRectF& box, const ReportModel& model, const ReportStyle& style);

// Round values for an axis from `low` to `high` (hundredths): steps of 1, 2 or 5 times a power of
// ten, about `count` of them, covering both ends.
struct AxisTicks {
    qint64 first = 0;
    qint64 step = 1;
    int count = 1; // ticks from first, step apart
};
AxisTicks axisTicks(qint64 low, qint64 high, int count);

} // namespace jpkwb
