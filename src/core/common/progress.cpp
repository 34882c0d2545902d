#include "common/progress.h"

#include <algorithm>

namespace jpkwb {

namespace {
std::atomic<qint64> g_intervalMs{ProgressMeter::kInterval.count()};
} // namespace

void ProgressStretch::progress(qint64 done, qint64 total) {
    const qint64 within = total > 0 ? static_cast<qint64>(static_cast<double>(done) / total * m_length) : 0;
    m_sink.progress(m_from + std::clamp<qint64>(within, 0, m_length), m_bar);
}

void ProgressMeter::setIntervalForTesting(std::chrono::milliseconds interval) {
    g_intervalMs.store(interval.count());
}

ProgressMeter::ProgressMeter(ProgressSink& sink, qint64 total)
    : m_sink(sink), m_total(total), m_lastReport(std::chrono::steady_clock::now()) {
    checkCancel();
    m_sink.progress(0, m_total);
}

void ProgressMeter::checkCancel() const {
    if (m_sink.cancelRequested())
        throw Cancelled();
}

void ProgressMeter::look(qint64 done) {
    m_calls = 0;
    checkCancel();
    const auto now = std::chrono::steady_clock::now();
    const auto since = now - m_lastReport;
    // The clock is read about a thousand times between two reports: rarely enough to cost nothing
    // per row, often enough that a cancel is noticed at once.
    if (since < std::chrono::microseconds(20))
        m_callsPerLook = qMin(m_callsPerLook * 2, 1 << 16);
    else if (since > std::chrono::milliseconds(1) && m_callsPerLook > 1)
        m_callsPerLook /= 2;
    if (since < std::chrono::milliseconds(g_intervalMs.load(std::memory_order_relaxed)))
        return;
    m_lastReport = now;
    m_sink.progress(done, m_total);
}

void ProgressMeter::finish() {
    checkCancel();
    m_sink.progress(m_total, m_total);
}

} // namespace jpkwb
