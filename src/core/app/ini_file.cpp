/*
 * Parses INI bytes into one text buffer with span-based sections and entries, finds them through
 * two linear-probing hash tables keyed by case-folded names, and writes them back. fromBytes
 * decodes the text once and records spans into it; setValue adds new text through append, so every
 * Span stays an offset into m_text. Each section chains its entries through first, last and next
 * in the order they were added, and toBytes and keys walk that chain. Each table is kept at more
 * than twice the number of indexes it holds, so every probe reaches a free slot.
 */
#include "app/ini_file.h"

#include "common/encoding.h"
#include "common/error.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace jpkwb {

namespace {

// Folds one UTF-16 unit. ASCII letters are lowered directly; other units go through QChar case
// folding.
char16_t Fold(char16_t c) {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
    return QChar(c).toCaseFolded().unicode();
}

// FNV-1a over the folded units, so names differing only in case hash alike. The seed keeps equal
// keys of different sections apart, and the final shift mixes high bits into the low bits that the
// table mask keeps.
uint32_t HashName(QStringView name, uint32_t seed) {
    uint32_t hash = 2166136261u ^ (seed * 16777619u);
    for (QChar c : name) {
        hash ^= Fold(c.unicode());
        hash *= 16777619u;
    }
    return hash ^ (hash >> 15);
}

// Folding maps one unit to one unit, so unequal lengths can never match.
bool SameName(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (Fold(a[i].unicode()) != Fold(b[i].unicode()))
            return false;
    return true;
}

// The file's text: in the encoding of its byte order mark (a settings file saved by an editor as
// UTF-8), else Windows-1250.
QString DecodeSettingsText(const QByteArray& bytes) {
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    // No byte order mark: the bytes are taken as Windows-1250, the encoding toBytes writes.
    if (!marked)
        return DecodeWindows1250(bytes);
    QStringDecoder decoder(*marked); // the mark itself is dropped
    return decoder.decode(bytes);
}

} // namespace

// Adds text to the end of m_text and returns its span. Example: "a\nb" appended at size 10 gives
// {10, 3}, stored as "a b".
IniFile::Span IniFile::append(QStringView text) {
    const qsizetype start = m_text.size();
    // Span offsets and lengths are 32-bit, so the text may never pass that bound.
    if (start + text.size() > std::numeric_limits<uint32_t>::max())
        throw Error(QStringLiteral("Plik ustawień jest za duży"));
    m_text += text;
    for (qsizetype i = start; i < m_text.size(); ++i) // a line break cannot break the file
        if (m_text[i] == u'\r' || m_text[i] == u'\n')
            m_text[i] = u' ';
    return {uint32_t(start), uint32_t(text.size())};
}

// Linear probing from the name's hash. The loop ends because the table always has a free slot
// (-1), which ends a miss.
int32_t IniFile::findSection(QStringView name) const {
    if (m_sectionTable.empty())
        return -1;
    // The table size is a power of two, so the mask gives the slot modulo the size.
    const size_t mask = m_sectionTable.size() - 1;
    for (size_t slot = HashName(name, 0) & mask;; slot = (slot + 1) & mask) {
        const int32_t index = m_sectionTable[slot];
        if (index < 0)
            return -1;
        if (SameName(text(m_sections[size_t(index)].name), name))
            return index;
    }
}

void IniFile::insertSectionSlot(int32_t index) {
    const size_t mask = m_sectionTable.size() - 1;
    size_t slot = HashName(text(m_sections[size_t(index)].name), 0) & mask;
    while (m_sectionTable[slot] >= 0)
        slot = (slot + 1) & mask;
    m_sectionTable[slot] = index;
}

// Picks the smallest power of two from 16 up that is at least 2n+2. Example: 8 sections need 18,
// so 32 slots. Removed sections are left out of the rehash.
void IniFile::growSectionTable() {
    size_t size = 16;
    while (size < m_sections.size() * 2 + 2)
        size *= 2;
    // Never shrinks; a table already large enough is kept.
    if (size <= m_sectionTable.size())
        return;
    m_sectionTable.assign(size, -1);
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (!m_sections[i].removed)
            insertSectionSlot(int32_t(i));
}

// When the table must grow, the rehash already places the new index, so it is not inserted a
// second time.
int32_t IniFile::addSection(Span name) {
    m_sections.push_back({name, -1, -1, false});
    const auto index = int32_t(m_sections.size() - 1);
    if (m_sectionTable.size() < m_sections.size() * 2 + 2)
        growSectionTable();
    else
        insertSectionSlot(index);
    return index;
}

// Seeded with section + 1, so section -1 never arises and section 0 differs from seed 0. A slot
// matches only when both the section and the folded key agree.
int32_t IniFile::findEntry(int32_t section, QStringView key) const {
    if (m_entryTable.empty())
        return -1;
    const size_t mask = m_entryTable.size() - 1;
    for (size_t slot = HashName(key, uint32_t(section) + 1) & mask;; slot = (slot + 1) & mask) {
        const int32_t index = m_entryTable[slot];
        if (index < 0)
            return -1;
        const Entry& entry = m_entries[size_t(index)];
        if (entry.section == section && SameName(text(entry.key), key))
            return index;
    }
}

void IniFile::insertEntrySlot(int32_t index) {
    const Entry& entry = m_entries[size_t(index)];
    const size_t mask = m_entryTable.size() - 1;
    size_t slot = HashName(text(entry.key), uint32_t(entry.section) + 1) & mask;
    while (m_entryTable[slot] >= 0)
        slot = (slot + 1) & mask;
    m_entryTable[slot] = index;
}

// Rehashes every entry, including those of removed sections; their section index no longer belongs
// to any findable section, so findEntry never returns them.
void IniFile::growEntryTable() {
    size_t size = 16;
    while (size < m_entries.size() * 2 + 2)
        size *= 2;
    if (size <= m_entryTable.size())
        return;
    m_entryTable.assign(size, -1);
    for (size_t i = 0; i < m_entries.size(); ++i)
        insertEntrySlot(int32_t(i));
}

// The new entry becomes the section's last, keeping the file's order for toBytes and keys.
void IniFile::addEntry(int32_t section, Span key, Span value) {
    m_entries.push_back({key, value, section, -1});
    const auto index = int32_t(m_entries.size() - 1);
    Section& s = m_sections[size_t(section)];
    if (s.last >= 0)
        m_entries[size_t(s.last)].next = index;
    else
        s.first = index;
    s.last = index;
    if (m_entryTable.size() < m_entries.size() * 2 + 2)
        growEntryTable();
    else
        insertEntrySlot(index);
}

IniFile IniFile::fromBytes(const QByteArray& bytes) {
    IniFile ini;
    ini.m_text = DecodeSettingsText(bytes);
    const QStringView all(ini.m_text);
    // Every view below points into ini.m_text, which is not changed while parsing, so the pointer
    // difference is its offset.
    const auto spanOf = [&](QStringView part) {
        return Span{uint32_t(part.data() - all.data()), uint32_t(part.size())};
    };
    int32_t current = -1;
    qsizetype start = 0;
    const qsizetype n = all.size();
    // The test is <=, so a last line without a line break is still read; after it, start passes n.
    while (start <= n) {
        qsizetype end = start;
        while (end < n && all[end] != u'\r' && all[end] != u'\n')
            ++end;
        const QStringView line = all.mid(start, end - start).trimmed();
        // CR LF is skipped as one break, a lone CR or LF as one character.
        start = end + ((end + 1 < n && all[end] == u'\r' && all[end + 1] == u'\n') ? 2 : 1);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        // "[]" gives a section with an empty name, the same one that keys before any section go
        // to.
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            const QStringView name = line.mid(1, line.size() - 2);
            // A repeated header continues the section already seen instead of adding a second one.
            current = ini.findSection(name);
            if (current < 0)
                current = ini.addSection(spanOf(name));
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines with no "=" or starting with "=" (an empty key) are skipped.
        if (eq <= 0)
            continue;
        if (current < 0) // keys before any section belong to the section without a name
            current = ini.addSection(Span{});
        const QStringView key = line.left(eq).trimmed();
        const QStringView value = line.mid(eq + 1).trimmed();
        const int32_t found = ini.findEntry(current, key);
        if (found >= 0)
            ini.m_entries[size_t(found)].value = spanOf(value); // a later duplicate wins
        else
            ini.addEntry(current, spanOf(key), spanOf(value));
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
        // Opening failed; the reason is the missing file, missing read rights, or Qt's own error
        // text.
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

// Sections in the order they were added, a blank line between them, lines ending in CR LF. Names
// and values are written as stored; append has already turned line breaks in them into spaces.
QByteArray IniFile::toBytes() const {
    QString out;
    for (const Section& section : m_sections) {
        if (section.removed)
            continue;
        if (!out.isEmpty())
            out += QLatin1String("\r\n");
        out += u'[';
        out += text(section.name);
        out += QLatin1String("]\r\n");
        for (int32_t e = section.first; e >= 0; e = m_entries[size_t(e)].next) {
            const Entry& entry = m_entries[size_t(e)];
            out += text(entry.key);
            out += u'=';
            out += text(entry.value);
            out += QLatin1String("\r\n");
        }
    }
    return EncodeWindows1250(out);
}

bool IniFile::contains(const QString& section, const QString& key) const {
    const int32_t s = findSection(section);
    return s >= 0 && findEntry(s, key) >= 0;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const {
    const int32_t s = findSection(section);
    const int32_t e = s >= 0 ? findEntry(s, key) : -1;
    return e >= 0 ? text(m_entries[size_t(e)].value).toString() : defaultValue;
}

// A missing section is created. An existing key keeps its first spelling and only its value span
// changes; a new key has its text appended.
void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    int32_t s = findSection(section);
    if (s < 0)
        s = addSection(append(section));
    const Span valueSpan = append(value);
    const int32_t e = findEntry(s, key);
    if (e >= 0)
        m_entries[size_t(e)].value = valueSpan;
    else
        addEntry(s, append(key), valueSpan);
}

// Only removed sections are skipped when the table is rebuilt at its present size; the entry table
// is left as it is.
void IniFile::removeSection(const QString& section) {
    const int32_t s = findSection(section);
    if (s < 0)
        return;
    m_sections[size_t(s)].removed = true;
    // Its entries stay in the array, unreachable: the section of that name is a new one from now on.
    m_sectionTable.assign(m_sectionTable.size(), -1);
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (!m_sections[i].removed)
            insertSectionSlot(int32_t(i));
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    const int32_t s = findSection(section);
    if (s < 0)
        return out;
    for (int32_t e = m_sections[size_t(s)].first; e >= 0; e = m_entries[size_t(e)].next)
        out << text(m_entries[size_t(e)].key).toString();
    return out;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Section& section : m_sections)
        if (!section.removed)
            out << text(section.name).toString();
    return out;
}

} // namespace jpkwb
