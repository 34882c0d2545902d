/*
 * Feeds program data to ContentRules the way the writer would lay it out in a file.
 * checkStatementData turns the header and each row into Located items, whose order value places
 * them in file order. It then runs the header check, the row checks in table order and the final
 * control-sum check, and collects the counts and findings. contentHeaderOf and contentRowOf build
 * its inputs from the program's header and rows, and addFindings merges findings made elsewhere
 * into a result by row.
 */
#include "validation/content_checks.h"

#include "common/progress.h"
#include "statement/statement_header.h"
#include "statement/statement_row.h"
#include "validation/content_rules.h"

#include <algorithm>
#include <limits>

namespace jpkwb {

using detail::centsOf;
using detail::CheckedControls;
using detail::CheckedHeader;
using detail::CheckedRow;
using detail::ContentRules;
using detail::dayOf;
using detail::Located;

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
    // Rows start at 100, so row i's order, 100 + i, comes after every header rank.
    kRankFirstRow = 100,
};
// The control sums take this value plus 0, 1 and 2, which stays within qint64 and after every row.
constexpr qint64 kRankControls = std::numeric_limits<qint64>::max() - 8;

Located<qint64> DayItem(const std::optional<DateValue>& date, qint64 order) {
    Located<qint64> item;
    item.present = date.has_value();
    // present says whether the element exists, while value stays empty when dayOf gives none, so
    // an item can be present without a usable value.
    item.value = date ? dayOf(*date) : std::nullopt;
    item.order = order;
    return item;
}

Located<qint64> AmountItem(const std::optional<Money>& amount, qint64 order) {
    Located<qint64> item;
    item.present = amount.has_value();
    item.value = amount ? centsOf(*amount) : std::nullopt;
    item.order = order;
    return item;
}

Located<QString> TextItem(const QString& text, qint64 order) {
    Located<QString> item;
    // An empty text counts as absent, unlike Utf8Item, where only an empty optional does.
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

ContentCheckResult checkStatementData(const ContentHeader& header, qint64 rowCount,
                                      const std::function<ContentRow(qint64 index)>& rowAt, ProgressSink& progress,
                                      const ContentCheckOptions& options) {
    ProgressMeter meter(progress, rowCount);
    // The rules run in their data mode, with the row-numbering choice and the per-rule limit taken
    // from the options.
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
    // The writer's own sums: the amounts as they are held.
    Money debits, credits;
    for (qint64 i = 0; i < rowCount; ++i) {
        // Progress counts rows and is advanced before each row is fetched.
        meter.advance(i);
        const ContentRow row = rowAt(i);
        CheckedRow checkedRow;
        // position is the writer's number 1, 2, 3, and order places the row's findings after the
        // header's and before the controls.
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
        // An empty amount counts as zero and, not being negative, leaves credits as they are;
        // -25.00 adds 25.00 to debits.
        const Money amount = row.kwotaOperacji.value_or(Money());
        if (amount.isNegative())
            debits -= amount;
        else
            credits += amount;
    }

    CheckedControls controls;
    // The control values are computed from the rows, as the writer would compute them, so each is
    // marked present.
    controls.liczbaWierszy = {result.rows, true, kRankControls};
    controls.sumaObciazen = {centsOf(debits), true, kRankControls + 1};
    controls.sumaUznan = {centsOf(credits), true, kRankControls + 2};
    rules.finish(controls, true);
    // The counts are read before the findings are taken out of the rules, and they include
    // findings past the per-rule limit.
    result.errorCount = rules.count(Finding::Error);
    result.warningCount = rules.count(Finding::Warning);
    result.findings = rules.takeFindings();
    meter.finish();
    return result;
}

ContentCheckResult checkStatementData(const ContentHeader& header, const std::vector<ContentRow>& rows,
                                      ProgressSink& progress, const ContentCheckOptions& options) {
    // The vector overload passes a lambda that copies row index out of the vector on each call.
    return checkStatementData(
        header, static_cast<qint64>(rows.size()), [&rows](qint64 index) { return rows[static_cast<size_t>(index)]; },
        progress, options);
}

void addFindings(ContentCheckResult& result, const std::vector<Finding>& more) {
    for (const Finding& finding : more) {
        // A header finding (no row) goes after the header's own; a row's after those of its row.
        const int row = finding.row.value_or(0);
        const auto place = std::find_if(result.findings.begin(), result.findings.end(),
                                        [row](const Finding& f) { return f.row.value_or(0) > row; });
        result.findings.insert(place, finding);
        // Each added finding is counted too, so hasErrors sees it.
        ++(finding.severity == Finding::Error ? result.errorCount : result.warningCount);
    }
}

ContentHeader contentHeaderOf(const StatementHeader& header, const QDate& createdOn) {
    const auto date = [&header](HeaderItem item) -> std::optional<DateValue> {
        const DateValue value = header.date(item);
        // A date input holding kNoDate becomes no element.
        if (value == kNoDate)
            return std::nullopt;
        return value;
    };
    ContentHeader out;
    out.dataOd = date(HeaderItem::PeriodFrom);
    out.dataDo = date(HeaderItem::PeriodTo);
    // An invalid createdOn leaves DataWytworzeniaJPK empty.
    if (createdOn.isValid())
        out.dataWytworzeniaJPK = QDateToDateValue(createdOn);
    out.nip = header.text(HeaderItem::Nip);
    out.regon = header.text(HeaderItem::Regon);
    out.numerRachunku = header.text(HeaderItem::Account);
    out.saldoPoczatkowe = header.amount(HeaderItem::OpeningBalance);
    out.saldoKoncowe = header.amount(HeaderItem::ClosingBalance);
    return out;
}

ContentRow contentRowOf(const StatementRow& row) {
    ContentRow out;
    // A null cell gives no element, here and for the amount and balance below, while a zero amount
    // is still written.
    if (!row.isNull(kRowNumberColumn))
        out.numerWiersza = row.integer(kRowNumberColumn);
    // A date outside the calendar has no text, so no element.
    if (!cellText(row, kOperationDateColumn, CellFormat::Xml).isEmpty())
        out.dataOperacji = row.number(kOperationDateColumn);
    const auto text = [&row](int column) -> std::optional<QString> {
        QString value = cellText(row, column, CellFormat::Xml);
        // A text that is empty as written to XML counts as an empty cell.
        if (value.isEmpty())
            return std::nullopt;
        return value;
    };
    out.nazwaPodmiotu = text(kCounterpartyColumn);
    out.opisOperacji = text(kDescriptionColumn);
    if (!row.isNull(kAmountColumn))
        out.kwotaOperacji = row.amount(kAmountColumn);
    if (!row.isNull(kBalanceColumn))
        out.saldoOperacji = row.amount(kBalanceColumn);
    return out;
}

} // namespace jpkwb
