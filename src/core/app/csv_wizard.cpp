// The column wizard's settings: a few keys of the settings file and the statement table, applied
// through the same setters as the settings file and --set, and a preview by a real import run.
#include "app/csv_wizard.h"

#include "app/actions.h"
#include "app/ini_file.h"
#include "app/settings_file.h"
#include "app/workspace.h"
#include "common/error.h"
#include "common/file_io.h"
#include "common/recording_ui.h"
#include "statement/statement_row.h"

namespace jpkwb {

namespace {

// Gives the encoding list's item index as settings-file text; Detect and both UTF-16 orders give
// "-1".
QString itemOfEncoding(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Windows1250:
        return QStringLiteral("0");
    case TextEncoding::Utf8:
        return QStringLiteral("1");
    case TextEncoding::Cp852:
        return QStringLiteral("2");
    case TextEncoding::Detect:
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        break;
    }
    return QStringLiteral("-1"); // no item: the byte order mark decides
}

// Tab gives "0", '|' gives "1" and ',' gives "3"; every other character, semicolon included, gives
// "2".
QString itemOfSeparator(QChar separator) {
    switch (separator.unicode()) {
    case u'\t':
        return QStringLiteral("0");
    case u'|':
        return QStringLiteral("1");
    case u',':
        return QStringLiteral("3");
    default:
        return QStringLiteral("2");
    }
}

// Checked states are written as the text TRUE or FALSE, as the settings file stores them.
QString state(bool on) {
    return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

} // namespace

QList<std::pair<QString, QString>> csvLayoutSettings(const CsvLayout& layout) {
    // A start line of 0 or more means the rows sit in a block of a common file, which picks the
    // radio key set to TRUE below; the other radio key is not written.
    const bool marked = layout.startLine >= 0;
    return {
        {QStringLiteral("cb_PL_ItemIndex"), itemOfEncoding(layout.encoding)},
        {QStringLiteral("cb_separator_ItemIndex"), itemOfSeparator(layout.separator)},
        {QStringLiteral("cb_koma_ItemIndex"), layout.decimalSign == u'.' ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("cb_data_ItemIndex"), QString::number(layout.dateLayout)},
        {QStringLiteral("chb_wyroznik_Checked"), state(false)},
        {QStringLiteral("rb_sp_BrakPliku_Checked"), state(true)},
        {marked ? QStringLiteral("rb_wb_WspolnyPlik_Checked") : QStringLiteral("rb_wb_OsobnyPlik_Checked"),
         state(true)},
        {QStringLiteral("rb_wb_wiersze_Checked"), state(true)},
        {QStringLiteral("edx_wb_start_Text"), layout.startMarker},
        {QStringLiteral("edx_wb_koniec_Text"), layout.endMarker},
        {QStringLiteral("chb_wb_OdDrugiegoWiersza_Checked"), state(false)},
        {QStringLiteral("chb_wb_append_Checked"), state(false)},
    };
}

// Each key goes through applySettingValue in list order, then the rows table is replaced and
// marked changed.
void applyCsvLayout(Workspace& workspace, const CsvLayout& layout) {
    for (const auto& [key, value] : csvLayoutSettings(layout))
        applySettingValue(workspace, key, value);
    workspace.tables().setTable(TableKind::Rows, rowsTableOf(layout));
    workspace.tables().setChanged(TableKind::Rows, true);
}

void writeCsvLayoutSettings(const CsvLayout& layout, const QString& path) {
    // A layout missing any role is refused before anything is written, with the missing roles as
    // the message.
    if (const QString missing = layout.missingRoles(); !missing.isEmpty())
        throw Error(missing);
    IniFile ini;
    const QString section = settingsSection();
    ini.setValue(section, QStringLiteral("FormVersion"), QStringLiteral("0"));
    for (const auto& [key, value] : csvLayoutSettings(layout))
        ini.setValue(section, key, value);
    ini.setValue(section, storedTableName(TableKind::Rows), StoreGrid(rowsTableOf(layout)));
    // The whole file is written at once through WriteFileAtomically.
    WriteFileAtomically(path, ini.toBytes());
}

CsvPreview previewCsvLayout(const CsvLayout& layout, const QString& fileName, int limit) {
    CsvPreview preview;
    // A fresh workspace from an empty store keeps the user's own settings out of the preview.
    Workspace workspace;
    prepareWorkspace(workspace, SettingsStore());
    applyCsvLayout(workspace, layout);
    RecordingUi ui;
    // The same import path as a real import is chosen by startLine, and RecordingUi keeps its
    // messages instead of showing them.
    if (layout.startLine >= 0)
        importCommonFile(workspace, ui, fileName);
    else
        importRowsFile(workspace, ui, fileName);
    const StatementTable& rows = workspace.statementRows();
    // rowCount is the full count of imported rows, while at most limit rows are copied, each from
    // the operation-date column to the last.
    preview.rowCount = rows.rowCount();
    for (int r = 0; r < rows.rowCount() && r < limit; ++r) {
        QStringList cells;
        for (int column = kOperationDateColumn; column < kStatementColumnCount; ++column)
            cells << cellText(rows.row(r), column, CellFormat::Report);
        preview.rows.append(cells);
    }
    preview.messages = ui.texts();
    preview.failed = ui.hasError();
    return preview;
}

} // namespace jpkwb
