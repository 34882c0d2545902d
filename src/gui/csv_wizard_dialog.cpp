/*
 * Builds the wizard over its own copy of the proposed CsvLayout, which is the dialog's only model.
 * Each correction (date layout, decimal sign, markers, a column's role) writes into m_layout and
 * then calls refreshPreview. refreshPreview re-runs previewCsvLayout on the file and enables
 * "Importuj" only when the trial gives rows without failing. The column table and the role combo
 * are kept in step by showRoleOfCurrentColumn and setRoleOfCurrentColumn. "Zapisz ustawienia…"
 * writes the current layout to a chosen ini file; "Importuj" only accepts the dialog, and the
 * caller reads layout() and fileName().
 */
#include "csv_wizard_dialog.h"

#include "app/csv_wizard.h"
#include "common/error.h"
#include "presenter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace jpkwb::gui {

namespace {

// The row limit passed to previewCsvLayout for the preview grid.
constexpr int kPreviewRows = 20;

// A label with its input, the label's mnemonic leading to it.
QLabel* buddyLabel(const QString& text, QWidget* input, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(input);
    return label;
}

// A read-only line edit instead of a label, so its text can be selected and a buddy mnemonic can
// move focus to it.
QLineEdit* shownText(const QString& text, const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

} // namespace

CsvWizardDialog::CsvWizardDialog(QWidget* parent, Presenter& presenter, const CsvLayout& layout,
                                 const QString& fileName)
    : QDialog(parent), m_presenter(presenter), m_layout(layout), m_fileName(fileName) {
    setObjectName(QStringLiteral("dlg_KreatorCsv"));
    setWindowTitle(QStringLiteral("Kreator importu CSV – %1").arg(QFileInfo(fileName).fileName()));

    // The file's first lines.
    auto* lines = new QPlainTextEdit(this);
    lines->setObjectName(QStringLiteral("mm_PierwszeWiersze"));
    lines->setReadOnly(true);
    lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    lines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QStringList numbered;
    // Each line is numbered from 1, right-aligned to three places. Tabs are shown as arrows so a
    // tab separator is visible; the copy keeps m_layout.lines unchanged.
    for (qsizetype i = 0; i < m_layout.lines.size(); ++i)
        numbered << QStringLiteral("%1: %2").arg(i + 1, 3).arg(
            QString(m_layout.lines[i]).replace(u'\t', QStringLiteral("→")));
    lines->setPlainText(numbered.join(u'\n'));
    lines->setMaximumHeight(140);

    // What was recognised; the date layout, the decimal sign and the markers can be corrected.
    auto* found = new QWidget(this);
    auto* form = new QGridLayout(found);
    form->setContentsMargins(0, 0, 0, 0);
    auto* encoding = shownText(EncodingName(m_layout.encoding), "ed_Kodowanie", found);
    auto* separator = shownText(csvSeparatorCaption(m_layout.separator), "ed_Separator", found);
    auto* quotes = shownText(m_layout.quoted ? QStringLiteral("tak") : QStringLiteral("nie"), "ed_Cudzyslowy", found);
    m_dateLayout = new QComboBox(found);
    m_dateLayout->setObjectName(QStringLiteral("cb_FormatDaty"));
    m_dateLayout->addItems({QStringLiteral("DD-MM-RRRR"), QStringLiteral("RRRR-MM-DD"), QStringLiteral("DDMMRRRR"),
                            QStringLiteral("RRRRMMDD")});
    // The combo index is used directly as dateLayout, here and in the handler below, so the item
    // order must follow the layout's numbering.
    m_dateLayout->setCurrentIndex(m_layout.dateLayout);
    m_decimalSign = new QComboBox(found);
    m_decimalSign->setObjectName(QStringLiteral("cb_SeparatorDziesietny"));
    m_decimalSign->addItems({QStringLiteral(", - (przecinek)"), QStringLiteral(". - (kropka)")});
    // Any sign other than '.' shows as the comma; the handler below writes back '.' for index 1
    // and ',' otherwise.
    m_decimalSign->setCurrentIndex(m_layout.decimalSign == u'.' ? 1 : 0);
    m_startMarker = new QLineEdit(m_layout.startMarker, found);
    m_startMarker->setObjectName(QStringLiteral("ed_Poczatek"));
    m_endMarker = new QLineEdit(m_layout.endMarker, found);
    m_endMarker->setObjectName(QStringLiteral("ed_Koniec"));
    m_endMarker->setPlaceholderText(QStringLiteral("(pusty wiersz albo koniec pliku)"));
    // A negative startLine means no line before the data. Otherwise the 0-based startLine is shown
    // 1-based, e.g. startLine 2 gives "wiersz 3", and the caption depends on whether that line
    // holds titles.
    const QString startCaption = m_layout.startLine < 0 ? QStringLiteral("&Wiersz przed danymi (brak):")
                                 : m_layout.titled
                                     ? QStringLiteral("&Wiersz tytułów (wiersz %1):").arg(m_layout.startLine + 1)
                                     : QStringLiteral("&Wiersz przed danymi (wiersz %1):").arg(m_layout.startLine + 1);
    form->addWidget(buddyLabel(QStringLiteral("K&odowanie:"), encoding, found), 0, 0);
    form->addWidget(encoding, 0, 1);
    form->addWidget(buddyLabel(QStringLiteral("&Separator pola:"), separator, found), 0, 2);
    form->addWidget(separator, 0, 3);
    form->addWidget(buddyLabel(QStringLiteral("&Cudzysłowy:"), quotes, found), 0, 4);
    form->addWidget(quotes, 0, 5);
    form->addWidget(buddyLabel(QStringLiteral("&Format daty:"), m_dateLayout, found), 1, 0);
    form->addWidget(m_dateLayout, 1, 1);
    form->addWidget(buddyLabel(QStringLiteral("Separator &dziesiętny:"), m_decimalSign, found), 1, 2);
    form->addWidget(m_decimalSign, 1, 3);
    form->addWidget(buddyLabel(startCaption, m_startMarker, found), 2, 0);
    form->addWidget(m_startMarker, 2, 1, 1, 5);
    form->addWidget(buddyLabel(QStringLiteral("&Koniec danych przed wierszem:"), m_endMarker, found), 3, 0);
    form->addWidget(m_endMarker, 3, 1, 1, 5);

    // The columns and their roles.
    m_columnModel = new QStandardItemModel(0, 4, this);
    m_columnModel->setHorizontalHeaderLabels(
        {QStringLiteral("Nr"), QStringLiteral("Kolumna"), QStringLiteral("Przykład"), QStringLiteral("Rola")});
    m_columns = new QTableView(this);
    m_columns->setObjectName(QStringLiteral("tv_Kolumny"));
    m_columns->setModel(m_columnModel);
    m_columns->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_columns->setSelectionMode(QAbstractItemView::SingleSelection);
    m_columns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_columns->verticalHeader()->hide();
    m_columns->horizontalHeader()->setStretchLastSection(true);
    m_role = new QComboBox(this);
    m_role->setObjectName(QStringLiteral("cb_Rola"));
    // Each item carries the role as int data, so the combo order need not follow the enum;
    // findData and itemData map between them.
    for (ColumnRole role : columnRoles())
        m_role->addItem(columnRoleCaption(role), static_cast<int>(role));
    auto* roleRow = new QHBoxLayout;
    roleRow->addWidget(buddyLabel(QStringLiteral("&Rola wybranej kolumny:"), m_role, this));
    roleRow->addWidget(m_role, 1);

    // The rows the layout gives.
    m_previewModel = new QStandardItemModel(0, 5, this);
    m_previewModel->setHorizontalHeaderLabels({QStringLiteral("Data operacji"), QStringLiteral("Nazwa podmiotu"),
                                               QStringLiteral("Opis operacji"), QStringLiteral("Kwota operacji"),
                                               QStringLiteral("Saldo operacji")});
    m_preview = new QTableView(this);
    m_preview->setObjectName(QStringLiteral("tv_Podglad"));
    m_preview->setModel(m_previewModel);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->horizontalHeader()->setStretchLastSection(true);
    m_previewState = new QLabel(this);
    m_previewState->setObjectName(QStringLiteral("lb_StanPodgladu"));
    m_previewState->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    auto* save = buttons->addButton(QStringLiteral("&Zapisz ustawienia…"), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("bt_ZapiszUstawienia"));
    m_import = buttons->addButton(QStringLiteral("&Importuj"), QDialogButtonBox::AcceptRole);
    m_import->setObjectName(QStringLiteral("bt_Importuj"));
    auto* cancel = buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("bt_Anuluj"));

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addWidget(buddyLabel(QStringLiteral("&Pierwsze wiersze pliku:"), lines, this));
    layoutBox->addWidget(lines);
    layoutBox->addWidget(found);
    layoutBox->addWidget(buddyLabel(QStringLiteral("Ko&lumny pliku:"), m_columns, this));
    layoutBox->addWidget(m_columns, 1);
    layoutBox->addLayout(roleRow);
    layoutBox->addWidget(buddyLabel(QStringLiteral("Pod&gląd wierszy:"), m_preview, this));
    layoutBox->addWidget(m_preview, 2);
    layoutBox->addWidget(m_previewState);
    layoutBox->addWidget(buttons);
    resize(900, 720);

    // The models are filled before the signals are connected, so filling triggers no handler.
    // Selecting row 0 after the connections lets the role combo show that column's role.
    fillColumns();
    connect(m_columns->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CsvWizardDialog::showRoleOfCurrentColumn);
    // activated fires only on the user's choice, so setCurrentIndex in showRoleOfCurrentColumn
    // does not write a role back.
    connect(m_role, &QComboBox::activated, this, &CsvWizardDialog::setRoleOfCurrentColumn);
    // The starting index was set before this connection, so building the dialog triggers no extra
    // preview.
    connect(m_dateLayout, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_layout.dateLayout = index;
        refreshPreview();
    });
    connect(m_decimalSign, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_layout.decimalSign = index == 1 ? u'.' : u',';
        refreshPreview();
    });
    // editingFinished also fires on Enter or focus loss without a change; the comparison spares a
    // needless re-read of the file.
    connect(m_startMarker, &QLineEdit::editingFinished, this, [this] {
        if (m_layout.startMarker != m_startMarker->text()) {
            m_layout.startMarker = m_startMarker->text();
            refreshPreview();
        }
    });
    connect(m_endMarker, &QLineEdit::editingFinished, this, [this] {
        if (m_layout.endMarker != m_endMarker->text()) {
            m_layout.endMarker = m_endMarker->text();
            refreshPreview();
        }
    });
    connect(save, &QPushButton::clicked, this, &CsvWizardDialog::saveSettings);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_columns->selectRow(0);
    m_columns->setFocus();
    // The first preview, from the layout as proposed.
    refreshPreview();
}

void CsvWizardDialog::fillColumns() {
    // One row per title; roles is indexed in step with titles.
    m_columnModel->setRowCount(static_cast<int>(m_layout.titles.size()));
    for (int k = 0; k < m_layout.titles.size(); ++k) {
        // With no sample rows the example is empty; value(k) also gives an empty string when the
        // first sample row is shorter than k + 1.
        const QString example = m_layout.sampleRows.isEmpty() ? QString() : m_layout.sampleRows[0].value(k);
        const QStringList cells{QString::number(k + 1), m_layout.titles[k], example,
                                columnRoleCaption(m_layout.roles[k])};
        for (int c = 0; c < cells.size(); ++c)
            m_columnModel->setItem(k, c, new QStandardItem(cells[c]));
    }
    m_columns->resizeColumnsToContents();
}

void CsvWizardDialog::showRoleOfCurrentColumn() {
    // The current row of the column table is the file's column number; -1 when nothing is current.
    const int column = m_columns->currentIndex().row();
    if (column < 0 || column >= m_layout.roles.size())
        return;
    m_role->setCurrentIndex(m_role->findData(static_cast<int>(m_layout.roles[column])));
}

void CsvWizardDialog::setRoleOfCurrentColumn(int index) {
    const int column = m_columns->currentIndex().row();
    if (column < 0 || column >= m_layout.roles.size())
        return;
    m_layout.setRole(column, static_cast<ColumnRole>(m_role->itemData(index).toInt()));
    // Every row's caption is rewritten, not only the current one, so any change setRole makes to
    // other columns also shows.
    for (int k = 0; k < m_layout.roles.size(); ++k)
        m_columnModel->item(k, 3)->setText(columnRoleCaption(m_layout.roles[k]));
    refreshPreview();
}

void CsvWizardDialog::refreshPreview() {
    // Old rows are cleared first, so a stale preview never stays under a message about missing
    // roles.
    m_previewModel->removeRows(0, m_previewModel->rowCount());
    // While roles are missing, the file is not read and import stays disabled; the message is
    // shown with a full stop.
    if (const QString missing = m_layout.missingRoles(); !missing.isEmpty()) {
        m_previewState->setText(missing + u'.');
        m_import->setEnabled(false);
        return;
    }
    const CsvPreview preview = previewCsvLayout(m_layout, m_fileName, kPreviewRows);
    for (const QStringList& row : preview.rows) {
        QList<QStandardItem*> items;
        for (const QString& cell : row)
            items.append(new QStandardItem(cell));
        m_previewModel->appendRow(items);
    }
    m_preview->resizeColumnsToContents();
    QString state = QStringLiteral("Wierszy do importu: %1.").arg(preview.rowCount);
    // The messages of the trial import, but the count that every import tells.
    for (const QString& message : preview.messages)
        if (!message.startsWith(QStringLiteral("Wczytano ")))
            state += u' ' + QString(message).replace(u'\r', u' ').replace(u'\n', u' ');
    m_previewState->setText(state);
    // Import needs a trial that did not fail and at least one row, e.g. a clean trial with zero
    // rows still keeps it disabled.
    m_import->setEnabled(!preview.failed && preview.rowCount > 0);
}

void CsvWizardDialog::saveSettings() {
    // Title, filter, default extension and proposed name: the CSV's complete base name plus
    // ".ini", e.g. "a.b.csv" gives "a.b.ini".
    const QString path = m_presenter.saveFileName(
        this, {QStringLiteral("Zapisz ustawienia importu"), QStringLiteral("Pliki ustawień (*.ini)|*.ini"),
               QStringLiteral("ini"), QFileInfo(m_fileName).completeBaseName() + QStringLiteral(".ini")});
    // An empty path means the user cancelled the save.
    if (path.isEmpty())
        return;
    try {
        writeCsvLayoutSettings(m_layout, path);
        m_previewState->setText(QStringLiteral("Zapisano ustawienia: %1").arg(path));
    } catch (const Error& e) {
        m_presenter.showMessage(this, windowTitle(), e.message());
    }
}

} // namespace jpkwb::gui
