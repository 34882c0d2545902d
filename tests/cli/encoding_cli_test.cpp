// The encoding of an import file and of an MT940 file left to the content, through convert: Polish
// text in capitals reaches the JPK file exactly in each encoding; a line in another encoding, or
// bytes left out, is a loss naming the file and the line, and the file is written only with
// --accept-loss, holding what the loss says.
#include "test_paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringEncoder>

#include "cli_run.h"
#include "six_field_table.h"

#include <gtest/gtest.h>

namespace {

using jpktest::CliRun;
using jpktest::RunCli;

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Windows1250(const char* text) {
    QStringEncoder encoder("windows-1250");
    EXPECT_TRUE(encoder.isValid());
    return encoder.encode(utf8(text));
}

QByteArray Cp852(const char* text) {
    QStringEncoder encoder("IBM852");
    EXPECT_TRUE(encoder.isValid());
    return encoder.encode(utf8(text));
}

QByteArray Utf8(const char* text) {
    return QByteArray(text);
}

// The six-field table's settings with the encoding left to the content (the initial item, not chosen).
class CliEncodings : public SixFieldTable {
protected:
    QStringList byContent() const {
        QStringList out = settings();
        const qsizetype at = out.indexOf(QStringLiteral("cb_PL_ItemIndex=1"));
        EXPECT_GT(at, 0);
        out.remove(at - 1, 2);
        return out;
    }

    CliRun convert(const QString& input, bool acceptLoss) const {
        QFile::remove(output);
        QStringList args = QStringList{"convert", "--json", "-o", output} + byContent();
        if (acceptLoss)
            args << QStringLiteral("--accept-loss");
        return RunCli(args + QStringList{input});
    }
};

// Capitals only, and in Windows-1250 every pair of them is UTF-8 too.
const char* const kRows = "[Wyciagi_Start]\n"
                          "1;2024-03-04;FIRMA SPÓŁKA AKCYJNA;RÓŻNE;-10,50;89,50\n"
                          "2;2024-03-05;SPÓŁDZIELNIA MRÓŹ;DÓŁ;1,00;90,50\n"
                          "[Wyciagi_Koniec]\n";

} // namespace

// Rows whose only Polish letters are capitals, in each encoding: the JPK file holds them exactly,
// and nothing is lost.
TEST_F(CliEncodings, CapitalsReachTheFileInEachEncoding) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"Windows-1250", Windows1250(kRows)}, {"CP852", Cp852(kRows)}, {"UTF-8", Utf8(kRows)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = convert(write(QStringLiteral("wiersze.txt"), c.bytes), false);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(lossTexts(run.json()), QStringList());
        const QByteArray written = ReadAll(output);
        for (const char* piece :
             {"<NazwaPodmiotu>FIRMA SPÓŁKA AKCYJNA</NazwaPodmiotu>", "<OpisOperacji>RÓŻNE</OpisOperacji>",
              "<NazwaPodmiotu>SPÓŁDZIELNIA MRÓŹ</NazwaPodmiotu>", "<OpisOperacji>DÓŁ</OpisOperacji>"})
            EXPECT_TRUE(written.contains(piece)) << piece;
    }
}

// A line in another encoding than the rest, and bytes that no encoding reads: convert exits 1 naming
// the file and the line; with --accept-loss the file holds the line read in its own encoding, or
// the text without the bytes, as the loss says.
TEST_F(CliEncodings, WhatDoesNotReadAsTheRestIsALoss) {
    const char* const first = "[Wyciagi_Start]\n1;2024-03-04;Spółka;Zapłata;-10,50;89,50\n"
                              "2;2024-03-04;Łąka;Żółw;-1,00;88,50\n";
    const struct {
        const char* name;
        QByteArray bytes;
        const char* loss; // after "Plik NAME, wiersz "
        const char* inTheFile;
    } cases[] = {
        {"a UTF-8 row in a Windows-1250 file",
         Windows1250(first) + Utf8("3;2024-03-05;Zakład Usług Różnych;Opłata;1,00;89,50\n") +
             Windows1250("[Wyciagi_Koniec]\n"),
         "4: wiersz jest zapisany w kodowaniu UTF-8, a reszta pliku w Windows-1250; odczytano go w kodowaniu UTF-8, "
         "sprawdź jego tekst",
         "<NazwaPodmiotu>Zakład Usług Różnych</NazwaPodmiotu>"},
        {"a Windows-1250 row in capitals in a UTF-8 file",
         Utf8(first) + Windows1250("3;2024-03-05;FIRMA SPÓŁKA;RÓŻNE;1,00;89,50\n") + Utf8("[Wyciagi_Koniec]\n"),
         "4: wiersz jest zapisany w kodowaniu Windows-1250, a reszta pliku w UTF-8; odczytano go w kodowaniu "
         "Windows-1250, sprawdź jego tekst",
         "<NazwaPodmiotu>FIRMA SPÓŁKA</NazwaPodmiotu>"},
        {"a byte Windows-1250 has no character for",
         Windows1250(first) + Windows1250("3;2024-03-05;Łąka;Op") + "\x81" +
             Windows1250("łata;1,00;89,50\n[Wyciagi_Koniec]\n"),
         "4: bajt 0x81 nie ma znaku w kodowaniu Windows-1250 i został pominięty",
         "<OpisOperacji>Opłata</OpisOperacji>"},
        {"a byte that is no UTF-8 in a UTF-8 file",
         Utf8(first) + Utf8("3;2024-03-05;Łąka;Op") + "\xFF" + Utf8("łata;1,00;89,50\n[Wyciagi_Koniec]\n"),
         "4: bajt 0xFF nie jest poprawnym zapisem UTF-8 i został pominięty", "<OpisOperacji>Opłata</OpisOperacji>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = write(QStringLiteral("wiersze.txt"), c.bytes);
        CliRun run = convert(input, false);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(lossTexts(run.json()), QStringList{QStringLiteral("Plik %1, wiersz %2").arg(input, utf8(c.loss))});
        EXPECT_FALSE(QFile::exists(output));
        run = convert(input, true);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(ReadAll(output).contains(c.inTheFile)) << c.inTheFile;
    }
}

// The same through an MT940 file: capitals in Windows-1250 (each pair of them UTF-8 too) reach the
// file exactly; a UTF-8 line among them is a loss with its line.
TEST_F(CliEncodings, Mt940ByContent) {
    const QString settings = QStringLiteral(JPKWB_SOURCE_DIR "/examples/ustawienia_przyklad.ini");
    const char* const head = ":20:X\r\n:25:PL57102024720000640201234567\r\n:28C:5\r\n:60F:C240228PLN10,00\r\n"
                             ":61:2402290301C110,00NTRFNONREF\r\n";
    const char* const tail = ":62F:C240301PLN120,00\r\n-\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
        const char* loss; // none when empty
    } cases[] = {
        {"Windows-1250 capitals",
         Windows1250(head) + Windows1250(":86:150<00PRZELEW RÓŻNE\r\n<20MRÓŹ SPÓŁDZIELNIA\r\n") +
             Windows1250("<27FIRMA SPÓŁKA AKCYJNA\r\n") + Windows1250(tail),
         ""},
        {"a UTF-8 line among Windows-1250 ones",
         Windows1250(head) + Windows1250(":86:150<00PRZELEW RÓŻNE\r\n<20MRÓŹ SPÓŁDZIELNIA\r\n") +
             Utf8("<27FIRMA SPÓŁKA AKCYJNA\r\n") + Windows1250(tail),
         "wiersz 8: wiersz jest zapisany w kodowaniu UTF-8, a reszta pliku w Windows-1250; odczytano go w kodowaniu "
         "UTF-8, sprawdź jego tekst"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = write(QStringLiteral("wyciag.sta"), c.bytes);
        QFile::remove(output);
        const CliRun run = RunCli({"convert", "-c", settings, "--bank-file", input, "-o", output, "--json"});
        const QStringList losses = lossTexts(run.json());
        if (*c.loss == 0) {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_EQ(losses, QStringList());
            const QByteArray written = ReadAll(output);
            EXPECT_TRUE(written.contains("<NazwaPodmiotu>FIRMA SPÓŁKA AKCYJNA</NazwaPodmiotu>"));
            EXPECT_TRUE(written.contains("<OpisOperacji>MRÓŹ SPÓŁDZIELNIA</OpisOperacji>"));
        } else {
            EXPECT_EQ(run.exitCode, 1);
            ASSERT_EQ(losses.size(), 1);
            EXPECT_TRUE(losses[0].endsWith(utf8(c.loss))) << losses[0].toStdString();
            EXPECT_TRUE(losses[0].contains(QStringLiteral("wyciag.sta"))) << losses[0].toStdString();
            EXPECT_FALSE(QFile::exists(output));
        }
    }
}
