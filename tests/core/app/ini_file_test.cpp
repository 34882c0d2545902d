#include "app/ini_file.h"
#include "common/encoding.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace jpkwb;

TEST(IniFile, ReadsWindows1250AndKeepsOrder) {
    const QByteArray bytes = EncodeWindows1250(QString::fromUtf8(
        "; komentarz\r\n[Form_ImportJPKVAT]\r\nFormVersion=0\r\ned_PelnaNazwa_Text=  Zakład Łódź  \r\n"
        "cb_data_ItemIndex=1\nlinia bez znaku\r\n[Inna]\r\nx=1=2\r\n[form_importjpkvat]\r\nFORMVERSION=3\r\n"));
    const IniFile ini = IniFile::fromBytes(bytes);
    EXPECT_EQ(ini.sections(), QStringList({"Form_ImportJPKVAT", "Inna"}));
    EXPECT_EQ(ini.value("Form_ImportJPKVAT", "ed_PelnaNazwa_Text"), QString::fromUtf8("Zakład Łódź"));
    EXPECT_EQ(ini.value("Form_ImportJPKVAT", "formversion"), "3"); // keys and sections ignore case
    EXPECT_EQ(ini.value("Inna", "x"), "1=2");
    EXPECT_EQ(ini.value("Inna", "y", "def"), "def");
    EXPECT_EQ(ini.keys("Form_ImportJPKVAT"), QStringList({"FormVersion", "ed_PelnaNazwa_Text", "cb_data_ItemIndex"}));
}

TEST(IniFile, WritesAndReadsBack) {
    IniFile ini;
    ini.setValue("S", "NAG", QString::fromUtf8("Opisű#pozycjiűwartość domyślna˙"));
    ini.setValue("S", "multi", "a\r\nb\nc");
    ini.setValue("T\\U", "k", "v");
    const QByteArray bytes = ini.toBytes();
    EXPECT_TRUE(bytes.contains("warto\x9C\xE6 domy\x9Clna\xFF")); // single Windows-1250 bytes
    const IniFile back = IniFile::fromBytes(bytes);
    EXPECT_EQ(back.value("S", "NAG"), QString::fromUtf8("Opisű#pozycjiűwartość domyślna˙"));
    EXPECT_EQ(back.value("S", "multi"), "a  b c"); // a line break cannot break the file
    EXPECT_EQ(back.value("T\\U", "k"), "v");
    EXPECT_EQ(back.keys("S").size(), 2);
    IniFile copy = back;
    copy.removeSection("t\\u");
    EXPECT_EQ(copy.sections(), QStringList({"S"}));
}
