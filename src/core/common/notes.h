#pragma once
// Notes of a run that goes on after them: a line that could not be imported, a text cut to its
// column, an element the loader did not find. The lower layers hand them to a NoteSink in the
// order they arise; the user's action shows them (or, in tests, a NoteList keeps them).
#include <QList>
#include <QString>
#include <QStringList>

namespace jpkwb {

class NoteSink {
public:
    enum class Kind { Info, Warning, Error };

    virtual ~NoteSink() = default;
    virtual void note(Kind kind, const QString& text) = 0;

    void info(const QString& text) { note(Kind::Info, text); }
    void warning(const QString& text) { note(Kind::Warning, text); }
    void error(const QString& text) { note(Kind::Error, text); }
};

// Keeps every note in order.
class NoteList : public NoteSink {
public:
    struct Note {
        Kind kind;
        QString text;
    };
    void note(Kind kind, const QString& text) override { notes.append({kind, text}); }
    QStringList texts() const;
    bool hasError() const;

    QList<Note> notes;
};

// Drops every note.
class NoNotes : public NoteSink {
public:
    void note(Kind, const QString&) override {}
};

} // namespace jpkwb
