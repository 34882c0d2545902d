#pragma once
// Writing the JPK_WB(1) file from a header and the statement rows. The template is filled through
// the node-path functions, one row element is added per row with the debit and credit totals
// summed on the way, and the document is saved as UTF-8 beside the target and renamed into place.
// Also the rules of the two header inputs that belong to writing: the creation time and the file
// name of the JPK file.
#include "common/error.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace jpkwb {

class NoteSink;
class ProgressSink;
class StatementHeader;
class StatementRow;

// A failure of the writing, with the stage it happened in: the stage decides how the user is told.
class JpkWriteError : public Error {
public:
    enum class Stage {
        Template, // the template did not parse
        Fill,     // filling the document failed
        Save,     // the file could not be written
    };
    JpkWriteError(Stage stage, QString message) : Error(std::move(message)), m_stage(stage) {}
    Stage stage() const { return m_stage; }

private:
    Stage m_stage;
};

// Writes the file `path` (replacing a file of that name) from the header and the rows, the rows'
// own NumerWiersza replaced by their running number. False, with nothing written, when an element
// of the template is missing ("Nie odnaleziono <%s>" went to the notes). Throws JpkWriteError, or
// Cancelled when the progress sink asks to stop; an old file of that name stays as it was then.
bool writeJpkFile(const QString& path, const StatementHeader& header, const QList<StatementRow>& rows,
                  NoteSink& notes, ProgressSink& progress);

// The creation time as written to DataWytworzeniaJPK: local time, "yyyy-MM-ddTHH:mm:ss".
QString creationTimeText(const QDateTime& localTime);

// The file name rule of fn_JPK: the name (after the last "/", "\" or ":") gets the extension
// ".xml", is padded with "x" in front to 5 characters, loses characters in front down to 55, and
// every character outside ASCII letters, digits, "_", "." and "-" becomes "_". Returns the
// directory part followed by the new name; when padding, cutting or replacing changed the name,
// `correction` receives the message that says so (otherwise it is emptied).
QString correctJpkFileName(const QString& text, QString* correction);

// The message for a period date typed that does not read as a date.
QString invalidPeriodDateMessage(const QString& typedText);

} // namespace jpkwb
