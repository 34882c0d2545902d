// A title of the greatest length and a name in other scripts go through an import, the grid, a
// written JPK file, its load and the report's reading of it unchanged; amounts too, to the grosz.
#include "app/actions.h"
#include "app/settings.h"
#include "app/workspace.h"
#include "common/notes.h"
#include "common/progress.h"
#include "common/recording_ui.h"
#include "jpk/jpk_reader.h"
#include "jpk/jpk_writer.h"
#include "report/report_model.h"
#include "statement/statement_model.h"
#include "validation/jpk_file_scan.h"

#include "money_support.h"
#include "qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

// Keeps the names, titles and amounts of the rows that the report lays out.
class ReportRows : public JpkFileVisitor {
public:
    void header(const ScannedHeader&) override {}
    // Row texts arrive as byte spans of UTF-8, so they are converted with their stated size.
    // Amounts are kept as the optional whole numbers the report reads, in grosz.
    void row(const ScannedRow& row) override {
        names << QString::fromUtf8(row.name.data(), qsizetype(row.name.size()));
        titles << QString::fromUtf8(row.description.data(), qsizetype(row.description.size()));
        amounts << row.amount;
    }
    void finished(const ScannedControls&, bool) override {}
    QStringList names, titles;
    QList<std::optional<qint64>> amounts;
};

} // namespace

TEST(ExactRoundTrip, TextsAndAmountsGoThroughImportGridFileLoadAndReport) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Workspace ws;
    RecordingUi ui;
    // The separator, date layout and encoding are chosen by item index before the import reads the
    // file.
    ws.settings().setItemIndex(Setting::FieldSeparator, 2);
    ws.settings().setItemIndex(Setting::DateLayout, 1);
    ws.settings().setItemIndex(Setting::Encoding, 1);
    for (int row = 1; row <= 6; ++row)
        ws.tables().setCell(TableKind::Rows, 3, row, QString::number(row));

    // 19 + 229 + 8 characters make 256, which the assertion requires to be the full text column
    // width, so any cut would show.
    const QString title = QStringLiteral("Zapłata za fakturę ") + QString(229, u'ż') + QStringLiteral(" FV/9/24");
    ASSERT_EQ(title.size(), kTextColumnWidth);
    // Greek, Cyrillic, Polish and an emoji that takes two UTF-16 units test that no step narrows
    // the text.
    const QStringList names = {QString::fromUtf8("Hurtownia Ωμέγα Привет"), QString::fromUtf8("Øresund Straße 🚚 ĄĘŁ"),
                               QStringLiteral("Plain")};
    // The largest amount is 999999999999999999 grosz, just under the qint64 limit, written with
    // space grouping and a decimal comma.
    const QStringList amounts = {QStringLiteral("-1 234,56"), QStringLiteral("9 999 999 999 999 999,99"),
                                 QStringLiteral("0,07")};
    QByteArray lines = "[Wyciagi_Start]\n";
    // For i = 0 this gives "1;2024-03-01;Hurtownia Ωμέγα Привет;<title>;-1 234,56;". The row
    // number fills both %1 places.
    for (int i = 0; i < 3; ++i)
        lines += QStringLiteral("%1;2024-03-0%1;%2;%3;%4;\n").arg(i + 1).arg(names[i], title, amounts[i]).toUtf8();
    lines += "[Wyciagi_Koniec]\n";
    const QString input = dir.filePath(QStringLiteral("import.txt"));
    {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
    }
    importCommonFile(ws, ui, input);
    ASSERT_EQ(ws.statementRows().rowCount(), 3);
    EXPECT_TRUE(ws.losses().isEmpty()) << lossList(ws.losses()).toStdString();

    // The grid shows each text and amount whole; an edit that gives back what it showed changes
    // nothing.
    StatementModel model(ws.statementRows());
    const QList<StatementRow> imported = ws.statementRows().rows();
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(model.data(model.index(r, kCounterpartyColumn), Qt::DisplayRole).toString(), names[r]);
        EXPECT_EQ(model.data(model.index(r, kDescriptionColumn), Qt::DisplayRole).toString(), title);
        for (int column : {kCounterpartyColumn, kDescriptionColumn, kAmountColumn}) {
            const QModelIndex index = model.index(r, column);
            // Writing back the edit value must be accepted and leave the row unchanged, which the
            // comparison below checks.
            EXPECT_TRUE(model.setData(index, model.data(index, Qt::EditRole), Qt::EditRole));
        }
        EXPECT_EQ(model.data(model.index(r, kAmountColumn), Qt::DisplayRole).toString(), amounts[r]);
    }
    EXPECT_EQ(ws.statementRows().rows(), imported);
    EXPECT_EQ(ws.statementRows().row(1).amount(kAmountColumn), 9999999999999999.99_zl);

    const QString jpk = dir.filePath(QStringLiteral("JPK_WB.xml"));
    NoteList writeNotes;
    NoProgress progress;
    ASSERT_TRUE(writeJpkFile(jpk, ws.header().values(), ws.statementRows().rows(), writeNotes, progress));

    StatementHeader loadedHeader;
    StagedRows loaded;
    NoteList loadNotes;
    // The load must return all three rows and report no losses.
    ASSERT_EQ(readJpkFile(jpk, false, loadedHeader, loaded, loadNotes, progress), 3);
    EXPECT_TRUE(loadNotes.losses.isEmpty());
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(loaded.rows[r].text(kCounterpartyColumn), names[r]);
        EXPECT_EQ(loaded.rows[r].text(kDescriptionColumn), title);
        EXPECT_EQ(loaded.rows[r].amount(kAmountColumn), imported[r].amount(kAmountColumn));
    }

    ReportRows reportRows;
    const ReportModel report = readReportModel(jpk, QStringLiteral("test"), progress, &reportRows);
    EXPECT_EQ(reportRows.names, names);
    EXPECT_EQ(reportRows.titles, QStringList({title, title, title}));
    EXPECT_EQ(reportRows.amounts, (QList<std::optional<qint64>>{-123456, 999999999999999999, 7}));
    // Credits sum the positive amounts and debits the magnitude of the negative one, in grosz: -1
    // 234,56 gives 123456.
    EXPECT_EQ(report.total.credits, 999999999999999999 + 7);
    EXPECT_EQ(report.total.debits, 123456);
}
