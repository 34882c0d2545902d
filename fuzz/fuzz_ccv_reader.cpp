// libFuzzer target: any bytes as a connection table file. The first byte picks the table the bytes
// are read over (empty, or one of the three default layouts) and whether they arrive as .ccv bytes
// or as the stored text of the settings file. A table of modest size is then written back, and
// used as the statement and header table of a fixed line, so that arbitrary cells also run
// through conditions, default values and conversions.
#include "common/encoding.h"
#include "common/error.h"
#include "common/notes.h"
#include "mapping/apply_table.h"
#include "mapping/connection_table.h"
#include "statement/statement_header.h"
#include "statement/statement_row.h"

#include <cstdint>

using namespace jpkwb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));

    ConnectionTable table;
    switch (mode % 4) {
    case 1:
        table = defaultTable(TableKind::Header);
        break;
    case 2:
        table = defaultTable(TableKind::Rows);
        break;
    case 3:
        table = defaultTable(TableKind::Substitutions);
        break;
    default:
        break;
    }
    // Bytes that are no table, or a table past the limits, are refused and change nothing.
    const ConnectionTable before = table;
    try {
        if (mode & 0x10)
            RestoreGrid(table, DecodeWindows1250(bytes));
        else
            table.readCcvBytes(bytes);
    } catch (const Error&) {
        if (!(table == before))
            __builtin_trap();
        return 0;
    }
    if (table.colCount() > ConnectionTable::kMaxCols ||
        static_cast<qint64>(table.rowCount()) * table.colCount() > ConnectionTable::kMaxCells)
        __builtin_trap();

    if (static_cast<qint64>(table.rowCount()) * table.colCount() <= 20000) {
        const QByteArray written = table.toCcvBytes();
        // What was written reads back into an empty table as the same cells.
        if (table.rowCount() > 0 && table.colCount() > 0) {
            ConnectionTable back;
            back.readCcvBytes(written);
            if (!(back == table))
                __builtin_trap();
        }
        StoreGrid(table);

        NoNotes notes;
        static const char16_t kSeparators[] = {u'\t', u'|', u';', u','};
        const LineFormat format{QChar(kSeparators[(mode >> 5) & 3]), u',', (mode >> 6) - 1};
        const QString line = QStringLiteral("12;2018-01-05;-;Przelew \"x\";-150,50;;3;2018.7.26");
        LongestSeen longestSeen;
        applyStatementLine(line, format, table, &table, QStringLiteral("Wyciągi"), longestSeen, notes);
        applyStatementLine(QStringView(line).left(mode & 0x0F), format, table, &table, QStringLiteral("Wyciągi"),
                           longestSeen, notes);
        StatementHeader header;
        applyHeaderLine(line, format, table, QStringLiteral("TAK;TRUE;true;T;1;"), header, notes);
    }
    return 0;
}
