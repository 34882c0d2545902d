#include "app/workspace.h"
#include "common/error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace jpkwb;

TEST(Workspace, HeaderInputsWithTheirKindsAndInitialValues) {
    Workspace ws;
    struct Case {
        const char* name;
        HeaderKind kind;
        const char* initialText;
        int limit;
    } cases[] = {
        {"fn_JPK", HeaderKind::Text, "JPK_WB1.XML", 0},
        {"ed_CelZlozenia", HeaderKind::Check, "", 0},
        {"ed_DataWytworzeniaJPK", HeaderKind::Text, "", 0},
        {"ed_DataOd", HeaderKind::Date, "", 0},
        {"ed_DataDo", HeaderKind::Date, "", 0},
        {"ed_DomyslnyKodWaluty", HeaderKind::Text, "PLN", 3},
        {"ed_KodUrzedu", HeaderKind::Text, "", 4},
        {"ed_NIP", HeaderKind::Text, "", 0},
        {"ed_REGON", HeaderKind::Text, "", 0},
        {"ed_PelnaNazwa", HeaderKind::Text, "", 70},
        {"ed_KodKraju", HeaderKind::Text, "", 2},
        {"ed_Wojewodztwo", HeaderKind::Text, "", 36},
        {"ed_Powiat", HeaderKind::Text, "", 36},
        {"ed_Gmina", HeaderKind::Text, "", 36},
        {"ed_Ulica", HeaderKind::Text, "", 65},
        {"ed_NrDomu", HeaderKind::Text, "", 6},
        {"ed_NrLokalu", HeaderKind::Text, "", 6},
        {"ed_Miejscowosc", HeaderKind::Text, "", 56},
        {"ed_KodPocztowy", HeaderKind::Text, "", 8},
        {"ed_Poczta", HeaderKind::Text, "", 56},
        {"ed_NumerRachunku", HeaderKind::Text, "", 30},
        {"ed_SaldoPoczatkowe", HeaderKind::Amount, "0,00", 0},
        {"ed_SaldoKoncowe", HeaderKind::Amount, "0,00", 0},
    };
    ASSERT_EQ(ws.header().entries().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const HeaderEntry& e = ws.header().entries()[i];
        EXPECT_EQ(e.name(), QLatin1String(c.name));
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_EQ(e.text(), QLatin1String(c.initialText));
        EXPECT_EQ(e.typingLimit(), c.limit);
        EXPECT_EQ(e.date(), kNoDate);
        EXPECT_FALSE(e.checked());
        EXPECT_EQ(e.amount(), 0.0);
        EXPECT_EQ(ws.findHeader(QString::fromLatin1(c.name).toUpper()), &e);
    }
    EXPECT_EQ(ws.findHeader(u"ed_Nieznane"), nullptr);
    EXPECT_EQ(ws.findHeader(u"NIP"), nullptr);
}

TEST(Workspace, AmountFromText) {
    struct Case {
        const char* text;
        double amount; // the amount after the text, starting from 5
    } cases[] = {
        {"1 234,50", 1234.5},
        {"1\u00a0234.5", 1234.5},
        {"-30,5", -30.5},
        {"+7", 7},
        {"12 zł", 12},
        {"", 0},
        {"zł", 0},
        {"1.234,50", 5},
        {"12-3", 5},
        {"-", 5},
        {",5", 0.5},
        {"5,", 5},
        {"--1", 5},
        {".", 5},
        {"0,00", 0},
        {"(100,00)", 100},
        {"1e3", 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        HeaderEntry e(QStringLiteral("ed_SaldoKoncowe"), HeaderKind::Amount, QString(), 0);
        e.setAmount(5);
        e.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(e.amount(), c.amount);
        EXPECT_EQ(e.text(), QString::fromUtf8(c.text));
    }
    HeaderEntry e(QStringLiteral("ed_SaldoKoncowe"), HeaderKind::Amount, QString(), 0);
    e.setAmount(-1234.5);
    EXPECT_EQ(e.text(), QStringLiteral("-1 234,50"));
    // A text input keeps any text and has no amount.
    HeaderEntry t(QStringLiteral("ed_NIP"), HeaderKind::Text, QString(), 0);
    t.setText(QStringLiteral("12,5"));
    EXPECT_EQ(t.amount(), 0.0);
}

TEST(Workspace, ImportSettingsStore) {
    Workspace ws;
    ImportSettings& s = ws.settings();
    struct Case {
        const char* key;
        SettingKind kind;
        bool stored;
        int itemIndex;
        const char* text;
        int items;
    } cases[] = {
        {"cb_separator_ItemIndex", SettingKind::ItemIndex, true, 0, "", 4},
        {"cb_koma_ItemIndex", SettingKind::ItemIndex, true, 0, "", 2},
        {"cb_data_ItemIndex", SettingKind::ItemIndex, true, 0, "", 4},
        {"edx_TRUE_Text", SettingKind::Text, false, -1, "TAK;TRUE;true;T;1;", 0},
        {"edx_FALSE_Text", SettingKind::Text, false, -1, "NIE;FALSE;false;F;0;", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const Setting* setting = s.find(QString::fromLatin1(c.key).toLower());
        ASSERT_NE(setting, nullptr);
        EXPECT_EQ(setting->key(), QLatin1String(c.key));
        EXPECT_EQ(setting->kind(), c.kind);
        EXPECT_EQ(setting->stored(), c.stored);
        EXPECT_EQ(setting->items().size(), c.items);
        EXPECT_EQ(s.itemIndex(QString::fromLatin1(c.key)), c.itemIndex);
        EXPECT_EQ(s.text(QString::fromLatin1(c.key)), QLatin1String(c.text));
    }
    EXPECT_EQ(s.find(u"cb_separator_ItemIndex")->controlName(), QStringLiteral("cb_separator"));
    EXPECT_EQ(s.find(u"edx_TRUE_Text")->propertyName(), QStringLiteral("Text"));
    EXPECT_EQ(s.find(u"cb_koma_ItemIndex")->items(), (QStringList{", - (przecinek)", ". - (kropka)"}));

    // An index outside the items means no selection; unknown keys and wrong kinds change nothing.
    EXPECT_TRUE(s.setItemIndex(u"cb_data_ItemIndex", 4));
    EXPECT_EQ(s.itemIndex(u"cb_data_ItemIndex"), -1);
    EXPECT_FALSE(s.setItemIndex(u"cb_nothing_ItemIndex", 1));
    EXPECT_FALSE(s.setText(u"cb_data_ItemIndex", QStringLiteral("1")));
    EXPECT_FALSE(s.setItemIndex(u"edx_TRUE_Text", 1));
    EXPECT_EQ(s.text(u"edx_TRUE_Text"), QStringLiteral("TAK;TRUE;true;T;1;"));
    EXPECT_EQ(s.find(u"nothing"), nullptr);
    s.resetAll();
    EXPECT_EQ(s.itemIndex(u"cb_data_ItemIndex"), 0);
}

TEST(Workspace, ImportSettingsForTheParser) {
    Workspace ws;
    struct Separator {
        int item;
        char16_t separator;
    } separators[] = {{0, u'\t'}, {1, u'|'}, {2, u';'}, {3, u','}, {-1, u'\0'}, {9, u'\0'}};
    for (const auto& c : separators) {
        ws.settings().setItemIndex(u"cb_separator_ItemIndex", c.item);
        EXPECT_EQ(ws.ImportSeparator(), QChar(c.separator)) << c.item;
    }
    struct Decimal {
        int item;
        char16_t separator;
    } decimals[] = {{0, u','}, {1, u'.'}, {-1, u'.'}};
    for (const auto& c : decimals) {
        ws.settings().setItemIndex(u"cb_koma_ItemIndex", c.item);
        EXPECT_EQ(ws.ImportDecimalSeparator(), QChar(c.separator)) << c.item;
    }
    for (int item : {0, 1, 2, 3, -1}) {
        ws.settings().setItemIndex(u"cb_data_ItemIndex", item);
        EXPECT_EQ(ws.ImportDateLayout(), item);
    }
}

TEST(Workspace, TablesStartWithDefaultsAndClearFlags) {
    Workspace ws;
    EXPECT_FALSE(ws.SaveNAG || ws.SaveWB || ws.SaveDEF);
    EXPECT_EQ(ws.SG_NAG().rowCount(), 21);
    EXPECT_EQ(ws.tab_WB().rowCount(), 7);
    EXPECT_EQ(ws.tab_WB().cell(0, 6), QStringLiteral("SaldoOperacji"));
    EXPECT_EQ(ws.SG_DEFAULT().rowCount(), 41);
    EXPECT_EQ(&ws.table(Workspace::TableId::DEF), &ws.SG_DEFAULT());
    EXPECT_EQ(&ws.changeFlag(Workspace::TableId::WB), &ws.SaveWB);
}

TEST(Workspace, TypingSetsTheFlagOnlyForEditCharacters) {
    Workspace ws;
    const auto nag = Workspace::TableId::NAG;
    for (QChar c : QString::fromUtf8(" :[]=-ąŁ\t")) {
        ws.tableKeyPressed(nag, c);
        EXPECT_FALSE(ws.SaveNAG) << int(c.unicode());
    }
    ws.tableKeyPressed(nag, u'#');
    EXPECT_TRUE(ws.SaveNAG);
    ws.tableKeyPressed(nag, u' '); // a set flag stays set
    EXPECT_TRUE(ws.SaveNAG);
    EXPECT_FALSE(ws.SaveWB || ws.SaveDEF);
    ws.tableKeyPressed(Workspace::TableId::DEF, u'7');
    EXPECT_TRUE(ws.SaveDEF);
}

TEST(Workspace, ResetTouchesNoFlagAndLoadSetsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Workspace ws;
    const auto wb = Workspace::TableId::WB;

    ws.tab_WB().setCell(3, 1, QStringLiteral("1"));
    ws.resetTable(wb);
    EXPECT_FALSE(ws.SaveWB);
    EXPECT_EQ(ws.tab_WB().cell(3, 1), QString());
    ws.SaveWB = true;
    ws.resetTable(wb);
    EXPECT_TRUE(ws.SaveWB);
    ws.SaveWB = false;

    // Saving touches no flag; loading the very same cells sets it.
    const QString path = dir.filePath(QStringLiteral("wb.ccv"));
    ws.saveTable(wb, path);
    EXPECT_FALSE(ws.SaveWB);
    ws.loadTable(wb, path);
    EXPECT_TRUE(ws.SaveWB);

    // A file that cannot be read leaves the table and its flag.
    ws.SaveNAG = false;
    ws.SG_NAG().setCell(2, 1, QStringLiteral("kept"));
    EXPECT_THROW(ws.loadTable(Workspace::TableId::NAG, dir.filePath(QStringLiteral("missing.ccv"))), Error);
    EXPECT_FALSE(ws.SaveNAG);
    EXPECT_EQ(ws.SG_NAG().cell(2, 1), QStringLiteral("kept"));
}
