#pragma once
// Runs QAbstractItemModelTester over a model for as long as it lives and keeps the tester's
// complaints, so that a GoogleTest test can fail on them. The tester reports through warnings of
// its logging category ("qt.modeltest"); a message handler takes those and passes every other
// message on. One check at a time.
#include <QAbstractItemModelTester>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

class ModelCheck {
public:
    explicit ModelCheck(QAbstractItemModel* model) {
        EXPECT_EQ(s_active, nullptr) << "one ModelCheck at a time";
        s_active = this;
        m_previous = qInstallMessageHandler(&Handler);
        m_tester =
            std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~ModelCheck() {
        m_tester.reset();
        qInstallMessageHandler(m_previous);
        s_active = nullptr;
    }
    ModelCheck(const ModelCheck&) = delete;
    ModelCheck& operator=(const ModelCheck&) = delete;

    // The complaints since the last call.
    QStringList takeComplaints() {
        QStringList out;
        out.swap(m_complaints);
        return out;
    }

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (s_active && context.category && std::strcmp(context.category, "qt.modeltest") == 0) {
            s_active->m_complaints << message;
            return;
        }
        if (s_active && s_active->m_previous)
            s_active->m_previous(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }

    static inline ModelCheck* s_active = nullptr;
    QtMessageHandler m_previous = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    QStringList m_complaints;
};

// Fails the test with the tester's complaints about what the model did since the last check.
#define EXPECT_MODEL_SOUND(check)                                                                                      \
    do {                                                                                                               \
        const QStringList complaints_ = (check).takeComplaints();                                                      \
        EXPECT_TRUE(complaints_.isEmpty()) << complaints_.join(u'\n').toStdString();                                   \
    } while (false)
