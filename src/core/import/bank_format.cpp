// Format recognition looks at the beginning of the file only (the MT942 tags stand near the top),
// so that it costs nothing for a large file.
#include "import/bank_format.h"

#include "common/error.h"
#include "common/notes.h"
#include "common/progress.h"
#include "import/camt053_reader.h"
#include "import/mt940_reader.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace jpkwb {

namespace {

constexpr qsizetype kLookAhead = 64 * 1024;

// The beginning of the file as text; every marker looked for is ASCII, so that a single-byte
// reading serves all encodings but UTF-16.
QString head(const QByteArray& bytes) {
    const QByteArray start = bytes.left(kLookAhead);
    if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(start.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return decoder.decode(start.mid(2));
    }
    return QString::fromLatin1(start.startsWith("\xEF\xBB\xBF") ? start.mid(3) : start);
}

} // namespace

BankFileFormat detectBankFileFormat(const QByteArray& bytes) {
    const QString text = head(bytes);
    qsizetype i = 0;
    while (i < text.size() && (text[i].unicode() <= 0x20 || text[i].unicode() == 0xFEFF))
        ++i;
    const QStringView rest = QStringView(text).mid(i);
    if (rest.startsWith(u'<')) {
        return rest.contains(u"urn:iso:std:iso:20022:tech:xsd:camt.053.") ? BankFileFormat::Camt053
                                                                          : BankFileFormat::Unknown;
    }
    // A statement starts with a line ":20:", which may follow the bank's own header lines, an
    // envelope character or the SWIFT block header.
    bool statement = false;
    for (qsizetype from = 0; from < rest.size() && !statement;) {
        qsizetype end = from;
        while (end < rest.size() && rest[end] != u'\r' && rest[end] != u'\n')
            ++end;
        QStringView line = rest.mid(from, end - from);
        const qsizetype block = line.startsWith(u'{') ? line.indexOf(u"{4:") : -1;
        if (block >= 0)
            line = line.mid(block + 3);
        while (!line.isEmpty() && (line.front().unicode() < 0x20 || line.front().unicode() == 0xFEFF))
            line = line.mid(1);
        statement = line.startsWith(u":20:");
        from = end + 1;
    }
    if (!statement)
        return BankFileFormat::Unknown;
    // An interim report names itself in its block header or carries its own tags.
    for (const QStringView mark : {u"{2:I942", u"{2:O942", u"\n:34F:", u"\r:34F:", u"\n:13D:", u"\r:13D:"})
        if (rest.contains(mark))
            return BankFileFormat::Mt942;
    return BankFileFormat::Mt940;
}

QList<BankStatement> readBankFile(const QByteArray& bytes, TextEncoding encoding) {
    NoProgress progress;
    return readBankFile(bytes, encoding, progress);
}

QList<BankStatement> readBankFile(const QByteArray& bytes, TextEncoding encoding, ProgressSink& progress) {
    NoNotes notes;
    return readBankFile(bytes, EncodingChoice{encoding, true}, QString(), notes, progress);
}

QList<BankStatement> readBankFile(QByteArray bytes, const EncodingChoice& encoding, const QString& fileName,
                                  NoteSink& notes, ProgressSink& progress) {
    QList<BankStatement> statements;
    switch (detectBankFileFormat(bytes)) {
    case BankFileFormat::Camt053:
        statements = readCamt053(bytes, QFileInfo(fileName).fileName(), notes, progress);
        break;
    case BankFileFormat::Mt940:
    case BankFileFormat::Mt942: // the reader refuses it with the line of the first interim tag
        statements = readMt940(std::move(bytes), encoding, fileName, notes, progress);
        break;
    case BankFileFormat::Unknown:
        throw Error(QStringLiteral("Nie rozpoznano formatu wyciągu bankowego: plik nie jest wyciągiem MT940 (pola "
                                   ":20:, :25:, :60F:, :61:, :62F:) ani wyciągiem XML camt.053"));
    }
    const QString source = QFileInfo(fileName).fileName();
    for (BankStatement& statement : statements)
        statement.source = source;
    return statements;
}

} // namespace jpkwb
