#include "app/ini_file.h"

#include "common/encoding.h"
#include "common/error.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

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
            if (!ini.find(current)) {
                ini.m_sectionIndex.insert(foldedName(current), qsizetype(ini.m_sections.size()));
                ini.m_sections.push_back({current, {}, {}});
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        ini.setValue(current, line.left(eq).trimmed().toString(), line.mid(eq + 1).trimmed().toString());
    }
    return ini;
}

IniFile IniFile::readFile(const QString& path) {
    // Checked before opening: opening a FIFO would wait for a writer, and a huge file would be
    // read whole into memory for nothing.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw Error(QStringLiteral("Plik ustawień \"%1\" nie jest zwykłym plikiem; nie został wczytany.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString reason = !info.exists()       ? QStringLiteral("plik nie istnieje")
                               : !info.isReadable() ? QStringLiteral("brak uprawnień do odczytu")
                                                    : file.errorString();
        throw Error(QStringLiteral("Nie można otworzyć pliku ustawień \"%1\": %2.").arg(path, reason));
    }
    auto tooLarge = [&](qint64 size) {
        // Rounded up to a tenth, so that a file just over the bound never reads as being at it.
        const double tenths = std::ceil(double(size) * 10 / (1024 * 1024));
        return Error(QStringLiteral("Plik ustawień \"%1\" jest za duży (%2 MB, dozwolone najwyżej %3 MB); "
                                    "nie został wczytany.")
                         .arg(path, QLocale(QLocale::Polish).toString(tenths / 10, 'f', 1))
                         .arg(kMaxFileSize / (1024 * 1024)));
    };
    if (file.size() > kMaxFileSize)
        throw tooLarge(file.size());
    // The file may have grown since: never more than the bound is taken in.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Błąd odczytu pliku ustawień \"%1\": %2").arg(path, file.errorString()));
    if (bytes.size() > kMaxFileSize)
        throw tooLarge(bytes.size());
    return fromBytes(bytes);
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
    const auto it = m_sectionIndex.constFind(foldedName(section));
    return it == m_sectionIndex.constEnd() ? nullptr : &m_sections[size_t(*it)];
}

const IniFile::Section* IniFile::find(const QString& section) const {
    return const_cast<IniFile*>(this)->find(section);
}

const IniFile::Entry* IniFile::findEntry(const QString& section, const QString& key) const {
    const Section* s = find(section);
    if (!s)
        return nullptr;
    const auto it = s->index.constFind(foldedName(key));
    return it == s->index.constEnd() ? nullptr : &s->entries[size_t(*it)];
}

bool IniFile::contains(const QString& section, const QString& key) const {
    return findEntry(section, key) != nullptr;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const {
    const Entry* e = findEntry(section, key);
    return e ? e->value : defaultValue;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    Section* s = find(section);
    if (!s) {
        m_sectionIndex.insert(foldedName(section), qsizetype(m_sections.size()));
        m_sections.push_back({section, {}, {}});
        s = &m_sections.back();
    }
    const QString folded = foldedName(key);
    const auto it = s->index.constFind(folded);
    if (it != s->index.constEnd()) {
        s->entries[size_t(*it)].value = OneLine(value);
        return;
    }
    s->index.insert(folded, qsizetype(s->entries.size()));
    s->entries.push_back({key, OneLine(value)});
}

void IniFile::removeSection(const QString& section) {
    const auto it = m_sectionIndex.constFind(foldedName(section));
    if (it == m_sectionIndex.constEnd())
        return;
    m_sections.erase(m_sections.begin() + *it);
    m_sectionIndex.clear();
    for (size_t i = 0; i < m_sections.size(); ++i)
        m_sectionIndex.insert(foldedName(m_sections[i].name), qsizetype(i));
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
