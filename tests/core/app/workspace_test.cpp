/*
 * Exercises the Workspace model behind the import screen: the fixed table of statement header
 * items, parsing of amount texts, the import settings store and the options it hands to the
 * parser. It also covers the three connection tables with their changed flags, the busy marker and
 * the list of data losses with their acceptance. Each test builds its own Workspace and reaches
 * its parts through header(), settings(), tables() and the loss calls, so no state carries between
 * tests. Header items and settings are described by static tables, and the tests walk them both by
 * index and by lookup to check that both routes reach the same entry.
 */
#include "app/settings.h"
#include "app/workspace.h"
#include "common/error.h"
#include "money_support.h"
#include "qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iterator>

using namespace jpkwb;

TEST(Workspace, HeaderItemsWithTheirKindsAndInitialValues) {
    Workspace ws;
    struct Case {
        HeaderItem item;
        const char* name;
        HeaderKind kind;
        const char* initialText;
        int limit;
    } cases[] = {
        {HeaderItem::CreatedAt, "ed_DataWytworzeniaJPK", HeaderKind::Text, "", 0},
        {HeaderItem::PeriodFrom, "ed_DataOd", HeaderKind::Date, "", 0},
        {HeaderItem::PeriodTo, "ed_DataDo", HeaderKind::Date, "", 0},
        {HeaderItem::Correction, "ed_CelZlozenia", HeaderKind::Check, "", 0},
        {HeaderItem::Currency, "ed_DomyslnyKodWaluty", HeaderKind::Text, "PLN", 3},
        {HeaderItem::TaxOffice, "ed_KodUrzedu", HeaderKind::Text, "", 4},
        {HeaderItem::Nip, "ed_NIP", HeaderKind::Text, "", 0},
        {HeaderItem::Regon, "ed_REGON", HeaderKind::Text, "", 0},
        {HeaderItem::FullName, "ed_PelnaNazwa", HeaderKind::Text, "", 70},
        {HeaderItem::CountryCode, "ed_KodKraju", HeaderKind::Text, "", 2},
        {HeaderItem::Voivodeship, "ed_Wojewodztwo", HeaderKind::Text, "", 36},
        {HeaderItem::County, "ed_Powiat", HeaderKind::Text, "", 36},
        {HeaderItem::Commune, "ed_Gmina", HeaderKind::Text, "", 36},
        {HeaderItem::Street, "ed_Ulica", HeaderKind::Text, "", 65},
        {HeaderItem::HouseNumber, "ed_NrDomu", HeaderKind::Text, "", 6},
        {HeaderItem::FlatNumber, "ed_NrLokalu", HeaderKind::Text, "", 6},
        {HeaderItem::City, "ed_Miejscowosc", HeaderKind::Text, "", 56},
        {HeaderItem::PostalCode, "ed_KodPocztowy", HeaderKind::Text, "", 8},
        {HeaderItem::PostOffice, "ed_Poczta", HeaderKind::Text, "", 56},
        {HeaderItem::Account, "ed_NumerRachunku", HeaderKind::Text, "", 30},
        {HeaderItem::OpeningBalance, "ed_SaldoPoczatkowe", HeaderKind::Amount, "0,00", 0},
        {HeaderItem::ClosingBalance, "ed_SaldoKoncowe", HeaderKind::Amount, "0,00", 0},
    };
    // The table must hold exactly one entry per case in the same order, because entries are
    // compared by index below.
    ASSERT_EQ(headerItems().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const HeaderItemInfo& info = headerItems()[i];
        EXPECT_EQ(info.item, c.item);
        // headerItemInfo must return the very entry stored in headerItems, which the address
        // comparison proves.
        EXPECT_EQ(&headerItemInfo(c.item), &info);
        EXPECT_EQ(info.controlName(), QLatin1String(c.name));
        EXPECT_EQ(info.kind, c.kind);
        if (c.kind != HeaderKind::Amount) { // an amount starts as 0, shown as "0,00"
            EXPECT_EQ(QString::fromUtf8(info.initialText), QLatin1String(c.initialText));
        }
        // A limit of 0 is expected where no typing limit applies, as for the dates, the check and
        // the amounts.
        EXPECT_EQ(info.typingLimit, c.limit);
        // Every item answers all three views: a text item reports kNoDate and a zero amount, and
        // an amount item reports "0,00" as its text.
        EXPECT_EQ(ws.header().text(c.item), QLatin1String(c.initialText));
        EXPECT_EQ(ws.header().date(c.item), kNoDate);
        EXPECT_EQ(ws.header().amount(c.item), Zl(0.0));
        // Lookup by control name ignores case, so the upper-cased name still finds the item.
        EXPECT_EQ(headerItemByControlName(QString::fromLatin1(c.name).toUpper()), c.item);
    }
    EXPECT_FALSE(ws.header().isCorrection());
    EXPECT_EQ(ws.header().values(), StatementHeader());
    EXPECT_EQ(headerItemByControlName(u"ed_Nieznane"), std::nullopt);
    // Lookup needs the whole control name with its prefix; the bare part after "ed_" finds
    // nothing.
    EXPECT_EQ(headerItemByControlName(u"NIP"), std::nullopt);
    // The JPK file name is a setting, not a header item.
    EXPECT_EQ(headerItemByControlName(u"fn_JPK"), std::nullopt);
    EXPECT_EQ(settingInfo(Setting::JpkFileName).kind, SettingKind::Text);
    EXPECT_EQ(ws.settings().text(Setting::JpkFileName), QStringLiteral("JPK_WB1.XML"));
}

TEST(Workspace, AmountFromText) {
    struct Case {
        const char* text;
        double amount; // the amount after the text, starting from 5: a text that is not wholly a
                       // number changes nothing
    } cases[] = {
        {"1 234,50", 1234.5},
        {"1\u00a0234.5", 1234.5},
        {"-30,5", -30.5},
        {"+7", 7},
        {"12 zł", 5},
        {"", 0},
        {"zł", 5},
        {"1.234,50", 1234.5}, // thousands grouped by points before the decimal comma
        {"1.23,50", 5},
        {"12-3", 5},
        {"-", 5},
        {",5", 5},
        {"5,", 5},
        {"--1", 5},
        {".", 5},
        {"0,00", 0},
        {"(100,00)", 5},
        {"1e3", 5},
        {"12,345", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh header for each case, with the amount set to 5 before the text. A rejected text
        // then shows as the unchanged 5 rather than as a default 0.
        StatementHeader h;
        h.setAmount(HeaderItem::ClosingBalance, Zl(5));
        // setText on an amount item parses the text into the amount and keeps the text as typed,
        // whether or not it parsed. For example, "1 234,50" and "1.234,50" both give 1234.5 and an
        // empty text gives 0, while "12,345" and "1e3" leave 5.
        h.setText(HeaderItem::ClosingBalance, QString::fromUtf8(c.text));
        EXPECT_EQ(h.amount(HeaderItem::ClosingBalance), Zl(c.amount));
        EXPECT_EQ(h.text(HeaderItem::ClosingBalance), QString::fromUtf8(c.text));
    }
    StatementHeader h;
    // Setting the amount rewrites the text: -1234.5 becomes "-1 234,50", with a blank between the
    // thousands and a decimal comma.
    h.setAmount(HeaderItem::ClosingBalance, Zl(-1234.5));
    EXPECT_EQ(h.text(HeaderItem::ClosingBalance), QStringLiteral("-1 234,50"));
    // A text item keeps any text and has no amount.
    h.setText(HeaderItem::Nip, QStringLiteral("12,5"));
    EXPECT_EQ(h.amount(HeaderItem::Nip), Zl(0.0));
    EXPECT_EQ(h.text(HeaderItem::Nip), QStringLiteral("12,5"));
}

TEST(Workspace, ImportSettingsStore) {
    Workspace ws;
    Settings& s = ws.settings();
    struct Case {
        Setting setting;
        const char* key;
        SettingKind kind;
        bool stored;
        const char* initialText;
        int items;
    } cases[] = {
        {Setting::FieldSeparator, "cb_separator_ItemIndex", SettingKind::ItemIndex, true, "", 4},
        {Setting::DecimalSign, "cb_koma_ItemIndex", SettingKind::ItemIndex, true, "", 2},
        {Setting::DateLayout, "cb_data_ItemIndex", SettingKind::ItemIndex, true, "", 4},
        {Setting::TrueWords, "edx_TRUE_Text", SettingKind::Text, false, "TAK;TRUE;true;T;1;", 0},
        {Setting::FalseWords, "edx_FALSE_Text", SettingKind::Text, false, "NIE;FALSE;false;F;0;", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // settingByKey ignores case, so the lowered key still finds its setting.
        EXPECT_EQ(settingByKey(QString::fromLatin1(c.key).toLower()), c.setting);
        const SettingInfo& info = settingInfo(c.setting);
        EXPECT_EQ(info.setting, c.setting);
        EXPECT_EQ(info.key, QLatin1String(c.key));
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.stored, c.stored);
        EXPECT_EQ(info.items.size(), c.items);
        // Item-index settings start at 0, their first item. Text settings start at their initial
        // text, which for the true and false word lists is a semicolon-ended list.
        if (c.kind == SettingKind::ItemIndex)
            EXPECT_EQ(s.itemIndex(c.setting), 0);
        else
            EXPECT_EQ(s.text(c.setting), QLatin1String(c.initialText));
    }
    EXPECT_EQ(settingInfo(Setting::DecimalSign).items, (QStringList{", - (przecinek)", ". - (kropka)"}));

    // An index outside the items means no selection; unknown keys name no setting.
    s.setItemIndex(Setting::DateLayout, 4);
    EXPECT_EQ(s.itemIndex(Setting::DateLayout), -1);
    s.setItemIndex(Setting::DateLayout, -7);
    EXPECT_EQ(s.itemIndex(Setting::DateLayout), -1);
    EXPECT_EQ(settingByKey(u"cb_nothing_ItemIndex"), std::nullopt);
    EXPECT_EQ(settingByKey(u"nothing"), std::nullopt);
    EXPECT_EQ(s.text(Setting::TrueWords), QStringLiteral("TAK;TRUE;true;T;1;"));
    s.setText(Setting::TrueWords, QStringLiteral("JA;"));
    // reset restores both kinds of setting, undoing the -1 index and the changed word list
    // together.
    s.reset();
    EXPECT_EQ(s.itemIndex(Setting::DateLayout), 0);
    EXPECT_EQ(s.text(Setting::TrueWords), QStringLiteral("TAK;TRUE;true;T;1;"));
}

TEST(Workspace, ImportSettingsForTheParser) {
    Workspace ws;
    Settings& s = ws.settings();
    struct Separator {
        int item;
        char16_t separator;
    } separators[] = {{0, u'\t'}, {1, u'|'}, {2, u';'}, {3, u','}, {-1, u'\0'}, {9, u'\0'}};
    // Indexes 0 to 3 give tab, bar, semicolon and comma. An index with no item gives a null QChar;
    // this holds for -1 and for 9, which setItemIndex turns into -1 since the list has four items.
    for (const auto& c : separators) {
        s.setItemIndex(Setting::FieldSeparator, c.item);
        // importOptionsOf reads the settings on each call, so every setItemIndex shows at once.
        EXPECT_EQ(importOptionsOf(s).lineFormat.separator, QChar(c.separator)) << c.item;
    }
    struct Decimal {
        int item;
        char16_t separator;
    } decimals[] = {{0, u','}, {1, u'.'}, {-1, u'.'}};
    for (const auto& c : decimals) {
        s.setItemIndex(Setting::DecimalSign, c.item);
        EXPECT_EQ(importOptionsOf(s).lineFormat.decimalSign, QChar(c.separator)) << c.item;
    }
    // The date layout index reaches the parser unchanged, including -1.
    for (int item : {0, 1, 2, 3, -1}) {
        s.setItemIndex(Setting::DateLayout, item);
        EXPECT_EQ(importOptionsOf(s).lineFormat.dateLayout, item);
    }
}

TEST(Workspace, TablesStartWithDefaultsAndClearFlags) {
    Workspace ws;
    const ConnectionTables& tables = ws.tables();
    for (TableKind kind : {TableKind::Header, TableKind::Rows, TableKind::Substitutions}) {
        SCOPED_TRACE(storedTableName(kind).toStdString());
        EXPECT_FALSE(tables.isChanged(kind));
        // defaultTable gives the contents each kind starts from; a new workspace equals it cell
        // for cell and has its changed flag clear.
        EXPECT_EQ(tables.table(kind), defaultTable(kind));
    }
    EXPECT_EQ(tables.table(TableKind::Header).rowCount(), 21);
    EXPECT_EQ(tables.table(TableKind::Rows).rowCount(), 7);
    EXPECT_EQ(tables.table(TableKind::Rows).cell(0, 6), QStringLiteral("SaldoOperacji"));
    EXPECT_EQ(tables.table(TableKind::Substitutions).rowCount(), 41);
}

TEST(Workspace, TypingSetsTheFlagOnlyForEditCharacters) {
    Workspace ws;
    ConnectionTables& tables = ws.tables();
    const auto nag = TableKind::Header;
    // None of these characters sets the flag: blank, colon, brackets, equals, minus, two non-ASCII
    // letters and tab.
    for (QChar c : QString::fromUtf8(" :[]=-ąŁ\t")) {
        tables.noteKeyTyped(nag, c);
        EXPECT_FALSE(tables.isChanged(nag)) << int(c.unicode());
    }
    // A character outside that set, here '#', marks the table changed. The flag belongs to one
    // table, so Rows and Substitutions stay clear.
    tables.noteKeyTyped(nag, u'#');
    EXPECT_TRUE(tables.isChanged(nag));
    tables.noteKeyTyped(nag, u' '); // a set flag stays set
    EXPECT_TRUE(tables.isChanged(nag));
    EXPECT_FALSE(tables.isChanged(TableKind::Rows) || tables.isChanged(TableKind::Substitutions));
    tables.noteKeyTyped(TableKind::Substitutions, u'7');
    EXPECT_TRUE(tables.isChanged(TableKind::Substitutions));
}

TEST(Workspace, ResetTouchesNoFlagAndLoadSetsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Workspace ws;
    ConnectionTables& tables = ws.tables();
    const auto wb = TableKind::Rows;

    tables.setCell(wb, 3, 1, QStringLiteral("1"));
    EXPECT_EQ(tables.table(wb).cell(3, 1), QStringLiteral("1"));
    // resetToDefault restores the cells but leaves the changed flag as it is, whether false here
    // or true after setChanged below.
    tables.resetToDefault(wb);
    EXPECT_FALSE(tables.isChanged(wb));
    EXPECT_EQ(tables.table(wb).cell(3, 1), QString());
    tables.setChanged(wb, true);
    tables.resetToDefault(wb);
    EXPECT_TRUE(tables.isChanged(wb));
    tables.setChanged(wb, false);

    // Saving touches no flag; loading the very same cells sets it.
    const QString path = dir.filePath(QStringLiteral("wb.ccv"));
    tables.saveFile(wb, path);
    EXPECT_FALSE(tables.isChanged(wb));
    tables.loadFile(wb, path);
    EXPECT_TRUE(tables.isChanged(wb));
    // The loaded file holds exactly the default cells, so the table equals defaultTable and yet
    // counts as changed.
    EXPECT_EQ(tables.table(wb), defaultTable(wb));

    // A file that cannot be read leaves the table and its flag.
    const auto nag = TableKind::Header;
    tables.setCell(nag, 2, 1, QStringLiteral("kept"));
    EXPECT_THROW(tables.loadFile(nag, dir.filePath(QStringLiteral("missing.ccv"))), Error);
    // The flag is still false after both setCell and the failed load, so neither of them sets it.
    EXPECT_FALSE(tables.isChanged(nag));
    EXPECT_EQ(tables.table(nag).cell(2, 1), QStringLiteral("kept"));
}

TEST(Workspace, BusyScopeMarksOneRunAtATime) {
    Workspace ws;
    QList<bool> seen;
    // Records each busyChanged value, so the test can check that nested scopes give only one true
    // and one false.
    QObject::connect(&ws, &Workspace::busyChanged, [&](bool busy) { seen.append(busy); });
    EXPECT_FALSE(ws.isBusy());
    {
        Workspace::BusyScope outer(ws);
        EXPECT_TRUE(outer.started());
        EXPECT_TRUE(ws.isBusy());
        {
            Workspace::BusyScope inner(ws);
            // A scope opened on a workspace that is already busy does not start, and its end must
            // not clear busy.
            EXPECT_FALSE(inner.started());
        }
        EXPECT_TRUE(ws.isBusy()); // the inner scope did not end the outer one
    }
    EXPECT_FALSE(ws.isBusy());
    EXPECT_EQ(seen, (QList<bool>{true, false}));
}

// A run replaces the losses of the parts it replaced: a loss goes once no part it belongs to is left,
// keeps the parts not replaced, and an accepted loss stays accepted when only losses go.
TEST(Workspace, ARunReplacesTheLossesOfThePartsItReplaced) {
    const DataParts header = DataPart::Header;
    const DataParts rows = DataPart::Rows;
    // A bank import replaces the rows and the account part together.
    const DataParts bank = DataParts(DataPart::Rows) | DataPart::Account;
    struct Case {
        const char* name;
        DataParts before;   // the parts of the one loss there
        DataParts replaced; // by a run without losses of its own
        DataParts after;    // empty: the loss went
    } cases[] = {
        {"the header's loss, the rows replaced", header, rows, header},
        {"the header's loss, a bank import", header, bank, header},
        {"the header's loss, the header replaced", header, DataParts(DataPart::Header) | DataPart::Account, {}},
        {"the rows' loss, the header replaced", rows, header, rows},
        {"the rows' loss, the rows replaced", rows, rows, {}},
        {"a loss of both, the rows replaced", header | rows, rows, header},
        {"a bank import's loss, the rows replaced by a text import", bank, rows, DataPart::Account},
        {"a bank import's loss, another bank import", bank, bank, {}},
        {"nothing replaced", kAllDataParts, {}, kAllDataParts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        // Only equality of the loss matters here, so its fields are arbitrary.
        const Loss loss{QStringLiteral("strata"), QStringLiteral("a.txt"), 3};
        // takeLosses gets the new losses, the parts each one belongs to, and the parts the run
        // replaced. Here one loss is tagged with c.before and nothing is replaced.
        ws.takeLosses({loss}, c.before, {});
        // Accepting before the second run lets the test check that a run which only removes losses
        // keeps the acceptance.
        ws.acceptLosses();
        int changes = 0;
        // Connected after the setup, so only the emissions of the replacing run are counted.
        QObject::connect(&ws, &Workspace::lossesChanged, [&] { ++changes; });
        // The replaced parts are taken out of the loss's parts, and the loss goes only when none
        // are left. For example, a bank loss (Rows|Account) with Rows replaced keeps Account.
        ws.takeLosses({}, DataParts(), c.replaced);
        if (c.after) {
            EXPECT_EQ(ws.losses(), QList<Loss>{loss});
            EXPECT_EQ(ws.lossParts(), QList<DataParts>{c.after});
        } else {
            EXPECT_TRUE(ws.losses().isEmpty());
            EXPECT_TRUE(ws.lossParts().isEmpty());
        }
        // lossesChanged fires once when the loss's parts shrink or the loss goes, and not at all
        // when none of its parts were replaced.
        EXPECT_EQ(changes, c.after == c.before ? 0 : 1);
        EXPECT_TRUE(ws.lossesAccepted());
    }
    // A new loss withdraws the acceptance, and a loss without parts belongs to every part.
    Workspace ws;
    ws.acceptLosses();
    // An empty part list makes the new loss belong to kAllDataParts. Replacing the rows in the
    // same call leaves it whole, so the replaced parts act only on losses already there.
    ws.takeLosses({{QStringLiteral("nowa"), QString(), 0}}, QList<DataParts>{}, rows);
    EXPECT_FALSE(ws.lossesAccepted());
    EXPECT_EQ(ws.lossParts(), QList<DataParts>{kAllDataParts});
}
