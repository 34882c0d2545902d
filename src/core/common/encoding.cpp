#include "common/encoding.h"

#include "common/notes.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringList>
#include <array>
#include <cstring>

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
            char16_t ch = (text.size() == 256) ? text[i].unicode() : (i < 128 ? char16_t(i) : u'\uFFFD');
            // A byte the code page has no character for stands as the control character of its
            // number, so that the text tells which byte it was.
            if (ch == u'\uFFFD' && i >= 0x80)
                ch = char16_t(i);
            toUnicode[i] = ch;
            if (!(ch >= 0x80 && ch <= 0x9F && ch == i) && ch != u'\uFFFD' && !fromUnicode.contains(ch))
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

QString EncodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Windows1250:
        return QStringLiteral("Windows-1250");
    case TextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::Cp852:
        return QStringLiteral("CP852");
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        return QStringLiteral("UTF-16");
    case TextEncoding::Detect:
        break;
    }
    return QStringLiteral("rozpoznawane po znaczniku BOM");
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
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
        const bool little = encoding == TextEncoding::Utf16Le;
        const bool marked = StartsWith(bytes, little ? std::initializer_list<unsigned char>{0xFF, 0xFE}
                                                     : std::initializer_list<unsigned char>{0xFE, 0xFF});
        return DecodeUtf16(marked ? bytes.mid(2) : bytes,
                           little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    }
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

namespace {

// Whether the bytes are UTF-8 throughout (no overlong form, no surrogate, nothing above U+10FFFF),
// and whether they hold any multi-byte sequence at all.
struct Utf8Check {
    bool valid = true;
    bool multiByte = false;
};

// Enough evidence to decide: this many multi-byte sequences, or bytes above 127.
constexpr qsizetype kEnoughEvidence = 64 * 1024;

Utf8Check CheckUtf8(const QByteArray& bytes) {
    Utf8Check check;
    qsizetype sequences = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        } else {
            check.valid = false;
            return check;
        }
        if (end - p < length || p[1] < low || p[1] > high) {
            check.valid = false;
            return check;
        }
        for (int k = 2; k < length; ++k)
            if (p[k] < 0x80 || p[k] > 0xBF) {
                check.valid = false;
                return check;
            }
        check.multiByte = true;
        p += length;
        if (++sequences >= kEnoughEvidence)
            break; // a file this far in UTF-8 is UTF-8; a stray byte later is told as it is decoded
    }
    return check;
}

// How likely a character is in a Polish text read with a candidate code page: a Polish letter
// counts for it, another letter a little against it, a symbol or box-drawing character more, a
// control character (a byte the code page has no character for) most.
int Likelihood(char16_t c) {
    static const QString kPolish = QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    if (kPolish.contains(QChar(c)))
        return 2;
    if (c < 0xA0 && (c < 0x20 || c >= 0x7F))
        return -4;
    if (QChar(c).isLetter())
        return -1;
    return -2;
}

struct Scores {
    std::array<int, 128> windows1250{};
    std::array<int, 128> cp852{};
    Scores() {
        for (int b = 0x80; b < 0x100; ++b) {
            windows1250[b - 0x80] = Likelihood(Cp1250().toUnicode[b]);
            cp852[b - 0x80] = Likelihood(Cp852().toUnicode[b]);
        }
    }
};

} // namespace

TextEncoding DetectEncoding(const QByteArray& bytes) {
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return TextEncoding::Utf8;
    if (StartsWith(bytes, {0xFF, 0xFE}))
        return TextEncoding::Utf16Le;
    if (StartsWith(bytes, {0xFE, 0xFF}))
        return TextEncoding::Utf16Be;
    const Utf8Check utf8 = CheckUtf8(bytes);
    if (utf8.valid)
        return utf8.multiByte ? TextEncoding::Utf8 : TextEncoding::Windows1250;
    static const Scores scores;
    qint64 windows1250 = 0, cp852 = 0;
    qsizetype seen = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            continue;
        windows1250 += scores.windows1250[b - 0x80];
        cp852 += scores.cp852[b - 0x80];
        if (++seen >= kEnoughEvidence)
            break;
    }
    return cp852 > windows1250 ? TextEncoding::Cp852 : TextEncoding::Windows1250;
}

namespace {

bool IsEnvelope(char16_t c) {
    return (c >= 0x01 && c <= 0x04) || c == 0x1A;
}

// A character that no text of the program keeps: C0 controls but tab, LF and CR, DEL, C1 controls,
// and the mark of bytes that were no UTF-8.
bool IsUnwanted(char16_t c, ControlCharacters keep) {
    if (c < 0x20)
        return c != u'\t' && c != u'\n' && c != u'\r' && !(c == 0 && keep == ControlCharacters::ImportText);
    return (c >= 0x7F && c <= 0x9F) || c == 0xFFFD;
}

bool IsBreak(char16_t c) {
    return c == u'\r' || c == u'\n';
}

} // namespace

DecodedText DecodeFileText(const QByteArray& bytes, EncodingChoice choice, ControlCharacters keep) {
    DecodedText out;
    out.contentShows = DetectEncoding(bytes);
    if (choice.fixed && choice.encoding != TextEncoding::Detect) {
        out.encoding = choice.encoding;
    } else {
        out.encoding = out.contentShows;
        out.detected = true;
    }
    out.text = DecodeText(bytes, out.encoding);
    if (choice.encoding != TextEncoding::Detect)
        out.settingGives = choice.encoding;
    else if (out.contentShows == TextEncoding::Utf16Le || out.contentShows == TextEncoding::Utf16Be ||
             StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
        out.settingGives = out.contentShows; // the byte order mark decides
    else
        out.settingGives = TextEncoding::Windows1250;

    // Most files hold nothing to remove: one look at every character finds out.
    const char16_t* s = reinterpret_cast<const char16_t*>(out.text.constData());
    qsizetype n = out.text.size();
    if (keep == ControlCharacters::ImportText) {
        const qsizetype nul = out.text.indexOf(QChar(0));
        if (nul >= 0)
            n = nul; // the text ends there; what follows stays as it is and is never read
    }
    qsizetype first = 0;
    while (first < n && !IsUnwanted(s[first], keep))
        ++first;
    if (first == n)
        return out;

    // The characters taken out close up in place: each run of text between them moves down once it
    // ends, so that what lies at and after a run's start is still as decoded when it is looked at
    // (the lines are counted, and an envelope's line start looked for, only there).
    const qsizetype size = out.text.size();
    char16_t* d = reinterpret_cast<char16_t*>(out.text.data());
    s = d;
    qsizetype write = 0;    // where the next run goes
    qsizetype runStart = 0; // where the current run starts
    auto closeRun = [&](qsizetype end) {
        if (write != runStart)
            std::memmove(d + write, d + runStart, static_cast<size_t>(end - runStart) * sizeof(char16_t));
        write += end - runStart;
    };
    qsizetype line = 1;
    qsizetype counted = 0; // the breaks before this position are in `line`
    auto lineAt = [&](qsizetype i) {
        for (; counted < i; ++counted)
            if (s[counted] == u'\n' || (s[counted] == u'\r' && !(counted + 1 < n && s[counted + 1] == u'\n')))
                ++line;
        return line;
    };
    // Whether an envelope character has only envelope and blanks between it and its line's start (or
    // end). Looking back stops at the last character taken out, whose answer it takes over.
    qsizetype lastRemoved = -1;
    bool lastAtStart = true;
    auto atLineStart = [&](qsizetype i) {
        qsizetype j = i - 1;
        while (j > lastRemoved && !IsBreak(s[j]) && (IsEnvelope(s[j]) || s[j] == u' '))
            --j;
        return j == lastRemoved ? lastAtStart : IsBreak(s[j]);
    };
    auto atLineEnd = [&](qsizetype i) {
        qsizetype j = i + 1;
        while (j < n && !IsBreak(s[j]) && (IsEnvelope(s[j]) || s[j] == u' '))
            ++j;
        return j == n || IsBreak(s[j]);
    };
    qsizetype lastFlawLine = 0;
    DecodedText::LineFlaws* record = nullptr; // where this line's flaws go; none beyond the lines kept
    for (qsizetype i = first; i < n; ++i) {
        const char16_t c = s[i];
        if (!IsUnwanted(c, keep))
            continue;
        // The lines are counted up to here before the run before it moves.
        const qsizetype at = lineAt(i);
        const bool removed = c != 0xFFFD; // the mark stays where the bytes were, for the reader to see
        bool told = true;
        if (removed) {
            const bool atStart = atLineStart(i);
            told = !(keep == ControlCharacters::BankFile && IsEnvelope(c) && (atStart || atLineEnd(i)));
            closeRun(i);
            runStart = i + 1;
            lastRemoved = i;
            lastAtStart = atStart;
        }
        if (!told)
            continue;
        if (at != lastFlawLine) {
            lastFlawLine = at;
            ++out.flawLines;
            if (out.flaws.size() < DecodedText::kMostFlawLines) {
                out.flaws.append(DecodedText::LineFlaws{});
                record = &out.flaws.last();
                record->line = at;
            } else {
                record = nullptr;
                if (out.firstUncounted == 0)
                    out.firstUncounted = at;
            }
        }
        if (!removed) {
            if (record)
                ++record->invalidSequences;
        } else if (out.encoding == TextEncoding::Windows1250 && c >= 0x80 && c <= 0x9F) {
            if (record && !record->unmappedBytes.contains(static_cast<unsigned char>(c)))
                record->unmappedBytes.append(static_cast<unsigned char>(c));
        } else if (record && !record->controls.contains(c)) {
            record->controls.append(c);
        }
    }
    closeRun(size); // the rest, with what stands after an import text's NUL
    out.text.truncate(write);
    return out;
}

namespace {

QString HexList(const QList<unsigned>& values, int digits) {
    QStringList parts;
    for (unsigned v : values)
        parts << QStringLiteral("0x") + QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
    return parts.join(QStringLiteral(", "));
}

QString FlawText(const DecodedText::LineFlaws& flaws, TextEncoding encoding) {
    QStringList parts;
    if (!flaws.unmappedBytes.isEmpty()) {
        QList<unsigned> bytes;
        for (unsigned char b : flaws.unmappedBytes)
            bytes << b;
        parts << (bytes.size() == 1 ? QStringLiteral("bajt %1 nie ma znaku w kodowaniu %2 i został pominięty")
                                    : QStringLiteral("bajty %1 nie mają znaku w kodowaniu %2 i zostały pominięte"))
                     .arg(HexList(bytes, 2), EncodingName(encoding));
    }
    if (flaws.invalidSequences > 0)
        parts << QStringLiteral("bajty, które nie są poprawnym zapisem %1, zastąpiono znakiem „%2”")
                     .arg(EncodingName(encoding), QString(QChar(0xFFFD)));
    if (!flaws.controls.isEmpty()) {
        QList<unsigned> codes;
        for (char16_t c : flaws.controls)
            codes << c;
        parts << (codes.size() == 1 ? QStringLiteral("usunięto znak sterujący %1")
                                    : QStringLiteral("usunięto znaki sterujące %1"))
                     .arg(HexList(codes, 2));
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace

void TellDecoding(const DecodedText& decoded, const EncodingChoice& choice, const QString& fileName, NoteSink& notes) {
    if (decoded.detected && decoded.encoding != decoded.settingGives)
        notes.info(choice.encoding == TextEncoding::Detect
                       ? QStringLiteral("Plik %1: kodowanie znaków rozpoznane po treści: %2")
                             .arg(fileName, EncodingName(decoded.encoding))
                       : QStringLiteral("Plik %1: kodowanie znaków rozpoznane po treści: %2 (w ustawieniach "
                                        "wybrano %3)")
                             .arg(fileName, EncodingName(decoded.encoding), EncodingName(choice.encoding)));
    for (const DecodedText::LineFlaws& flaws : decoded.flaws)
        notes.loss(QStringLiteral("Plik %1, wiersz %2: %3")
                       .arg(fileName, QString::number(flaws.line), FlawText(flaws, decoded.encoding)),
                   fileName, flaws.line);
    if (decoded.flawLines > decoded.flaws.size())
        notes.loss(QStringLiteral("Plik %1: takie same braki w dalszych %2 wierszach, od wiersza %3")
                       .arg(fileName, QString::number(decoded.flawLines - decoded.flaws.size()),
                            QString::number(decoded.firstUncounted)),
                   fileName, decoded.firstUncounted);
    if (!decoded.detected && decoded.flawLines > 0 && decoded.contentShows != decoded.encoding)
        notes.warning(QStringLiteral("Plik %1 wygląda na zapisany w kodowaniu %2, a w ustawieniach wybrano %3")
                          .arg(fileName, EncodingName(decoded.contentShows), EncodingName(decoded.encoding)));
}

} // namespace jpkwb
