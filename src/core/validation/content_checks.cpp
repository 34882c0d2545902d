#include "validation/content_checks.h"

#include "validation/content_rules.h"

#include <QElapsedTimer>

#include <limits>

namespace jpkwb {

using detail::CheckedControls;
using detail::CheckedHeader;
using detail::CheckedRow;
using detail::ContentRules;
using detail::DayOf;
using detail::Located;
using detail::WrittenCents;

namespace {

// Places of the data's findings, in the order the writer puts the items into the file: the header
// items first, the rows after them, the control sums last.
enum Rank : qint64 {
    kRankCreation = 1,
    kRankFrom,
    kRankTo,
    kRankNip,
    kRankRegon,
    kRankAccount,
    kRankOpening,
    kRankClosing,
    kRankFirstRow = 100,
};
constexpr qint64 kRankControls = std::numeric_limits<qint64>::max() - 8;

Located<qint64> DayItem(const std::optional<DateValue>& date, qint64 order) {
    Located<qint64> item;
    item.present = date.has_value();
    item.value = date ? DayOf(*date) : std::nullopt;
    item.order = order;
    return item;
}

Located<qint64> AmountItem(const std::optional<double>& amount, qint64 order) {
    Located<qint64> item;
    item.present = amount.has_value();
    item.value = amount ? WrittenCents(*amount) : std::nullopt;
    item.order = order;
    return item;
}

Located<QString> TextItem(const QString& text, qint64 order) {
    Located<QString> item;
    item.present = !text.isEmpty();
    if (item.present)
        item.value = text;
    item.order = order;
    return item;
}

Located<std::string> Utf8Item(const std::optional<QString>& text, qint64 order) {
    Located<std::string> item;
    item.present = text.has_value();
    if (text)
        item.value = text->toStdString();
    item.order = order;
    return item;
}

} // namespace

bool ContentCheckResult::hasErrors() const {
    for (const Finding& finding : findings)
        if (finding.severity == Finding::Error)
            return true;
    return false;
}

ContentCheckResult CheckStatementData(const ContentHeader& header, qint64 rowCount,
                                      const std::function<ContentRow(qint64 index)>& rowAt,
                                      const ContentCheckOptions& options) {
    ContentRules rules(ContentRules::Source::Data, options.rowNumbersAsGiven, options.maxFindingsPerRule);
    CheckedHeader checked;
    checked.dataWytworzeniaJPK = DayItem(header.dataWytworzeniaJPK, kRankCreation);
    checked.dataOd = DayItem(header.dataOd, kRankFrom);
    checked.dataDo = DayItem(header.dataDo, kRankTo);
    checked.nip = TextItem(header.nip, kRankNip);
    checked.regon = TextItem(header.regon, kRankRegon);
    checked.numerRachunku = TextItem(header.numerRachunku, kRankAccount);
    checked.saldoPoczatkowe = AmountItem(header.saldoPoczatkowe, kRankOpening);
    checked.saldoKoncowe = AmountItem(header.saldoKoncowe, kRankClosing);
    rules.checkHeader(checked);

    ContentCheckResult result;
    QElapsedTimer sinceReport;
    sinceReport.start();
    // The writer's own sums: the amounts as they are held, rounded once at the end.
    double debits = 0, credits = 0;
    for (qint64 i = 0; i < rowCount; ++i) {
        if ((i & 1023) == 0) {
            if (options.cancel && options.cancel->load(std::memory_order_relaxed)) {
                result.cancelled = true;
                break;
            }
            if (options.progress && sinceReport.elapsed() >= 50) {
                options.progress(i, rowCount);
                sinceReport.restart();
            }
        }
        const ContentRow row = rowAt(i);
        CheckedRow checkedRow;
        checkedRow.position = i + 1;
        checkedRow.order = kRankFirstRow + i;
        checkedRow.numerWiersza.present = row.numerWiersza.has_value();
        checkedRow.numerWiersza.value = row.numerWiersza;
        checkedRow.dataOperacji = DayItem(row.dataOperacji, checkedRow.order);
        checkedRow.nazwaPodmiotu = Utf8Item(row.nazwaPodmiotu, checkedRow.order);
        checkedRow.opisOperacji = Utf8Item(row.opisOperacji, checkedRow.order);
        checkedRow.kwotaOperacji = AmountItem(row.kwotaOperacji, checkedRow.order);
        checkedRow.saldoOperacji = AmountItem(row.saldoOperacji, checkedRow.order);
        rules.checkRow(checkedRow);
        result.rows = i + 1;
        const double amount = row.kwotaOperacji.value_or(0.0);
        if (amount >= 0)
            credits += amount;
        else
            debits += -amount;
    }

    CheckedControls controls;
    controls.liczbaWierszy = {result.rows, true, kRankControls};
    controls.sumaObciazen = {WrittenCents(debits), true, kRankControls + 1};
    controls.sumaUznan = {WrittenCents(credits), true, kRankControls + 2};
    rules.finish(controls, !result.cancelled);
    result.findings = rules.takeFindings();
    if (options.progress && !result.cancelled)
        options.progress(rowCount, rowCount);
    return result;
}

ContentCheckResult CheckStatementData(const ContentHeader& header, const std::vector<ContentRow>& rows,
                                      const ContentCheckOptions& options) {
    return CheckStatementData(
        header, static_cast<qint64>(rows.size()), [&rows](qint64 index) { return rows[static_cast<size_t>(index)]; },
        options);
}

} // namespace jpkwb
