#include "common/encoding.h"

#include <QHash>
#include <QStringDecoder>
#include <array>

namespace jpkwb {

namespace {

// A single-byte code page as a table of its 256 characters, built once from the platform's
// converter and then used directly: a million-line file decodes without a per-byte call.
struct CodePage {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, char> fromUnicode;

    explicit CodePage(const char* name) {
        QByteArray all(256, 0);
        for (int i = 0; i < 256; ++i)
            all[i] = static_cast<char>(i);
        QStringDecoder decoder(name);
        QString text = decoder.isValid() ? QString(decoder(all)) : QString();
        for (int i = 0; i < 256; ++i) {
            const char16_t ch = (text.size() == 256) ? text[i].unicode() : (i < 128 ? char16_t(i) : u'\uFFFD');
            toUnicode[i] = ch;
            if (ch != u'\uFFFD' && !fromUnicode.contains(ch))
                fromUnicode.insert(ch, static_cast<char>(i));
        }
    }

    QString decode(const QByteArray& bytes) const {
        QString out(bytes.size(), Qt::Uninitialized);
        char16_t* dst = reinterpret_cast<char16_t*>(out.data());
        const auto* src = reinterpret_cast<const unsigned char*>(bytes.constData());
        for (qsizetype i = 0, n = bytes.size(); i < n; ++i)
            dst[i] = toUnicode[src[i]];
        return out;
    }

    QByteArray encode(const QString& text) const {
        QByteArray out;
        out.reserve(text.size());
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u < 0x80) {
                out.append(static_cast<char>(u));
                continue;
            }
            auto it = fromUnicode.constFind(u);
            if (it != fromUnicode.constEnd())
                out.append(it.value());
        }
        return out;
    }

    bool contains(char16_t u) const { return u < 0x80 || fromUnicode.contains(u); }
};

const CodePage& Cp1250() {
    static const CodePage page("windows-1250");
    return page;
}

const CodePage& Cp852() {
    static const CodePage page("IBM852");
    return page;
}

QString DecodeUtf16(const QByteArray& bytes, QStringConverter::Encoding encoding) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

bool StartsWith(const QByteArray& bytes, std::initializer_list<unsigned char> prefix) {
    if (bytes.size() < static_cast<qsizetype>(prefix.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : prefix)
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    return true;
}

} // namespace

TextEncoding EncodingFromItemIndex(int itemIndex) {
    switch (itemIndex) {
    case 0: return TextEncoding::Windows1250;
    case 1: return TextEncoding::Utf8;
    case 2: return TextEncoding::Cp852;
    default: return TextEncoding::Detect;
    }
}

QString DecodeWindows1250(const QByteArray& bytes) { return Cp1250().decode(bytes); }

QByteArray EncodeWindows1250(const QString& text) { return Cp1250().encode(text); }

bool IsWindows1250Char(QChar c) {
    return Cp1250().contains(c.unicode());
}

bool FitsWindows1250(const QString& text) {
    for (QChar c : text)
        if (!Cp1250().contains(c.unicode()))
            return false;
    return true;
}

QString KeepWindows1250(const QString& text) {
    if (FitsWindows1250(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (Cp1250().contains(c.unicode()))
            out.append(c);
    return out;
}

QString DecodeText(const QByteArray& bytes, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Windows1250:
        return Cp1250().decode(bytes);
    case TextEncoding::Cp852:
        return Cp852().decode(bytes);
    case TextEncoding::Utf8:
        if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
            return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
        return QString::fromUtf8(bytes);
    case TextEncoding::Detect:
        if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
            return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
        if (StartsWith(bytes, {0xFF, 0xFE}))
            return DecodeUtf16(bytes.mid(2), QStringConverter::Utf16LE);
        if (StartsWith(bytes, {0xFE, 0xFF}))
            return DecodeUtf16(bytes.mid(2), QStringConverter::Utf16BE);
        return Cp1250().decode(bytes);
    }
    return Cp1250().decode(bytes);
}

} // namespace jpkwb
