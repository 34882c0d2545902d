// Format recognition looks at the beginning of the file only (the MT942 tags stand near the top),
// so that it costs nothing for a large file.
#include "import/bank_format.h"

#include "common/error.h"
#include "common/progress.h"
#include "import/camt053_reader.h"
#include "import/mt940_reader.h"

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

bool isTagStart(QStringView text) {
    return text.size() >= 4 && text[0] == u':' && text[1].isLetterOrNumber() && text[2].isLetterOrNumber();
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
    if (!isTagStart(rest) && !rest.startsWith(u"{1:"))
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
    switch (detectBankFileFormat(bytes)) {
    case BankFileFormat::Camt053:
        return readCamt053(bytes, progress);
    case BankFileFormat::Mt940:
    case BankFileFormat::Mt942: // the reader refuses it with the line of the first interim tag
        return readMt940(bytes, encoding, progress);
    case BankFileFormat::Unknown:
        break;
    }
    throw Error(QStringLiteral("Nie rozpoznano formatu wyciągu bankowego: plik nie jest wyciągiem MT940 (pola :20:, "
                               ":25:, :60F:, :61:, :62F:) ani wyciągiem XML camt.053"));
}

} // namespace jpkwb
