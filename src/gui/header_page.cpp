// The first tab (ts_Naglowek): the file name of the JPK file and the header items, in their group
// boxes, with the buttons of the actions.
#include "app/actions.h"
#include "app/workspace.h"
#include "bindings.h"
#include "inputs.h"
#include "main_window.h"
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

namespace {

QLabel* BuddyLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

QWidget* MainWindow::buildHeaderPage() {
    auto* page = new QWidget;
    HeaderValues& header = m_ws.header();
    Settings& settings = m_ws.settings();

    // A text input of a header item: its name, label and typing limit come with the item.
    auto textInput = [&](HeaderItem item, QWidget* parent, QFormLayout* form) {
        const HeaderItemInfo& info = headerItemInfo(item);
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(info.controlName());
        if (info.typingLimit > 0)
            edit->setMaxLength(info.typingLimit);
        bindHeaderText(edit, header, item);
        form->addRow(BuddyLabel(QString::fromUtf8(info.label), edit, parent), edit);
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
    m_jpkFileName = fileName->edit();
    m_jpkFileName->setObjectName(QStringLiteral("fn_JPK"));
    bindSettingText(m_jpkFileName, settings, Setting::JpkFileName);
    // Leaving the name (or choosing a file) applies the file name rule.
    connect(m_jpkFileName, &QLineEdit::editingFinished, this, [this] {
        if (m_jpkFileName->isModified()) {
            m_jpkFileName->setModified(false);
            correctJpkFileNameSetting(m_ws, *m_ui);
        }
    });
    connect(fileName, &FileNameInput::fileChosen, this, [this](const QString& chosen) {
        m_ws.settings().setText(Setting::JpkFileName, chosen);
        correctJpkFileNameSetting(m_ws, *m_ui);
    });
    headerForm->addRow(BuddyLabel(QStringLiteral("Nazwa wynikowa dla pliku JPK (XML)"), m_jpkFileName, headerBox),
                       fileName);
    auto* correction = new QCheckBox(QStringLiteral("Generowany plik będzie korektą"), headerBox);
    correction->setObjectName(QStringLiteral("ed_CelZlozenia"));
    bindCorrection(correction, header);
    headerForm->addRow(correction);
    m_creationTime = textInput(HeaderItem::CreatedAt, headerBox, headerForm);
    m_creationTime->setToolTip(QStringLiteral("Dwukrotne kliknięcie wpisuje bieżący czas"));
    m_creationTime->installEventFilter(this);
    for (HeaderItem item : {HeaderItem::PeriodFrom, HeaderItem::PeriodTo}) {
        const HeaderItemInfo& info = headerItemInfo(item);
        auto* date = new DateInput(headerBox);
        date->setObjectName(info.controlName());
        if (item == HeaderItem::PeriodFrom)
            date->setPickerTitle(QStringLiteral("Wybierz datę"));
        bindHeaderDate(date, header, item);
        connect(date, &DateInput::invalidDate, this,
                [this](const QString& typed) { reportInvalidPeriodDate(*m_ui, typed); });
        headerForm->addRow(BuddyLabel(QString::fromUtf8(info.label), date, headerBox), date);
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
        auto* label = BuddyLabel(QString::fromUtf8(info.label), amount, accountBox);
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

    // " Akcja "
    auto* actionBox = new QGroupBox(QStringLiteral(" Akcja "), page);
    actionBox->setObjectName(QStringLiteral("gb_Akcja"));
    auto* actionLayout = new QVBoxLayout(actionBox);
    const std::pair<const char*, const char*> buttons[] = {
        {"act_Importuj", "bb_ImportAll"},          {"Act_ImportNaglowek", "bb_ImportujNaglowek"},
        {"Act_ImportujWB", "bb_ImportujSprzedaz"}, {"act_ImportujZAplikacji", "bb_Imp_Aplikacja"},
        {"act_Generuj_JPK", "bb_GenerujXML"},
    };
    for (const auto& [actionName, buttonName] : buttons)
        actionLayout->addWidget(actionButton(action(QLatin1String(actionName)), buttonName, actionBox));
    auto* verify = new QCheckBox(QStringLiteral("Zweryfukuj po wygenerowaniu"), actionBox);
    verify->setObjectName(QStringLiteral("chb_Weryfikuj"));
    bindSettingCheck(verify, settings, Setting::VerifyAfterGenerate);
    actionLayout->addWidget(verify);
    actionLayout->addStretch();

    auto* grid = new QGridLayout(page);
    grid->addWidget(headerBox, 0, 0);
    grid->addWidget(actionBox, 0, 1);
    grid->addWidget(idBox, 1, 0, 1, 2);
    grid->addWidget(addressBox, 0, 2, 2, 1);
    grid->addWidget(accountBox, 2, 0, 1, 3);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(2, 2);
    grid->setRowStretch(3, 1);
    return page;
}

} // namespace jpkwb::gui
