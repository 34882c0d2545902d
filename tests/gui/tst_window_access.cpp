// The window as a keyboard user and a screen reader meet it: every input takes a change from the
// keyboard and from the accessible interface alike (what the window shows is what it uses), radio
// buttons are announced as such, every input has a name, hidden tabs are not offered, the grid's
// context menu opens from the keyboard, and Qt's own dialogs speak Polish.
#include "gui_support.h"
#include "inputs.h"
#include "money_support.h"
#include "row_dialog.h"
#include "statement/statement_row.h"
#include "statement_view.h"
#include "translations.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTranslator>

using namespace jpkwb;
using namespace jpkwb::gui;
using jpktest::TestWindow;

namespace {

// How the test puts a value into an input: as a user at the keyboard, or as an assistive tool
// (dictation, a screen reader) through the accessible interface.
enum class Way { Keyboard, Accessible };

// By the accessible way, the whole current text, from 0 to its length, is replaced in one call. By
// the keyboard, the input is focused, its text selected and deleted, and each character sent as
// text with Key_unknown, so letters such as Polish ones arrive without a key code. Return then
// ends the entry. A failed QVERIFY here only leaves the helper.
void EnterText(QLineEdit* edit, const QString& text, Way way) {
    if (way == Way::Accessible) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
        QVERIFY(iface && iface->editableTextInterface());
        iface->editableTextInterface()->replaceText(0, edit->text().size(), text);
        return;
    }
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The accessible way first requires that the toggle action be offered, then runs it. The keyboard
// way presses Space on the focused button, as a user would.
void Toggle(QAbstractButton* button, Way way) {
    if (way == Way::Accessible) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
        QVERIFY(iface && iface->actionInterface());
        QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        return;
    }
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
}

// If the widget has no accessible interface, this returns an empty name, which fails the name
// check below.
QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Only children with the PageTab role are counted, so the tab bar's scroll buttons are left out.
// The bar's interface is used without a null check.
QStringList TabNames(QTabBar* bar) {
    QStringList names;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* child = iface->child(i); child->role() == QAccessible::PageTab)
            names << child->text(QAccessible::Name);
    return names;
}

// Builds a row dated day `day` of March 2024, with a fixed counterparty, the given description and
// the amount passed through Zl.
StatementRow Row(int day, double amount, const QString& description) {
    StatementRow row;
    row.setDate(kOperationDateColumn, EncodeDate(2024, 3, day));
    row.setText(kCounterpartyColumn, QStringLiteral("Firma"));
    row.setText(kDescriptionColumn, description);
    row.setAmount(kAmountColumn, Zl(amount));
    return row;
}

} // namespace

// Declaring Way as a metatype lets it serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Way)

class TestWindowAccess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each data row runs the test once, so the keyboard and the accessible interface go through
    // the same checks.
    void inputsAndRulesTakeTheValueWhateverSetIt_data() {
        QTest::addColumn<Way>("way");
        QTest::newRow("keyboard") << Way::Keyboard;
        QTest::newRow("accessible interface") << Way::Accessible;
    }
    void inputsAndRulesTakeTheValueWhateverSetIt() {
        QFETCH(Way, way);
        TestWindow w;
        w->show();
        w->activateWindow();
        // Key events only reach the focused input once the window is active. Without this wait,
        // the keyboard rows could type into nothing.
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        Workspace& ws = w.workspace;
        QTemporaryDir dir;

        // Texts, dates and amounts: the workspace holds each at once.
        const QString fileName = dir.filePath(QStringLiteral("JPK WB marzec.xml"));
        EnterText(w.find<QLineEdit>("ed_NIP"), QStringLiteral("9542751368"), way);
        EnterText(w.find<QLineEdit>("ed_PelnaNazwa"), QString::fromUtf8("Zakład Łódź"), way);
        // An unpadded date is accepted. After the entry ends, the input shows it padded as
        // 01.03.2024.
        EnterText(w.find<QLineEdit>("ed_DataOd"), QStringLiteral("1.3.2024"), way);
        EnterText(w.find<QLineEdit>("ed_DataDo"), QStringLiteral("31.03.2024"), way);
        // A decimal comma is accepted, so "1000,5" is held as 1000.5. The input then shows it
        // grouped with two decimals, as "1 000,50".
        EnterText(w.find<QLineEdit>("ed_SaldoPoczatkowe"), QStringLiteral("1000,5"), way);
        EnterText(w.find<QLineEdit>("edx_Nag_Start"), QStringLiteral("[Poczatek]"), way);
        // The name contains spaces. The file name rule replaces them with underscores, giving
        // JPK_WB_marzec.xml, and reports this with one presenter message.
        EnterText(w.find<QLineEdit>("fn_JPK"), fileName, way);
        w.find<QLineEdit>("ed_NIP")->setFocus(); // the user goes on elsewhere
        QCOMPARE(ws.header().text(HeaderItem::Nip), QStringLiteral("9542751368"));
        QCOMPARE(ws.header().text(HeaderItem::FullName), QString::fromUtf8("Zakład Łódź"));
        QCOMPARE(ws.header().date(HeaderItem::PeriodFrom), EncodeDate(2024, 3, 1));
        QCOMPARE(ws.header().date(HeaderItem::PeriodTo), EncodeDate(2024, 3, 31));
        QCOMPARE(ws.header().amount(HeaderItem::OpeningBalance), Zl(1000.5));
        QCOMPARE(ws.settings().text(Setting::HeaderStartMarker), QStringLiteral("[Poczatek]"));
        // The end of the entry shows the date and the amount in their forms and applies the file
        // name rule, which tells its correction.
        const QString corrected = dir.filePath(QStringLiteral("JPK_WB_marzec.xml"));
        // The reformatting and the name correction happen once the entry ends and events are
        // processed, so they are polled rather than compared at once.
        QTRY_COMPARE(w.find<QLineEdit>("ed_DataOd")->text(), QStringLiteral("01.03.2024"));
        QTRY_COMPARE(w.find<QLineEdit>("ed_SaldoPoczatkowe")->text(), QStringLiteral("1 000,50"));
        QTRY_COMPARE(ws.settings().text(Setting::JpkFileName), corrected);
        QCOMPARE(w.find<QLineEdit>("fn_JPK")->text(), corrected);
        // Exactly one message so far: the file name correction. The other inputs produce none.
        QCOMPARE(w.presenter.texts().size(), 1);
        QVERIFY(w.presenter.texts().first().startsWith(QStringLiteral("Skorygowano nazwę pliku")));

        // Check boxes and radio buttons run their rules.
        Toggle(w.find<QCheckBox>("chb_Imp_Application"), way);
        QVERIFY(ws.settings().isChecked(Setting::ImportThroughApp));
        QVERIFY(!w->action("act_Importuj")->isEnabled());
        QVERIFY(w->action("act_ImportujZAplikacji")->isVisible());
        // Selecting the one-line header clears the column option in both the settings and the
        // widgets. It also enables the second-row option and disables the end-marker input.
        Toggle(w.find<QRadioButton>("rb_nag_wiersz"), way);
        QVERIFY(ws.settings().isChecked(Setting::HeaderInOneLine));
        QVERIFY(!ws.settings().isChecked(Setting::HeaderInColumn));
        QVERIFY(!w.find<QRadioButton>("rb_nag_kolumny")->isChecked());
        QVERIFY(w.find<QCheckBox>("chb_nag_OdDrugiegoWiersza")->isEnabled());
        QVERIFY(!w.find<QLineEdit>("edx_Nag_Koniec")->isEnabled());
        // Choosing the selected radio button again keeps it.
        Toggle(w.find<QRadioButton>("rb_nag_wiersz"), way);
        QVERIFY(w.find<QRadioButton>("rb_nag_wiersz")->isChecked());
        QVERIFY(ws.settings().isChecked(Setting::HeaderInOneLine));
        // A header not from the common file hides the client application and unticks it.
        Toggle(w.find<QRadioButton>("rb_nag_OsobnyPlik"), way);
        QVERIFY(!w.find<QCheckBox>("chb_Imp_Application")->isChecked());
        QVERIFY(!ws.settings().isChecked(Setting::ImportThroughApp));
        // With the header taken from a separate file, the header import action becomes available.
        QVERIFY(w->action("Act_ImportNaglowek")->isEnabled());
        Toggle(w.find<QCheckBox>("chb_Weryfikuj"), way);
        QVERIFY(ws.settings().isChecked(Setting::VerifyAfterGenerate));

        // "Generuj JPK" writes what the inputs show, under the name they show.
        ws.statementRows().replaceRows({Row(5, 100, QStringLiteral("Wpłata"))});
        w->action("act_Generuj_JPK")->trigger();
        QFile written(corrected);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(written.readAll());
        QVERIFY(xml.contains(QStringLiteral(">9542751368</")));
        QVERIFY(xml.contains(QString::fromUtf8(">Zakład Łódź")));
        // The XML holds the date in ISO form and the amount with a dot and two decimals, whatever
        // form the inputs showed.
        QVERIFY(xml.contains(QStringLiteral("<DataOd>2024-03-01</DataOd>")));
        QVERIFY(xml.contains(QStringLiteral("<SaldoPoczatkowe>1000.50</SaldoPoczatkowe>")));
    }

    void everyBoundInputTakesItsValueThroughTheAccessibleInterface() {
        TestWindow w;
        Workspace& ws = w.workspace;
        int texts = 0;
        int checks = 0;
        // Walks every setting by index from 0 to kSettingCount - 1. Settings without an input, or
        // with a disabled one, are skipped.
        for (int i = 0; i < kSettingCount; ++i) {
            const Setting setting = static_cast<Setting>(i);
            QWidget* input = w->input(setting);
            if (!input || !input->isEnabled())
                continue;
            const QString key = settingInfo(setting).key;
            if (auto* edit = qobject_cast<QLineEdit*>(input)) {
                // The file name setting gets a name its rule leaves unchanged, so the stored value
                // equals the one entered. Every other text includes its key, so a value stored
                // under the wrong setting shows up.
                const QString value = setting == Setting::JpkFileName ? QStringLiteral("/tmp/JPK_WB_test.xml")
                                                                      : QStringLiteral("wartość ") + key;
                EnterText(edit, value, Way::Accessible);
                QVERIFY2(ws.settings().text(setting) == value, qPrintable(key));
                ++texts;
            } else if (auto* button = qobject_cast<QAbstractButton*>(input)) {
                const bool before = button->isChecked();
                Toggle(button, Way::Accessible);
                // A radio button that was selected stays so; anything else changes.
                if (!qobject_cast<QRadioButton*>(button) || !before)
                    QVERIFY2(button->isChecked() != before, qPrintable(key));
                QVERIFY2(ws.settings().isChecked(setting) == button->isChecked(), qPrintable(key));
                ++checks;
            } else if (auto* combo = qobject_cast<QComboBox*>(input)) {
                // A combo box has no accessible way to take a value: the keyboard's is the other.
                combo->setFocus();
                const int before = combo->currentIndex();
                // Down moves to the next item. The check therefore needs the current item not to
                // be the last one.
                QTest::keyClick(combo, Qt::Key_Down);
                QVERIFY2(combo->currentIndex() != before, qPrintable(key));
                QVERIFY2(ws.settings().itemIndex(setting) == combo->currentIndex(), qPrintable(key));
            }
        }
        // Only text header items with a line edit are filled, each with "T" plus the first letter
        // of its element name.
        for (const HeaderItemInfo& info : headerItems()) {
            auto* edit = qobject_cast<QLineEdit*>(w->input(info.item));
            if (!edit || info.kind != HeaderKind::Text)
                continue;
            EnterText(edit, QStringLiteral("T") + QLatin1String(info.element).left(1), Way::Accessible);
            QVERIFY2(ws.header().text(info.item) == QStringLiteral("T") + QLatin1String(info.element).left(1),
                     info.element);
            ++texts;
        }
        // The inputs were found: the settings' texts and checks and the header's texts.
        QVERIFY(texts >= 20);
        QVERIFY(checks >= 10);
    }

    void radioButtonsAreAChoiceAndEveryInputHasAName() {
        TestWindow w;
        w->show();
        const QList<QRadioButton*> radios = w->findChildren<QRadioButton*>();
        // Each radio button must be announced with the RadioButton role and belong to an exclusive
        // group, so that choosing one clears the others.
        QVERIFY(radios.size() >= 9);
        for (QRadioButton* radio : radios) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(radio);
            QVERIFY2(iface->role() == QAccessible::RadioButton, qPrintable(radio->objectName()));
            QVERIFY2(radio->group() && radio->group()->exclusive(), qPrintable(radio->objectName()));
        }
        QList<QWidget*> inputs;
        // Collects the inputs of the main window and of the row dialog: edits, combo boxes, check
        // boxes, radio buttons and item views other than header views. Widgets whose parent is a
        // combo box are part of that combo box, so only the combo box itself is checked.
        for (QWidget* top : {static_cast<QWidget*>(w.window.get()), static_cast<QWidget*>(w->rowDialog())})
            for (QWidget* widget : top->findChildren<QWidget*>())
                if ((qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
                     qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QCheckBox*>(widget) ||
                     qobject_cast<QRadioButton*>(widget) ||
                     (qobject_cast<QAbstractItemView*>(widget) && !qobject_cast<QHeaderView*>(widget))) &&
                    !qobject_cast<QComboBox*>(widget->parentWidget()))
                    inputs << widget;
        // At least 50 inputs must be found, so that the name check below cannot pass on an empty
        // list.
        QVERIFY(inputs.size() >= 50);
        for (QWidget* input : inputs)
            QVERIFY2(!AccessibleName(input).isEmpty(), qPrintable(input->objectName()));
        // A labelled input is named by its label.
        QCOMPARE(AccessibleName(w.find<QWidget>("fn_Imp_Aplikacja")), QStringLiteral("Aplikacja klienta:"));
        QCOMPARE(AccessibleName(w.find<QWidget>("fn_Imp_PlikWymiany")), QStringLiteral("Plik wymiany danych:"));
        QCOMPARE(AccessibleName(w.find<QWidget>("fn_JPK")), QStringLiteral("Nazwa wynikowa dla pliku JPK (XML)"));
        QCOMPARE(AccessibleName(w.find<QWidget>("SG_NAG")), QStringLiteral("Tabela połączenia Nagłówka"));

        // A hidden tab is not offered; shown, it is.
        QTabBar* bar = w->pageControl()->tabBar();
        // By default the tab bar offers six tabs and leaves out ts_XML.
        QVERIFY(!TabNames(bar).contains(QStringLiteral("ts_XML")));
        QCOMPARE(TabNames(bar).size(), 6);
        // A second window started with the -xml argument shows the tab, and the accessible
        // interface offers it.
        TestWindow xml({"-xml"});
        QVERIFY(TabNames(xml->pageControl()->tabBar()).contains(QStringLiteral("ts_XML")));
    }

    void theGridsContextMenuOpensFromTheKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // A key of 0 stands for opening the menu with the right mouse button rather than a key.
        QTest::newRow("Menu") << int(Qt::Key_Menu) << Qt::KeyboardModifiers(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("right mouse button") << 0 << Qt::KeyboardModifiers(Qt::NoModifier);
    }
    void theGridsContextMenuOpensFromTheKeyboard() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        TestWindow w;
        // The amounts 10 and -4.5 sum to 5.50, the value the menu's first entry reports for the
        // amount column.
        w.workspace.statementRows().replaceRows({Row(1, 10, QStringLiteral("A")), Row(2, -4.5, QStringLiteral("B"))});
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        w->showPage(Page::Rows);
        StatementView* grid = w->grid();
        grid->setFocus();
        // The current cell is row 1 of the amount column. The keyboard opens the menu for this
        // cell.
        grid->setCurrentIndex(grid->model()->index(1, kAmountColumn));
        auto* menu = w.find<QMenu>("PopupMenu_KOL");
        if (key == 0) {
            // The mouse opens it on the cell under it, which becomes current; no entry is active.
            grid->setCurrentIndex(grid->model()->index(0, kCounterpartyColumn));
            const QPoint at = grid->visualRect(grid->model()->index(1, kAmountColumn)).center();
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
            QApplication::sendEvent(grid->viewport(), &click);
            QTRY_VERIFY(menu->isVisible());
            QCOMPARE(grid->currentIndex(), grid->model()->index(1, kAmountColumn));
            menu->setActiveAction(menu->actions().first());
        } else {
            QTest::keyClick(grid, Qt::Key(key), modifiers);
        }
        QTRY_VERIFY(menu->isVisible());
        // A screen reader meets it as a menu whose entry is active.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
        QCOMPARE(iface->role(), QAccessible::PopupMenu);
        QStringList entries;
        // Separators are skipped, so only the three entries are compared, in their menu order.
        for (int i = 0; i < iface->childCount(); ++i)
            if (iface->child(i)->role() != QAccessible::Separator)
                entries << iface->child(i)->text(QAccessible::Name);
        QCOMPARE(entries, (QStringList{QStringLiteral("Suma wg kolumny."), QStringLiteral("Dodaj wiersz"),
                                       QString::fromUtf8("Usuń wiersz")}));
        // Opening from the keyboard makes the sum action the active entry.
        QCOMPARE(menu->activeAction(), w->action("act_SumaWgPola"));
        // Enter runs it on the current cell.
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(w.presenter.texts().last(),
                 QString::fromUtf8("Suma wg pola [Kwota operacji] = 5,50\rNazwaXML: <KwotaOperacji/>"));
    }

    void qtDialogsSpeakPolishUnderAnyLocale() {
        // Whatever the machine's locale says, the window's Qt texts are Polish.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QTranslator translator;
        QVERIFY2(installQtTranslations(translator), "Qt's Polish translation (qt6-translations-l10n) is not installed");
        // The scope guard removes the translator when the test leaves, including after a failed
        // check, so other tests see no leftover translation.
        const auto removed = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
        QFileDialog dialog(nullptr, QStringLiteral("Wskaż plik"));
        // A non-native dialog is built from Qt widgets, so its buttons and labels can be found and
        // read.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.show();
        QStringList texts;
        // Mnemonic ampersands are removed before the texts are compared.
        for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
            texts << button->text().remove(u'&');
        for (QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text().remove(u'&');
        QVERIFY2(texts.contains(QString::fromUtf8("Otwórz")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("Anuluj")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("Nazwa pliku:")), qPrintable(texts.join(u'|')));
        // None of the English texts may remain. The message names the one found.
        for (const char* english : {"Open", "Cancel", "File name:", "Look in:", "Files of type:"})
            QVERIFY2(!texts.contains(QLatin1String(english)), english);
        // The context menu of an input too, and the date picker's months.
        QLineEdit edit;
        QStringList entries;
        // The caller owns the standard context menu, so the unique_ptr deletes it.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        for (QAction* action : menu->actions())
            entries << action->text().remove(u'&').section(u'\t', 0, 0);
        QVERIFY2(entries.contains(QStringLiteral("Wklej")), qPrintable(entries.join(u'|')));
        // Once the translations are installed, the default locale is Polish. This is what makes
        // the date picker use Polish month names.
        QCOMPARE(QLocale().language(), QLocale::Polish);
    }
};

QTEST_MAIN(TestWindowAccess)
#include "tst_window_access.moc"
