/*
 * Checks how settings reach and leave the settings file. settingsFileName and locateSettingsFile
 * choose the file; SettingsStore::load reads it; prepareWorkspace puts its values into a Workspace
 * and lists what could not be used; saveSettings followed by writeFile puts the workspace back.
 * Single properties pass through applySettingValue and settingValueText, which also decide which
 * texts a key accepts. The tests also pin down what is carried over as found: unknown keys and
 * sections, the key order, and stored connection tables that were not flagged as changed. They
 * also check that a new start resets a workspace.
 */
#include "app/settings.h"
#include "app/settings_file.h"
#include "app/ui_rules.h"
#include "app/workspace.h"
#include "common/encoding.h"
#include "common/error.h"
#include "common/file_io.h"
#include "mapping/connection_table.h"
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

// The section holding the window's properties; every key lookup below uses it.
const QString kSection = QStringLiteral("Form_ImportJPKVAT");

// The keys of the stored properties, in the order in which the file keeps them.
QStringList storedKeys() {
    QStringList keys;
    for (const StoredProperty& property : storedProperties())
        keys << property.key;
    return keys;
}

// Writes INI text (given as UTF-8 here) in Windows-1250 and loads it into a workspace the way the
// program starts.
class SettingsFileTest : public ::testing::Test {
protected:
    // The text is encoded to Windows-1250 before writing, the encoding the reader takes when there
    // is no byte order mark. The default name is the one settingsFileName gives without a
    // configuration value.
    QString writeIni(const QString& text, const char* name = "JPK_WB1_Ustawienia.ini") {
        const QString path = dir.filePath(QString::fromLatin1(name));
        WriteFileAtomically(path, EncodeWindows1250(text));
        return path;
    }
    // What of the file could not be used, as the user is told it.
    QStringList start(Workspace& ws, const QString& iniText) {
        SettingsStore store;
        store.load(writeIni(iniText));
        QStringList problems;
        prepareWorkspace(ws, store, &problems);
        return problems;
    }
    // Removed with its files when each test ends.
    QTemporaryDir dir;
};

// A value for every stored property, none of them its initial value.
const std::pair<const char*, const char*> kEveryKey[] = {
    {"PageControl_ActivePage", "ts_imp_WB"},
    {"ed_DomyslnyKodWaluty_Text", "EUR"},
    {"ed_KodUrzedu_Text", "2412"},
    {"cb_data_ItemIndex", "3"},
    {"cb_koma_ItemIndex", "1"},
    {"cb_PL_ItemIndex", "2"},
    {"cb_separator_ItemIndex", "-1"},
    {"ed_Gmina_Text", "Gliwice"},
    {"ed_KodKraju_Text", "PL"},
    {"ed_KodPocztowy_Text", "44-100"},
    {"ed_KodUrzedu_TextHint", "np. 2412"},
    {"ed_Miejscowosc_Text", "Gliwice"},
    {"ed_NIP_Text", "9542751368"},
    {"ed_NrDomu_Text", "27"},
    {"ed_NrLokalu_Text", "4"},
    {"ed_PelnaNazwa_Text", "Przedsiębiorstwo \"Gliwbud\" Sp. z o.o."},
    {"ed_Poczta_Text", "Gliwice"},
    {"ed_Powiat_Text", "gliwicki"},
    {"ed_REGON_Text", "243567891"},
    {"ed_Ulica_Text", "ul. Zwycięstwa"},
    {"ed_Wojewodztwo_Text", "śląskie"},
    {"edx_Nag_Koniec_Text", "#koniec"},
    {"edx_Nag_Start_Text", "#start"},
    {"edx_wb_koniec_Text", "=== KONIEC ==="},
    {"edx_wb_start_Text", "=== WYCIĄGI ==="},
    {"edx_Wyroznik_Text", "Eksport=WB"},
    {"fn_JPK_Text", "JPK_WB_2024_03.xml"},
    {"rb_nag_kolumny_Checked", "FALSE"},
    {"rb_nag_OsobnyPlik_Checked", "TRUE"},
    {"rb_nag_wiersz_Checked", "TRUE"},
    {"rb_nag_WspolnyPlik_Checked", "FALSE"},
    {"rb_sp_BrakPliku_Checked", "FALSE"},
    {"rb_wb_kolumny_Checked", "TRUE"},
    {"rb_wb_OsobnyPlik_Checked", "TRUE"},
    {"rb_wb_wiersze_Checked", "FALSE"},
    {"rb_wb_WspolnyPlik_Checked", "FALSE"},
    {"chb_nag_OdDrugiegoWiersza_Checked", "TRUE"},
    {"chb_wb_OdDrugiegoWiersza_Checked", "TRUE"},
    {"chb_wyroznik_Checked", "TRUE"},
    {"chb_zaslon_Checked", "TRUE"},
    {"chb_wb_append_Checked", "TRUE"},
    {"chb_Imp_Application_Checked", "TRUE"},
    {"fn_Imp_Aplikacja_FileName", "C:\\Program Files\\FK\\eksport.exe"},
    {"fn_Imp_PlikWymiany_FileName", "C:\\Dane\\wb.txt"},
    {"chb_Weryfikuj_Checked", "TRUE"},
};

} // namespace

// With no value the name is the Ustawienia one. Any value, even an empty one, gives a Config name
// followed by the value's last part after a '/', '\' or ':' separator. "07/" leaves nothing after
// the '/' and yields the bare Config name; "..." is kept as written.
TEST(SettingsFileName, NameRule) {
    struct Case {
        std::optional<QString> cnf;
        const char* name;
    } cases[] = {
        {std::nullopt, "JPK_WB1_Ustawienia.ini"},
        {QString(), "JPK_WB1_Config.ini"},
        {QStringLiteral("07"), "JPK_WB1_Config07.ini"},
        {QStringLiteral("C:\\Dane\\firma\\07"), "JPK_WB1_Config07.ini"},
        {QStringLiteral("../../etc/07"), "JPK_WB1_Config07.ini"},
        {QStringLiteral("D:07"), "JPK_WB1_Config07.ini"},
        {QStringLiteral("..."), "JPK_WB1_Config....ini"},
        {QStringLiteral("07/"), "JPK_WB1_Config.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cnf.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(settingsFileName(c.cnf), QLatin1String(c.name));
    }
}

TEST(SettingsFileName, BesideTheProgramOrInTheUserConfiguration) {
    // Test mode points QStandardPaths at a separate location, so the user's real configuration
    // folder is not touched.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir programDir;
    const QString name = QStringLiteral("JPK_WB1_Ustawienia.ini");
    // A writable program folder is both read and written.
    const SettingsLocation writable = locateSettingsFile(name, programDir.path());
    EXPECT_EQ(writable.readPath, QDir(programDir.path()).filePath(name));
    EXPECT_EQ(writable.writePath, writable.readPath);

    // A folder that cannot be written (here: one that does not exist): the user's configuration
    // folder is written, and read once the file is there.
    const QString missing = programDir.filePath(QStringLiteral("zainstalowany"));
    // Until a file exists in the configuration folder, reading still looks beside the program;
    // writing goes to the configuration folder at once.
    const SettingsLocation installed = locateSettingsFile(name, missing);
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    EXPECT_EQ(installed.writePath, QDir(configDir).filePath(name));
    EXPECT_EQ(installed.readPath, QDir(missing).filePath(name));
    ASSERT_TRUE(QDir().mkpath(configDir));
    WriteFileAtomically(installed.writePath, "[Form_ImportJPKVAT]\r\n");
    // Once the file exists there, the configuration folder is read as well.
    EXPECT_EQ(locateSettingsFile(name, missing).readPath, installed.writePath);
    // Removed so the later check starts without a file in the configuration folder.
    QFile::remove(installed.writePath);

    // An installed layout counts as installed even where the folder can be written (the
    // superuser): bin/ beside share/jpkwb keeps no settings.
    QTemporaryDir prefix;
    // bin/ next to share/jpkwb marks an installed layout, so its settings go to the configuration
    // folder even when bin/ is writable.
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("share/jpkwb")));
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    EXPECT_EQ(locateSettingsFile(name, bin).writePath, QDir(configDir).filePath(name));
}

// A path with no file behind it loads without error, and the workspace gets the initial values.
// The file then written starts with FormVersion, lists every stored key in order, and ends with
// the three table keys.
TEST_F(SettingsFileTest, FirstStartWithoutAFileWritesEveryKeyInOrder) {
    Workspace ws;
    SettingsStore store;
    store.load(dir.filePath(QStringLiteral("nie_ma.ini")));
    prepareWorkspace(ws, store);
    store.saveSettings(ws);
    const QString path = dir.filePath(QStringLiteral("nowy.ini"));
    store.writeFile(path);

    const IniFile written = IniFile::fromBytes(ReadWholeFile(path));
    EXPECT_EQ(written.sections(), QStringList{kSection});
    EXPECT_EQ(written.keys(kSection), (QStringList{"FormVersion"} + storedKeys() + QStringList{"NAG", "WB", "DEF"}));
    EXPECT_EQ(written.value(kSection, QStringLiteral("FormVersion")), QStringLiteral("0"));
    for (const char* table : {"NAG", "WB", "DEF"})
        EXPECT_EQ(written.value(kSection, QString::fromLatin1(table), QStringLiteral("?")), QString()) << table;
    EXPECT_EQ(written.value(kSection, QStringLiteral("rb_nag_kolumny_Checked")), QStringLiteral("TRUE"));
    EXPECT_EQ(written.value(kSection, QStringLiteral("cb_PL_ItemIndex")), QStringLiteral("0"));
    EXPECT_EQ(written.value(kSection, QStringLiteral("PageControl_ActivePage")), QStringLiteral("ts_Naglowek"));
    EXPECT_EQ(written.value(kSection, QStringLiteral("fn_JPK_Text")), QStringLiteral("JPK_WB1.XML"));
    // These three keys are not written on a first start, although isSettingKey accepts
    // edx_TRUE_Text.
    EXPECT_FALSE(written.contains(kSection, QStringLiteral("edx_TRUE_Text")));
    EXPECT_FALSE(written.contains(kSection, QStringLiteral("e_Params_Text")));
    EXPECT_FALSE(written.contains(kSection, QStringLiteral("ed_NumerRachunku_Text")));
}

// Each key is applied through the same path a file uses and must be accepted; a refusal names the
// key.
TEST_F(SettingsFileTest, EveryKeyWrittenAndReadBack) {
    Workspace ws;
    for (const auto& [key, value] : kEveryKey)
        ASSERT_TRUE(applySettingValue(ws, QString::fromLatin1(key), QString::fromUtf8(value))) << key;
    // chb_Imp_Application came after the header choice in this list, so it stays ticked although
    // gb_Exe is hidden, exactly as restoring such a file does.
    ws.tables().setCell(TableKind::Rows, 3, 1, QStringLiteral("1"));
    ws.tables().setCell(TableKind::Rows, 4, 3, QString::fromUtf8("Bank – opłaty"));
    ws.tables().setChanged(TableKind::Rows, true);
    ws.tables().setCell(TableKind::Substitutions, 1, 2,
                        QStringLiteral("Oddział")); // changed but not flagged: not stored

    SettingsStore store;
    store.saveSettings(ws);
    // saveSettings clears the flag of the table it stored.
    EXPECT_FALSE(ws.tables().isChanged(TableKind::Rows));
    const QString path = dir.filePath(QStringLiteral("JPK_WB1_Config07.ini"));
    store.writeFile(path);

    // The file is Windows-1250 text.
    const QByteArray bytes = ReadWholeFile(path);
    // The Polish letters are single Windows-1250 bytes, lines end in CR LF, and backslashes in
    // paths are written as they are, with no escaping.
    EXPECT_TRUE(bytes.contains("ed_Ulica_Text=ul. Zwyci\xeastwa\r\n"));
    EXPECT_TRUE(bytes.contains("ed_Wojewodztwo_Text=\x9cl\xb9skie\r\n"));
    EXPECT_TRUE(bytes.contains("fn_Imp_Aplikacja_FileName=C:\\Program Files\\FK\\eksport.exe\r\n"));

    Workspace restored;
    SettingsStore readBack;
    readBack.load(path);
    prepareWorkspace(restored, readBack);
    // Every key must return the text it was given, including -1 for an index and the quotes inside
    // the full name.
    for (const auto& [key, value] : kEveryKey) {
        SCOPED_TRACE(key);
        EXPECT_EQ(settingValueText(restored, QString::fromLatin1(key)), QString::fromUtf8(value));
    }
    EXPECT_EQ(restored.tables().table(TableKind::Rows), ws.tables().table(TableKind::Rows));
    EXPECT_EQ(restored.tables().table(TableKind::Rows).cell(4, 3), QString::fromUtf8("Bank – opłaty"));
    EXPECT_EQ(restored.tables().table(TableKind::Substitutions).cell(1, 2), QString()); // not flagged, not stored
    // A restored workspace starts with no table flagged, so nothing is stored again unless it is
    // edited.
    for (TableKind kind : {TableKind::Header, TableKind::Rows, TableKind::Substitutions})
        EXPECT_FALSE(restored.tables().isChanged(kind));
}

// Boolean keys accept TRUE, true, YES, Y, 1 and -1 as true, and NO, N, 0 and FALSE as false. "T",
// "maybe" and an empty text are refused. Indexes are integers trimmed of blanks, -1 or a listed
// item; others are refused. Page names match regardless of letter case and come back in their own
// spelling. The initial values seen here are FALSE, TRUE for rb_wb_wiersze, 0 and ts_Naglowek.
TEST_F(SettingsFileTest, ValueForms) {
    struct Case {
        const char* key;
        const char* value;
        const char* after; // the value read back; the initial value when it does not apply
        bool applies;
    } cases[] = {
        {"chb_wb_append_Checked", "TRUE", "TRUE", true},
        {"chb_wb_append_Checked", "true", "TRUE", true},
        {"chb_wb_append_Checked", "YES", "TRUE", true},
        {"chb_wb_append_Checked", "Y", "TRUE", true},
        {"chb_wb_append_Checked", "1", "TRUE", true},
        {"chb_wb_append_Checked", "-1", "TRUE", true},
        {"chb_wb_append_Checked", "maybe", "FALSE", false},
        {"chb_wb_append_Checked", "", "FALSE", false},
        {"rb_wb_wiersze_Checked", "NO", "FALSE", true},
        {"rb_wb_wiersze_Checked", "N", "FALSE", true},
        {"rb_wb_wiersze_Checked", "0", "FALSE", true},
        {"rb_wb_wiersze_Checked", "FALSE", "FALSE", true},
        {"rb_wb_wiersze_Checked", "T", "TRUE", false},
        {"cb_data_ItemIndex", "2", "2", true},
        {"cb_data_ItemIndex", " 3 ", "3", true},
        {"cb_data_ItemIndex", "7", "0", false}, // no item of that number
        {"cb_separator_ItemIndex", "99", "0", false},
        {"cb_data_ItemIndex", "-1", "-1", true},
        {"cb_data_ItemIndex", "dwa", "0", false},
        {"cb_data_ItemIndex", "1.5", "0", false},
        {"PageControl_ActivePage", "ts_Config", "ts_Config", true},
        {"PageControl_ActivePage", "TS_WB", "ts_WB", true},
        {"PageControl_ActivePage", "ts_Brak", "ts_Naglowek", false},
        {"edx_wb_start_Text", "", "", true},
        {"ed_NIP_Text", "123", "123", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        Workspace ws;
        // The return value tells whether the text was accepted; a refused text leaves the initial
        // value.
        EXPECT_EQ(applySettingValue(ws, QString::fromLatin1(c.key), QString::fromLatin1(c.value)), c.applies);
        EXPECT_EQ(settingValueText(ws, QString::fromLatin1(c.key)), QString::fromLatin1(c.after));

        // From a file: a value that does not apply leaves its property and is told with its key;
        // the others still come.
        Workspace fromFile;
        // The REGON key follows the tested one, showing that one refused value does not stop the
        // later keys.
        const QStringList problems =
            start(fromFile, QStringLiteral("[Form_ImportJPKVAT]\r\n%1=%2\r\ned_REGON_Text=R\r\n")
                                .arg(QLatin1String(c.key), QLatin1String(c.value)));
        EXPECT_EQ(settingValueText(fromFile, QString::fromLatin1(c.key)), QString::fromLatin1(c.after));
        EXPECT_EQ(fromFile.header().text(HeaderItem::Regon), QStringLiteral("R"));
        if (c.applies) {
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u'|').toStdString();
        } else {
            // The message quotes the value trimmed, as the file reader hands it over, and names
            // the file's full path.
            EXPECT_EQ(problems,
                      QStringList{QString::fromUtf8("Plik ustawień %1: wartość \"%2\" klucza %3 jest "
                                                    "niedozwolona; ustawienie ma wartość początkową")
                                      .arg(dir.filePath(QStringLiteral("JPK_WB1_Ustawienia.ini")),
                                           QString::fromLatin1(c.value).trimmed(), QString::fromLatin1(c.key))});
        }
    }
    Workspace ws;
    // A known key that is not stored and the NAG table key are both refused as properties, while
    // property keys match regardless of letter case.
    EXPECT_FALSE(applySettingValue(ws, QStringLiteral("ed_NumerRachunku_Text"), QStringLiteral("x"))); // not stored
    EXPECT_FALSE(applySettingValue(ws, QStringLiteral("NAG"), QStringLiteral("x")));
    EXPECT_TRUE(applySettingValue(ws, QStringLiteral("RB_NAG_WIERSZ_CHECKED"), QStringLiteral("TRUE")));
    EXPECT_TRUE(ws.settings().isChecked(Setting::HeaderInOneLine));
    // isSettingKey also knows keys that are never stored, such as edx_TRUE_Text; FormVersion and
    // unknown keys are not setting keys.
    EXPECT_TRUE(isSettingKey(QStringLiteral("edx_TRUE_Text")));
    EXPECT_TRUE(isSettingKey(QStringLiteral("fn_JPK_Text")));
    EXPECT_TRUE(isSettingKey(QStringLiteral("ed_KodUrzedu_TextHint")));
    EXPECT_FALSE(isSettingKey(QStringLiteral("FormVersion")));
    EXPECT_FALSE(isSettingKey(QStringLiteral("ed_SaldoPoczatkowe_Text")));
}

// A file without the window's section, or with a stored table that is no table, is told; a
// missing file is no problem.
TEST_F(SettingsFileTest, WhatCannotBeUsedIsTold) {
    // The cases share one path, so each removes the file first and writes it only when its text is
    // given.
    const QString path = dir.filePath(QStringLiteral("JPK_WB1_Ustawienia.ini"));
    struct Case {
        const char* name;
        const char* text; // null: no file
        QStringList problems;
    } cases[] = {
        {"no file", nullptr, {}},
        {"another section only",
         "[Inny]\r\ned_NIP_Text=1\r\n",
         {QString::fromUtf8("Plik ustawień %1 nie zawiera sekcji [Form_ImportJPKVAT]; użyto ustawień początkowych")
              .arg(path)}},
        {"a stored table that is no table",
         "[Form_ImportJPKVAT]\r\nWB=bez wierszy\r\n",
         {QString::fromUtf8("Plik ustawień %1: wartość klucza WB nie jest tabelą połączeń (brak choćby jednego "
                            "wiersza tabeli (znaku końca wiersza)); tabela ma układ domyślny")
              .arg(path)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (c.text)
            writeIni(QString::fromUtf8(c.text));
        SettingsStore store;
        store.load(path);
        Workspace ws;
        QStringList problems;
        prepareWorkspace(ws, store, &problems);
        EXPECT_EQ(problems, c.problems);
        // In every case the NIP stays empty; in the second case it sits in another section, which
        // is never read for properties.
        EXPECT_EQ(ws.header().text(HeaderItem::Nip), QString());
        EXPECT_EQ(ws.tables().table(TableKind::Rows), defaultTable(TableKind::Rows));
    }
}

// The stored Header table differs from the default in cell (1,1), 9 against 1, so the check shows
// whether the table was restored.
TEST_F(SettingsFileTest, FormVersionBelowZeroRestoresNothing) {
    // The lambda is called at once; StoreGrid turns the 2-by-2 table into the text kept under the
    // NAG key.
    const QString stored = StoreGrid([] {
        ConnectionTable t(2, 2);
        t.setCell(0, 1, QStringLiteral("DataOd"));
        t.setCell(1, 1, QStringLiteral("9"));
        return t;
    }());
    struct Case {
        const char* version; // empty: no key
        bool restored;
    } cases[] = {{"-1", false}, {"0", true}, {"", true}, {"3", true}};
    // FormVersion -1 restores neither the properties nor the tables; a missing key, 0 and 3 all
    // restore both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Workspace ws;
        QString text = QStringLiteral("[Form_ImportJPKVAT]\r\n");
        if (*c.version)
            text += QStringLiteral("FormVersion=%1\r\n").arg(QLatin1String(c.version));
        text += QStringLiteral("ed_NIP_Text=123\r\nNAG=") + stored + QStringLiteral("\r\n");
        start(ws, text);
        EXPECT_EQ(ws.header().text(HeaderItem::Nip), c.restored ? QStringLiteral("123") : QString());
        EXPECT_EQ(ws.tables().table(TableKind::Header).cell(1, 1),
                  c.restored ? QStringLiteral("9") : QStringLiteral("1"));
    }
}

TEST_F(SettingsFileTest, RestoringRunsTheHandlers) {
    // Saved with the header from its own file: the actions follow, gb_Exe is hidden.
    Workspace ws;
    // The box is ticked before restoring, so the handlers have something to undo.
    ASSERT_TRUE(applySettingValue(ws, QStringLiteral("chb_Imp_Application_Checked"), QStringLiteral("TRUE")));
    SettingsStore store;
    store.ini().setValue(kSection, QStringLiteral("rb_nag_OsobnyPlik_Checked"), QStringLiteral("TRUE"));
    store.ini().setValue(kSection, QStringLiteral("rb_nag_WspolnyPlik_Checked"), QStringLiteral("FALSE"));
    // Restoring runs the same handlers as a change in the window, in the file's key order.
    // Choosing a separate header file hides the application group and unticks the
    // import-through-application box, also in the settings.
    store.restoreProperties(ws); // the window coming back: the box ticked in the window is unticked
    const ImportUiState state = importUiRules(ws.settings());
    EXPECT_TRUE(state.importHeaderFile);
    EXPECT_FALSE(state.headerStartMarker);
    EXPECT_FALSE(state.headerEndMarker);
    EXPECT_FALSE(state.clientAppGroupVisible);
    EXPECT_FALSE(state.importThroughAppChecked);
    EXPECT_FALSE(ws.settings().isChecked(Setting::ImportThroughApp));
    EXPECT_TRUE(state.importCommonFile); // the statements still come from the common file

    Workspace none;
    // "NO" counts as false, so neither the header nor the statements come from the common file.
    start(none, QStringLiteral("[Form_ImportJPKVAT]\r\nrb_nag_WspolnyPlik_Checked=FALSE\r\n"
                               "rb_wb_WspolnyPlik_Checked=NO\r\n"));
    EXPECT_FALSE(importUiRules(none.settings()).importCommonFile);
}

TEST_F(SettingsFileTest, UnknownKeysAndSectionsAreCarriedOver) {
    // The file holds another section, an unknown key, window keys that are not properties,
    // edx_TRUE_Text (known but not stored) and a grid section. All of them must survive a save.
    const QString path = writeIni(QStringLiteral("[Inne]\r\nklucz=wartość\r\n"
                                                 "[Form_ImportJPKVAT]\r\nNAG=\r\nNormPos=10,20,900,700\r\n"
                                                 "ed_NIP_Text= 123 \r\nPrzyszly_Klucz=abc\r\nFormVersion=0\r\n"
                                                 "Flags=0\r\nedx_TRUE_Text=JA;\r\n"
                                                 "[Form_ImportJPKVAT\\TForm_ImportJPKVATgrid_WB]\r\n"
                                                 "grid_WB.NumerWiersza=0,64\r\n"));
    Workspace ws;
    SettingsStore store;
    store.load(path);
    prepareWorkspace(ws, store);
    // Blanks at both ends of a value are removed on reading.
    EXPECT_EQ(ws.header().text(HeaderItem::Nip), QStringLiteral("123")); // blanks at the ends do not survive
    // edx_TRUE_Text is not applied on start, so TrueWords keeps its initial list.
    EXPECT_EQ(ws.settings().text(Setting::TrueWords), QStringLiteral("TAK;TRUE;true;T;1;")); // not stored
    // A two-line value shows how a line break is written.
    ws.header().setText(HeaderItem::FullName, QStringLiteral("Firma\r\nz dwóch linii"));
    store.saveSettings(ws);
    store.writeFile(path);

    const IniFile written = IniFile::fromBytes(ReadWholeFile(path));
    EXPECT_EQ(written.sections(),
              (QStringList{"Inne", "Form_ImportJPKVAT", "Form_ImportJPKVAT\\TForm_ImportJPKVATgrid_WB"}));
    EXPECT_EQ(written.value(QStringLiteral("Inne"), QStringLiteral("klucz")), QString::fromUtf8("wartość"));
    EXPECT_EQ(written.value(QStringLiteral("Form_ImportJPKVAT\\TForm_ImportJPKVATgrid_WB"),
                            QStringLiteral("grid_WB.NumerWiersza")),
              QStringLiteral("0,64"));
    // The keys already in the file that are not properties come first (FormVersion, Flags,
    // NormPos), then the stored keys and table keys, then the remaining carried-over keys, the
    // unknown one included.
    EXPECT_EQ(written.keys(kSection), (QStringList{"FormVersion", "Flags", "NormPos"} + storedKeys() +
                                       QStringList{"NAG", "WB", "DEF", "Przyszly_Klucz", "edx_TRUE_Text"}));
    EXPECT_EQ(written.value(kSection, QStringLiteral("NormPos")), QStringLiteral("10,20,900,700"));
    // A line break in a value is written as a space: the file keeps one key per line.
    EXPECT_EQ(written.value(kSection, QStringLiteral("ed_PelnaNazwa_Text")), QString::fromUtf8("Firma  z dwóch linii"));
}

TEST_F(SettingsFileTest, OnlyFlaggedTablesAreStoredAndTheRestKeepTheirStoredText) {
    // A start with a stored NAG; WB gets edited and flagged, NAG is reset but not flagged.
    Workspace first;
    // The Header edit is stored by storeTable directly, as if an earlier run had saved it;
    // prepareWorkspace then brings it back.
    first.tables().setCell(TableKind::Header, 2, 1, QStringLiteral("2024-01-01"));
    SettingsStore store;
    store.storeTable(first, TableKind::Header);
    prepareWorkspace(first, store);
    EXPECT_EQ(first.tables().table(TableKind::Header).cell(2, 1), QStringLiteral("2024-01-01"));
    // The reset is not flagged, so the stored NAG text must survive the next save.
    first.tables().resetToDefault(TableKind::Header);
    // No setChanged call here: the Rows flag that the save clears comes from the typed key and the
    // edit.
    first.tables().noteKeyTyped(TableKind::Rows, u'5');
    first.tables().setCell(TableKind::Rows, 3, 1, QStringLiteral("5"));
    store.saveSettings(first);
    EXPECT_FALSE(first.tables().isChanged(TableKind::Rows));

    Workspace second;
    // A new workspace from the same store gets the old Header text and the new Rows value.
    prepareWorkspace(second, store);
    EXPECT_EQ(second.tables().table(TableKind::Header).cell(2, 1),
              QStringLiteral("2024-01-01")); // the stored text came back
    EXPECT_EQ(second.tables().table(TableKind::Rows).cell(3, 1), QStringLiteral("5"));

    // Re-applying the stored properties leaves the tables alone.
    second.tables().setCell(TableKind::Rows, 3, 1, QStringLiteral("6"));
    // restoreProperties applies only the properties; the edited Rows cell keeps 6.
    store.restoreProperties(second);
    EXPECT_EQ(second.tables().table(TableKind::Rows).cell(3, 1), QStringLiteral("6"));
}

TEST_F(SettingsFileTest, StartUpFillsAnEmptyJpkFileName) {
    Workspace ws;
    // An empty fn_JPK_Text is replaced by the default name on start, while the other keys still
    // apply.
    start(ws, QStringLiteral("[Form_ImportJPKVAT]\r\nfn_JPK_Text=\r\ned_NIP_Text=1\r\n"));
    EXPECT_EQ(ws.settings().text(Setting::JpkFileName), QStringLiteral("JPK_WB1.XML"));

    // A start resets what an earlier run left behind.
    ws.settings().setText(Setting::FalseWords, QStringLiteral("x"));
    ws.header().setText(HeaderItem::Regon, QStringLiteral("r"));
    ws.tables().setCell(TableKind::Substitutions, 1, 1, QStringLiteral("x"));
    ws.tables().setChanged(TableKind::Substitutions, true);
    // Starting from an empty store resets the settings, header texts and tables left by an earlier
    // run, and clears the changed flag.
    prepareWorkspace(ws, SettingsStore());
    EXPECT_EQ(ws.settings().text(Setting::FalseWords), QStringLiteral("NIE;FALSE;false;F;0;"));
    EXPECT_EQ(ws.header().text(HeaderItem::Regon), QString());
    EXPECT_EQ(ws.header().text(HeaderItem::Nip), QString());
    EXPECT_EQ(ws.tables().table(TableKind::Substitutions), defaultTable(TableKind::Substitutions));
    EXPECT_FALSE(ws.tables().isChanged(TableKind::Substitutions));
}

TEST_F(SettingsFileTest, UnreadableFileIsAnError) {
    SettingsStore store;
    // A folder cannot be loaded, unlike a missing file, which loads as empty.
    EXPECT_THROW(store.load(dir.path()), Error); // a folder
    // Writing into a folder that does not exist throws instead of creating the folders.
    EXPECT_THROW(store.writeFile(dir.filePath(QStringLiteral("brak/folderu/plik.ini"))), Error);
}
