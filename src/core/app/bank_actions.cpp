// The import of bank statement files: the files read and their statements gathered by account in one
// run, the account chosen between runs on the user-interface thread, then the rows made in a second
// run on copies of the header and the rows, taken over at its end only when it went through. The
// files of "Generuj JPK" for several accounts.
#include "app/actions.h"
#include "app/outcomes.h"
#include "app/ui_notes.h"
#include "app/workspace.h"
#include "common/error.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "import/bank_accounts.h"
#include "import/bank_import.h"

#include <QDir>
#include <QFileInfo>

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

    const StatementTable& table = workspace.statementRows();
    BankImportState base{workspace.header().values(), table.stage(), table.rowCount(), std::nullopt, {}};
    if (table.rowCount() > 0 && !table.row(table.rowCount() - 1).isNull(kBalanceColumn))
        base.lastBalance = table.row(table.rowCount() - 1).amount(kBalanceColumn);
    QList<BankAccount> accounts;
    QList<qsizetype> taken;
    QList<BankImportState> results;
    int count = 0;
    // The rows of the accounts taken, on one bar (the reading has had its part of it when it comes first).
    auto makeRows = [&](ProgressSink& progress, qint64 from) {
        if (taken.isEmpty())
            for (qsizetype a = 0; a < accounts.size(); ++a)
                taken.append(a);
        const bool several = taken.size() > 1;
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
        }
    };
    // Without a question to ask, one run reads the files and makes the rows.
    const bool mayAsk = static_cast<bool>(request.chooseAccount);
    RunEnd end = runBankWork(ui, [&](ProgressSink& progress) {
        ProgressStretch reading(progress, 0, mayAsk ? kBar : kReadShare, kBar);
        accounts = groupByAccount(readBankStatementFiles(request.files, encoding, notes, reading), notes);
        if (!mayAsk || accounts.size() <= 1)
            makeRows(progress, kReadShare);
    });
    if (!endedWell(ui, end))
        return false;
    if (mayAsk && accounts.size() > 1) {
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

    workspace.header().assign(results.first().header);
    workspace.statementRows().apply(results.first().rows);
    // The losses of every file read, the accounts held aside included, are the data's.
    workspace.takeLosses(notes.losses(), results.first().rows.touched && results.first().rows.replace,
                         gapFindings(results.first().gaps));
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
            h.statementGaps = gapFindings(state.gaps);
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
        return true;
    }
    workspace.heldAccounts().drop();
    ui.showOutcome(rowsReadOutcome(count, QStringLiteral("z wyciągu bankowego")));
    ui.bringToFront();
    ui.inform(FormatMessage(QStringLiteral("Wczytano %d pozycji z wyciągu bankowego"), {QString::number(count)}));
    return true;
}

bool importBankFile(Workspace& workspace, Ui& ui, const QString& fileName) {
    return importBankFiles(workspace, ui, BankImportRequest{{fileName}, BankPeriod(), {}});
}

// ---- one file per account -----------------------------------------------------------------------

bool namesFilePerAccount(const QString& pattern) {
    return pattern.contains(kAccountMark) || (!pattern.isEmpty() && QFileInfo(pattern).isDir());
}

QString jpkFileNameForAccount(const QString& pattern, const QString& account, bool insertAccount) {
    if (pattern.contains(kAccountMark))
        return QString(pattern).replace(kAccountMark, account);
    if (!pattern.isEmpty() && QFileInfo(pattern).isDir())
        return QDir(pattern).filePath(QStringLiteral("JPK_WB_%1.xml").arg(account));
    if (!insertAccount)
        return pattern;
    // Before the extension of the file's own name, not a dot of its folder.
    const qsizetype nameStart =
        std::max({pattern.lastIndexOf(u'/'), pattern.lastIndexOf(u'\\'), pattern.lastIndexOf(u':')}) + 1;
    const qsizetype dot = pattern.lastIndexOf(u'.');
    const qsizetype at = dot > nameStart ? dot : pattern.size();
    return pattern.left(at) + u'_' + account + pattern.mid(at);
}

QList<AccountJpkFile> generateJpkPerAccount(Workspace& workspace, Ui& ui, bool insertAccount, bool checkContent) {
    QList<AccountJpkFile> files;
    HeldAccounts& held = workspace.heldAccounts();
    Settings& settings = workspace.settings();
    const QString pattern = settings.text(Setting::JpkFileName);
    const int shown = held.shown();
    for (int a = 0; a < held.accounts().size(); ++a) {
        held.show(a);
        AccountJpkFile file;
        file.account = workspace.header().text(HeaderItem::Account);
        file.asked = pattern.isEmpty() ? QString() : jpkFileNameForAccount(pattern, file.account, insertAccount);
        settings.setText(Setting::JpkFileName, file.asked);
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
