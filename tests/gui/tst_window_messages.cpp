// The window at work: the notes of a run in the messages panel and one box at most, No as the
// answer Enter gives to the questions whose Yes may write or import wrong data, a status bar that
// a screen reader hears, a keyboard that leaves the grid and reaches every control, rows of the
// connection tables added by hand, and the window's own texts.
#include "test_paths.h"
#include "app/actions.h"
#include "common/number_text.h"
#include "connection_table_view.h"
#include "gui_support.h"
#include "inputs.h"
#include "mapping/connection_table_model.h"
#include "mapping/connection_tables.h"
#include "messages_panel.h"
#include "statement/statement_row.h"
#include "statement/statement_table.h"
#include "statement_view.h"
#include "translations.h"
#include "window_ui.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTranslator>
#include <QTreeView>
#include <QtTest/QTestAccessibility>

#include <functional>

using namespace jpkwb;
using namespace jpkwb::gui;
using jpktest::TestWindow;

namespace {

// A Polish IBAN with right check digits for the account number `n`.
QString MakeIban(int n) {
    const QString bban = QStringLiteral("1020102600000%1").arg(n, 11, 10, QLatin1Char('0'));
    int rest = 0;
    for (QChar c : bban + QStringLiteral("252100"))
        rest = (rest * 10 + c.digitValue()) % 97;
    return QStringLiteral("PL%1%2").arg(98 - rest, 2, 10, QLatin1Char('0')).arg(bban);
}

// One MT940 statement of March to June 2024 (month 3 + number - 1) for the account: opening
// balance 1000 + 100 per month before, one credit of 100.
QByteArray Statement(const QString& iban, int number) {
    const QByteArray month = QByteArray::number(2 + number).rightJustified(2, '0');
    const QByteArray opening = QByteArray::number(1000 + 100 * (number - 1));
    const QByteArray closing = QByteArray::number(1000 + 100 * number);
    const QByteArray n = QByteArray::number(number);
    return ":20:WB/" + n + "\r\n:25:/" + iban.toLatin1() + "\r\n:28C:" + n + "/1\r\n:60F:C24" + month + "01PLN" +
           opening + ",00\r\n:61:24" + month + "15" + month + "15C100,00NTRFNONREF\r\n:86:020~00PRZELEW~20Tytul " + n +
           "~32Firma\r\n:62F:C24" + month + "28PLN" + closing + ",00\r\n-\r\n";
}

// A window with the Presenter that shows the real boxes and dialogs.
struct DialogWindow {
    DialogWindow() : window(workspace, presenter, parseCommandLine({}), dir.path()) {}
    QTemporaryDir dir;
    Workspace workspace;
    DialogPresenter presenter;
    MainWindow window;
};

// Presses Enter on the next message box that comes up; records its text and whether No was its
// default button.
struct EnterOnNextBox {
    QString text;
    bool noByDefault = false;
    bool pressed = false;
    void arm() {
        QTimer::singleShot(50, [this] { poll(); });
    }
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(50, [this] { poll(); });
            return;
        }
        text = box->text();
        noByDefault = box->defaultButton() == box->button(QMessageBox::No);
        pressed = true;
        QTest::keyClick(box, Qt::Key_Return);
    }
};

QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

class TestWindowMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Four bank files of eight accounts, one of them with a statement missing: the encoding notes,
    // the gaps and the account choice come and go without a box each; one summary box tells the run
    // and the panel holds every note.
    void aFourFileImportOfManyAccountsShowsOneBoxAndFillsThePanel() {
        TestWindow w;
        w->show();
        QStringList files;
        for (int number = 1; number <= 4; ++number) {
            QByteArray text;
            for (int account = 1; account <= 8; ++account)
                if (!(account == 1 && number == 3)) // the first account's third statement is missing
                    text += Statement(MakeIban(account), number);
            const QString file = w.dir.filePath(QStringLiteral("wyciagi_%1.sta").arg(number));
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(text);
            out.close();
            files << file;
        }
        w.presenter.fileLists.enqueue(files);
        w.presenter.accountAnswers.enqueue(kAllAccounts);
        MessagesPanel* panel = w->messagesPanel();
        QVERIFY(panel->isHidden());
        w->action("act_ImportujWyciagBankowy")->trigger();

        QCOMPARE(w.presenter.accountQuestions.size(), 1);
        QCOMPARE(w.presenter.accountQuestions.first().size(), 8);
        QCOMPARE(w.workspace.heldAccounts().accounts().size(), 8);
        QCOMPARE(w.presenter.shown.size(), 1);
        const QString summary = w.presenter.shown.first().text;
        QVERIFY2(summary.startsWith(QString::fromUtf8("Wczytano 31 pozycji z wyciągów 8 rachunków; ")),
                 qPrintable(summary));
        QVERIFY2(summary.endsWith(QString::fromUtf8(" — szczegóły w panelu Komunikaty")), qPrintable(summary));
        QVERIFY2(summary.contains(QString::fromUtf8("ostrzeż")), qPrintable(summary));
        QVERIFY(!panel->isHidden());
        // The gap of the first account is a row, and so is the run's own message.
        QStringList rows;
        for (int row = 0; row < panel->shownRowCount(); ++row)
            rows << panel->shownRowText(row);
        const QString all = rows.join(u'\n');
        QVERIFY2(all.contains(QString::fromUtf8("\tostrzeżenie\t")), qPrintable(all));
        QVERIFY2(all.contains(MakeIban(1)), qPrintable(all));
        QVERIFY2(all.contains(QString::fromUtf8("„Generuj JPK” zapisze każdy rachunek w osobnym pliku.")),
                 qPrintable(all));
        QVERIFY(panel->heading()->text() == summary);

        // A second run comes first, its rows in their order; the kind filter shows one kind.
        const int before = panel->shownRowCount();
        w.presenter.fileLists.enqueue({files.first()});
        w.presenter.accountAnswers.enqueue(0);
        w->action("act_ImportujWyciagBankowy")->trigger();
        QVERIFY(panel->shownRowCount() >= before);
        panel->showOnly(PanelMessage::Kind::Warning);
        QVERIFY(panel->shownRowCount() > 0);
        for (int row = 0; row < panel->shownRowCount(); ++row)
            QVERIFY(panel->shownRowText(row).section(u'\t', 1, 1) == QString::fromUtf8("ostrzeżenie"));
        QCOMPARE(panel->kindFilter()->currentText(), QString::fromUtf8("Ostrzeżenia"));
        panel->showOnly(std::nullopt);

        // Copied: every shown row, one line each.
        panel->view()->clearSelection();
        panel->copyRows();
        QCOMPARE(QApplication::clipboard()->text().count(u'\n'), panel->shownRowCount());
    }

    // A run that has nothing else to tell keeps its own box; a run with notes of information only
    // keeps its box with a word of them; findings of a check are rows that lead to their row.
    void aRunWithoutWarningsKeepsItsOwnMessage() {
        TestWindow w({}, jpktest::ExampleSettings());
        w->show();
        w.presenter.files.enqueue(jpktest::ExampleImport());
        w->action("act_Importuj")->trigger();
        QCOMPARE(w.presenter.texts(), QStringList{QString::fromUtf8("Wczytano 38 pozycji Wyciągów")});
        QVERIFY(w->messagesPanel()->isHidden());

        // The check finds a broken balance: its finding is a row that goes to the grid's row.
        StatementRow broken = w.workspace.statementRows().row(4);
        broken.setAmount(kBalanceColumn, Money::fromCents(100));
        w.workspace.statementRows().setRow(4, broken);
        w.presenter.shown.clear();
        w->action("act_KontrolaZgodnosci")->trigger();
        QCOMPARE(w.presenter.shown.size(), 1);
        MessagesPanel* panel = w->messagesPanel();
        QVERIFY(!panel->isHidden());
        int findingRow = -1;
        for (int row = 0; row < panel->shownRowCount() && findingRow < 0; ++row)
            if (panel->statementRowOf(row) > 0)
                findingRow = row;
        QVERIFY(findingRow >= 0);
        const int target = panel->statementRowOf(findingRow);
        w->grid()->goToRow(0);
        const QModelIndex at = panel->view()->model()->index(findingRow, MessagesPanel::TextColumn);
        panel->view()->scrollTo(at);
        const QPoint centre = panel->view()->visualRect(at).center();
        QTest::mouseClick(panel->view()->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(panel->view()->viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(w->grid()->currentRow(), target - 1);
        QCOMPARE(w->pageControl()->currentWidget(), w->page(Page::Rows));
    }

    // Enter on each question whose Yes writes or imports data that may be wrong answers No: no
    // file is written, nothing is imported.
    void enterOnARiskyQuestionWritesAndImportsNothing() {
        struct Case {
            const char* name;
            std::function<void(DialogWindow&)> setUp;
            const char* action;
            std::function<bool(DialogWindow&)> nothingDone;
            const char* question;
        };
        const Case cases[] = {
            {"data with losses before Generuj JPK",
             [](DialogWindow& w) {
                 StatementRow row;
                 row.setText(kDescriptionColumn, QStringLiteral("Opis"));
                 w.workspace.statementRows().appendRow(row);
                 w.workspace.takeLosses({{QStringLiteral("obcięty wiersz"), QStringLiteral("a.txt"), 3}}, kAllDataParts,
                                        kAllDataParts);
                 w.workspace.settings().setText(Setting::JpkFileName, w.dir.filePath(QStringLiteral("JPK.xml")));
             },
             "act_Generuj_JPK",
             [](DialogWindow& w) { return !QFileInfo::exists(w.dir.filePath(QStringLiteral("JPK.xml"))); },
             "Część danych nie została wczytana"},
            {"a stale exchange file of the client program",
             [](DialogWindow& w) {
                 const QString exchange = w.dir.filePath(QStringLiteral("wymiana.txt"));
                 QFile old(exchange);
                 QVERIFY(old.open(QIODevice::WriteOnly));
                 old.write("[Wyciagi_Start]\r\n1;2024-03-05;Firma;Opis;12,50;100,00\r\n");
                 old.close();
                 Settings& s = w.workspace.settings();
                 s.setChecked(Setting::ImportThroughApp, true);
                 s.setText(Setting::ClientAppPath, QStringLiteral("/bin/true"));
                 s.setText(Setting::ExchangeFilePath, exchange);
                 s.setItemIndex(Setting::FieldSeparator, 2);
                 for (int row = 1; row <= 6; ++row)
                     w.workspace.tables().setCell(TableKind::Rows, 3, row, QString::number(row));
                 w.workspace.header().setDate(HeaderItem::PeriodFrom, EncodeDate(2024, 3, 1));
                 w.workspace.header().setDate(HeaderItem::PeriodTo, EncodeDate(2024, 3, 31));
             },
             "act_ImportujZAplikacji", [](DialogWindow& w) { return w.workspace.statementRows().rowCount() == 0; },
             "Aplikacja nie zapisała pliku wymiany"},
        };
        for (const Case& c : cases) {
            DialogWindow w;
            w.window.show();
            c.setUp(w);
            EnterOnNextBox enter;
            enter.arm();
            w.window.action(QLatin1String(c.action))->trigger();
            QVERIFY2(enter.pressed, c.name);
            QVERIFY2(enter.text.contains(QString::fromUtf8(c.question)), qPrintable(enter.text));
            QVERIFY2(enter.noByDefault, c.name);
            QVERIFY2(c.nothingDone(w), c.name);
            // Whatever the box's order of buttons, no other box follows the answer.
            QVERIFY2(!QApplication::activeModalWidget(), c.name);
        }
    }

    // The status text is the status label's accessible name; a change is an accessibility event.
    void theStatusTextIsWhatAScreenReaderReads() {
        QTestAccessibility::initialize();
        TestWindow w({QStringLiteral("-cnf:05")});
        w->show();
        auto* status = w.find<QLabel>("StatusBar");
        QCOMPARE(status->text(), QStringLiteral("Zadana konfiguracja [05] | "));
        QCOMPARE(AccessibleName(status), status->text());
        QTestAccessibility::clearEvents();
        w.presenter.files.enqueue(jpktest::ExampleImport());
        w.workspace.settings().setItemIndex(Setting::FieldSeparator, 2);
        // A table that reads the fields: the default one reads none, and its import is an error.
        for (int row = 1; row <= 6; ++row)
            w.workspace.tables().setCell(TableKind::Rows, 3, row, QString::number(row));
        w->action("act_Importuj")->trigger();
        QVERIFY2(status->text().contains(QStringLiteral("Wczytano")), qPrintable(status->text()));
        QCOMPARE(AccessibleName(status), status->text());
        // The change is an event where an assistive tool listens (offscreen, without a bridge that
        // listens, Qt drops events before any handler).
        if (QAccessible::isActive()) {
            bool told = false;
            for (QAccessibleEvent* event : QTestAccessibility::events())
                told = told || (event->type() == QAccessible::NameChanged && event->object() == status);
            QVERIFY(told);
        }
        QTestAccessibility::cleanup();
    }

    // Tab leaves the grid in one press, Shift+Tab comes back; the arrows move inside it.
    void tabLeavesTheGridInOnePress() {
        TestWindow w({}, jpktest::ExampleSettings());
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        w.presenter.files.enqueue(jpktest::ExampleImport());
        w->action("act_Importuj")->trigger();
        w->showPage(Page::Rows);
        StatementView* grid = w->grid();
        grid->setFocus();
        grid->goToRow(0);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentRow(), 1);
        QTest::keyClick(grid, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        QVERIFY(next && next != grid && !grid->isAncestorOf(next));
        QTest::keyClick(next, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
        QCOMPARE(grid->currentRow(), 1);
    }

    // Every control that Tab reaches says what it is; the date inputs open their picker from the
    // keyboard.
    void everyTabStopHasANameAndDatePickersOpenFromTheKeyboard() {
        TestWindow w;
        w->show();
        for (int page = 0; page < kPageCount; ++page) {
            w->showPage(static_cast<Page>(page));
            QApplication::processEvents();
            for (QWidget* widget : w->findChildren<QWidget*>()) {
                if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus) || !widget->isEnabled())
                    continue;
                if (widget->focusProxy())
                    continue;
                QVERIFY2(!AccessibleName(widget).trimmed().isEmpty(),
                         qPrintable(QStringLiteral("%1 (%2)").arg(widget->objectName(),
                                                                  QLatin1String(widget->metaObject()->className()))));
            }
        }
        auto* from = w.find<DateInput>("ed_DataOd");
        w->showPage(Page::Header);
        from->setFocus();
        bool opened = false;
        QTimer::singleShot(100, [&] {
            if (auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = picker->objectName() == QStringLiteral("dlg_Kalendarz");
                picker->reject();
            }
        });
        QTest::keyClick(from, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(opened);
    }

    // A row added by hand in the statement table after the OpisOperacji row takes its name, and
    // the import takes the description from it when its field is filled.
    void aRowAddedByHandInTheStatementTableIsASecondSource() {
        TestWindow w;
        w->show();
        w->showPage(Page::RowsImport);
        auto* table = w.find<ConnectionTableView>("tab_WB");
        Settings& s = w.workspace.settings();
        s.setItemIndex(Setting::FieldSeparator, 2);
        s.setItemIndex(Setting::DateLayout, 1);
        for (int row = 1; row <= 6; ++row)
            w.workspace.tables().setCell(TableKind::Rows, 3, row, QString::number(row));
        const int description = 4; // the OpisOperacji row
        QCOMPARE(w.workspace.tables().table(TableKind::Rows).cell(0, description), QStringLiteral("OpisOperacji"));
        table->setFocus();
        table->setCurrentIndex(table->model()->index(description, 3));
        QVERIFY(!w.workspace.tables().isChanged(TableKind::Rows));
        QTest::keyClick(table, Qt::Key_Insert);
        const ConnectionTable& rows = w.workspace.tables().table(TableKind::Rows);
        QCOMPARE(rows.rowCount(), kStatementColumnCount + 2);
        QCOMPARE(rows.cell(0, description + 1), QStringLiteral("OpisOperacji"));
        QCOMPARE(rows.cell(3, description + 1), QString());
        QCOMPARE(table->currentIndex().row(), description + 1);
        QVERIFY(w.workspace.tables().isChanged(TableKind::Rows));
        // The second source: field 7, used when the line has it.
        table->model()->setData(table->model()->index(description + 1, 3), QStringLiteral("7"));
        // The context menu offers the same.
        QStringList entries;
        for (QAction* action : table->actions())
            entries << action->text();
        QCOMPARE(entries, (QStringList{QStringLiteral("Dodaj wiersz"), QString::fromUtf8("Usuń wiersz")}));

        const QString file = w.dir.filePath(QStringLiteral("wb.txt"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("[Wyciagi_Start]\r\n1;2024-03-05;Firma;Opis;12,50;100,00;Drugi opis\r\n"
                  "2;2024-03-06;Firma;Sam opis;1,00;101,00\r\n");
        out.close();
        w.presenter.files.enqueue(file);
        w->action("act_Importuj")->trigger();
        QCOMPARE(w.workspace.statementRows().rowCount(), 2);
        QCOMPARE(w.workspace.statementRows().row(0).text(kDescriptionColumn), QStringLiteral("Drugi opis"));
        QCOMPARE(w.workspace.statementRows().row(1).text(kDescriptionColumn), QStringLiteral("Sam opis"));

        // Delete takes the row away again; the title row stays whatever is pressed.
        table->setFocus();
        table->setCurrentIndex(table->model()->index(description + 1, 3));
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(rows.rowCount(), kStatementColumnCount + 1);
        table->setCurrentIndex(table->model()->index(0, 3));
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(rows.cell(3, 0), QStringLiteral("#pozycji"));
    }

    // The statement grid's rows by hand: the context menu's entries and the keys.
    void theGridAddsAndRemovesRowsByHand() {
        TestWindow w({}, jpktest::ExampleSettings());
        w->show();
        w.presenter.files.enqueue(jpktest::ExampleImport());
        w->action("act_Importuj")->trigger();
        w->showPage(Page::Rows);
        StatementView* grid = w->grid();
        auto* menu = w.find<QMenu>("PopupMenu_KOL");
        QStringList entries;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                entries << action->text();
        QCOMPARE(entries, (QStringList{QStringLiteral("Suma wg kolumny."), QStringLiteral("Dodaj wiersz"),
                                       QString::fromUtf8("Usuń wiersz")}));
        grid->setFocus();
        grid->goToRow(2);
        const QString third = w.workspace.statementRows().row(2).text(kDescriptionColumn);
        w.presenter.answers.enqueue(false);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(w.workspace.statementRows().rowCount(), 38);
        QCOMPARE(w.presenter.shown.last().title, QString::fromUtf8("Usunąć wyciąg ?"));
        w.presenter.answers.enqueue(true);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(w.workspace.statementRows().rowCount(), 37);
        QVERIFY(w.workspace.statementRows().row(2).text(kDescriptionColumn) != third);
    }

    // At the window's smallest size the panel leaves the grid room for rows, and the status bar
    // stays in the window.
    void thePanelLeavesTheGridRoomAtTheSmallestSize() {
        TestWindow w({}, jpktest::ExampleSettings());
        w->resize(w->minimumSize());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w.presenter.files.enqueue(jpktest::ExampleImport());
        w->action("act_Importuj")->trigger();
        w->showPage(Page::Rows);
        w->messagesPanel()->show();
        w->messagesPanel()->add({PanelMessage::Kind::Warning, QStringLiteral("uwaga"), QStringLiteral("a.txt"), 3, 0});
        QApplication::processEvents();
        QCOMPARE(w->size(), w->minimumSize());
        QVERIFY2(w->grid()->viewport()->height() >= 4 * w->grid()->verticalHeader()->defaultSectionSize(),
                 qPrintable(QString::number(w->grid()->viewport()->height())));
        QVERIFY(w->messagesPanel()->view()->viewport()->height() >= w->messagesPanel()->view()->fontMetrics().height());
        const QRect bar(w->statusBar()->mapTo(w.window.get(), QPoint(0, 0)), w->statusBar()->size());
        QVERIFY(w->rect().contains(bar));
    }

    // A check of the client program that fails brings its tab forward before its message comes.
    void theClientProgramsTabComesBeforeItsMessage() {
        QTemporaryDir dir;
        QFile settings(dir.filePath(QStringLiteral("ustawienia.ini")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[Form_ImportJPKVAT]\r\nchb_Imp_Application_Checked=TRUE\r\n");
        settings.close();
        TestWindow w({}, settings.fileName());
        w->show();
        w->showPage(Page::Header);
        qsizetype toldBeforeTab = -1;
        connect(w->pageControl(), &QTabWidget::currentChanged, this, [&] {
            if (toldBeforeTab < 0)
                toldBeforeTab = w.presenter.shown.size();
        });
        w->action("act_ImportujZAplikacji")->trigger();
        QCOMPARE(w->pageControl()->currentWidget(), w->page(Page::ImportFile));
        QCOMPARE(toldBeforeTab, qsizetype(0));
        QCOMPARE(w.presenter.texts(),
                 QStringList{QString::fromUtf8("Uzupełnij ścieżkę dostępu do wywoływanej aplikacji")});
    }

    // The window's own texts.
    void theWindowsTexts() {
        // A filter whose description names its patterns shows them once.
        const struct {
            const char* filter;
            const char* shown;
        } filters[] = {
            {"Pliki TabeliPołaczenia (*.ccv)|*.ccv", "Pliki TabeliPołaczenia (*.ccv)"},
            {"Pliki JPK*.XML|*JPK*.XML|Pliki XML|*.XML", "Pliki JPK*.XML (*JPK*.XML);;Pliki XML (*.XML)"},
            {"Tekstowe [TXT,CSV]|*.TXT;*.CSV", "Tekstowe [TXT,CSV] (*.TXT *.CSV)"},
            {"Inne (*.a)|*.b", "Inne (*.a) (*.b)"},
        };
        for (const auto& f : filters)
            QCOMPARE(qtFileFilter(QString::fromUtf8(f.filter)), QString::fromUtf8(f.shown));

        TestWindow w({}, jpktest::ExampleSettings());
        w->show();
        // The connection tables show their titles and type words whole.
        auto* rowsTable = w.find<ConnectionTableView>("tab_WB");
        for (int row = 0; row < rowsTable->model()->rowCount(); ++row)
            for (int column = 0; column < rowsTable->model()->columnCount(); ++column) {
                const QString text = rowsTable->model()->index(row, column).data().toString();
                QVERIFY2(rowsTable->columnWidth(column) >= rowsTable->fontMetrics().horizontalAdvance(text),
                         qPrintable(text));
            }
        // "Zakończ pracę" in "Program" is an entry of its own.
        QMenu* program = w.find<QMenu>("mm_Program");
        QMenu* file = w.find<QMenu>("mm_Plik");
        QAction* fileEnd = w->action("Act_Koniec");
        QVERIFY(file->actions().contains(fileEnd));
        QVERIFY(!program->actions().contains(fileEnd));
        QAction* programEnd = w.find<QAction>("Act_KoniecProgram");
        QVERIFY(program->actions().contains(programEnd));
        QCOMPARE(programEnd->text(), fileEnd->text());

        // A file written is named with its folder, also when its name was given without one.
        QDir::setCurrent(w.dir.path());
        w.presenter.files.enqueue(jpktest::ExampleImport());
        w->action("act_Importuj")->trigger();
        w.workspace.settings().setText(Setting::JpkFileName, QStringLiteral("JPK_WB_2024_03.xml"));
        w.workspace.settings().setChecked(Setting::VerifyAfterGenerate, false);
        w.presenter.shown.clear();
        w->action("act_Generuj_JPK")->trigger();
        QCOMPARE(w.presenter.texts().last(),
                 QStringLiteral("Utworzono plik JPK_WB\r") + QDir(w.dir.path()).filePath("JPK_WB_2024_03.xml"));

        // An invalid file's box is titled "Błąd budowy".
        const QString broken = w.dir.filePath(QStringLiteral("JPK_zly.xml"));
        QFile jpk(broken);
        QVERIFY(jpk.open(QIODevice::WriteOnly));
        jpk.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2016/03/09/03092/\"><Naglowek/></JPK>\n");
        jpk.close();
        w.presenter.files.enqueue(broken);
        w.presenter.shown.clear();
        w->action("act_SprawdzPlikJPK")->trigger();
        QCOMPARE(w.presenter.shown.size(), 1);
        QCOMPARE(w.presenter.shown.first().title, QString::fromUtf8("Błąd budowy"));
    }

    // Qt's print dialog speaks Polish also where Qt's own translation leaves English.
    void thePrintDialogSpeaksPolish() {
        QTranslator translator;
        QVERIFY2(installQtTranslations(translator), "Qt's Polish translation (qt6-translations-l10n) is not installed");
        installOwnTranslations();
        const auto removed = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer);
        dialog.show();
        QApplication::processEvents();
        QStringList texts;
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            texts << button->text().remove(u'&');
        for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
            texts << box->title();
        for (QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text();
        for (QComboBox* combo : dialog.findChildren<QComboBox*>())
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        for (const char* english : {"Pages", "Off", "Long side binding", "Short side binding", "Double Sided Printing"})
            QVERIFY2(!texts.contains(QLatin1String(english)), english);
        QVERIFY2(!texts.filter(QStringLiteral(":00 to ")).size(),
                 qPrintable(texts.filter(QStringLiteral(" to ")).join(u'|')));
        for (const char* polish : {"Strony", "Drukowanie dwustronne", "Oprawa wzdłuż dłuższej krawędzi"})
            QVERIFY2(texts.contains(QString::fromUtf8(polish)), polish);
    }

    // The bank import counts in Polish, and the account strip shows dates as every input does.
    void bankImportCountsAndDates() {
        TestWindow w;
        w->show();
        const QString bank = QStringLiteral(JPKWB_TEST_DATA "/bank/");
        w.presenter.fileLists.enqueue({bank + "three_accounts.sta"});
        w.presenter.accountAnswers.enqueue(kAllAccounts);
        w->action("act_ImportujWyciagBankowy")->trigger();
        auto* accounts = w.find<QComboBox>("cb_Rachunek");
        QCOMPARE(accounts->itemText(0),
                 QString::fromUtf8("PL61109010140000071219812874 (PLN, 1 pozycja, 31.05.2024 – 30.06.2024)"));
        w.presenter.shown.clear();
        w.presenter.fileLists.enqueue({bank + "encoding_utf8.sta"});
        w->action("act_ImportujWyciagBankowy")->trigger();
        const int rows = w.workspace.statementRows().rowCount();
        // The count in its Polish form; the run's note of the encoding is in the panel.
        const QString told = w.presenter.texts().last();
        QVERIFY2(told.startsWith(QStringLiteral("Wczytano %1 z wyciągu bankowego; 1 informacja — szczegóły")
                                     .arg(CountedNoun(rows, "pozycję", "pozycje", "pozycji"))),
                 qPrintable(told));
    }
};

QTEST_MAIN(TestWindowMessages)
#include "tst_window_messages.moc"
