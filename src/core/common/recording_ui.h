#pragma once
// A Ui that records every message in order, for tests and for the command line's JSON.
#include "common/ui.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace jpkwb {

struct UiMessage {
    enum Kind { Info, Warning, Error, Question };
    Kind kind;
    QString text;
    QString title;       // questions and titled errors only
    bool answer = false; // questions only
    bool safeDefault = false; // questions whose default answer is No

    static const char* kindName(Kind kind);
};

class RecordingUi : public Ui {
public:
    void inform(const QString& text) override;
    void warn(const QString& text) override;
    void error(const QString& text) override;
    bool ask(const QString& text, const QString& title = QString()) override;
    bool askRisky(const QString& text, const QString& title = QString()) override;
    void errorTitled(const QString& title, const QString& text) override;
    void showProgress(const QString& what, qint64 done, qint64 total) override;
    void endProgress() override { ++progressEnds; }
    bool cancelRequested() const override { return cancelled; }
    void bringToFront() override { ++broughtToFront; }
    void beep() override { ++beeps; }

    // The answer given to every question.
    bool answerYes = false;
    // Asked at each progress report; once it says true, the running work is asked to stop.
    std::function<bool(qint64 done, qint64 total)> cancelWhen;
    bool cancelled = false;

    QList<UiMessage> messages;
    QList<std::pair<qint64, qint64>> progressReports; // (done, total) in order
    int progressEnds = 0;
    int broughtToFront = 0;
    int beeps = 0;

    // The texts alone, in order.
    QStringList texts() const;
    bool hasError() const;
};

} // namespace jpkwb
