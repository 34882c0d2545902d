#pragma once
// Support for the window's tests: a Presenter that records every box and answers questions and
// file dialogs from queues the test fills, and a window in a folder of its own (where its settings
// file lies).
#include "test_paths.h"
#include "app/workspace.h"
#include "command_line.h"
#include "main_window.h"
#include "messages_panel.h"
#include "page_tabs.h"
#include "presenter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace jpktest {

class RecordingPresenter : public jpkwb::gui::Presenter {
public:
    struct Shown {
        QString title;
        QString text;
        bool question = false;
        bool noByDefault = false; // a question whose default answer is No
    };

    void showMessage(QWidget*, const QString& title, const QString& text) override {
        shown.append({title, text, false});
    }
    bool askYesNo(QWidget*, const QString& title, const QString& text, DefaultAnswer byDefault) override {
        shown.append({title, text, true, byDefault == NoByDefault});
        return answers.isEmpty() ? defaultAnswer : answers.dequeue();
    }
    QString openFileName(QWidget*, const jpkwb::gui::FileRequest& request) override {
        requests.append(request);
        return files.isEmpty() ? QString() : files.dequeue();
    }
    QStringList openFileNames(QWidget* parent, const jpkwb::gui::FileRequest& request) override {
        if (fileLists.isEmpty())
            return Presenter::openFileNames(parent, request);
        requests.append(request);
        return fileLists.dequeue();
    }
    std::optional<int> chooseBankAccount(QWidget*, const QList<jpkwb::BankAccount>& accounts) override {
        QStringList offered;
        for (const jpkwb::BankAccount& account : accounts)
            offered << jpkwb::accountSummary(account);
        accountQuestions.append(offered);
        return accountAnswers.isEmpty() ? std::nullopt : accountAnswers.dequeue();
    }
    QString saveFileName(QWidget*, const jpkwb::gui::FileRequest& request) override {
        requests.append(request);
        return files.isEmpty() ? QString() : files.dequeue();
    }
    void beep() override { ++beeps; }

    QStringList texts() const {
        QStringList out;
        for (const Shown& s : shown)
            out << s.text;
        return out;
    }

    QList<Shown> shown;
    QQueue<bool> answers;
    bool defaultAnswer = false;
    QQueue<QString> files;
    QQueue<QStringList> fileLists;             // answers of the dialogs that take several files
    QQueue<std::optional<int>> accountAnswers; // answers to the question which account to take
    QList<QStringList> accountQuestions;       // the accounts offered, each question's list
    QList<jpkwb::gui::FileRequest> requests;
    int beeps = 0;
};

// A window over a workspace of its own, its program folder a temporary one.
struct TestWindow {
    explicit TestWindow(const QStringList& arguments = {}, const QString& settingsFile = QString(),
                        const QString& folder = QString()) {
        programDir = folder.isEmpty() ? dir.path() : folder;
        if (!settingsFile.isEmpty()) {
            const jpkwb::gui::CommandLine line = jpkwb::gui::parseCommandLine(arguments);
            const QString name = line.cnf ? QStringLiteral("JPK_WB1_Config%1.ini").arg(*line.cnf)
                                          : QStringLiteral("JPK_WB1_Ustawienia.ini");
            QFile::remove(QDir(programDir).filePath(name));
            QFile::copy(settingsFile, QDir(programDir).filePath(name));
        }
        window = std::make_unique<jpkwb::gui::MainWindow>(workspace, presenter,
                                                          jpkwb::gui::parseCommandLine(arguments), programDir);
    }
    jpkwb::gui::MainWindow& operator*() { return *window; }
    jpkwb::gui::MainWindow* operator->() { return window.get(); }

    template <typename T>
    T* find(const QString& name) {
        T* found = window->findChild<T*>(name);
        if (!found)
            qWarning("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
        return found;
    }

    QTemporaryDir dir;
    QString programDir;
    jpkwb::Workspace workspace;
    RecordingPresenter presenter;
    std::unique_ptr<jpkwb::gui::MainWindow> window;
};

// The texts of the messages panel's rows, newest run first (line breaks shown as spaces).
inline QStringList PanelTexts(jpkwb::gui::MainWindow& window) {
    QStringList texts;
    jpkwb::gui::MessagesPanel* panel = window.messagesPanel();
    for (int row = 0; row < panel->shownRowCount(); ++row)
        texts << panel->shownRowText(row).section(u'\t', jpkwb::gui::MessagesPanel::TextColumn);
    return texts;
}

inline QString SourceFile(const char* relative) {
    return QStringLiteral(JPKWB_SOURCE_DIR "/") + QLatin1String(relative);
}

// The bundled example: its settings file and its import file.
inline QString ExampleSettings() {
    return SourceFile("examples/ustawienia_przyklad.ini");
}
inline QString ExampleImport() {
    return SourceFile("examples/wyciag_2024_03.txt");
}

} // namespace jpktest
