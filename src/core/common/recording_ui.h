#pragma once
// A Ui that records every message in order, for tests and for the command line's JSON.
#include "common/ui.h"

#include <QList>
#include <QString>

namespace jpkwb {

struct UiMessage {
    enum Kind { Info, Warning, Error, Question };
    Kind kind;
    QString text;
    QString title;   // questions only
    bool answer = false; // questions only

    static const char* kindName(Kind kind);
};

class RecordingUi : public Ui {
public:
    void inform(const QString& text) override;
    void warn(const QString& text) override;
    void error(const QString& text) override;
    bool ask(const QString& text, const QString& title = QString()) override;
    void gaugeStart(int maximum, int position) override;
    void gaugeMove(int position) override;
    void gaugeStop() override;
    bool transferProgress(qint64 done, qint64 total) override;
    void processEvents() override { ++eventPumps; }

    // The answer given to every question.
    bool answerYes = false;
    // Cancel a transfer once this many bytes were reported (-1: never).
    qint64 cancelAtBytes = -1;

    QList<UiMessage> messages;
    QList<qint64> transferDone;
    QList<qint64> transferTotals;
    int gaugeMaximum = -1;
    int gaugePosition = -1;
    bool gaugeVisible = false;
    int eventPumps = 0;

    // The texts alone, in order.
    QStringList texts() const;
    bool hasError() const;
};

} // namespace jpkwb
