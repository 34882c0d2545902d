#pragma once
// The working data of the program, held as data instead of in the window's controls: the header
// values, the import settings, the three connection tables with their change flags and the
// statement row table. The window binds its widgets to these entries by control name; the
// command line and the tests drive the same object.
#include "app/header_values.h"
#include "app/import_settings.h"
#include "mapping/connection_table.h"
#include "statement/statement_table.h"

#include <QChar>

namespace jpkwb {

class Workspace {
public:
    enum class TableId { NAG, WB, DEF }; // SG_NAG, tab_WB, SG_DEFAULT

    // Initial values everywhere; the tables filled with their defaults in the order tab_WB,
    // SG_NAG, SG_DEFAULT, every change flag clear.
    Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // ---- header values
    HeaderValues& header() { return m_header; }
    const HeaderValues& header() const { return m_header; }
    // The entry of that control name (ed_NIP, fn_JPK, ...), letter case ignored; null if none.
    HeaderEntry* findHeader(QStringView controlName) { return m_header.find(controlName); }

    // ---- import settings
    ImportSettings& settings() { return m_settings; }
    const ImportSettings& settings() const { return m_settings; }
    // The field separator from cb_separator: Tab, "|", ";", ","; U+0000 with no selection.
    QChar ImportSeparator() const;
    // The decimal separator from cb_koma: "," for item 0, "." otherwise.
    QChar ImportDecimalSeparator() const;
    // The date layout code from cb_data: the item index, -1 with no selection.
    int ImportDateLayout() const;

    // ---- connection tables and their change flags
    ConnectionTable& SG_NAG() { return m_nag; }
    ConnectionTable& tab_WB() { return m_wb; }
    ConnectionTable& SG_DEFAULT() { return m_def; }
    const ConnectionTable& SG_NAG() const { return m_nag; }
    const ConnectionTable& tab_WB() const { return m_wb; }
    const ConnectionTable& SG_DEFAULT() const { return m_def; }
    ConnectionTable& table(TableId id);
    const ConnectionTable& table(TableId id) const;
    bool& changeFlag(TableId id); // SaveNAG, SaveWB or SaveDEF

    bool SaveNAG = false;
    bool SaveWB = false;
    bool SaveDEF = false;

    // A character typed into a table: a clear flag becomes IsTableEditChar of it; a set flag stays.
    void tableKeyPressed(TableId id, QChar ch);
    // The default layout ("Domyślne", "Nowy wzorzec", "Wyczyść"); the change flag is not touched.
    void resetTable(TableId id);
    // "Wczytaj": reads a .ccv file over the table and sets its flag. On a file error
    // (jpkwb::Error) the table and the flag stay as they were.
    void loadTable(TableId id, const QString& path);
    // "Zachowaj": writes the table to a .ccv file; the flag is not touched.
    void saveTable(TableId id, const QString& path) const;

    // ---- statement rows
    StatementTable& mt_WB_() { return m_rows; }
    const StatementTable& mt_WB_() const { return m_rows; }

    // True while an import run holds its lines (act_Importuj is disabled meanwhile). The window
    // keeps every action that uses the import lines or the statement rows from starting then,
    // since the run lets it process events between lines.
    bool importRunning = false;

private:
    HeaderValues m_header;
    ImportSettings m_settings;
    StatementTable m_rows;
    ConnectionTable m_nag;
    ConnectionTable m_wb;
    ConnectionTable m_def;
    const Setting* m_separator;
    const Setting* m_decimal;
    const Setting* m_dateLayout;
};

} // namespace jpkwb
