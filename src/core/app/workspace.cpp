/*
 * Implements Workspace's bookkeeping. The constructor ties the gap list to the row count.
 * takeLosses keeps each loss tagged with the data parts it still belongs to. The two scope classes
 * set their flags for their lifetime, and a nested scope leaves the flag to the outer one.
 */
#include "app/workspace.h"

namespace jpkwb {

Workspace::Workspace(QObject* parent) : QObject(parent) {
    // The gaps name rows: with no row left ("Usuń wszystkie pozycje wyciągów") they name none.
    connect(&m_rows, &StatementTable::rowCountChanged, this, [this](int count) {
        // Only a count of zero clears the gaps; any other row count keeps them.
        if (count == 0)
            m_statementGaps.clear();
    });
}

void Workspace::takeLosses(const QList<Loss>& runLosses, const QList<DataParts>& partsOf, DataParts replaced,
                           const std::vector<Finding>& runGaps) {
    // Replacing the rows replaces the gaps, and any other run appends its gaps after the existing
    // ones.
    if (replaced.testFlag(DataPart::Rows))
        m_statementGaps = runGaps;
    else
        m_statementGaps.insert(m_statementGaps.end(), runGaps.begin(), runGaps.end());
    // A run without gaps leaves an earlier acceptance standing.
    if (!runGaps.empty())
        m_gapsAccepted = false;
    bool changed = false;
    // A part that the run replaced no longer holds what was lost before; a loss goes with the last
    // part it belonged to.
    for (qsizetype i = 0; i < m_losses.size();) {
        // Example: a loss of Header|Rows with Rows replaced keeps Header and stays; with
        // Header|Rows replaced it is removed. The index only advances when the entry stays, so a
        // removal skips nothing.
        const DataParts left = m_lossParts[i] & ~replaced;
        if (left == m_lossParts[i]) {
            ++i;
            continue;
        }
        changed = true;
        if (left) {
            m_lossParts[i] = left;
            ++i;
        } else {
            m_losses.removeAt(i);
            m_lossParts.removeAt(i);
        }
    }
    for (qsizetype i = 0; i < runLosses.size(); ++i) {
        // value(i) past the end of partsOf gives empty flags, and an empty entry is stored as
        // kAllDataParts.
        const DataParts parts = partsOf.value(i);
        m_losses.append(runLosses[i]);
        m_lossParts.append(parts ? parts : kAllDataParts);
    }
    if (!runLosses.isEmpty()) {
        m_lossesAccepted = false;
        changed = true;
    }
    // The signal fires only when a loss was dropped, narrowed or added; a change in gaps alone
    // emits nothing.
    if (changed)
        Q_EMIT lossesChanged();
}

void Workspace::takeLosses(const QList<Loss>& runLosses, DataParts lossesOf, DataParts replaced,
                           const std::vector<Finding>& runGaps) {
    // Builds one parts entry per loss, all equal to lossesOf.
    takeLosses(runLosses, QList<DataParts>(runLosses.size(), lossesOf), replaced, runGaps);
}

void Workspace::acceptLosses() {
    m_lossesAccepted = true;
}

// Keeps the first-seen order and skips names already present, compared as exact strings.
void Workspace::addFilesRead(const QStringList& files) {
    for (const QString& file : files)
        if (!m_filesRead.contains(file))
            m_filesRead.append(file);
}

// When the workspace is already busy, the scope does nothing, so only the outermost scope clears
// the flag and signals on destruction.
Workspace::BusyScope::BusyScope(Workspace& workspace) : m_workspace(workspace), m_started(!workspace.m_busy) {
    if (!m_started)
        return;
    m_workspace.m_busy = true;
    Q_EMIT m_workspace.busyChanged(true);
}

Workspace::BusyScope::~BusyScope() {
    if (!m_started)
        return;
    m_workspace.m_busy = false;
    Q_EMIT m_workspace.busyChanged(false);
}

// Same nesting rule as BusyScope, applied to the client application flag.
Workspace::ClientAppScope::ClientAppScope(Workspace& workspace)
    : m_workspace(workspace), m_started(!workspace.m_clientAppRunning) {
    if (!m_started)
        return;
    m_workspace.m_clientAppRunning = true;
    Q_EMIT m_workspace.clientAppRunningChanged(true);
}

Workspace::ClientAppScope::~ClientAppScope() {
    if (!m_started)
        return;
    m_workspace.m_clientAppRunning = false;
    Q_EMIT m_workspace.clientAppRunningChanged(false);
}

} // namespace jpkwb
