// The configuration tabs: the header import (ts_Konfigurator), the statement import (ts_imp_WB)
// and the import file's format (ts_Config), each with its connection table; and the two tabs that
// show texts, the JPK_WB template (ts_XML) and the schema's field descriptions (ts_Help).
#include "app/actions.h"
#include "app/workspace.h"
#include "bindings.h"
#include "connection_table_view.h"
#include "inputs.h"
#include "main_window.h"
#include "mapping/connection_tables.h"
#include "window_ui.h"
#include "xml/jpk_template.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace jpkwb::gui {

namespace {

// The program's own .ccv form, and the readable text form that jpkwb-cli --table also takes.
const QString kTableFilter =
    QStringLiteral("Pliki TabeliPołaczenia (*.ccv)|*.ccv|Tabela połączeń jako tekst (*.csv)|*.csv");

// The help text on the expression language of the connection tables.
const char* const kMemoInfo[] = {
    "Objaśnienie do Tabel Połączeń:",
    "",
    "[#pozycji]",
    "  - to kolejny numer pola z wczytywanego wiersza (od 1)",
    "  - pozostawinie pustego pola lub wpisanie cyfry 0 - znaczy się nie ma skąd ",
    "pobrać danych",
    "",
    "[Wartość domyślna]",
    " Wstawiana automatycznie - jeżeli [#pozycja] jest pusta,",
    " lub odczytana wartość tego pola(#pozyji).AsString jest pusta.",
    " Wartość ta może być zwykłym tekstem lub funkcją:",
    "  #(nn) - w to miejsce zostanie wstawiona wartość z",
    "          pola #nn z tablicy wartości podstawialnych",
    "  #(@nn) - w to miejsce zostanie wstawiona wartość z pola(@nn).AsString",
    "  #(@nn:T) - w to miejsce zostanie wstawiona wartość z wiersza",
    "             tabeli podstawień wynikająca w wartości pola(@nn).AsInteger",
    "  #(@nn:[p1=w1|p2=w2|p3=w3|...]) - jeżeli wartość z pola ",
    "            (@nn).AsString =  p1.AsString",
    "             to postawiona będzie wartość w1.AsString,",
    "            i odpowienio p2 to w2,  itd ...",
    "przykłady pola:",
    "  Adres #(@11), ulica #(@12)  // mieszanka tekstu i wartości pól 11 i 12",
    "  Brak adresu                 // zwykły tekst",
    "  #(3)                        // wartość 3 wiersz tabeli podstawień",
    "  (brak)                      // złykły tekst",
    "  #(@3) to właśnie #(@3:T)  // (wartość pola nr3)+\"to właśnie \"+wartość",
    "                                  z tabeli podstawienia z wiersza wynikającego",
    "                                  z numeru wg wartości pola",
    "",
    "[warunek IF]",
    "Sprawdany przed wypełnieniem pola:",
    "składnia:",
    "  @IF(Nr|Wartosc) lub @IF(Nr|Wartosc|Akcja)",
    "to spełnienie warunku:",
    " Jeżeli pole(Nr).AsString = \"Wartosc\" to pole zostanie wypełnione.",
    " Jeżeli występuje parametr \"Akcja\" to w zależności od parametru przy",
    " spełnieniu warunku nastąpi:",
    "IGNORE : wypełnienie pola zostanie zignorowane",
    "ABORT  : zostanie przerwane wypełnianie dla całgo wiersza",
    "DEF    : w pole zostanie wstawiona wartość z \"Wartości domyślnej\"",
    "Funkcja odwrotna tej samej składni to @IFN()",
    "",
    "pzykład:",
    "@IF(14||ABORT) - co oznacza, że jeżeli pole(14) jest puste zostanie",
    "                 przerwane wypełnienie całego wiersz",
    "@(IF(8|-|DEF)  - jeżeli pole(8) = \"-\" to wstawiona zostanie wartość z",
    "                 pozycji DEF np. \"(brak NIP)\"",
    "@(IF(9|-|IGNORE) jeżeli pole(9) = \"-\" to nie wypełniaj",
    "",
    "Uwaga - wielkość liter ma znaczenie.",
};

// Whether the font gives "i" the same advance as "W": what lines up columns of text. Some fonts
// that do (Noto Sans Mono) are not marked fixed-pitch by fontconfig, so the mark is not asked.
bool Monospaced(const QFont& font) {
    // Only these two glyphs are compared, so a font whose other glyphs differ in width still
    // passes; a proportional font fails because its "i" is narrower than its "W".
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(u'i') == metrics.horizontalAdvance(u'W');
}

// A monospaced font: the one the help text was laid out in when the system has it, else the
// system's fixed font, else the first family installed that is monospaced by its metrics.
QFont MonospacedFont() {
    // The family is asked for by name, but the metrics test judges the font Qt actually resolves,
    // so a system without this family falls through to the next choice. The Monospace style hint
    // steers that resolution toward a fixed-width substitute.
    QFont font(QStringLiteral("Consolas"));
    font.setStyleHint(QFont::Monospace);
    if (Monospaced(font))
        return font;
    // Second choice is the system's fixed font, which still has to pass the same metrics test.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (Monospaced(fixed))
        return fixed;
    // The first pass over installed families takes only those that are both flagged fixed-pitch
    // and equal in advance. Each one is built at the fixed font's point size, so the text stays
    // the size of the system's fixed font.
    for (const QString& family : QFontDatabase::families()) {
        QFont candidate(family, fixed.pointSize());
        if (QFontDatabase::isFixedPitch(family) && Monospaced(candidate))
            return candidate;
    }
    // The second pass drops the fixed-pitch flag and keeps only the metrics test, which catches
    // families that fontconfig leaves unmarked. Each call to MonospacedFont repeats both scans,
    // since nothing is cached.
    for (const QString& family : QFontDatabase::families()) {
        QFont candidate(family, fixed.pointSize());
        if (Monospaced(candidate))
            return candidate;
    }
    // When no family passes, the system's fixed font is returned anyway, so columns in the memos
    // may not line up on such a system.
    return fixed;
}

} // namespace

// Builds the label, view and button row for one connection table, chosen by kind. An empty
// saveName or loadName leaves that button out, so a caller passing both empty gets a box with only
// the reset button.
QWidget* MainWindow::buildTableBox(TableKind kind, const QString& title, const QString& resetName,
                                   const QString& resetCaption, const QString& saveName, const QString& loadName) {
    auto* box = new QWidget;
    // The view works on the workspace's shared tables, and kind selects which one it shows.
    // Parenting it to box ties its lifetime to the box.
    auto* view = new ConnectionTableView(m_ws.tables(), kind, box);
    auto* label = buddyLabel(title, view, box);
    auto* buttons = new QHBoxLayout;
    auto* reset = new QPushButton(resetCaption, box);
    reset->setObjectName(resetName);
    // kind is captured by value, so each box's reset acts on its own table even though all boxes
    // build the same lambda.
    connect(reset, &QPushButton::clicked, this, [this, kind] { resetTableAsked(m_ws, *m_ui, kind); });
    buttons->addWidget(reset);
    if (!saveName.isEmpty()) {
        auto* save = new QPushButton(QStringLiteral("Zachowaj"), box);
        save->setObjectName(saveName);
        connect(save, &QPushButton::clicked, this, [this, kind] {
            // The request carries a title, the .ccv/.csv filter, "ccv" as the default suffix and
            // an empty last field. An empty file name, as from a cancelled dialog, saves nothing.
            const QString file = m_presenter.saveFileName(
                this, {QStringLiteral("Wybierz plik połączenia"), kTableFilter, QStringLiteral("ccv"), QString()});
            if (!file.isEmpty())
                saveTableFile(m_ws, *m_ui, kind, file);
        });
        buttons->addWidget(save);
    }
    if (!loadName.isEmpty()) {
        auto* load = new QPushButton(QStringLiteral("Wczytaj"), box);
        load->setObjectName(loadName);
        connect(load, &QPushButton::clicked, this, [this, kind] {
            // Same request shape as for saving; an empty result leaves the table as it is.
            const QString file = m_presenter.openFileName(
                this, {QStringLiteral("Wskarz plik połączenia"), kTableFilter, QStringLiteral("ccv"), QString()});
            if (!file.isEmpty())
                loadTableFile(m_ws, *m_ui, kind, file);
        });
        buttons->addWidget(load);
    }
    // The stretch after the buttons keeps them packed to the left.
    buttons->addStretch();
    auto* layout = new QVBoxLayout(box);
    // Zero margins align the box's edges with the other widgets on the page that holds it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    // The view gets stretch 1, so it takes all spare height while the label and buttons keep their
    // natural height.
    layout->addWidget(view, 1);
    layout->addLayout(buttons);
    return box;
}

QWidget* MainWindow::buildHeaderImportPage() {
    auto* page = new QWidget;
    Settings& settings = m_ws.settings();

    // " Ustawienie plików ": the discriminator of a common file.
    auto* filesBox = new QGroupBox(QStringLiteral(" Ustawienie plików "), page);
    auto* filesLayout = new QHBoxLayout(filesBox);
    auto* discriminatorOn = new QCheckBox(QStringLiteral("Pierwsza linia wspólnego w pliku zawiera:"), filesBox);
    discriminatorOn->setObjectName(QStringLiteral("chb_wyroznik"));
    // Each input on these pages is bound to one Setting and then registered under the same
    // Setting, always in that order.
    bindSettingCheck(discriminatorOn, settings, Setting::CheckDiscriminator);
    registerInput(Setting::CheckDiscriminator, discriminatorOn);
    auto* discriminator = new QLineEdit(filesBox);
    discriminator->setObjectName(QStringLiteral("edx_Wyroznik"));
    // The check box before it says what it holds.
    discriminator->setAccessibleName(QStringLiteral("Wyróżnik pierwszej linii"));
    // Text edits use bindSettingText, where check boxes and radio buttons use bindSettingCheck.
    bindSettingText(discriminator, settings, Setting::Discriminator);
    registerInput(Setting::Discriminator, discriminator);
    filesLayout->addWidget(discriminatorOn);
    filesLayout->addWidget(discriminator, 1);

    // " Import naglówka ".
    auto* headerBox = new QGroupBox(QStringLiteral(" Import naglówka "), page);
    auto* headerLayout = new QGridLayout(headerBox);
    // Each entry pairs an ASCII object name with a UTF-8 caption and the Setting the button stands
    // for.
    const std::tuple<const char*, const char*, Setting> sources[] = {
        {"rb_nag_WspolnyPlik", "Wspólny plik ze sprzedażą i zakupami", Setting::HeaderFromCommonFile},
        {"rb_nag_OsobnyPlik", "Import z osobnego pliku", Setting::HeaderFromOwnFile},
        {"rb_sp_BrakPliku", "Brak danych do importu", Setting::NoHeaderImport},
    };
    // The radios fill rows 0 to 2 of column 0; the marker form added below spans the same three
    // rows in column 1.
    int row = 0;
    for (const auto& [name, caption, setting] : sources) {
        // Captions go through QString::fromUtf8 because they contain Polish letters. Object names
        // are plain ASCII, so QLatin1String is enough for them.
        auto* radio = new QRadioButton(QString::fromUtf8(caption), headerBox);
        radio->setObjectName(QLatin1String(name));
        bindSettingCheck(radio, settings, setting);
        registerInput(setting, radio);
        headerLayout->addWidget(radio, row++, 0);
    }
    auto* markers = new QFormLayout;
    // The braced list of std::tuple is deduced as an initializer_list, so the structured bindings
    // give name, caption and setting per edit.
    for (const auto& [name, caption, setting] :
         {std::tuple{"edx_Nag_Start", "Identyfikator początku bloku", Setting::HeaderStartMarker},
          std::tuple{"edx_Nag_Koniec", "Identyfikator końca bloku", Setting::HeaderEndMarker}}) {
        auto* edit = new QLineEdit(headerBox);
        edit->setObjectName(QLatin1String(name));
        bindSettingText(edit, settings, setting);
        registerInput(setting, edit);
        // buddyLabel gets the edit as its partner, so each caption refers to its own field.
        markers->addRow(buddyLabel(QString::fromUtf8(caption), edit, headerBox), edit);
    }
    // The arguments are row 0, column 1, a span of 3 rows and 1 column, which puts the markers
    // beside the three source radios.
    headerLayout->addLayout(markers, 0, 1, 3, 1);
    auto* oneLine = new QRadioButton(QStringLiteral("układ wiersza (pola oddzielone separatorem)"), headerBox);
    oneLine->setObjectName(QStringLiteral("rb_nag_wiersz"));
    bindSettingCheck(oneLine, settings, Setting::HeaderInOneLine);
    registerInput(Setting::HeaderInOneLine, oneLine);
    auto* skip = new QCheckBox(QStringLiteral("zignoruj pierwszy wiersz (opisowy)"), headerBox);
    skip->setObjectName(QStringLiteral("chb_nag_OdDrugiegoWiersza"));
    bindSettingCheck(skip, settings, Setting::HeaderSkipFirstLine);
    registerInput(Setting::HeaderSkipFirstLine, skip);
    auto* column = new QRadioButton(QStringLiteral("układ kolumn (pola w kolejnych wierszach)"), headerBox);
    column->setObjectName(QStringLiteral("rb_nag_kolumny"));
    bindSettingCheck(column, settings, Setting::HeaderInColumn);
    registerInput(Setting::HeaderInColumn, column);
    // Row 3 holds the line-layout option with the skip-first-line box beside it, and row 4 holds
    // the column layout.
    headerLayout->addWidget(oneLine, 3, 0);
    headerLayout->addWidget(skip, 3, 1);
    headerLayout->addWidget(column, 4, 0);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(filesBox);
    layout->addWidget(headerBox);
    // The table box is added with stretch 1, so it absorbs the page's spare height while both
    // group boxes keep theirs.
    layout->addWidget(buildTableBox(TableKind::Header, QStringLiteral("Tabela połączenia Nagłówka"),
                                    QStringLiteral("b_New_NAG"), QStringLiteral("Domyślne"),
                                    QStringLiteral("b_Save_NAG"), QStringLiteral("b_Load_NAG")),
                      1);
    return page;
}

QWidget* MainWindow::buildRowsImportPage() {
    auto* page = new QWidget;
    Settings& settings = m_ws.settings();
    auto* box = new QGroupBox(QStringLiteral(" Import wyciągów "), page);
    auto* grid = new QGridLayout(box);
    // Only two sources here, so the marker form at the grid's column 1 spans rows 0 and 1.
    const std::tuple<const char*, const char*, Setting> sources[] = {
        {"rb_wb_WspolnyPlik", "Wspólny plik z nagłówkiem i zakupami", Setting::RowsFromCommonFile},
        {"rb_wb_OsobnyPlik", "Import z osobnego pliku", Setting::RowsFromOwnFile},
    };
    int row = 0;
    for (const auto& [name, caption, setting] : sources) {
        auto* radio = new QRadioButton(QString::fromUtf8(caption), box);
        radio->setObjectName(QLatin1String(name));
        bindSettingCheck(radio, settings, setting);
        registerInput(setting, radio);
        grid->addWidget(radio, row++, 0);
    }
    auto* markers = new QFormLayout;
    for (const auto& [name, caption, setting] :
         {std::tuple{"edx_wb_start", "Identyfikator początku bloku", Setting::RowsStartMarker},
          std::tuple{"edx_wb_koniec", "Identyfikator końca bloku", Setting::RowsEndMarker}}) {
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QLatin1String(name));
        bindSettingText(edit, settings, setting);
        registerInput(setting, edit);
        markers->addRow(buddyLabel(QString::fromUtf8(caption), edit, box), edit);
    }
    // The arguments are row 0, column 1, a span of 2 rows and 1 column, matching the two source
    // radios.
    grid->addLayout(markers, 0, 1, 2, 1);
    auto* append = new QCheckBox(QStringLiteral("dołącz importowane dokumenty do listy"), box);
    append->setObjectName(QStringLiteral("chb_wb_append"));
    bindSettingCheck(append, settings, Setting::AppendRows);
    registerInput(Setting::AppendRows, append);
    grid->addWidget(append, 2, 0);
    auto* lines = new QRadioButton(QStringLiteral("układ wiersza (pola oddzielone separatorem)"), box);
    lines->setObjectName(QStringLiteral("rb_wb_wiersze"));
    bindSettingCheck(lines, settings, Setting::RowsInLines);
    registerInput(Setting::RowsInLines, lines);
    auto* skip = new QCheckBox(QStringLiteral("zignoruj pierwszy wiersz (opisowy)"), box);
    skip->setObjectName(QStringLiteral("chb_wb_OdDrugiegoWiersza"));
    bindSettingCheck(skip, settings, Setting::RowsSkipFirstLine);
    registerInput(Setting::RowsSkipFirstLine, skip);
    auto* columns = new QRadioButton(QStringLiteral("układ kolumn (pola w kolejnych wierszach)"), box);
    columns->setObjectName(QStringLiteral("rb_wb_kolumny"));
    bindSettingCheck(columns, settings, Setting::RowsInColumns);
    registerInput(Setting::RowsInColumns, columns);
    // The button is still bound and registered like the others, so code can set it; only the user
    // cannot toggle it.
    columns->setEnabled(false); // the column layout of statement rows is not offered
    // Grid positions: row 2 holds append and oldestFirst, row 3 holds lines and skip, and row 4
    // holds columns and withoutAmount.
    grid->addWidget(lines, 3, 0);
    grid->addWidget(skip, 3, 1);
    grid->addWidget(columns, 4, 0);
    auto* oldestFirst = new QCheckBox(QStringLiteral("operacje zapisane od najnowszej ułóż od najstarszej"), box);
    oldestFirst->setObjectName(QStringLiteral("chb_wb_OdNajstarszej"));
    bindSettingCheck(oldestFirst, settings, Setting::RowsOldestFirst);
    registerInput(Setting::RowsOldestFirst, oldestFirst);
    grid->addWidget(oldestFirst, 2, 1);
    auto* withoutAmount = new QCheckBox(QStringLiteral("pomiń wiersze bez kwoty (niezaksięgowane blokady)"), box);
    withoutAmount->setObjectName(QStringLiteral("chb_wb_PominBezKwoty"));
    bindSettingCheck(withoutAmount, settings, Setting::RowsWithoutAmountLeftOut);
    registerInput(Setting::RowsWithoutAmountLeftOut, withoutAmount);
    grid->addWidget(withoutAmount, 4, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(box);
    // The reset button here reads "Nowy wzorzec" but is wired through buildTableBox the same way
    // as the header table's "Domyślne".
    layout->addWidget(buildTableBox(TableKind::Rows, QStringLiteral("Tabela połączenia wiersza danych Wyciągi"),
                                    QStringLiteral("b_New_WB"), QStringLiteral("Nowy wzorzec"),
                                    QStringLiteral("b_save_WB"), QStringLiteral("b_Load_WB")),
                      1);
    return page;
}

QWidget* MainWindow::buildTemplatePage() {
    auto* page = new QWidget;
    auto* memo = new QPlainTextEdit(page);
    memo->setObjectName(QStringLiteral("Memo_JPK"));
    memo->setReadOnly(true);
    // NoWrap keeps each template line whole, so indentation stays readable and long lines scroll
    // sideways.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setFont(MonospacedFont());
    // The template lines are joined with single newline characters into one plain text.
    memo->setPlainText(jpkWbTemplateLines().join(u'\n'));
    auto* label = buddyLabel(QStringLiteral("Schemat-JPK_VAT(1)"), memo, page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addWidget(memo, 1);
    return page;
}

QWidget* MainWindow::buildImportFilePage() {
    auto* page = new QWidget;
    Settings& settings = m_ws.settings();

    // "Format danych w pliku: "
    auto* formatBox = new QGroupBox(QStringLiteral("Format danych w pliku: "), page);
    auto* format = new QFormLayout(formatBox);
    // Each combo is bound to its Setting with bindSettingCombo and laid out as a captioned form
    // row.
    const std::tuple<const char*, const char*, Setting> combos[] = {
        {"cb_PL", "Standard zanków :", Setting::Encoding},
        {"cb_separator", "Separator pola :", Setting::FieldSeparator},
        {"cb_koma", "Sepatator dziesiętny:", Setting::DecimalSign},
        {"cb_data", "Format daty :", Setting::DateLayout},
    };
    for (const auto& [name, caption, setting] : combos) {
        auto* combo = new QComboBox(formatBox);
        combo->setObjectName(QLatin1String(name));
        bindSettingCombo(combo, settings, setting);
        registerInput(setting, combo);
        format->addRow(buddyLabel(QString::fromUtf8(caption), combo, formatBox), combo);
        // An encoding the user picks is fixed for the files read from then on; the settings
        // restored at start leave it to each file's content (while it is the initial one).
        if (setting == Setting::Encoding)
            connect(combo, &QComboBox::activated, this, [&settings] { settings.markChosen(Setting::Encoding); });
    }
    // A single-widget form row spans both columns and serves as a subheading for the two word
    // lists.
    format->addRow(new QLabel(QStringLiteral("Pole logiczne Boolean:"), formatBox));
    for (const auto& [name, caption, setting] : {std::tuple{"edx_TRUE", "Prawda:", Setting::TrueWords},
                                                 std::tuple{"edx_FALSE", "Fałsz:", Setting::FalseWords}}) {
        auto* edit = new QLineEdit(formatBox);
        edit->setObjectName(QLatin1String(name));
        bindSettingText(edit, settings, setting);
        registerInput(setting, edit);
        // The whole word list in sight.
        edit->setMinimumWidth(
            edit->fontMetrics().horizontalAdvance(settingInfo(setting).initialText + QStringLiteral("MM")));
        format->addRow(buddyLabel(QString::fromUtf8(caption), edit, formatBox), edit);
    }

    // " Ustawienie konfiguratora  "
    auto* configBox = new QGroupBox(QStringLiteral(" Ustawienie konfiguratora  "), page);
    auto* config = new QVBoxLayout(configBox);
    auto* cover = new QCheckBox(QStringLiteral("zasłoń zakładki konfiguracji"), configBox);
    cover->setObjectName(QStringLiteral("chb_zaslon"));
    bindSettingCheck(cover, settings, Setting::HideConfigTabs);
    registerInput(Setting::HideConfigTabs, cover);
    config->addWidget(cover);
    auto* note = new QLabel(QStringLiteral("Zakładki będą widoczne po uruchomieniu programu z opcją \"-k\""), configBox);
    note->setWordWrap(true);
    config->addWidget(note);
    // The label is kept in m_cnfLabel, unlike the note above it, so other members of the window
    // can reach it.
    m_cnfLabel = new QLabel(QStringLiteral("parmater \"-cnf:nn\" - praca wg innej konfiguracji"), configBox);
    m_cnfLabel->setObjectName(QStringLiteral("Label_cnf"));
    config->addWidget(m_cnfLabel);

    // " Wywołanie 'aplikacji' ": the client application.
    auto* exeBox = new QGroupBox(QStringLiteral(" Wywołanie 'aplikacji' "), page);
    exeBox->setObjectName(QStringLiteral("gb_Exe"));
    // The group box is kept in m_clientAppGroup for other members of the window.
    m_clientAppGroup = exeBox;
    auto* exe = new QFormLayout(exeBox);
    auto* throughApp = new QCheckBox(QStringLiteral("Importuj poprzez wywołanie aplikacji"), exeBox);
    throughApp->setObjectName(QStringLiteral("chb_Imp_Application"));
    bindSettingCheck(throughApp, settings, Setting::ImportThroughApp);
    registerInput(Setting::ImportThroughApp, throughApp);
    exe->addRow(throughApp);
    // Each FileRequest holds a title, a filter in the same description|pattern form as
    // kTableFilter, and two empty fields.
    const std::tuple<const char*, const char*, Setting, FileRequest> files[] = {
        {"fn_Imp_Aplikacja", "Aplikacja klienta:", Setting::ClientAppPath,
         {QStringLiteral("Aplikacja klienta"),
          QStringLiteral("Aplikacje  (*.exe)|*.exe|Aplikacje (*.BAT)|*.bat|Wszystkie pliki|*"), QString(), QString()}},
        {"fn_Imp_PlikWymiany", "Plik wymiany danych:", Setting::ExchangeFilePath,
         {QStringLiteral("Plik wymiany danych"), QStringLiteral("Plik wymiany danych |*.txt;*.cvd"), QString(),
          QString()}},
    };
    for (const auto& [name, caption, setting, request] : files) {
        // The edit inside the input is what gets the object name, the setting binding and the
        // registration, while the whole input fills the form's field column.
        auto* input = new FileNameInput(m_presenter, FileNameInput::Mode::Open, request, exeBox);
        input->edit()->setObjectName(QLatin1String(name));
        bindSettingText(input->edit(), settings, setting);
        registerInput(setting, input->edit());
        // The buddy is the inner edit, not the composite input, so focus from the label lands in
        // the text field.
        exe->addRow(buddyLabel(QString::fromUtf8(caption), input->edit(), exeBox), input);
    }
    auto* params = new QLineEdit(exeBox);
    params->setObjectName(QStringLiteral("e_Params"));
    bindSettingText(params, settings, Setting::ClientAppParams);
    registerInput(Setting::ClientAppParams, params);
    auto* paramsLabel = buddyLabel(QStringLiteral("Przekazane parametry:"), params, exeBox);
    // The placeholder key is shown on hover over both the label and the field, because the edit
    // copies the label's tooltip.
    paramsLabel->setToolTip(QStringLiteral("%0:s = DataOd; %1:s = DataDo; %2:s = PlikWyminay"));
    params->setToolTip(paramsLabel->toolTip());
    exe->addRow(paramsLabel, params);

    // The substitution table beside the help text.
    auto* help = new QPlainTextEdit(page);
    help->setObjectName(QStringLiteral("MemoInfo"));
    help->setReadOnly(true);
    help->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The vertical scroll bar stays visible at all times, whether or not the help text overflows.
    help->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    help->setFont(MonospacedFont());
    // Each line of kMemoInfo is decoded from UTF-8, and its empty strings become blank lines once
    // joined.
    QStringList lines;
    for (const char* line : kMemoInfo)
        lines << QString::fromUtf8(line);
    help->setPlainText(lines.join(u'\n'));
    auto* helpLabel = buddyLabel(QStringLiteral("Nieco wyjaśnień:"), help, page);

    auto* top = new QHBoxLayout;
    // In the top row the format box gets stretch 1 and the right column 2, so the right column
    // takes two thirds of the spare width.
    top->addWidget(formatBox, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(configBox);
    right->addWidget(exeBox);
    top->addLayout(right, 2);
    auto* bottom = new QHBoxLayout;
    // Both file names are empty, so the substitution table box has only its "Wyczyść" button. With
    // stretches 2 and 3, the table takes two fifths of the bottom row's spare width and the help
    // three fifths.
    bottom->addWidget(buildTableBox(TableKind::Substitutions, QStringLiteral("Tablica wartości \"podstawialnych\""),
                                    QStringLiteral("b_New_DEF"), QStringLiteral("Wyczyść"), QString(), QString()),
                      2);
    auto* helpColumn = new QVBoxLayout;
    helpColumn->addWidget(helpLabel);
    helpColumn->addWidget(help, 1);
    bottom->addLayout(helpColumn, 3);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    // Only the bottom row stretches, so the top row keeps its natural height.
    layout->addLayout(bottom, 1);
    return page;
}

QWidget* MainWindow::buildSchemaPage() {
    auto* page = new QWidget;
    auto* heading = new QLabel(QStringLiteral("Opis pól wg pliku XSD:"), page);
    heading->setObjectName(QStringLiteral("Label10"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    // The load button is kept in m_loadSchema because the click handler below has to hide it.
    m_loadSchema = new QPushButton(QStringLiteral("Wczytaj ..."), page);
    m_loadSchema->setObjectName(QStringLiteral("b_LoadXSD"));
    auto* maxLen = new QPushButton(QStringLiteral("MaxLen"), page);
    maxLen->setObjectName(QStringLiteral("bt_MaxLen"));
    m_schemaMemo = new QPlainTextEdit(page);
    m_schemaMemo->setObjectName(QStringLiteral("MemoXSD"));
    m_schemaMemo->setReadOnly(true);
    m_schemaMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_schemaMemo->setFont(MonospacedFont());
    // The buddy and the accessible name both tie the heading to the memo.
    heading->setBuddy(m_schemaMemo);
    m_schemaMemo->setAccessibleName(heading->text());
    connect(m_loadSchema, &QPushButton::clicked, this, [this] {
        // The memo's current text is copied and passed by reference to loadSchemaDescriptions,
        // which may change it.
        QString text = m_schemaMemo->toPlainText();
        const bool loaded = loadSchemaDescriptions(*m_ui, text);
        // The memo is rewritten only when the text changed, since setPlainText resets the cursor,
        // the scroll position and the undo history.
        if (text != m_schemaMemo->toPlainText())
            m_schemaMemo->setPlainText(text);
        if (loaded)
            m_loadSchema->hide(); // only a restart offers the load again
    });
    // MaxLen hands the workspace and the UI to showMaxLen, and the memo takes no part in it.
    connect(maxLen, &QPushButton::clicked, this, [this] { showMaxLen(m_ws, *m_ui); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(heading);
    buttons->addStretch();
    buttons->addWidget(m_loadSchema);
    buttons->addWidget(maxLen);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addWidget(m_schemaMemo, 1);
    return page;
}

} // namespace jpkwb::gui
