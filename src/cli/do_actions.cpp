#include "do_actions.h"

#include "statement/statement_row.h"

namespace jpkwb::cli {

std::optional<DoAction> ParseDoAction(const QString& text, QString* error) {
    struct Name {
        const char* text;
        DoAction::Kind kind;
    };
    static const Name kNames[] = {
        {"sumy", DoAction::Sumy},
        {"ustaw-saldo", DoAction::UstawSaldo},
        {"saldo-koncowe", DoAction::SaldoKoncowe},
        {"maxlen", DoAction::MaxLen},
    };
    for (const Name& name : kNames)
        if (text == QLatin1String(name.text))
            return DoAction{name.kind, QString()};
    if (text.startsWith(QLatin1String("suma:"))) {
        const QString column = text.mid(5);
        const int index = findColumn(column);
        if (index < 0) {
            if (error)
                *error = QStringLiteral("nieznana kolumna \"%1\" w --do suma:KOLUMNA").arg(column);
            return std::nullopt;
        }
        return DoAction{DoAction::Suma, columnInfo(index).name};
    }
    if (error)
        *error = QStringLiteral("nieznana akcja --do \"%1\"").arg(text);
    return std::nullopt;
}

bool DoActionAvailable(DoAction::Kind) {
    return false;
}

bool RunDoAction(Workspace&, Ui&, const DoAction&) {
    return false;
}

} // namespace jpkwb::cli
