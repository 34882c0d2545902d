#pragma once
// The import run: an import file read into its lines (ImpStrings) in the chosen encoding, the
// header block and the statement blocks found by their marker lines, and every line handed to the
// connection tables, which fill the header values and append statement rows. Each of the three
// import actions is one run: load, import, release.
//
// Messages go through the Ui: the run's errors are shown once, behind "Błąd imporu danych:"; the
// mapping shows its own line errors. Nothing escapes an action.
#include "import/import_lines.h"

#include <QString>
#include <optional>

namespace jpkwb {

class Ui;
class Workspace;

// The file dialog that asks for an import file (OpenImportFile): its title for a What ("...",
// "NAGŁÓWEK", "Wyciągi") and its filter.
QString OpenImportFileTitle(const QString& what);
QString ImportFileFilter();

class ImportRun {
public:
    // While the run exists the workspace shows an import running (act_Importuj disabled); the
    // state before it comes back when the run ends.
    ImportRun(Workspace& workspace, Ui& ui);
    ~ImportRun();
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    // Reads the file into ImpStrings with the decoding of cb_PL. On an error (unreadable file,
    // no line: "Plik jest \"pusty\"") shows "Błąd imporu danych:" and the error, and returns false.
    bool LoadImportFile(const QString& fileName);

    // Imports the header and every statement block of a common file, then releases ImpStrings.
    // Every error ends the run and is shown behind "Błąd imporu danych:".
    void ImportAll();

    // The header that begins at line index start: the line there (or the next one, when the first
    // is descriptive) in the row layout, the lines up to the end marker in the column layout.
    // Returns ApplyHeaderTable's result; throws jpkwb::Error for a line beyond the end of the file.
    bool ImportHeader(qsizetype start);

    // The statement rows that begin at line index start and run to the statement end marker or the
    // end of the file. False, after "Nie wszystką sprzedaż wczytano poprawnie", when a line was
    // not imported; the rest of the block is then passed over.
    bool ImportStatementRows(qsizetype start) { return importStatementRows(start, -1); }

    // The lines of the loaded file; null before a successful load and after the release.
    const ImportLines* ImpStrings() const { return m_lines ? &*m_lines : nullptr; }
    void release() { m_lines.reset(); }

private:
    // stop: the index where the block ends at the latest (-1: the end of the file).
    bool importStatementRows(qsizetype start, qsizetype stop);
    const ImportLines& lines() const;

    Workspace& m_ws;
    Ui& m_ui;
    std::optional<ImportLines> m_lines;
    bool m_wasRunning;
};

// "Importuj Dane" on a chosen file: LoadImportFile, then ImportAll.
void act_ImportujExecute(Workspace& workspace, Ui& ui, const QString& fileName);
// "Importuj Naglowek" on a chosen separate header file.
void Act_ImportNaglowekExecute(Workspace& workspace, Ui& ui, const QString& fileName);
// "Importuj Wyciągi" on a chosen separate statement file.
void Act_ImportujWBExecute(Workspace& workspace, Ui& ui, const QString& fileName);

} // namespace jpkwb
