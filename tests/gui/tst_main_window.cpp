// The main window: its command line, start-up, controls, tabs, the statement grid and row dialog,
// the sums and balances, and the settings it keeps from one start to the next.
#include "app/settings_file.h"
#include "gui_support.h"
#include "inputs.h"
#include "money_support.h"
#include "navigator.h"
#include "row_dialog.h"
#include "statement/statement_row.h"
#include "statement_view.h"
#include "window_ui.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

using namespace jpkwb;
using namespace jpkwb::gui;
using jpktest::SourceFile;
using jpktest::TestWindow;

namespace {


// Builds a statement row for the tests. The number n is also the day of 2024-03-n, so only 1 to 31
// give a valid date. The counterparty reads "Firma n", and the balance column is left unset.
StatementRow Row(int number, double amount, const QString& description) {
    StatementRow row;
    row.setInteger(kRowNumberColumn, number);
    row.setDate(kOperationDateColumn, EncodeDate(2024, 3, number));
    row.setText(kCounterpartyColumn, QStringLiteral("Firma %1").arg(number));
    row.setText(kDescriptionColumn, description);
    row.setAmount(kAmountColumn, Zl(amount));
    return row;
}

// Returns the names of the shown pages only, in tab order; a hidden page is absent rather than
// disabled.
QStringList VisibleTabs(PageTabs* pages) {
    return pages->shownPageNames();
}

// Every call writes ustawienia.ini in dir and overwrites the previous file, so a window's checks
// must come before the next call. The section header and FormVersion come first. The given lines
// must carry their own CRLF ends, as the program's own file does. An empty path is returned when
// the file cannot be opened.
QString WriteSettings(QTemporaryDir& dir, const QByteArray& lines) {
    const QString path = dir.filePath(QStringLiteral("ustawienia.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("[Form_ImportJPKVAT]\r\nFormVersion=0\r\n" + lines);
    return path;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The switch rules: a switch starts with "-" or "/" in any case, and the whole word must
    // match, so -kk and -xmlx count for nothing. A -cnf value may be joined with or without a
    // colon, or be the next argument unless that argument is itself a switch. The first -cnf wins.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("k");
        QTest::addColumn<bool>("xml");
        QTest::addColumn<bool>("cnfPresent");
        QTest::addColumn<QString>("cnf");
        QTest::newRow("none") << QStringList{} << false << false << false << QString();
        QTest::newRow("-cnf:05") << QStringList{"-cnf:05"} << false << false << true << "05";
        QTest::newRow("-cnf05") << QStringList{"-cnf05"} << false << false << true << "05";
        QTest::newRow("/CNF:05") << QStringList{"/CNF:05"} << false << false << true << "05";
        QTest::newRow("-cnf 07") << QStringList{"-cnf", "07"} << false << false << true << "07";
        QTest::newRow("-cnf last") << QStringList{"-cnf"} << false << false << true << QString();
        QTest::newRow("-cnf before a switch") << QStringList{"-cnf", "-k"} << true << false << true << QString();
        QTest::newRow("first cnf counts") << QStringList{"-cnf:1", "-cnf:2"} << false << false << true << "1";
        QTest::newRow("-K") << QStringList{"-K"} << true << false << false << QString();
        QTest::newRow("/k") << QStringList{"/k"} << true << false << false << QString();
        QTest::newRow("-kk is no switch") << QStringList{"-kk"} << false << false << false << QString();
        QTest::newRow("/XML") << QStringList{"/XML"} << false << true << false << QString();
        QTest::newRow("-xmlx is no switch") << QStringList{"-xmlx"} << false << false << false << QString();
        QTest::newRow("plain words") << QStringList{"k", "xml", "cnf"} << false << false << false << QString();
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, k);
        QFETCH(bool, xml);
        QFETCH(bool, cnfPresent);
        QFETCH(QString, cnf);
        // The list holds only the arguments, without the program's own name.
        const CommandLine line = parseCommandLine(arguments);
        QCOMPARE(line.keepConfigTabs, k);
        QCOMPARE(line.showTemplateTab, xml);
        // cnf is present but empty for a bare -cnf and absent without any -cnf; value_or makes
        // both compare as an empty string against the data.
        QCOMPARE(line.cnf.has_value(), cnfPresent);
        QCOMPARE(line.cnf.value_or(QString()), cnf);
    }

    void startsWithItsActionsTabsAndControls() {
        TestWindow w;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QCOMPARE(w->windowTitle(), MainWindow::programTitle());
        QVERIFY(w->minimumWidth() >= 855 && w->minimumHeight() >= 600);
        PageTabs* pages = w->pageControl();
        const QStringList names = {"ts_Naglowek", "ts_WB", "ts_Konfigurator", "ts_imp_WB", "ts_XML", "ts_Config", "ts_Help"};
        const QStringList captions = {"Naglowek, Podmiot, Bank", "Wyciagi", "Ustawienia importu nagłówka",
                                      "Ustawienia importu Wyciągów", "ts_XML", "Ustawienia pliku importu", "Opis pól:"};
        // All seven pages exist in this order, ts_XML included, though its tab is not shown.
        QCOMPARE(pages->pages().size(), names.size());
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(pages->pages()[i]->objectName(), names[i]);
        // ts_XML is hidden at start: its tab is not there at all.
        QStringList shown = names;
        // Index 4 is ts_XML.
        shown.removeAt(4);
        QCOMPARE(pages->shownPageNames(), shown);
        // Captions are found by object name because, with ts_XML left out, every tab from index 4
        // on shows the page one further along: tab 4 shows ts_Config, captioned "Ustawienia pliku
        // importu".
        for (int i = 0; i < pages->count(); ++i)
            QCOMPARE(pages->tabText(i), captions[names.indexOf(pages->widget(i)->objectName())]);
        QVERIFY(!pages->isPageVisible(w->page(Page::Template)));

        // An empty QKeySequence in this table means the action must have no shortcut at all.
        struct ActionRow {
            const char* name;
            const char* caption;
            QKeySequence shortcut;
        };
        const ActionRow actions[] = {
            {"act_LoadFromJPK", "Załaduj dane z pliku JPK_XML", QKeySequence("Ctrl+R")},
            {"act_Generuj_JPK", "Generuj JPK", QKeySequence("F7")},
            {"Act_Koniec", "Zakończ pracę", QKeySequence("Ctrl+F10")},
            {"act_Importuj", "Importuj Dane", QKeySequence("F5")},
            {"Act_ImportNaglowek", "Importuj Naglowek", QKeySequence()},
            {"Act_ImportujWB", "Importuj Wyciągi", QKeySequence()},
            {"act_About", "o Programie", QKeySequence()},
            {"act_ImportujZAplikacji", "Importuj z aplikacji", QKeySequence()},
            {"act_Erase_WB", "Usuń wszystkie pozycje wyciągów", QKeySequence()},
            {"act_SprawdzPlikJPK", "Weryfikuj gotowy JPK-VAT(2).XML", QKeySequence()},
            {"act_SumaWgPola", "Suma wg kolumny.", QKeySequence()},
            {"act_EditWB", "Dekret wyciągu", QKeySequence()},
            {"act_KontrolaZgodnosci", "Kontrola zgodności", QKeySequence("F8")},
            {"act_ImportujWyciagBankowy", "Importuj wyciąg bankowy (MT940, camt.053)", QKeySequence()},
            {"act_KreatorCsv", "Kreator importu CSV…", QKeySequence()},
        };
        for (const ActionRow& a : actions) {
            QAction* action = w->action(QLatin1String(a.name));
            QVERIFY2(action, a.name);
            QCOMPARE(action->text(), QString::fromUtf8(a.caption));
            QCOMPARE(action->shortcut(), a.shortcut);
        }
        // With the initial settings the import from the application is hidden, and of the three
        // imports only act_Importuj is enabled; enablingRulesAfterTheSettingsAreRestored covers
        // the settings that change this.
        QVERIFY(!w->action("act_ImportujZAplikacji")->isVisible());
        QVERIFY(w->action("act_Importuj")->isEnabled());
        QVERIFY(!w->action("Act_ImportNaglowek")->isEnabled());
        QVERIFY(!w->action("Act_ImportujWB")->isEnabled());

        // The menus "Plik" and "Program" in their order.
        const QList<QAction*> menus = w->menuBar()->actions();
        QCOMPARE(menus.size(), 2);
        // The '&' is removed because a menu title may carry a mnemonic marker.
        QCOMPARE(menus[0]->text().remove(u'&'), QStringLiteral("Plik"));
        QCOMPARE(menus[1]->text().remove(u'&'), QStringLiteral("Program"));
        // Separators go in as "-", so the expected list also fixes where the groups break; the
        // print and report actions are checked here only by name.
        QStringList file;
        for (QAction* a : menus[0]->menu()->actions())
            file << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QCOMPARE(file, (QStringList{"act_Importuj", "act_KreatorCsv", "Act_ImportNaglowek", "Act_ImportujWB",
                                    "act_ImportujWyciagBankowy", "act_LoadFromJPK", "act_SprawdzPlikJPK", "-",
                                    "act_Generuj_JPK", "act_KontrolaZgodnosci", "-", "act_RaportPdf",
                                    "act_PodgladWydruku", "act_Drukuj", "-", "Act_Koniec"}));
        QStringList program;
        for (QAction* a : menus[1]->menu()->actions())
            program << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        // "Zakończ pracę" of its own there; the messages panel shown again from there.
        QCOMPARE(program, (QStringList{"act_About", "Act_KoniecProgram", "-", "act_Komunikaty"}));
        auto* tools = w.find<QToolBar>("ToolBar1");
        QStringList tool;
        // Actions with an empty object name are left out. Only the first ten entries are compared,
        // so the tool bar may grow after them.
        for (QAction* a : tools->actions())
            if (a->isSeparator())
                tool << QStringLiteral("-");
            else if (!a->objectName().isEmpty())
                tool << a->objectName();
        QCOMPARE(tool.mid(0, 10),
                 (QStringList{"act_Importuj", "act_KreatorCsv", "-", "Act_ImportNaglowek", "Act_ImportujWB",
                              "act_ImportujWyciagBankowy", "-", "act_Generuj_JPK", "act_KontrolaZgodnosci", "-"}));
        QVERIFY(w.find<QWidget>("Gauge_JPK"));
        // The gauge exists from the start but stays hidden while no work runs.
        QVERIFY(!w.find<QWidget>("Gauge_JPK")->isVisible());
        // "(*)" stands until rows are counted; after a deletion the label reads "Pozycji : n", as
        // deletingARowAsksFirst shows.
        QCOMPARE(w.find<QLabel>("Label_poz_sp")->text(), QStringLiteral("(*)"));

        // The header inputs: label, typing limit and initial value.
        struct Input {
            const char* name;
            const char* label;
            int maxLength;
            const char* initial;
        };
        const Input inputs[] = {
            {"fn_JPK", "Nazwa wynikowa dla pliku JPK (XML)", 32767, "JPK_WB1.XML"},
            {"ed_DataWytworzeniaJPK", "Data Wytworzenia JPK [UTC]", 32767, ""},
            {"ed_DataOd", "Data Od", 10, ""},
            {"ed_DataDo", "Data Do", 10, ""},
            {"ed_DomyslnyKodWaluty", "Domyślny kod waluty", 3, "PLN"},
            {"ed_KodUrzedu", "Kod Urzędu", 4, ""},
            {"ed_NIP", "NIP", 32767, ""},
            {"ed_REGON", "REGON", 32767, ""},
            {"ed_PelnaNazwa", "Pełna Nazwa", 70, ""},
            {"ed_KodKraju", "Kod Kraju", 2, ""},
            {"ed_Wojewodztwo", "Województwo", 36, ""},
            {"ed_Powiat", "Powiat", 36, ""},
            {"ed_Gmina", "Gmian", 36, ""},
            {"ed_Ulica", "Ulica", 65, ""},
            {"ed_NrDomu", "NrDomu", 6, ""},
            {"ed_NrLokalu", "NrLokalu", 6, ""},
            {"ed_Miejscowosc", "Miejscowość", 56, ""},
            {"ed_KodPocztowy", "Kod poczowy", 8, ""},
            {"ed_Poczta", "Poczta", 56, ""},
            {"ed_NumerRachunku", "Numer IBAN rachunku (z kodem kraju)", 30, ""},
            {"ed_SaldoPoczatkowe", "Saldo początkowe", 32767, "0,00"},
            {"ed_SaldoKoncowe", "Saldo końcowe", 32767, "0,00"},
        };
        // Labels are gathered once; the label whose buddy is the edit must carry exactly the
        // expected caption.
        const QList<QLabel*> labels = w->findChildren<QLabel*>();
        for (const Input& input : inputs) {
            auto* edit = w.find<QLineEdit>(QLatin1String(input.name));
            QVERIFY2(edit, input.name);
            QCOMPARE(edit->maxLength(), input.maxLength);
            QCOMPARE(edit->text(), QString::fromUtf8(input.initial));
            QLabel* buddyLabel = nullptr;
            for (QLabel* label : labels)
                if (label->buddy() == edit)
                    buddyLabel = label;
            QVERIFY2(buddyLabel, input.name);
            QCOMPARE(buddyLabel->text(), QString::fromUtf8(input.label));
        }
        QCOMPARE(w.find<QCheckBox>("ed_CelZlozenia")->text(), QStringLiteral("Generowany plik będzie korektą"));
        QVERIFY(!w.find<QCheckBox>("ed_CelZlozenia")->isChecked());
        QCOMPARE(w.find<QCheckBox>("chb_Weryfikuj")->text(), QStringLiteral("Zweryfukuj po wygenerowaniu"));
        QCOMPARE(w.find<QPushButton>("bt_Ustaw_SaldoKoncowe")->text(), QStringLiteral("Ustaw wg wyciągów"));
        // These buttons need only exist under their names.
        for (const char* button : {"bb_ImportAll", "bb_ImportujNaglowek", "bb_ImportujSprzedaz", "bb_Imp_Aplikacja",
                                   "bb_GenerujXML"})
            QVERIFY2(w.find<QPushButton>(QLatin1String(button)), button);
        // Every group box of the header tab.
        QStringList groups;
        // Page 0 is ts_Naglowek. Sorting makes the order of findChildren irrelevant, and the
        // titles keep their leading and trailing spaces.
        for (QGroupBox* box : w->pageControl()->widget(0)->findChildren<QGroupBox*>())
            groups << box->title();
        groups.sort();
        QCOMPARE(groups, (QStringList{" Adres Podmiotu ", " Akcja ", " Identyfikator Podmiotu ", " Rachunek ",
                                      "Naglowek XML"}));
    }

    void amountAndDateInputs() {
        TestWindow w;
        auto* opening = w.find<AmountInput>("ed_SaldoPoczatkowe");
        opening->setFocus();
        opening->selectAll();
        // A comma is the decimal sign. Return commits the value to the header, and the input shows
        // it back grouped with two decimals: 1234,5 becomes "1 234,50".
        QTest::keyClicks(opening, "1234,5");
        QTest::keyClick(opening, Qt::Key_Return);
        QCOMPARE(w.workspace.header().amount(HeaderItem::OpeningBalance), Zl(1234.5));
        QCOMPARE(opening->text(), QStringLiteral("1 234,50"));
        // A date typed that does not read is told and accepted; the input keeps the date it had.
        auto* from = w.find<DateInput>("ed_DataOd");
        from->setFocus();
        // February 31 does not exist, so the text does not read as a date.
        QTest::keyClicks(from, "31.02.2018");
        QTest::keyClick(from, Qt::Key_Return);
        // The message is the only one so far, so the whole list is compared.
        QCOMPARE(w.presenter.texts(), QStringList{QString::fromUtf8("Wprowadzona data \"31.02.2018\" nie jest właściwą")});
        QCOMPARE(w.workspace.header().date(HeaderItem::PeriodFrom), kNoDate);
        // The input had no date before, so it goes back to empty text.
        QCOMPARE(from->text(), QString());
        from->selectAll();
        QTest::keyClicks(from, "05.01.2018");
        QTest::keyClick(from, Qt::Key_Return);
        QCOMPARE(w.workspace.header().date(HeaderItem::PeriodFrom), EncodeDate(2018, 1, 5));
        from->selectAll();
        // Deleting the text and pressing Return clears the date to kNoDate.
        QTest::keyClick(from, Qt::Key_Delete);
        QTest::keyClick(from, Qt::Key_Return);
        QCOMPARE(w.workspace.header().date(HeaderItem::PeriodFrom), kNoDate); // no date
        // A double click on the creation time fills in the time.
        auto* created = w.find<QLineEdit>("ed_DataWytworzeniaJPK");
        QTest::mouseDClick(created, Qt::LeftButton);
        // Only the 'T' between date and time is checked, because the time itself changes from run
        // to run.
        QVERIFY(w.workspace.header().text(HeaderItem::CreatedAt).contains(u'T'));
        // What an import puts into the header shows at once.
        w.workspace.header().setText(HeaderItem::Nip, QStringLiteral("9542751368"));
        QCOMPARE(w.find<QLineEdit>("ed_NIP")->text(), QStringLiteral("9542751368"));
    }

    void cnfSwitchNamesTheSettingsFile() {
        TestWindow w({"-cnf:07"});
        // The value after -cnf: goes into the label, into the status bar between brackets, and
        // into the file name between "Config" and ".ini": 07 gives JPK_WB1_Config07.ini.
        QCOMPARE(w.find<QLabel>("Label_cnf")->text(), QStringLiteral("wywołano konfigurację -cnf:07"));
        QCOMPARE(w.find<QLabel>("StatusBar")->text(), QStringLiteral("Zadana konfiguracja [07] | "));
        QVERIFY(w->settingsPath().endsWith(QStringLiteral("/JPK_WB1_Config07.ini")));
        // A bare -cnf still selects a config file, JPK_WB1_Config.ini, but leaves the status bar
        // empty.
        TestWindow empty({"-cnf"});
        QCOMPARE(empty.find<QLabel>("Label_cnf")->text(), QStringLiteral("wywołano konfigurację -cnf:"));
        QCOMPARE(empty.find<QLabel>("StatusBar")->text(), QString());
        QVERIFY(empty->settingsPath().endsWith(QStringLiteral("/JPK_WB1_Config.ini")));
        // Without the switch, the label carries the hint and the settings file is
        // JPK_WB1_Ustawienia.ini.
        TestWindow plain;
        QCOMPARE(plain.find<QLabel>("Label_cnf")->text(), QStringLiteral("parmater \"-cnf:nn\" - praca wg innej konfiguracji"));
        QVERIFY(plain->settingsPath().endsWith(QStringLiteral("/JPK_WB1_Ustawienia.ini")));
    }

    void enablingRulesAfterTheSettingsAreRestored() {
        QTemporaryDir dir;
        // The enabling rules run on the restored values, so their effect shows without any click.
        TestWindow own({}, WriteSettings(dir, "rb_nag_OsobnyPlik_Checked=TRUE\r\n"));
        QVERIFY(own->action("Act_ImportNaglowek")->isEnabled());
        QVERIFY(!own.find<QLineEdit>("edx_Nag_Start")->isEnabled());
        QVERIFY(!own.find<QLineEdit>("edx_Nag_Koniec")->isEnabled());
        QVERIFY(own.find<QGroupBox>("gb_Exe")->isHidden());
        TestWindow neither({}, WriteSettings(dir, "rb_nag_WspolnyPlik_Checked=FALSE\r\nrb_wb_WspolnyPlik_Checked=FALSE\r\n"));
        QVERIFY(!neither->action("act_Importuj")->isEnabled());
        // With chb_Imp_Application ticked, the application import is shown and act_Importuj is
        // disabled.
        TestWindow application({}, WriteSettings(dir, "chb_Imp_Application_Checked=TRUE\r\n"));
        QVERIFY(application->action("act_ImportujZAplikacji")->isVisible());
        QVERIFY(!application->action("act_Importuj")->isEnabled());
    }

    void coveredConfigurationTabs() {
        QTemporaryDir dir;
        // One file serves two windows. With the box ticked, ts_XML is among the shown tabs; the -k
        // switch brings back the configuration tabs but not ts_XML.
        const QString covered = WriteSettings(dir, "chb_zaslon_Checked=TRUE\r\n");
        TestWindow w({}, covered);
        QCOMPARE(VisibleTabs(w->pageControl()), (QStringList{"ts_Naglowek", "ts_WB", "ts_XML"}));
        TestWindow kept({"-k"}, covered);
        QCOMPARE(VisibleTabs(kept->pageControl()),
                 (QStringList{"ts_Naglowek", "ts_WB", "ts_Konfigurator", "ts_imp_WB", "ts_Config", "ts_Help"}));
        // /xml shows the template page on its own, with no settings file given.
        TestWindow xml({"/xml"});
        QVERIFY(xml->pageControl()->isPageVisible(xml->page(Page::Template)));
        // Ticking the box now takes effect from the next start only.
        TestWindow plain;
        // click() toggles the box as a user would, so the setting changes at once.
        plain.find<QCheckBox>("chb_zaslon")->click();
        QVERIFY(plain.workspace.settings().isChecked(Setting::HideConfigTabs));
        // A WindowActivate event, as when the window comes to the front again, still leaves the
        // page shown.
        QApplication::sendEvent(plain.window.get(), new QEvent(QEvent::WindowActivate));
        QVERIFY(plain->pageControl()->isPageVisible(plain->page(Page::HeaderImport)));
    }

    void typedValuesSurviveTheWindowBecomingActiveAgain() {
        QTemporaryDir dir;
        // The file's NIP differs from the typed one, so the checks below tell which of the two the
        // window keeps.
        TestWindow w({}, WriteSettings(dir, "ed_NIP_Text=1111111111\r\n"));
        w->show();
        auto* nip = w.find<QLineEdit>("ed_NIP");
        QCOMPARE(nip->text(), QStringLiteral("1111111111"));
        nip->selectAll();
        QTest::keyClicks(nip, "9542751368");
        // The row dialog closes, a message box closes: the window is active again.
        w->rowDialog()->showForCurrentRow();
        w->rowDialog()->close();
        w->windowUi().inform(QStringLiteral("komunikat"));
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(w.window.get(), &activate);
        QCOMPARE(nip->text(), QStringLiteral("9542751368"));
        // The header holds the typed value too, not only the input.
        QCOMPARE(w.workspace.header().text(HeaderItem::Nip), QStringLiteral("9542751368"));
    }

    void deletingARowAsksFirst() {
        TestWindow w;
        // Two rows; row 1 has the description "Druga".
        w.workspace.statementRows().replaceRows({Row(1, 10, "Pierwsza"), Row(2, -5, "Druga")});
        w->grid()->goToRow(1);
        auto* navigator = w.find<Navigator>("dbnav_WB");
        // Each queued answer is taken by the next question; false declines, so both rows stay.
        w.presenter.answers.enqueue(false);
        navigator->button(Navigator::Delete)->click();
        QCOMPARE(w.workspace.statementRows().rowCount(), 2);
        QCOMPARE(w.presenter.shown.last().title, QStringLiteral("Usunąć wyciąg ?"));
        // The question names the description of the current row.
        QCOMPARE(w.presenter.shown.last().text, QStringLiteral("Wyciąg: Druga"));
        // Declining leaves the current row where it was.
        QCOMPARE(w->grid()->currentRow(), 1);
        w.presenter.answers.enqueue(true);
        navigator->button(Navigator::Delete)->click();
        QCOMPARE(w.workspace.statementRows().rowCount(), 1);
        // With one row left, the counter label reads "Pozycji : 1".
        QCOMPARE(w.find<QLabel>("Label_poz_sp")->text(), QStringLiteral("Pozycji : 1"));
        // Emptying the table asks too.
        w.presenter.answers.enqueue(false);
        w->action("act_Erase_WB")->trigger();
        // Emptying asks its own question under its own title; only a yes empties the table.
        QCOMPARE(w.presenter.shown.last().text, QStringLiteral("Usunąć wszystkie pozycje Wyciągów ?"));
        QCOMPARE(w.presenter.shown.last().title, QStringLiteral("Usuwanie"));
        QCOMPARE(w.workspace.statementRows().rowCount(), 1);
        w.presenter.answers.enqueue(true);
        w->action("act_Erase_WB")->trigger();
        QCOMPARE(w.workspace.statementRows().rowCount(), 0);
        // After emptying, the counter shows 0.
        QCOMPARE(w.find<QLabel>("Label_poz_sp")->text(), QStringLiteral("Pozycji : 0"));
    }

    void theRowDialogFollowsTheGridBothWays() {
        TestWindow w;
        w.workspace.statementRows().replaceRows({Row(1, 10, "A"), Row(2, 20, "B"), Row(3, 30, "C")});
        w->show();
        w->grid()->goToRow(0);
        // act_EditWB opens the row dialog on the grid's current row.
        w->action("act_EditWB")->trigger();
        RowDialog* dialog = w->rowDialog();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Pozycja wyciągu"));
        auto* description = dialog->findChild<QLineEdit*>("ed_OpisOperacji");
        QCOMPARE(description->text(), QStringLiteral("A"));
        // Moving in the grid moves the dialog: row 2 shows "C".
        w->grid()->goToRow(2);
        QCOMPARE(description->text(), QStringLiteral("C"));
        auto* navigator = dialog->findChild<Navigator*>("dbnav_sp");
        // It also works the other way: the dialog's First button moves the grid to row 0.
        navigator->button(Navigator::First)->click();
        QCOMPARE(w->grid()->currentRow(), 0);
        QCOMPARE(description->text(), QStringLiteral("A"));
        // Typing changes nothing until an edit starts; post takes the inputs into the row.
        QVERIFY(description->isReadOnly());
        navigator->button(Navigator::Edit)->click();
        QVERIFY(!description->isReadOnly());
        description->setText(QStringLiteral("Poprawiony"));
        auto* amount = dialog->findChild<QLineEdit*>("ed_KwotaOperacji");
        // Two commas mean the text does not read as an amount.
        amount->setText(QStringLiteral("12,5,0"));
        navigator->button(Navigator::Post)->click();
        // A refused post keeps the dialog in editing, so the user can correct the text.
        QVERIFY(dialog->isEditing()); // the amount was refused: the edit goes on
        // The message quotes the refused text in apostrophes.
        QVERIFY(w.presenter.texts().last().contains(QStringLiteral("'12,5,0'")));
        // Without decimals, -12450 reads as -12450.0.
        amount->setText(QStringLiteral("-12450"));
        navigator->button(Navigator::Post)->click();
        QVERIFY(!dialog->isEditing());
        QCOMPARE(w.workspace.statementRows().row(0).text(kDescriptionColumn), QStringLiteral("Poprawiony"));
        QCOMPARE(w.workspace.statementRows().row(0).amount(kAmountColumn), Zl(-12450.0));
        // Amounts show as the grid shows them, and read back so.
        const QString shown = w->grid()->model()->index(0, kAmountColumn).data().toString();
        QCOMPARE(shown, QStringLiteral("-12 450,00"));
        // The dialog shows the amount in the grid's format, "-12 450,00", grouped with a space.
        QCOMPARE(amount->text(), shown);
        // An edit posted without changes reads that formatted text back to the same amount,
        // grouping space included.
        navigator->button(Navigator::Edit)->click();
        navigator->button(Navigator::Post)->click();
        QCOMPARE(w.workspace.statementRows().row(0).amount(kAmountColumn), Zl(-12450.0));
        // Declining the deletion from the dialog keeps the row.
        w.presenter.answers.enqueue(false);
        // The declined question leaves all three rows.
        navigator->button(Navigator::Delete)->click();
        QCOMPARE(w.workspace.statementRows().rowCount(), 3);
        // Closing only hides it.
        dialog->close();
        QVERIFY(!dialog->isVisible());
        QVERIFY(w->rowDialog() == dialog);
    }

    void anAmountThatDoesNotConvertIsRefusedInTheGrid() {
        TestWindow w;
        w.workspace.statementRows().replaceRows({Row(1, 10, "A")});
        w->show();
        StatementView* grid = w->grid();
        grid->setFocus();
        // The amount cell is made current so that the editor opens there.
        grid->setCurrentIndex(grid->model()->index(0, kAmountColumn));
        grid->editCurrent();
        QVERIFY(grid->isEditing());
        auto* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("12,5,0"));
        // postEdit reports the refusal with false, and nothing is written to the row.
        QVERIFY(!grid->postEdit());
        QTRY_VERIFY(grid->isEditing()); // the cell stays in editing with the text as typed
        // The message has the same form as the row dialog's refusal.
        QCOMPARE(w.presenter.texts().last(), QStringLiteral("'12,5,0' nie jest poprawną liczbą zmiennoprzecinkową"));
        // The row keeps the amount it had, 10.
        QCOMPARE(w.workspace.statementRows().row(0).amount(kAmountColumn), Zl(10.0));
        // The editor is looked up again after the refusal, and its text is checked with a retry,
        // so the check holds whether the editor was kept or opened anew.
        auto* again = grid->findChild<QLineEdit*>();
        QTRY_COMPARE(again->text(), QStringLiteral("12,5,0"));
        again->setText(QStringLiteral("7,25"));
        // A valid amount posts: 7,25 becomes 7.25.
        QVERIFY(grid->postEdit());
        QCOMPARE(w.workspace.statementRows().row(0).amount(kAmountColumn), Zl(7.25));
    }

    void aRowInsertedAndLeftUnchangedGoesAway() {
        TestWindow w;
        w.workspace.statementRows().replaceRows({Row(1, 10, "A")});
        w->show();
        w->grid()->setFocus();
        w->grid()->goToRow(0);
        // Insert adds a row at once, so the count is 2 before anything is typed.
        w.find<Navigator>("dbnav_WB")->button(Navigator::Insert)->click();
        QCOMPARE(w.workspace.statementRows().rowCount(), 2);
        // Cancelling an untouched new row removes it again.
        w->grid()->cancelEdit();
        QCOMPARE(w.workspace.statementRows().rowCount(), 1);
    }

    void sumsAndBalances() {
        TestWindow w;
        // The opening balance is 1000, and the amounts are +100, -30.5 and 0.
        w.workspace.header().setAmount(HeaderItem::OpeningBalance, Zl(1000));
        w.workspace.statementRows().replaceRows({Row(1, 100, "A"), Row(2, -30.5, "B"), Row(3, 0, "C")});
        w->show();
        w->activateWindow();
        // Waited for so that the clicks below act on an active window.
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        // Credits and debits are summed apart: 100,00, and the debit 30,50 shown without its sign;
        // the zero amount changes neither sum. The lines are joined by \r.
        w.find<QPushButton>("Button_PodatekNalezny")->click();
        QCOMPARE(w.presenter.texts().last(),
                 QString::fromUtf8("Sumy wyciągów\rUznanie___: 100,00\rObciążenie: 30,50"));
        // The yes is queued for the question that b_UstawSaldo asks.
        w.presenter.answers.enqueue(true);
        w->grid()->goToRow(1);
        w.find<QPushButton>("b_UstawSaldo")->click();
        QCOMPARE(w.presenter.texts().last(), QStringLiteral("Salda poustawiane"));
        // The running balance starts from the opening one: row 0 gives 1000 + 100 = 1100, and row
        // 1 gives 1100 - 30,5 = 1069,5.
        QCOMPARE(w.workspace.statementRows().row(1).amount(kBalanceColumn), Zl(1069.5));
        QCOMPARE(w->grid()->currentRow(), 1); // the current row is the one before
        w.presenter.answers.enqueue(true);
        // The end balance is 1000 + 100 - 30,5 + 0 = 1069,5. The question comes before the message
        // that tells it, hence the entry second from last.
        w.find<QPushButton>("bt_Ustaw_SaldoKoncowe")->click();
        QCOMPARE(w.presenter.shown[w.presenter.shown.size() - 2].title,
                 QString::fromUtf8("Ustawienie pozycji \"Saldo Końcowe\""));
        QCOMPARE(w.presenter.texts().last(), QString::fromUtf8("Saldo końcowe ustawiono na 1 069,50"));
        QCOMPARE(w.find<QLineEdit>("ed_SaldoKoncowe")->text(), QStringLiteral("1 069,50"));
        // The column sum: only from the grid, with the column of its current cell.
        const qsizetype shown = w.presenter.shown.size();
        // With the focus outside the grid, the column sum does nothing and no message is added.
        w->findChild<QLineEdit*>("ed_NIP")->setFocus();
        w->action("act_SumaWgPola")->trigger();
        QCOMPARE(w.presenter.shown.size(), shown);
        w->grid()->setFocus();
        w->grid()->setCurrentIndex(w->grid()->model()->index(0, kCounterpartyColumn));
        w->action("act_SumaWgPola")->trigger();
        // A text column is refused by its name.
        QCOMPARE(w.presenter.texts().last(), QString::fromUtf8("Aktywna kolumna [Nazwa podmiotu] nie jest klasy \"KWOTA\""));
        w->grid()->setCurrentIndex(w->grid()->model()->index(0, kAmountColumn));
        // The sum of the amount column is 100 - 30,5 + 0 = 69,50, followed by the column's XML
        // element name.
        w->action("act_SumaWgPola")->trigger();
        QCOMPARE(w.presenter.texts().last(), QString::fromUtf8("Suma wg pola [Kwota operacji] = 69,50\rNazwaXML: <KwotaOperacji/>"));
    }

    // What of the settings file cannot be used is told once the window shows; the setting keeps its
    // initial value and the others come.
    void unusableSettingsAreToldAtStart() {
        QTemporaryDir dir;
        // Index 99 is refused, while ed_NIP_Text from the same file is still taken.
        TestWindow w({}, WriteSettings(dir, "cb_separator_ItemIndex=99\r\ned_NIP_Text=1\r\n"));
        w->show();
        const QString told = QString::fromUtf8("Plik ustawień %1: wartość \"99\" klucza cb_separator_ItemIndex jest "
                                               "niedozwolona; ustawienie ma wartość początkową")
                                 .arg(QDir(w.programDir).filePath(QStringLiteral("JPK_WB1_Ustawienia.ini")));
        // QTRY because the message comes once the window shows, not during construction.
        QTRY_COMPARE(w.presenter.texts(), QStringList{told});
        // FieldSeparator keeps its initial index 0.
        QCOMPARE(w.workspace.settings().itemIndex(Setting::FieldSeparator), 0);
        QCOMPARE(w.find<QLineEdit>("ed_NIP")->text(), QStringLiteral("1"));
    }

    void settingsAreWrittenAtCloseAndReadAtTheNextStart() {
        QTemporaryDir dir;
        {
            // The third argument makes dir the program directory, where the settings are written;
            // the inner scope destroys the window before the file is read.
            TestWindow w({}, QString(), dir.path());
            w->show();
            auto* nip = w.find<QLineEdit>("ed_NIP");
            nip->setFocus();
            QTest::keyClicks(nip, "9542751368");
            w.find<QRadioButton>("rb_nag_OsobnyPlik")->click();
            w->pageControl()->setCurrentIndex(2);
            w->grid()->setColumnWidth(kCounterpartyColumn, 200);
            w->resize(1000, 700);
            // close() returns true when the window accepts closing, and the settings are written
            // at that point.
            QVERIFY(w->close());
        }
        QFile file(QDir(dir.path()).filePath(QStringLiteral("JPK_WB1_Ustawienia.ini")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Each entry is one line ending in CRLF, and the grid's column widths go in a section of
        // their own.
        QVERIFY(text.contains("ed_NIP_Text=9542751368\r\n"));
        QVERIFY(text.contains("rb_nag_OsobnyPlik_Checked=TRUE\r\n"));
        QVERIFY(text.contains("PageControl_ActivePage=ts_Konfigurator\r\n"));
        QVERIFY(text.contains("[Form_ImportJPKVAT\\TForm_ImportJPKVATgrid_WB]\r\n"));
        // For kCounterpartyColumn, the line carries 200, the width set above.
        QVERIFY(text.contains("grid_WB.NazwaPodmiotu=2,200\r\n"));
        QVERIFY(text.contains("NormPos="));
        // The same program directory is used, so the new window reads the file just written.
        TestWindow again({}, QString(), dir.path());
        QCOMPARE(again.find<QLineEdit>("ed_NIP")->text(), QStringLiteral("9542751368"));
        QVERIFY(again.find<QRadioButton>("rb_nag_OsobnyPlik")->isChecked());
        QCOMPARE(again->pageControl()->currentWidget()->objectName(), QStringLiteral("ts_Konfigurator"));
        QCOMPARE(again->grid()->columnWidth(kCounterpartyColumn), 200);
    }

    void everyChangeOfTheRowsLeavesACurrentRow() {
        TestWindow w({}, jpktest::ExampleSettings());
        w->show();
        StatementTable& rows = w.workspace.statementRows();
        auto* gridNavigator = w.find<Navigator>("dbnav_WB");
        RowDialog* dialog = w->rowDialog();
        auto* description = dialog->findChild<QLineEdit*>("ed_OpisOperacji");
        // The grid, both navigators and the row dialog show the same current row.
        auto expectCurrent = [&](int row) {
            QCOMPARE(w->grid()->currentRow(), row);
            const int count = rows.rowCount();
            for (Navigator* navigator : {gridNavigator, dialog->navigator()}) {
                QCOMPARE(navigator->button(Navigator::First)->isEnabled(), row > 0);
                QCOMPARE(navigator->button(Navigator::Next)->isEnabled(), row >= 0 && row < count - 1);
                QCOMPARE(navigator->button(Navigator::Delete)->isEnabled(), row >= 0);
                QCOMPARE(navigator->button(Navigator::Edit)->isEnabled(), row >= 0);
            }
            QCOMPARE(description->text(), row >= 0 ? rows.row(row).text(kDescriptionColumn) : QString());
        };
        // The dialog is opened on an empty table, so the first check is for no current row.
        w->action("act_EditWB")->trigger();
        expectCurrent(-1);

        // An import: the first row.
        w.presenter.files.enqueue(jpktest::ExampleImport());
        w->action("act_Importuj")->trigger();
        // The example import yields 38 rows.
        QCOMPARE(rows.rowCount(), 38);
        expectCurrent(0);
        // A deletion: the row after it; of the last row: the new last.
        w->grid()->goToRow(5);
        // Taken before the deletion: after row 5 goes, the former row 6 becomes row 5, and the
        // dialog must show it.
        const QString sixth = rows.row(6).text(kDescriptionColumn);
        w.presenter.answers.enqueue(true);
        gridNavigator->button(Navigator::Delete)->click();
        QCOMPARE(rows.rowCount(), 37);
        expectCurrent(5);
        QCOMPARE(description->text(), sixth);
        // Last moves to row 36 of 37; deleting it leaves 36 rows with row 35, the new last,
        // current.
        dialog->navigator()->button(Navigator::Last)->click();
        w.presenter.answers.enqueue(true);
        dialog->navigator()->button(Navigator::Delete)->click();
        QCOMPARE(rows.rowCount(), 36);
        expectCurrent(35);
        // A load: the first row again.
        w.presenter.files.enqueue(SourceFile("examples/JPK_WB_2024_03.xml"));
        w->action("act_LoadFromJPK")->trigger();
        QCOMPARE(rows.rowCount(), 38);
        expectCurrent(0);
        // Emptied: no current row, nothing to move to, delete or edit.
        w.presenter.answers.enqueue(true);
        // Erasing leaves no current row.
        w->action("act_Erase_WB")->trigger();
        QCOMPARE(rows.rowCount(), 0);
        expectCurrent(-1);
    }

    void longWorkShowsItsGaugeAndStopButtonAtEverySize_data() {
        QTest::addColumn<bool>("minimum");
        QTest::newRow("minimum size") << true;
        QTest::newRow("first-start size") << false;
    }
    void longWorkShowsItsGaugeAndStopButtonAtEverySize() {
        QFETCH(bool, minimum);
        // The example's rows many times over: an import long enough to look at while it runs.
        QTemporaryDir dir;
        const QString large = dir.filePath(QStringLiteral("duzy.txt"));
        {
            QFile example(jpktest::ExampleImport());
            QVERIFY(example.open(QIODevice::ReadOnly));
            const QByteArray text = example.readAll();
            const qsizetype start = text.indexOf("[Wyciagi_Start]\r\n");
            // firstRow skips the "[Wyciagi_Start]" line and the line after it. The first indexOf
            // finds the end of the marker line, and +2 steps over its CRLF. The second finds the
            // end of the next line, and +2 lands on the line after that.
            const qsizetype firstRow = text.indexOf("\r\n", text.indexOf("\r\n", start) + 2) + 2;
            const qsizetype end = text.indexOf("[Wyciagi_Koniec]");
            QFile out(large);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(text.left(firstRow));
            // The lines from firstRow up to "[Wyciagi_Koniec]" are written 8000 times, between one
            // copy of the head and one copy of the tail.
            const QByteArray block = text.mid(firstRow, end - firstRow);
            for (int i = 0; i < 8000; ++i)
                out.write(block);
            out.write(text.mid(end));
        }
        TestWindow w({}, jpktest::ExampleSettings());
        w->showPage(Page::Rows);
        // Both sizes are tried, so the gauge and the stop button must fit the smallest window too.
        w->resize(minimum ? w->minimumSize() : w->firstStartSize());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        auto* gauge = w.find<QProgressBar>("pb_Postep");
        auto* stop = w.find<QToolButton>("bt_Przerwij");
        // Both are hidden before any work starts.
        QVERIFY(!gauge->isVisible() && !stop->isVisible());
        // Shown whole, within the window, while the import runs; the stop button stops it.
        bool seen = false;
        QObject watcher; // ends the look with this test
        connect(&w->windowUi(), &WindowUi::workStarted, &watcher, [&] {
            // seen lets only the first workStarted schedule the check, so the second import below
            // runs to its end.
            if (seen)
                return;
            // The 50 ms timer can fire only while the import gives the event loop time. seen is
            // checked right after trigger returns, so its being true shows that the check ran
            // during the import.
            QTimer::singleShot(50, &watcher, [&] {
                for (QWidget* shown : {static_cast<QWidget*>(gauge), static_cast<QWidget*>(stop)}) {
                    QVERIFY(shown->isVisible());
                    QVERIFY(!shown->rect().isEmpty());
                    // A visible region equal to the whole rect means no part is covered or
                    // clipped.
                    QCOMPARE(shown->visibleRegion().boundingRect(), shown->rect());
                    // Mapped to window coordinates, the widget's rectangle must lie inside the
                    // window.
                    QVERIFY(w->rect().contains(QRect(shown->mapTo(w.window.get(), QPoint(0, 0)), shown->size())));
                }
                seen = true;
                // Clicking stop ends the import; the checks below show that the rows are left as
                // they were, empty.
                QTest::mouseClick(stop, Qt::LeftButton);
            });
        });
        w.presenter.files.enqueue(large);
        w->action("act_Importuj")->trigger();
        QVERIFY(seen);
        QCOMPARE(w.workspace.statementRows().rowCount(), 0);
        QVERIFY(!gauge->isVisible() && !stop->isVisible());
        // The status bar tells how it ended.
        QCOMPARE(w.find<QLabel>("StatusBar")->text(), QString::fromUtf8("Import przerwany — dane bez zmian"));
        // A full import after the stopped one reports its row count in the status bar.
        w.presenter.files.enqueue(jpktest::ExampleImport());
        w->action("act_Importuj")->trigger();
        QCOMPARE(w.find<QLabel>("StatusBar")->text(), QStringLiteral("Wczytano 38 pozycji"));
    }

    void theFirstStartFitsTheContentAndTheSmallestSizeCutsNothing() {
        TestWindow w;
        // The window starts at its first-start size, within the screen's available area and not
        // below its minimum.
        const QSize first = w->firstStartSize();
        QCOMPARE(w->size(), first);
        const QRect available = w->screen()->availableGeometry();
        QVERIFY(available.contains(w->geometry()));
        QVERIFY(first.width() >= w->minimumWidth() && first.height() >= w->minimumHeight());
        // The content checks need a screen at least as wide as the window's size hint.
        if (first.width() < w->sizeHint().width())
            QSKIP("The screen is narrower than the window's content (the tests configure 1280x900)");
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        // The whole tool bar in sight at the first start.
        auto* tools = w.find<QToolBar>("ToolBar1");
        // Each visible action must have its tool bar widget visible, so none is pushed out of
        // sight at the first start.
        for (QAction* action : tools->actions())
            if (action->isVisible() && !action->isSeparator())
                QVERIFY2(tools->widgetForAction(action)->isVisible(), qPrintable(action->objectName()));

        // Both the first-start size and the minimum size are checked on every shown page.
        for (const QSize size : {first, w->minimumSize()}) {
            w->resize(size);
            for (QWidget* page : w->pageControl()->pages()) {
                if (!w->pageControl()->isPageVisible(page))
                    continue;
                w->pageControl()->setCurrentWidget(page);
                // processEvents lets the layout settle on the new page before anything is
                // measured.
                QCoreApplication::processEvents();
                // Every tab shown whole.
                QTabBar* bar = w->pageControl()->tabBar();
                for (int i = 0; i < bar->count(); ++i)
                    QVERIFY2(bar->rect().contains(bar->tabRect(i)), qPrintable(bar->tabText(i)));
                QVERIFY(w->rect().contains(QRect(bar->mapTo(w.window.get(), QPoint(0, 0)), bar->size())));
                // A page that scrolls (fonts larger than the window was made for) is not squeezed.
                auto* scrolled = qobject_cast<QScrollArea*>(page);
                if (scrolled) {
                    // The scroll area's widget must be at least its minimum size hint; a smaller
                    // one would squeeze its contents.
                    const QSize content = scrolled->widget()->size();
                    const QSize needed = scrolled->widget()->minimumSizeHint();
                    QVERIFY2(content.width() >= needed.width() && content.height() >= needed.height(),
                             qPrintable(page->objectName()));
                }
                // No caption squeezed, no button out of sight (or out of a scrolled page's view).
                for (QWidget* widget : page->findChildren<QWidget*>()) {
                    // (An input's own buttons are the input's business.)
                    if (!widget->isVisible() || qobject_cast<QLineEdit*>(widget->parentWidget()))
                        continue;
                    // Builds the failure text. The first arg call fills %1 to %3, and each further
                    // call fills the lowest remaining number, giving for example
                    // "ts_Naglowek/ed_NIP QLineEdit at 855x600: 80 < 120".
                    const QString name = QStringLiteral("%1/%2 %3 at %4x%5: %6 < %7")
                                             .arg(page->objectName(), widget->objectName(),
                                                  QLatin1String(widget->metaObject()->className()))
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(widget->width())
                                             .arg(widget->sizeHint().width());
                    auto* label = qobject_cast<QLabel*>(widget);
                    // Buttons, and labels that do not wrap, must get their full hinted width, or
                    // their text is cut.
                    if (qobject_cast<QAbstractButton*>(widget) || (label && !label->wordWrap()))
                        QVERIFY2(widget->width() >= widget->sizeHint().width(), qPrintable(name));
                    // Line edits need only their minimum size hint.
                    if (qobject_cast<QLineEdit*>(widget))
                        QVERIFY2(widget->width() >= widget->minimumSizeHint().width(), qPrintable(name));
                    // On pages without scrolling, every push button must be wholly visible; on
                    // scrolled pages, part of a button may lie outside the view.
                    if (qobject_cast<QPushButton*>(widget) && !scrolled)
                        QVERIFY2(widget->visibleRegion().boundingRect() == widget->rect(), qPrintable(name));
                }
            }
        }
    }

    void aboutBoxShowsTheDescriptionAndTheVersion() {
        TestWindow w;
        // Queued before the trigger so that it runs while the box is open; accept() closes the box
        // so that the trigger can return.
        QTimer::singleShot(0, [&] {
            auto* box = w->findChild<QDialog*>("AboutBox");
            QVERIFY(box);
            const QString text = box->findChild<QPlainTextEdit*>()->toPlainText();
            // The text begins with the program's purpose and the schema name, with lines split by
            // \n.
            QVERIFY(text.startsWith(QStringLiteral("Program do generowania pliku JPK_WB1.XML\ndo wersji wg schematu: "
                                                   "Schemat_JPK_WB(1)_v1-0.xsd\n")));
            // The version comes from the JPKWB_VERSION macro.
            QVERIFY(text.contains(QStringLiteral("Wersja programu: ") + QStringLiteral(JPKWB_VERSION)));
            // Where the settings are kept, for a user who wants to copy ready ones there.
            QVERIFY(text.endsWith(QStringLiteral("Plik ustawień: ") + w->settingsPath()));
            box->accept();
        });
        w->action("act_About")->trigger();
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
