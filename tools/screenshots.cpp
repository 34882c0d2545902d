// Takes the pictures of the user guide, driving the real window as a user would: from a fresh
// start the import of the bundled example is set up by hand on the configuration tabs, the file is
// imported, the rows reviewed, the sums checked, the JPK file generated and verified. Every tab,
// the row dialog and each message box along the way are saved as PNG files.
//
// Then a bank statement file (MT940) is imported and the content check finds a mistyped NIP; last,
// bank files of several accounts are imported at once, every account taken.
//
//   jpkwb-screenshots FOLDER IMPORT.txt [BANK.sta [ACCOUNTS.sta ...]]
#include "app/actions.h"
#include "app/workspace.h"
#include "bank_accounts_ui.h"
#include "command_line.h"
#include "connection_table_view.h"
#include "main_window.h"
#include "presenter.h"
#include "row_dialog.h"
#include "statement/statement_row.h"
#include "statement_view.h"
#include "window_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace jpkwb;
using namespace jpkwb::gui;

namespace {

// Shows each message box long enough to take its picture, and answers questions and file dialogs
// from what the walk-through has prepared.
class PicturePresenter : public Presenter {
public:
    explicit PicturePresenter(QString folder) : m_folder(std::move(folder)) {}

    void showMessage(QWidget* parent, const QString& title, const QString& text) override {
        picture(parent, title, text, QMessageBox::Ok);
    }
    bool askYesNo(QWidget* parent, const QString& title, const QString& text) override {
        picture(parent, title, text, QMessageBox::Yes | QMessageBox::No);
        return true;
    }
    QString openFileName(QWidget*, const FileRequest&) override { return nextFile; }
    QStringList openFileNames(QWidget*, const FileRequest&) override { return nextFiles; }
    // The question which account to take, pictured, answered with every account.
    std::optional<int> chooseBankAccount(QWidget* parent, const QList<BankAccount>& accounts) override {
        AccountChoiceDialog dialog(accounts, parent);
        dialog.show();
        QApplication::processEvents();
        dialog.grab().save(QDir(m_folder).filePath(QStringLiteral("18_wybor_rachunku.png")));
        return kAllAccounts;
    }
    QString saveFileName(QWidget*, const FileRequest&) override { return nextFile; }
    void beep() override {}

    QString nextFile;
    QStringList nextFiles;
    QString nextName; // the name of the next message's picture

private:
    void picture(QWidget* parent, const QString& title, const QString& text, QMessageBox::StandardButtons buttons) {
        std::printf("komunikat: %s\n", qPrintable(withLineBreaks(text).replace(u'\n', u' ')));
        if (nextName.isEmpty())
            return;
        QMessageBox box(QMessageBox::NoIcon, title, withLineBreaks(text), buttons, parent);
        box.show();
        QApplication::processEvents();
        box.grab().save(QDir(m_folder).filePath(nextName));
        nextName.clear();
    }
    QString m_folder;
};

void Settle() {
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

class Walk {
public:
    Walk(MainWindow& window, PicturePresenter& presenter, QString folder)
        : m_window(window), m_presenter(presenter), m_folder(std::move(folder)) {}

    template <typename T> T* find(const char* name) {
        T* found = m_window.findChild<T*>(QLatin1String(name));
        if (!found)
            std::fprintf(stderr, "no %s\n", name);
        return found;
    }
    void showPage(const char* name) {
        QTabWidget* pages = m_window.pageControl();
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->objectName() == QLatin1String(name))
                pages->setCurrentIndex(i);
        Settle();
    }
    void picture(const QString& name) {
        Settle();
        const QString path = QDir(m_folder).filePath(name);
        m_window.grab().save(path);
        std::printf("%s\n", qPrintable(path));
    }
    void choose(const char* combo, int item) {
        auto* box = find<QComboBox>(combo);
        box->setCurrentIndex(item);
        Q_EMIT box->activated(item);
    }
    void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    // Types into a cell of a connection table as a user does: the first character opens the cell.
    void typeCell(const char* table, int row, int column, const QString& text) {
        auto* view = find<ConnectionTableView>(table);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(row, column));
        QTest::sendKeyEvent(QTest::Click, view, Qt::Key_unknown, QString(text[0]), Qt::NoModifier);
        Settle();
        QWidget* editor = QApplication::focusWidget();
        for (QChar c : text.mid(1))
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
    }

    MainWindow& m_window;
    PicturePresenter& m_presenter;
    QString m_folder;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("jpkwb"));
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: jpkwb-screenshots FOLDER IMPORT.txt [BANK.sta]\n");
        return 2;
    }
    const QString folder = QFileInfo(args[1]).absoluteFilePath();
    QDir().mkpath(folder);
    QTemporaryDir programDir;

    Workspace workspace;
    PicturePresenter presenter(folder);
    MainWindow window(workspace, presenter, CommandLine{}, programDir.path());
    window.resize(1100, 720);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        std::fprintf(stderr, "the window did not become active\n");
    Walk walk(window, presenter, folder);
    walk.picture(QStringLiteral("01_start.png"));

    // 1. The import file's format: fields separated by ";", dates year first.
    walk.showPage("ts_Config");
    walk.choose("cb_separator", 2);
    walk.choose("cb_data", 1);
    walk.picture(QStringLiteral("02_format_pliku.png"));

    // 2. The header: the first line names the export, the header is one line after a descriptive one.
    walk.showPage("ts_Konfigurator");
    walk.find<QCheckBox>("chb_wyroznik")->click();
    walk.find<QRadioButton>("rb_nag_wiersz")->click();
    walk.find<QCheckBox>("chb_nag_OdDrugiegoWiersza")->click();
    walk.picture(QStringLiteral("03_import_naglowka.png"));

    // 3. The statement rows: a descriptive first line, six fields in the order of the columns, and
    //    the bank's own operations (a "-" as the counterparty) named by a default value.
    walk.showPage("ts_imp_WB");
    walk.find<QCheckBox>("chb_wb_OdDrugiegoWiersza")->click();
    for (int row = 1; row <= 6; ++row)
        walk.typeCell("tab_WB", row, 3, QString::number(row));
    walk.typeCell("tab_WB", 3, 4, QString::fromUtf8("Bank - opłaty i prowizje"));
    walk.typeCell("tab_WB", 3, 5, QStringLiteral("@IF(3|-|DEF)"));
    walk.picture(QStringLiteral("04_import_wyciagow.png"));

    // 4. The import.
    presenter.nextFile = QFileInfo(args[2]).absoluteFilePath();
    presenter.nextName = QStringLiteral("05_komunikat_importu.png");
    window.action(QStringLiteral("act_Importuj"))->trigger();
    walk.showPage("ts_Naglowek");
    walk.picture(QStringLiteral("06_naglowek.png"));

    // 5. The rows, one of them in the row dialog, and the sums.
    walk.showPage("ts_WB");
    window.grid()->setFocus();
    window.grid()->goToRow(3);
    walk.picture(QStringLiteral("07_wyciagi.png"));
    window.action(QStringLiteral("act_EditWB"))->trigger();
    Settle();
    window.rowDialog()->grab().save(QDir(folder).filePath(QStringLiteral("08_pozycja_wyciagu.png")));
    window.rowDialog()->hide();
    presenter.nextName = QStringLiteral("09_sumy.png");
    walk.find<QPushButton>("Button_PodatekNalezny")->click();
    walk.showPage("ts_Naglowek");
    presenter.nextName = QStringLiteral("10_saldo_koncowe.png");
    walk.find<QPushButton>("bt_Ustaw_SaldoKoncowe")->click();

    // 6. The JPK file, verified after it is written.
    walk.type(walk.find<QLineEdit>("fn_JPK"), QDir(programDir.path()).filePath(QStringLiteral("JPK_WB_2024_03.xml")));
    walk.find<QCheckBox>("chb_Weryfikuj")->click();
    walk.picture(QStringLiteral("11_przed_generowaniem.png"));
    presenter.nextName = QStringLiteral("12_weryfikacja.png");
    window.action(QStringLiteral("act_Generuj_JPK"))->trigger();

    // The remaining tabs as they stand now.
    walk.showPage("ts_Help");
    walk.find<QPushButton>("b_LoadXSD")->click();
    walk.picture(QStringLiteral("13_opis_pol.png"));
    // The template page, which a start with the "xml" switch shows.
    QTabWidget* pages = window.pageControl();
    for (int i = 0; i < pages->count(); ++i)
        if (pages->widget(i)->objectName() == QLatin1String("ts_XML"))
            pages->setTabVisible(i, true);
    walk.showPage("ts_XML");
    walk.picture(QStringLiteral("13a_szablon_xml.png"));
    if (args.size() < 4)
        return 0;

    // 7. A bank statement file in place of the rows, then the content check with a mistyped NIP.
    presenter.nextFile = QFileInfo(args[3]).absoluteFilePath();
    presenter.nextName = QStringLiteral("14_komunikat_wyciagu.png");
    window.action(QStringLiteral("act_ImportujWyciagBankowy"))->trigger();
    walk.showPage("ts_WB");
    walk.picture(QStringLiteral("15_wyciag_bankowy.png"));
    walk.showPage("ts_Naglowek");
    walk.type(walk.find<QLineEdit>("ed_NIP"), QStringLiteral("9542751369"));
    presenter.nextName = QStringLiteral("16_komunikat_kontroli.png");
    window.action(QStringLiteral("act_KontrolaZgodnosci"))->trigger();
    walk.picture(QStringLiteral("17_kontrola_zgodnosci.png"));
    if (args.size() < 5)
        return 0;

    // 8. Bank files of several accounts at once, only the operations of the header's period: the
    //    question which account, every account taken, the rows of one of them.
    for (const QString& file : args.mid(4))
        presenter.nextFiles << QFileInfo(file).absoluteFilePath();
    walk.showPage("ts_Naglowek");
    walk.type(walk.find<QLineEdit>("ed_NIP"), QStringLiteral("9542751368"));
    workspace.header().setDate(HeaderItem::PeriodFrom, EncodeDate(2024, 6, 1));
    workspace.header().setDate(HeaderItem::PeriodTo, EncodeDate(2024, 6, 30));
    walk.find<QCheckBox>("chb_TylkoOkres")->click();
    walk.picture(QStringLiteral("06a_tylko_okres.png"));
    window.action(QStringLiteral("act_ImportujWyciagBankowy"))->trigger();
    walk.showPage("ts_WB");
    walk.find<QComboBox>("cb_Rachunek")->setCurrentIndex(1);
    walk.picture(QStringLiteral("19_rachunki.png"));
    return 0;
}
