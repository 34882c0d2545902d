/*
 * Checks IniFile, the reader and writer of settings files. fromBytes parses Windows-1250 text, or
 * UTF-8 when it opens with a byte order mark; readFile checks the path's kind and size before
 * reading; toBytes writes Windows-1250 back. Sections and keys are matched without regard to
 * letter case, while sections() and keys() give the names as first spelled and in first-seen
 * order, and a later duplicate changes only the value. Values lose blanks at both ends and keep
 * everything after the first '='.
 */
#include "app/ini_file.h"
#include "common/encoding.h"
#include "common/error.h"
#include "qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace jpkwb;

TEST(IniFile, ReadsWindows1250AndKeepsOrder) {
    // Mixes CR LF with a bare LF, a ';' comment line and a line without '=', which yields no key,
    // as the key list at the end shows.
    const QByteArray bytes = EncodeWindows1250(QString::fromUtf8(
        "; komentarz\r\n[Form_ImportJPKVAT]\r\nFormVersion=0\r\ned_PelnaNazwa_Text=  Zakład Łódź  \r\n"
        "cb_data_ItemIndex=1\nlinia bez znaku\r\n[Inna]\r\nx=1=2\r\n[form_importjpkvat]\r\nFORMVERSION=3\r\n"));
    const IniFile ini = IniFile::fromBytes(bytes);
    // The lower-case duplicate section merges into the first one, so only two sections are listed,
    // in the first spelling.
    EXPECT_EQ(ini.sections(), QStringList({"Form_ImportJPKVAT", "Inna"}));
    EXPECT_EQ(ini.value("Form_ImportJPKVAT", "ed_PelnaNazwa_Text"), QString::fromUtf8("Zakład Łódź"));
    EXPECT_EQ(ini.value("Form_ImportJPKVAT", "formversion"), "3"); // keys and sections ignore case
    EXPECT_EQ(ini.value("Inna", "x"), "1=2");
    EXPECT_EQ(ini.value("Inna", "y", "def"), "def");
    // FORMVERSION from the later section neither adds a key nor renames the first one.
    EXPECT_EQ(ini.keys("Form_ImportJPKVAT"), QStringList({"FormVersion", "ed_PelnaNazwa_Text", "cb_data_ItemIndex"}));
}

// Every line end and a byte order mark: the file reads the same.
TEST(IniFile, ReadsAnyLineEndWithOrWithoutAByteOrderMark) {
    // The replace calls turn each '|' into the case's line end. The doubled '|' makes a blank line
    // before [Inna], which must be skipped with every line-end form, bare CR included.
    const QString text =
        QString::fromUtf8("[Form_ImportJPKVAT]|FormVersion=0|ed_PelnaNazwa_Text=Zakład Łódź||[Inna]|x=1|");
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"Windows-1250, CR LF", EncodeWindows1250(QString(text).replace(u'|', QStringLiteral("\r\n")))},
        {"Windows-1250, LF", EncodeWindows1250(QString(text).replace(u'|', u'\n'))},
        {"Windows-1250, CR", EncodeWindows1250(QString(text).replace(u'|', u'\r'))},
        {"UTF-8 with its mark, CR LF", "\xEF\xBB\xBF" + QString(text).replace(u'|', QStringLiteral("\r\n")).toUtf8()},
        {"UTF-8 with its mark, CR", "\xEF\xBB\xBF" + QString(text).replace(u'|', u'\r').toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IniFile ini = IniFile::fromBytes(c.bytes);
        EXPECT_EQ(ini.sections(), QStringList({"Form_ImportJPKVAT", "Inna"}));
        EXPECT_EQ(ini.keys("Form_ImportJPKVAT"), QStringList({"FormVersion", "ed_PelnaNazwa_Text"}));
        EXPECT_EQ(ini.value("Form_ImportJPKVAT", "ed_PelnaNazwa_Text"), QString::fromUtf8("Zakład Łódź"));
        EXPECT_EQ(ini.value("Inna", "x"), "1");
    }
}

TEST(IniFile, WritesAndReadsBack) {
    IniFile ini;
    // Every character here exists in Windows-1250, so the value must come back unchanged; the '#'
    // inside it is plain text, not a comment.
    ini.setValue("S", "NAG", QString::fromUtf8("Opisű#pozycjiűwartość domyślna˙"));
    // CR and LF each become one space on writing, so "a\r\nb\nc" reads back as "a", two spaces,
    // "b", one space, "c".
    ini.setValue("S", "multi", "a\r\nb\nc");
    ini.setValue("T\\U", "k", "v");
    const QByteArray bytes = ini.toBytes();
    EXPECT_TRUE(bytes.contains("warto\x9C\xE6 domy\x9Clna\xFF")); // single Windows-1250 bytes
    const IniFile back = IniFile::fromBytes(bytes);
    EXPECT_EQ(back.value("S", "NAG"), QString::fromUtf8("Opisű#pozycjiűwartość domyślna˙"));
    EXPECT_EQ(back.value("S", "multi"), "a  b c"); // a line break cannot break the file
    EXPECT_EQ(back.value("T\\U", "k"), "v");
    EXPECT_EQ(back.keys("S").size(), 2);
    // The copy has its own sections: removing from it leaves back intact. The removal matches the
    // section name regardless of letter case.
    IniFile copy = back;
    copy.removeSection("t\\u");
    EXPECT_EQ(copy.sections(), QStringList({"S"}));
}

// Large enough that a reader quadratic in the number of keys would run far past the test's time.
TEST(IniFile, ReadsEightyThousandKeysWithTheirValues) {
    // The section switch after 40,000 keys also checks that keys are filed under the section they
    // follow.
    constexpr int kKeys = 80'000;
    QByteArray text = "[Form_ImportJPKVAT]\r\n";
    for (int i = 0; i < kKeys; ++i) {
        if (i == kKeys / 2)
            text += "[Form_ImportJPKVAT\\TForm_ImportJPKVATgrid_WB]\r\n";
        // The blanks around '=' are trimmed from both the key and the value.
        text += "klucz_" + QByteArray::number(i) + " = warto\x9C\xE6 " + QByteArray::number(i * 7) + "\r\n";
    }
    // Later duplicates, in another letter case, win and keep the first-seen name and place.
    text += "[FORM_IMPORTJPKVAT]\r\nKLUCZ_0=nowa\r\nklucz_39999=ostatnia\r\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("JPK_WB1_Ustawienia.ini"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Unlike fromBytes, this goes through the path checks and reads the bytes from disk.
    const IniFile ini = IniFile::readFile(path);
    const QString first = QStringLiteral("Form_ImportJPKVAT");
    const QString second = QStringLiteral("Form_ImportJPKVAT\\TForm_ImportJPKVATgrid_WB");
    EXPECT_EQ(ini.sections(), QStringList({first, second}));
    const QStringList firstKeys = ini.keys(first);
    const QStringList secondKeys = ini.keys(second);
    ASSERT_EQ(firstKeys.size(), kKeys / 2);
    ASSERT_EQ(secondKeys.size(), kKeys / 2);
    for (int i = 0; i < kKeys; ++i) {
        const QString section = i < kKeys / 2 ? first : second;
        const QString key = QStringLiteral("klucz_%1").arg(i);
        const QString expected = i == 0       ? QStringLiteral("nowa")
                                 : i == 39999 ? QStringLiteral("ostatnia")
                                              : QString::fromUtf8("wartość %1").arg(i * 7);
        ASSERT_EQ(ini.value(section, key), expected) << i;
        // Position i within its section must hold klucz_i in its original lower-case spelling,
        // despite the upper-case override of key 0.
        ASSERT_EQ((i < kKeys / 2 ? firstKeys[i] : secondKeys[i - kKeys / 2]), key);
    }
    // klucz_40000 sits in the second section, so it is absent from the first; KLUCZ_79999 shows
    // that contains ignores letter case.
    EXPECT_FALSE(ini.contains(first, QStringLiteral("klucz_40000")));
    EXPECT_TRUE(ini.contains(second, QStringLiteral("KLUCZ_79999")));
}

TEST(IniFile, ReadFileRefusesWhatIsNotASaneSettingsFile) {
    QTemporaryDir dir;
    // At the bound: read. One byte more: refused before anything is read.
    const QString atBound = dir.filePath(QStringLiteral("duzy.ini"));
    {
        QFile file(atBound);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray head = "[S]\r\nk=v\r\n;";
        file.write(head);
        // Filler bytes make the file exactly kMaxFileSize long; the ';' before them turns the
        // filler into one comment line.
        file.write(QByteArray(IniFile::kMaxFileSize - head.size(), 'x'));
    }
    EXPECT_EQ(IniFile::readFile(atBound).value(QStringLiteral("S"), QStringLiteral("k")), "v");

    const QString over = dir.filePath(QStringLiteral("za_duzy.ini"));
    {
        QFile file(over);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // resize makes a file one byte past the bound without writing data, so the refusal must
        // come from the size alone.
        ASSERT_TRUE(file.resize(IniFile::kMaxFileSize + 1)); // sparse: nothing to read in
    }
    const QString fifo = dir.filePath(QStringLiteral("kolejka.ini"));
    // mkfifo is POSIX; readFile has to refuse the FIFO from its kind, before any open call could
    // block.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0); // opening it would wait for a writer
    const QString missing = dir.filePath(QStringLiteral("brak.ini"));

    struct Case {
        QString path;
        QString message;
    } cases[] = {
        {over, QStringLiteral("Plik ustawień \"%1\" jest za duży (16,1 MB, dozwolone najwyżej 16 MB); "
                              "nie został wczytany.")
                   .arg(over)},
        {fifo, QStringLiteral("Plik ustawień \"%1\" nie jest zwykłym plikiem; nie został wczytany.").arg(fifo)},
        {dir.path(),
         QStringLiteral("Plik ustawień \"%1\" nie jest zwykłym plikiem; nie został wczytany.").arg(dir.path())},
        {missing, QStringLiteral("Nie można otworzyć pliku ustawień \"%1\": plik nie istnieje.").arg(missing)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            IniFile::readFile(c.path);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}
