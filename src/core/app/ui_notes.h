#pragma once
// The notes of a run, shown to the user as they arise: information, warning or error boxes in the
// order the run hands them over. A loss is shown as a warning and kept, for the workspace to take
// over with the run's result (Workspace::takeLosses).
#include "common/notes.h"
#include "common/ui.h"

namespace jpkwb {

class UiNotes : public NoteSink {
public:
    explicit UiNotes(Ui& ui) : m_ui(ui) {}
    void note(Kind kind, const QString& text) override {
        switch (kind) {
        case Kind::Info:
            m_ui.inform(text);
            break;
        case Kind::Warning:
            m_ui.warn(text);
            break;
        case Kind::Error:
            m_ui.error(text);
            break;
        }
    }
    void loss(const QString& text, const QString& file = QString(), qsizetype line = 0) override {
        m_ui.warn(text);
        m_losses.append({text, file, line});
    }

    // The losses of the run so far, in the order told.
    const QList<Loss>& losses() const { return m_losses; }

private:
    Ui& m_ui;
    QList<Loss> m_losses;
};

} // namespace jpkwb
