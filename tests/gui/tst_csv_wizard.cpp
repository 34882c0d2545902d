// "Kreator importu CSV…" driven as a user would: a CSV of a layout no settings know, the proposal
// corrected in one column, the settings saved, the file imported; a fresh start with the saved
// settings imports the same rows through "Importuj Dane".
#include "csv_wizard_dialog.h"
#include "gui_support.h"
#include "statement/statement_row.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTableView>

using namespace jpktest;

namespace {

// Turns a UTF-8 source literal into a QString, so Polish letters compare equal to the texts that
// the widgets and the model return.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The export the wizard must learn is written as windows-1250 bytes. It has a title line before
// the header line, a quoted field holding the separator, one empty amount cell in each row,
// amounts grouped with a space, and a trailing "Razem" totals line. Only the two dated lines may
// become rows. The comparisons with "Obciążenia" pass only if the bytes are read back in the
// encoding they were written in.
QByteArray unknownExport() {
    return QStringEncoder("windows-1250")
        .encode(utf8("Zestawienie operacji;;;;;;\n"
                     "Data;Strona;Opis;Uznania;Obciążenia;Saldo;Kategoria\n"
                     "05.03.2024;Firma X sp. z o.o.;Zapłata FV 1/03;1 200,00;;5 200,00;Sprzedaż\n"
                     "06.03.2024;Zarządca Y;\"Czynsz; marzec\";;300,00;4 900,00;Lokal\n"
                     "Razem;;;1 200,00;300,00;;\n"));
}

// Collects the display text of column col for every row, top to bottom; an empty model gives an
// empty list.
QStringList column(const QAbstractItemModel* model, int col) {
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, col).data().toString();
    return out;
}

// The rows of the window's workspace: date, name, title, amount, balance.
QList<QStringList> rowsOf(const jpkwb::Workspace& ws) {
    QList<QStringList> out;
    for (int r = 0; r < ws.statementRows().rowCount(); ++r) {
        QStringList cells;
        // Starts at kOperationDateColumn, so the columns before it stay out and each list lines up
        // with kExpectedRows. The Report format gives dates as 2024-03-05 and amounts as "1
        // 200,00".
        for (int c = jpkwb::kOperationDateColumn; c < jpkwb::kStatementColumnCount; ++c)
            cells << jpkwb::cellText(ws.statementRows().row(r), c, jpkwb::CellFormat::Report);
        out << cells;
    }
    return out;
}

// Traced from the export: 05.03.2024 becomes 2024-03-05, the credit 1 200,00 stays positive and
// the debit 300,00 becomes -300,00. The quotes around "Czynsz; marzec" go while its semicolon
// stays. The Kategoria column is skipped, and the title and "Razem" lines give no row.
const QList<QStringList> kExpectedRows = {
    {"2024-03-05", utf8("Firma X sp. z o.o."), utf8("Zapłata FV 1/03"), utf8("1 200,00"), utf8("5 200,00")},
    {"2024-03-06", utf8("Zarządca Y"), utf8("Czynsz; marzec"), "-300,00", utf8("4 900,00")},
};

} // namespace

class TestCsvWizard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The whole path is one test because the second window reads the settings file that the first
    // one saved.
    void turnsAnUnknownLayoutIntoSettings() {
        TestWindow w;
        const QString csv = w.dir.filePath(QStringLiteral("zestawienie.csv"));
        const QString ini = w.dir.filePath(QStringLiteral("zestawienie.ini"));
        {
            QFile file(csv);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(unknownExport());
        }
        auto* action = w.find<QAction>(QStringLiteral("act_KreatorCsv"));
        QVERIFY(action);
        QCOMPARE(action->text(), utf8("Kreator importu CSV…"));
        QVERIFY(action->isEnabled());
        // Queued before the trigger, so the action's file question takes this path from the queue
        // instead of from a dialog.
        w.presenter.files.enqueue(csv);
        action->trigger();
        auto* dialog = w.find<jpkwb::gui::CsvWizardDialog>(QStringLiteral("dlg_KreatorCsv"));
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());

        // Every input has its label, and the first lines are shown.
        for (QWidget* input : dialog->findChildren<QWidget*>()) {
            if (!qobject_cast<QLineEdit*>(input) && !qobject_cast<QComboBox*>(input) &&
                !qobject_cast<QTableView*>(input) && !qobject_cast<QPlainTextEdit*>(input))
                continue;
            // A line edit inside an editable combo box belongs to the combo and is labelled
            // through it.
            if (qobject_cast<QLineEdit*>(input) && qobject_cast<QComboBox*>(input->parentWidget()))
                continue;
            bool labelled = false;
            for (QLabel* label : dialog->findChildren<QLabel*>())
                labelled = labelled || label->buddy() == input;
            QVERIFY2(labelled, qPrintable(input->objectName()));
        }
        QVERIFY(w.find<QPlainTextEdit>(QStringLiteral("mm_PierwszeWiersze"))
                    ->toPlainText()
                    .contains(utf8("Zestawienie operacji")));
        // Both values are proposed from the data: semicolons separate the fields, and dates such
        // as 05.03.2024 read as day, month, year.
        QCOMPARE(w.find<QLineEdit>(QStringLiteral("ed_Separator"))->text(), utf8("; (średnik)"));
        QCOMPARE(w.find<QComboBox>(QStringLiteral("cb_FormatDaty"))->currentText(), QStringLiteral("DD-MM-RRRR"));

        // The proposal: the column titled "Strona" has no role; the user gives it one.
        auto* columns = w.find<QTableView>(QStringLiteral("tv_Kolumny"));
        // Column 1 of the column table holds the header titles and column 3 the proposed roles;
        // "Strona" and "Kategoria" start as "Pomiń".
        QCOMPARE(column(columns->model(), 1),
                 (QStringList{"Data", "Strona", "Opis", "Uznania", utf8("Obciążenia"), "Saldo", "Kategoria"}));
        QCOMPARE(column(columns->model(), 3), (QStringList{"Data operacji", utf8("Pomiń"), utf8("Tytuł"), "Uznania",
                                                           utf8("Obciążenia"), "Saldo", utf8("Pomiń")}));
        auto* preview = w.find<QTableView>(QStringLiteral("tv_Podglad"));
        // The preview has one line per dated row, two here; its column 1 shows "-" while "Strona"
        // has no role.
        QCOMPARE(column(preview->model(), 1), (QStringList{"-", "-"}));
        // Selecting row 1, "Strona", makes cb_Rola edit that column's role.
        columns->setCurrentIndex(columns->model()->index(1, 0));
        auto* role = w.find<QComboBox>(QStringLiteral("cb_Rola"));
        QCOMPARE(role->currentText(), utf8("Pomiń"));
        const int counterparty = role->findText(QStringLiteral("Kontrahent"));
        role->setCurrentIndex(counterparty);
        // setCurrentIndex alone does not emit activated, which Qt sends only on user interaction,
        // so it is emitted here as the user's choice would emit it.
        Q_EMIT role->activated(counterparty);
        QCOMPARE(column(columns->model(), 3).at(1), QStringLiteral("Kontrahent"));
        // The preview must hold the same columns in the same order as rowsOf reads them from the
        // workspace.
        QList<QStringList> previewRows;
        for (int r = 0; r < preview->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < preview->model()->columnCount(); ++c)
                cells << preview->model()->index(r, c).data().toString();
            previewRows << cells;
        }
        QCOMPARE(previewRows, kExpectedRows);

        // "Zapisz ustawienia…", then "Importuj".
        w.presenter.files.enqueue(ini);
        QTest::mouseClick(w.find<QPushButton>(QStringLiteral("bt_ZapiszUstawienia")), Qt::LeftButton);
        QVERIFY(QFile::exists(ini));
        QTest::mouseClick(w.find<QPushButton>(QStringLiteral("bt_Importuj")), Qt::LeftButton);
        QCOMPARE(rowsOf(w.workspace), kExpectedRows);
        // The layout keeps the export's header line in edx_wb_start exactly as it stands in the
        // file.
        QCOMPARE(w.find<QLineEdit>(QStringLiteral("edx_wb_start"))->text(),
                 utf8("Data;Strona;Opis;Uznania;Obciążenia;Saldo;Kategoria"));
        QVERIFY(w.workspace.tables().isChanged(jpkwb::TableKind::Rows));

        // A fresh start with the saved settings: "Importuj Dane" reads the layout.
        TestWindow fresh({}, ini);
        fresh.presenter.files.enqueue(csv);
        fresh.find<QAction>(QStringLiteral("act_Importuj"))->trigger();
        QCOMPARE(rowsOf(fresh.workspace), kExpectedRows);
    }

    // Two lines of two text fields hold no date and no amount, so the wizard has nothing to
    // propose; the counts in the expected message match this file.
    void aFileWithoutRowsIsTold() {
        TestWindow w;
        const QString txt = w.dir.filePath(QStringLiteral("notatki.txt"));
        {
            QFile file(txt);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Nazwa;Opis\nJan;Przelew\n");
        }
        w.presenter.files.enqueue(txt);
        w.find<QAction>(QStringLiteral("act_KreatorCsv"))->trigger();
        // Looked up on the main window: the dialog is never created, not merely hidden.
        QVERIFY(!w.window->findChild<jpkwb::gui::CsvWizardDialog*>());
        QVERIFY(w.presenter.texts().join(u'\n').contains(
            utf8("Kreator importu CSV: W pierwszych 2 wierszach pliku nie ma wiersza z datą i kwotą w 2 polach")));
    }
};

QTEST_MAIN(TestCsvWizard)
#include "tst_csv_wizard.moc"
