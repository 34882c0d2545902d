#pragma once
// The readable report of a JPK_WB file: what it says about itself (header, subject, account and
// balances), a summary per calendar month and for the whole file, the control sums of the file
// beside the ones computed from its rows, the daily closing balance and the findings of the content
// checks. The model is read in one streaming pass, the same one that checks the file: its memory
// does not grow with the rows (the months and the balance points are bounded, the findings are
// bounded per rule).
#include "validation/content_checks.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace jpkwb {

class JpkFileVisitor;
class ProgressSink;

// The operations of a span of time. Amounts are hundredths.
struct ReportSummary {
    qint64 operations = 0;
    qint64 credits = 0;   // the sum of the amounts of 0 and more
    qint64 debits = 0;    // the sum of the negative amounts, as a positive number
    qint64 uncounted = 0; // operations whose amount does not read, or would carry a sum past 64 bits
    // The balance before the first operation (its SaldoOperacji less its KwotaOperacji) and after the
    // last one (its SaldoOperacji), in file order; empty when that row lacks the values.
    std::optional<qint64> openingBalance;
    std::optional<qint64> closingBalance;
    std::optional<qint64> largestCredit;
    std::optional<qint64> largestDebit; // as a positive number

    void add(const std::optional<qint64>& amount, const std::optional<qint64>& balance);
};

// A calendar month of the operation dates; year and month 0 for operations without a date that reads.
struct ReportMonth {
    int year = 0;
    int month = 0;
    ReportSummary summary;
};

// The closing balance of one day, or of a span of days when the file spans more days than the
// chart can show: the balance at the end of the span, and its lowest and highest end-of-day value.
struct ReportBalancePoint {
    qint64 firstDay = 0; // Julian day numbers
    qint64 lastDay = 0;
    qint64 balance = 0;
    qint64 low = 0;
    qint64 high = 0;
};

struct ReportModel {
    // How the report names what it shows (the file name, or the window's data).
    QString title;
    // The local name of the root element, and the texts of the header elements by their local name
    // (Naglowek, Podmiot1, NumerRachunku, Salda and what they hold, plus the attributes kodSystemowy
    // and wersjaSchemy of KodFormularza); see ScannedHeader.
    QString rootName;
    QHash<QString, QString> items;
    QString item(const char* name) const { return items.value(QLatin1String(name)); }

    // Salda, as read (empty when missing or unreadable).
    std::optional<qint64> openingBalance;
    std::optional<qint64> closingBalance;
    // The period as read (Julian days).
    std::optional<qint64> periodFrom;
    std::optional<qint64> periodTo;

    std::vector<ReportMonth> months; // in calendar order, operations without a date last
    ReportSummary total;
    std::vector<ReportBalancePoint> balances; // in day order

    // WyciagCtrl as the file holds it; the computed counterparts are total.operations,
    // total.debits and total.credits.
    std::optional<qint64> controlRowCount;
    std::optional<qint64> controlDebits;
    std::optional<qint64> controlCredits;
    // Salda's closing balance as the rows make it: the opening balance plus every amount.
    std::optional<qint64> computedClosingBalance() const;

    ContentCheckResult checks;
    // The file was read to its end (false: the summary covers the rows before an XML error).
    bool complete = false;
};

// At most this many points of the daily balance are kept; a longer span is merged into spans of
// several days.
inline constexpr size_t kMaxBalancePoints = 1024;

// Reads the report model of a JPK_WB file, checking it in the same pass. `rows`, when given, sees
// every row of the pass as well (the report's layout counts its pages there). Throws jpkwb::Error
// when the file cannot be read, has no root element ("Błąd wczytania pliku XML\r" and the reason),
// is no JPK file ("Plik XML nie zawiera bloku <JPK>") or no JPK_WB(1) file (the load's message on
// kodSystemowy); Cancelled when the sink asks to stop.
ReportModel readReportModel(const QString& path, const QString& title, ProgressSink& progress,
                            JpkFileVisitor* rows = nullptr);

// Hundredths as "1 234 567,89", exact for any value ("-0,05", "0,00").
QString formatCents(qint64 cents);
// A count as "1 000 000".
QString formatCount(qint64 count);
// Hundredths as the number of a JSON document or an XML file: "1234567.89", "-0.05".
QString decimalCents(qint64 cents);
// "marzec 2024"; "bez daty" for a month of year 0.
QString monthName(int year, int month);
// A Julian day as "2024-03-01".
QString dayText(qint64 julianDay);

} // namespace jpkwb
