/*
 * Lists a NoteList's note texts in order and tells whether any note is an error.
 */
#include "common/notes.h"

namespace jpkwb {

QStringList NoteList::texts() const {
    QStringList out;
    for (const Note& n : notes)
        out << n.text;
    return out;
}

bool NoteList::hasError() const {
    for (const Note& n : notes)
        if (n.kind == Kind::Error)
            return true;
    return false;
}

} // namespace jpkwb
