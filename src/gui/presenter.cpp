/*
 * Converts the program's "description|patterns" filters to Qt's form and its "\r" line breaks to
 * "\n", and implements the Presenter with QMessageBox and QFileDialog objects built on the stack
 * and run modally with exec. The base Presenter gets default openFileNames and chooseBankAccount:
 * one file through openFileName, and no account. DialogPresenter overrides both, with a multi-file
 * dialog and with askForAccount starting on preferredAccount.
 */
#include "presenter.h"

#include "bank_accounts_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace jpkwb::gui {

QString withLineBreaks(QString text) {
    // The pair is replaced first so that "\r\n" gives one "\n" and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString qtFileFilter(const QString& filter) {
    // "Opis|*.A;*.B|Opis 2|*.C" -> "Opis (*.A *.B);;Opis 2 (*.C)". A description that already ends
    // with its patterns in brackets is taken as it is ("Pliki (*.ccv)", not "Pliki (*.ccv) (*.ccv)");
    // one that ends with other brackets gets the real patterns behind, since Qt reads the last ones.
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Parts go in pairs; a last description with no patterns after it is dropped: "A|*.x|B" gives
    // "A (*.x)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Qt separates patterns with spaces: "*.A;*.B" becomes "(*.A *.B)".
        patterns.replace(u';', u' ');
        const QString description = parts[i].trimmed();
        const QString bracketed = QStringLiteral("(%1)").arg(patterns.trimmed());
        // "Pliki XML|*.XML" gives "Pliki XML (*.XML)"; "Pliki (*.ccv)|*.ccv" stays as it is, the
        // comparison ignoring letter case.
        if (description.endsWith(bracketed, Qt::CaseInsensitive))
            out << description;
        else
            out << QStringLiteral("%1 %2").arg(description, bracketed);
    }
    return out.join(QLatin1String(";;"));
}

void DialogPresenter::showMessage(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, withLineBreaks(text), QMessageBox::Ok, parent);
    box.exec();
}

bool DialogPresenter::askYesNo(QWidget* parent, const QString& title, const QString& text, DefaultAnswer byDefault) {
    QMessageBox box(QMessageBox::NoIcon, title, withLineBreaks(text), QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Tak"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nie"));
    // The default button is what Enter answers.
    box.setDefaultButton(byDefault == NoByDefault ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

QString DialogPresenter::openFileName(QWidget* parent, const FileRequest& request) {
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(qtFileFilter(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.startName.isEmpty())
        dialog.selectFile(request.startName);
    // Cancelling, or an empty selection, gives an empty string through value(0).
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString DialogPresenter::saveFileName(QWidget* parent, const FileRequest& request) {
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(qtFileFilter(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The program asks its own question where replacing a file matters.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.startName.isEmpty())
        dialog.selectFile(request.startName);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QStringList Presenter::openFileNames(QWidget* parent, const FileRequest& request) {
    const QString file = openFileName(parent, request);
    // The base class offers one file only; an empty name means cancelled and gives an empty list.
    return file.isEmpty() ? QStringList() : QStringList{file};
}

std::optional<int> Presenter::chooseBankAccount(QWidget*, const QList<BankAccount>&) {
    // The base class never offers accounts, so the caller sees a cancelled choice.
    return std::nullopt;
}

QStringList DialogPresenter::openFileNames(QWidget* parent, const FileRequest& request) {
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(qtFileFilter(request.filter));
    // Unlike openFileName, no default suffix or start name is set here.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

std::optional<int> DialogPresenter::chooseBankAccount(QWidget* parent, const QList<BankAccount>& accounts) {
    // Passes preferredAccount so the choice starts on the header's account when it is among those
    // offered.
    return askForAccount(parent, accounts, preferredAccount);
}

void DialogPresenter::beep() {
    QApplication::beep();
}

} // namespace jpkwb::gui
