#pragma once
// "Kreator importu CSV…": the column wizard's window over the engine's proposal (app/csv_wizard.h).
// It shows the file's first lines and what was recognised in it, the columns with their roles (the
// role of the chosen column can be changed), and the rows the layout gives; "Zapisz ustawienia…"
// writes the settings file of the layout, "Importuj" takes the layout into the program's settings
// and imports the file.
#include "import/csv_layout.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace jpkwb::gui {

class Presenter;

class CsvWizardDialog : public QDialog {
    Q_OBJECT
public:
    CsvWizardDialog(QWidget* parent, Presenter& presenter, const CsvLayout& layout, const QString& fileName);

    // The layout with the user's corrections.
    const CsvLayout& layout() const { return m_layout; }
    const QString& fileName() const { return m_fileName; }

private:
    void fillColumns();
    void refreshPreview();
    void showRoleOfCurrentColumn();
    void setRoleOfCurrentColumn(int index);
    void saveSettings();

    Presenter& m_presenter;
    CsvLayout m_layout;
    QString m_fileName;
    QStandardItemModel* m_columnModel;
    QStandardItemModel* m_previewModel;
    QTableView* m_columns;
    QTableView* m_preview;
    QComboBox* m_role;
    QComboBox* m_dateLayout;
    QComboBox* m_decimalSign;
    QLineEdit* m_startMarker;
    QLineEdit* m_endMarker;
    QLabel* m_previewState;
    QPushButton* m_import;
};

} // namespace jpkwb::gui
