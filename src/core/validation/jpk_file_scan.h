#pragma once
// What one streaming pass over a JPK_WB file reads, handed on as it is read: the header items, each
// statement row and the control sums. The readable report takes its figures from the same pass that
// checks the file, so that a million rows are read once; a second pass that only reads (the report's
// table of operations) sees exactly the same rows.
#include "validation/content_checks.h"

#include <QHash>
#include <QString>

#include <optional>
#include <string_view>

namespace jpkwb {

// The header as the file holds it: the local name of the root element (empty when the file has no
// root element), and the text of every element below the root that has no element inside it and
// comes before the first row or the control sums (Naglowek, Podmiot1 and what they hold,
// NumerRachunku, Salda), by its local name without a prefix, blanks trimmed. An element met twice
// keeps its first text. The attributes of KodFormularza are kept under "kodSystemowy" and
// "wersjaSchemy" when they are there.
struct ScannedHeader {
    QString rootName;
    QHash<QString, QString> items;
};

// One WyciagWiersz. `position` counts the rows from 1; dates are Julian day numbers; amounts are
// hundredths. A value that is missing or does not read is empty. The texts are the element's UTF-8
// text as written (blanks kept), valid only during the call.
struct ScannedRow {
    qint64 position = 0;
    std::optional<qint64> number;
    std::optional<qint64> day;
    std::string_view name;
    std::string_view description;
    std::optional<qint64> amount;
    std::optional<qint64> balance;
};

// WyciagCtrl: each value, or empty when the element is missing or does not read.
struct ScannedControls {
    std::optional<qint64> rowCount;
    std::optional<qint64> debits;  // SumaObciazen, hundredths
    std::optional<qint64> credits; // SumaUznan, hundredths
};

class JpkFileVisitor {
public:
    virtual ~JpkFileVisitor() = default;
    // Once, before the first row (or at the end of a file without rows).
    virtual void header(const ScannedHeader& header) = 0;
    virtual void row(const ScannedRow& row) = 0;
    // Once, at the end of the pass: the control sums, and whether the file was read to the end of
    // its root element without an XML error.
    virtual void finished(const ScannedControls& controls, bool complete) = 0;
};

// checkJpkFile with the visitor fed from the same pass. An exception that the visitor throws stops
// the pass and comes out of this call.
ContentCheckResult checkJpkFile(const QString& path, ProgressSink& progress, const ContentCheckOptions& options,
                                JpkFileVisitor& visitor);

// The same pass without the schema and without the content rules: only the visitor is fed. A file
// that is not well-formed ends the pass at its first error, as it ends the check. Throws
// jpkwb::Error when the file cannot be read, Cancelled when the sink asks to stop.
void scanJpkFile(const QString& path, JpkFileVisitor& visitor, ProgressSink& progress);

} // namespace jpkwb
