#pragma once
// A valid JPK_WB file as the program writes it, and the edits that make hostile files of it: a
// document type declaration put before <JPK>, a piece of text put in place of another.
#include "test_paths.h"
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace jpktest {

// The second row's elements of the written file.
inline const QByteArray kWrittenAmount = "<KwotaOperacji>100.00</KwotaOperacji>";
inline const QByteArray kWrittenDescription = "<OpisOperacji>Wpłata</OpisOperacji>";

inline QByteArray WrittenJpk() {
    QFile file(QStringLiteral(JPKWB_TEST_DATA "/validation/jpk_wb_written.xml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

inline QByteArray WithDoctype(QByteArray text, const QByteArray& declarations) {
    return text.replace("<JPK ", "<!DOCTYPE JPK [" + declarations + "]>\n<JPK ");
}

// `from` must be there: an edit that finds nothing to change would test the valid file.
inline QByteArray Replaced(QByteArray text, const QByteArray& from, const QByteArray& to) {
    EXPECT_TRUE(text.contains(from)) << from.toStdString();
    return text.replace(from, to);
}

} // namespace jpktest
