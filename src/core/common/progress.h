#pragma once
// Progress and cancel of long work (an import, a load, a generation, a validation). The work asks
// a ProgressSink; a ProgressMeter between them keeps the reports to about twenty a second whatever
// the number of rows, and turns a cancel request into the Cancelled exception. The work never
// pumps events and never touches a widget, so it may run on any thread.
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <exception>

namespace jpkwb {

// Thrown out of long work when its sink asked to stop. Not an Error: nothing is shown for it,
// and whoever started the work leaves the data and the files as they were.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // done of total units (rows, lines, bytes); total 0 when it is not known.
    virtual void progress(qint64 done, qint64 total) = 0;
    // Whether the work should stop; cheap and safe to call from any thread.
    virtual bool cancelRequested() const = 0;
};

// A sink that shows nothing and never cancels.
class NoProgress : public ProgressSink {
public:
    void progress(qint64, qint64) override {}
    bool cancelRequested() const override { return false; }
};

// A sink with a cancel flag that another thread may set.
class CancelFlag : public ProgressSink {
public:
    void progress(qint64, qint64) override {}
    bool cancelRequested() const override { return m_cancel.load(std::memory_order_relaxed); }
    void cancel() { m_cancel.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancel{false};
};

// Passes progress on as the stretch [from, from + length) of a bar of `bar` units: one piece of a
// work made of several (the reading and the rows, or one file of many) on the bar of the whole.
class ProgressStretch : public ProgressSink {
public:
    ProgressStretch(ProgressSink& sink, qint64 from, qint64 length, qint64 bar)
        : m_sink(sink), m_from(from), m_length(length), m_bar(bar) {}
    void progress(qint64 done, qint64 total) override;
    bool cancelRequested() const override { return m_sink.cancelRequested(); }

private:
    ProgressSink& m_sink;
    qint64 m_from;
    qint64 m_length;
    qint64 m_bar;
};

// One pass of several equal ones over the same work (reading a file, then painting it), reported
// to the sink as its share of the whole.
class PassProgress : public ProgressStretch {
public:
    static constexpr qint64 kPassLength = 1000;
    PassProgress(ProgressSink& sink, int pass, int passes)
        : ProgressStretch(sink, pass * kPassLength, kPassLength, passes * kPassLength) {}
};

// Reports one piece of work to a sink at most every kInterval, and checks for cancel at each
// look at the clock. advance() is cheap enough to call once per row.
class ProgressMeter {
public:
    static constexpr std::chrono::milliseconds kInterval{50};

    ProgressMeter(ProgressSink& sink, qint64 total);

    // The work has come this far; throws Cancelled when the sink asks to stop.
    void advance(qint64 done) {
        if (++m_calls < m_callsPerLook)
            return;
        look(done);
    }
    // Checks for cancel now, whatever the clock says.
    void checkCancel() const;
    // The last report: everything done.
    void finish();

    qint64 total() const { return m_total; }
    void setTotal(qint64 total) { m_total = total; }

    // Tests that must see reports in the middle of a short run shorten the interval (0: report at
    // every look at the clock).
    static void setIntervalForTesting(std::chrono::milliseconds interval);

private:
    void look(qint64 done);

    ProgressSink& m_sink;
    qint64 m_total;
    int m_calls = 0;
    int m_callsPerLook = 1;
    std::chrono::steady_clock::time_point m_lastReport;
};

} // namespace jpkwb
