#pragma once
// Reading an existing JPK_WB(1) file back into a header and statement rows, so that it can be
// corrected and written again. Elements are found by their names whatever their prefix; the file
// is parsed without network, external entities or entity expansion.
//
// The reader fills what it is given as it reads — a header and staged rows — so that the caller
// takes the result over at the end, also after a stop, which keeps what was read before it.
#include "common/error.h"
#include "common/money.h"

#include <QString>

namespace jpkwb {

class NoteSink;
class ProgressSink;
class StatementHeader;
struct StagedRows;

// What stopped a load; every kind is told to the user as its message, the first with a prefix.
class JpkReadError : public Error {
public:
    enum class Kind {
        Unreadable, // the file cannot be read or is no well-formed XML: nothing changed
        NotJpk,     // the root is no JPK element, or kodSystemowy is wrong: nothing changed
        Stopped,    // a balance or a row number did not read: what was read before stays
    };
    JpkReadError(Kind kind, QString message) : Error(std::move(message)), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Reads the file into `header` (the items whose elements it finds) and `rows` (the rows replace
// the table, or are appended when `appendRows`). Notes: "Nie odnaleziono <%s>" for the elements
// that must be there, and texts longer than their column. Returns the number of row elements read
// (what "Wczytano pozycji Wyciągów:%d" reports). Throws JpkReadError, or Cancelled when the
// progress sink asks to stop.
int readJpkFile(const QString& path, bool appendRows, StatementHeader& header, StagedRows& rows, NoteSink& notes,
                ProgressSink& progress);

// The warning for a row element whose text is no amount (it is loaded as 0): the number of the row
// element in the file (from 1), the element's name and its text.
QString unreadableAmountMessage(qint64 rowNumber, const QString& elementName, const QString& text);

// A decimal number with a point and an optional sign, exact to the grosz; 0 for any other text.
Money xmlTextToAmount(const QString& text);

} // namespace jpkwb
