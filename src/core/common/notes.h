#pragma once
// Notes of a run that goes on after them: a line that could not be imported, a text cut to its
// column, an element the loader did not find. The lower layers hand them to a NoteSink in the
// order they arise; the user's action shows them (or, in tests, a NoteList keeps them).
#include <QList>
#include <QString>
#include <QStringList>

namespace jpkwb {

// Data that was not read as written, where it was met: the file and its line (from 1; 0 when
// none), as the note told it.
struct Loss {
    QString text;
    QString file;
    qsizetype line = 0;

    friend bool operator==(const Loss&, const Loss&) = default;
};

class NoteSink {
public:
    enum class Kind { Info, Warning, Error };

    virtual ~NoteSink() = default;
    virtual void note(Kind kind, const QString& text) = 0;

    void info(const QString& text) { note(Kind::Info, text); }
    void warning(const QString& text) { note(Kind::Warning, text); }
    void error(const QString& text) { note(Kind::Error, text); }

    // Data that was not read as written: a cut at a NUL character, a row cut by the end of the
    // file, an amount that does not read, a client program that failed. Shown as a warning; a sink
    // that collects losses also keeps it, so that nothing is written from such data unasked.
    // `file` and `line` (from 1; 0 when none) say where it was met.
    virtual void loss(const QString& text, const QString& file = QString(), qsizetype line = 0) {
        Q_UNUSED(file);
        Q_UNUSED(line);
        warning(text);
    }
};

// Keeps every note in order, a loss as a warning and in `losses` too.
class NoteList : public NoteSink {
public:
    struct Note {
        Kind kind;
        QString text;
    };
    void note(Kind kind, const QString& text) override { notes.append({kind, text}); }
    void loss(const QString& text, const QString& file = QString(), qsizetype line = 0) override {
        notes.append({Kind::Warning, text});
        losses.append({text, file, line});
    }
    QStringList texts() const;
    bool hasError() const;

    QList<Note> notes;
    QList<Loss> losses;
};

// Drops every note.
class NoNotes : public NoteSink {
public:
    void note(Kind, const QString&) override {}
};

} // namespace jpkwb
