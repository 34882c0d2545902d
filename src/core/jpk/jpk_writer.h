#pragma once
// "Generuj JPK": the JPK_WB(1) file written from the header values and the statement rows. The
// template is filled through the node-path functions, one row element is added per statement row
// with the debit and credit totals summed on the way, and the document is saved as UTF-8 beside
// the target and renamed into place. Then the file is verified or its writing reported.
//
// Also the small handlers of the header inputs that belong to writing: the creation time, the file
// name rule of fn_JPK and the message for a period date that does not read.
#include <QDateTime>
#include <QString>

#include <optional>

namespace jpkwb {

class StatementTable;
class Ui;
class Workspace;

struct GenerateResult {
    enum class Outcome {
        NoFileName,     // fn_JPK was empty: the window shows the header tab and focuses fn_JPK
        Declined,       // the overwrite question was answered No; nothing changed
        TemplateFailed, // the template did not parse (reported)
        NotFilled,      // a template element was missing or filling failed (reported); no file
        SaveFailed,     // saving or verifying failed (reported)
        Written,        // the file was saved (and verified when asked)
    };
    Outcome outcome = Outcome::NoFileName;
    QString fileName;          // the name the file was (or was to be) saved under, after the file name rule
    std::optional<bool> valid; // the verification's verdict when chb_Weryfikuj was ticked and it ran
};

// The run of "Generuj JPK" on the workspace: the file name is fn_JPK's text, verification follows
// when the setting chb_Weryfikuj_Checked is set. Every message goes through `ui`; the gauge moves
// and the events are pumped once per statement row. Afterwards the statement table stands at its
// last row. The caller keeps other actions away from the workspace while events are pumped.
//
// The file name rule is applied before the overwrite question, so the question is always asked
// about the file that will really be replaced.
GenerateResult act_Generuj_JPKExecute(Workspace& workspace, Ui& ui);

// The creation time as written to DataWytworzeniaJPK: local time, "yyyy-MM-ddTHH:mm:ss".
QString CreationTimeText(const QDateTime& localTime);
// Double click on ed_DataWytworzeniaJPK: its text becomes the current creation time.
void ed_DataWytworzeniaJPKDblClick(Workspace& workspace);

// The file name rule: the name (after the last "/", "\" or ":") gets the extension ".xml", is
// padded with "x" in front to 5 characters, loses characters in front down to 55, and every
// character outside ASCII letters, digits, "_", "." and "-" becomes "_". When padding, cutting or
// replacing changed the name, the correction message is shown. Returns the directory part
// followed by the new name.
QString ApplyJpkFileNameRule(const QString& text, Ui& ui);
// Leaving fn_JPK: the rule applied to its text.
void fn_JPKExit(Workspace& workspace, Ui& ui);

// A text typed into ed_DataOd or ed_DataDo that does not read as a date: the message is shown and
// the entry is accepted (the date input keeps its own fallback; no further error follows).
void ed_DataDoInvalidDate(Ui& ui, const QString& typedText);

// The text written for a column (index into the statement table, -1 for none) of the table's
// current row: empty for no column or an empty value; amounts as amount text, dates "yyyy-mm-dd",
// the integer in decimal digits, texts as stored.
QString FieldValueToXmlText(const StatementTable& table, int column);

} // namespace jpkwb
