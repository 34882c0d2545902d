#pragma once
// Content checks of a JPK_WB(1) statement: what the schema lets through and the tax office's audit
// tools do not. Control sums, the balance chain, the period, the identifiers' check digits, the
// row numbering, empty texts and repeated operations; for a file also every schema error.
//
// Two entry points run the same rules:
//  - checkJpkFile streams a file once: libxml2 validates it against the bundled schema set and the
//    same pass feeds the rules, so the file is never held in memory and a million rows cost about
//    what a validation costs;
//  - checkStatementData checks the header and rows as the program holds them, the way the writer
//    would put them into a file (amounts with two decimals, rows numbered 1, 2, 3, control sums
//    computed from the rows), so that a file can be put right before it is written.
//
// Findings come back as data in file order; nothing is shown to the user here.
#include "common/date_value.h"
#include "common/money.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace jpkwb {

class ProgressSink;
class StatementHeader;
class StatementRow;

// One thing found. `row` is the row's position from 1 (none for a header finding); `item` the
// element name concerned; `text` the Polish message, which names the row or the header item.
struct Finding {
    enum Severity { Error, Warning };

    QString rule;
    Severity severity = Error;
    std::optional<int> row;
    QString item;
    QString text;
    // The line of the file the finding points at (0 for data, or when it is not known).
    int line = 0;

    bool operator==(const Finding&) const = default;
};

// The stable identifiers of the rules.
namespace rule {
inline constexpr char kSchema[] = "schemat";                        // an error of the schema validation
inline constexpr char kXmlSyntax[] = "xml-skladnia";                // the file is not well-formed XML
inline constexpr char kRowCount[] = "liczba-wierszy";               // LiczbaWierszy and the rows
inline constexpr char kDebitSum[] = "suma-obciazen";                // SumaObciazen and the debits
inline constexpr char kCreditSum[] = "suma-uznan";                  // SumaUznan and the credits
inline constexpr char kClosingBalance[] = "saldo-koncowe";          // opening balance + amounts = closing
inline constexpr char kBalanceChain[] = "saldo-ciaglosc";           // each row's balance from the one before
inline constexpr char kPeriod[] = "okres";                          // DataOd not after DataDo
inline constexpr char kDateOutsidePeriod[] = "data-poza-okresem";   // DataOperacji within the period
inline constexpr char kCreationDate[] = "data-wytworzenia";         // the file made before the period ended
inline constexpr char kNip[] = "nip";                               // NIP check digit
inline constexpr char kRegon[] = "regon";                           // REGON check digit
inline constexpr char kIban[] = "iban";                             // the account number as an IBAN
inline constexpr char kSettlementNumber[] = "numer-rozliczeniowy";  // the bank's number in a Polish IBAN
inline constexpr char kRowNumbering[] = "numeracja-wierszy";        // NumerWiersza 1, 2, 3, ...
inline constexpr char kEmptyName[] = "pusta-nazwa";                 // NazwaPodmiotu without content
inline constexpr char kEmptyDescription[] = "pusty-opis";           // OpisOperacji without content
inline constexpr char kRepeatedOperation[] = "powtorzona-operacja"; // the same operation twice on a day
inline constexpr char kMissingValue[] = "brak-danych";              // data only: a value the file needs
inline constexpr char kTooManyFindings[] = "dalsze-ustalenia";      // the count of findings not listed
inline constexpr char kStatementGap[] = "ciaglosc-wyciagow";        // the data's bank statements do not follow
} // namespace rule

// The header items that the rules read, as the program holds them (an empty optional or text for
// an item without a value; a date input's kNoDate becomes an empty optional).
struct ContentHeader {
    std::optional<DateValue> dataOd;
    std::optional<DateValue> dataDo;
    // The date of DataWytworzeniaJPK. For data about to be written, today: the writer stamps the
    // file with the current time.
    std::optional<DateValue> dataWytworzeniaJPK;
    QString nip;
    QString regon;
    QString numerRachunku;
    std::optional<Money> saldoPoczatkowe;
    std::optional<Money> saldoKoncowe;
};

// One statement row as the program holds it; an empty optional is an empty cell.
struct ContentRow {
    std::optional<qint32> numerWiersza;
    std::optional<DateValue> dataOperacji;
    std::optional<QString> nazwaPodmiotu;
    std::optional<QString> opisOperacji;
    std::optional<Money> kwotaOperacji;
    std::optional<Money> saldoOperacji;
};

struct ContentCheckOptions {
    // At most this many findings of one rule are listed; one finding of the rule "dalsze-ustalenia"
    // per rule then counts the rest. Keeps the memory of a check flat on a file that is wrong in
    // every row.
    int maxFindingsPerRule = 1000;
    // Data only: check and name the rows by their own NumerWiersza instead of the 1, 2, 3 that the
    // writer gives them.
    bool rowNumbersAsGiven = false;
};

struct ContentCheckResult {
    std::vector<Finding> findings;
    qint64 rows = 0; // rows checked
    // Every error and warning found, also those past the limit that are only counted.
    qint64 errorCount = 0;
    qint64 warningCount = 0;
    bool hasErrors() const { return errorCount > 0; }
};

// Checks a JPK_WB file: every schema error (against the bundled schema set, whatever location the
// file names), then the content rules. A file that is not well-formed XML yields its syntax error
// and the findings up to it; the rules that need the whole file (closing balance, control sums)
// are then left out. The progress counts bytes of the file. Throws jpkwb::Error when the file
// cannot be read or the bundled schema set is missing, Cancelled when the sink asks to stop.
ContentCheckResult checkJpkFile(const QString& path, ProgressSink& progress, const ContentCheckOptions& options = {});

// Checks the header and rows as the writer would write them. `rowAt(i)` gives row i (0-based) in
// table order; it is called once per row, in order, so the rows never need to be copied. No
// schema findings; the rule "brak-danych" reports the values without which the file would not
// conform. The progress counts rows. Throws Cancelled when the sink asks to stop.
ContentCheckResult checkStatementData(const ContentHeader& header, qint64 rowCount,
                                      const std::function<ContentRow(qint64 index)>& rowAt, ProgressSink& progress,
                                      const ContentCheckOptions& options = {});
ContentCheckResult checkStatementData(const ContentHeader& header, const std::vector<ContentRow>& rows,
                                      ProgressSink& progress, const ContentCheckOptions& options = {});

// The header items that the rules read, as the writer would write them from the program's header:
// a date input without a date has no element, DataWytworzeniaJPK takes the day `createdOn` (the
// writer stamps the file with the time of writing), the balances are always written.
ContentHeader contentHeaderOf(const StatementHeader& header, const QDate& createdOn);

// Adds findings made elsewhere (the gaps between the bank statements the rows came from) to a
// result, each in file order: after the header's findings and those of the rows before its own,
// counted as well.
void addFindings(ContentCheckResult& result, const std::vector<Finding>& more);
// A statement row as the writer would write it: an empty column, or an empty text, has no element.
ContentRow contentRowOf(const StatementRow& row);

} // namespace jpkwb
