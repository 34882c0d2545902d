#pragma once
// A catalog that sends the schema set's published addresses to the program's own copies, so that
// xmllint validates offline against the same files as the program.
#include <QDir>
#include <QFile>
#include <QString>
#include <QUrl>

inline bool WriteCatalog(const QString& path, const QString& schemaDir) {
    const QString base = QUrl::fromLocalFile(QDir(schemaDir).absolutePath() + u'/').toString();
    QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n"
                                 "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\" prefer=\"system\">\n");
    for (const char* folder : {"crd.gov.pl/xml/schematy/dziedzinowe/mf/2016/01/25/eD/DefinicjeTypy/",
                               "crd.gov.pl/xml/schematy/dziedzinowe/mf/2013/05/23/eD/KodyCECHKRAJOW/"})
        for (const char* scheme : {"http://", "https://"})
            xml += QStringLiteral("  <rewriteSystem systemIdStartString=\"%1%2\" rewritePrefix=\"%3\"/>\n"
                                  "  <rewriteURI uriStartString=\"%1%2\" rewritePrefix=\"%3\"/>\n")
                       .arg(QLatin1String(scheme), QLatin1String(folder), base);
    xml += QStringLiteral("</catalog>\n");
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(xml.toUtf8()) > 0;
}
