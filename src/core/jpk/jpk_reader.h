#pragma once
// "Załaduj dane z pliku JPK_XML": an existing JPK_WB(1) file read back into the header values and
// the statement rows, so that it can be corrected and written again. Elements are found by their
// names whatever their prefix; the file is parsed without network, external entities or entity
// expansion.
#include <QString>

namespace jpkwb {

class StatementTable;
class Ui;
class Workspace;

// Loads the file the user chose (an empty name is a cancelled dialog: nothing happens). Every
// message goes through `ui`, in the order of reading. True when the file was read to its end and
// the row count was reported; false when it could not be parsed, is no JPK_WB(1) file, or a
// balance or a row number stopped the load (then the values read before stay).
//
// With the setting chb_wb_append_Checked the rows are added after those in the table; otherwise
// the table is emptied first. The table sends no row notifications while the rows are read.
bool act_LoadFromJPKExecute(Workspace& workspace, Ui& ui, const QString& fileName);

// Stores the text of one row element into the table's new row, by the column's type (nothing for
// column -1 or an empty text). A text longer than its column is reported and cut; a row number
// that is no integer throws jpkwb::Error with the conversion message.
void SetFieldFromXmlText(StatementTable& table, int column, const QString& text, Ui& ui);

// A decimal number with a point, an optional sign and an optional exponent; 0 for any other text.
double XmlTextToAmount(const QString& text);

} // namespace jpkwb
