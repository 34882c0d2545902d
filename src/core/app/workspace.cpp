#include "app/workspace.h"

namespace jpkwb {

Workspace::Workspace(QObject* parent) : QObject(parent) {
    // The gaps name rows: with no row left ("Usuń wszystkie pozycje wyciągów") they name none.
    connect(&m_rows, &StatementTable::rowCountChanged, this, [this](int count) {
        if (count == 0)
            m_statementGaps.clear();
    });
}

void Workspace::takeLosses(const QList<Loss>& runLosses, bool rowsReplaced, const std::vector<Finding>& runGaps) {
    if (rowsReplaced)
        m_statementGaps = runGaps;
    else
        m_statementGaps.insert(m_statementGaps.end(), runGaps.begin(), runGaps.end());
    if (!runGaps.empty())
        m_gapsAccepted = false;
    if (rowsReplaced) {
        if (m_losses.isEmpty() && runLosses.isEmpty())
            return;
        m_losses = runLosses;
        m_lossesAccepted = false;
    } else {
        if (runLosses.isEmpty())
            return;
        m_losses += runLosses;
        m_lossesAccepted = false;
    }
    Q_EMIT lossesChanged();
}

void Workspace::acceptLosses() {
    m_lossesAccepted = true;
}

void Workspace::addFilesRead(const QStringList& files) {
    for (const QString& file : files)
        if (!m_filesRead.contains(file))
            m_filesRead.append(file);
}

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
