#pragma once
// An INI file held in memory: sections and keys in the order first seen, read and written as
// Windows-1250 text. Keys compare without regard to letter case, as INI readers do. Each section
// keeps a hash of its keys, so reading a file takes time in proportion to its length.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace jpkwb {

class IniFile {
public:
    // Parses INI text bytes (Windows-1250). Lines without "=" outside a comment are ignored; blanks
    // at both ends of keys and values are dropped; a later duplicate key wins.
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
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
        QHash<QString, qsizetype> index; // case-folded key -> position in entries
    };
    static QString foldedName(const QString& name) { return name.toCaseFolded(); }
    Section* find(const QString& section);
    const Section* find(const QString& section) const;
    const Entry* findEntry(const QString& section, const QString& key) const;
    std::vector<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex; // case-folded name -> position in m_sections
};

} // namespace jpkwb
