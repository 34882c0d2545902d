// The first tab (ts_Naglowek): the file name of the JPK file and the header items, in their group
// boxes, with the buttons of the actions. Two columns, so that every input has room at the
// window's smallest size; should the page still not fit (large fonts), it scrolls instead of
// squeezing its inputs.
#include "app/actions.h"
#include "app/workspace.h"
#include "bindings.h"
#include "inputs.h"
#include "main_window.h"
#include "page_tabs.h"
#include "window_ui.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace jpkwb::gui {

// Builds the page into a plain widget and returns it wrapped by scrollablePage. Each input is
// bound to its header item or setting and registered under that item, so input() can later find it
// to give it the focus or enable it.
QWidget* MainWindow::buildHeaderPage() {
    auto* page = new QWidget;
    HeaderValues& header = m_ws.header();
    Settings& settings = m_ws.settings();

    // A text input of a header item: its name, label and typing limit come with the item.
    auto textInput = [&](HeaderItem item, QWidget* parent, QFormLayout* form) {
        const HeaderItemInfo& info = headerItemInfo(item);
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(info.controlName());
        // A limit of zero or less leaves the line edit's own maximum length.
        if (info.typingLimit > 0)
            edit->setMaxLength(info.typingLimit);
        bindHeaderText(edit, header, item);
        registerInput(item, edit);
        // buddyLabel also gives the input its accessible name from this label text.
        form->addRow(buddyLabel(QString::fromUtf8(info.label), edit, parent), edit);
        return edit;
    };

    // "Naglowek XML"
    auto* headerBox = new QGroupBox(QStringLiteral("Naglowek XML"), page);
    headerBox->setObjectName(QStringLiteral("gb_Naglowek"));
    auto* headerForm = new QFormLayout(headerBox);
    auto* fileName = new FileNameInput(m_presenter, FileNameInput::Mode::Save,
                                       {QStringLiteral("Nazwa wynikowa dla pliku JPK (XML)"),
                                        QStringLiteral("Plik JPK (*.XML)|*JPK*.XML"), QStringLiteral("xml"), QString()},
                                       headerBox);
    // The line edit inside the file name input is kept, so generate can put the focus on it when
    // no file name is given.
    m_jpkFileName = fileName->edit();
    m_jpkFileName->setObjectName(QStringLiteral("fn_JPK"));
    // The end of an entry into the name (or a file chosen) applies the file name rule.
    bindSettingText(m_jpkFileName, settings, Setting::JpkFileName, [this] { correctJpkFileNameSetting(m_ws, *m_ui); });
    registerInput(Setting::JpkFileName, m_jpkFileName);
    // A file chosen with the button applies the same rule; fileChosen comes after the dialog's
    // name is already in the edit.
    connect(fileName, &FileNameInput::fileChosen, this, [this] { correctJpkFileNameSetting(m_ws, *m_ui); });
    headerForm->addRow(buddyLabel(QStringLiteral("Nazwa wynikowa dla pliku JPK (XML)"), m_jpkFileName, headerBox),
                       fileName);
    auto* correction = new QCheckBox(QStringLiteral("Generowany plik będzie korektą"), headerBox);
    correction->setObjectName(QStringLiteral("ed_CelZlozenia"));
    bindCorrection(correction, header);
    registerInput(HeaderItem::Correction, correction);
    headerForm->addRow(correction);
    m_creationTime = textInput(HeaderItem::CreatedAt, headerBox, headerForm);
    m_creationTime->setToolTip(QStringLiteral("Dwukrotne kliknięcie wpisuje bieżący czas"));
    // The window filters this input's events: its eventFilter turns a double click into the
    // current time.
    m_creationTime->installEventFilter(this);
    // Both period ends are DateInputs; only the first sets its picker title, so the second's
    // picker takes the window's title.
    for (HeaderItem item : {HeaderItem::PeriodFrom, HeaderItem::PeriodTo}) {
        const HeaderItemInfo& info = headerItemInfo(item);
        auto* date = new DateInput(headerBox);
        date->setObjectName(info.controlName());
        if (item == HeaderItem::PeriodFrom)
            date->setPickerTitle(QStringLiteral("Wybierz datę"));
        bindHeaderDate(date, header, item);
        registerInput(item, date);
        // A text that does not read as a date is reported when its entry ends; the input then
        // shows its previous date again.
        connect(date, &DateInput::invalidDate, this,
                [this](const QString& typed) { reportInvalidPeriodDate(*m_ui, typed); });
        headerForm->addRow(buddyLabel(QString::fromUtf8(info.label), date, headerBox), date);
    }
    m_periodOnly = new QCheckBox(QStringLiteral("tylko okres"), headerBox);
    m_periodOnly->setObjectName(QStringLiteral("chb_TylkoOkres"));
    m_periodOnly->setToolTip(QStringLiteral("Import wyciągów bankowych zostawia tylko operacje od Data Od do Data Do, "
                                            "a salda bierze na brzegach tego okresu"));
    headerForm->addRow(m_periodOnly);
    textInput(HeaderItem::Currency, headerBox, headerForm);
    QLineEdit* taxOffice = textInput(HeaderItem::TaxOffice, headerBox, headerForm);
    // The hint in the empty tax office input is a setting of its own.
    taxOffice->setPlaceholderText(settings.text(Setting::TaxOfficeHint));
    // The placeholder follows later changes of that setting; taxOffice is the connection's
    // context, so the connection goes with the input.
    connect(&settings, &Settings::changed, taxOffice, [taxOffice, &settings](Setting changed) {
        if (changed == Setting::TaxOfficeHint)
            taxOffice->setPlaceholderText(settings.text(Setting::TaxOfficeHint));
    });

    // " Identyfikator Podmiotu "
    auto* idBox = new QGroupBox(QStringLiteral(" Identyfikator Podmiotu "), page);
    idBox->setObjectName(QStringLiteral("gb_Identyfikator"));
    auto* idForm = new QFormLayout(idBox);
    for (HeaderItem item : {HeaderItem::Nip, HeaderItem::Regon, HeaderItem::FullName})
        textInput(item, idBox, idForm);

    // " Adres Podmiotu "
    auto* addressBox = new QGroupBox(QStringLiteral(" Adres Podmiotu "), page);
    addressBox->setObjectName(QStringLiteral("gb_Adres"));
    auto* addressForm = new QFormLayout(addressBox);
    // The address items appear in the form in this order.
    for (HeaderItem item : {HeaderItem::CountryCode, HeaderItem::Voivodeship, HeaderItem::County, HeaderItem::Commune,
                            HeaderItem::Street, HeaderItem::HouseNumber, HeaderItem::FlatNumber, HeaderItem::City,
                            HeaderItem::PostalCode, HeaderItem::PostOffice})
        textInput(item, addressBox, addressForm);

    // " Rachunek "
    auto* accountBox = new QGroupBox(QStringLiteral(" Rachunek "), page);
    accountBox->setObjectName(QStringLiteral("gb_Rachunek"));
    auto* accountForm = new QFormLayout(accountBox);
    textInput(HeaderItem::Account, accountBox, accountForm);
    for (HeaderItem item : {HeaderItem::OpeningBalance, HeaderItem::ClosingBalance}) {
        const HeaderItemInfo& info = headerItemInfo(item);
        auto* amount = new AmountInput(accountBox);
        amount->setObjectName(info.controlName());
        bindHeaderAmount(amount, header, item);
        registerInput(item, amount);
        auto* label = buddyLabel(QString::fromUtf8(info.label), amount, accountBox);
        // The closing balance shares its row with a button that sets it from the statements; the
        // amount takes all the spare width.
        if (item == HeaderItem::ClosingBalance) {
            auto* row = new QHBoxLayout;
            row->addWidget(amount, 1);
            auto* set = new QPushButton(QStringLiteral("Ustaw wg wyciągów"), accountBox);
            set->setObjectName(QStringLiteral("bt_Ustaw_SaldoKoncowe"));
            connect(set, &QPushButton::clicked, this, [this] { setClosingBalance(m_ws, *m_ui); });
            row->addWidget(set);
            accountForm->addRow(label, row);
        } else {
            accountForm->addRow(label, amount);
        }
    }

    // " Akcja ": the buttons two to a row.
    auto* actionBox = new QGroupBox(QStringLiteral(" Akcja "), page);
    actionBox->setObjectName(QStringLiteral("gb_Akcja"));
    auto* actionLayout = new QGridLayout(actionBox);
    // Each entry gives the action's name, the button's object name and its grid cell as row and
    // column; the cells, not the list order, decide the placement.
    const std::tuple<const char*, const char*, int, int> buttons[] = {
        {"act_Importuj", "bb_ImportAll", 0, 0},          {"Act_ImportNaglowek", "bb_ImportujNaglowek", 1, 0},
        {"Act_ImportujWB", "bb_ImportujSprzedaz", 1, 1}, {"act_ImportujZAplikacji", "bb_Imp_Aplikacja", 0, 1},
        {"act_Generuj_JPK", "bb_GenerujXML", 2, 0},
    };
    for (const auto& [actionName, buttonName, row, column] : buttons)
        actionLayout->addWidget(actionButton(action(QLatin1String(actionName)), buttonName, actionBox), row, column);
    auto* verify = new QCheckBox(QStringLiteral("Zweryfukuj po wygenerowaniu"), actionBox);
    verify->setObjectName(QStringLiteral("chb_Weryfikuj"));
    bindSettingCheck(verify, settings, Setting::VerifyAfterGenerate);
    registerInput(Setting::VerifyAfterGenerate, verify);
    // The verify box spans both columns, under the last row of buttons.
    actionLayout->addWidget(verify, 3, 0, 1, 2);
    actionLayout->setColumnStretch(0, 1);
    // Equal stretch keeps both button columns the same width.
    actionLayout->setColumnStretch(1, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(headerBox);
    left->addWidget(idBox);
    left->addWidget(accountBox);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(actionBox);
    right->addWidget(addressBox);
    right->addStretch();
    auto* columns = new QHBoxLayout(page);
    // The left column gets three parts of any spare width, the right two.
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    return scrollablePage(page);
}

} // namespace jpkwb::gui
