#include "import/import_run.h"

#include "app/workspace.h"
#include "common/error.h"
#include "common/number_text.h"
#include "common/ui.h"
#include "mapping/apply_table.h"
#include "statement/statement_table.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <new>

namespace jpkwb {

namespace {

const QString kImportError = QStringLiteral("Błąd imporu danych:");

QString MessageOf(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return error->message();
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("Za mało pamięci, by wczytać plik");
    return QString::fromLocal8Bit(e.what());
}

int GaugeValue(qsizetype value) {
    return static_cast<int>(std::clamp<qsizetype>(value, 0, INT_MAX));
}

// The statement rows stay quiet while a block is appended and are shown once when it is done,
// also when the block ends by an error.
class QuietRows {
public:
    explicit QuietRows(StatementTable& table) : m_table(table) { m_table.disableControls(); }
    ~QuietRows() { m_table.enableControls(); }
    QuietRows(const QuietRows&) = delete;
    QuietRows& operator=(const QuietRows&) = delete;

private:
    StatementTable& m_table;
};

} // namespace

QString OpenImportFileTitle(const QString& what) {
    return QStringLiteral("Wskaż plik z danymi do importu ") + what;
}

QString ImportFileFilter() {
    return QStringLiteral("Tekstowe pliki importu [TXT,CSV]|*.TXT;*.CSV|Wszystkie pliki [*.*]|*.*");
}

ImportRun::ImportRun(Workspace& workspace, Ui& ui) : m_ws(workspace), m_ui(ui), m_wasRunning(workspace.importRunning) {
    m_ws.importRunning = true;
}

ImportRun::~ImportRun() {
    m_ws.importRunning = m_wasRunning;
}

const ImportLines& ImportRun::lines() const {
    if (!m_lines)
        throw Error(QStringLiteral("Brak wczytanego pliku importu"));
    return *m_lines;
}

bool ImportRun::LoadImportFile(const QString& fileName) {
    m_lines.reset();
    try {
        m_lines.emplace(ReadImportFile(fileName, EncodingFromItemIndex(m_ws.settings().itemIndex(u"cb_PL_ItemIndex"))));
        return true;
    } catch (const std::exception& e) {
        m_lines.reset();
        m_ui.error(kImportError + MessageOf(e));
    }
    return false;
}

void ImportRun::ImportAll() {
    if (!m_lines)
        return;
    const ImportSettings& s = m_ws.settings();
    try {
        const ImportLines& impStrings = lines();
        // The discriminator is a plain substring of the first line; an empty one is never there.
        if (s.checked(u"chb_wyroznik_Checked")) {
            const QString wyroznik = s.text(u"edx_Wyroznik_Text");
            if (wyroznik.isEmpty() || !impStrings.view(0).contains(wyroznik))
                throw Error(FormatMessage(QStringLiteral("Plik nie zawiera ustalonego wyróżnika \"%s\""), {wyroznik}));
        }

        if (s.checked(u"rb_nag_WspolnyPlik_Checked")) {
            const QString start = s.text(u"edx_Nag_Start_Text");
            qsizetype found = -1;
            for (qsizetype i = 0; i < impStrings.count() && found < 0; ++i)
                if (impStrings.view(i) == start)
                    found = i;
            if (found >= 0)
                ImportHeader(found + 1); // the mapping reports its own errors
            else
                m_ui.inform(QStringLiteral("Brak bloku NAGŁÓWEK"));
        }

        const int before = m_ws.mt_WB_().rowCount();
        if (s.checked(u"rb_wb_WspolnyPlik_Checked")) {
            const QString start = s.text(u"edx_wb_start_Text");
            auto nextStart = [&](qsizetype from) -> qsizetype {
                for (qsizetype i = from; i < impStrings.count(); ++i)
                    if (impStrings.view(i) == start)
                        return i;
                return -1;
            };
            // A block also ends where the next one begins: a block without its end marker must not
            // swallow the blocks after it, which would make the work grow with the square of the
            // number of blocks.
            qsizetype block = nextStart(0);
            const bool found = block >= 0;
            while (block >= 0) {
                const qsizetype following = nextStart(block + 1);
                importStatementRows(block + 1, following);
                block = following;
            }
            if (!found)
                m_ui.inform(QStringLiteral("Brak bloku Wyciągi"));
            const int after = m_ws.mt_WB_().rowCount();
            const int added = (s.checked(u"chb_wb_append_Checked") || !found) ? after - before : after;
            m_ui.inform(FormatMessage(QStringLiteral("Wczytano %d pozycji Wyciągów"), {QString::number(added)}));
        }
    } catch (const std::exception& e) {
        m_ui.error(kImportError + MessageOf(e));
    }
    release();
}

bool ImportRun::ImportHeader(qsizetype start) {
    const ImportLines& impStrings = lines();
    const ImportSettings& s = m_ws.settings();
    if (s.checked(u"rb_nag_wiersz_Checked")) {
        const qsizetype index = start + (s.checked(u"chb_nag_OdDrugiegoWiersza_Checked") ? 1 : 0);
        return ApplyHeaderTable(m_ws, impStrings.at(index), m_ui);
    }
    // Column layout: line k of the block is field k; each line is followed by the separator.
    const QString end = s.text(u"edx_Nag_Koniec_Text");
    const QChar separator = m_ws.ImportSeparator();
    QString text;
    for (qsizetype i = start; i < impStrings.count() && impStrings.view(i) != end; ++i) {
        text += impStrings.view(i);
        text += separator;
    }
    return ApplyHeaderTable(m_ws, text, m_ui);
}

bool ImportRun::importStatementRows(qsizetype start, qsizetype stop) {
    const ImportLines& impStrings = lines();
    const ImportSettings& s = m_ws.settings();
    StatementTable& rows = m_ws.mt_WB_();
    bool result = true;
    {
        QuietRows quiet(rows);
        if (!s.checked(u"chb_wb_append_Checked"))
            rows.emptyTable();
        if (s.checked(u"rb_wb_wiersze_Checked")) {
            const qsizetype count = impStrings.count();
            const qsizetype last = (stop < 0 || stop > count) ? count : stop;
            const QString end = s.text(u"edx_wb_koniec_Text");
            m_ui.gaugeStart(GaugeValue(count), GaugeValue(start));
            const qsizetype first = start + (s.checked(u"chb_wb_OdDrugiegoWiersza_Checked") ? 1 : 0);
            try {
                for (qsizetype i = first; i < last; ++i) {
                    m_ui.gaugeMove(GaugeValue(i));
                    m_ui.processEvents();
                    const QStringView line = impStrings.view(i);
                    if (line == end)
                        break;
                    // After a line that was not imported the rest of the block is only passed over.
                    if (result)
                        result = ImportStatementLine(m_ws, line.toString(), m_ui);
                }
            } catch (...) {
                m_ui.gaugeStop();
                throw;
            }
            m_ui.gaugeStop();
        } else {
            // The column layout of statement rows is not offered; a stored setting may still ask for it.
            m_ui.warn(QStringLiteral("todo-sprzedaz kolumnowa"));
        }
    }
    m_ui.processEvents();
    if (!result)
        m_ui.error(QStringLiteral("Nie wszystką sprzedaż wczytano poprawnie"));
    return result;
}

void act_ImportujExecute(Workspace& workspace, Ui& ui, const QString& fileName) {
    if (workspace.importRunning)
        return; // one import at a time: the running one holds the lines and the rows
    ImportRun run(workspace, ui);
    if (run.LoadImportFile(fileName))
        run.ImportAll();
}

void Act_ImportNaglowekExecute(Workspace& workspace, Ui& ui, const QString& fileName) {
    if (workspace.importRunning)
        return; // one import at a time: the running one holds the lines and the rows
    ImportRun run(workspace, ui);
    if (!run.LoadImportFile(fileName))
        return;
    try {
        if (run.ImportHeader(0))
            ui.inform(QStringLiteral("Wczytano dane NAGŁÓWKA"));
        else
            ui.error(QStringLiteral("Nie udało sie pobrać danych nagłowka"));
    } catch (const std::exception& e) {
        ui.error(kImportError + MessageOf(e));
    }
    run.release();
}

void Act_ImportujWBExecute(Workspace& workspace, Ui& ui, const QString& fileName) {
    if (workspace.importRunning)
        return; // one import at a time: the running one holds the lines and the rows
    ImportRun run(workspace, ui);
    if (!run.LoadImportFile(fileName))
        return;
    try {
        if (run.ImportStatementRows(0)) {
            ui.bringToFront();
            ui.inform(QStringLiteral("Wczytano dane Wyciągów"));
        } else {
            ui.error(QStringLiteral("Nie udało sie pobrać poprawnie danych Wyciągów"));
        }
    } catch (const std::exception& e) {
        ui.error(kImportError + MessageOf(e));
    }
    run.release();
}

} // namespace jpkwb
