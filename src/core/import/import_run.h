#pragma once
// The import run: an import file read into its lines in the chosen encoding, the header block and
// the statement blocks found by their marker lines, and every line handed to the connection
// tables. The run works on its own copies — the header it was given and the rows it stages — so
// that it can run on any thread and a cancelled run changes nothing; whoever started it takes the
// result over at its end (also after an error, which keeps what was imported before it).
//
// Lines that cannot be applied, and the run's own reports ("Brak bloku NAGŁÓWEK", "Nie wszystką
// sprzedaż wczytano poprawnie"), go to the notes in order. What was not read as written is a loss
// (NoteSink::loss) with the file and its line: the text cut at a character 0, a statement block of
// a common file without its end marker, a last row that the end of the file cut (no line break
// after it), an amount that does not read. A "#pozycji" that is no number is told once per run. Errors that end the run
// (an unreadable or empty file, a missing discriminator, a header line beyond the end of the file) are thrown as
// jpkwb::Error; a cancel as Cancelled.
#include "common/data_parts.h"
#include "common/notes.h"
#include "import/import_lines.h"
#include "import/import_options.h"
#include "mapping/connection_table.h"
#include "statement/statement_header.h"
#include "statement/statement_table.h"

#include <QString>

#include <memory>
#include <optional>

namespace jpkwb {

class ProgressMeter;
class ProgressSink;

// The connection tables a run applies, copied when it starts.
struct ImportTables {
    ConnectionTable header;
    ConnectionTable rows;
    ConnectionTable substitutions;
};

class ImportRun {
public:
    // `header` and `rows` are where the run starts from: the program's header values and its rows
    // (their count and LongestSeen; the rows themselves stay where they are).
    ImportRun(ImportOptions options, ImportTables tables, StatementHeader header, int rowCountBefore, StagedRows rows,
              NoteSink& notes, ProgressSink& progress);
    ~ImportRun();
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    // Reads the file into its lines with the run's encoding. Throws jpkwb::Error for a file that
    // cannot be read and "Plik jest \"pusty\"" for one without a line.
    void loadFile(const QString& path);

    // The header and every statement block of a common file. Returns the number that "Wczytano %d
    // pozycji Wyciągów" reports, when the statement blocks were looked for.
    std::optional<int> importAll();

    // The header that begins at line index `start`: the line there (or the next one, when the
    // first is descriptive) in the row layout, the lines up to the end marker in the column
    // layout. False when the line could not be applied (a note says why); throws jpkwb::Error for
    // a line beyond the end of the file.
    bool importHeader(qsizetype start);

    // The statement rows that begin at line index `start` and run to the end marker or the end of
    // the file. False, after "Nie wszystką sprzedaż wczytano poprawnie", when a line was not
    // imported; the rest of the block is then passed over.
    // Rows whose dates run newest first are then put oldest first (unless the options say not to).
    bool importRows(qsizetype start);

    // For a bank's export: rows that carry no balance get running balances from the header's opening
    // balance (a note says so); the header's period (`period`) and balances (`balances`), which the
    // export does not state, follow from the rows: the first and last date, the balance before the
    // first operation and after the last.
    void completeFromRows(bool period, bool balances);

    // What the run has made so far.
    const StatementHeader& header() const { return m_header; }
    const StagedRows& rows() const { return m_rows; }

    // What each loss that the run told belongs to, in the order told: what a header line or the
    // header block lost is the header's, what a statement line or block lost the rows'; what the
    // file lost as a whole (a cut at a character 0, a quote left open) belongs to every part that
    // the run read from it. Rows that gave the header its period or balances (completeFromRows)
    // give it their losses too.
    QList<DataParts> lossParts() const;
    // The parts of the data the run has replaced: the header once a header went through
    // importHeader, the rows when they were read in place of those before.
    DataParts replacedParts() const;

private:
    // Hands the run's notes on and keeps, of each loss, the part of the data it was met in (none:
    // the file's as a whole).
    class PartNotes : public NoteSink {
    public:
        explicit PartNotes(NoteSink& out) : m_out(out) {}
        void note(Kind kind, const QString& text) override { m_out.note(kind, text); }
        void loss(const QString& text, const QString& file = QString(), qsizetype line = 0) override {
            parts.append(current);
            m_out.loss(text, file, line);
        }
        DataParts current;
        QList<DataParts> parts;

    private:
        NoteSink& m_out;
    };

    // stop: the index where the block ends at the latest (-1: the end of the file); a block of a
    // common file must end with its end marker.
    bool importRows(qsizetype start, qsizetype stop, bool endMarkerExpected);
    const ImportLines& lines() const;
    // Turns the rows from index `first` round when their dates run newest first, and says so.
    void putOldestFirst(qsizetype first);
    // Tells, once per run, each row of the table whose "#pozycji" is no number.
    void checkFieldNumbers(bool headerTable);

    ImportOptions m_options;
    ImportTables m_tables;
    StatementHeader m_header;
    int m_rowCountBefore;
    StagedRows m_rows;
    PartNotes m_notes;
    ProgressSink& m_progress;
    std::optional<ImportLines> m_lines;
    QString m_path;
    std::unique_ptr<ProgressMeter> m_meter;
    bool m_headerNumbersChecked = false;
    bool m_rowNumbersChecked = false;
    qsizetype m_blockLines = 0; // the lines that the statement blocks held
    bool m_headerTouched = false;  // importHeader ran
    bool m_headerReplaced = false; // importHeader went through
    bool m_headerFromRows = false; // completeFromRows set the period or the balances
};

} // namespace jpkwb
