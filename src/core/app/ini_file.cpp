#include "app/ini_file.h"

#include "common/encoding.h"

namespace jpkwb {

namespace {
QString OneLine(QString value) {
    for (QChar& c : value)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return value;
}
} // namespace

IniFile IniFile::fromBytes(const QByteArray& bytes) {
    IniFile ini;
    const QString text = DecodeWindows1250(bytes);
    QString current;
    for (QStringView raw : QStringView(text).split(u'\n')) {
        QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = line.mid(1, line.size() - 2).toString();
            if (!ini.find(current))
                ini.m_sections.push_back({current, {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        ini.setValue(current, line.left(eq).trimmed().toString(), line.mid(eq + 1).trimmed().toString());
    }
    return ini;
}

QByteArray IniFile::toBytes() const {
    QString text;
    for (const Section& s : m_sections) {
        if (!text.isEmpty())
            text += QLatin1String("\r\n");
        text += u'[' + s.name + QLatin1String("]\r\n");
        for (const Entry& e : s.entries)
            text += e.key + u'=' + e.value + QLatin1String("\r\n");
    }
    return EncodeWindows1250(text);
}

IniFile::Section* IniFile::find(const QString& section) {
    for (Section& s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const QString& section) const {
    return const_cast<IniFile*>(this)->find(section);
}

bool IniFile::contains(const QString& section, const QString& key) const {
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const {
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return defaultValue;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    Section* s = find(section);
    if (!s) {
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    for (Entry& e : s->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = OneLine(value);
            return;
        }
    }
    s->entries.push_back({key, OneLine(value)});
}

void IniFile::removeSection(const QString& section) {
    std::erase_if(m_sections, [&](const Section& s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            out << e.key;
    return out;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Section& s : m_sections)
        out << s.name;
    return out;
}

} // namespace jpkwb
