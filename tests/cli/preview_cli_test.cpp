// jpkwb-cli preview (and the options shared with convert and load), run as a program.
#include "test_paths.h"
#include "common/encoding.h"
#include "common/file_io.h"
#include "mapping/connection_table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

#include "cli_run.h"

#include <gtest/gtest.h>

namespace {

// kSource comes from the build through JPKWB_SOURCE_DIR, so the example settings file and the
// example statement are read from the source tree, not from a copy beside the test binary.
const QString kSource = QStringLiteral(JPKWB_SOURCE_DIR);
const QString kExampleIni = kSource + QStringLiteral("/examples/ustawienia_przyklad.ini");
const QString kExampleTxt = kSource + QStringLiteral("/examples/wyciag_2024_03.txt");

using jpktest::CliRun;
using jpktest::RunCli;

// The keys of a JSON object as they stand in the text: the members of the object that begins at
// the first occurrence of `opening` (e.g. "\"header\": {"), in their written order.
QStringList KeysInOrder(const QString& text, const QString& opening) {
    // The object must be flat, because the part ends at the first closing brace after `opening`; a
    // nested object would cut the list short. Keys are taken from the text, not from a parsed
    // QJsonObject, because QJsonObject keeps its keys sorted and cannot show the written order.
    const qsizetype start = text.indexOf(opening);
    EXPECT_GE(start, 0) << opening.toStdString();
    const qsizetype end = text.indexOf(u'}', start);
    QStringList keys;
    const QString part = text.mid(start + opening.size(), end - start - opening.size());
    // A key is a run of characters other than a quote, then a quote, a colon and one space, which
    // is how the output writes a member name.
    static const QRegularExpression kKey(QStringLiteral("\"([^\"]+)\": "));
    for (auto it = kKey.globalMatch(part); it.hasNext();)
        keys << it.next().captured(1);
    return keys;
}

// Builds an expected object from pairs written in a readable order. QJsonObject::insert replaces
// an earlier member of the same name, so a repeated key keeps its last value. Equality of
// QJsonObjects ignores member order, which is why the order is checked apart with KeysInOrder.
QJsonObject Object(std::initializer_list<QPair<QString, QJsonValue>> members) {
    QJsonObject object;
    for (const auto& m : members)
        object.insert(m.first, m.second);
    return object;
}

} // namespace

TEST(CliPreview, ExampleAsJson) {
    // The example settings (-c) and the example statement are loaded and the result is printed as
    // JSON. The only text on standard error must be the load message followed by an empty line.
    const CliRun run = RunCli({"preview", "--json", "-c", kExampleIni, kExampleTxt});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString::fromUtf8("Wczytano 38 pozycji Wyciągów\n\n"));
    const QJsonObject json = run.json();

    // One document with its members in the documented order; preview has no output and no verdict.
    static const QRegularExpression kTopKey(QStringLiteral("^  \"(\\w+)\": "), QRegularExpression::MultilineOption);
    QStringList top;
    for (auto it = kTopKey.globalMatch(run.out); it.hasNext();)
        top << it.next().captured(1);
    EXPECT_EQ(top, (QStringList{"header", "rows", "longestSeen", "tables", "flags", "ui", "messages", "losses"}));
    // The count rules out members beyond the eight listed.
    EXPECT_EQ(json.keys().size(), 8);
    // An empty losses array means no field of the example failed to read.
    EXPECT_EQ(json["losses"], QJsonValue(QJsonArray()));

    const QJsonObject expectedHeader = Object({
        {"DataWytworzeniaJPK", ""},
        {"DataOd", "2024-03-01"},
        {"DataDo", "2024-03-31"},
        {"CelZlozenia", false},
        {"DomyslnyKodWaluty", "PLN"},
        {"KodUrzedu", "2412"},
        {"NIP", "9542751368"},
        {"REGON", "243567891"},
        {"PelnaNazwa", QString::fromUtf8("Przedsiębiorstwo Handlowo-Usługowe \"Gliwbud\" Sp. z o.o.")},
        {"KodKraju", "PL"},
        {"Wojewodztwo", QString::fromUtf8("śląskie")},
        {"Powiat", "Gliwice"},
        {"Gmina", "Gliwice"},
        {"Ulica", QString::fromUtf8("ul. Zwycięstwa")},
        {"NrDomu", "27"},
        {"NrLokalu", "4"},
        {"Miejscowosc", "Gliwice"},
        {"KodPocztowy", "44-100"},
        {"Poczta", "Gliwice"},
        {"NumerRachunku", "PL57102024720000640201234567"},
        {"SaldoPoczatkowe", 48250},
        {"SaldoKoncowe", 50777.42},
    });
    // The header is compared as a whole, so a missing, extra or differently typed member fails.
    // Amounts are JSON numbers (48250, not "48250.00") and CelZlozenia is a boolean.
    EXPECT_EQ(json["header"].toObject(), expectedHeader);
    // The written order is checked on the text itself, from after the header's opening brace up to
    // its closing one.
    EXPECT_EQ(KeysInOrder(run.out, "\"header\": {"),
              (QStringList{"DataWytworzeniaJPK", "DataOd",      "DataDo",      "CelZlozenia", "DomyslnyKodWaluty",
                           "KodUrzedu",          "NIP",         "REGON",       "PelnaNazwa",  "KodKraju",
                           "Wojewodztwo",        "Powiat",      "Gmina",       "Ulica",       "NrDomu",
                           "NrLokalu",           "Miejscowosc", "KodPocztowy", "Poczta",      "NumerRachunku",
                           "SaldoPoczatkowe",    "SaldoKoncowe"}));

    const QJsonArray rows = json["rows"].toArray();
    // ASSERT stops the test here, because the indexed reads below, up to rows[37], need all 38
    // rows.
    ASSERT_EQ(rows.size(), 38);
    EXPECT_EQ(rows[0].toObject(), Object({{"NumerWiersza", 1},
                                          {"DataOperacji", "2024-03-01"},
                                          {"NazwaPodmiotu", "Hurtownia \"Mazur\" Sp. z o.o."},
                                          {"OpisOperacji", QString::fromUtf8("Zapłata za FV 112/02/2024")},
                                          {"KwotaOperacji", -12450},
                                          {"SaldoOperacji", 35800}}));
    // The opening includes the array bracket, the line break and the four-space indent of the
    // first row, so the keys come from the first row's object only.
    EXPECT_EQ(KeysInOrder(run.out, "\"rows\": [\n    {"),
              (QStringList{"NumerWiersza", "DataOperacji", "NazwaPodmiotu", "OpisOperacji", "KwotaOperacji",
                           "SaldoOperacji"}));
    // "-" as the name takes the default of the stored table; a quoted field keeps its separator.
    EXPECT_EQ(rows[3]["NazwaPodmiotu"].toString(), QString::fromUtf8("Bank - opłaty i prowizje"));
    EXPECT_EQ(rows[5]["OpisOperacji"].toString(), QStringLiteral("FV/2024/02/120; zaliczka"));
    // The last row's balance equals the header's SaldoKoncowe, 50777.42, which closes the chain
    // the loop below checks row by row.
    EXPECT_EQ(rows[37].toObject(),
              Object({{"NumerWiersza", 38},
                      {"DataOperacji", "2024-03-29"},
                      {"NazwaPodmiotu", QString::fromUtf8("Przedsiębiorstwo Budowlane \"Śląsk\" S.A.")},
                      {"OpisOperacji", QString::fromUtf8("Zapłata za FV/2024/03/027")},
                      {"KwotaOperacji", 11070},
                      {"SaldoOperacji", 50777.42}}));
    // Amounts as the shortest text that reads back.
    EXPECT_TRUE(run.out.contains("\"KwotaOperacji\": -386.4, \"SaldoOperacji\": 35413.6}"));
    // A whole amount has no decimal part at all (48250). The two balances are written on one line,
    // in the order the header keys were checked above.
    EXPECT_TRUE(run.out.contains("\"SaldoPoczatkowe\": 48250, \"SaldoKoncowe\": 50777.42}"));

    // The statement is consistent: every balance follows from the one before, up to the closing one.
    double balance = json["header"]["SaldoPoczatkowe"].toDouble();
    // The running balance starts from SaldoPoczatkowe and adds each KwotaOperacji. The tolerance
    // of 0.005, half a cent, absorbs the rounding of summing doubles over 38 rows and still
    // catches an error of one cent. Row 0 gives 48250 + (-12450) = 35800.
    qsizetype longestName = 0, longestText = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject row = rows[i].toObject();
        // NumerWiersza must run 1, 2, 3 and so on with no gap, matching the row's position in the
        // array.
        EXPECT_EQ(row["NumerWiersza"].toInt(), i + 1);
        balance += row["KwotaOperacji"].toDouble();
        EXPECT_NEAR(row["SaldoOperacji"].toDouble(), balance, 0.005);
        EXPECT_TRUE(row["DataOperacji"].toString().startsWith(QStringLiteral("2024-03-")));
        // Lengths are counted in QString units, the same measure longestSeen is compared in after
        // the loop.
        longestName = std::max(longestName, row["NazwaPodmiotu"].toString().size());
        longestText = std::max(longestText, row["OpisOperacji"].toString().size());
    }
    EXPECT_NEAR(balance, json["header"]["SaldoKoncowe"].toDouble(), 0.005);
    // longestSeen holds, for each text column, the greatest length among the rows. It is
    // recomputed here from the rows rather than written as a fixed number.
    EXPECT_EQ(json["longestSeen"].toObject(),
              Object({{"NazwaPodmiotu", int(longestName)}, {"OpisOperacji", int(longestText)}}));

    const QJsonObject tables = json["tables"].toObject();
    // keys() of a QJsonObject comes back sorted, so this checks the set of table names, not their
    // written order.
    EXPECT_EQ(tables.keys(), (QStringList{"DEF", "NAG", "WB"}));
    const QJsonArray nag = tables["NAG"].toArray();
    // Each table is an array of rows, and each row is an array of strings. Entry 0 of NAG is a
    // heading row, so its items start at index 1.
    ASSERT_EQ(nag.size(), 21);
    EXPECT_EQ(nag[0].toArray(), (QJsonArray{"Opis", "#pozycji", QString::fromUtf8("wartość domyślna")}));
    EXPECT_EQ(nag[1].toArray(), (QJsonArray{"DataOd", "1", ""}));
    const QJsonArray wb = tables["WB"].toArray();
    ASSERT_EQ(wb.size(), 7);
    // A WB row has six cells. Cell 3 holds the field number (3) and cell 4 the default value,
    // which is exactly the name that rows[3] received above.
    EXPECT_EQ(wb[3].toArray(), (QJsonArray{"NazwaPodmiotu", "Nazwa podmiotu", "String[128]", "3",
                                           QString::fromUtf8("Bank - opłaty i prowizje"), "@IF(3|-|DEF)"}));
    const QJsonArray def = tables["DEF"].toArray();
    // DEF has 41 rows; the last one is numbered 40 and has an empty value.
    ASSERT_EQ(def.size(), 41);
    EXPECT_EQ(def[40].toArray(), (QJsonArray{"40", ""}));

    // No table was changed in this run, so none of the three save flags is set. In the second
    // test, --table sets SaveWB.
    EXPECT_EQ(json["flags"].toObject(), Object({{"SaveNAG", false}, {"SaveWB", false}, {"SaveDEF", false}}));
    // Every value here is a boolean. The second test shows Act_ImportNaglowek and gb_Exe.visible
    // changing with rb_nag_OsobnyPlik_Checked.
    EXPECT_EQ(json["ui"].toObject(), Object({{"act_Importuj", true},
                                             {"Act_ImportNaglowek", false},
                                             {"Act_ImportujWB", false},
                                             {"act_ImportujZAplikacji.visible", false},
                                             {"edx_Nag_Start", true},
                                             {"edx_Nag_Koniec", false},
                                             {"chb_nag_OdDrugiegoWiersza", true},
                                             {"edx_wb_start", true},
                                             {"edx_wb_koniec", true},
                                             {"edx_Wyroznik", true},
                                             {"gb_Exe.visible", true},
                                             {"chb_Imp_Application.checked", false}}));
    EXPECT_EQ(KeysInOrder(run.out, "\"ui\": {"),
              (QStringList{"act_Importuj", "Act_ImportNaglowek", "Act_ImportujWB", "act_ImportujZAplikacji.visible",
                           "edx_Nag_Start", "edx_Nag_Koniec", "chb_nag_OdDrugiegoWiersza", "edx_wb_start",
                           "edx_wb_koniec", "edx_Wyroznik", "gb_Exe.visible", "chb_Imp_Application.checked"}));
    // The load message appears both on standard error and as the only info message in the JSON.
    EXPECT_EQ(json["messages"].toArray(),
              (QJsonArray{Object({{"kind", "info"}, {"text", QString::fromUtf8("Wczytano 38 pozycji Wyciągów")}})}));
}

TEST(CliPreview, RowValuesTablesAndSettingsFromTheCommandLine) {
    QTemporaryDir dir;
    // A statement table that reads the date from field 2 and the amount from field 3 and leaves
    // OpisOperacji unmapped; loaded with --table, so its change flag is set.
    jpkwb::ConnectionTable wb(6, 7);
    // setCell takes the column first and the row second, as the check of tables.WB[4] below shows
    // for the cells set at (0,4) and (3,4). Column 0 names the item and column 3 gives its field
    // number in the input line. Rows 5 and 6 stay empty, so OpisOperacji and SaldoOperacji are
    // unmapped.
    wb.setCell(0, 1, QStringLiteral("NumerWiersza"));
    wb.setCell(3, 1, QStringLiteral("1"));
    wb.setCell(0, 2, QStringLiteral("DataOperacji"));
    wb.setCell(3, 2, QStringLiteral("2"));
    wb.setCell(0, 3, QStringLiteral("NazwaPodmiotu"));
    wb.setCell(3, 3, QStringLiteral("4"));
    wb.setCell(0, 4, QStringLiteral("KwotaOperacji"));
    wb.setCell(3, 4, QStringLiteral("3"));
    const QString ccv = dir.filePath(QStringLiteral("wb.ccv"));
    // The table is saved to a file because --table is given a path.
    wb.saveToFile(ccv);
    const QString input = dir.filePath(QStringLiteral("wb.txt"));
    // The input holds a start marker #S, two data lines and an end marker #K, with CRLF line ends;
    // the markers are set with --set below. The second line's fields are chosen to fail: "12" as
    // the date, "-1e3" as the amount and an empty name.
    jpkwb::WriteFileAtomically(input, "#S\r\n7|2024-02-29|0.1|Ab\r\n8|12|-1e3|\r\n#K\r\n");

    // --no-config starts from no settings file. The --set values come before the input file. The
    // --header values come after it on the command line, so they run after the import and override
    // it, as ActionsRunInTheirOrder shows.
    const CliRun run = RunCli({"preview",
                               "--json",
                               "--no-config",
                               "--table",
                               "WB=" + ccv,
                               "--set",
                               "cb_separator_ItemIndex=1",
                               "--set",
                               "cb_koma_ItemIndex=1",
                               "--set",
                               "cb_data_ItemIndex=1",
                               "--set",
                               "edx_wb_start_Text=#S",
                               "--set",
                               "edx_wb_koniec_Text=#K",
                               "--set",
                               "rb_nag_OsobnyPlik_Checked=TRUE",
                               input,
                               "--header",
                               "NIP=123-45",
                               "--header",
                               "DataDo=2024-02-29",
                               "--header",
                               "SaldoKoncowe=-1234.5",
                               "--header",
                               "CelZlozenia=TRUE"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject json = run.json();
    const QJsonArray rows = json["rows"].toArray();
    // Both data lines become rows; the marker lines do not.
    ASSERT_EQ(rows.size(), 2);
    // Field 1 gives 7, field 2 the date, field 3 "0.1" and field 4 "Ab". Unmapped items come out
    // as JSON null rather than as empty strings.
    EXPECT_EQ(rows[0].toObject(), Object({{"NumerWiersza", 7},
                                          {"DataOperacji", "2024-02-29"},
                                          {"NazwaPodmiotu", "Ab"},
                                          {"OpisOperacji", QJsonValue::Null},
                                          {"KwotaOperacji", 0.1},
                                          {"SaldoOperacji", QJsonValue::Null}}));
    // A date too short to read is no date, and an amount that does not read ("-1e3") no amount:
    // each is a loss.
    EXPECT_TRUE(rows[1]["DataOperacji"].isNull());
    // An empty field also gives null, but it is not one of the two losses counted below.
    EXPECT_TRUE(rows[1]["NazwaPodmiotu"].isNull());
    EXPECT_TRUE(rows[1]["KwotaOperacji"].isNull());
    EXPECT_EQ(json["losses"].toArray().size(), 2);
    // 0.1 is written as the short text "0.1".
    EXPECT_TRUE(run.out.contains("\"KwotaOperacji\": 0.1,"));
    // Loading a table with --table marks it as changed.
    EXPECT_EQ(json["flags"]["SaveWB"], QJsonValue(true));
    // The reported WB row 4 keeps only the two cells set above; the other four come back as empty
    // strings.
    EXPECT_EQ(json["tables"]["WB"].toArray()[4].toArray(), (QJsonArray{"KwotaOperacji", "", "", "3", "", ""}));
    // Both values differ from the first test, following rb_nag_OsobnyPlik_Checked=TRUE.
    EXPECT_EQ(json["ui"]["Act_ImportNaglowek"], QJsonValue(true));
    EXPECT_EQ(json["ui"]["gb_Exe.visible"], QJsonValue(false));
    // NIP keeps the given text unchanged. DataOd was never set and, with no settings file, stays
    // null.
    EXPECT_EQ(json["header"]["NIP"], QJsonValue("123-45"));
    EXPECT_EQ(json["header"]["DataOd"], QJsonValue(QJsonValue::Null));
    EXPECT_EQ(json["header"]["DataDo"], QJsonValue("2024-02-29"));
    EXPECT_EQ(json["header"]["SaldoKoncowe"], QJsonValue(-1234.5));
    EXPECT_EQ(json["header"]["CelZlozenia"], QJsonValue(true));
    // This run gives three messages, where the example gave one.
    EXPECT_EQ(json["messages"].toArray().size(), 3);
}

TEST(CliPreview, ActionsRunInTheirOrder) {
    // NIP=1 and REGON=2 come before the import and REGON=3 after it. Actions run in command-line
    // order, so the import overwrites NIP=1 and REGON=2, and only REGON=3 survives.
    const CliRun run = RunCli({"preview", "--json", "-c", kExampleIni, "--header", "NIP=1", "--header", "REGON=2",
                               kExampleTxt, "--header", "REGON=3"});
    EXPECT_EQ(run.exitCode, 0);
    const QJsonObject header = run.json()["header"].toObject();
    EXPECT_EQ(header["NIP"], QJsonValue("9542751368")); // the import came after
    EXPECT_EQ(header["REGON"], QJsonValue("3"));
}

TEST(CliPreview, ExitStatus) {
    QTemporaryDir dir;
    // Every case adds --save-config with this path, so whether the file exists tells whether the
    // run reached its actions.
    const QString saved = dir.filePath(QStringLiteral("zapis.ini"));
    const QString noMarker = dir.filePath(QStringLiteral("bez_wyroznika.txt"));
    // Reading this file with the example settings fails while running, which gives exit code 1
    // rather than 2.
    jpkwb::WriteFileAtomically(noMarker, "eksport\r\n[Wyciagi_Start]\r\n");
    // Exit code 0 is success, 1 is a failure reported while running, and 2 is a command line
    // refused before anything runs. An empty inError matches any standard error, since every
    // string contains the empty string.
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        QByteArray inError; // a part of standard error
    } cases[] = {
        {"nothing to do", {"--no-config"}, 0, ""},
        {"the example", {"-c", kExampleIni, kExampleTxt}, 0, "Wczytano 38 pozycji"},
        {"an error message", {"-c", kExampleIni, noMarker}, 1, "Plik nie zawiera ustalonego wyróżnika"},
        {"a file without a statement block is an error", {"--no-config", kExampleIni}, 1, "Brak bloku Wyciągi"},
        {"unknown option", {"--no-config", "--bogus"}, 2, "--bogus"},
        {"missing settings file", {"-c", dir.filePath("brak.ini")}, 2, "brak.ini"},
        {"two settings sources", {"--no-config", "--cnf", "01"}, 2, ""},
        {"missing import file", {"--no-config", dir.filePath("brak.txt")}, 2, "brak.txt"},
        {"disabled action", {"--no-config", "--header-file", kExampleTxt}, 2, "rb_nag_OsobnyPlik_Checked"},
        {"disabled statement file", {"--no-config", "--rows-file", kExampleTxt}, 2, "rb_wb_OsobnyPlik_Checked"},
        {"disabled by the settings",
         {"--no-config", "--set", "rb_nag_WspolnyPlik_Checked=FALSE", "--set", "rb_wb_WspolnyPlik_Checked=FALSE",
          kExampleTxt},
         2,
         "rb_wb_WspolnyPlik_Checked"},
        {"disabled by the client application",
         {"--no-config", "--set", "chb_Imp_Application_Checked=TRUE", kExampleTxt},
         2,
         "chb_Imp_Application_Checked"},
        {"unknown --set key", {"--no-config", "--set", "FormVersion=0"}, 2, "FormVersion"},
        {"--set without =", {"--no-config", "--set", "cb_data_ItemIndex"}, 2, ""},
        {"--set value that does not apply", {"--no-config", "--set", "rb_nag_wiersz_Checked=moze"}, 2, "moze"},
        {"--set index beyond the items", {"--no-config", "--set", "cb_separator_ItemIndex=99"}, 2, "99"},
        {"a table file that is no table",
         {"--no-config", "--table", "WB=" + kExampleTxt},
         2,
         "jpkwb-cli preview: --table WB: Plik \"" + kExampleTxt.toUtf8() + "\" nie jest plikiem tabeli połączeń: "},
        {"--client-timeout of no seconds", {"--no-config", "--client-timeout", "0"}, 2, "--client-timeout"},
        {"unknown table", {"--no-config", "--table", "XYZ=" + kExampleIni}, 2, "XYZ"},
        {"unreadable table file", {"--no-config", "--table", "WB=" + dir.filePath("brak.ccv")}, 2, "brak.ccv"},
        {"bad header date", {"--no-config", "--header", "DataOd=2024-02-30"}, 2, "DataOd"},
        {"bad header amount", {"--no-config", "--header", "SaldoPoczatkowe=1,50"}, 2, "SaldoPoczatkowe"},
        {"header text beyond its limit", {"--no-config", "--header", "KodKraju=POL"}, 2, "KodKraju"},
        {"unknown header item", {"--no-config", "--header", "JPK=1"}, 2, "JPK"},
        {"a --do action", {"--no-config", "--do", "sumy"}, 0, "Sumy wyciągów"},
        {"an unknown --do action", {"--no-config", "--do", "suma"}, 2, "suma"},
        {"an unknown column", {"--no-config", "--do", "suma:Brak"}, 2, "Brak"},
        {"convert's option", {"--no-config", "-o", "x.xml"}, 2, "-o"},
        {"missing JPK file", {"--no-config", "--jpk", dir.filePath("brak.xml")}, 2, "brak.xml"},
    };
    // Each case runs as preview followed by its own arguments. The saved file is removed after
    // each case so the next one starts without it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunCli(QStringList{"preview"} + c.args + QStringList{"--save-config", saved});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.inError))) << run.err.toStdString();
        // With exit code 2 the command line was rejected as a whole: no output may appear and the
        // --save-config file must not be written.
        if (c.exitCode == 2) {
            // Nothing ran: nothing printed, nothing written.
            EXPECT_TRUE(run.out.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(saved));
        }
        // Removing a file that does not exist only returns false, and the result is ignored.
        QFile::remove(saved);
    }

    // One prefix per message: the command's, once.
    const CliRun load = RunCli({"load", dir.filePath("brak.xml")});
    // The whole of standard error is compared here, not a part, so the prefix "jpkwb-cli load: "
    // must appear exactly once and the message must end in a single line break.
    EXPECT_EQ(load.exitCode, 2);
    EXPECT_EQ(load.err, QStringLiteral("jpkwb-cli load: brak pliku \"%1\"\n").arg(dir.filePath("brak.xml")));
    // With no argument at all, load says what it expects as its first argument.
    const CliRun noFile = RunCli({"load"});
    EXPECT_EQ(noFile.exitCode, 2);
    EXPECT_EQ(noFile.err, QStringLiteral("jpkwb-cli load: podaj plik JPK_WB (XML) jako pierwszy argument\n"));
    // convert also refuses an unknown option with exit code 2.
    EXPECT_EQ(RunCli({"convert", "--no-config", "--validate", "--bogus"}).exitCode, 2);
}

TEST(CliPreview, SaveConfigAndSaveTable) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("start.ini"));
    // The example as the window leaves it, with a placement of its own and a key of a later version.
    QByteArray start = jpkwb::ReadWholeFile(kExampleIni);
    // The ASSERT makes sure the replacement below really takes place; otherwise the later
    // startsWith check would fail for an unrelated reason.
    ASSERT_TRUE(start.contains("\r\nNormPos=212,118,1190,842\r\n"));
    // The start file gets its own NormPos and an extra key, Wlasny_Klucz. Both must pass through
    // into the saved file.
    start.replace("\r\nNormPos=212,118,1190,842\r\n", "\r\nNormPos=10,20,900,700\r\nWlasny_Klucz=tak\r\n");
    jpkwb::WriteFileAtomically(ini, start);
    // A header table from the test data, loaded with --table NAG.
    const QString nagCcv = kSource + QStringLiteral("/tests/data/cli/naglowek.ccv");
    const QString out = dir.filePath(QStringLiteral("wynik.ini"));
    const QString savedTable = dir.filePath(QStringLiteral("wb_zapis.ccv"));

    // Both keys are set with --set, but only ed_KodUrzedu_TextHint may reach the saved file.
    // --save-config writes `out`, and --save-table writes the WB table to savedTable.
    const CliRun run =
        RunCli({"preview", "--json", "-c", ini, "--set", "edx_TRUE_Text=JA;", "--set", "ed_KodUrzedu_TextHint=np. 2412",
                "--table", "NAG=" + nagCcv, kExampleTxt, "--save-config", out, "--save-table", "WB=" + savedTable});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject json = run.json();
    // --save-config stored the flagged table and cleared its flag.
    EXPECT_EQ(json["flags"].toObject(), Object({{"SaveNAG", false}, {"SaveWB", false}, {"SaveDEF", false}}));
    // The example's import still fills the header in the same run that saves.
    EXPECT_EQ(json["header"]["NIP"], QJsonValue("9542751368"));

    // The saved file is decoded as Windows-1250. It must begin with the form's section and its
    // fixed leading keys, carrying the start file's NormPos rather than the example's.
    const QString text = jpkwb::DecodeWindows1250(jpkwb::ReadWholeFile(out));
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Form_ImportJPKVAT]\r\nFormVersion=0\r\nFlags=0\r\nPixelsPerInch=96\r\n"
                                               "MinMaxPos=-1,-1,-1,-1\r\nNormPos=10,20,900,700\r\n"
                                               "PageControl_ActivePage=ts_WB\r\n")))
        << text.left(300).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\ned_NIP_Text=9542751368\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\ned_KodUrzedu_TextHint=np. 2412\r\n")));
    // The start file's unknown key is kept, directly after the DEF line.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nDEF=\r\nWlasny_Klucz=tak\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n[Form_ImportJPKVAT\\TForm_ImportJPKVATgrid_WB]\r\n"
                                             "grid_WB.NumerWiersza=0,52\r\n")));
    // The key set with edx_TRUE_Text must not appear in the written file.
    EXPECT_FALSE(text.contains(QStringLiteral("edx_TRUE_Text")));
    // The loaded header table is stored under NAG; the stored WB table of the start file stays.
    jpkwb::ConnectionTable nag;
    nag.loadFromFile(nagCcv);
    // The NAG line must equal StoreGrid of the same table loaded here from the test data.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nNAG=") + jpkwb::StoreGrid(nag) + QStringLiteral("\r\n")));
    // Only the start of the WB line is compared; it still begins as in the start file because only
    // NAG was loaded.
    EXPECT_TRUE(text.contains(QString::fromUtf8("\r\nWB=Nazwa polaűOpis pola")));

    // The written table is the statement table in .ccv form.
    jpkwb::ConnectionTable wb;
    // The saved .ccv loads as a table whose cell at column 5, row 3 holds the formula seen in the
    // first test's tables.WB[3][5].
    wb.loadFromFile(savedTable);
    EXPECT_EQ(wb.cell(5, 3), QStringLiteral("@IF(3|-|DEF)"));

    // The written settings file starts the same import again.
    const CliRun again = RunCli({"preview", "--json", "-c", out, kExampleTxt});
    // Reading the written settings back gives the same rows and tables as the run that wrote them.
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.json()["rows"], json["rows"]);
    EXPECT_EQ(again.json()["tables"], json["tables"]);

    // A file that cannot be written is an error message.
    const CliRun failed = RunCli({"preview", "--no-config", "--save-config", dir.filePath("brak/folderu/x.ini")});
    // The parent folders do not exist, so the write fails while running, with exit code 1 rather
    // than 2.
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_FALSE(failed.err.isEmpty());
}

TEST(CliPreview, TextOutput) {
    // Without --json the result is plain text. It has header lines of the form "Key: value", a
    // blank line, a column heading line and one line per row.
    const CliRun run = RunCli({"preview", "-c", kExampleIni, kExampleTxt});
    EXPECT_EQ(run.exitCode, 0);
    const QString out = run.out;
    EXPECT_TRUE(out.startsWith(QStringLiteral("DataWytworzeniaJPK: \nDataOd: 2024-03-01\nDataDo: 2024-03-31\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("\nNIP: 9542751368\n")));
    // Amounts are written with a space between thousands and a decimal comma, so 50777.42 becomes
    // "50 777,42". The doubled line break is the blank line after the header.
    EXPECT_TRUE(out.contains(QStringLiteral("\nSaldoKoncowe: 50 777,42\n\n")));
    // Skipping empty parts drops the blank line, leaving 22 header lines, one heading line and 38
    // rows, 61 in all.
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 22 + 1 + 38);
    EXPECT_TRUE(lines[22].startsWith(QStringLiteral("NumerWiersza | DataOperacji | NazwaPodmiotu")));
    EXPECT_TRUE(lines[23].contains(QString::fromUtf8("| Zapłata za FV 112/02/2024")));
    // The first row's -12450 is written as "-12 450,00", with two decimals kept, followed by the
    // column separator.
    EXPECT_TRUE(lines[23].contains(QStringLiteral("-12 450,00 |")));
}

TEST(CliPreview, ConfigurationNameBesideTheProgram) {
    // --cnf reads JPK_WB1_Config<name>.ini beside the program; a folder part of the name is dropped.
    const QString name = QStringLiteral("Test%1").arg(QCoreApplication::applicationPid());
    // The file goes in the folder of the built program, taken from JPKWB_CLI. The process id in
    // the name keeps parallel runs from sharing a file.
    const QString file =
        QFileInfo(QStringLiteral(JPKWB_CLI)).absoluteDir().filePath(QStringLiteral("JPK_WB1_Config%1.ini").arg(name));
    jpkwb::WriteFileAtomically(file, "[Form_ImportJPKVAT]\r\ned_NIP_Text=5555\r\n");
    // The folder part "inny/folder/" is dropped, so the file beside the program is what gets read.
    const CliRun run = RunCli({"preview", "--json", "--cnf", "inny/folder/" + name});
    // The file is removed right after the run, so it is already gone when the second run below
    // looks for it.
    QFile::remove(file);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.json()["header"].toObject()["NIP"], QJsonValue("5555"));
    // A name without a file starts from the initial values.
    const CliRun none = RunCli({"preview", "--json", "--cnf", name});
    EXPECT_EQ(none.exitCode, 0);
    // The initial NIP is an empty string.
    EXPECT_EQ(none.json()["header"].toObject()["NIP"], QJsonValue(""));
}
