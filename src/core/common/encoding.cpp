#include "common/encoding.h"

#include "common/notes.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <cstring>
#include <vector>

namespace jpkwb {

namespace {

// The upper halves of the two single-byte code pages; the lower half is ASCII in both. A byte that
// Windows-1250 has no character for (0x81, 0x83, 0x88, 0x90, 0x98) stands as the control character
// of its number, so that the text tells which byte it was.
constexpr std::array<char16_t, 128> kWindows1250High{
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
constexpr std::array<char16_t, 128> kCp852High{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7, 0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE,
    0x0179, 0x00C4, 0x0106, 0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A, 0x015B, 0x00D6,
    0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D,
    0x017E, 0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x011A, 0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE, 0x011B, 0x2518, 0x250C,
    0x2588, 0x2584, 0x0162, 0x016E, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4, 0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,
};

// A single-byte code page: the character of every byte, looked up straight into the output, and
// the way back for the characters it has.
struct CodePage {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, char> fromUnicode;

    explicit CodePage(const std::array<char16_t, 128>& high) {
        for (int i = 0; i < 128; ++i)
            toUnicode[i] = char16_t(i);
        for (int i = 0; i < 128; ++i) {
            const char16_t ch = high[i];
            toUnicode[128 + i] = ch;
            if (!(ch >= 0x80 && ch <= 0x9F))
                fromUnicode.insert(ch, static_cast<char>(128 + i));
        }
    }

    char16_t* decode(const unsigned char* src, const unsigned char* end, char16_t* dst) const {
        while (src != end)
            *dst++ = toUnicode[*src++];
        return dst;
    }

    QString decode(const QByteArray& bytes) const {
        QString out(bytes.size(), Qt::Uninitialized);
        const auto* src = reinterpret_cast<const unsigned char*>(bytes.constData());
        decode(src, src + bytes.size(), reinterpret_cast<char16_t*>(out.data()));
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
    static const CodePage page(kWindows1250High);
    return page;
}

const CodePage& Cp852() {
    static const CodePage page(kCp852High);
    return page;
}

// Bytes that did not decode, where their mark U+FFFD stands in the decoded text. Only the first
// ones are kept with their bytes: the lines told one by one lie among the first.
struct InvalidBytes {
    qsizetype at = 0;
    unsigned char bytes[4] = {};
    int length = 0;
};

struct InvalidList {
    static constexpr qsizetype kMostKept = 4096;
    std::vector<InvalidBytes> kept;
    bool overflowed = false;

    void add(qsizetype at, const unsigned char* bytes, int length) {
        if (static_cast<qsizetype>(kept.size()) >= kMostKept) {
            overflowed = true;
            return;
        }
        InvalidBytes entry;
        entry.at = at;
        entry.length = length;
        std::memcpy(entry.bytes, bytes, static_cast<size_t>(length));
        kept.push_back(entry);
    }
};

// Decodes UTF-8 into `dst`; every maximal part of a sequence that is no UTF-8 (a stray byte, a
// sequence cut short, an overlong form, a surrogate, beyond U+10FFFF) becomes one U+FFFD and, with
// `invalid`, is listed with its place (`base` + the position in `dst`'s buffer). Returns the end;
// `bad` counts the parts.
char16_t* DecodeUtf8(const unsigned char* p, const unsigned char* end, char16_t* dst, const char16_t* base,
                     InvalidList* invalid, qsizetype& bad) {
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *dst++ = b;
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
        char32_t code = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            code = b & 0x0F;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            code = b & 0x07;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        }
        int good = length == 0 ? 0 : 1; // the bytes of the sequence that fit so far
        if (length > 0 && end - p > 1 && p[1] >= low && p[1] <= high) {
            good = 2;
            while (good < length && end - p > good && p[good] >= 0x80 && p[good] <= 0xBF)
                ++good;
        }
        if (length == 0 || good < length) {
            const int taken = std::max(good, 1);
            if (invalid)
                invalid->add(dst - base, p, taken);
            *dst++ = 0xFFFD;
            ++bad;
            p += taken;
            continue;
        }
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (p[k] & 0x3F);
        if (code >= 0x10000) {
            code -= 0x10000;
            *dst++ = char16_t(0xD800 + (code >> 10));
            *dst++ = char16_t(0xDC00 + (code & 0x3FF));
        } else {
            *dst++ = char16_t(code);
        }
        p += length;
    }
    return dst;
}

// Decodes UTF-16 of either byte order; an unpaired surrogate or an odd last byte becomes U+FFFD.
QString DecodeUtf16(const unsigned char* p, const unsigned char* end, bool little, InvalidList* invalid) {
    QString out((end - p + 1) / 2, Qt::Uninitialized);
    char16_t* const base = reinterpret_cast<char16_t*>(out.data());
    char16_t* dst = base;
    auto unit = [little](const unsigned char* q) {
        return little ? char16_t(q[0] | (q[1] << 8)) : char16_t((q[0] << 8) | q[1]);
    };
    while (end - p >= 2) {
        const char16_t u = unit(p);
        if (u >= 0xD800 && u <= 0xDBFF && end - p >= 4) {
            const char16_t next = unit(p + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                *dst++ = u;
                *dst++ = next;
                p += 4;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            if (invalid)
                invalid->add(dst - base, p, 2);
            *dst++ = 0xFFFD;
        } else {
            *dst++ = u;
        }
        p += 2;
    }
    if (p < end) {
        if (invalid)
            invalid->add(dst - base, p, 1);
        *dst++ = 0xFFFD;
    }
    out.truncate(dst - base);
    return out;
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

const unsigned char* Bytes(const QByteArray& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

QString DecodeUtf8Text(const unsigned char* p, const unsigned char* end) {
    QString out(end - p, Qt::Uninitialized);
    char16_t* const base = reinterpret_cast<char16_t*>(out.data());
    qsizetype bad = 0;
    out.truncate(DecodeUtf8(p, end, base, base, nullptr, bad) - base);
    return out;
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
    const unsigned char* p = Bytes(bytes);
    const unsigned char* end = p + bytes.size();
    switch (encoding) {
    case TextEncoding::Windows1250:
        return Cp1250().decode(bytes);
    case TextEncoding::Cp852:
        return Cp852().decode(bytes);
    case TextEncoding::Utf8:
        return DecodeUtf8Text(StartsWith(bytes, {0xEF, 0xBB, 0xBF}) ? p + 3 : p, end);
    case TextEncoding::Utf16Le:
        return DecodeUtf16(StartsWith(bytes, {0xFF, 0xFE}) ? p + 2 : p, end, true, nullptr);
    case TextEncoding::Utf16Be:
        return DecodeUtf16(StartsWith(bytes, {0xFE, 0xFF}) ? p + 2 : p, end, false, nullptr);
    case TextEncoding::Detect:
        if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
            return DecodeUtf8Text(p + 3, end);
        if (StartsWith(bytes, {0xFF, 0xFE}))
            return DecodeUtf16(p + 2, end, true, nullptr);
        if (StartsWith(bytes, {0xFE, 0xFF}))
            return DecodeUtf16(p + 2, end, false, nullptr);
        return Cp1250().decode(bytes);
    }
    return Cp1250().decode(bytes);
}

namespace {

// What a character beyond ASCII says of the decoding that gave it, for telling which of the code
// pages a Polish file is in. ASCII reads alike in all of them and only gives the neighbours.
enum class Kind : unsigned char {
    Other,       // ASCII but a letter: digits, blanks, punctuation
    Lower,       // an ASCII lower-case letter
    Upper,       // an ASCII capital
    Polish,      // ą ć ę ł ń ó ś ź ż and their capitals
    LatinNear,   // a letter of the neighbouring languages: ä ö ü ß é á í ú ý č ď ě ň ř š ť ů ž…
    LatinRare,   // another letter of Latin-1 or Latin Extended-A: ă ĺ ľ ŕ ş ţ đ ő ű â î ô ç ë…
    LatinOdd,    // Latin Extended-B and phonetic letters, never met in a Polish statement
    Alphabet,    // Greek and Cyrillic of the living languages: names may be written in them
    RareScript,  // any other letter: old Cyrillic, Armenian, Hebrew, Arabic, CJK…
    Box,         // box-drawing characters, blocks and shades
    Control,     // a C1 control: a byte the code page has no character for
    Punctuation, // the marks of Polish typography: „ ” ‘ ’ – — … « » § ° €, the no-break space
    Symbol,      // any other mark
};

bool IsLetter(Kind k) {
    return k >= Kind::Lower && k <= Kind::RareScript;
}

bool IsLatin(Kind k) {
    return k >= Kind::Lower && k <= Kind::LatinOdd;
}

Kind KindOfWide(char16_t c) {
    static const QString kPolish = QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString kNear = QString::fromUtf8("äöüßéáíúýčďěňřšťůžÄÖÜÉÁÍÚÝČĎĚŇŘŠŤŮŽ");
    if (c <= 0x9F)
        return Kind::Control;
    if (kPolish.contains(QChar(c)))
        return Kind::Polish;
    if (kNear.contains(QChar(c)))
        return Kind::LatinNear;
    if (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7)
        return Kind::LatinRare;
    if (c >= 0x180 && c <= 0x2AF)
        return Kind::LatinOdd;
    if (c == 0xA0 || c == 0xA7 || c == 0xAB || c == 0xB0 || c == 0xBB)
        return Kind::Punctuation;
    if (c < 0x370)
        return Kind::Symbol;
    if (c == 0x386 || (c >= 0x388 && c <= 0x3CE) || (c >= 0x400 && c <= 0x45F) || c == 0x490 || c == 0x491)
        return Kind::Alphabet;
    if (c >= 0x2500 && c <= 0x25FF)
        return Kind::Box;
    switch (c) {
    case 0x2013:
    case 0x2014:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2026:
    case 0x20AC:
        return Kind::Punctuation;
    default:
        break;
    }
    if (c >= 0xDC00 && c <= 0xDFFF)
        return Kind::Other; // the second half of a pair, whose first half counted
    if (c >= 0xD800 && c <= 0xDBFF)
        return Kind::Symbol; // beyond the Basic Multilingual Plane: emoji and the like
    return QChar(c).isLetter() ? Kind::RareScript : Kind::Symbol;
}

// The kinds of U+0000 to U+05FF from a table, the rest by their ranges.
const std::array<Kind, 0x600> kKindTable = [] {
    std::array<Kind, 0x600> table{};
    for (char16_t u = 0; u < 0x600; ++u)
        table[u] = u >= 'a' && u <= 'z'   ? Kind::Lower
                   : u >= 'A' && u <= 'Z' ? Kind::Upper
                   : u < 0x80             ? Kind::Other
                                          : KindOfWide(u);
    return table;
}();

Kind KindOf(char16_t c) {
    return c < 0x600 ? kKindTable[c] : KindOfWide(c);
}

struct Likeness {
    int score = 0;       // how Polish the text looks: above 0 likely, below 0 unlikely
    int beyondAscii = 0; // the characters that counted
};

// How likely a line's text, as one decoding gave it, is for a Polish statement: a Polish letter
// counts for it; another Latin letter a little against it, more when it is a rare one or a capital
// in the middle of a lower-case word; a letter of another script mixed into a Latin word, a
// box-drawing character, a symbol, and most of all a control character, against it. Greek and
// Cyrillic words of their own, and the marks of Polish typography, count for nothing.
Likeness LikenessOf(const char16_t* s, qsizetype n) {
    Likeness r;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80)
            continue; // ASCII counts only as a neighbour, looked at from beside it
        const Kind k = KindOf(c);
        if (!(c >= 0xDC00 && c <= 0xDFFF)) {
            ++r.beyondAscii;
            const char16_t prevChar = i > 0 ? s[i - 1] : char16_t(0);
            const Kind prev = i > 0 ? KindOf(prevChar) : Kind::Other;
            const Kind next = i + 1 < n ? KindOf(s[i + 1]) : Kind::Other;
            const bool afterLower =
                prev == Kind::Lower || (IsLetter(prev) && prev != Kind::Upper && QChar(prevChar).isLower());
            switch (k) {
            case Kind::Polish:
            case Kind::LatinNear:
            case Kind::LatinRare:
            case Kind::LatinOdd:
                r.score += k == Kind::Polish ? 2 : k == Kind::LatinNear ? -1 : k == Kind::LatinRare ? -2 : -4;
                if (afterLower && QChar(c).isUpper())
                    r.score -= 3;
                break;
            case Kind::Alphabet:
            case Kind::RareScript:
                r.score -= k == Kind::RareScript ? 4 : 0;
                if (IsLatin(prev) || IsLatin(next))
                    r.score -= 4;
                break;
            case Kind::Box:
                r.score -= (IsLetter(prev) || IsLetter(next)) ? 5 : 3;
                break;
            case Kind::Control:
                r.score -= 6;
                break;
            case Kind::Punctuation:
                if (c != 0x2019 && IsLetter(prev) && IsLetter(next))
                    r.score -= 2;
                break;
            default:
                r.score -= 2;
                break;
            }
        }
    }
    return r;
}

// Whether a reading is plainly Polish: every character beyond ASCII a Polish letter, and none of
// their capitals after a letter that may be lower-case. Such a reading scores above zero, so the
// common line of a statement needs no scoring.
bool PlainlyPolish(const char16_t* s, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80)
            continue;
        if (c >= 0x600 || kKindTable[c] != Kind::Polish)
            return false;
        if (i > 0 && QChar(c).isUpper() && QChar(s[i - 1]).isLower())
            return false;
    }
    return true;
}

constexpr TextEncoding kCandidates[] = {TextEncoding::Windows1250, TextEncoding::Utf8, TextEncoding::Cp852};

// Decodes one stretch of bytes in one of the three candidates into `dst`.
char16_t* DecodeAs(TextEncoding encoding, const unsigned char* p, const unsigned char* end, char16_t* dst,
                   const char16_t* base, InvalidList* invalid, qsizetype& bad) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return DecodeUtf8(p, end, dst, base, invalid, bad);
    case TextEncoding::Cp852:
        return Cp852().decode(p, end, dst);
    default:
        return Cp1250().decode(p, end, dst);
    }
}

// A line as one candidate reads it.
struct Reading {
    bool valid = false; // no byte that the encoding cannot read as a sequence (UTF-8)
    Likeness likeness;
};

Reading ReadLineAs(TextEncoding encoding, const unsigned char* p, const unsigned char* end,
                   std::vector<char16_t>& scratch) {
    if (scratch.size() < static_cast<size_t>(end - p))
        scratch.resize(static_cast<size_t>(end - p));
    qsizetype bad = 0;
    char16_t* const base = scratch.data();
    const char16_t* stop = DecodeAs(encoding, p, end, base, base, nullptr, bad);
    return Reading{bad == 0, LikenessOf(base, stop - base)};
}

bool HasHighByte(const unsigned char* p, const unsigned char* end) {
    for (; p < end; ++p)
        if (*p >= 0x80)
            return true;
    return false;
}

// The end of the line that starts at p: the next CR or LF, or the end.
const unsigned char* LineEnd(const unsigned char* p, const unsigned char* end) {
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// Enough lines to decide a file's encoding; the lines after them are still looked at one by one.
constexpr int kVotingLines = 10000;

// The encoding of a file without a byte order mark: each line that holds bytes above 127 votes for
// the candidate that reads it most likely (of those that can read it at all); most votes win, then
// the higher sum of likeness, then Windows-1250, UTF-8, CP852 in this order. A file of ASCII alone
// is Windows-1250.
TextEncoding VoteEncoding(const unsigned char* p, const unsigned char* end) {
    std::array<qsizetype, 3> votes{};
    std::array<qint64, 3> sums{};
    std::vector<char16_t> scratch;
    int lines = 0;
    while (p < end && lines < kVotingLines) {
        const unsigned char* e = LineEnd(p, end);
        if (HasHighByte(p, e)) {
            int best = -1, bestScore = 0;
            for (int k = 0; k < 3; ++k) {
                const Reading reading = ReadLineAs(kCandidates[k], p, e, scratch);
                if (!reading.valid)
                    continue;
                sums[k] += reading.likeness.score;
                if (best < 0 || reading.likeness.score > bestScore) {
                    best = k;
                    bestScore = reading.likeness.score;
                }
            }
            ++votes[best];
            ++lines;
        }
        p = e < end ? e + 1 : e;
    }
    int winner = 0;
    for (int k = 1; k < 3; ++k)
        if (votes[k] > votes[winner] || (votes[k] == votes[winner] && sums[k] > sums[winner]))
            winner = k;
    return kCandidates[winner];
}

// The encoding that a byte order mark names, Detect when there is none.
TextEncoding MarkedEncoding(const QByteArray& bytes) {
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return TextEncoding::Utf8;
    if (StartsWith(bytes, {0xFF, 0xFE}))
        return TextEncoding::Utf16Le;
    if (StartsWith(bytes, {0xFE, 0xFF}))
        return TextEncoding::Utf16Be;
    return TextEncoding::Detect;
}

} // namespace

TextEncoding DetectEncoding(const QByteArray& bytes) {
    const TextEncoding marked = MarkedEncoding(bytes);
    if (marked != TextEncoding::Detect)
        return marked;
    return VoteEncoding(Bytes(bytes), Bytes(bytes) + bytes.size());
}

namespace {

// A line whose reading in the file's encoding is unlikely and whose reading in another candidate
// is more likely by at least this much is in that other encoding.
constexpr int kClearMargin = 4;

// Decodes the lines of [p, end) in the file's encoding straight into `dst`, and looks at every line
// with bytes above 127 whose reading is unlikely: when another candidate clearly reads it better,
// the line is read in that one (`mayMix`, the file's encoding was found by the content) or only told
// (the encoding was set or marked). Returns the end of the text written.
char16_t* DecodeLines(const unsigned char* p, const unsigned char* end, char16_t* dst, char16_t* base, bool mayMix,
                      DecodedText& out, InvalidList& invalid) {
    std::vector<char16_t> scratch;
    qsizetype line = 1;
    auto tell = [&](TextEncoding other, bool read) {
        ++out.otherEncodingLineCount;
        if (out.otherEncodingLines.size() < DecodedText::kMostFlawLines)
            out.otherEncodingLines.append(DecodedText::OtherEncodingLine{line, other, read});
        else if (out.firstOtherUncounted == 0)
            out.firstOtherUncounted = line;
    };
    while (p < end) {
        const unsigned char* e = p;
        bool high = false;
        for (; e < end && *e != '\r' && *e != '\n'; ++e)
            high |= *e >= 0x80;
        if (!high) {
            for (const unsigned char* q = p; q < e; ++q)
                *dst++ = *q;
        } else {
            char16_t* const lineStart = dst;
            const size_t invalidBefore = invalid.kept.size();
            const bool overflowedBefore = invalid.overflowed;
            qsizetype bad = 0;
            dst = DecodeAs(out.encoding, p, e, dst, base, &invalid, bad);
            const bool plain = bad == 0 && PlainlyPolish(lineStart, dst - lineStart);
            const Likeness current = plain ? Likeness{} : LikenessOf(lineStart, dst - lineStart);
            if (!plain && (bad > 0 || current.score <= 0)) {
                int best = -1;
                Reading bestReading;
                for (int k = 0; k < 3; ++k) {
                    if (kCandidates[k] == out.encoding)
                        continue;
                    const Reading reading = ReadLineAs(kCandidates[k], p, e, scratch);
                    if (reading.valid && (best < 0 || reading.likeness.score > bestReading.likeness.score)) {
                        best = k;
                        bestReading = reading;
                    }
                }
                if (best >= 0) {
                    const Likeness& other = bestReading.likeness;
                    const bool clear =
                        other.score >= -other.beyondAscii && (bad > 0 || other.score - current.score >= kClearMargin);
                    if (clear && mayMix) {
                        dst = lineStart;
                        invalid.kept.resize(invalidBefore);
                        invalid.overflowed = overflowedBefore;
                        qsizetype none = 0;
                        dst = DecodeAs(kCandidates[best], p, e, dst, base, nullptr, none);
                        tell(kCandidates[best], true);
                    } else if (clear || (bad == 0 && other.score > 0 && other.score > current.score)) {
                        tell(kCandidates[best], false);
                    }
                }
            }
        }
        if (e == end)
            break;
        if (*e == '\r' && e + 1 < end && e[1] == '\n') {
            *dst++ = u'\r';
            *dst++ = u'\n';
            e += 2;
        } else {
            *dst++ = *e++;
        }
        ++line;
        p = e;
    }
    return dst;
}

bool IsEnvelope(char16_t c) {
    return (c >= 0x01 && c <= 0x04) || c == 0x1A;
}

// A character that no text of the program keeps: C0 controls but tab, LF and CR, DEL, C1 controls,
// and U+FFFD, the mark of bytes that did not decode (or that another program could not read).
bool IsUnwanted(char16_t c, ControlCharacters keep) {
    if (c < 0x20)
        return c != u'\t' && c != u'\n' && c != u'\r' && !(c == 0 && keep == ControlCharacters::ImportText);
    return (c >= 0x7F && c <= 0x9F) || c == 0xFFFD;
}

bool IsBreak(char16_t c) {
    return c == u'\r' || c == u'\n';
}

} // namespace

namespace {

// The encoding that a line was read in: the file's, or the other one it was read in.
TextEncoding LineEncoding(const DecodedText& out, qsizetype line) {
    for (const DecodedText::OtherEncodingLine& other : out.otherEncodingLines)
        if (other.line == line && other.read)
            return other.encoding;
    return out.encoding;
}

// Takes out of the decoded text every character that no text keeps and notes each line where that
// happened with what was taken out: the bytes that did not decode, the bytes the code page has no
// character for, the control characters.
void RemoveUnwanted(DecodedText& out, ControlCharacters keep, const InvalidList& invalid) {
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
        return;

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
    size_t nextInvalid = 0; // the first of the bytes that did not decode at or after the position
    qsizetype lastFlawLine = 0;
    DecodedText::LineFlaws* record = nullptr; // where this line's flaws go; none beyond the lines kept
    for (qsizetype i = first; i < n; ++i) {
        const char16_t c = s[i];
        if (!IsUnwanted(c, keep))
            continue;
        // The lines are counted up to here before the run before it moves.
        const qsizetype at = lineAt(i);
        const bool atStart = atLineStart(i);
        const bool told = !(keep == ControlCharacters::BankFile && IsEnvelope(c) && (atStart || atLineEnd(i)));
        closeRun(i);
        runStart = i + 1;
        lastRemoved = i;
        lastAtStart = atStart;
        if (!told)
            continue;
        if (at != lastFlawLine) {
            lastFlawLine = at;
            ++out.flawLines;
            if (out.flaws.size() < DecodedText::kMostFlawLines) {
                out.flaws.append(DecodedText::LineFlaws{});
                record = &out.flaws.last();
                record->line = at;
                record->encoding = LineEncoding(out, at);
            } else {
                record = nullptr;
                if (out.firstUncounted == 0)
                    out.firstUncounted = at;
            }
        }
        if (!record)
            continue;
        if (c == 0xFFFD) {
            while (nextInvalid < invalid.kept.size() && invalid.kept[nextInvalid].at < i)
                ++nextInvalid;
            if (nextInvalid < invalid.kept.size() && invalid.kept[nextInvalid].at == i) {
                const InvalidBytes& bytes = invalid.kept[nextInvalid];
                ++record->invalidSequences;
                for (int k = 0; k < bytes.length; ++k)
                    if (record->invalidBytes.size() < DecodedText::LineFlaws::kMostListedBytes)
                        record->invalidBytes.append(bytes.bytes[k]);
            } else if (invalid.overflowed && (invalid.kept.empty() || i > invalid.kept.back().at)) {
                ++record->invalidSequences; // beyond those kept with their bytes
            } else {
                ++record->replacementCharacters;
            }
        } else if (record->encoding == TextEncoding::Windows1250 && c >= 0x80 && c <= 0x9F) {
            if (!record->unmappedBytes.contains(static_cast<unsigned char>(c)))
                record->unmappedBytes.append(static_cast<unsigned char>(c));
        } else if (!record->controls.contains(c)) {
            record->controls.append(c);
        }
    }
    closeRun(size); // the rest, with what stands after an import text's NUL
    out.text.truncate(write);
}

} // namespace

DecodedText DecodeFileText(const QByteArray& bytes, EncodingChoice choice, ControlCharacters keep) {
    DecodedText out;
    const unsigned char* const begin = Bytes(bytes);
    const unsigned char* const end = begin + bytes.size();
    const TextEncoding marked = MarkedEncoding(bytes);
    const bool fixed = choice.fixed && choice.encoding != TextEncoding::Detect;
    // An import text ends at its first NUL: what follows is never read, nor looked at to decide.
    const unsigned char* looked = end;
    if (keep == ControlCharacters::ImportText) {
        if (const void* nul = std::memchr(begin, 0, static_cast<size_t>(bytes.size())))
            looked = static_cast<const unsigned char*>(nul);
    }
    bool mayMix = false;
    if (fixed) {
        out.encoding = choice.encoding;
    } else {
        out.detected = true;
        if (marked != TextEncoding::Detect) {
            out.encoding = marked;
        } else {
            out.encoding = VoteEncoding(begin, looked);
            mayMix = true;
        }
    }
    if (choice.encoding != TextEncoding::Detect)
        out.settingGives = choice.encoding;
    else if (marked != TextEncoding::Detect)
        out.settingGives = marked; // the byte order mark decides
    else
        out.settingGives = TextEncoding::Windows1250;

    InvalidList invalid;
    if (out.encoding == TextEncoding::Utf16Le || out.encoding == TextEncoding::Utf16Be) {
        const bool little = out.encoding == TextEncoding::Utf16Le;
        out.text = DecodeUtf16(marked == out.encoding ? begin + 2 : begin, end, little, &invalid);
    } else {
        const unsigned char* start = begin;
        if (out.encoding == TextEncoding::Utf8 && marked == TextEncoding::Utf8)
            start += 3;
        out.text = QString(end - start, Qt::Uninitialized);
        char16_t* const base = reinterpret_cast<char16_t*>(out.text.data());
        char16_t* dst = base;
        if (start < looked)
            dst = DecodeLines(start, looked, dst, base, mayMix, out, invalid);
        qsizetype bad = 0;
        dst = DecodeAs(out.encoding, std::max(start, looked), end, dst, base, &invalid, bad);
        out.text.truncate(dst - base);
    }
    RemoveUnwanted(out, keep, invalid);
    out.contentShows =
        fixed && (out.flawLines > 0 || out.otherEncodingLineCount > 0) ? DetectEncoding(bytes) : out.encoding;
    return out;
}

namespace {

QString HexList(const QList<unsigned>& values, int digits) {
    QStringList parts;
    for (unsigned v : values)
        parts << QStringLiteral("0x") + QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
    return parts.join(QStringLiteral(", "));
}

QString FlawText(const DecodedText::LineFlaws& flaws) {
    QStringList parts;
    if (flaws.invalidSequences > 0) {
        QList<unsigned> bytes;
        for (unsigned char b : flaws.invalidBytes)
            bytes << b;
        QString list = HexList(bytes, 2);
        if (bytes.size() >= DecodedText::LineFlaws::kMostListedBytes)
            list += QStringLiteral(" i dalsze");
        // Unknown bytes (beyond those kept) are still bytes that were left out.
        const bool one = bytes.size() == 1 && flaws.invalidSequences == 1;
        parts << (bytes.isEmpty() ? QStringLiteral("bajty, które nie są poprawnym zapisem %1, zostały pominięte")
                                        .arg(EncodingName(flaws.encoding))
                  : one ? QStringLiteral("bajt %1 nie jest poprawnym zapisem %2 i został pominięty")
                              .arg(list, EncodingName(flaws.encoding))
                        : QStringLiteral("bajty %1 nie są poprawnym zapisem %2 i zostały pominięte")
                              .arg(list, EncodingName(flaws.encoding)));
    }
    if (!flaws.unmappedBytes.isEmpty()) {
        QList<unsigned> bytes;
        for (unsigned char b : flaws.unmappedBytes)
            bytes << b;
        parts << (bytes.size() == 1 ? QStringLiteral("bajt %1 nie ma znaku w kodowaniu %2 i został pominięty")
                                    : QStringLiteral("bajty %1 nie mają znaku w kodowaniu %2 i zostały pominięte"))
                     .arg(HexList(bytes, 2), EncodingName(flaws.encoding));
    }
    if (flaws.replacementCharacters > 0)
        parts << QStringLiteral("usunięto znak „%1” (U+FFFD), którym inny program zastąpił nieczytelny tekst")
                     .arg(QString(QChar(0xFFFD)));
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

QString OtherEncodingText(const DecodedText::OtherEncodingLine& other, TextEncoding fileEncoding) {
    if (other.read)
        return QStringLiteral("wiersz jest zapisany w kodowaniu %1, a reszta pliku w %2; odczytano go w kodowaniu %1, "
                              "sprawdź jego tekst")
            .arg(EncodingName(other.encoding), EncodingName(fileEncoding));
    return QStringLiteral(
               "wiersz wygląda na zapisany w kodowaniu %1, a odczytano go w kodowaniu %2; sprawdź jego tekst")
        .arg(EncodingName(other.encoding), EncodingName(fileEncoding));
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
    // The lines told one by one, in the order of the file.
    struct Told {
        qsizetype line;
        QString text;
    };
    QList<Told> told;
    for (const DecodedText::OtherEncodingLine& other : decoded.otherEncodingLines)
        told.append({other.line, OtherEncodingText(other, decoded.encoding)});
    for (const DecodedText::LineFlaws& flaws : decoded.flaws)
        told.append({flaws.line, FlawText(flaws)});
    std::stable_sort(told.begin(), told.end(), [](const Told& a, const Told& b) { return a.line < b.line; });
    for (const Told& t : told)
        notes.loss(QStringLiteral("Plik %1, wiersz %2: %3").arg(fileName, QString::number(t.line), t.text), fileName,
                   t.line);
    if (decoded.otherEncodingLineCount > decoded.otherEncodingLines.size())
        notes.loss(
            QStringLiteral("Plik %1: kodowanie znaków inne niż w reszcie pliku także w dalszych %2 wierszach, od "
                           "wiersza %3")
                .arg(fileName, QString::number(decoded.otherEncodingLineCount - decoded.otherEncodingLines.size()),
                     QString::number(decoded.firstOtherUncounted)),
            fileName, decoded.firstOtherUncounted);
    if (decoded.flawLines > decoded.flaws.size())
        notes.loss(QStringLiteral("Plik %1: takie same braki w dalszych %2 wierszach, od wiersza %3")
                       .arg(fileName, QString::number(decoded.flawLines - decoded.flaws.size()),
                            QString::number(decoded.firstUncounted)),
                   fileName, decoded.firstUncounted);
    if (!decoded.detected && (decoded.flawLines > 0 || decoded.otherEncodingLineCount > 0) &&
        decoded.contentShows != decoded.encoding)
        notes.warning(QStringLiteral("Plik %1 wygląda na zapisany w kodowaniu %2, a w ustawieniach wybrano %3")
                          .arg(fileName, EncodingName(decoded.contentShows), EncodingName(decoded.encoding)));
}

} // namespace jpkwb
