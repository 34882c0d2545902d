#pragma once
// Checks a file against the official JPK_WB(1) schema with xmllint, offline: the schema's imports
// are found through the catalog of the schema folder.
#include "test_paths.h"
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace jpktest {

struct LintResult {
    int exitCode = -1;
    QString output; // what xmllint printed (its verdict and errors)
};

inline LintResult Xmllint(const QString& file) {
    const QString dir = QStringLiteral(JPKWB_SCHEMA_DIR);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XML_CATALOG_FILES"), dir + QStringLiteral("/catalog.xml"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("xmllint"),
                  {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                   dir + QStringLiteral("/Schemat_JPK_WB(1)_v1-0.xsd"), file});
    EXPECT_TRUE(process.waitForFinished(120'000)) << "xmllint did not finish";
    LintResult result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

} // namespace jpktest
