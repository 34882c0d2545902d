// Bank statements into statement rows and header items. Everything is built aside and moved into
// the state at the end, so that a cancel anywhere leaves the state as it was.
#include "import/bank_import.h"

#include "common/error.h"
#include "common/file_io.h"
#include "common/notes.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "import/bank_format.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace jpkwb {

namespace {

// Hands the notes on; a loss names the statement's file and the statement, also in its text.
class InStatement : public NoteSink {
public:
    InStatement(NoteSink& notes, const BankStatement& statement, qsizetype index)
        : m_notes(notes), m_file(statement.source), m_label(statementLabel(statement, index)) {}
    void note(Kind kind, const QString& text) override { m_notes.note(kind, text); }
    void loss(const QString& text, const QString&, qsizetype) override {
        const QString place = m_file.isEmpty()
                                  ? FormatMessage(QStringLiteral("Wyciąg %s: "), {m_label})
                                  : FormatMessage(QStringLiteral("Plik %s, wyciąg %s: "), {m_file, m_label});
        m_notes.loss(place + text, m_file, 0);
    }

private:
    NoteSink& m_notes;
    QString m_file;
    QString m_label;
};

// Half a grosz: closer than this, two balances are the same.

// The warnings about balances shown one by one; the rest are counted in one more.
constexpr qsizetype kMostWarnings = 10;

// One bar for the reading and the rows: the reading, by far the longer part, takes the first
// kReadShare of it.
constexpr qint64 kBarLength = 1000;
constexpr qint64 kReadShare = 900;

bool hasLetter(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

// The text a column gets: the file's own, else the operation's code when it says something in
// words ("OPŁATA", "911 TRANSAKCJA COLLECT"), else "-".
QString textOrStandIn(const QString& text, const BankOperation& operation) {
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    const QString code = operation.operationCode.trimmed();
    return hasLetter(code) ? code : QStringLiteral("-");
}

// The details that a statement gives for itself (an MT940 :86: outside the operations) have no
// place in a JPK_WB file: each is told with its file and statement, ten at most and a count of the rest.
void tellStatementInformation(const QList<BankStatement>& statements, const BankPeriod& period, NoteSink& notes) {
    qsizetype told = 0;
    for (qsizetype s = 0; s < statements.size(); ++s) {
        const BankStatement& statement = statements[s];
        if (statement.information.isEmpty())
            continue;
        // A statement wholly outside the period gives nothing to the file.
        const DateValue first = firstDayOf(statement);
        const DateValue last = lastDayOf(statement);
        if (first != kNoDate &&
            ((period.to != kNoDate && first > period.to) || (period.from != kNoDate && last < period.from)))
            continue;
        if (++told > kMostWarnings)
            continue;
        const QString label = statementLabel(statement, s);
        const QString place = statement.source.isEmpty()
                                  ? FormatMessage(QStringLiteral("Wyciąg %s: "), {label})
                                  : FormatMessage(QStringLiteral("Plik %s, wyciąg %s: "), {statement.source, label});
        notes.warning(place + QStringLiteral("informacja o wyciągu (pole :86: poza operacjami) nie ma miejsca w pliku "
                                             "JPK_WB: „%1”")
                                  .arg(statement.information));
    }
    if (told > kMostWarnings)
        notes.warning(QStringLiteral("Pominięto dalsze informacje o wyciągach: jeszcze %1").arg(told - kMostWarnings));
}

} // namespace

QList<BankStatement> readBankStatementFile(const QString& path, TextEncoding encoding, ProgressSink& progress) {
    ProgressMeter(progress, 0).checkCancel();
    NoNotes notes;
    return readBankFile(ReadWholeFile(path), EncodingChoice{encoding, true}, path, notes, progress);
}

QList<BankStatement> readBankStatementFiles(const QStringList& paths, const EncodingChoice& encoding, NoteSink& notes,
                                            ProgressSink& progress) {
    ProgressMeter(progress, 0).checkCancel();
    QList<qint64> sizes;
    qint64 total = 0;
    for (const QString& path : paths) {
        sizes.append(std::max<qint64>(QFileInfo(path).size(), 1));
        total += sizes.last();
    }
    QList<BankStatement> statements;
    qint64 done = 0;
    for (qsizetype f = 0; f < paths.size(); ++f) {
        ProgressStretch part(progress, done, sizes[f], total);
        try {
            statements.append(readBankFile(ReadWholeFile(paths[f]), encoding, paths[f], notes, part));
        } catch (const Error& e) {
            if (paths.size() == 1)
                throw;
            throw Error(QStringLiteral("Plik %1: %2").arg(paths[f], e.message()));
        }
        done += sizes[f];
        progress.progress(done, total);
    }
    return statements;
}

int fillFromBankStatements(const QList<BankStatement>& statements, bool appendRows, BankImportState& state,
                           NoteSink& notes, ProgressSink& progress, const BankPeriod& period) {
    qint64 operationCount = 0;
    for (const BankStatement& statement : statements)
        operationCount += statement.operations.size();
    ProgressMeter meter(progress, operationCount);

    // The rows that stay before the new ones: the table's, unless a replacement is staged, and
    // those staged already.
    const int tableRowsKept = (appendRows && !state.rows.replace) ? state.rowCountBefore : 0;
    const bool afterRows = appendRows && tableRowsKept + state.rows.rows.size() > 0;
    if (statements.isEmpty())
        return 0;
    const BankStatement& first = statements.first();
    const QString account = accountKey(first);

    // Each statement's opening balance: its own, else from the end of the statement before it, or 0.
    QList<StatementGap> gaps;
    QStringList warnings = reconcileStatements(statements, &gaps);
    QList<Money> openings;
    openings.reserve(statements.size());
    std::optional<Money> closingBalance;
    for (qsizetype s = 0; s < statements.size(); ++s) {
        const BankStatement& statement = statements[s];
        std::optional<Money> opening = openingBalanceOf(statement);
        if (!opening) {
            opening = closingBalance.value_or(Money());
            warnings << QStringLiteral("Wyciąg %1 nie podaje salda początkowego ani końcowego: salda operacji "
                                       "liczone od %2")
                            .arg(statementLabel(statement, s), FormatAmount(*opening));
        }
        openings.append(*opening);
        closingBalance = closingBalanceOf(statement);
        if (!closingBalance)
            closingBalance = *opening + operationsTotal(statement);
    }
    const DateValue firstDay = firstDayOf(statements);
    const DateValue lastDay = lastDayOf(statements);
    if (period.from != kNoDate && firstDay != kNoDate && period.from < firstDay)
        warnings << QStringLiteral("Okres zaczyna się %1, a wyciągi dopiero %2: saldo początkowe wzięto z pierwszego "
                                   "wyciągu")
                        .arg(DateToText(period.from), DateToText(firstDay));
    if (period.to != kNoDate && lastDay != kNoDate && period.to > lastDay)
        warnings << QStringLiteral("Okres kończy się %1, a wyciągi już %2: saldo końcowe wzięto z ostatniego "
                                   "wyciągu")
                        .arg(DateToText(period.to), DateToText(lastDay));

    // The balances at the period's edges, from the running balances: before its first operation
    // and after its last; without an operation in it, after the last operation before it.
    std::optional<Money> periodOpening, periodClosing, balanceBefore;
    QList<QList<Money>> balances;
    balances.reserve(statements.size());
    for (qsizetype s = 0; s < statements.size(); ++s) {
        balances.append(runningBalances(statements[s], openings[s]));
        const QList<BankOperation>& operations = statements[s].operations;
        for (qsizetype k = 0; k < operations.size(); ++k) {
            const DateValue day = operations[k].bookingDate;
            if (period.contains(day)) {
                if (!periodOpening)
                    periodOpening = balances[s][k] - operations[k].amount;
                periodClosing = balances[s][k];
            } else if (period.from != kNoDate && day < period.from) {
                balanceBefore = balances[s][k];
            }
        }
    }
    if (!periodOpening)
        periodOpening = balanceBefore.value_or(openings.first());
    if (!periodClosing)
        periodClosing = *periodOpening;
    const Money opening = period.isSet() ? *periodOpening : openings.first();
    const Money closing = period.isSet() ? *periodClosing : *closingBalance;

    if (afterRows) {
        const QString headerAccount = state.header.text(HeaderItem::Account).trimmed();
        const QString headerIban = ibanFromAccount(headerAccount);
        if (!headerAccount.isEmpty() && (headerIban.isEmpty() ? headerAccount : headerIban) != account)
            warnings << QStringLiteral("Wyciąg %1 dotyczy rachunku %2, a w nagłówku jest rachunek %3")
                            .arg(statementLabel(first, 0), account, headerAccount);
        if (state.lastBalance && *state.lastBalance != opening)
            warnings << QStringLiteral("Saldo początkowe %1 wyciągu %2 różni się od salda %3 ostatniej pozycji w "
                                       "tabeli: dopisane pozycje nie łączą się z poprzednimi")
                            .arg(FormatAmount(opening), statementLabel(first, 0), FormatAmount(*state.lastBalance));
    }
    // A file of a thousand statements that do not chain should not bring a thousand messages.
    for (qsizetype w = 0; w < std::min(warnings.size(), kMostWarnings); ++w)
        notes.warning(warnings[w]);
    if (warnings.size() > kMostWarnings)
        notes.warning(QStringLiteral("Pominięto dalsze ostrzeżenia o saldach wyciągów: jeszcze %1")
                          .arg(warnings.size() - kMostWarnings));
    tellStatementInformation(statements, period, notes);

    LongestSeen longestSeen = state.rows.longestSeen;
    QList<StatementRow> rows = appendRows ? state.rows.rows : QList<StatementRow>();
    rows.reserve(rows.size() + operationCount);
    qint64 done = 0;
    int made = 0;
    QList<std::optional<int>> firstRows(statements.size());
    for (qsizetype s = 0; s < statements.size(); ++s) {
        const BankStatement& statement = statements[s];
        InStatement statementNotes(notes, statement, s);
        for (qsizetype k = 0; k < statement.operations.size(); ++k) {
            meter.advance(done++);
            const BankOperation& operation = statement.operations[k];
            if (!period.contains(operation.bookingDate))
                continue;
            if (!firstRows[s])
                firstRows[s] = tableRowsKept + static_cast<int>(rows.size()) + 1;
            StatementRow row;
            row.setInteger(kRowNumberColumn, tableRowsKept + static_cast<int>(rows.size()) + 1);
            row.setDate(kOperationDateColumn, operation.bookingDate);
            const QString name = textOrStandIn(operation.counterpartyName, operation);
            offerColumnText(kCounterpartyColumn, name, longestSeen, statementNotes);
            row.setText(kCounterpartyColumn, name);
            const QString description = textOrStandIn(operation.description, operation);
            offerColumnText(kDescriptionColumn, description, longestSeen, statementNotes);
            row.setText(kDescriptionColumn, description);
            row.setAmount(kAmountColumn, operation.amount);
            row.setAmount(kBalanceColumn, balances[s][k]);
            rows.append(std::move(row));
            ++made;
        }
    }

    StatementHeader header = state.header;
    header.setText(HeaderItem::Account, account);
    if (!first.currency.isEmpty())
        header.setText(HeaderItem::Currency, first.currency);
    const DateValue from = period.from != kNoDate ? period.from : firstDay;
    const DateValue to = period.to != kNoDate ? period.to : lastDay;
    if (!afterRows) {
        if (from != kNoDate)
            header.setDate(HeaderItem::PeriodFrom, from);
        header.setAmount(HeaderItem::OpeningBalance, opening);
    }
    if (to != kNoDate)
        header.setDate(HeaderItem::PeriodTo, to);
    header.setAmount(HeaderItem::ClosingBalance, closing);
    meter.finish();

    state.header = std::move(header);
    state.rows.touched = true;
    state.rows.replace = state.rows.replace || !appendRows;
    state.rows.rows = std::move(rows);
    state.rows.longestSeen = longestSeen;
    for (StatementGap& gap : gaps)
        gap.row = firstRows[gap.later];
    state.gaps = std::move(gaps);
    return made;
}

int importBankStatementFile(const QString& path, TextEncoding encoding, bool appendRows, BankImportState& state,
                            NoteSink& notes, ProgressSink& progress) {
    ProgressStretch reading(progress, 0, kReadShare, kBarLength);
    const QList<BankStatement> statements = readBankStatementFile(path, encoding, reading);
    ProgressStretch filling(progress, kReadShare, kBarLength - kReadShare, kBarLength);
    return fillFromBankStatements(statements, appendRows, state, notes, filling);
}

} // namespace jpkwb
