#pragma once
// The convert tests' common ground: a statement table that reads fields 1 to 6 in column order, and
// the settings that go with it: ";" between fields, a decimal comma, dates year first, UTF-8.
#include "mapping/connection_table.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_run.h"
#include "client_scripts.h"

class SixFieldTable : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        jpkwb::ConnectionTable wb = jpkwb::defaultTable(jpkwb::TableKind::Rows);
        for (int row = 1; row <= 6; ++row)
            wb.setCell(3, row, QString::number(row));
        ccv = dir.filePath(QStringLiteral("wb.ccv"));
        wb.saveToFile(ccv);
        output = dir.filePath(QStringLiteral("JPK_WB.xml"));
    }

    QStringList settings() const {
        return {
            "--no-config",         "--table", "WB=" + ccv,         "--set",    "cb_separator_ItemIndex=2", "--set",
            "cb_data_ItemIndex=1", "--set",   "cb_PL_ItemIndex=1", "--header", "DataOd=2024-03-01",        "--header",
            "DataDo=2024-03-31"};
    }

    QString write(const QString& name, const QByteArray& bytes) const {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(jpktest::WriteFile(path, bytes));
        return path;
    }

    static QStringList lossTexts(const QJsonObject& json) {
        QStringList out;
        for (const QJsonValue& loss : json["losses"].toArray())
            out << loss["text"].toString();
        return out;
    }

    QTemporaryDir dir;
    QString ccv;
    QString output;
};
