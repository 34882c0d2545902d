#include "cli_session.h"

#include "app/settings_file.h"
#include "app/ui_rules.h"
#include "cli_output.h"
#include "cli_ui.h"
#include "commands.h"
#include "common/date_value.h"
#include "common/error.h"
#include "common/file_io.h"
#include "import/import_run.h"
#include "jpk_hooks.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace jpkwb::cli {

namespace {

const char* CommandName(Command command) {
    switch (command) {
    case Command::Preview:
        return "preview";
    case Command::Convert:
        return "convert";
    case Command::Load:
        break;
    }
    return "load";
}

class UsageError {
public:
    explicit UsageError(QString text) : message(std::move(text)) {}
    QString message;
};

// A file named on the command line must exist and be readable, as the window's dialogs ask.
void RequireReadableFile(const QString& what, const QString& file) {
    const QFileInfo info(file);
    if (!info.exists())
        throw UsageError(QStringLiteral("%1: brak pliku \"%2\"").arg(what, file));
    if (!info.isFile() || !info.isReadable())
        throw UsageError(QStringLiteral("%1: nie można odczytać pliku \"%2\"").arg(what, file));
}

QString TableName(Workspace::TableId id) {
    switch (id) {
    case Workspace::TableId::NAG:
        return QStringLiteral("NAG");
    case Workspace::TableId::WB:
        return QStringLiteral("WB");
    case Workspace::TableId::DEF:
        break;
    }
    return QStringLiteral("DEF");
}

// The value of --header NAME=VALUE, read and checked before anything runs.
struct HeaderAssignment {
    HeaderEntry* entry = nullptr;
    QString text;
    DateValue date = kNoDate;
    bool checked = false;
    double amount = 0;
};

HeaderAssignment ReadHeaderAssignment(Workspace& workspace, const QString& name, const QString& value) {
    HeaderAssignment out;
    out.entry = workspace.findHeader(QStringLiteral("ed_") + name);
    if (!out.entry)
        throw UsageError(QStringLiteral("--header: nieznana pozycja nagłówka \"%1\"").arg(name));
    const QString& control = out.entry->name();
    switch (out.entry->kind()) {
    case HeaderKind::Date:
        if (!value.isEmpty() && !TextToDateValue(value, out.date))
            throw UsageError(
                QStringLiteral("--header %1: data w postaci rrrr-mm-dd, podano \"%2\"").arg(control.mid(3), value));
        break;
    case HeaderKind::Check:
        if (value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            out.checked = true;
        else if (value.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0)
            throw UsageError(
                QStringLiteral("--header %1: wartość TRUE lub FALSE, podano \"%2\"").arg(control.mid(3), value));
        break;
    case HeaderKind::Amount: {
        static const QRegularExpression kAmount(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
        bool ok = kAmount.match(value).hasMatch();
        if (ok)
            out.amount = value.toDouble(&ok);
        if (!ok)
            throw UsageError(
                QStringLiteral("--header %1: kwota z kropką dziesiętną, podano \"%2\"").arg(control.mid(3), value));
        break;
    }
    case HeaderKind::Text:
        if (out.entry->typingLimit() > 0 && value.size() > out.entry->typingLimit())
            throw UsageError(QStringLiteral("--header %1: najwyżej %2 znaków, podano %3")
                                 .arg(control.mid(3))
                                 .arg(out.entry->typingLimit())
                                 .arg(value.size()));
        out.text = value;
        break;
    }
    return out;
}

void ApplyHeaderAssignment(const HeaderAssignment& a) {
    switch (a.entry->kind()) {
    case HeaderKind::Date:
        a.entry->setDate(a.date);
        break;
    case HeaderKind::Check:
        a.entry->setChecked(a.checked);
        break;
    case HeaderKind::Amount:
        a.entry->setAmount(a.amount);
        break;
    case HeaderKind::Text:
        a.entry->setText(a.text);
        break;
    }
}

// Why an import action is disabled in these settings, naming what enables it; empty when enabled.
QString DisabledReason(const Action& action, const ImportSettings& settings) {
    const ImportUiState state = ImportUiRules(settings);
    switch (action.kind) {
    case Action::Input:
        if (state.act_Importuj)
            return QString();
        if (!settings.checked(u"rb_nag_WspolnyPlik_Checked") && !settings.checked(u"rb_wb_WspolnyPlik_Checked"))
            return QStringLiteral("\"Importuj Dane\" (act_Importuj) jest wyłączone: włącza je "
                                  "rb_nag_WspolnyPlik_Checked=TRUE lub rb_wb_WspolnyPlik_Checked=TRUE");
        return QStringLiteral("\"Importuj Dane\" (act_Importuj) jest wyłączone, gdy "
                              "chb_Imp_Application_Checked=TRUE; włącza je chb_Imp_Application_Checked=FALSE");
    case Action::HeaderFile:
        return state.Act_ImportNaglowek ? QString()
                                        : QStringLiteral("\"Importuj Naglowek\" (Act_ImportNaglowek) jest wyłączone: "
                                                         "włącza je rb_nag_OsobnyPlik_Checked=TRUE");
    case Action::RowsFile:
        return state.Act_ImportujWB ? QString()
                                    : QStringLiteral("\"Importuj Wyciągi\" (Act_ImportujWB) jest wyłączone: "
                                                     "włącza je rb_wb_OsobnyPlik_Checked=TRUE");
    case Action::Jpk:
    case Action::Do:
    case Action::Header:
        break;
    }
    return QString();
}

class Session {
public:
    explicit Session(const Options& options) : m_options(options), m_ui(options.yes) {}

    int run() {
        QList<HeaderAssignment> headerValues;
        try {
            prepareSettings();
            headerValues = checkActions();
        } catch (const UsageError& e) {
            PrintError(
                QStringLiteral("jpkwb-cli %1: %2\n").arg(QLatin1String(CommandName(m_options.command)), e.message));
            return kExitUsage;
        }

        bool jobDone = true;
        qsizetype nextHeader = 0;
        for (const Action& action : m_options.actions) {
            // An error that escapes an action is reported as the window's general error report
            // would show it; the next actions still run.
            try {
                jobDone = runAction(action, headerValues, nextHeader) && jobDone;
            } catch (const Error& e) {
                m_ui.error(e.message());
            } catch (const std::exception& e) {
                m_ui.error(QString::fromLocal8Bit(e.what()));
            }
        }

        RunResult result;
        if (m_options.command == Command::Convert)
            jobDone = generate(result) && jobDone;

        for (const TableFile& save : m_options.saveTables) {
            try {
                m_ws.saveTable(save.table, save.file);
            } catch (const Error& e) {
                m_ui.error(e.message());
            }
        }
        if (m_options.saveConfig) {
            try {
                m_store.SaveSettings(m_ws);
                m_store.writeFile(*m_options.saveConfig);
            } catch (const Error& e) {
                m_ui.error(e.message());
            }
        }

        if (m_options.json) {
            PrintJson(m_ws, m_ui, result);
        } else if (m_options.command == Command::Convert) {
            if (result.output)
                PrintOut(*result.output + u'\n');
        } else {
            PrintPreviewText(m_ws);
        }
        return (jobDone && !m_ui.hasError()) ? kExitOk : kExitFailed;
    }

private:
    bool runAction(const Action& action, const QList<HeaderAssignment>& headerValues, qsizetype& nextHeader) {
        switch (action.kind) {
        case Action::Input:
            act_ImportujExecute(m_ws, m_ui, action.file);
            return true;
        case Action::HeaderFile:
            Act_ImportNaglowekExecute(m_ws, m_ui, action.file);
            return true;
        case Action::RowsFile:
            Act_ImportujWBExecute(m_ws, m_ui, action.file);
            return true;
        case Action::Jpk:
            return RunLoadAction(m_ws, m_ui, action.file);
        case Action::Do:
            return RunDoAction(m_ws, m_ui, *action.doAction);
        case Action::Header:
            ApplyHeaderAssignment(headerValues[nextHeader++]);
            return true;
        }
        return true;
    }

    // The settings the actions start from: the settings file, then --set in order, then --table.
    void prepareSettings() {
        try {
            switch (m_options.config) {
            case Options::Config::File:
                RequireReadableFile(QStringLiteral("-c"), m_options.configValue);
                m_store.load(m_options.configValue);
                break;
            case Options::Config::Cnf:
                m_store.load(LocateSettingsFile(SettingsFileName(m_options.configValue), ProgramDir()).readPath);
                break;
            case Options::Config::Default:
                m_store.load(LocateSettingsFile(SettingsFileName(std::nullopt), ProgramDir()).readPath);
                break;
            case Options::Config::None:
                break;
            }
        } catch (const Error& e) {
            throw UsageError(e.message());
        }
        PrepareWorkspace(m_ws, m_store);

        for (const auto& [key, value] : m_options.sets) {
            if (!IsSettingKey(key))
                throw UsageError(QStringLiteral("--set: nieznany klucz \"%1\"").arg(key));
            if (!ApplySettingValue(m_ws, key, value))
                throw UsageError(QStringLiteral("--set: wartość \"%1\" nie pasuje do %2").arg(value, key));
        }
        for (const TableFile& table : m_options.tables) {
            RequireReadableFile(QStringLiteral("--table ") + TableName(table.table), table.file);
            try {
                m_ws.loadTable(table.table, table.file);
            } catch (const Error& e) {
                throw UsageError(QStringLiteral("--table %1: %2").arg(TableName(table.table), e.message()));
            }
        }
    }

    // Every action against the settings it will run with: no action changes the import settings,
    // so what is enabled now stays so for the whole run.
    QList<HeaderAssignment> checkActions() {
        QList<HeaderAssignment> headerValues;
        for (const Action& action : m_options.actions) {
            const QString reason = DisabledReason(action, m_ws.settings());
            if (!reason.isEmpty())
                throw UsageError(reason);
            switch (action.kind) {
            case Action::Input:
                RequireReadableFile(QStringLiteral("plik importu"), action.file);
                break;
            case Action::HeaderFile:
                RequireReadableFile(QStringLiteral("--header-file"), action.file);
                break;
            case Action::RowsFile:
                RequireReadableFile(QStringLiteral("--rows-file"), action.file);
                break;
            case Action::Jpk:
                RequireReadableFile(
                    m_options.command == Command::Load ? QStringLiteral("load") : QStringLiteral("--jpk"), action.file);
                break;
            case Action::Do:
                if (!DoActionAvailable(action.doAction->kind))
                    throw UsageError(QStringLiteral("--do %1: akcja nie jest jeszcze dostępna").arg(action.name));
                break;
            case Action::Header:
                headerValues.append(ReadHeaderAssignment(m_ws, action.name, action.value));
                break;
            }
        }
        return headerValues;
    }

    bool generate(RunResult& result) {
        result.hasOutput = true;
        result.hasValid = m_options.validate;
        HeaderEntry* fnJpk = m_ws.findHeader(u"fn_JPK");
        if (m_options.output)
            fnJpk->setText(*m_options.output);
        if (m_options.validate)
            m_ws.settings().setChecked(u"chb_Weryfikuj_Checked", true);
        QString written;
        std::optional<bool> valid;
        const bool done = RunGenerateAction(m_ws, m_ui, fnJpk->text(),
                                            m_ws.settings().checked(u"chb_Weryfikuj_Checked"), &written, &valid);
        if (!written.isEmpty())
            result.output = written;
        result.valid = valid;
        return done && !written.isEmpty() && (!m_options.validate || valid.value_or(false));
    }

    const Options& m_options;
    Workspace m_ws;
    SettingsStore m_store;
    CliUi m_ui;
};

} // namespace

int RunCommand(Command command, const QStringList& args) {
    auto parsed = ParseOptions(command, args);
    if (const QString* error = std::get_if<QString>(&parsed)) {
        PrintError(QStringLiteral("jpkwb-cli %1: %2\n").arg(QLatin1String(CommandName(command)), *error));
        return kExitUsage;
    }
    Session session(std::get<Options>(parsed));
    return session.run();
}

} // namespace jpkwb::cli
