// The writer's output compared byte for byte with files written by the tree-based writer that it
// replaced, the creation time masked: the header, subject and balances from the template, every
// column type, empty columns, an empty table, and text that needs escaping.
#include "test_paths.h"
#include "app/actions.h"
#include "app/workspace.h"
#include "common/recording_ui.h"

#include "jpk_file_support.h"
#include "qt_printers.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace jpkwb;
using namespace jpktest;

namespace {

// Reference files are read from the test data directory, and a case's file name is appended to
// this path directly, so the path has to end in a slash.
const QString kGolden = QStringLiteral(JPKWB_TEST_DATA "/jpk/");

// The creation time differs on every run. Its element's text is replaced by a fixed marker both in
// the written output and in what the update mode below stores, so the two can match. The bytes go
// through a UTF-8 QString and back.
QByteArray MaskCreationTime(QByteArray bytes) {
    static const QRegularExpression created(QStringLiteral("<DataWytworzeniaJPK>[^<]*</DataWytworzeniaJPK>"));
    QString text = QString::fromUtf8(bytes);
    text.replace(created, QStringLiteral("<DataWytworzeniaJPK>(czas)</DataWytworzeniaJPK>"));
    return text.toUtf8();
}

// One case: the reference file's name and what is put into a fresh workspace before the file is
// written.
struct GoldenCase {
    const char* file;
    std::function<void(Workspace&)> fill;
};

// The row numbers are out of order (7, then 3). There is a 128-character counterparty and a
// description with blanks inside and around it. The last row has only a date of 0, a zero amount
// and a negative balance, so every column type and missing columns all appear.
void FullRows(Workspace& ws) {
    StatementTable& t = ws.statementRows();
    AppendRow(t, {{kRowNumberColumn, 7},
                  {kOperationDateColumn, EncodeDate(2024, 3, 1)},
                  {kCounterpartyColumn, QStringLiteral("Hurtownia Mazur")},
                  {kDescriptionColumn, QStringLiteral("Zapłata za FV 112/02/2024")},
                  {kAmountColumn, 100.0},
                  {kBalanceColumn, 48350.0}});
    AppendRow(t, {{kRowNumberColumn, 3},
                  {kOperationDateColumn, EncodeDate(2024, 3, 4)},
                  {kCounterpartyColumn, QString(128, u'Ż')},
                  {kDescriptionColumn, QStringLiteral("  odstępy  zostają  ")},
                  {kAmountColumn, -40.5},
                  {kBalanceColumn, 48309.5}});
    AppendRow(t, {{kOperationDateColumn, 0.0}, {kAmountColumn, 0.0}, {kBalanceColumn, -1234567.13}});
}

const GoldenCase kCases[] = {
    {"golden_every_column.xml",
     [](Workspace& ws) {
         FillCompleteHeader(ws);
         FullRows(ws);
     }},
    {"golden_empty_columns.xml",
     [](Workspace& ws) {
         // A cleared header with four sparse rows, one of them with no columns at all.
         ClearHeader(ws);
         StatementTable& t = ws.statementRows();
         AppendRow(t, {{kAmountColumn, -5.0}});
         AppendRow(t, {});
         AppendRow(t, {{kCounterpartyColumn, QStringLiteral("tylko nazwa")}, {kBalanceColumn, 0.0}});
         AppendRow(t, {{kOperationDateColumn, EncodeDate(2024, 12, 31)}, {kDescriptionColumn, QStringLiteral("opis")}});
     }},
    {"golden_empty_table.xml",
     [](Workspace& ws) {
         FillCompleteHeader(ws);
         // A correction with no rows.
         ws.header().setCorrection(true);
     }},
    {"golden_escaping.xml",
     [](Workspace& ws) {
         FillCompleteHeader(ws);
         // Text that needs escaping inside an element, including a CDATA end marker and a tab.
         ws.header().setText(HeaderItem::Street, QStringLiteral("ul. \"Długa\" & <Krótka> 'A' ]]> \t koniec"));
         ws.header().setText(HeaderItem::Account, QStringLiteral(" spacje na brzegach "));
         StatementTable& t = ws.statementRows();
         AppendRow(t, {{kCounterpartyColumn, QStringLiteral("Sklep & <Syn> \"Cudzysłów\" 'apostrof'")},
                       {kDescriptionColumn, QStringLiteral("a]]>b &amp; &#38; <![CDATA[x]]> \r\nwiersz\ttab")},
                       {kAmountColumn, 1.0}});
         AppendRow(t, {{kCounterpartyColumn, QStringLiteral("Zażółć gęślą jaźń € ✓ 𝄞")},
                       {kDescriptionColumn, QStringLiteral("<?pi?><!-- komentarz -->")},
                       {kAmountColumn, -2.0}});
     }},
};

TEST(JpkGolden, WrittenFilesMatchTheReferenceFilesByteForByte) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // When JPKWB_WRITE_GOLDEN names a directory, each masked output is written there under its
    // case's file name and is not compared. The reference files can then be produced again from
    // the current output.
    const QString update = qEnvironmentVariable("JPKWB_WRITE_GOLDEN");
    for (const GoldenCase& c : kCases) {
        SCOPED_TRACE(c.file);
        Workspace ws;
        RecordingUi ui;
        c.fill(ws);
        // Every case writes to the same path in one temporary directory.
        const QString out = dir.filePath(QStringLiteral("JPK_WB_wzorzec.xml"));
        SetFileName(ws, out);
        // Any yes/no question put through the recording interface is answered yes, so generation
        // goes on to the write. On failure the recorded texts are shown.
        ui.answerYes = true;
        ASSERT_EQ(generateJpk(ws, ui).kind, GenerateOutcome::Kind::Written) << ui.texts().join(u'|').toStdString();
        const QByteArray written = MaskCreationTime(ReadBytes(out));
        if (!update.isEmpty()) {
            WriteBytes(QDir(update).filePath(QString::fromLatin1(c.file)), written);
            continue;
        }
        const QByteArray golden = ReadBytes(kGolden + QString::fromLatin1(c.file));
        // An empty read means that the reference file is absent or empty.
        ASSERT_FALSE(golden.isEmpty());
        // The first line that differs, rather than the whole files.
        const QList<QByteArray> a = written.split('\n');
        const QList<QByteArray> b = golden.split('\n');
        // Past its last line the shorter file counts as "(koniec)", so a difference in length is
        // reported at the first extra line.
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
            const QByteArray x = i < a.size() ? a[i] : QByteArray("(koniec)");
            const QByteArray y = i < b.size() ? b[i] : QByteArray("(koniec)");
            if (x != y) {
                ADD_FAILURE() << "line " << i + 1 << ":\n  written: " << x.toStdString()
                              << "\n  golden:  " << y.toStdString();
                break;
            }
        }
        // The verdict rests on the whole byte arrays; the loop above only points to where they
        // first part.
        EXPECT_TRUE(written == golden);
    }
}

} // namespace
