#pragma once
// The working data of the program: the header values, the settings, the three connection tables
// with their change flags and the statement rows. Each part tells by its signals what changed, so
// that the window binds its views both ways without keeping a copy; the command line and the
// tests drive the same object.
#include "app/held_accounts.h"
#include "app/settings.h"
#include "common/data_parts.h"
#include "common/notes.h"
#include "mapping/connection_tables.h"
#include "statement/statement_header.h"
#include "statement/statement_table.h"

#include <QObject>
#include <QStringList>

namespace jpkwb {

class Workspace : public QObject {
    Q_OBJECT
public:
    // Initial values everywhere; the tables in their default layouts, every change flag clear.
    explicit Workspace(QObject* parent = nullptr);
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    HeaderValues& header() { return m_header; }
    const HeaderValues& header() const { return m_header; }
    Settings& settings() { return m_settings; }
    const Settings& settings() const { return m_settings; }
    ConnectionTables& tables() { return m_tables; }
    const ConnectionTables& tables() const { return m_tables; }
    StatementTable& statementRows() { return m_rows; }
    const StatementTable& statementRows() const { return m_rows; }
    // The accounts of a bank import taken together, of which the header and rows show one.
    HeldAccounts& heldAccounts() { return m_heldAccounts; }
    const HeldAccounts& heldAccounts() const { return m_heldAccounts; }

    // True while long work of a user's action (an import, a load, a generation) runs. Another such
    // action does not start then; the window keeps every action that uses the rows, the header or
    // the files disabled.
    bool isBusy() const { return m_busy; }

    // Marks the workspace busy for its lifetime; `started()` is false when it already was.
    class BusyScope {
    public:
        explicit BusyScope(Workspace& workspace);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
        bool started() const { return m_started; }

    private:
        Workspace& m_workspace;
        bool m_started;
    };

    // True while "Importuj z aplikacji" runs, from its checks to the end of its import. It does
    // not start a second time then (the window disables its button); the window and its other
    // actions stay available while the client program runs, so this is not being busy.
    bool isClientAppRunning() const { return m_clientAppRunning; }

    // Marks the client application's import running for its lifetime; `started()` is false when
    // it already was.
    class ClientAppScope {
    public:
        explicit ClientAppScope(Workspace& workspace);
        ~ClientAppScope();
        ClientAppScope(const ClientAppScope&) = delete;
        ClientAppScope& operator=(const ClientAppScope&) = delete;
        bool started() const { return m_started; }

    private:
        Workspace& m_workspace;
        bool m_started;
    };

    // The losses behind the data: what the imports and loads that made the rows and the header did
    // not read as written, in the order told. Each belongs to the parts of the data it was read
    // into (lossParts, DataPart): a run replaces the losses of the parts it replaced and adds its
    // own, so that a loss of the header stays when only the rows are read again, and the other way
    // round. Editing rows or the header by hand changes nothing here.
    const QList<Loss>& losses() const { return m_losses; }
    // What each of losses() belongs to still, in the same order.
    const QList<DataParts>& lossParts() const { return m_lossParts; }
    // Takes over the losses of a run, each belonging to the parts of `partsOf` at its place (all
    // parts where none is given), after the losses of the parts that the run `replaced` have gone;
    // and the gaps between the bank statements it read (findings of the rule "ciaglosc-wyciagow",
    // at the rows where the later statements start), which replace those before them when the run
    // replaced the rows and are added to them otherwise.
    void takeLosses(const QList<Loss>& runLosses, const QList<DataParts>& partsOf, DataParts replaced,
                    const std::vector<Finding>& runGaps = {});
    // The same with every loss of the run belonging to `lossesOf`.
    void takeLosses(const QList<Loss>& runLosses, DataParts lossesOf, DataParts replaced,
                    const std::vector<Finding>& runGaps = {});
    // The gaps between the bank statements the rows were made of: the content checks of the data,
    // and of a file written from it, report them with their own findings. Erasing every row lets
    // them go.
    const std::vector<Finding>& statementGaps() const { return m_statementGaps; }
    // Whether the user agreed to write a JPK file from the data with the losses it has now ("Generuj
    // JPK" asks once); a new loss withdraws it.
    bool lossesAccepted() const { return m_lossesAccepted; }
    void acceptLosses();
    // Whether the user agreed to write a JPK file although the bank statements behind the data do
    // not cover its period without a gap (statementGaps); new gaps withdraw it.
    bool gapsAccepted() const { return m_gapsAccepted; }
    void acceptGaps() { m_gapsAccepted = true; }

    // The files that the data was read from (bank files, import files, JPK files): "Generuj JPK"
    // never writes over one of them.
    const QStringList& filesRead() const { return m_filesRead; }
    void addFilesRead(const QStringList& files);

Q_SIGNALS:
    void lossesChanged();
    void busyChanged(bool busy);
    void clientAppRunningChanged(bool running);

private:
    HeaderValues m_header;
    Settings m_settings;
    ConnectionTables m_tables;
    StatementTable m_rows;
    std::vector<Finding> m_statementGaps;
    HeldAccounts m_heldAccounts{m_header, m_rows, m_statementGaps};
    bool m_busy = false;
    bool m_clientAppRunning = false;
    QList<Loss> m_losses;
    QList<DataParts> m_lossParts; // of each of m_losses
    bool m_lossesAccepted = false;
    bool m_gapsAccepted = false;
    QStringList m_filesRead;
};

} // namespace jpkwb
