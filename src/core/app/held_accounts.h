#pragma once
// The accounts of one bank import taken together ("wszystkie"): the account the window shows lives
// in the header values and the statement rows like any other data; the others wait here, each with
// its own header items and rows, until "Generuj JPK" writes each into a file of its own. Another
// import or load lets them go.
#include "statement/statement_header.h"
#include "statement/statement_table.h"
#include "validation/content_checks.h"

#include <QList>
#include <QObject>
#include <QString>

namespace jpkwb {

// One account's part of the data.
struct HeldAccount {
    QString account;  // NumerRachunku
    QString currency; // DomyslnyKodWaluty
    qsizetype operations = 0;
    DateValue firstDay = kNoDate;
    DateValue lastDay = kNoDate;
    StatementHeader header; // of which only the account's own items count (isAccountItem)
    QList<StatementRow> rows;
    std::vector<Finding> statementGaps; // Workspace::statementGaps of this account
};

// The header items that belong to one account: NumerRachunku, DomyslnyKodWaluty, DataOd, DataDo and
// the two balances. The others (the subject, the office, the correction flag) are shared.
bool isAccountItem(HeaderItem item);

class HeldAccounts : public QObject {
    Q_OBJECT
public:
    HeldAccounts(HeaderValues& header, StatementTable& rows, std::vector<Finding>& statementGaps,
                 QObject* parent = nullptr);

    // More than one account is held: "Generuj JPK" writes a file for each.
    bool several() const { return m_accounts.size() > 1; }
    const QList<HeldAccount>& accounts() const { return m_accounts; }
    int shown() const { return m_shown; }

    // Holds these accounts; the one at `shown` is taken into the header values and the rows.
    void hold(QList<HeldAccount> accounts, int shown);
    // The account at `index` into the header values and the rows; the one shown before keeps what
    // was edited in them.
    void show(int index);
    // Lets every held account go; the header values and the rows stay as they are.
    void drop();

Q_SIGNALS:
    // The accounts held, or the one shown, changed.
    void changed();

private:
    void keepShown();
    void takeIn(int index);

    HeaderValues& m_header;
    StatementTable& m_rows;
    std::vector<Finding>& m_statementGaps;
    QList<HeldAccount> m_accounts;
    int m_shown = 0;
};

} // namespace jpkwb
