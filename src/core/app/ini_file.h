#pragma once
// An INI file held in memory: sections and keys in the order first seen, read as Windows-1250
// text (or in the encoding of a byte order mark: a file saved as UTF-8 by an editor) and written as
// Windows-1250. Lines end at CR LF, a lone CR or a lone LF. Keys compare without regard to letter
// case, as INI readers do.
//
// The memory stays near the file's size whatever its shape: the text is kept once, every name and
// value is a span of it, the entries of a section are chained through one array and found through
// one open hash table of indexes. Reading takes time in proportion to the file's length.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace jpkwb {

class IniFile {
public:
    // Parses INI text bytes. Lines without "=" outside a comment are ignored; blanks at both ends
    // of keys and values are dropped; a later duplicate key wins.
    static IniFile fromBytes(const QByteArray& bytes);
    // Reads a settings file from the disk. A file larger than kMaxFileSize, or one that is not a
    // regular file, is refused before it is read; throws jpkwb::Error with the message.
    static IniFile readFile(const QString& path);
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
    QByteArray toBytes() const;

    bool contains(const QString& section, const QString& key) const;
    // The value, or `defaultValue` when the key is absent.
    QString value(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    // Sets a value; a line break inside it is written as a space so that it cannot break the file.
    void setValue(const QString& section, const QString& key, const QString& value);
    void removeSection(const QString& section);
    QStringList keys(const QString& section) const;
    QStringList sections() const;

private:
    struct Span {
        uint32_t start = 0;
        uint32_t length = 0;
    };
    struct Entry {
        Span key;
        Span value;
        int32_t section = -1;
        int32_t next = -1; // the next entry of the same section
    };
    struct Section {
        Span name;
        int32_t first = -1;
        int32_t last = -1;
        bool removed = false;
    };

    QStringView text(Span span) const { return QStringView(m_text).mid(span.start, span.length); }
    Span append(QStringView text);
    int32_t findSection(QStringView name) const;
    int32_t addSection(Span name);
    int32_t findEntry(int32_t section, QStringView key) const;
    void addEntry(int32_t section, Span key, Span value);
    void setEntry(int32_t section, QStringView key, Span keySpan, Span value);
    void insertSectionSlot(int32_t index);
    void insertEntrySlot(int32_t index);
    void growSectionTable();
    void growEntryTable();

    QString m_text; // the file's text, then the names and values set since
    std::vector<Entry> m_entries;
    std::vector<Section> m_sections;
    std::vector<int32_t> m_sectionTable; // open addressing: section indexes, -1 for a free slot
    std::vector<int32_t> m_entryTable;   // open addressing: entry indexes, -1 for a free slot
};

} // namespace jpkwb
