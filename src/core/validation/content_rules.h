#pragma once
// The rules behind the content checks, fed one header, then the rows in order, then the control
// sums, by either the file pass or the data pass. Amounts arrive as whole hundredths (a file holds
// two decimals; data is rounded the way the writer rounds it), dates as Julian day numbers, texts
// as UTF-8. The rules keep a fixed amount of state, whatever the number of rows: the previous
// balance and number, the running sums, and the operations of the current day (bounded).
#include "common/money.h"
#include "validation/content_checks.h"

#include <QByteArray>
#include <QHash>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace jpkwb::detail {

// A value with the place it came from. `present` is whether the element (or the cell) exists:
// a file may hold an element whose text does not read, and the schema reports that.
template <class T> struct Located {
    std::optional<T> value;
    bool present = false;
    qint64 order = 0; // the line in a file; a rank for data
};

struct CheckedHeader {
    Located<qint64> dataOd, dataDo, dataWytworzeniaJPK; // Julian days
    Located<QString> nip, regon, numerRachunku;
    Located<qint64> saldoPoczatkowe, saldoKoncowe; // hundredths
};

struct CheckedRow {
    qint64 position = 0; // from 1
    qint64 order = 0;
    Located<qint64> numerWiersza;
    Located<qint64> dataOperacji;
    Located<std::string> nazwaPodmiotu, opisOperacji; // UTF-8
    Located<qint64> kwotaOperacji, saldoOperacji;
};

struct CheckedControls {
    Located<qint64> liczbaWierszy;
    Located<qint64> sumaObciazen, sumaUznan; // hundredths
};

// Hundredths of a decimal number written with a point: optional sign, digits, optional point and
// digits, blanks around it allowed (as XML Schema's decimal allows them). More than two decimals
// are rounded half away from zero. Nothing for any other text or a value beyond 64 bits.
std::optional<qint64> readCents(const char* text, qsizetype length);
// The hundredths of an amount as a 64-bit count; nothing beyond 64 bits (far beyond what a JPK file
// takes).
std::optional<qint64> centsOf(Money amount);
// "yyyy-mm-dd" at the start of the text (blanks around allowed; a time or zone may follow), as a
// Julian day number.
std::optional<qint64> readDay(const char* text, qsizetype length);
std::optional<qint64> dayOf(DateValue date);

class ContentRules {
public:
    enum class Source { File, Data };
    ContentRules(Source source, bool rowNumbersAsGiven, int maxFindingsPerRule);

    void checkHeader(const CheckedHeader& header);
    void checkRow(const CheckedRow& row);
    // The rules over the whole statement. `complete` is false when the rows did not all arrive (a
    // file broken off, a cancelled check): those rules are then left out.
    void finish(const CheckedControls& controls, bool complete);

    // A finding of the caller's own (schema errors), placed at `order`.
    void add(Finding finding, qint64 order);
    // True when the rule has listed all the findings it may: the finding is then only counted, and
    // need not be made.
    bool countIfFull(const QString& rule);

    // How the messages name a row: "Wiersz 5", "Wiersz 5 (pozycja 6)", "Pozycja 6".
    QString rowLabel(const CheckedRow& row) const;

    // How many findings of that severity were made, those past the limit that are only counted
    // included. Asked before takeFindings().
    qint64 count(Finding::Severity severity) const;

    // The findings in file order (a stable sort on the places), with the counts of those left out.
    std::vector<Finding> takeFindings();

private:
    void report(const char* rule, Finding::Severity severity, std::optional<qint64> row, const QString& item,
                const QString& text, qint64 order);
    void checkNip(const Located<QString>& nip);
    void checkRegon(const Located<QString>& regon);
    void checkAccount(const Located<QString>& account);
    void checkRowText(const CheckedRow& row, const Located<std::string>& text, const char* rule, const QString& item);
    void checkRepeated(const CheckedRow& row);
    QString rowPlace(qint64 position, std::optional<qint64> number) const;

    struct Keyed {
        qint64 order;
        qint64 sequence;
        Finding finding;
    };

    Source m_source;
    bool m_numbersAsGiven;
    int m_maxPerRule;
    std::vector<Keyed> m_findings;
    std::map<QString, qint64> m_countByRule;
    std::map<QString, Finding::Severity> m_severityByRule;
    qint64 m_sequence = 0;

    CheckedHeader m_header;
    bool m_periodValid = false;
    qint64 m_rows = 0;
    std::optional<qint64> m_previousBalance;
    bool m_previousIsOpening = true;
    std::optional<qint64> m_previousNumber;
    Money m_debits;
    Money m_credits;
    bool m_sumsKnown = true;       // the control sums can be compared: every amount read, no overflow
    bool m_amountsMissing = false; // a row without an amount: the closing balance cannot be followed

    // Operations of the current day: their key and the row that had it last.
    std::optional<qint64> m_runDay;
    QHash<QByteArray, std::pair<qint64, std::optional<qint64>>> m_runPlaces; // position, number
    std::deque<QByteArray> m_runOrder;
};

} // namespace jpkwb::detail
