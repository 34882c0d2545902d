#pragma once
// What an import run needs to know of the import settings, taken once when the run starts: the
// file's encoding and line format, the discriminator, where the header and the statement blocks
// stand and how they are laid out, and whether rows are appended.
#include "common/encoding.h"
#include "text/line_parser.h"

#include <QString>

namespace jpkwb {

struct ImportOptions {
    EncodingChoice encoding; // the user's, or each file's own
    LineFormat lineFormat;
    QString trueWords; // words read as true by the correction flag, each followed by ";"

    bool checkDiscriminator = false; // the first line of a common file must contain `discriminator`
    QString discriminator;

    bool headerFromCommonFile = true; // the header block is looked for in a common file
    QString headerStartMarker;
    QString headerEndMarker;
    bool headerInOneLine = false;   // the row layout; otherwise one field per line
    bool headerSkipFirstLine = false;

    bool rowsFromCommonFile = true; // statement blocks are looked for in a common file
    QString rowsStartMarker;
    QString rowsEndMarker;
    bool appendRows = false;
    bool rowsInLines = true; // the row layout; the column layout is not offered
    bool rowsSkipFirstLine = false;
    // Rows whose dates run newest first are put oldest first (see ImportRun).
    bool rowsOldestFirst = true;
    // Lines that give a row without an amount (a bank's unbooked card blocks) are left out, and
    // their number told.
    bool rowsWithoutAmountLeftOut = false;
};

} // namespace jpkwb
