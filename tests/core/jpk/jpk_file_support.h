#pragma once
// Helpers for the tests of writing and loading JPK_WB files: a filled header, rows, the official
// schema check through xmllint, and a plain outline of a written file to compare structures.
#include "app/workspace.h"
#include "common/date_value.h"
#include "common/progress.h"
#include "statement/statement_header.h"
#include "statement/statement_row.h"
#include "statement/statement_table.h"
#include "xml/xml_document.h"

#include <QFile>
#include <QList>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QStringList>
#include <QVariant>

#include "money_support.h"
#include "xmllint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <map>
#include <memory>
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

inline void SetFileName(jpkwb::Workspace& ws, const QString& fileName) {
    ASSERT_TRUE(ws.settings().setText(jpkwb::Setting::JpkFileName, fileName));
}

inline QString FileName(const jpkwb::Workspace& ws) {
    return ws.settings().text(jpkwb::Setting::JpkFileName);
}

// Every header item filled with a value the schema accepts.
inline void FillCompleteHeader(jpkwb::HeaderValues& header) {
    using jpkwb::HeaderItem;
    header.setDate(HeaderItem::PeriodFrom, jpkwb::EncodeDate(2024, 3, 1));
    header.setDate(HeaderItem::PeriodTo, jpkwb::EncodeDate(2024, 3, 31));
    const std::pair<HeaderItem, const char*> texts[] = {
        {HeaderItem::Currency, "PLN"},
        {HeaderItem::TaxOffice, "2412"},
        {HeaderItem::Nip, "9542751368"},
        {HeaderItem::Regon, "243567891"},
        {HeaderItem::FullName, "Przedsiębiorstwo \"Gliwbud\" & Syn <Sp. z o.o.>"},
        {HeaderItem::CountryCode, "PL"},
        {HeaderItem::Voivodeship, "śląskie"},
        {HeaderItem::County, "Gliwice"},
        {HeaderItem::Commune, "Gliwice"},
        {HeaderItem::Street, "ul. Zwycięstwa"},
        {HeaderItem::HouseNumber, "27"},
        {HeaderItem::FlatNumber, "4"},
        {HeaderItem::City, "Gliwice"},
        {HeaderItem::PostalCode, "44-100"},
        {HeaderItem::PostOffice, "Gliwice"},
        {HeaderItem::Account, "PL57102024720000640201234567"},
    };
    for (const auto& [item, text] : texts)
        header.setText(item, QString::fromUtf8(text));
    header.setAmount(HeaderItem::OpeningBalance, jpkwb::Zl(48250));
    header.setAmount(HeaderItem::ClosingBalance, jpkwb::Zl(50777.42));
}

inline void FillCompleteHeader(jpkwb::Workspace& ws) {
    FillCompleteHeader(ws.header());
}

// Every header item empty: no texts, no dates, balances 0, no correction.
inline void ClearHeader(jpkwb::Workspace& ws) {
    jpkwb::HeaderValues& header = ws.header();
    for (const jpkwb::HeaderItemInfo& info : jpkwb::headerItems()) {
        switch (info.kind) {
        case jpkwb::HeaderKind::Text:
            header.setText(info.item, QString());
            break;
        case jpkwb::HeaderKind::Date:
            header.setDate(info.item, jpkwb::kNoDate);
            break;
        case jpkwb::HeaderKind::Check:
            header.setCorrection(false);
            break;
        case jpkwb::HeaderKind::Amount:
            header.setAmount(info.item, jpkwb::Zl(0));
            break;
        }
    }
}

// A row with the given columns set (the others stay empty).
// A row of the values; a number given for an amount column is the amount nearest to it.
inline jpkwb::StatementRow MakeRow(std::initializer_list<std::pair<int, QVariant>> values) {
    jpkwb::StatementRow row;
    for (const auto& [column, value] : values) {
        if (jpkwb::columnInfo(column).type == jpkwb::ColumnType::Amount && value.typeId() == QMetaType::Double)
            row.setAmount(column, jpkwb::Zl(value.toDouble()));
        else
            EXPECT_TRUE(row.setValue(column, value)) << "column " << column;
    }
    return row;
}

inline void AppendRow(jpkwb::StatementTable& table, std::initializer_list<std::pair<int, QVariant>> values) {
    table.appendRow(MakeRow(values));
}

// `count` full rows for the runs that must be long enough to be stopped in the middle.
inline QList<jpkwb::StatementRow> ManyRows(int count) {
    QList<jpkwb::StatementRow> rows;
    rows.reserve(count);
    double balance = 10000;
    for (int i = 0; i < count; ++i) {
        const double amount = (i % 2 ? -1 : 1) * (1 + (i % 997) / 100.0);
        balance += amount;
        rows.append(MakeRow({{jpkwb::kRowNumberColumn, i + 1},
                             {jpkwb::kOperationDateColumn, jpkwb::EncodeDate(2024, 3, 1 + i % 28)},
                             {jpkwb::kCounterpartyColumn, QStringLiteral("Kontrahent %1").arg(i % 50)},
                             {jpkwb::kDescriptionColumn, QStringLiteral("Operacja nr %1").arg(i + 1)},
                             {jpkwb::kAmountColumn, amount},
                             {jpkwb::kBalanceColumn, balance}}));
    }
    return rows;
}

// While alive, long work reports its progress at every look at the clock, so that a run of a
// second or two is seen (and can be stopped) in its middle.
class EveryProgressReport {
public:
    EveryProgressReport() { jpkwb::ProgressMeter::setIntervalForTesting(std::chrono::milliseconds(0)); }
    ~EveryProgressReport() { jpkwb::ProgressMeter::setIntervalForTesting(jpkwb::ProgressMeter::kInterval); }
    EveryProgressReport(const EveryProgressReport&) = delete;
    EveryProgressReport& operator=(const EveryProgressReport&) = delete;
};

// A cancel request once half of a known total is done.
inline bool HalfDone(qint64 done, qint64 total) {
    return total > 0 && done >= total / 2;
}

// A spy on every signal that the object's own class declares.
class SignalSpies {
public:
    explicit SignalSpies(const QObject* object) {
        const QMetaObject* meta = object->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                m_spies.emplace(QString::fromLatin1(method.name()), std::make_unique<QSignalSpy>(object, method));
        }
    }
    // The number of times the signal was sent; -1 for a name that the class does not declare.
    int count(const QString& name) const {
        const auto it = m_spies.find(name);
        return it == m_spies.end() ? -1 : static_cast<int>(it->second->count());
    }
    QStringList names() const {
        QStringList out;
        for (const auto& [name, spy] : m_spies)
            out << name;
        return out;
    }
    // "name:count" for every signal sent, by name.
    QStringList sent() const {
        QStringList out;
        for (const auto& [name, spy] : m_spies)
            if (spy->count() > 0)
                out << name + u':' + QString::number(spy->count());
        return out;
    }

private:
    std::map<QString, std::unique_ptr<QSignalSpy>> m_spies;
};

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
