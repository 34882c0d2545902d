#pragma once
// Helpers for the tests of writing and loading JPK_WB files: a filled header, rows, the official
// schema check through xmllint, and a plain outline of a written file to compare structures.
#include "app/workspace.h"
#include "common/date_value.h"
#include "jpk/xml_document.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QVariant>

#include "xmllint.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace jpktest {



inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

inline void SetText(jpkwb::Workspace& ws, const char* control, const QString& text) {
    jpkwb::HeaderEntry* entry = ws.findHeader(QString::fromLatin1(control));
    ASSERT_NE(entry, nullptr) << control;
    entry->setText(text);
}

// Every header input filled with a value the schema accepts.
inline void FillCompleteHeader(jpkwb::Workspace& ws) {
    using jpkwb::EncodeDate;
    ws.findHeader(u"ed_DataOd")->setDate(EncodeDate(2024, 3, 1));
    ws.findHeader(u"ed_DataDo")->setDate(EncodeDate(2024, 3, 31));
    const std::pair<const char*, const char*> texts[] = {
        {"ed_DomyslnyKodWaluty", "PLN"},
        {"ed_KodUrzedu", "2412"},
        {"ed_NIP", "9542751368"},
        {"ed_REGON", "243567891"},
        {"ed_PelnaNazwa", "Przedsiębiorstwo \"Gliwbud\" & Syn <Sp. z o.o.>"},
        {"ed_KodKraju", "PL"},
        {"ed_Wojewodztwo", "śląskie"},
        {"ed_Powiat", "Gliwice"},
        {"ed_Gmina", "Gliwice"},
        {"ed_Ulica", "ul. Zwycięstwa"},
        {"ed_NrDomu", "27"},
        {"ed_NrLokalu", "4"},
        {"ed_Miejscowosc", "Gliwice"},
        {"ed_KodPocztowy", "44-100"},
        {"ed_Poczta", "Gliwice"},
        {"ed_NumerRachunku", "PL57102024720000640201234567"},
    };
    for (const auto& [control, text] : texts)
        SetText(ws, control, QString::fromUtf8(text));
    ws.findHeader(u"ed_SaldoPoczatkowe")->setAmount(48250);
    ws.findHeader(u"ed_SaldoKoncowe")->setAmount(50777.42);
}

// Every header input empty (no dates, balances 0, the box not ticked); fn_JPK stays.
inline void ClearHeader(jpkwb::Workspace& ws) {
    for (const jpkwb::HeaderEntry& entry : ws.header().entries()) {
        if (entry.name() == u"fn_JPK")
            continue;
        jpkwb::HeaderEntry* e = ws.findHeader(entry.name());
        e->setText(QString());
        e->setDate(jpkwb::kNoDate);
        e->setChecked(false);
        if (e->kind() == jpkwb::HeaderKind::Amount)
            e->setAmount(0);
    }
}

// Appends one posted row with the given columns set (the others stay empty).
inline void AppendRow(jpkwb::StatementTable& table, std::initializer_list<std::pair<int, QVariant>> values) {
    table.append();
    for (const auto& [column, value] : values)
        table.setValue(column, value);
    table.post();
}

// One line per element in document order: its path below the root (qualified names), its
// attributes in brackets, and "=text" when it holds text.
inline void OutlineInto(jpkwb::XmlNode node, const QString& prefix, QStringList& out) {
    for (jpkwb::XmlNode child = node.firstChild(); child; child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        QString line = prefix + child.name();
        QStringList attributes;
        for (xmlAttrPtr attr = child.raw()->properties; attr; attr = attr->next) {
            xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr));
            attributes << QString::fromUtf8(reinterpret_cast<const char*>(attr->name)) + u'=' +
                              QString::fromUtf8(reinterpret_cast<const char*>(value));
            xmlFree(value);
        }
        if (!attributes.isEmpty())
            line += u'[' + attributes.join(u',') + u']';
        const jpkwb::XmlNode first = child.firstChild();
        if (first && first.type() == jpkwb::XmlNode::Type::Text)
            line += u'=' + QString::fromUtf8(reinterpret_cast<const char*>(first.raw()->content));
        out << line;
        OutlineInto(child, prefix + child.name() + u'/', out);
    }
}

inline QStringList Outline(const QString& file) {
    const jpkwb::XmlDocument doc = jpkwb::XmlDocument::loadFile(file);
    QStringList out;
    OutlineInto(doc.documentElement(), QString(), out);
    return out;
}

} // namespace jpktest
