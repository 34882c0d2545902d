// Takes the pictures of the user guide, driving the real window as a user would and as the guide
// says, step by step: from a clean start (no settings file, the window at its first-start size)
// the import of the bundled example is set up by hand on the configuration tabs, the file is
// imported (once stopped half-way, once whole), the rows reviewed, the sums checked, the JPK file
// generated and verified. Every tab, the row dialog and each message box along the way are saved
// as PNG files. It ends with status 1 when the import read no rows.
//
// The report of the written file follows: its source dialog, two of its pages and the print preview.
// Then a bank statement file (MT940) is imported and the content check finds a mistyped NIP; last,
// bank files of several accounts are imported at once for a period, every account taken. At the
// end the column wizard reads a bank export of a layout no settings know.
//
//   xvfb-run -a -s "-screen 0 1280x900x24" jpkwb-screenshots FOLDER IMPORT.txt [BANK.sta [ACCOUNTS.sta ...]]
#include "app/actions.h"
#include "app/workspace.h"
#include "bank_accounts_ui.h"
#include "common/encoding.h"
#include "command_line.h"
#include "connection_table_view.h"
#include "csv_wizard_dialog.h"
#include "main_window.h"
#include "messages_panel.h"
#include "page_tabs.h"
#include "presenter.h"
#include "report_actions.h"
#include "report_printing.h"
#include "row_dialog.h"
#include "statement/statement_row.h"
#include "statement_view.h"
#include "translations.h"
#include "window_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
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
    bool askYesNo(QWidget* parent, const QString& title, const QString& text, DefaultAnswer) override {
        picture(parent, title, text, QMessageBox::Yes | QMessageBox::No);
        return true;
    }
    QString openFileName(QWidget*, const FileRequest&) override { return nextFile; }
    QStringList openFileNames(QWidget*, const FileRequest&) override { return nextFiles; }
    QString saveFileName(QWidget*, const FileRequest&) override { return nextFile; }
    // The question which account to take, pictured, answered with every account.
    std::optional<int> chooseBankAccount(QWidget* parent, const QList<BankAccount>& accounts) override {
        AccountChoiceDialog dialog(accounts, parent);
        dialog.show();
        QApplication::processEvents();
        dialog.grab().save(QDir(m_folder).filePath(QStringLiteral("23_wybor_rachunku.png")));
        return kAllAccounts;
    }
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
    void showPage(Page page) {
        m_window.showPage(page);
        Settle();
    }
    void picture(const QString& name) {
        Settle();
        const QString path = QDir(m_folder).filePath(name);
        m_window.grab().save(path);
        std::printf("%s\n", qPrintable(path));
    }
    // Chooses a combo box's item by its text, with the keyboard as a user does.
    void choose(const char* combo, const char* item) {
        auto* box = find<QComboBox>(combo);
        box->setFocus();
        const int target = box->findText(QString::fromUtf8(item));
        while (box->currentIndex() < target)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > target)
            QTest::keyClick(box, Qt::Key_Up);
    }
    // Ticks a check box or chooses a radio button with the space bar.
    void tick(const char* name) {
        auto* button = find<QAbstractButton>(name);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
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

// The report of the written file: the dialog that chooses its source, its first and its last page
// (rendered by poppler's pdftoppm) and the print preview.
void ReportPictures(MainWindow& window, const QString& folder, const QString& jpkFile, const QString& workDir) {
    auto* reports = window.findChild<ReportActions*>();
    const ReportChoice choice{false, jpkFile, true};
    {
        ReportSourceDialog dialog(&window, window.windowUi().presenter(), QStringLiteral("Raport PDF"),
                                  QString::fromUtf8("Zapisz PDF…"), choice);
        dialog.show();
        Settle();
        dialog.grab().save(QDir(folder).filePath(QStringLiteral("18_raport_zrodlo.png")));
    }
    const QString pdf = QDir(workDir).filePath(QStringLiteral("raport.pdf"));
    reports->savePdf(choice, pdf);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    const QString pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                              .match(QString::fromUtf8(info.readAllStandardOutput()))
                              .captured(1);
    const std::pair<QString, const char*> shots[] = {{QStringLiteral("1"), "19_raport_strona_1"},
                                                     {pages, "20_raport_operacje"}};
    for (const auto& [page, name] : shots)
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), page, QStringLiteral("-l"),
                           page, QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                           QDir(folder).filePath(QLatin1String(name))});
    if (ReportPreviewDialog* preview = reports->openPreview(choice)) {
        preview->resize(760, 820);
        if (!QTest::qWaitForWindowExposed(preview))
            std::fprintf(stderr, "the print preview did not show\n");
        Settle();
        preview->grab().save(QDir(folder).filePath(QStringLiteral("21_podglad_wydruku.png")));
        preview->close();
    }
}

} // namespace

// A copy of the import file with its statement rows many times over: an import long enough to show
// its progress.
QString LongImport(const QString& importFile, const QString& folder) {
    QFile in(importFile);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray text = in.readAll();
    const qsizetype start = text.indexOf("[Wyciagi_Start]");
    const qsizetype end = text.indexOf("[Wyciagi_Koniec]");
    const qsizetype firstRow = start < 0 ? -1 : text.indexOf('\n', text.indexOf('\n', start) + 1) + 1;
    if (start < 0 || end < firstRow || firstRow <= 0)
        return QString();
    const QString path = QDir(folder).filePath(QStringLiteral("dlugi_import.txt"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    out.write(text.left(firstRow));
    for (int i = 0; i < 20000; ++i)
        out.write(text.mid(firstRow, end - firstRow));
    out.write(text.mid(end));
    return path;
}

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
    QTemporaryDir programDir; // a clean start: no settings file
    QTranslator qtTexts;
    installQtTranslations(qtTexts);
    installOwnTranslations();

    Workspace workspace;
    PicturePresenter presenter(folder);
    MainWindow window(workspace, presenter, CommandLine{}, programDir.path());
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        std::fprintf(stderr, "the window did not become active\n");
    std::printf("okno: %dx%d\n", window.width(), window.height());

    Walk walk(window, presenter, folder);
    walk.picture(QStringLiteral("01_start.png"));

    // 1. The import file's format: fields separated by ";", dates year first.
    walk.showPage(Page::ImportFile);
    walk.choose("cb_separator", "; - semicolon");
    walk.choose("cb_data", "RRRR-MM-DD");
    walk.picture(QStringLiteral("02_format_pliku.png"));

    // 2. The header: the first line names the export, the header is one line after a descriptive one.
    walk.showPage(Page::HeaderImport);
    walk.tick("chb_wyroznik");
    walk.tick("rb_nag_wiersz");
    walk.tick("chb_nag_OdDrugiegoWiersza");
    walk.picture(QStringLiteral("03_import_naglowka.png"));

    // 3. The statement rows: a descriptive first line, six fields in the order of the columns, and
    //    the bank's own operations (a "-" as the counterparty) named by a default value.
    walk.showPage(Page::RowsImport);
    walk.tick("chb_wb_OdDrugiegoWiersza");
    for (int row = 1; row <= 6; ++row)
        walk.typeCell("tab_WB", row, 3, QString::number(row));
    walk.typeCell("tab_WB", 3, 4, QString::fromUtf8("Bank - opłaty i prowizje"));
    walk.typeCell("tab_WB", 3, 5, QStringLiteral("@IF(3|-|DEF)"));
    walk.picture(QStringLiteral("04_import_wyciagow.png"));

    // 4. The import: a long one shows its progress in the status bar and stops at "Przerwij", then
    //    the example whole.
    walk.showPage(Page::Rows);
    const QString longImport = LongImport(QFileInfo(args[2]).absoluteFilePath(), programDir.path());
    if (!longImport.isEmpty()) {
        QObject watcher;
        bool taken = false;
        QObject::connect(&window.windowUi(), &WindowUi::workStarted, &watcher, [&] {
            QTimer::singleShot(300, &watcher, [&] {
                if (taken)
                    return;
                taken = true;
                walk.picture(QStringLiteral("05_postep_importu.png"));
                QTest::mouseClick(walk.find<QAbstractButton>("bt_Przerwij"), Qt::LeftButton);
            });
        });
        presenter.nextFile = longImport;
        window.action(QStringLiteral("act_Importuj"))->trigger();
        std::printf("pasek stanu: %s\n", qPrintable(walk.find<QLabel>("StatusBar")->text()));
    }
    presenter.nextFile = QFileInfo(args[2]).absoluteFilePath();
    presenter.nextName = QStringLiteral("05_komunikat_importu.png");
    window.action(QStringLiteral("act_Importuj"))->trigger();
    std::printf("pasek stanu: %s\n", qPrintable(walk.find<QLabel>("StatusBar")->text()));
    const int imported = workspace.statementRows().rowCount();
    walk.showPage(Page::Header);
    walk.picture(QStringLiteral("06_naglowek.png"));

    // 5. The rows, one of them in the row dialog, and the sums.
    walk.showPage(Page::Rows);
    window.grid()->setFocus();
    window.grid()->goToRow(3);
    walk.picture(QStringLiteral("07_wyciagi.png"));
    window.action(QStringLiteral("act_EditWB"))->trigger();
    Settle();
    window.rowDialog()->grab().save(QDir(folder).filePath(QStringLiteral("08_pozycja_wyciagu.png")));
    window.rowDialog()->hide();
    presenter.nextName = QStringLiteral("09_sumy.png");
    walk.find<QPushButton>("Button_PodatekNalezny")->click();
    walk.showPage(Page::Header);
    walk.find<QPushButton>("bt_Ustaw_SaldoKoncowe")->click();

    // 6. The JPK file, verified after it is written.
    walk.type(walk.find<QLineEdit>("fn_JPK"), QDir(programDir.path()).filePath(QStringLiteral("JPK_WB_2024_03.xml")));
    walk.tick("chb_Weryfikuj");
    walk.picture(QStringLiteral("11_przed_generowaniem.png"));
    presenter.nextName = QStringLiteral("12_weryfikacja.png");
    window.action(QStringLiteral("act_Generuj_JPK"))->trigger();

    // The remaining tabs as they stand now.
    walk.showPage(Page::Schema);
    walk.find<QPushButton>("b_LoadXSD")->click();
    walk.picture(QStringLiteral("13_opis_pol.png"));
    // The template page, which a start with the "xml" switch shows.
    walk.showPage(Page::Template);
    walk.picture(QStringLiteral("13a_szablon_xml.png"));
    ReportPictures(window, folder, QDir(programDir.path()).filePath(QStringLiteral("JPK_WB_2024_03.xml")),
                   programDir.path());
    if (args.size() >= 4) {
        // 7. A bank statement file in place of the rows, then the content check with a mistyped NIP.
        // The bank import takes its files from a dialog of several files.
        presenter.nextFiles = {QFileInfo(args[3]).absoluteFilePath()};
        window.action(QStringLiteral("act_ImportujWyciagBankowy"))->trigger();
        presenter.nextFiles.clear();
        walk.showPage(Page::Rows);
        walk.picture(QStringLiteral("15_wyciag_bankowy.png"));
        walk.showPage(Page::Header);
        walk.type(walk.find<QLineEdit>("ed_NIP"), QStringLiteral("9542751369"));
        window.action(QStringLiteral("act_KontrolaZgodnosci"))->trigger();
        walk.picture(QStringLiteral("17_kontrola_zgodnosci.png"));
    }
    if (args.size() >= 5) {
        // 8. Bank files of several accounts at once, only the operations of the header's period: the
        //    question which account, every account taken, the rows of one of them.
        for (const QString& file : args.mid(4))
            presenter.nextFiles << QFileInfo(file).absoluteFilePath();
        walk.showPage(Page::Header);
        walk.type(walk.find<QLineEdit>("ed_NIP"), QStringLiteral("9542751368"));
        workspace.header().setDate(HeaderItem::PeriodFrom, EncodeDate(2024, 6, 1));
        workspace.header().setDate(HeaderItem::PeriodTo, EncodeDate(2024, 6, 30));
        walk.tick("chb_TylkoOkres");
        walk.picture(QStringLiteral("22_tylko_okres.png"));
        window.action(QStringLiteral("act_ImportujWyciagBankowy"))->trigger();
        walk.showPage(Page::Rows);
        walk.find<QComboBox>("cb_Rachunek")->setCurrentIndex(1);
        walk.picture(QStringLiteral("24_rachunki.png"));
        // The notes of the runs so far in the messages panel under the tabs.
        window.messagesPanel()->show();
        walk.picture(QStringLiteral("28_komunikaty.png"));
    }
    // 9. The column wizard on a bank export of a layout no settings know: the proposal, one column's
    //    role corrected, the rows imported with the settings it made.
    {
        const QString csv = QDir(programDir.path()).filePath(QStringLiteral("zestawienie_operacji.csv"));
        QFile file(csv);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(EncodeWindows1250(QString::fromUtf8(
                "Zestawienie operacji rachunku 61 1090 1014 0000 0712 1981 2874;;;;;;\r\n"
                "Data;Strona;Opis;Uznania;Obciążenia;Saldo;Kategoria\r\n"
                "01.07.2024;Hurtownia Żółw s.c.;Zapłata za FV 7/2024;1 250,00;;6 250,00;Sprzedaż\r\n"
                "02.07.2024;Zakład Energetyczny S.A.;Energia 06/2024;;412,37;5 837,63;Media\r\n"
                "03.07.2024;Biuro Rachunkowe Kowalska;\"Usługi księgowe; lipiec\";;615,00;5 222,63;Usługi\r\n"
                "05.07.2024;Jan Nowak;Zwrot zaliczki;300,00;;5 522,63;Inne\r\n"
                "Razem;;;1 550,00;1 027,37;;\r\n")));
            file.close();
            presenter.nextFile = csv;
            window.action(QStringLiteral("act_KreatorCsv"))->trigger();
            if (auto* dialog = window.findChild<CsvWizardDialog*>()) {
                Settle();
                dialog->grab().save(QDir(folder).filePath(QStringLiteral("25_kreator_csv.png")));
                auto* columns = dialog->findChild<QTableView*>(QStringLiteral("tv_Kolumny"));
                auto* role = dialog->findChild<QComboBox*>(QStringLiteral("cb_Rola"));
                columns->setCurrentIndex(columns->model()->index(1, 0));
                const int counterparty = role->findText(QStringLiteral("Kontrahent"));
                role->setCurrentIndex(counterparty);
                Q_EMIT role->activated(counterparty);
                role->setFocus();
                Settle();
                dialog->grab().save(QDir(folder).filePath(QStringLiteral("26_kreator_csv_rola.png")));
                dialog->accept();
                walk.showPage(Page::Rows);
                walk.picture(QStringLiteral("27_kreator_wiersze.png"));
                std::printf("kreator: wczytano pozycji: %d\n", workspace.statementRows().rowCount());
            } else {
                std::fprintf(stderr, "no wizard window\n");
            }
        }
    }
    std::printf("wczytano pozycji: %d\n", imported);
    return imported > 0 ? 0 : 1;
}
