#include "cli_session.h"

#include "app/actions.h"
#include "app/settings_file.h"
#include "app/ui_rules.h"
#include "app/workspace.h"
#include "cli_output.h"
#include "cli_ui.h"
#include "common/date_value.h"
#include "common/error.h"
#include "common/file_io.h"
#include "common/number_text.h"
#include "import/bank_format.h"
#include "jpk/jpk_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <memory>

namespace jpkwb::cli {

namespace {

// The configuration names the window offers: two digits ("-cnf:07").
bool IsConfigurationNumber(const QString& name) {
    return name.size() == 2 && name[0].isDigit() && name[1].isDigit() && name[0].unicode() < 0x80 &&
           name[1].unicode() < 0x80;
}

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

// A file named on the command line must exist and be readable, as the window's dialogs ask; what
// stands there instead is named. `what` is the option that names the file (none for the file of
// load, which the command's name already names).
void RequireReadableFile(const QString& what, const QString& file) {
    const QString prefix = what.isEmpty() ? QString() : what + QStringLiteral(": ");
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink())
        throw UsageError(QStringLiteral("%1brak pliku \"%2\"").arg(prefix, file));
    if (const QString reason = NotReadableFileReason(file); !reason.isEmpty())
        throw UsageError(QStringLiteral("%1nie można odczytać \"%2\": %3").arg(prefix, file, reason));
}

// How much of a file the bank formats are recognised by, and how much more is looked through for a
// statement that starts later, to say why such a file was passed over.
constexpr qint64 kRecognisedBytes = 64 * 1024;
constexpr qint64 kLookedThroughBytes = 16 * 1024 * 1024;

// Whether text without a byte order mark is UTF-16: ASCII text in it has a zero byte in every
// second place.
bool LooksLikeUtf16WithoutBom(const QByteArray& head) {
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF") || head.size() < 8)
        return false;
    qsizetype zeros[2] = {0, 0};
    const qsizetype pairs = qMin<qsizetype>(head.size(), 4096) / 2;
    for (qsizetype i = 0; i < pairs; ++i)
        for (int k = 0; k < 2; ++k)
            zeros[k] += head[2 * i + k] == '\0' ? 1 : 0;
    return qMax(zeros[0], zeros[1]) * 10 >= pairs * 9 && qMin(zeros[0], zeros[1]) * 10 < pairs;
}

// Why a file of a folder or a glob is not read as a bank statement; empty when it is read.
QString PassedOverReason(const QString& path) {
    if (const QString reason = NotReadableFileReason(path); !reason.isEmpty())
        return reason;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QByteArray head = file.read(kRecognisedBytes);
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    switch (detectBankFileFormat(head)) {
    case BankFileFormat::Mt940:
    case BankFileFormat::Camt053:
        return QString();
    case BankFileFormat::Mt942:
        return QStringLiteral("to raport śródokresowy MT942, a nie wyciąg MT940 (raport nie ma sald)");
    case BankFileFormat::Unknown:
        break;
    }
    if (head.isEmpty())
        return QStringLiteral("plik jest pusty");
    if (LooksLikeUtf16WithoutBom(head))
        return QStringLiteral("tekst w UTF-16 bez znacznika BOM na początku, w którym nie rozpoznaje się wyciągu; "
                              "zapisz plik w UTF-8 albo w UTF-16 ze znacznikiem BOM");
    // A statement further on than the formats are recognised by.
    const QByteArray more = head.right(16) + file.read(kLookedThroughBytes);
    if (more.contains("\n:20:") || more.contains("\r:20:") || more.contains("urn:iso:std:iso:20022:tech:xsd:camt.053."))
        return QStringLiteral("wyciąg zaczyna się dalej niż 64 KB od początku pliku, a format wyciągu rozpoznaje się "
                              "po pierwszych 64 KB");
    return QStringLiteral("plik nie jest wyciągiem MT940 ani camt.053");
}

// The bank files that one --bank-file names: the file itself; a folder's MT940 and camt.053 files
// (recognised by their content); or the files that a glob in the file's name ("*", "?", "[...]")
// matches and that are such files. In name order. Every file of the folder or the glob that is not
// read is a loss in `passedOver`, naming it and why; with none read the option is a usage error
// that names them all.
QStringList BankFilesOf(const QString& given, QList<Loss>& passedOver) {
    const QFileInfo info(given);
    const QString prefix = given.left(given.lastIndexOf(u'/') + 1);
    const QString name = info.fileName();
    const bool glob = name.contains(u'*') || name.contains(u'?') || name.contains(u'[');
    if (!info.isDir() && (info.exists() || !glob)) {
        RequireReadableFile(QStringLiteral("--bank-file"), given);
        return {given};
    }
    // Broken links and other files that are no regular files (QDir::System) are named too; hidden
    // files are not looked at.
    const QDir::Filters filter = QDir::Files | QDir::System;
    QStringList candidates;
    if (info.isDir()) {
        const QDir folder(given);
        for (const QString& entry : folder.entryList(filter, QDir::Name))
            candidates << folder.filePath(entry);
    } else {
        const QDir folder(prefix.isEmpty() ? QStringLiteral(".") : prefix);
        for (const QString& match : folder.entryList(QStringList{name}, filter, QDir::Name))
            candidates << prefix + match;
        if (candidates.isEmpty())
            throw UsageError(QStringLiteral("--bank-file: żaden plik nie pasuje do \"%1\"").arg(given));
    }
    QStringList files;
    QStringList reasons;
    for (const QString& file : candidates) {
        const QString reason = PassedOverReason(file);
        if (reason.isEmpty()) {
            files << file;
            continue;
        }
        reasons << QStringLiteral("%1: %2").arg(file, reason);
        passedOver.append({info.isDir()
                               ? QStringLiteral("Pominięto plik %1 z folderu %2: %3").arg(file, given, reason)
                               : QStringLiteral("Pominięto plik %1 pasujący do \"%2\": %3").arg(file, given, reason),
                           file, 0});
    }
    if (files.isEmpty()) {
        const QString list =
            reasons.isEmpty() ? QString() : QStringLiteral(":\n- ") + reasons.join(QStringLiteral("\n- "));
        throw UsageError(info.isDir() ? QStringLiteral("--bank-file: w folderze \"%1\" nie ma wyciągów MT940 ani "
                                                       "camt.053")
                                                .arg(given) +
                                            list
                                      : QStringLiteral("--bank-file: żaden plik pasujący do \"%1\" nie jest wyciągiem "
                                                       "MT940 ani camt.053")
                                                .arg(given) +
                                            list);
    }
    return files;
}

// The value of --header NAME=VALUE, read and checked before anything runs.
struct HeaderAssignment {
    HeaderItem item = HeaderItem::Nip;
    QString text;
    DateValue date = kNoDate;
    bool checked = false;
    Money amount;
};

HeaderAssignment ReadHeaderAssignment(const QString& name, const QString& value) {
    const std::optional<HeaderItem> item = headerItemByElement(name);
    if (!item)
        throw UsageError(QStringLiteral("--header: nieznana pozycja nagłówka \"%1\"").arg(name));
    const HeaderItemInfo& info = headerItemInfo(*item);
    const QString element = QLatin1String(info.element);
    HeaderAssignment out;
    out.item = *item;
    switch (info.kind) {
    case HeaderKind::Date:
        if (!value.isEmpty() && !TextToDateValue(value, out.date))
            throw UsageError(QStringLiteral("--header %1: data w postaci rrrr-mm-dd, podano \"%2\"").arg(element, value));
        break;
    case HeaderKind::Check:
        if (value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            out.checked = true;
        else if (value.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0)
            throw UsageError(QStringLiteral("--header %1: wartość TRUE lub FALSE, podano \"%2\"").arg(element, value));
        break;
    case HeaderKind::Amount: {
        const std::optional<Money> amount = readPlainMoney(value);
        if (!amount)
            throw UsageError(QStringLiteral("--header %1: kwota z kropką dziesiętną, podano \"%2\"").arg(element, value));
        out.amount = *amount;
        break;
    }
    case HeaderKind::Text:
        if (info.typingLimit > 0 && value.size() > info.typingLimit)
            throw UsageError(QStringLiteral("--header %1: najwyżej %2 znaków, podano %3")
                                 .arg(element)
                                 .arg(info.typingLimit)
                                 .arg(value.size()));
        out.text = value;
        break;
    }
    return out;
}

void ApplyHeaderAssignment(HeaderValues& header, const HeaderAssignment& a) {
    switch (headerItemInfo(a.item).kind) {
    case HeaderKind::Date:
        header.setDate(a.item, a.date);
        break;
    case HeaderKind::Check:
        header.setCorrection(a.checked);
        break;
    case HeaderKind::Amount:
        header.setAmount(a.item, a.amount);
        break;
    case HeaderKind::Text:
        header.setText(a.item, a.text);
        break;
    }
}

// Why an import action is disabled in these settings, naming what enables it; empty when enabled.
QString DisabledReason(const Action& action, const Settings& settings) {
    switch (action.kind) {
    case Action::Input:
        return whyDisabled(ImportAction::CommonFile, settings);
    case Action::HeaderFile:
        return whyDisabled(ImportAction::HeaderFile, settings);
    case Action::RowsFile:
        return whyDisabled(ImportAction::RowsFile, settings);
    case Action::ClientApp:
        return whyDisabled(ImportAction::ThroughApp, settings);
    case Action::Jpk:
    case Action::BankFile:
    case Action::Do:
    case Action::Header:
        break;
    }
    return QString();
}

class Session {
public:
    explicit Session(const Options& options)
        : m_options(options), m_ui(options.yes, options.progress.value_or(StandardErrorIsTerminal())) {
        m_ui.setClientTimeout(options.clientTimeout);
        m_ui.setQuiet(options.quiet);
    }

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
        bool importFailed = m_settingsUnusable;
        qsizetype nextHeader = 0;
        for (const Action& action : m_actions) {
            const qsizetype errorsBefore = errorCount();
            bool done = false;
            // An error that escapes an action is reported as the window's general error report
            // would show it; the next actions still run.
            try {
                done = runAction(action, headerValues, nextHeader);
            } catch (const std::exception& e) {
                m_ui.error(errorText(e));
            }
            jobDone = done && jobDone;
            if (IsImport(action.kind) && (!done || errorCount() > errorsBefore))
                importFailed = true;
        }

        RunResult result;
        std::optional<ContentCheckOutcome> checks;
        if (m_options.command == Command::Convert) {
            if (importFailed || m_importFailed) {
                // Data that did not come in whole goes into no file.
                result.hasOutput = true;
                result.hasValid = m_options.validate;
                m_ui.error(
                    m_settingsUnusable
                        ? QStringLiteral("Nie zapisano pliku JPK: plik ustawień ma wartości, których nie da "
                                         "się użyć (zob. błędy wyżej)")
                        : QStringLiteral("Nie zapisano pliku JPK: dane nie zostały wczytane (zob. błędy wyżej)"));
                jobDone = false;
            } else {
                jobDone = generate(result, checks) && jobDone;
            }
        } else if (m_options.check) {
            checks = checkStatementContent(m_ws, m_ui);
        }
        if (m_options.check) {
            result.hasFindings = true;
            if (checks) {
                result.findings = checks->result.findings;
                if (!result.hasOutputs)
                    PrintFindings(result.findings);
                jobDone = jobDone && checks->kind == ContentCheckOutcome::Kind::Checked && !checks->hasErrors();
            }
        }

        for (const TableFile& save : m_options.saveTables)
            saveTableFile(m_ws, m_ui, save.table, save.file);
        if (m_options.saveConfig) {
            try {
                m_store.saveSettings(m_ws);
                m_store.writeFile(*m_options.saveConfig);
            } catch (const Error& e) {
                m_ui.error(e.message());
            }
        }

        if (m_options.json) {
            PrintJson(m_ws, m_ui, result);
        } else if (m_options.command == Command::Convert) {
            if (result.hasOutputs) {
                for (const AccountOutput& output : result.outputs)
                    if (output.file)
                        PrintOut(QStringLiteral("%1: %2\n").arg(output.account, *output.file));
            } else if (result.output && !m_wroteToStandardOutput) {
                PrintOut(*result.output + u'\n');
            }
        } else {
            PrintPreviewText(m_ws);
        }
        return (jobDone && !m_ui.hasError()) ? kExitOk : kExitFailed;
    }

private:
    qsizetype errorCount() const {
        qsizetype count = 0;
        for (const UiMessage& message : m_ui.messages)
            count += message.kind == UiMessage::Error ? 1 : 0;
        return count;
    }

    static bool IsImport(Action::Kind kind) {
        switch (kind) {
        case Action::Input:
        case Action::HeaderFile:
        case Action::RowsFile:
        case Action::Jpk:
        case Action::BankFile:
        case Action::ClientApp:
            return true;
        case Action::Do:
        case Action::Header:
            break;
        }
        return false;
    }

    // A file named "-" is standard input, read once into a file of its own.
    QString fileOrStandardInput(const QString& file) {
        if (file != QLatin1String("-"))
            return file;
        if (!m_standardInput) {
            m_standardInput = std::make_unique<QTemporaryFile>();
            QFile in;
            if (!m_standardInput->open() || !in.open(stdin, QIODevice::ReadOnly))
                throw UsageError(QStringLiteral("nie można odczytać standardowego wejścia"));
            while (!in.atEnd())
                m_standardInput->write(in.read(1 << 20));
            m_standardInput->flush();
        }
        return m_standardInput->fileName();
    }

    bool runAction(const Action& action, const QList<HeaderAssignment>& headerValues, qsizetype& nextHeader) {
        switch (action.kind) {
        case Action::Input:
            // An import that an error ended leaves data that is not the file's: convert writes none.
            if (importCommonFile(m_ws, m_ui, action.file) == ImportEnd::Failed)
                m_importFailed = true;
            return true;
        case Action::HeaderFile:
            importHeaderFile(m_ws, m_ui, action.file);
            return true;
        case Action::RowsFile:
            importRowsFile(m_ws, m_ui, action.file);
            return true;
        case Action::Jpk:
            return loadJpk(m_ws, m_ui, action.file);
        case Action::BankFile:
            // Every --bank-file is one import, where the first stands.
            if (m_bankImportDone)
                return true;
            m_bankImportDone = true;
            return importBankFiles(m_ws, m_ui,
                                   BankImportRequest{m_bankFiles,
                                                     BankPeriod{m_options.periodFrom, m_options.periodTo},
                                                     {},
                                                     m_options.accounts,
                                                     m_passedOver});
        case Action::ClientApp:
            // A failed check or start, a declined stale file, a failed import: not done.
            return importThroughClientApp(m_ws, m_ui).kind == ClientAppOutcome::Kind::Imported;
        case Action::Do:
            return RunDoAction(m_ws, m_ui, *action.doAction);
        case Action::Header:
            ApplyHeaderAssignment(m_ws.header(), headerValues[nextHeader++]);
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
                m_store.load(locateSettingsFile(settingsFileName(m_options.configValue), ProgramDir()).readPath);
                break;
            case Options::Config::Default:
                m_store.load(locateSettingsFile(settingsFileName(std::nullopt), ProgramDir()).readPath);
                break;
            case Options::Config::None:
                break;
            }
        } catch (const Error& e) {
            throw UsageError(e.message());
        }
        // What the settings file holds that cannot be used is told; the settings concerned keep
        // their initial values.
        QStringList problems;
        prepareWorkspace(m_ws, m_store, &problems);
        if (m_options.config == Options::Config::Cnf && !IsConfigurationNumber(m_options.configValue))
            problems.prepend(QStringLiteral("--cnf: nazwa konfiguracji \"%1\" nie jest liczbą dwucyfrową (-cnf:nn); "
                                            "użyto pliku ustawień %2")
                                 .arg(m_options.configValue, settingsFileName(m_options.configValue)));
        // A value of the settings file that cannot be used would make rows without dates or
        // amounts: told, and convert writes nothing.
        for (const QString& problem : problems) {
            m_ui.warn(problem);
            if (!problem.startsWith(QLatin1String("--cnf:")))
                m_settingsUnusable = true;
        }

        for (const auto& [givenKey, givenValue] : m_options.sets) {
            const auto [key, value] = settingFromUserText(givenKey, givenValue);
            if (!isSettingKey(key))
                throw UsageError(QStringLiteral("--set: nieznany klucz \"%1\"").arg(key));
            if (!applySettingValue(m_ws, key, value))
                throw UsageError(QStringLiteral("--set: wartość \"%1\" nie pasuje do %2").arg(value, key));
            // A value set here is the user's choice (for cb_PL: the encoding is fixed).
            if (const std::optional<Setting> setting = settingByKey(key))
                m_ws.settings().markChosen(*setting);
        }
        for (const TableFile& table : m_options.tables) {
            const QString name = storedTableName(table.table);
            RequireReadableFile(QStringLiteral("--table ") + name, table.file);
            try {
                m_ws.tables().loadFile(table.table, table.file);
            } catch (const Error& e) {
                throw UsageError(QStringLiteral("--table %1: %2").arg(name, e.message()));
            }
        }
    }

    // Every action against the settings it will run with: no action changes the import settings,
    // so what is enabled now stays so for the whole run.
    QList<HeaderAssignment> checkActions() {
        QList<HeaderAssignment> headerValues;
        m_actions = m_options.actions;
        QStringList read;
        if (m_options.config == Options::Config::File)
            read << m_options.configValue;
        for (const TableFile& table : m_options.tables)
            read << table.file;
        for (Action& action : m_actions) {
            if (action.file.isEmpty())
                continue;
            if (action.kind == Action::Jpk || action.kind == Action::Input)
                action.file = fileOrStandardInput(action.file);
            // A positional file that is a bank statement is imported as one (an unquoted
            // "*.sta" gives the shell's words as such files).
            if (action.kind == Action::Input) {
                QFile file(action.file);
                if (file.open(QIODevice::ReadOnly)) {
                    const BankFileFormat format = detectBankFileFormat(file.read(64 * 1024));
                    if (format == BankFileFormat::Mt940 || format == BankFileFormat::Camt053) {
                        action.kind = Action::BankFile;
                        m_ui.inform(QStringLiteral("Plik %1 to wyciąg %2: zaimportowano go jak --bank-file")
                                        .arg(action.file, format == BankFileFormat::Mt940
                                                              ? QStringLiteral("MT940")
                                                              : QStringLiteral("camt.053")));
                    }
                }
            }
        }
        for (const Action& action : m_actions) {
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
                RequireReadableFile(m_options.command == Command::Load ? QString() : QStringLiteral("--jpk"),
                                    action.file);
                break;
            case Action::BankFile:
                m_bankFiles << BankFilesOf(action.file, m_passedOver);
                break;
            case Action::ClientApp:
            case Action::Do:
                break;
            case Action::Header:
                headerValues.append(ReadHeaderAssignment(action.name, action.value));
                break;
            }
        }
        if ((m_options.periodFrom != kNoDate || m_options.periodTo != kNoDate) && m_bankFiles.isEmpty())
            throw UsageError(QStringLiteral("--od i --do wybierają okres operacji wyciągów bankowych: podaj też "
                                            "--bank-file"));
        if (m_options.output && *m_options.output == QLatin1String("-") && m_options.json)
            throw UsageError(QStringLiteral("-o - pisze plik JPK na standardowe wyjście: nie łącz go z --json"));
        if (!m_options.accounts.isEmpty() && m_bankFiles.isEmpty())
            throw UsageError(QStringLiteral("--rachunek wybiera rachunki wyciągów bankowych: podaj też --bank-file"));
        for (const Action& action : m_actions)
            if (!action.file.isEmpty() && action.kind != Action::BankFile)
                read << action.file;
        read << m_bankFiles;
        m_ws.addFilesRead(read);
        return headerValues;
    }

    // "Generuj JPK" with -o as the text of fn_JPK and --validate ticking chb_Weryfikuj; with --check,
    // the content checks of the file written (those that the verification ran, or their own). With
    // the accounts of a bank import held together, one file per account, named by -o.
    bool generate(RunResult& result, std::optional<ContentCheckOutcome>& checks) {
        result.hasOutput = true;
        result.hasValid = m_options.validate;
        // Data with losses goes into no file unless the command line says so.
        if (!m_ws.losses().isEmpty()) {
            const QString list = lossList(m_ws.losses());
            if (!m_options.acceptLoss) {
                m_ui.error(QStringLiteral("Nie zapisano pliku JPK: część danych nie została wczytana tak, jak "
                                          "zapisano ją w pliku:\r") +
                           list + QStringLiteral("\rAby zapisać plik mimo to, podaj --accept-loss."));
                return false;
            }
            m_ui.warn(QStringLiteral("Plik JPK zostanie zapisany mimo strat danych (--accept-loss):\r") + list);
            m_ws.acceptLosses();
        }
        Settings& settings = m_ws.settings();
        // "-o -": the file is written aside, then to standard output.
        const bool toStandardOutput = m_options.output && *m_options.output == QLatin1String("-");
        std::optional<QTemporaryDir> aside;
        if (toStandardOutput) {
            if (m_ws.heldAccounts().several()) {
                m_ui.error(QStringLiteral("Wyciągi dotyczą kilku rachunków: -o - zapisuje na standardowe wyjście "
                                          "jeden plik; podaj folder albo nazwę pliku z {rachunek}"));
                return false;
            }
            aside.emplace();
            settings.setText(Setting::JpkFileName, aside->filePath(QStringLiteral("JPK_WB.xml")));
        } else if (m_options.output) {
            settings.setText(Setting::JpkFileName, *m_options.output);
        }
        if (m_options.validate)
            settings.setChecked(Setting::VerifyAfterGenerate, true);
        const QString pattern = settings.text(Setting::JpkFileName);
        if (m_options.acceptGaps)
            m_ws.acceptGaps();
        if (m_ws.heldAccounts().several())
            return generatePerAccount(result, checks, pattern);
        const QString account = m_ws.header().text(HeaderItem::Account);
        if (!gapsAllowWriting(account, m_ws.statementGaps()))
            return false;
        // One account: "{rachunek}" and a folder ("DIR/") name it as they name each of several.
        const bool perAccount = pattern.contains(QLatin1String("{rachunek}")) || pattern.endsWith(u'/');
        if (perAccount)
            settings.setText(Setting::JpkFileName, jpkFileNameForAccount(pattern, account, false));
        const QString asked = settings.text(Setting::JpkFileName);
        // The content checks run only when asked for here: their findings belong to --check.
        const GenerateOutcome outcome = generateJpk(m_ws, m_ui, m_options.check);
        if (perAccount || toStandardOutput)
            settings.setText(Setting::JpkFileName, pattern);
        if (outcome.kind != GenerateOutcome::Kind::Written)
            return false;
        if (toStandardOutput) {
            QFile written(outcome.fileName);
            if (!written.open(QIODevice::ReadOnly)) {
                m_ui.error(QStringLiteral("Nie można odczytać zapisanego pliku JPK: ") + written.errorString());
                return false;
            }
            const QByteArray bytes = written.readAll();
            std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
            std::fflush(stdout);
            result.output = QStringLiteral("-");
            m_wroteToStandardOutput = true;
            if (m_options.check)
                checks = checksOf(outcome, m_ws.statementGaps());
            result.valid = outcome.valid;
            return !m_options.validate || outcome.valid.value_or(false);
        }
        result.output = outcome.fileName;
        result.fileNameCorrected = tellCorrection(asked, outcome.fileName);
        result.valid = outcome.valid;
        if (m_options.check)
            checks = checksOf(outcome, m_ws.statementGaps());
        return !m_options.validate || outcome.valid.value_or(false);
    }

    // Statements that do not cover the period: the file is written only with --accept-gaps.
    bool gapsAllowWriting(const QString& account, const std::vector<Finding>& gaps) {
        if (gaps.empty())
            return true;
        if (m_options.acceptGaps) {
            m_ui.warn(QStringLiteral("Plik JPK rachunku %1 zostanie zapisany mimo przerw w wyciągach "
                                     "(--accept-gaps):\r")
                          .arg(account) +
                      gapList(gaps));
            return true;
        }
        m_ui.error(QStringLiteral("Nie zapisano pliku JPK rachunku %1: wyciągi nie pokrywają okresu bez przerwy:\r")
                       .arg(account) +
                   gapList(gaps) + QStringLiteral("\rAby zapisać plik mimo to, podaj --accept-gaps."));
        return false;
    }

    bool generatePerAccount(RunResult& result, std::optional<ContentCheckOutcome>& checks, const QString& pattern) {
        HeldAccounts& heldAccounts = m_ws.heldAccounts();
        const QList<HeldAccount>& held = heldAccounts.accounts();
        if (!namesFilePerAccount(pattern)) {
            QStringList accounts;
            for (const HeldAccount& account : held)
                accounts << account.account;
            m_ui.error(QStringLiteral("Wyciągi dotyczą %1 rachunków: %2. Plik JPK_WB obejmuje jeden rachunek: podaj w "
                                      "-o folder albo nazwę pliku z {rachunek}, by zapisać każdy rachunek w osobnym "
                                      "pliku.")
                           .arg(QString::number(held.size()), accounts.join(QStringLiteral(", "))));
            return false;
        }
        result.hasOutputs = true;
        bool done = true;
        // Each account's own part of the data, as its file will have it.
        const int shown = heldAccounts.shown();
        QList<int> which;
        for (int a = 0; a < held.size(); ++a) {
            AccountOutput output;
            const bool isShown = a == shown;
            output.header = isShown ? m_ws.header().values() : held[a].header;
            output.account = output.header.text(HeaderItem::Account);
            output.rows = isShown ? m_ws.statementRows().rowCount() : static_cast<int>(held[a].rows.size());
            output.gaps = isShown ? m_ws.statementGaps() : held[a].statementGaps;
            const QString prefix = QStringLiteral("Rachunek %1: ").arg(output.account);
            for (const Loss& loss : m_ws.losses())
                if (loss.text.startsWith(prefix) || !loss.text.startsWith(QLatin1String("Rachunek ")))
                    output.losses.append(loss);
            result.outputs.push_back(output);
            if (gapsAllowWriting(output.account, output.gaps))
                which << a;
            else
                done = false;
        }
        std::optional<bool> allValid;
        for (const AccountJpkFile& file : generateJpkPerAccount(m_ws, m_ui, false, m_options.check, which)) {
            const GenerateOutcome& outcome = file.outcome;
            AccountOutput& output = result.outputs[static_cast<size_t>(file.index)];
            if (outcome.kind != GenerateOutcome::Kind::Written) {
                done = false;
                continue;
            }
            output.file = outcome.fileName;
            output.corrected = tellCorrection(file.asked, outcome.fileName);
            output.renamed = output.corrected && correctJpkFileName(file.asked, nullptr) != outcome.fileName;
            output.valid = outcome.valid;
            if (!result.output)
                result.output = outcome.fileName;
            if (!result.fileNameCorrected)
                result.fileNameCorrected = output.corrected;
            if (outcome.valid)
                allValid = allValid.value_or(true) && *outcome.valid;
            done = done && (!m_options.validate || outcome.valid.value_or(false));
            if (m_options.check) {
                std::optional<ContentCheckOutcome> fileChecks = checksOf(outcome, file.statementGaps);
                if (fileChecks) {
                    output.findings = fileChecks->result.findings;
                    PrintFindings(output.findings, outcome.fileName);
                }
                if (!checks)
                    checks = fileChecks;
                else if (fileChecks) {
                    checks->result.findings.insert(checks->result.findings.end(), fileChecks->result.findings.begin(),
                                                   fileChecks->result.findings.end());
                    if (fileChecks->kind != ContentCheckOutcome::Kind::Checked)
                        checks->kind = fileChecks->kind;
                }
            }
        }
        result.valid = allValid;
        for (const AccountOutput& output : result.outputs)
            if (!output.file)
                done = false;
        return done;
    }

    // The checks of a file written from data with these gaps between its bank statements.
    std::optional<ContentCheckOutcome> checksOf(const GenerateOutcome& outcome,
                                                const std::vector<Finding>& statementGaps) {
        if (outcome.checks) {
            tellContentCheckSummary(m_ui, *outcome.checks);
            return outcome.checks;
        }
        return checkWrittenJpkFileContent(m_ui, outcome.fileName, statementGaps);
    }

    // A name that the file name rule changed is told: the rule's own message tells most changes;
    // the one it leaves silent (the extension alone) is told here, on standard error.
    std::optional<NameCorrection> tellCorrection(const QString& asked, const QString& written) {
        if (asked == written)
            return std::nullopt;
        QString message;
        correctJpkFileName(asked, &message);
        if (message.isEmpty())
            PrintError(
                QStringLiteral("jpkwb-cli convert: plik zapisano jako \"%1\" (podano \"%2\")\n\n").arg(written, asked));
        return NameCorrection{asked, written};
    }

    const Options& m_options;
    QList<Action> m_actions; // the options' actions, a positional bank file made a --bank-file
    std::unique_ptr<QTemporaryFile> m_standardInput;
    bool m_settingsUnusable = false;
    bool m_wroteToStandardOutput = false;
    QStringList m_bankFiles; // every --bank-file, folders and globs read out
    QList<Loss> m_passedOver; // the files of those folders and globs that are not read, and why
    bool m_bankImportDone = false;
    bool m_importFailed = false; // an import of a common file ended with an error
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
