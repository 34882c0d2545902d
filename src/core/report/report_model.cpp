/*
 * Builds a ReportModel from one streaming pass of the file check. readReportModel hands a
 * ReportBuilder to checkJpkFile, which calls its header, then row once per operation, then
 * finished. The builder fills the model's header items, balances and period at once, adds each row
 * to the whole-file summary, to a per-month summary and to DailyBalances, and passes every call on
 * to the optional rows visitor after its own work. finished copies the control sums and moves the
 * months and balance points into the model. The free functions below turn hundredths, counts,
 * months and Julian days into report text.
 */
#include "report/report_model.h"

#include "common/error.h"
#include "validation/content_rules.h"
#include "validation/jpk_file_scan.h"

#include <QDate>

#include <algorithm>
#include <limits>
#include <map>

namespace jpkwb {

namespace {

// Adds without overflow: false (and nothing added) when the sum would leave 64 bits.
bool AddChecked(qint64& sum, qint64 value) {
    // The compiler builtin reports overflow instead of wrapping, so sum is written only when the
    // result fits; ReportSummary::add then counts the operation as uncounted.
    qint64 result = 0;
    if (__builtin_add_overflow(sum, value, &result))
        return false;
    sum = result;
    return true;
}

// Passes the UTF-8 bytes of the text to the shared cents reader; the optional stays empty when the
// text does not read.
std::optional<qint64> Cents(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return detail::readCents(bytes.constData(), bytes.size());
}

// The same for a date, giving the Julian day number that the model keeps for its period.
std::optional<qint64> Day(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return detail::readDay(bytes.constData(), bytes.size());
}

// The end-of-day balances, merged into spans of twice as many days whenever they would pass the
// limit, so that a file over many years keeps a bounded number of points.
class DailyBalances {
public:
    // Each point is keyed by the first day of its span (Floor). The cached m_last skips the map
    // lookup while rows stay in one span. A freshly inserted point already holds the row, so only
    // an existing point is widened and has its balance replaced by the newer row.
    void add(qint64 day, qint64 balance) {
        const qint64 key = Floor(day);
        // Rows come day by day: most go to the point of the row before.
        bool added = false;
        if (!m_last || m_lastKey != key) {
            auto [it, inserted] = m_points.try_emplace(key, ReportBalancePoint{day, day, balance, balance, balance});
            m_last = &it->second;
            m_lastKey = key;
            added = inserted;
        }
        ReportBalancePoint& point = *m_last;
        if (!added) {
            // The rows of one day come in file order: the last one closes the day.
            point.firstDay = std::min(point.firstDay, day);
            point.lastDay = std::max(point.lastDay, day);
            point.balance = balance;
            point.low = std::min(point.low, balance);
            point.high = std::max(point.high, balance);
        }
        // Passing the limit doubles the span and merges neighbouring points, so the count drops to
        // about half.
        if (m_points.size() > kMaxBalancePoints)
            coarsen();
    }

    // Copied out in key order, which is day order because every key is the first day of its span.
    std::vector<ReportBalancePoint> take() {
        std::vector<ReportBalancePoint> points;
        points.reserve(m_points.size());
        for (auto& [key, point] : m_points)
            points.push_back(point);
        return points;
    }

private:
    // Rounds down to a multiple of m_span, also for negative days, where C++ division truncates
    // toward zero: with span 4, day 10 gives 8 and day -3 gives -4 rather than 0.
    qint64 Floor(qint64 day) const {
        const qint64 q = day / m_span;
        return (day % m_span < 0 ? q - 1 : q) * m_span;
    }

    // m_last must be cleared because m_points is replaced and the pointer would dangle; m_lastKey
    // then no longer matters, since the next add looks its key up again. Old keys are multiples of
    // the old span, so under the doubled span each pair of neighbours falls on one key: at span 4,
    // keys 8 and 12 both floor to 8 at span 8.
    void coarsen() {
        m_last = nullptr;
        m_span *= 2;
        std::map<qint64, ReportBalancePoint> merged;
        for (const auto& [key, point] : m_points) {
            auto [it, added] = merged.try_emplace(Floor(key), point);
            if (added)
                continue;
            // In day order: the later span closes the merged one.
            ReportBalancePoint& into = it->second;
            into.lastDay = point.lastDay;
            into.balance = point.balance;
            into.low = std::min(into.low, point.low);
            into.high = std::max(into.high, point.high);
        }
        m_points = std::move(merged);
    }

    // Width in days of every point's span: one day at first, doubled by each coarsen.
    qint64 m_span = 1;
    std::map<qint64, ReportBalancePoint> m_points;
    ReportBalancePoint* m_last = nullptr;
    qint64 m_lastKey = 0;
};

// Writes into the model it was given, which must outlive it, and only through the visitor calls
// that checkJpkFile makes.
class ReportBuilder : public JpkFileVisitor {
public:
    ReportBuilder(ReportModel& model, JpkFileVisitor* rows) : m_model(model), m_rows(rows) {}

    // An element that is missing or does not read leaves its optional balance or day empty.
    void header(const ScannedHeader& header) override {
        m_model.rootName = header.rootName;
        m_model.items = header.items;
        m_model.openingBalance = Cents(m_model.item("SaldoPoczatkowe"));
        m_model.closingBalance = Cents(m_model.item("SaldoKoncowe"));
        m_model.periodFrom = Day(m_model.item("DataOd"));
        m_model.periodTo = Day(m_model.item("DataDo"));
        if (m_rows)
            m_rows->header(header);
    }

    void row(const ScannedRow& row) override {
        m_model.total.add(row.amount, row.balance);
        // Rows come day by day: the month is looked up when the day changes.
        if (!m_month || row.day != m_day) {
            // The key year*12 + month-1 keeps the map in calendar order: March 2024 gives 2024*12
            // + 2 = 24290, which finished decodes as 24290/12 = 2024 and 24290%12 + 1 = 3. Every
            // row without a readable day shares kNoDate.
            int key = kNoDate;
            if (row.day) {
                const QDate date = QDate::fromJulianDay(*row.day);
                key = date.year() * 12 + date.month() - 1;
            }
            m_day = row.day;
            m_month = &m_months[key];
        }
        m_month->add(row.amount, row.balance);
        // Only a row with both a date and a balance adds to the chart.
        if (row.day && row.balance)
            m_balances.add(*row.day, *row.balance);
        if (m_rows)
            m_rows->row(row);
    }

    // Copies the control sums as the file holds them and turns the month map, already in calendar
    // order with kNoDate last, into ReportMonth entries; the kNoDate entry keeps year and month 0.
    void finished(const ScannedControls& controls, bool complete) override {
        m_model.controlRowCount = controls.rowCount;
        m_model.controlDebits = controls.debits;
        m_model.controlCredits = controls.credits;
        m_model.complete = complete;
        for (const auto& [key, summary] : m_months) {
            ReportMonth month;
            if (key != kNoDate) {
                month.year = key / 12;
                month.month = key % 12 + 1;
            }
            month.summary = summary;
            m_model.months.push_back(month);
        }
        m_model.balances = m_balances.take();
        if (m_rows)
            m_rows->finished(controls, complete);
    }

private:
    // Sorts after every month.
    static constexpr int kNoDate = std::numeric_limits<int>::max();

    ReportModel& m_model;
    JpkFileVisitor* m_rows;
    std::map<int, ReportSummary> m_months;
    ReportSummary* m_month = nullptr; // the month of m_day (a map keeps its elements in place)
    std::optional<qint64> m_day;
    DailyBalances m_balances;
};

// Indexed by month-1 in monthName.
const char* const kMonthNames[] = {"styczeń", "luty",     "marzec",   "kwiecień",    "maj",      "czerwiec",
                                   "lipiec",  "sierpień", "wrzesień", "październik", "listopad", "grudzień"};

} // namespace

// Every row counts as an operation, even one whose amount does not read. A debit is negated first,
// so debits grow by positive numbers: -1500 adds 1500. The opening balance comes only from the
// first row, as its balance less its amount (balance 11500 and amount 1500 give 10000).
// closingBalance follows each row and becomes empty when the last row has no balance.
void ReportSummary::add(const std::optional<qint64>& amount, const std::optional<qint64>& balance) {
    ++operations;
    if (!amount) {
        ++uncounted;
    } else if (*amount >= 0) {
        if (!AddChecked(credits, *amount))
            ++uncounted;
        largestCredit = std::max(largestCredit.value_or(0), *amount);
    } else {
        // The most negative amount has no positive counterpart: it cannot be summed.
        const qint64 debit = *amount == std::numeric_limits<qint64>::min() ? -1 : -*amount;
        if (debit < 0 || !AddChecked(debits, debit)) {
            ++uncounted;
        } else {
            largestDebit = std::max(largestDebit.value_or(0), debit);
        }
    }
    if (operations == 1) {
        qint64 before = 0;
        if (amount && balance && !__builtin_sub_overflow(*balance, *amount, &before))
            openingBalance = before;
    }
    closingBalance = balance;
}

// Empty as soon as one operation was uncounted, because credits and debits then leave it out. For
// example, opening 10000, credits 2500 and debits 1000 give 11500; an overflow in either step also
// gives empty.
std::optional<qint64> ReportModel::computedClosingBalance() const {
    if (!openingBalance || total.uncounted > 0)
        return std::nullopt;
    qint64 balance = *openingBalance;
    if (!AddChecked(balance, total.credits) || __builtin_sub_overflow(balance, total.debits, &balance))
        return std::nullopt;
    return balance;
}

// The throws are tested in order: no root element, then a root other than JPK, then a wrong
// kodSystemowy. The kodSystemowy test runs only when a KodFormularza item exists, so a file
// without that item passes it.
ReportModel readReportModel(const QString& path, const QString& title, ProgressSink& progress, JpkFileVisitor* rows) {
    ReportModel model;
    model.title = title;
    ReportBuilder builder(model, rows);
    model.checks = checkJpkFile(path, progress, {}, builder);
    if (model.rootName.isEmpty()) {
        // Nothing of the file was read: its first error says why.
        QString reason = QStringLiteral("Plik nie zawiera elementu głównego");
        for (const Finding& finding : model.checks.findings)
            if (finding.rule == QLatin1String(rule::kXmlSyntax)) {
                reason = finding.text;
                break;
            }
        throw Error(QStringLiteral("Błąd wczytania pliku XML\r") + reason);
    }
    if (model.rootName != u"JPK")
        throw Error(QStringLiteral("Plik XML nie zawiera bloku <JPK>"));
    const QString expected = QStringLiteral("JPK_WB (1)");
    if (model.items.contains(QStringLiteral("KodFormularza")) && model.item("kodSystemowy") != expected)
        throw Error(QStringLiteral("Plik XML nie zawiera odpowiedniego atrybutu KodSystemowy=\"%1\"").arg(expected));
    return model;
}

namespace {

// The digits of a magnitude in groups of three.
QString Grouped(bool negative, quint64 magnitude) {
    // A space goes before each digit that has a multiple of three digits after it: 1234567 has 7
    // digits, so spaces go before positions 1 and 4, giving "1 234 567".
    const QString whole = QString::number(magnitude);
    QString out;
    out.reserve(whole.size() + whole.size() / 3 + 4);
    if (negative)
        out.append(u'-');
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out.append(u' ');
        out.append(whole[i]);
    }
    return out;
}

} // namespace

QString formatCount(qint64 count) {
    // The negation is done in unsigned arithmetic, so even the most negative count keeps its full
    // magnitude.
    return Grouped(count < 0, count < 0 ? 0 - static_cast<quint64>(count) : static_cast<quint64>(count));
}

// The sign comes from cents, not from the whole part, so -5 gives "-0,05" even though its whole
// part is 0; the fraction is padded to two digits.
QString formatCents(qint64 cents) {
    const bool negative = cents < 0;
    // In unsigned arithmetic, so that the most negative value has its digits too.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    QString out = Grouped(negative, magnitude / 100);
    out.append(u',');
    out.append(QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0')));
    return out;
}

// The same split as formatCents, but with no grouping and a point: -5 gives "-0.05" and 123456
// gives "1234.56". For a value of 0 and more the sign argument is an empty string, so %1
// disappears.
QString decimalCents(qint64 cents) {
    const bool negative = cents < 0;
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// Year 0 is how ReportMonth marks undated operations; a month outside 1 to 12 gets the same text.
QString monthName(int year, int month) {
    if (year == 0 || month < 1 || month > 12)
        return QStringLiteral("bez daty");
    return QString::fromUtf8(kMonthNames[month - 1]) + u' ' + QString::number(year);
}

QString dayText(qint64 julianDay) {
    return QDate::fromJulianDay(julianDay).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace jpkwb
