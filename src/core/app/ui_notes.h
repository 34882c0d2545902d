#pragma once
// The notes of a run, handed to the user's side as they arise (Ui::tellNote): the window collects
// them in its messages panel, the command line prints them. A loss is kept too, for the workspace
// to take over with the run's result (Workspace::takeLosses).
#include "common/notes.h"
#include "common/ui.h"

namespace jpkwb {

class UiNotes : public NoteSink {
public:
    explicit UiNotes(Ui& ui) : m_ui(ui) {}
    void note(Kind kind, const QString& text) override {
        switch (kind) {
        case Kind::Info:
            m_ui.tellNote({RunNote::Kind::Info, text, {}, 0});
            break;
        case Kind::Warning:
            m_ui.tellNote({RunNote::Kind::Warning, text, {}, 0});
            break;
        case Kind::Error:
            m_ui.tellNote({RunNote::Kind::Error, text, {}, 0});
            break;
        }
    }
    void loss(const QString& text, const QString& file = QString(), qsizetype line = 0) override {
        m_ui.tellNote({RunNote::Kind::Loss, text, file, line});
        m_losses.append({text, file, line});
    }

    // The losses of the run so far, in the order told.
    const QList<Loss>& losses() const { return m_losses; }

private:
    Ui& m_ui;
    QList<Loss> m_losses;
};

} // namespace jpkwb
