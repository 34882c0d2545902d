#pragma once
// How the window shows its message boxes and file dialogs. The window asks a Presenter, so that
// tests can answer the boxes and dialogs themselves; DialogPresenter shows the real ones: message
// boxes with the program's title, no icon and an OK button, questions with Yes and No.
#include "import/bank_accounts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace jpkwb::gui {

// A file dialog's request: its title, its filter in the "description|patterns|…" form, the
// extension added to a name typed without one, and the name it starts with.
struct FileRequest {
    QString title;
    QString filter;
    QString defaultSuffix;
    QString startName;
};

class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void showMessage(QWidget* parent, const QString& title, const QString& text) = 0;
    // Which answer Enter gives: No where Yes writes or imports data that may be wrong.
    enum DefaultAnswer { YesByDefault, NoByDefault };
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& text, DefaultAnswer byDefault) = 0;
    // The chosen file, or empty when the user cancelled. An open dialog accepts only a file that
    // exists.
    virtual QString openFileName(QWidget* parent, const FileRequest& request) = 0;
    // The chosen files, in the dialog's order; empty when the user cancelled. By default one file.
    virtual QStringList openFileNames(QWidget* parent, const FileRequest& request);
    // Which of the accounts of bank files to take: its index, kAllAccounts, or nothing when the
    // user cancelled. By default nothing.
    virtual std::optional<int> chooseBankAccount(QWidget* parent, const QList<BankAccount>& accounts);
    // The account the choice starts on when it is among those offered: the header's NumerRachunku.
    QString preferredAccount;
    virtual QString saveFileName(QWidget* parent, const FileRequest& request) = 0;
    virtual void beep() = 0;
};

class DialogPresenter : public Presenter {
public:
    void showMessage(QWidget* parent, const QString& title, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& title, const QString& text, DefaultAnswer byDefault) override;
    QString openFileName(QWidget* parent, const FileRequest& request) override;
    QString saveFileName(QWidget* parent, const FileRequest& request) override;
    QStringList openFileNames(QWidget* parent, const FileRequest& request) override;
    std::optional<int> chooseBankAccount(QWidget* parent, const QList<BankAccount>& accounts) override;
    void beep() override;
};

// A filter of the "description|patterns|description|patterns" form as Qt's file dialogs take it.
// Patterns match without regard to letter case, as they do on the file systems the filters were
// written for: "*.XML" also shows "plik.xml".
QString qtFileFilter(const QString& filter);

// A message's line breaks ("\r\n", "\r") as a box shows them.
QString withLineBreaks(QString text);

} // namespace jpkwb::gui
