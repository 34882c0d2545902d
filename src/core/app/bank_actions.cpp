// The import of bank statement files: the files read and their statements gathered by account in one
// run, the account chosen between runs on the user-interface thread, then the rows made in a second
// run on copies of the header and the rows, taken over at its end only when it went through. The
// files of "Generuj JPK" for several accounts.
#include "app/actions.h"
#include "app/outcomes.h"
#include "app/ui_notes.h"
#include "app/workspace.h"
#include "common/error.h"
#include "common/free_elsewhere.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "import/bank_accounts.h"
#include "import/bank_import.h"
#include "jpk/jpk_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

namespace jpkwb {

namespace {

const QString kBankImportError = QStringLiteral("Błąd importu wyciągu bankowego: ");

// One bar for the reading and the rows: the reading, by far the longer part, takes the first
// kReadShare of it.
constexpr qint64 kBar = 1000;
constexpr qint64 kReadShare = 900;
const QString kAccountMark = QStringLiteral("{rachunek}");

// The gaps between the statements as findings of the data: warnings at the row where the later
// statement starts (or of the header, when none of its operations became a row).
std::vector<Finding> gapFindings(const QList<StatementGap>& gaps) {
    std::vector<Finding> findings;
    for (const StatementGap& gap : gaps) {
        Finding finding;
        finding.rule = QLatin1String(rule::kStatementGap);
        finding.severity = Finding::Warning;
        finding.row = gap.row;
        finding.item =
            gap.kind == StatementGap::Kind::Balance ? QStringLiteral("SaldoOperacji") : QStringLiteral("NumerWiersza");
        finding.text = gap.row ? QStringLiteral("Wiersz %1: %2").arg(*gap.row).arg(gap.text) : gap.text;
        findings.push_back(std::move(finding));
    }
    return findings;
}

// The account as the user gives it on the command line: the IBAN it makes, else the text without
// blanks.
QString givenAccountKey(const QString& text) {
    const QString iban = ibanFromAccount(text);
    if (!iban.isEmpty())
        return iban;
    QString key = text;
    key.remove(u' ');
    return key;
}

// The places of the accounts asked for; the accounts left out are named, an account asked for that
// no statement has is an error. An account that is no IBAN or NRB is told.
QList<qsizetype> chosenAccounts(const QList<BankAccount>& accounts, const QStringList& given, NoteSink& notes) {
    QList<qsizetype> taken;
    QStringList missing, left;
    QSet<QString> wanted;
    for (const QString& text : given)
        wanted.insert(givenAccountKey(text));
    for (const QString& text : given) {
        const QString key = givenAccountKey(text);
        bool found = false;
        for (qsizetype a = 0; a < accounts.size(); ++a)
            if (accounts[a].account == key || givenAccountKey(accounts[a].account) == key) {
                found = true;
                if (!taken.contains(a))
                    taken.append(a);
            }
        if (!found)
            missing << text;
    }
    if (!missing.isEmpty())
        throw Error(QStringLiteral("wyciągi nie dotyczą rachunku %1").arg(missing.join(QStringLiteral(", "))));
    std::sort(taken.begin(), taken.end());
    for (qsizetype a = 0; a < accounts.size(); ++a)
        if (!taken.contains(a))
            left << accountSummary(accounts[a]);
    if (!left.isEmpty())
        notes.info(QStringLiteral("Pominięto wyciągi rachunków spoza --rachunek:\r\n") +
                   left.join(QStringLiteral("\r\n")));
    return taken;
}

// Where the statements of each account must reach: the period asked for, an open end the earliest
// (latest) day of the statements of all the accounts taken.
BankPeriod coverPeriod(const BankPeriod& asked, const QList<BankAccount>& accounts, const QList<qsizetype>& taken) {
    BankPeriod period = asked;
    for (const qsizetype a : taken) {
        const DateValue first = accounts[a].firstDay();
        const DateValue last = accounts[a].lastDay();
        if (asked.from == kNoDate && first != kNoDate && (period.from == kNoDate || first < period.from))
            period.from = first;
        if (asked.to == kNoDate && last != kNoDate && (period.to == kNoDate || last > period.to))
            period.to = last;
    }
    return period;
}

// The edges of the period that an account's statements do not reach, as findings of the rule of
// the gaps between statements (findings of the header). An opening balance stands on the day before
// the days it opens, so a start one day after the period's first day still reaches it.
std::vector<Finding> edgeFindings(const BankAccount& account, const BankPeriod& period) {
    std::vector<Finding> findings;
    const DateValue first = account.firstDay();
    const DateValue last = account.lastDay();
    if (first == kNoDate)
        return findings;
    auto finding = [&](const char* item, const QString& text) {
        Finding f;
        f.rule = QLatin1String(rule::kStatementGap);
        f.severity = Finding::Warning;
        f.item = QLatin1String(item);
        f.text = text;
        findings.push_back(std::move(f));
    };
    if ((period.to != kNoDate && first > period.to) || (period.from != kNoDate && last < period.from)) {
        finding("DataOd", QStringLiteral("Rachunek %1 nie ma wyciągów w okresie %2 – %3")
                              .arg(account.account, DateToText(period.from), DateToText(period.to)));
        return findings;
    }
    if (period.from != kNoDate && first > period.from + 1)
        finding("DataOd", QStringLiteral("Brakuje wyciągu na początku okresu: wyciągi rachunku %1 zaczynają się %2, "
                                         "a okres %3")
                              .arg(account.account, DateToText(first), DateToText(period.from)));
    if (period.to != kNoDate && last < period.to)
        finding("DataDo", QStringLiteral("Brakuje wyciągu na końcu okresu: wyciągi rachunku %1 kończą się %2, a "
                                         "okres %3")
                              .arg(account.account, DateToText(last), DateToText(period.to)));
    return findings;
}

// The notes of one account among several, each told with the account in front.
class AccountNotes : public NoteSink {
public:
    AccountNotes(NoteSink& notes, QString account)
        : m_notes(notes), m_prefix(QStringLiteral("Rachunek %1: ").arg(account)) {}
    void note(Kind kind, const QString& text) override { m_notes.note(kind, m_prefix + text); }
    void loss(const QString& text, const QString& file, qsizetype line) override {
        m_notes.loss(m_prefix + text, file, line);
    }

private:
    NoteSink& m_notes;
    QString m_prefix;
};

// How the run of one long work ended.
struct RunEnd {
    bool cancelled = false;
    QString failure; // null when none
};

RunEnd runBankWork(Ui& ui, const std::function<void(ProgressSink&)>& work) {
    RunEnd end;
    ui.runLongWork(QStringLiteral("Import wyciągu bankowego"), [&](ProgressSink& progress) {
        try {
            work(progress);
        } catch (const Cancelled&) {
            end.cancelled = true;
        } catch (const std::exception& e) {
            end.failure = errorText(e);
        }
    });
    return end;
}

// Whether the run went through; a stop or an error is told, and the data stays as it was.
bool endedWell(Ui& ui, const RunEnd& end) {
    if (end.cancelled) {
        ui.showOutcome(importStoppedOutcome());
        return false;
    }
    if (!end.failure.isNull()) {
        ui.showOutcome(QStringLiteral("Błąd importu wyciągu bankowego — dane bez zmian"));
        ui.error(kBankImportError + end.failure);
        return false;
    }
    return true;
}

} // namespace

bool importBankFiles(Workspace& workspace, Ui& ui, const BankImportRequest& request) {
    Workspace::BusyScope busy(workspace);
    if (!busy.started())
        return false;
    const Settings& settings = workspace.settings();
    const EncodingChoice encoding = settings.fileEncoding();
    UiNotes notes(ui);
    for (const Loss& loss : request.passedOver)
        notes.loss(loss.text, loss.file, loss.line);

    const StatementTable& table = workspace.statementRows();
    BankImportState base{workspace.header().values(), table.stage(), table.rowCount(), std::nullopt, {}};
    if (table.rowCount() > 0 && !table.row(table.rowCount() - 1).isNull(kBalanceColumn))
        base.lastBalance = table.row(table.rowCount() - 1).amount(kBalanceColumn);
    QList<BankAccount> accounts;
    QList<qsizetype> taken;
    QList<BankImportState> results;
    // The statements read, a million operations perhaps, go off this thread when the action ends.
    const auto freeStatements = qScopeGuard([&] { freeElsewhere(std::move(accounts)); });
    QList<std::vector<Finding>> edges; // of each result, the period's edges its statements miss
    int count = 0;
    // The rows of the accounts taken, on one bar (the reading has had its part of it when it comes first).
    auto makeRows = [&](ProgressSink& progress, qint64 from) {
        if (taken.isEmpty())
            for (qsizetype a = 0; a < accounts.size(); ++a)
                taken.append(a);
        const bool several = taken.size() > 1;
        const BankPeriod cover = coverPeriod(request.period, accounts, taken);
        // Several accounts replace the table: appending belongs to one account's rows.
        const bool append = settings.isChecked(Setting::AppendRows) && !several;
        qint64 operations = 0;
        for (const qsizetype a : taken)
            operations += accounts[a].operationCount();
        qint64 done = 0;
        for (const qsizetype a : taken) {
            const BankAccount& account = accounts[a];
            BankImportState state = base;
            AccountNotes accountNotes(notes, account.account);
            const qint64 share = operations > 0 ? (kBar - from) * account.operationCount() / operations : 0;
            ProgressStretch part(progress, from + done, share, kBar);
            NoteSink& told = several ? static_cast<NoteSink&>(accountNotes) : static_cast<NoteSink&>(notes);
            count += fillFromBankStatements(account.statements, append, state, told, part, request.period);
            done += share;
            results.append(std::move(state));
            edges.append(edgeFindings(account, cover));
        }
    };
    // Without a question to ask, one run reads the files and makes the rows.
    const bool mayAsk = static_cast<bool>(request.chooseAccount);
    RunEnd end = runBankWork(ui, [&](ProgressSink& progress) {
        ProgressStretch reading(progress, 0, mayAsk ? kBar : kReadShare, kBar);
        accounts = groupByAccount(readBankStatementFiles(request.files, encoding, notes, reading), notes);
        for (const BankAccount& account : accounts)
            if (ibanFromAccount(account.account).isEmpty())
                notes.warning(QStringLiteral("Rachunek %1 z wyciągów nie jest poprawnym numerem IBAN ani NRB")
                                  .arg(account.account));
        if (!request.accounts.isEmpty())
            taken = chosenAccounts(accounts, request.accounts, notes);
        if (!mayAsk || accounts.size() <= 1 || !request.accounts.isEmpty())
            makeRows(progress, kReadShare);
    });
    if (!endedWell(ui, end))
        return false;
    if (mayAsk && accounts.size() > 1 && request.accounts.isEmpty()) {
        const std::optional<int> chosen = request.chooseAccount(accounts);
        if (!chosen || (*chosen != kAllAccounts && (*chosen < 0 || *chosen >= accounts.size()))) {
            ui.showOutcome(importStoppedOutcome());
            return false;
        }
        if (*chosen != kAllAccounts)
            taken.append(*chosen);
        end = runBankWork(ui, [&](ProgressSink& progress) { makeRows(progress, 0); });
        if (!endedWell(ui, end))
            return false;
    }
    if (results.isEmpty())
        return false; // no file holds a statement: each reader refuses such a file, so never here
    const bool several = results.size() > 1;
    workspace.addFilesRead(request.files);
    // Every account must have statements in the period; an account without them is named.
    bool allInPeriod = true;
    for (qsizetype k = 0; k < results.size(); ++k) {
        const bool none = !edges[k].empty() && edges[k].front().text.contains(QStringLiteral("nie ma wyciągów"));
        if (none && request.period.isSet()) {
            ui.error(kBankImportError + edges[k].front().text);
            allInPeriod = false;
        }
    }
    auto gapsOf = [&](qsizetype k) {
        std::vector<Finding> findings = edges[k];
        const std::vector<Finding> between = gapFindings(results[k].gaps);
        findings.insert(findings.end(), between.begin(), between.end());
        return findings;
    };

    workspace.header().assign(results.first().header);
    workspace.statementRows().apply(results.first().rows);
    // The losses of every file read, the accounts held aside included, are the data's.
    // They are of the rows and of the header items the statements give; the header's own values
    // (the name, the address) stay as they were, and so do their losses.
    const bool replaced = results.first().rows.touched && results.first().rows.replace;
    workspace.takeLosses(notes.losses(), DataParts(DataPart::Rows) | DataPart::Account,
                         replaced ? DataParts(DataPart::Rows) | DataPart::Account : DataParts(), gapsOf(0));
    if (several) {
        QList<HeldAccount> held;
        QStringList named;
        for (qsizetype k = 0; k < results.size(); ++k) {
            const BankAccount& account = accounts[taken[k]];
            const BankImportState& state = results[k];
            for (int column : {kCounterpartyColumn, kDescriptionColumn})
                workspace.statementRows().raiseLongestSeen(column, state.rows.longestSeen.of(column));
            HeldAccount h;
            h.account = state.header.text(HeaderItem::Account);
            h.currency = account.currency;
            h.operations = state.rows.rows.size();
            h.firstDay = state.header.date(HeaderItem::PeriodFrom);
            h.lastDay = state.header.date(HeaderItem::PeriodTo);
            h.header = state.header;
            h.rows = state.rows.rows;
            h.statementGaps = gapsOf(k);
            held.append(std::move(h));
            named << QStringLiteral("%1 (%2, %3)")
                         .arg(held.last().account, account.currency, rowCountText(held.last().operations));
        }
        workspace.heldAccounts().hold(std::move(held), 0);
        const QString read = rowsReadOutcome(count, QStringLiteral("z wyciągów %1 rachunków").arg(results.size()));
        ui.showOutcome(read);
        ui.bringToFront();
        ui.inform(read + QStringLiteral(":\r\n%1\r\n„Generuj JPK” zapisze każdy rachunek w osobnym pliku.")
                             .arg(named.join(QStringLiteral("\r\n"))));
        return allInPeriod;
    }
    workspace.heldAccounts().drop();
    const QString read = rowsReadOutcome(count, QStringLiteral("z wyciągu bankowego"));
    ui.showOutcome(read);
    ui.bringToFront();
    ui.inform(read);
    return allInPeriod;
}

bool importBankFile(Workspace& workspace, Ui& ui, const QString& fileName) {
    return importBankFiles(workspace, ui, BankImportRequest{{fileName}, BankPeriod(), {}});
}

// ---- one file per account -----------------------------------------------------------------------

namespace {

// A pattern that ends with a folder separator names a folder, whether it exists or not: its file
// goes into it (and the writing tells when the folder is missing).
bool namesFolder(const QString& pattern) {
    if (pattern.isEmpty())
        return false;
    if (pattern.endsWith(u'/'))
        return true;
#ifdef Q_OS_WIN
    if (pattern.endsWith(u'\\'))
        return true;
#endif
    return QFileInfo(pattern).isDir();
}

// "plik.xml" -> "plik_2.xml": the number before the extension the file name rule gave.
QString numbered(const QString& name, int number) {
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype at = dot > slash ? dot : name.size();
    return name.left(at) + QStringLiteral("_%1").arg(number) + name.mid(at);
}

// Two names of one file: the same text, or the same place once made absolute and clean.
QString placeOf(const QString& name) {
    return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}

} // namespace

QString accountFileNamePart(const QString& account) {
    QString part;
    part.reserve(account.size());
    for (const QChar c : account) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        part += kept ? c : QChar(u'_');
    }
    return part;
}

bool namesFilePerAccount(const QString& pattern) {
    return pattern.contains(kAccountMark) || namesFolder(pattern);
}

QString jpkFileNameForAccount(const QString& pattern, const QString& account, bool insertAccount) {
    const QString part = accountFileNamePart(account);
    if (pattern.contains(kAccountMark))
        return QString(pattern).replace(kAccountMark, part);
    if (namesFolder(pattern)) {
        const QString folder = pattern.endsWith(u'/') ? pattern : pattern + u'/';
        return folder + QStringLiteral("JPK_WB_%1.xml").arg(part);
    }
    if (!insertAccount)
        return pattern;
    // Before the extension of the file's own name, not a dot of its folder.
    const qsizetype nameStart =
        std::max({pattern.lastIndexOf(u'/'), pattern.lastIndexOf(u'\\'), pattern.lastIndexOf(u':')}) + 1;
    const qsizetype dot = pattern.lastIndexOf(u'.');
    const qsizetype at = dot > nameStart ? dot : pattern.size();
    return pattern.left(at) + u'_' + part + pattern.mid(at);
}

QStringList distinctJpkFileNames(const QStringList& asked, QStringList* told) {
    QStringList names;
    QSet<QString> places;
    for (const QString& name : asked) {
        const QString corrected = correctJpkFileName(name, nullptr);
        QString unique = corrected;
        for (int number = 2; places.contains(placeOf(unique)); ++number)
            unique = correctJpkFileName(numbered(corrected, number), nullptr);
        places.insert(placeOf(unique));
        if (unique != corrected && told)
            *told << QStringLiteral("Nazwa pliku %1 powtarza się po zamianie znaków: plik zapisano jako %2")
                         .arg(corrected, unique);
        // A name that needed no number keeps its text: the file name rule tells its own change.
        names << (unique == corrected ? name : unique);
    }
    return names;
}

QList<AccountJpkFile> generateJpkPerAccount(Workspace& workspace, Ui& ui, bool insertAccount, bool checkContent,
                                            const QList<int>& which) {
    QList<AccountJpkFile> files;
    HeldAccounts& held = workspace.heldAccounts();
    Settings& settings = workspace.settings();
    const QString pattern = settings.text(Setting::JpkFileName);
    const int shown = held.shown();
    // The names of all the accounts first, so that names that meet are told apart the same way
    // whichever files are written.
    QStringList accounts, asked;
    for (int a = 0; a < held.accounts().size(); ++a) {
        accounts << (a == shown ? workspace.header().text(HeaderItem::Account)
                                : held.accounts()[a].header.text(HeaderItem::Account));
        asked << (pattern.isEmpty() ? QString() : jpkFileNameForAccount(pattern, accounts.last(), insertAccount));
    }
    QStringList told;
    const QStringList names = pattern.isEmpty() ? asked : distinctJpkFileNames(asked, &told);
    for (const QString& text : told)
        ui.warn(text);
    for (int a = 0; a < held.accounts().size(); ++a) {
        if (!which.isEmpty() && !which.contains(a))
            continue;
        held.show(a);
        AccountJpkFile file;
        file.index = a;
        file.account = workspace.header().text(HeaderItem::Account);
        file.asked = asked[a];
        settings.setText(Setting::JpkFileName, names[a]);
        file.outcome = generateJpk(workspace, ui, checkContent);
        file.statementGaps = workspace.statementGaps();
        files.append(file);
        if (file.outcome.kind == GenerateOutcome::Kind::NoFileName ||
            file.outcome.kind == GenerateOutcome::Kind::Busy || file.outcome.kind == GenerateOutcome::Kind::Cancelled)
            break;
    }
    settings.setText(Setting::JpkFileName, pattern);
    held.show(shown);
    return files;
}

} // namespace jpkwb
