#pragma once
// The notes of a run, shown to the user as they arise: information, warning or error boxes in the
// order the run hands them over.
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

private:
    Ui& m_ui;
};

} // namespace jpkwb
