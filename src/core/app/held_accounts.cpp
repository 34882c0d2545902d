/*
 * Keeps the accounts of one import aside and switches which one fills the shared header values,
 * statement rows and statement gaps. Switching first saves the shown account's header, rows and
 * gaps back into its held copy. It then copies only the next account's own header items into the
 * header, and replaces the rows and the gaps whole. Each change of the held set or of the shown
 * account emits changed().
 */
#include "app/held_accounts.h"

#include <algorithm>

namespace jpkwb {

bool isAccountItem(HeaderItem item) {
    switch (item) {
    case HeaderItem::Account:
    case HeaderItem::Currency:
    case HeaderItem::PeriodFrom:
    case HeaderItem::PeriodTo:
    case HeaderItem::OpeningBalance:
    case HeaderItem::ClosingBalance:
        return true;
    default:
        return false;
    }
}

HeldAccounts::HeldAccounts(HeaderValues& header, StatementTable& rows, std::vector<Finding>& statementGaps,
                           QObject* parent)
    : QObject(parent), m_header(header), m_rows(rows), m_statementGaps(statementGaps) {}

void HeldAccounts::hold(QList<HeldAccount> accounts, int shown) {
    m_accounts = std::move(accounts);
    // With no accounts, m_shown stays -1. Otherwise the index is clamped, so 5 with three accounts
    // shows index 2; the previously shown data is not saved back.
    m_shown = -1;
    if (!m_accounts.isEmpty())
        takeIn(std::clamp(shown, 0, static_cast<int>(m_accounts.size()) - 1));
    Q_EMIT changed();
}

void HeldAccounts::show(int index) {
    // Asking for the account already shown does nothing, so its edits stay in place.
    if (index < 0 || index >= m_accounts.size() || index == m_shown)
        return;
    keepShown();
    takeIn(index);
    Q_EMIT changed();
}

void HeldAccounts::drop() {
    if (m_accounts.isEmpty())
        return;
    m_accounts.clear();
    m_shown = 0;
    Q_EMIT changed();
}

void HeldAccounts::keepShown() {
    if (m_shown < 0 || m_shown >= m_accounts.size())
        return;
    HeldAccount& held = m_accounts[m_shown];
    held.header = m_header.values();
    held.rows = m_rows.rows();
    held.statementGaps = m_statementGaps;
    // The summary fields are refreshed from the saved copy.
    held.account = held.header.text(HeaderItem::Account);
    held.operations = held.rows.size();
}

void HeldAccounts::takeIn(int index) {
    const HeldAccount& held = m_accounts[index];
    StatementHeader header = m_header.values();
    // Only account items are taken from the held header; shared items such as the subject and the
    // office keep their current values across every account.
    for (const HeaderItemInfo& info : headerItems()) {
        if (!isAccountItem(info.item))
            continue;
        switch (info.kind) {
        case HeaderKind::Date:
            header.setDate(info.item, held.header.date(info.item));
            break;
        case HeaderKind::Amount:
            header.setAmount(info.item, held.header.amount(info.item));
            break;
        case HeaderKind::Text:
        case HeaderKind::Check:
            header.setText(info.item, held.header.text(info.item));
            break;
        }
    }
    m_header.assign(header);
    m_rows.replaceRows(held.rows);
    m_statementGaps = held.statementGaps;
    m_shown = index;
}

} // namespace jpkwb
