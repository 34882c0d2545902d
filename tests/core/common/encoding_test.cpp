// The encoding of a file found by how Polish its text reads in each candidate, lines of another
// encoding read in theirs and told, and bytes left out told as left out.
#include "common/encoding.h"
#include "common/notes.h"

#include "qt_printers.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <vector>

using namespace jpkwb;

namespace {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

QByteArray encode(const QString& text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Windows1250:
        return EncodeWindows1250(text);
    case TextEncoding::Cp852: {
        QStringEncoder cp852("IBM852");
        EXPECT_TRUE(cp852.isValid());
        return cp852.encode(text);
    }
    default:
        return text.toUtf8();
    }
}

struct Told {
    qsizetype line;
    QString text;
    friend bool operator==(const Told&, const Told&) = default;
};

void PrintTo(const Told& t, std::ostream* os) {
    *os << t.line << ": " << t.text.toStdString();
}

std::vector<Told> lossesOf(const DecodedText& decoded, EncodingChoice choice, QStringList* others = nullptr) {
    NoteList notes;
    TellDecoding(decoded, choice, QStringLiteral("f.txt"), notes);
    std::vector<Told> out;
    for (const Loss& loss : notes.losses)
        out.push_back({loss.line, loss.text});
    if (others) {
        others->clear();
        for (const NoteList::Note& note : notes.notes)
            if (!std::any_of(notes.losses.begin(), notes.losses.end(),
                             [&](const Loss& loss) { return loss.text == note.text; }))
                others->append(note.text);
    }
    return out;
}

const EncodingChoice kByContent{TextEncoding::Windows1250, false};

} // namespace

// The two code pages' tables give every byte the character the platform's converter gives it; a
// byte Windows-1250 has no character for stays the control character of its number. The platform's
// IBM 852 differs from the code page of Polish DOS and Windows in four bytes: it moves the controls
// 0x1A, 0x1C and 0x7F about and reads 0xAA as "ª"; these keep the code page's own characters.
TEST(EncodingTables, AgreeWithThePlatformsConverter) {
    const struct {
        const char* name;
        TextEncoding encoding;
        std::vector<std::pair<int, char16_t>> own;
    } pages[] = {{"windows-1250", TextEncoding::Windows1250, {}},
                 {"IBM852", TextEncoding::Cp852, {{0x1A, 0x1A}, {0x1C, 0x1C}, {0x7F, 0x7F}, {0xAA, 0xAC}}}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        QStringDecoder platform(page.name);
        ASSERT_TRUE(platform.isValid());
        for (int b = 0; b < 256; ++b) {
            const QByteArray byte(1, static_cast<char>(b));
            QString expected = platform(byte);
            if (expected == QString(QChar(0xFFFD)))
                expected = QString(QChar(char16_t(b)));
            for (const auto& [at, ch] : page.own)
                if (at == b)
                    expected = QString(QChar(ch));
            EXPECT_EQ(DecodeText(byte, page.encoding), expected) << "byte " << b;
        }
    }
}

// Polish text in capitals only, in lower case and mixed, in each of the three encodings: the content
// chooses the encoding that gives the text back exactly, with no loss; the choice is named when it
// is not the initial Windows-1250. Plain ASCII is read without a word.
TEST(EncodingByContent, PolishTextInEachEncoding) {
    const char* texts[] = {
        "SPÓŁKA",
        "FIRMA SPÓŁKA AKCYJNA\r\nRÓŻNE\r\nWSPÓLNOTA MIESZKANIOWA\r\n",
        "1;2024-03-04;PRZEDSIĘBIORSTWO ŻÓŁW;OPŁATA ZA ŚCIEKI - ŁÓDŹ;-10,50\n",
        "ŹRÓDŁO ĆMY;ŚWIĘTOKRZYSKA\n",
        "zażółć gęślą jaźń\nopłata za fakturę\n",
        "Zapłata za fakturę FV/1/2024 - dziękujemy;Spółdzielnia Mleczarska Łąka\r\n",
    };
    for (const char* text : texts) {
        for (TextEncoding encoding : {TextEncoding::Windows1250, TextEncoding::Utf8, TextEncoding::Cp852}) {
            SCOPED_TRACE(std::string(text) + " in " + EncodingName(encoding).toStdString());
            const QByteArray bytes = encode(utf8(text), encoding);
            EXPECT_EQ(DetectEncoding(bytes), encoding);
            const DecodedText decoded = DecodeFileText(bytes, kByContent, ControlCharacters::ImportText);
            EXPECT_EQ(decoded.encoding, encoding);
            EXPECT_EQ(decoded.text, utf8(text));
            QStringList notes;
            EXPECT_EQ(lossesOf(decoded, kByContent, &notes), std::vector<Told>{});
            EXPECT_EQ(notes, encoding == TextEncoding::Windows1250
                                 ? QStringList()
                                 : QStringList{utf8("Plik f.txt: kodowanie znaków rozpoznane po treści: %1 (w "
                                                    "ustawieniach wybrano Windows-1250)")
                                                   .arg(EncodingName(encoding))});
        }
    }
    const QByteArray ascii = "1;2024-03-04;PRZELEW;Oplata;-10,50\r\n";
    const DecodedText decoded = DecodeFileText(ascii, kByContent, ControlCharacters::ImportText);
    EXPECT_EQ(decoded.text, QString::fromLatin1(ascii));
    QStringList notes;
    EXPECT_EQ(lossesOf(decoded, kByContent, &notes), std::vector<Told>{});
    EXPECT_EQ(notes, QStringList());
}

// A line in another encoding than the rest of the file: when the content chose the encoding, the
// line is read in its own and told as a loss with its line; when the user set the encoding or the
// file has a byte order mark, the line is read as set and told.
TEST(EncodingByContent, LinesOfAnotherEncoding) {
    const QString w1250Lines[] = {utf8("Zapłata za fakturę"), utf8("SPÓŁKA AKCYJNA"), utf8("gęślą jaźń")};
    struct Case {
        const char* name;
        QByteArray bytes;
        EncodingChoice choice;
        TextEncoding encoding; // the file's
        QString text;
        std::vector<Told> losses;
    } cases[] = {
        {"a UTF-8 line in a Windows-1250 file",
         EncodeWindows1250(w1250Lines[0] + u'\n' + w1250Lines[1] + u'\n') + utf8("Zakład Usług Różnych\n").toUtf8() +
             EncodeWindows1250(w1250Lines[2] + u'\n'),
         kByContent,
         TextEncoding::Windows1250,
         utf8("Zapłata za fakturę\nSPÓŁKA AKCYJNA\nZakład Usług Różnych\ngęślą jaźń\n"),
         {{3, utf8("Plik f.txt, wiersz 3: wiersz jest zapisany w kodowaniu UTF-8, a reszta pliku w Windows-1250; "
                   "odczytano go w kodowaniu UTF-8, sprawdź jego tekst")}}},
        {"Windows-1250 lines in a UTF-8 file, one in capitals that is UTF-8 too",
         utf8("Zażółć gęślą jaźń\r\n").toUtf8() + EncodeWindows1250(utf8("Zakład\r\n")) +
             utf8("Opłata za prowadzenie rachunku\r\n").toUtf8() + EncodeWindows1250(utf8("RÓŻNE\r\n")) +
             utf8("Łąka\r\n").toUtf8(),
         kByContent,
         TextEncoding::Utf8,
         utf8("Zażółć gęślą jaźń\r\nZakład\r\nOpłata za prowadzenie rachunku\r\nRÓŻNE\r\nŁąka\r\n"),
         {{2, utf8("Plik f.txt, wiersz 2: wiersz jest zapisany w kodowaniu Windows-1250, a reszta pliku w UTF-8; "
                   "odczytano go w kodowaniu Windows-1250, sprawdź jego tekst")},
          {4, utf8("Plik f.txt, wiersz 4: wiersz jest zapisany w kodowaniu Windows-1250, a reszta pliku w UTF-8; "
                   "odczytano go w kodowaniu Windows-1250, sprawdź jego tekst")}}},
        {"a Windows-1250 line in a CP852 file",
         encode(utf8("Spółdzielnia Mleczarska\rŁĄKA\r"), TextEncoding::Cp852) + EncodeWindows1250(utf8("Zakład\r")),
         kByContent,
         TextEncoding::Cp852,
         utf8("Spółdzielnia Mleczarska\rŁĄKA\rZakład\r"),
         {{3, utf8("Plik f.txt, wiersz 3: wiersz jest zapisany w kodowaniu Windows-1250, a reszta pliku w CP852; "
                   "odczytano go w kodowaniu Windows-1250, sprawdź jego tekst")}}},
        {"a UTF-8 line in a file the user set to Windows-1250: read as set",
         EncodeWindows1250(w1250Lines[0] + u'\n') + utf8("Zakład\n").toUtf8(),
         EncodingChoice{TextEncoding::Windows1250, true},
         TextEncoding::Windows1250,
         utf8("Zapłata za fakturę\nZakĹ‚ad\n"),
         {{2, utf8("Plik f.txt, wiersz 2: wiersz wygląda na zapisany w kodowaniu UTF-8, a odczytano go w kodowaniu "
                   "Windows-1250; sprawdź jego tekst")}}},
        {"a Windows-1250 line after a UTF-8 byte order mark: read as UTF-8",
         "\xEF\xBB\xBF" + utf8("Łąka\n").toUtf8() + EncodeWindows1250(utf8("Zakład\n")),
         kByContent,
         TextEncoding::Utf8,
         utf8("Łąka\nZakad\n"),
         {{2, utf8("Plik f.txt, wiersz 2: wiersz wygląda na zapisany w kodowaniu Windows-1250, a odczytano go w "
                   "kodowaniu UTF-8; sprawdź jego tekst")},
          {2, utf8("Plik f.txt, wiersz 2: bajt 0xB3 nie jest poprawnym zapisem UTF-8 i został pominięty")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedText decoded = DecodeFileText(c.bytes, c.choice, ControlCharacters::ImportText);
        EXPECT_EQ(decoded.encoding, c.encoding);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(lossesOf(decoded, c.choice), c.losses);
    }

    // Beyond ten such lines the rest are counted.
    QByteArray many = EncodeWindows1250(utf8("Zapłata\nŁąka\nŻółw\n"));
    for (int k = 0; k < 12; ++k)
        many += EncodeWindows1250(utf8("Opłata\n")) + utf8("Zakład\n").toUtf8();
    const DecodedText decoded = DecodeFileText(many, kByContent, ControlCharacters::ImportText);
    EXPECT_EQ(decoded.text, utf8("Zapłata\nŁąka\nŻółw\n") + utf8("Opłata\nZakład\n").repeated(12));
    const std::vector<Told> losses = lossesOf(decoded, kByContent);
    ASSERT_EQ(losses.size(), 11u);
    EXPECT_EQ(losses[0].line, 5);
    EXPECT_EQ(losses[9].line, 23);
    EXPECT_EQ(losses[10], (Told{25, utf8("Plik f.txt: kodowanie znaków inne niż w reszcie pliku także w dalszych 2 "
                                         "wierszach, od wiersza 25")}));
}

// Bytes that no decoding can read as written are left out of the text, and the loss says exactly
// that, with the bytes: the text holds no replacement mark that a row would drop without a word.
TEST(EncodingByContent, LeftOutBytesAreToldAsLeftOut) {
    struct Case {
        const char* name;
        QByteArray bytes;
        EncodingChoice choice;
        QString text;
        std::vector<Told> losses;
    } cases[] = {
        {"bytes that are no UTF-8, the encoding set",
         utf8("Łąka\n").toUtf8() + "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\xFF g\xC4\x99\xC5\x9Bl\xC4\x85\xC3(\n",
         EncodingChoice{TextEncoding::Utf8, true},
         utf8("Łąka\nZażółć gęślą(\n"),
         {{2, utf8("Plik f.txt, wiersz 2: bajty 0xFF, 0xC3 nie są poprawnym zapisem UTF-8 i zostały pominięte")}}},
        {"a stray byte in a UTF-8 file, the encoding by content",
         utf8("Łąka\nZażółć").toUtf8() + "\xFF" + utf8(" gęślą\n").toUtf8(),
         kByContent,
         utf8("Łąka\nZażółć gęślą\n"),
         {{2, utf8("Plik f.txt, wiersz 2: bajt 0xFF nie jest poprawnym zapisem UTF-8 i został pominięty")}}},
        {"bytes Windows-1250 has no character for",
         "Op\xB3\x61ta\x81 za \x98rachunek\n",
         EncodingChoice{TextEncoding::Windows1250, true},
         utf8("Opłata za rachunek\n"),
         {{1, utf8("Plik f.txt, wiersz 1: bajty 0x81, 0x98 nie mają znaku w kodowaniu Windows-1250 i zostały "
                   "pominięte")}}},
        {"a replacement character that the file itself holds",
         utf8("Łąka\nZak\uFFFDad\n").toUtf8(),
         kByContent,
         utf8("Łąka\nZakad\n"),
         {{2, utf8("Plik f.txt, wiersz 2: usunięto znak „\uFFFD” (U+FFFD), którym inny program zastąpił nieczytelny "
                   "tekst")}}},
        {"half of a UTF-16 pair",
         QByteArray("\xFF\xFEZ\0a\0\x00\xD8k\0\n\0", 12),
         kByContent,
         utf8("Zak\n"),
         {{1, utf8("Plik f.txt, wiersz 1: bajty 0x00, 0xD8 nie są poprawnym zapisem UTF-16 i zostały pominięte")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedText decoded = DecodeFileText(c.bytes, c.choice, ControlCharacters::ImportText);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_FALSE(decoded.text.contains(QChar(0xFFFD)));
        EXPECT_EQ(lossesOf(decoded, c.choice), c.losses);
    }
}
