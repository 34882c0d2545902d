// The column wizard's settings: written for a CSV of a layout no settings knew, read back as any
// settings file is, they import every row of the file with its date, signed amount, name, title
// and balance; the preview shows the same rows.
#include "app/actions.h"
#include "app/csv_wizard.h"
#include "app/settings_file.h"
#include "app/workspace.h"
#include "common/encoding.h"
#include "common/error.h"
#include "common/recording_ui.h"
#include "statement/statement_row.h"

#include "qt_printers.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The rows of a workspace as the command line shows them: date, name, title, amount, balance.
QList<QStringList> rowsOf(const Workspace& ws) {
    QList<QStringList> out;
    for (int r = 0; r < ws.statementRows().rowCount(); ++r) {
        QStringList cells;
        for (int column = kOperationDateColumn; column < kStatementColumnCount; ++column)
            cells << cellText(ws.statementRows().row(r), column, CellFormat::Report);
        out << cells;
    }
    return out;
}

} // namespace

// Each case's bytes go through the whole chain: written to a CSV, detected, corrected, previewed,
// stored as settings and imported by a fresh workspace that knows only the settings file.
TEST(CsvWizard, SettingsWrittenImportTheLayout) {
    struct Case {
        const char* name;
        QByteArray bytes;
        // Column titles, matched against the detected header by columnByName, with the role each
        // one gets instead of the detected one, as a user would fix a column in the wizard.
        QList<std::pair<const char*, ColumnRole>> corrections;
        // Expected rows in report form. In the first case the credit and debit columns merge into
        // one signed amount (a debit of 300,00 becomes -300,00), the line above the titles and the
        // total line yield no row, and a quoted title keeps its semicolon. In the second case
        // there is no title line, the empty name is filled from the account column, and the
        // missing balance stays empty.
        QList<QStringList> rows;
    } cases[] = {
        {"credits and debits, notes before the titles, a total after the rows, Windows-1250",
         QStringEncoder("windows-1250")
             .encode(utf8("Wyciąg z rachunku 12 3456;;;;;;\n"
                          "Data;Strona;Opis;Uznania;Obciążenia;Saldo;Kategoria\n"
                          "05.03.2024;Firma X sp. z o.o.;Zapłata FV 1/03;1 200,00;;5 200,00;Sprzedaż\n"
                          "06.03.2024;Zarządca Y;\"Czynsz; marzec\";;300,00;4 900,00;Lokal\n"
                          "07.03.2024;Bank;Opłata za kartę;;5,50;4 894,50;Bank\n"
                          "Razem;;;1 200,00;305,50;;\n")),
         {{"Strona", ColumnRole::Counterparty}},
         {{"2024-03-05", utf8("Firma X sp. z o.o."), "Zapłata FV 1/03", "1 200,00", "5 200,00"},
          {"2024-03-06", utf8("Zarządca Y"), "Czynsz; marzec", "-300,00", "4 900,00"},
          {"2024-03-07", "Bank", utf8("Opłata za kartę"), "-5,50", "4 894,50"}}},
        {"rows that open the file, a counterparty's account where the name is empty",
         QByteArray("2024-03-05,\"Jan Kowalski\",\"Faktura 1/2024 za usługi\",PL61109010140000071219812874,-123.45\n"
                    "2024-03-06,\"\",\"Zwrot kosztów podróży\",PL27114020040000300201355387,55.00\n"
                    "2024-03-07,\"Anna Nowak\",\"Wpłata\",PL61109010140000071219812874,10.00\n"),
         {},
         {{"2024-03-05", "Jan Kowalski", utf8("Faktura 1/2024 za usługi"), "-123,45", ""},
          {"2024-03-06", "PL27114020040000300201355387", utf8("Zwrot kosztów podróży"), "55,00", ""},
          {"2024-03-07", "Anna Nowak", utf8("Wpłata"), "10,00", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("wyciag.csv"));
        const QString ini = dir.filePath(QStringLiteral("ustawienia.ini"));
        {
            QFile file(csv);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        // Detection works on the bytes alone, before any role is corrected, so the corrections
        // must name titles exactly as detection found them.
        CsvLayout layout = detectCsvLayout(c.bytes);
        for (const auto& [column, role] : c.corrections)
            layout.setRole(layout.columnByName(QString::fromUtf8(column)), role);

        // The preview is limited to 2 rows, but rowCount must still count all three data rows, so
        // only the first two expected rows are compared with preview.rows.
        const CsvPreview preview = previewCsvLayout(layout, csv, 2);
        EXPECT_FALSE(preview.failed) << preview.messages.join(u'\n').toStdString();
        EXPECT_EQ(preview.rowCount, c.rows.size());
        EXPECT_EQ(preview.rows, c.rows.mid(0, 2));

        // Only the settings file carries the layout onward; the store and workspace below are new,
        // so the import cannot lean on the in-memory layout.
        writeCsvLayoutSettings(layout, ini);
        // A fresh start with that settings file.
        SettingsStore store;
        store.load(ini);
        Workspace ws;
        QStringList problems;
        prepareWorkspace(ws, store, &problems);
        EXPECT_EQ(problems, QStringList());
        RecordingUi ui;
        // A startLine of zero or more goes through the common-file import, which must end with
        // ImportEnd::Done. A negative one goes through the rows-file import, whose return is not
        // checked; only the UI errors and the resulting rows are.
        if (layout.startLine >= 0)
            EXPECT_EQ(importCommonFile(ws, ui, csv), ImportEnd::Done);
        else
            importRowsFile(ws, ui, csv);
        EXPECT_FALSE(ui.hasError()) << ui.texts().join(u'\n').toStdString();
        EXPECT_TRUE(ws.losses().isEmpty());
        EXPECT_EQ(rowsOf(ws), c.rows);
    }
}

TEST(CsvWizard, NoSettingsWithoutADateAndAnAmount) {
    // The only column besides the date is Skip, so no column has an amount role, neither a single
    // amount nor the credit and debit pair.
    CsvLayout layout;
    layout.titles = {"Data", "Kwota"};
    layout.roles = {ColumnRole::Date, ColumnRole::Skip};
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ustawienia.ini"));
    try {
        writeCsvLayoutSettings(layout, ini);
        ADD_FAILURE() << "written";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), utf8("Żadna kolumna nie ma roli kwoty (KwotaOperacji albo Uznania i Obciazenia)"));
    }
    // The refusal comes before anything is written: no file, not even an empty one, is left
    // behind.
    EXPECT_FALSE(QFile::exists(ini));
}
