// libFuzzer target: any bytes as a connection table file. The first byte picks the table the bytes
// are read over (empty, or one of the three default layouts) and whether they arrive as .ccv bytes
// or as the stored text of the settings file. A table of modest size is then written back, and
// used as the statement and header table of a fixed line, so that arbitrary cells also run
// through conditions, default values and conversions.
#include "app/workspace.h"
#include "common/encoding.h"
#include "common/ui.h"
#include "mapping/apply_table.h"
#include "mapping/connection_table.h"

#include <cstdint>

using namespace jpkwb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static Workspace* ws = new Workspace; // built once: its statement table is reused
    const uint8_t mode = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));

    ConnectionTable table;
    switch (mode % 4) {
    case 1:
        NewHeaderTable(table);
        break;
    case 2:
        NewStatementTable(table, ws->mt_WB_());
        break;
    case 3:
        NewSubstitutionTable(table);
        break;
    default:
        break;
    }
    if (mode & 0x10)
        RestoreGrid(table, DecodeWindows1250(bytes));
    else
        table.readCcvBytes(bytes);
    if (table.rowCount() > ConnectionTable::kMaxRows || table.colCount() > ConnectionTable::kMaxCols)
        __builtin_trap();

    if (static_cast<qint64>(table.rowCount()) * table.colCount() <= 20000) {
        const QByteArray written = table.toCcvBytes();
        // What was written reads back into an empty table as the same cells.
        ConnectionTable back;
        back.readCcvBytes(written);
        if (table.rowCount() > 0 && table.colCount() > 0 && !(back == table))
            __builtin_trap();
        StoreGrid(table);

        SilentUi ui;
        ws->mt_WB_().emptyTable();
        ws->tab_WB() = table;
        ws->SG_NAG() = table;
        ws->SG_DEFAULT() = table;
        ws->settings().setItemIndex(u"cb_separator_ItemIndex", (mode >> 5) & 3);
        ws->settings().setItemIndex(u"cb_data_ItemIndex", (mode >> 6) - 1);
        const QString line = QStringLiteral("12;2018-01-05;-;Przelew \"x\";-150,50;;3;2018.7.26");
        ImportStatementLine(*ws, line, ui);
        ImportStatementLine(*ws, line.left(mode & 0x0F), ui);
        ApplyHeaderTable(*ws, line, ui);
    }
    return 0;
}
