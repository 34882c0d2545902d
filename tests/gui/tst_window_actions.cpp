// The window's configuration tabs, connection table grids and file actions: import, generate,
// load and verify through the window, the schema tab and the download dialog.
#include "test_paths.h"
#include "app/actions.h"
#include "connection_table_view.h"
#include "gui_support.h"
#include "local_http_server.h"
#include "mapping/connection_table_model.h"
#include "mapping/connection_tables.h"
#include "money_support.h"
#include "statement/statement_row.h"
#include "statement/statement_table.h"
#include "termination.h"
#include "window_ui.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <csignal>

using namespace jpkwb;
using namespace jpkwb::gui;
using jpktest::SourceFile;
using jpktest::TestWindow;

namespace {

// Paths shared by several tests: the example settings and import file come from the test support,
// the JPK file lies in the source tree's examples, and kSamples is built by string-literal
// concatenation onto JPKWB_SCHEMA_DIR, two folders up.
const QString kExampleIni = jpktest::ExampleSettings();
const QString kExampleTxt = jpktest::ExampleImport();
const QString kExampleJpk = SourceFile("examples/JPK_WB_2024_03.xml");
const QString kSamples = QStringLiteral(JPKWB_SCHEMA_DIR "/../../samples/jpk_wb/");

// Returns the text of the first QLabel under `root` whose buddy is `input`. If no label points at
// it, the result is an empty string, so a missing label fails the caller's QCOMPARE rather than
// crashing on a null pointer.
QString LabelOf(QWidget* root, QWidget* input) {
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->buddy() == input)
            return label->text();
    return QString();
}

// Sets the window to import through a client program: `script` (a shell script with this text,
// made executable) writes `exchange`, a file of "1;2024-03-05;Firma;…" rows read in March 2024.
// False when the script could not be written.
bool SetUpClientImport(TestWindow& w, const QString& script, const QByteArray& scriptText, const QString& exchange) {
    // Either a failed open or a short write returns false, so the caller's QVERIFY stops before
    // the window runs a script that is missing or cut short.
    QFile program(script);
    if (!program.open(QIODevice::WriteOnly) || program.write(scriptText) != scriptText.size())
        return false;
    program.close();
    // Owner execute permission lets the window start the script as a program; the shebang line
    // picks /bin/sh to run it.
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // These settings go straight to the workspace rather than through the widgets, so no click or
    // focus is needed before the import action is triggered.
    Settings& s = w.workspace.settings();
    s.setChecked(Setting::ImportThroughApp, true);
    s.setText(Setting::ClientAppPath, script);
    s.setText(Setting::ExchangeFilePath, exchange);
    // The separator and date layout are chosen by index so that rows like "1;2024-03-05;…" written
    // by the script are read as fields and dates.
    s.setItemIndex(Setting::FieldSeparator, 2);
    s.setItemIndex(Setting::DateLayout, 1);
    // Puts 1 to 6 in column 3 of the rows connection table, one number per table row. The other
    // six-field imports in these tests, such as "1;2024-03-05;Firma;Opis;12,50;100,00", use the
    // same numbering.
    for (int row = 1; row <= 6; ++row)
        w.workspace.tables().setCell(TableKind::Rows, 3, row, QString::number(row));
    // A period must be set; the client import otherwise stops to ask for "Datę od", as
    // theClientApplicationsChecksShowTheirTabAndItem shows. March 1 to 31 includes the 2024-03-05
    // row.
    w.workspace.header().setDate(HeaderItem::PeriodFrom, EncodeDate(2024, 3, 1));
    w.workspace.header().setDate(HeaderItem::PeriodTo, EncodeDate(2024, 3, 31));
    return true;
}

} // namespace

// Each private slot is one Qt Test case, run in turn by QTEST_MAIN. Every case builds its own
// TestWindow, whose presenter records the dialogs and messages shown and answers from queues the
// test fills in advance.
class TestWindowActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Walks three tables of expected widgets by object name: line edits with their initial text
    // and buddy label, combos with their items, index 0 and label, and buttons with caption,
    // checked and enabled state. It then checks the button captions and the help memos.
    void importTabsShowTheirControlsWithInitialValues() {
        TestWindow w;
        // An empty label means the edit's buddy label is not compared.
        struct Edit {
            const char* name;
            const char* label;
            const char* initial;
        };
        const Edit edits[] = {
            {"edx_Wyroznik", "", "*JPK_WB(1)*"},
            {"edx_Nag_Start", "Identyfikator początku bloku", "[Naglowek_Start]"},
            {"edx_Nag_Koniec", "Identyfikator końca bloku", "[Naglowek_Koniec]"},
            {"edx_wb_start", "Identyfikator początku bloku", "[Wyciagi_Start]"},
            {"edx_wb_koniec", "Identyfikator końca bloku", "[Wyciagi_Koniec]"},
            {"edx_TRUE", "Prawda:", "TAK;TRUE;true;T;1;"},
            {"edx_FALSE", "Fałsz:", "NIE;FALSE;false;F;0;"},
            {"fn_Imp_Aplikacja", "Aplikacja klienta:", ""},
            {"fn_Imp_PlikWymiany", "Plik wymiany danych:", ""},
            {"e_Params", "Przekazane parametry:", "-JPK_WB -od:%0:s -do:%1:s -plik:%2:s"},
        };
        // QVERIFY2 shows the object name, so a renamed or missing widget is named in the failure.
        for (const Edit& e : edits) {
            auto* edit = w.find<QLineEdit>(QLatin1String(e.name));
            QVERIFY2(edit, e.name);
            QCOMPARE(edit->text(), QString::fromUtf8(e.initial));
            if (*e.label)
                QCOMPARE(LabelOf(w.window.get(), edit), QString::fromUtf8(e.label));
        }
        struct Combo {
            const char* name;
            const char* label;
            QStringList items;
        };
        // Item texts are compared character for character as the window shows them, so any change
        // to a caption must change this table too.
        const Combo combos[] = {
            {"cb_PL", "Standard zanków :", {"Windows 1250", "UFT-8", "DOS-CP852"}},
            {"cb_separator", "Separator pola :", {"#9 - tabulator", "| - pionowa linia", "; - semicolon", ", - koma"}},
            {"cb_koma", "Sepatator dziesiętny:", {", - (przecinek)", ". - (kropka)"}},
            {"cb_data", "Format daty :", {"DD-MM-RRRR", "RRRR-MM-DD", "DDMMRRRR", "RRRRMMDD"}},
        };
        for (const Combo& c : combos) {
            auto* combo = w.find<QComboBox>(QLatin1String(c.name));
            QVERIFY2(combo, c.name);
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            QCOMPARE(items, c.items);
            QCOMPARE(combo->currentIndex(), 0);
            QCOMPARE(LabelOf(w.window.get(), combo), QString::fromUtf8(c.label));
        }
        struct Check {
            const char* name;
            const char* caption;
            bool checked;
            bool enabled;
        };
        // The `enabled` column records the enabling rules at start. For example,
        // chb_nag_OdDrugiegoWiersza is off because the column layout is selected, and
        // rb_wb_kolumny is off while the rows layout is selected.
        const Check checks[] = {
            {"chb_wyroznik", "Pierwsza linia wspólnego w pliku zawiera:", false, true},
            {"rb_nag_WspolnyPlik", "Wspólny plik ze sprzedażą i zakupami", true, true},
            {"rb_nag_OsobnyPlik", "Import z osobnego pliku", false, true},
            {"rb_sp_BrakPliku", "Brak danych do importu", false, true},
            {"rb_nag_wiersz", "układ wiersza (pola oddzielone separatorem)", false, true},
            {"rb_nag_kolumny", "układ kolumn (pola w kolejnych wierszach)", true, true},
            {"chb_nag_OdDrugiegoWiersza", "zignoruj pierwszy wiersz (opisowy)", false, false},
            {"rb_wb_WspolnyPlik", "Wspólny plik z nagłówkiem i zakupami", true, true},
            {"rb_wb_OsobnyPlik", "Import z osobnego pliku", false, true},
            {"chb_wb_append", "dołącz importowane dokumenty do listy", false, true},
            {"rb_wb_wiersze", "układ wiersza (pola oddzielone separatorem)", true, true},
            {"rb_wb_kolumny", "układ kolumn (pola w kolejnych wierszach)", false, false},
            {"chb_wb_OdDrugiegoWiersza", "zignoruj pierwszy wiersz (opisowy)", false, true},
            {"chb_zaslon", "zasłoń zakładki konfiguracji", false, true},
            {"chb_Imp_Application", "Importuj poprzez wywołanie aplikacji", false, true},
        };
        // QAbstractButton covers both QCheckBox and QRadioButton, so one loop checks check boxes
        // and radio buttons alike.
        for (const Check& c : checks) {
            auto* button = w.find<QAbstractButton>(QLatin1String(c.name));
            QVERIFY2(button, c.name);
            QCOMPARE(button->text(), QString::fromUtf8(c.caption));
            QCOMPARE(button->isChecked(), c.checked);
            QCOMPARE(button->isEnabled(), c.enabled);
        }
        // The marker edit stays disabled while chb_wyroznik is unticked;
        // enablingRulesFollowTheClicks ticks it and sees the edit enabled.
        QVERIFY(!w.find<QLineEdit>("edx_Wyroznik")->isEnabled());
        QCOMPARE(w.find<QGroupBox>("gb_Exe")->title(), QStringLiteral(" Wywołanie 'aplikacji' "));
        // `buttons` and `captions` are parallel lists paired by index, nine entries each; adding a
        // button means adding its caption at the same position.
        const QStringList buttons = {"b_New_NAG", "b_Save_NAG", "b_Load_NAG", "b_New_WB", "b_save_WB",
                                     "b_Load_WB", "b_New_DEF",  "b_LoadXSD",  "bt_MaxLen"};
        const QStringList captions = {"Domyślne", "Zachowaj", "Wczytaj",     "Nowy wzorzec", "Zachowaj",
                                      "Wczytaj",  "Wyczyść",  "Wczytaj ...", "MaxLen"};
        for (qsizetype i = 0; i < buttons.size(); ++i)
            QCOMPARE(w.find<QPushButton>(buttons[i])->text(), captions[i]);
        auto* help = w.find<QPlainTextEdit>("MemoInfo");
        QVERIFY(help->isReadOnly());
        // Splitting on '\n' counts a trailing empty line too, so the 50 must match the memo text
        // exactly, with its first and last lines as given.
        const QStringList lines = help->toPlainText().split(u'\n');
        QCOMPARE(lines.size(), 50);
        QCOMPARE(lines.first(), QStringLiteral("Objaśnienie do Tabel Połączeń:"));
        QCOMPARE(lines.last(), QStringLiteral("Uwaga - wielkość liter ma znaczenie."));
        // The texts laid out in columns are in a monospaced font: "i" as wide as "W".
        for (const char* memo : {"MemoInfo", "MemoXSD", "Memo_JPK"}) {
            const QFontMetrics metrics(w.find<QPlainTextEdit>(QLatin1String(memo))->font());
            QVERIFY2(metrics.horizontalAdvance(u'i') == metrics.horizontalAdvance(u'W'), memo);
        }
        QVERIFY(w.find<QPlainTextEdit>("MemoXSD")->toPlainText().startsWith(QStringLiteral("Wczytaj dane z pliku: ")));
        QVERIFY(w.find<QPlainTextEdit>("Memo_JPK")->toPlainText().contains(QStringLiteral("<WyciagCtrl>")));
    }

    void enablingRulesFollowTheClicks() {
        TestWindow w;
        // Shown so that isVisible() reports the group's own state; a widget in a hidden window is
        // never visible.
        w->show();
        auto* own = w.find<QRadioButton>("rb_nag_OsobnyPlik");
        // Picking a separate header file enables the header import action and disables the common
        // file's block markers, which no longer apply.
        own->click();
        QVERIFY(w->action("Act_ImportNaglowek")->isEnabled());
        QVERIFY(!w.find<QLineEdit>("edx_Nag_Start")->isEnabled());
        QVERIFY(!w.find<QGroupBox>("gb_Exe")->isVisible());
        QVERIFY(!w.find<QRadioButton>("rb_nag_WspolnyPlik")->isChecked());
        own->click(); // a click on the selected one leaves it selected
        QVERIFY(own->isChecked());
        w.find<QRadioButton>("rb_nag_WspolnyPlik")->click();
        QVERIFY(w.find<QLineEdit>("edx_Nag_Start")->isEnabled());
        QVERIFY(w.find<QLineEdit>("edx_Nag_Koniec")->isEnabled());
        // The row layout needs no end marker but may skip a descriptive first row, so the two
        // controls swap their enabled state.
        w.find<QRadioButton>("rb_nag_wiersz")->click();
        QVERIFY(!w.find<QLineEdit>("edx_Nag_Koniec")->isEnabled());
        QVERIFY(w.find<QCheckBox>("chb_nag_OdDrugiegoWiersza")->isEnabled());
        w.find<QCheckBox>("chb_wyroznik")->click();
        QVERIFY(w.find<QLineEdit>("edx_Wyroznik")->isEnabled());
        // The statement side follows the same rule as the header: its own file enables its import
        // action and disables its block marker.
        w.find<QRadioButton>("rb_wb_OsobnyPlik")->click();
        QVERIFY(w->action("Act_ImportujWB")->isEnabled());
        QVERIFY(!w.find<QLineEdit>("edx_wb_start")->isEnabled());
        // The client application: its action shows and "Importuj Dane" goes off while it is ticked;
        // hiding its group unticks it.
        w.find<QCheckBox>("chb_Imp_Application")->click();
        QVERIFY(w->action("act_ImportujZAplikacji")->isVisible());
        QVERIFY(!w->action("act_Importuj")->isEnabled());
        // "Brak danych do importu" hides the application group; the checks that follow show the
        // tick cleared and the client action hidden with it.
        w.find<QRadioButton>("rb_sp_BrakPliku")->click();
        QVERIFY(!w.find<QCheckBox>("chb_Imp_Application")->isChecked());
        QVERIFY(!w->action("act_ImportujZAplikacji")->isVisible());
        QVERIFY(!w->action("act_Importuj")->isEnabled()); // neither common file is chosen now
    }

    void connectionTableGrids() {
        TestWindow w;
        w->show();
        w->activateWindow();
        // Waits for the window to be active so that focus and the simulated key clicks reach the
        // grid.
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        // Switches to the third page so the grid is laid out and can take focus before its sizes
        // are read.
        w->pageControl()->setCurrentIndex(2);
        auto* view = w.find<ConnectionTableView>("SG_NAG");
        // The model's index is (row, column) while the workspace table's cell() takes (column,
        // row): the edit at model.index(1, 2) shows up as cell(2, 1).
        ConnectionTableModel& model = view->tableModel();
        // A fixed cell cannot be edited.
        QVERIFY(!(model.flags(model.index(1, 0)) & Qt::ItemIsEditable));
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(1, 2)) & Qt::ItemIsEditable);
        QCOMPARE(view->columnWidth(0), 180);
        // Rows of 20 pixels, higher only where this font's text needs more.
        QCOMPARE(view->rowHeight(1), qMax(20, view->verticalHeader()->minimumSectionSize()));
        view->setFocus();
        // Typing a space sets no flag; typing a letter does, and the cell takes the text.
        view->setCurrentIndex(model.index(1, 2));
        // If Space opened an editor, Escape closes it without committing, so the changed flag must
        // still be clear.
        QTest::keyClick(view, Qt::Key_Space);
        if (auto* opened = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            QTest::keyClick(opened, Qt::Key_Escape);
        QVERIFY(!w.workspace.tables().isChanged(TableKind::Header));
        // The current index is set again because the Escape above may have left the focus
        // elsewhere.
        view->setCurrentIndex(model.index(1, 2));
        QTest::keyClick(view, Qt::Key_A, Qt::NoModifier); // the first character opens the cell's editor
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, "bc");
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(w.workspace.tables().isChanged(TableKind::Header));
        // QTRY_COMPARE polls, so the check also passes if the edited text reaches the workspace
        // table only after the editor's commit has run through the event loop.
        QTRY_COMPARE(w.workspace.tables().table(TableKind::Header).cell(2, 1), QStringLiteral("abc"));
        // The substitution table lets Tab leave it.
        QVERIFY(!w.find<ConnectionTableView>("SG_DEFAULT")->tabKeyNavigation());
        QVERIFY(w.find<ConnectionTableView>("tab_WB")->tabKeyNavigation());
        // "Domyślne" asks, and its reset sets no flag.
        w.workspace.tables().setChanged(TableKind::Header, false);
        // The queued true answers Yes to the next question the presenter is asked.
        w.presenter.answers.enqueue(true);
        w.find<QPushButton>("b_New_NAG")->click();
        QCOMPARE(w.presenter.shown.last().text,
                 QString::fromUtf8("Wymazać bieżący i utworzyć nowy wzorzec Tabeli połączeń Nagłówka ?"));
        QCOMPARE(w.presenter.shown.last().title, QStringLiteral("Nowy wzorzec"));
        // After the reset, the cell typed as "abc" is empty again.
        QCOMPARE(w.workspace.tables().table(TableKind::Header).cell(2, 1), QString());
        QVERIFY(!w.workspace.tables().isChanged(TableKind::Header));
    }

    void savingAndLoadingATableGoThroughTheirDialogs() {
        TestWindow w;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("wyciagi.ccv"));
        // The value 7 marks the saved table, so reading it back after the reset proves the load.
        w.workspace.tables().setCell(TableKind::Rows, 3, 1, QStringLiteral("7"));
        // presenter.files holds the answers to file dialogs in order; this one is taken by the
        // save dialog.
        w.presenter.files.enqueue(file);
        w.find<QPushButton>("b_save_WB")->click();
        QCOMPARE(w.presenter.requests.last().title, QStringLiteral("Wybierz plik połączenia"));
        QCOMPARE(w.presenter.requests.last().filter,
                 QString::fromUtf8(
                     "Pliki TabeliPołaczenia (*.ccv)|*.ccv|Tabela połączeń jako tekst (*.csv)|*.csv"));
        QCOMPARE(w.presenter.requests.last().defaultSuffix, QStringLiteral("ccv"));
        QVERIFY(QFileInfo::exists(file));
        // The reset both clears the cell and clears the changed flag, so the load below is what
        // must bring back both the 7 and the flag.
        w.workspace.tables().resetToDefault(TableKind::Rows);
        QVERIFY(!w.workspace.tables().isChanged(TableKind::Rows));
        w.presenter.files.enqueue(file);
        w.find<QPushButton>("b_Load_WB")->click();
        QCOMPARE(w.presenter.requests.last().title, QStringLiteral("Wskarz plik połączenia"));
        QCOMPARE(w.workspace.tables().table(TableKind::Rows).cell(3, 1), QStringLiteral("7"));
        // A loaded table counts as changed.
        QVERIFY(w.workspace.tables().isChanged(TableKind::Rows));
        // A cancelled dialog changes nothing.
        w.find<QPushButton>("b_Load_WB")->click();
        QVERIFY(w.presenter.shown.isEmpty());

        // A name ending in .csv saves and loads the readable text form.
        const QString text = dir.filePath(QStringLiteral("wyciagi.csv"));
        // 9 differs from the 7 saved earlier, so the reload below proves the .csv file itself was
        // read.
        w.workspace.tables().setCell(TableKind::Rows, 3, 1, QStringLiteral("9"));
        w.presenter.files.enqueue(text);
        w.find<QPushButton>("b_save_WB")->click();
        QFile saved(text);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(saved.readAll());
        // The text form carries ';'-separated fields and field names such as KwotaOperacji; the
        // whole content is printed if either is missing.
        QVERIFY2(content.contains(u';') && content.contains(QStringLiteral("KwotaOperacji")), qPrintable(content));
        w.workspace.tables().resetToDefault(TableKind::Rows);
        w.presenter.files.enqueue(text);
        w.find<QPushButton>("b_Load_WB")->click();
        QCOMPARE(w.workspace.tables().table(TableKind::Rows).cell(3, 1), QStringLiteral("9"));
        QVERIFY(w.presenter.shown.isEmpty());
    }

    void importGenerateLoadAndVerifyFromTheWindow() {
        // The second argument loads the example settings, which hold the import layout the example
        // text file needs.
        TestWindow w({}, kExampleIni);
        w->show();
        QTemporaryDir dir;
        w.presenter.files.enqueue(kExampleTxt);
        w->action("act_Importuj")->trigger();
        QCOMPARE(w.presenter.requests.last().title, QStringLiteral("Wskaż plik z danymi do importu ..."));
        // The presenter records each message; exactly one message, with the count of 38, comes
        // from a successful import.
        QCOMPARE(w.presenter.texts(), QStringList{QString::fromUtf8("Wczytano 38 pozycji Wyciągów")});
        QCOMPARE(w.workspace.statementRows().rowCount(), 38);
        QCOMPARE(w.find<QLineEdit>("ed_NIP")->text(), QStringLiteral("9542751368"));
        QCOMPARE(w.find<QLabel>("Label_poz_sp")->text(), QStringLiteral("Pozycji : 38"));
        // Busy is cleared and generation enabled once the import returns, so the file actions
        // below can run straight after it.
        QVERIFY(!w.workspace.isBusy());
        QVERIFY(w->action("act_Generuj_JPK")->isEnabled());

        // Generating over an existing file asks; No keeps the old file.
        const QString target = dir.filePath(QStringLiteral("JPK_WB_2024_03.xml"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("stary plik");
        old.close();
        w.workspace.settings().setText(Setting::JpkFileName, target);
        // False answers No to the overwrite question.
        w.presenter.answers.enqueue(false);
        w->action("act_Generuj_JPK")->trigger();
        QCOMPARE(w.presenter.shown.last().text,
                 QString::fromUtf8("Plik o podanej nazwie %1 istnieje, wymienić go na nowy (nadpisać) ?").arg(target));
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("stary plik"));
        kept.close();
        // Yes writes it, and with the box ticked the file is verified.
        w.find<QCheckBox>("chb_Weryfikuj")->click();
        w.presenter.answers.enqueue(true);
        w->action("act_Generuj_JPK")->trigger();
        QCOMPARE(w.presenter.texts().last(), QStringLiteral("Budowa pliku %1 zgodna ze schemą XSD").arg(target));
        // An empty file name shows the header tab with the name focused.
        w.workspace.settings().setText(Setting::JpkFileName, QString());
        w->pageControl()->setCurrentIndex(1);
        w->action("act_Generuj_JPK")->trigger();
        QCOMPARE(w->pageControl()->currentIndex(), 0);

        // Loading the file back.
        w.workspace.statementRows().clear();
        w.presenter.files.enqueue(target);
        w->action("act_LoadFromJPK")->trigger();
        // File filters are "description|pattern" pairs joined by '|'.
        QCOMPARE(w.presenter.requests.last().filter, QStringLiteral("Pliki JPK*.XML|*JPK*.XML|Pliki XML|*.XML"));
        QCOMPARE(w.presenter.texts().last(), QStringLiteral("Wczytano pozycji Wyciągów:38"));
        QCOMPARE(w.workspace.statementRows().rowCount(), 38);
    }

    // Data with losses: "Generuj JPK" asks once before writing.
    void generatingFromDataWithLossesAsksOnce() {
        QTemporaryDir dir;
        TestWindow w;
        w->show();
        Settings& s = w.workspace.settings();
        // The same separator and date layout as the client import set-up, with encoding index 1 as
        // well.
        s.setItemIndex(Setting::FieldSeparator, 2);
        s.setItemIndex(Setting::DateLayout, 1);
        s.setItemIndex(Setting::Encoding, 1);
        // Column 3 of the rows table numbers the six fields of the data line written below.
        for (int row = 1; row <= 6; ++row)
            w.workspace.tables().setCell(TableKind::Rows, 3, row, QString::number(row));
        const QString cut = dir.filePath(QStringLiteral("wyciag.txt"));
        QFile file(cut);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content holds a start marker, one complete six-field row and a cut second row
        // "2;2024-03-06;Fir" with three fields. There is no end marker and no final line break,
        // which gives the three losses counted below.
        file.write("[Wyciagi_Start]\n1;2024-03-05;Firma;Opis;12,50;100,00\n2;2024-03-06;Fir");
        file.close();
        w.presenter.files.enqueue(cut);
        w->action("act_Importuj")->trigger();
        // No end marker, a last line without its line break, and a row of three fields.
        QCOMPARE(w.workspace.losses().size(), 3);
        // The first loss's text is kept to find it in the panel and in the generation question.
        const QString lossTold = w.workspace.losses().first().text;
        // Told in the messages panel, and counted in the run's one box.
        QVERIFY(jpktest::PanelTexts(*w).contains(lossTold));
        // Only one box is shown for the whole import, and it counts the losses rather than listing
        // them.
        QCOMPARE(w.presenter.texts().size(), 1);
        QVERIFY2(
            w.presenter.texts().first().contains(QString::fromUtf8("3 utraty danych — szczegóły w panelu Komunikaty")),
            qPrintable(w.presenter.texts().first()));

        const QString target = dir.filePath(QStringLiteral("JPK_WB_straty.xml"));
        s.setText(Setting::JpkFileName, target);
        // The question puts each loss after "\r- " in order and ends with a blank line and the
        // question itself; with three losses it holds three items.
        const QString question =
            QString::fromUtf8("Część danych nie została wczytana tak, jak zapisano ją w pliku:\r- ") + lossTold +
            QStringLiteral("\r- ") + w.workspace.losses()[1].text + QStringLiteral("\r- ") +
            w.workspace.losses().last().text + QString::fromUtf8("\r\rWygenerować plik JPK z tych danych?");
        // Clearing `shown` makes the size check below count only this generation's boxes.
        w.presenter.shown.clear();
        w.presenter.answers.enqueue(false);
        w->action("act_Generuj_JPK")->trigger();
        QCOMPARE(w.presenter.shown.size(), 1);
        QVERIFY(w.presenter.shown[0].question);
        QCOMPARE(w.presenter.shown[0].text, question);
        // No leaves no file written at all.
        QVERIFY(!QFileInfo::exists(target));

        w.presenter.shown.clear();
        w.presenter.answers.enqueue(true);
        w->action("act_Generuj_JPK")->trigger();
        // Yes brings two texts: the loss question, then the message naming the created file.
        QCOMPARE(w.presenter.texts(), (QStringList{question, QStringLiteral("Utworzono plik JPK_WB\r") + target}));
        QVERIFY(QFileInfo::exists(target));

        // Asked once: the next generation asks only whether to replace the file.
        w.presenter.shown.clear();
        w.presenter.answers.enqueue(false);
        w->action("act_Generuj_JPK")->trigger();
        QCOMPARE(
            w.presenter.texts(),
            QStringList{
                QString::fromUtf8("Plik o podanej nazwie %1 istnieje, wymienić go na nowy (nadpisać) ?").arg(target)});
    }

    // A header's loss outlives a bank import that replaces the rows: the panel told it, and "Generuj
    // JPK" still asks about it.
    void aHeaderLossSurvivesARowsOnlyImport() {
        QTemporaryDir dir;
        TestWindow w;
        w->show();
        w.workspace.settings().setItemIndex(Setting::FieldSeparator, 2);
        w.workspace.settings().setItemIndex(Setting::DateLayout, 1);
        w.workspace.settings().setItemIndex(Setting::Encoding, 1);
        // The header is read from its own file in the row layout, so the bank import below
        // replaces only the rows.
        w.find<QRadioButton>("rb_nag_OsobnyPlik")->click();
        w.find<QRadioButton>("rb_nag_wiersz")->click();
        const QString header = dir.filePath(QStringLiteral("naglowek.txt"));
        QFile file(header);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One header row with ';'-separated fields. The company name "Firma Handlowa" is
        // interrupted by a NUL byte, so the name is cut to "Firma Hand" and one loss mentions the
        // character with code 0.
        file.write("2024-03-01;2024-03-31;PL61109010140000071219812874;10,00;15,00;PLN;2412;9542751368;Firma Hand");
        file.write(QByteArray(1, '\0') + "lowa;243567891\n");
        file.close();
        w.presenter.files.enqueue(header);
        w->action("Act_ImportNaglowek")->trigger();
        QCOMPARE(w.workspace.losses().size(), 1);
        const QString loss = w.workspace.losses().first().text;
        QVERIFY2(loss.contains(QString::fromUtf8("znak o kodzie 0")), qPrintable(loss));
        QCOMPARE(w.find<QLineEdit>("ed_PelnaNazwa")->text(), QStringLiteral("Firma Hand"));

        const QString bank = dir.filePath(QStringLiteral("wyciag.sta"));
        QFile statement(bank);
        QVERIFY(statement.open(QIODevice::WriteOnly));
        // An MT940 statement for the same account with a single :61: operation, so the import
        // yields one row.
        statement.write(":20:WB/2024/3\r\n:25:/PL61109010140000071219812874\r\n:28C:3/1\r\n:60F:C240229PLN10,00\r\n"
                        ":61:2403050305C5,00NTRFNONREF\r\n:86:Wplata\r\n:62F:C240331PLN15,00\r\n-\r\n");
        statement.close();
        w.presenter.files.enqueue(bank);
        w->action("act_ImportujWyciagBankowy")->trigger();
        QCOMPARE(w.workspace.statementRows().rowCount(), 1);
        // The rows were replaced, yet the header's loss is still the only one, with its text
        // unchanged.
        QCOMPARE(w.workspace.losses().size(), 1);
        QCOMPARE(w.workspace.losses().first().text, loss);
        QVERIFY(jpktest::PanelTexts(*w).contains(loss));

        const QString target = dir.filePath(QStringLiteral("JPK_WB.xml"));
        w.workspace.settings().setText(Setting::JpkFileName, target);
        w.presenter.shown.clear();
        w.presenter.answers.enqueue(false);
        w->action("act_Generuj_JPK")->trigger();
        QCOMPARE(w.presenter.shown.size(), 1);
        QVERIFY(w.presenter.shown[0].question);
        // lossQuestion builds the same question text from the given losses; only the header's loss
        // is listed.
        QCOMPARE(w.presenter.shown[0].text, lossQuestion({w.workspace.losses().first()}));
        QVERIFY(!QFileInfo::exists(target));
    }

    void aBankStatementFileImportsFromTheWindow() {
        TestWindow w;
        w->show();
        const QString banks = QStringLiteral(JPKWB_SCHEMA_DIR "/../../samples/bank_exports/");
        w.presenter.files.enqueue(banks + QStringLiteral("mBank__mt940.sta"));
        w->action("act_ImportujWyciagBankowy")->trigger();
        // The bank filter offers MT940 and camt.053 extensions first, then all files.
        QCOMPARE(w.presenter.requests.last().filter,
                 QString::fromUtf8("Wyciągi bankowe [MT940, camt.053]|*.sta;*.mt940;*.txt;*.xml|"
                                   "Wszystkie pliki [*.*]|*.*"));
        QCOMPARE(w.presenter.texts(), QStringList{QString::fromUtf8("Wczytano 3 pozycje z wyciągu bankowego")});
        QCOMPARE(w.workspace.statementRows().rowCount(), 3);
        QCOMPARE(w.find<QLineEdit>("ed_NumerRachunku")->text(), QStringLiteral("PL29114010810000267002001002"));
        QCOMPARE(w.find<QLabel>("Label_poz_sp")->text(), QStringLiteral("Pozycji : 3"));

        // With chb_wb_append ticked a second file adds its rows.
        w.find<QCheckBox>("chb_wb_append")->click();
        w.presenter.files.enqueue(banks + QStringLiteral("mBank__mt940.sta"));
        w->action("act_ImportujWyciagBankowy")->trigger();
        QCOMPARE(w.workspace.statementRows().rowCount(), 6);

        // An interim report is refused and the rows stay.
        w.presenter.files.enqueue(banks + QStringLiteral("mBank__mt942.sta"));
        w->action("act_ImportujWyciagBankowy")->trigger();
        QVERIFY(w.presenter.texts().last().startsWith(QString::fromUtf8("Błąd importu wyciągu bankowego: ")));
        QCOMPARE(w.workspace.statementRows().rowCount(), 6);
        QVERIFY(w->action("act_ImportujWyciagBankowy")->isEnabled());
    }

    // Several files at once, of three accounts: the window asks which account to take; with every
    // one, the strip "Rachunek:" shows one account at a time and "Generuj JPK" writes a file each.
    void bankFilesOfSeveralAccountsAskWhichAccount() {
        TestWindow w({}, kExampleIni);
        w->show();
        const QString bank = QStringLiteral(JPKWB_TEST_DATA "/bank/");
        auto* strip = w.find<QWidget>("pn_Rachunki");
        auto* accounts = w.find<QComboBox>("cb_Rachunek");
        QVERIFY(strip && accounts);
        // The account strip is hidden until an import of every account fills it.
        QVERIFY(strip->isHidden());

        // One account chosen out of the three.
        w.presenter.fileLists.enqueue({bank + "three_accounts.sta"});
        // The answer is a zero-based index: 2 takes the third listed account, PL57…, as
        // ed_NumerRachunku then shows.
        w.presenter.accountAnswers.enqueue(2);
        w->action("act_ImportujWyciagBankowy")->trigger();
        QCOMPARE(w.presenter.accountQuestions.size(), 1);
        // Each account is described by its number, currency, operation count and statement period,
        // in file order.
        QCOMPARE(w.presenter.accountQuestions.last(),
                 (QStringList{
                     QString::fromUtf8("PL61109010140000071219812874 (PLN, 1 operacja, 2024-05-31 – 2024-06-30)"),
                     QString::fromUtf8("PL27114020040000300201355387 (EUR, 1 operacja, 2024-05-31 – 2024-06-30)"),
                     QString::fromUtf8("PL57102024720000640201234567 (PLN, 1 operacja, 2024-05-31 – 2024-06-30)")}));
        QCOMPARE(w.find<QLineEdit>("ed_NumerRachunku")->text(), QStringLiteral("PL57102024720000640201234567"));
        QCOMPARE(w.workspace.statementRows().rowCount(), 1);
        QVERIFY(strip->isHidden());

        // Every account: the strip lists them and switching shows another one.
        w.presenter.fileLists.enqueue({bank + "three_accounts.sta"});
        // kAllAccounts asks for every account, which shows the strip with one entry per account.
        w.presenter.accountAnswers.enqueue(kAllAccounts);
        w->action("act_ImportujWyciagBankowy")->trigger();
        QVERIFY(!strip->isHidden());
        QCOMPARE(accounts->count(), 3);
        QCOMPARE(accounts->currentIndex(), 0);
        QCOMPARE(w.find<QLineEdit>("ed_NumerRachunku")->text(), QStringLiteral("PL61109010140000071219812874"));
        // Switching to index 1 loads the EUR account into the header, and its rows with it; the
        // first row's amount is -30.25.
        accounts->setCurrentIndex(1);
        QCOMPARE(w.find<QLineEdit>("ed_NumerRachunku")->text(), QStringLiteral("PL27114020040000300201355387"));
        QCOMPARE(w.find<QLineEdit>("ed_DomyslnyKodWaluty")->text(), QStringLiteral("EUR"));
        QCOMPARE(w.workspace.statementRows().row(0).amount(kAmountColumn), Zl(-30.25));

        // "Generuj JPK": one file per account, the account in each name.
        const QString pattern = w.dir.filePath(QStringLiteral("JPK_czerwiec.xml"));
        w.workspace.settings().setText(Setting::JpkFileName, pattern);
        w->action("act_Generuj_JPK")->trigger();
        // Each account's number is put before the extension: JPK_czerwiec.xml becomes
        // JPK_czerwiec_PL61….xml and so on, three files in all.
        for (const char* account :
             {"PL61109010140000071219812874", "PL27114020040000300201355387", "PL57102024720000640201234567"})
            QVERIFY(QFileInfo::exists(w.dir.filePath(QStringLiteral("JPK_czerwiec_%1.xml").arg(account))));
        // Generation keeps both the pattern in the name field and the account shown before it.
        QCOMPARE(w.find<QLineEdit>("fn_JPK")->text(), pattern);
        QCOMPARE(accounts->currentIndex(), 1);
        QCOMPARE(w.find<QLineEdit>("ed_NumerRachunku")->text(), QStringLiteral("PL27114020040000300201355387"));

        // Cancelled: nothing changes; another import lets the accounts go and hides the strip.
        w.presenter.fileLists.enqueue({bank + "three_accounts.sta"});
        w->action("act_ImportujWyciagBankowy")->trigger();
        QCOMPARE(accounts->count(), 3);
        w.presenter.fileLists.enqueue({bank + "encoding_utf8.sta", bank + "encoding_cp852.sta"});
        w->action("act_ImportujWyciagBankowy")->trigger();
        QVERIFY(strip->isHidden());
        // The two files carry the same statement in different encodings; it is taken once and the
        // repeat is reported in the panel.
        QCOMPARE(w.workspace.statementRows().rowCount(), 2); // the same statement twice is taken once
        QVERIFY(jpktest::PanelTexts(*w).contains(QString::fromUtf8(
            "Wyciąg 4/1 z pliku encoding_cp852.sta powtarza wyciąg z pliku encoding_utf8.sta: wzięto go raz")));
    }

    // The encoding restored at start leaves files to their content; one picked in the window, even
    // the initial Windows 1250, is fixed.
    void anEncodingPickedInTheWindowIsFixed() {
        TestWindow w;
        w->show();
        auto* encoding = w.find<QComboBox>("cb_PL");
        QVERIFY(encoding);
        QCOMPARE(encoding->currentIndex(), 0);
        // The encoding restored at start is not fixed, so files are read by their content.
        QVERIFY(!w.workspace.settings().fileEncoding().fixed);
        encoding->setFocus();
        // Down then Up brings the index back to 0, but the user's pick through the keyboard marks
        // the encoding as fixed.
        QTest::keyClick(encoding, Qt::Key_Down);
        QTest::keyClick(encoding, Qt::Key_Up);
        QCOMPARE(encoding->currentIndex(), 0);
        QVERIFY(w.workspace.settings().fileEncoding().fixed);
    }

    // With "tylko okres" ticked a bank import keeps the operations of the header's period.
    void onlyThePeriodOfTheHeader() {
        TestWindow w;
        w->show();
        auto* periodOnly = w.find<QCheckBox>("chb_TylkoOkres");
        QVERIFY(periodOnly);
        QCOMPARE(periodOnly->text(), QStringLiteral("tylko okres"));
        const QString file = QStringLiteral(JPKWB_TEST_DATA "/bank/encoding_cp1250.sta");
        w.presenter.files.enqueue(file);
        w->action("act_ImportujWyciagBankowy")->trigger();
        // Unticked, every operation is kept and the period start comes from the file, 2024-03-31.
        QCOMPARE(w.workspace.statementRows().rowCount(), 2); // not ticked: every operation
        QCOMPARE(w.workspace.header().date(HeaderItem::PeriodFrom), EncodeDate(2024, 3, 31));
        // A period of April 10 to 30 keeps one of the two operations; the header's own start date
        // stays, and its balances become 3200.00 and 3154.01.
        w.workspace.header().setDate(HeaderItem::PeriodFrom, EncodeDate(2024, 4, 10));
        w.workspace.header().setDate(HeaderItem::PeriodTo, EncodeDate(2024, 4, 30));
        periodOnly->click();
        w.presenter.files.enqueue(file);
        w->action("act_ImportujWyciagBankowy")->trigger();
        QCOMPARE(w.workspace.statementRows().rowCount(), 1);
        QCOMPARE(w.workspace.header().date(HeaderItem::PeriodFrom), EncodeDate(2024, 4, 10));
        QCOMPARE(w.workspace.header().amount(HeaderItem::OpeningBalance), Zl(3200.0));
        QCOMPARE(w.workspace.header().amount(HeaderItem::ClosingBalance), Zl(3154.01));
    }

    void contentCheckFindingsLeadToTheRowOrTheHeaderItem() {
        TestWindow w({}, kExampleIni);
        w->show();
        w.presenter.files.enqueue(kExampleTxt);
        w->action("act_Importuj")->trigger();
        QCOMPARE(w.workspace.statementRows().rowCount(), 38);
        // One wrong balance in the 20th row and a NIP with a wrong check digit.
        StatementRow row = w.workspace.statementRows().rows().at(19);
        // Adding 100 zł to one balance breaks its agreement with the rows around it.
        row.setAmount(kBalanceColumn, row.amount(kBalanceColumn) + Zl(100));
        w.workspace.statementRows().setRow(19, row);
        auto* nipInput = w.find<QLineEdit>("ed_NIP");
        nipInput->selectAll();
        // Typing through the field, not setting it, checks that keystrokes reach the header item;
        // the last digit changes from 8 to 9.
        QTest::keyClicks(nipInput, QStringLiteral("9542751369"));
        QCOMPARE(w.workspace.header().text(HeaderItem::Nip), QStringLiteral("9542751369"));

        w->action("act_KontrolaZgodnosci")->trigger();
        auto* findings = w.find<QTreeWidget>("lv_Uwagi");
        QVERIFY(findings->isVisible());
        QTreeWidgetItem* balance = nullptr;
        QTreeWidgetItem* nip = nullptr;
        // The first finding for row "20" in the field SaldoOperacji and the last finding for NIP
        // are taken; the columns are severity, row and field.
        for (int i = 0; i < findings->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = findings->topLevelItem(i);
            if (!balance && item->text(1) == QStringLiteral("20") && item->text(2) == QStringLiteral("SaldoOperacji"))
                balance = item;
            if (item->text(2) == QStringLiteral("NIP"))
                nip = item;
        }
        QVERIFY(balance);
        QVERIFY(nip);
        QCOMPARE(balance->text(0), QString::fromUtf8("błąd"));

        // A double click on a row's finding makes that row current in the grid.
        auto* grid = w.find<QAbstractItemView>("grid_WB");
        // The grid starts at row 0, so a move to row 19 can only come from the double click.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QCoreApplication::processEvents(); // lays out the box that has just appeared
        findings->scrollToItem(balance);
        const QPoint at = findings->visualItemRect(balance).center();
        // A single click first makes the item current, then a double click at the same point opens
        // its row.
        QTest::mouseClick(findings->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(findings->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(grid->currentIndex().row(), 19);
        QCOMPARE(w->pageControl()->currentWidget()->objectName(), QStringLiteral("ts_WB"));

        // Enter on a header item's finding shows the header tab with that input focused.
        findings->setFocus();
        findings->setCurrentItem(nip);
        // Return on a header item's finding moves to the header page and focuses the field it
        // names.
        QTest::keyClick(findings, Qt::Key_Return);
        QCOMPARE(w->pageControl()->currentWidget()->objectName(), QStringLiteral("ts_Naglowek"));
        QCOMPARE(QApplication::focusWidget(), w.find<QWidget>("ed_NIP"));

        // Rows imported again make the findings stale: they go.
        w.presenter.files.enqueue(kExampleTxt);
        // A fresh import of the same file clears the findings and hides their list.
        w->action("act_Importuj")->trigger();
        QVERIFY(!findings->isVisible());
        QCOMPARE(findings->topLevelItemCount(), 0);
    }

    void verifyingAValidAndAnInvalidSample() {
        TestWindow w;
        const QString valid = kSamples + QStringLiteral("JpkEdytor__jpk_wb1_valid.xml");
        w.presenter.files.enqueue(valid);
        // A valid sample gives exactly one message, the schema agreement naming the file.
        w->action("act_SprawdzPlikJPK")->trigger();
        QCOMPARE(w.presenter.texts(), QStringList{QStringLiteral("Budowa pliku %1 zgodna ze schemą XSD").arg(valid)});
        w.presenter.files.enqueue(kSamples + QStringLiteral("fsosn__JPK_WB_1234567890_202404190048.xml"));
        w->action("act_SprawdzPlikJPK")->trigger();
        // The invalid sample adds a second box, whose text carries the validator's ErrorCode.
        QCOMPARE(w.presenter.shown.size(), 2);
        QVERIFY(w.presenter.texts().last().contains(QStringLiteral("ErrorCode: ")));
    }

    void theSchemaTabShowsTheBundledSchemaAndTheLengths() {
        TestWindow w;
        // The longest description seen is raised to 140, so the lengths report shows it as (140)
        // next to its limit of [256]; NazwaPodmiotu, never raised, shows (0).
        w.workspace.statementRows().raiseLongestSeen(kDescriptionColumn, 140);
        w.find<QPushButton>("b_LoadXSD")->click();
        auto* memo = w.find<QPlainTextEdit>("MemoXSD");
        QVERIFY(memo->toPlainText().startsWith(QStringLiteral("<?xml")));
        QVERIFY(memo->toPlainText().contains(QStringLiteral("\n  <xsd:")));
        // Once the bundled schema is shown, its load button is hidden.
        QVERIFY(w.find<QPushButton>("b_LoadXSD")->isHidden());
        w.find<QPushButton>("bt_MaxLen")->click();
        QCOMPARE(w.presenter.texts().last(),
                 QString::fromUtf8("Wyciągi:\r\nNazwaPodmiotu:[256](0)\r\nOpisOperacji:[256](140)\r\n.koniec"));
    }

    void theClientApplicationsChecksShowTheirTabAndItem() {
        QTemporaryDir dir;
        QFile settings(dir.filePath(QStringLiteral("ustawienia.ini")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // An INI section ticking both the cover of configuration tabs and the client import, so
        // the window starts in that state.
        settings.write("[Form_ImportJPKVAT]\r\nchb_zaslon_Checked=TRUE\r\nchb_Imp_Application_Checked=TRUE\r\n");
        settings.close();
        TestWindow w({}, settings.fileName());
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        // The configuration page is hidden by chb_zaslon and revealed only when the client import
        // needs one of its fields.
        QVERIFY(!w->pageControl()->isPageVisible(w->page(Page::ImportFile))); // ts_Config is covered
        QVERIFY(w->action("act_ImportujZAplikacji")->isVisible());
        w->action("act_ImportujZAplikacji")->trigger();
        // Without a program path, the action beeps once, asks for the path, shows the
        // configuration page and focuses the path field.
        QCOMPARE(w.presenter.beeps, 1);
        QCOMPARE(w.presenter.texts(),
                 QStringList{QString::fromUtf8("Uzupełnij ścieżkę dostępu do wywoływanej aplikacji")});
        QVERIFY(w->pageControl()->isPageVisible(w->page(Page::ImportFile)));
        QCOMPARE(w->pageControl()->currentWidget()->objectName(), QStringLiteral("ts_Config"));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("fn_Imp_Aplikacja"));
        // With the program and the file named, the missing period is next.
        w.workspace.settings().setText(Setting::ClientAppPath, QStringLiteral("/bin/true"));
        w.workspace.settings().setText(Setting::ExchangeFilePath, dir.filePath(QStringLiteral("wb.txt")));
        w->action("act_ImportujZAplikacji")->trigger();
        QCOMPARE(w.presenter.beeps, 2);
        QCOMPARE(w.presenter.texts().last(), QString::fromUtf8("Uzupełnij \"Datę od\""));
        QCOMPARE(w->pageControl()->currentWidget()->objectName(), QStringLiteral("ts_Naglowek"));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("ed_DataOd"));
    }

    void closingDuringTheClientProgramStillImportsItsFile() {
        QTemporaryDir dir;
        const QString exchange = dir.filePath(QStringLiteral("wymiana.txt"));
        // Writes the exchange file at once, then keeps running for a while and notes its end.
        const QString ended = dir.filePath(QStringLiteral("koniec"));
        TestWindow w;
        w->show();
        // The script writes the exchange file at once, then sleeps 5 seconds before touching
        // `ended`, so a wait that ends early leaves `ended` absent.
        QVERIFY(SetUpClientImport(
            w, dir.filePath(QStringLiteral("klient.sh")),
            "#!/bin/sh\nprintf '[Wyciagi_Start]\\r\\n1;2024-03-05;Firma;Opis;12,50;100,00\\r\\n' > \"" +
                exchange.toUtf8() + "\"\nsleep 5\ntouch \"" + ended.toUtf8() + "\"\n",
            exchange));
        bool usableMeanwhile = false;
        // The trigger below waits in an event loop, so this timer fires during the wait: it
        // records whether the window is still usable, then closes it.
        QTimer::singleShot(500, [&] {
            // The window stays usable while the program runs; closing it ends the wait.
            usableMeanwhile = !w.workspace.isBusy() && w->action("act_Generuj_JPK")->isEnabled();
            w->close();
        });
        w->action("act_ImportujZAplikacji")->trigger();
        QVERIFY(usableMeanwhile);
        // `ended` does not exist yet, so the wait ended well before the script's five seconds were
        // up.
        QVERIFY(!QFileInfo::exists(ended)); // the wait ended before the program did
        QTRY_VERIFY(!w->isVisible());
        // The exchange file written before the close is still imported: one row of 12.50.
        QCOMPARE(w.workspace.statementRows().rowCount(), 1);
        QCOMPARE(w.workspace.statementRows().row(0).amount(kAmountColumn), Zl(12.5));
    }

    // While the client program runs, the stop button is in sight (also in the window's first size,
    // where the tool bar hides its last items); it ends the wait, the file the program has written
    // so far is imported, and that the program still ran is told as a loss.
    void theStopButtonEndsTheWaitForTheClientProgram() {
        QTemporaryDir dir;
        const QString exchange = dir.filePath(QStringLiteral("wymiana.txt"));
        TestWindow w;
        w->show();
        // exec replaces the shell with sleep, so the program still running is the one that writes
        // nothing more after the exchange file.
        QVERIFY(SetUpClientImport(w, dir.filePath(QStringLiteral("klient.sh")),
                                  "#!/bin/sh\nprintf '[Wyciagi_Start]\\r\\n1;2024-03-05;Firma;Opis;12,50;100,00\\r\\n"
                                  "[Wyciagi_Koniec]\\r\\n' > \"" +
                                      exchange.toUtf8() + "\"\nexec sleep 5\n",
                                  exchange));
        bool stopInSight = false;
        // After 500 ms, during the wait, the stop button must be visible and enabled; it is
        // clicked only if found, so a missing one fails the check rather than crashing.
        QTimer::singleShot(500, [&] {
            auto* stop = w.find<QToolButton>("bt_Przerwij");
            stopInSight = stop && stop->isVisible() && stop->isEnabled();
            if (stop)
                stop->click();
        });
        w->action("act_ImportujZAplikacji")->trigger();
        QVERIFY(stopInSight);
        // The file written before the stop, complete with its end marker, is imported as one row.
        QCOMPARE(w.workspace.statementRows().rowCount(), 1);
        const QString loss = QString::fromUtf8(
            "Przestano czekać na aplikację, która jeszcze działa: jej plik wymiany może być niepełny");
        QVERIFY(jpktest::PanelTexts(*w).contains(loss));
        // Stopping the wait records exactly one loss, the same text as shown in the panel.
        QCOMPARE(w.workspace.losses().size(), 1);
        QCOMPARE(w.workspace.losses().first().text, loss);
    }

    // SIGTERM while "Generuj JPK" writes: the window stops the writing and closes as at an ordinary
    // close; the old file stays and no temporary file is left beside it.
    void aTerminationSignalDuringGenerationLeavesTheOldFile() {
        // Installs the handling that turns SIGTERM into closing the windows; without it, raise()
        // below would end the test process.
        closeWindowsOnTerminationSignals();
        QTemporaryDir dir;
        TestWindow w;
        w->show();
        // touched and replace make apply() swap in the 300,000 staged rows, enough to keep
        // generation writing while the watcher acts.
        StagedRows staged;
        staged.touched = true;
        staged.replace = true;
        for (int i = 1; i <= 300'000; ++i) {
            StatementRow row;
            row.setInteger(kRowNumberColumn, i);
            row.setDate(kOperationDateColumn, EncodeDate(2024, 3, 4));
            // i % 997 gives 997 different counterparty names, repeated across the rows.
            row.setText(kCounterpartyColumn, QStringLiteral("Kontrahent %1").arg(i % 997));
            row.setText(kDescriptionColumn, QStringLiteral("Zapłata za fakturę"));
            row.setAmount(kAmountColumn, Zl(-10.5));
            row.setAmount(kBalanceColumn, Zl(i));
            staged.rows.append(row);
        }
        w.workspace.statementRows().apply(staged);
        const QString target = dir.filePath(QStringLiteral("JPK_WB.xml"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("poprzedni plik");
        old.close();
        w.workspace.settings().setText(Setting::JpkFileName, target);
        // Yes to the question about replacing the existing file.
        w.presenter.answers.enqueue(true); // replace it
        // Lists hidden files matching ".*.tmp" in the folder, where the generator's temporary file
        // is expected.
        const auto temporaries = [&] {
            return QDir(dir.path()).entryInfoList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
        };
        bool signalled = false;
        QTimer watch;
        // Every 5 ms, once a temporary file exceeds 1,000,000 bytes, SIGTERM is raised;
        // `signalled` stops a second signal from the same or a later tick.
        connect(&watch, &QTimer::timeout, this, [&] {
            for (const QFileInfo& temporary : temporaries())
                if (!signalled && temporary.size() > 1'000'000) {
                    signalled = true;
                    ::raise(SIGTERM);
                }
        });
        watch.start(5);
        // The trigger runs until generation stops, and the watcher's timer keeps firing meanwhile.
        w->action("act_Generuj_JPK")->trigger();
        watch.stop();
        QVERIFY(signalled);
        QTRY_VERIFY(!w->isVisible());
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("poprzedni plik"));
        // The old file's content is unchanged and no temporary file remains.
        QVERIFY(temporaries().isEmpty());
    }

    void aDownloadShowsItsProgressAndStopsAtTheStopButton() {
        LocalHttpServer server;
        QVERIFY(server.listening());
        // The server announces 200,000 bytes but sends only the first 64,000, then waits, so the
        // dialog shows partial progress and never finishes.
        server.answer("/Schemat_JPK_WB(1)_v1-0.xsd",
                      {"200 OK", {}, QByteArray(200000, 'x'), 64000}); // sends part of it, then waits
        TestWindow w;
        QTemporaryDir folder;
        bool stopped = false;
        QString shownProgress;
        QTimer poll;
        poll.setInterval(20);
        // Every 20 ms the poll looks for the visible download dialog. When its progress label
        // starts with "Pobieranie=", it records the text, checks the title and source, then clicks
        // Cancel once.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->objectName() != QLatin1String("TForm_GetFileFromHttp") || !top->isVisible())
                    continue;
                auto* progress = top->findChild<QLabel*>("Label_Progress");
                if (!stopped && progress->text().startsWith(QStringLiteral("Pobieranie="))) {
                    shownProgress = progress->text();
                    QCOMPARE(top->windowTitle(),
                             QStringLiteral("Pobieranie pliku Pobieranie:Schemat_JPK_WB(1)_v1-0.xsd"));
                    QCOMPARE(top->findChild<QLabel*>("Label_From")->text(),
                             server.url(QStringLiteral("/Schemat_JPK_WB(1)_v1-0.xsd")));
                    top->findChild<QPushButton*>("bb_Cancel")->click();
                    stopped = true;
                }
            }
        });
        poll.start();
        QString memo;
        // The download runs inside this call; the poll timer works during it because the dialog
        // runs the event loop.
        const bool loaded = loadSchemaDescriptions(
            w->windowUi(), memo, server.url(QStringLiteral("/Schemat_JPK_WB(1)_v1-0.xsd")), {folder.path(), QString()});
        poll.stop();
        QVERIFY(stopped);
        // Progress is "received/total": 64000 out of 200000, what the server sent before it
        // paused.
        QCOMPARE(shownProgress, QStringLiteral("Pobieranie=64000/200000"));
        QVERIFY(!loaded);
        // The first message reports the stopped download and the last one reports the missing
        // file.
        QVERIFY(w.presenter.texts().first().startsWith(QStringLiteral("Błąd pobierania z ")));
        QVERIFY(w.presenter.texts().last().startsWith(QStringLiteral("Brak pliku : ")));
        // The cancelled download leaves no file in the target folder.
        QVERIFY(QDir(folder.path()).isEmpty());
    }
};

// Generates main(), which creates the application object and runs each private slot of the class
// in declaration order.
QTEST_MAIN(TestWindowActions)
#include "tst_window_actions.moc"
