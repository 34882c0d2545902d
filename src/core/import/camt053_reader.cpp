// camt.053 statements read with libxml2's streaming reader. The path of the current element below
// Stmt is kept as one text ("Ntry/NtryDtls/TxDtls/RltdPties/Dbtr/Nm"), and one hash lookup per
// element tells what its text fills; so the work grows with the size of the file only.
#include "import/camt053_reader.h"

#include "common/error.h"
#include "common/notes.h"
#include "common/number_text.h"
#include "common/progress.h"
#include "xml/document_limits.h"
#include "xml/libxml_support.h"
#include "xml/markup_scanner.h"
#include "xml/xml_document.h"

#include <QHash>

#include <climits>
#include <memory>
#include <vector>

#include <libxml/entities.h>
#include <libxml/hash.h>
#include <libxml/xmlreader.h>

namespace jpkwb {

namespace {

// amountOf puts this one refusal after the quoted amount without a colon, and every other refusal
// after a colon; the comparison is by text, so it must equal what readCamtAmount returns for that
// case.
const QString kNotAnAmount = QStringLiteral("nie jest liczbą nieujemną"); // readCamtAmount's refusal of the form

// The root's namespace must start with this prefix and end in exactly two characters, compared
// bytewise between "02" and "08": ".001.08" is taken, ".001.10" is above "08", ".001.8" is too
// short.
const QByteArray kNamespacePrefix = QByteArrayLiteral("urn:iso:std:iso:20022:tech:xsd:camt.053.001.");

// No network and nothing that widens the parser: no entity substitution, no DTD loading, the
// entity-loop limits left on. BIG_LINES only keeps line numbers above 65535 true for messages.
constexpr int kReaderOptions = XML_PARSE_NONET | XML_PARSE_BIG_LINES;

// Kinds of element text that take() stores; several paths may share one target, such as a balance
// date given as Dt or DtTm.
enum class Target {
    StatementId,
    LegalNumber,
    ElectronicNumber,
    PeriodFrom,
    PeriodTo,
    AccountIban,
    AccountOther,
    AccountCurrency,
    BalanceType,
    BalanceAmount,
    BalanceDirection,
    BalanceDate,
    EntryAmount,
    EntryDirection,
    EntryReversal,
    EntryStatus,
    BookingDate,
    ValueDate,
    EntryReference,
    ServicerReference,
    EntryInfo,
    ProprietaryCode,
    DomainCode,
    FamilyCode,
    SubFamilyCode,
    DebtorName,
    CreditorName,
    DebtorAccount,
    CreditorAccount,
    Unstructured,
    EndToEndId,
    TransactionServicerReference,
    TransactionInfo,
    TransactionAmount,
    TransactionAmountDetail,
    TransactionDirection,
};

// What the text of an element fills, by its path below Stmt.
const QHash<QByteArray, Target>& targetsByPath() {
    // Built once on first use and shared by every reader. The keys are paths as m_path holds them,
    // without a leading "Stmt/". An element of another namespace contributes "?", so no path
    // through it can match.
    static const QHash<QByteArray, Target> targets = [] {
        QHash<QByteArray, Target> t;
        t.insert("Id", Target::StatementId);
        t.insert("LglSeqNb", Target::LegalNumber);
        t.insert("ElctrncSeqNb", Target::ElectronicNumber);
        t.insert("FrToDt/FrDtTm", Target::PeriodFrom);
        t.insert("FrToDt/ToDtTm", Target::PeriodTo);
        t.insert("Acct/Id/IBAN", Target::AccountIban);
        t.insert("Acct/Id/Othr/Id", Target::AccountOther);
        t.insert("Acct/Ccy", Target::AccountCurrency);
        t.insert("Bal/Tp/CdOrPrtry/Cd", Target::BalanceType);
        t.insert("Bal/Amt", Target::BalanceAmount);
        t.insert("Bal/CdtDbtInd", Target::BalanceDirection);
        t.insert("Bal/Dt/Dt", Target::BalanceDate);
        t.insert("Bal/Dt/DtTm", Target::BalanceDate);
        t.insert("Ntry/Amt", Target::EntryAmount);
        t.insert("Ntry/CdtDbtInd", Target::EntryDirection);
        t.insert("Ntry/RvslInd", Target::EntryReversal);
        t.insert("Ntry/Sts", Target::EntryStatus);
        t.insert("Ntry/Sts/Cd", Target::EntryStatus);
        t.insert("Ntry/BookgDt/Dt", Target::BookingDate);
        t.insert("Ntry/BookgDt/DtTm", Target::BookingDate);
        t.insert("Ntry/ValDt/Dt", Target::ValueDate);
        t.insert("Ntry/ValDt/DtTm", Target::ValueDate);
        t.insert("Ntry/NtryRef", Target::EntryReference);
        t.insert("Ntry/AcctSvcrRef", Target::ServicerReference);
        t.insert("Ntry/AddtlNtryInf", Target::EntryInfo);
        t.insert("Ntry/BkTxCd/Prtry/Cd", Target::ProprietaryCode);
        t.insert("Ntry/BkTxCd/Domn/Cd", Target::DomainCode);
        t.insert("Ntry/BkTxCd/Domn/Fmly/Cd", Target::FamilyCode);
        t.insert("Ntry/BkTxCd/Domn/Fmly/SubFmlyCd", Target::SubFamilyCode);
        const QByteArray tx = "Ntry/NtryDtls/TxDtls/";
        t.insert(tx + "RltdPties/Dbtr/Nm", Target::DebtorName);
        t.insert(tx + "RltdPties/Dbtr/Pty/Nm", Target::DebtorName); // .001.08
        t.insert(tx + "RltdPties/Cdtr/Nm", Target::CreditorName);
        t.insert(tx + "RltdPties/Cdtr/Pty/Nm", Target::CreditorName);
        t.insert(tx + "RltdPties/DbtrAcct/Id/IBAN", Target::DebtorAccount);
        t.insert(tx + "RltdPties/DbtrAcct/Id/Othr/Id", Target::DebtorAccount);
        t.insert(tx + "RltdPties/CdtrAcct/Id/IBAN", Target::CreditorAccount);
        t.insert(tx + "RltdPties/CdtrAcct/Id/Othr/Id", Target::CreditorAccount);
        t.insert(tx + "RmtInf/Ustrd", Target::Unstructured);
        t.insert(tx + "Refs/EndToEndId", Target::EndToEndId);
        t.insert(tx + "Refs/AcctSvcrRef", Target::TransactionServicerReference);
        t.insert(tx + "AddtlTxInf", Target::TransactionInfo);
        t.insert(tx + "Amt", Target::TransactionAmount);
        t.insert(tx + "AmtDtls/TxAmt/Amt", Target::TransactionAmountDetail);
        t.insert(tx + "CdtDbtInd", Target::TransactionDirection);
        return t;
    }();
    return targets;
}

// The first error libxml2 reports while reading, in the user's words with its line.
struct ReadErrors {
    // Only the first error of level error or above is kept; warnings and later errors are dropped,
    // so the message names the first thing that went wrong.
    bool have = false;
    QString text;

    // Installed both as the global structured handler (ErrorRouting) and on the reader itself,
    // with the same context, so either route lands here.
    static void collect(void* self, xmlErrorPtr error) {
        auto* errors = static_cast<ReadErrors*>(self);
        if (!error || error->level < XML_ERR_ERROR || errors->have)
            return;
        errors->have = true;
        detail::LibraryError read;
        read.domain = error->domain;
        read.code = error->code;
        read.level = error->level;
        read.message = QString::fromUtf8(error->message ? error->message : "").trimmed();
        const QString reason = detail::Describe(read); // the line goes before it
        errors->text =
            error->line > 0 ? QStringLiteral("wiersz %1: %2").arg(QString::number(error->line), reason) : reason;
    }
};

// Swallows libxml2's printf-style generic messages so that nothing reaches the standard error.
void ignoreGenericError(void*, const char*, ...) {}

// For the time of one read, libxml2's errors that come without the reader (the encoding layer's)
// go to the collector too, and nothing is printed to the standard error.
class ErrorRouting {
public:
    // The current global handlers are saved before they are replaced, so the destructor restores
    // them on every exit from read(), thrown errors included.
    explicit ErrorRouting(ReadErrors& errors)
        : m_structured(xmlStructuredError), m_structuredContext(xmlStructuredErrorContext), m_generic(xmlGenericError),
          m_genericContext(xmlGenericErrorContext) {
        xmlSetStructuredErrorFunc(&errors, &ReadErrors::collect);
        xmlSetGenericErrorFunc(nullptr, &ignoreGenericError);
    }
    ~ErrorRouting() {
        xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
        xmlSetGenericErrorFunc(m_genericContext, m_generic);
    }
    ErrorRouting(const ErrorRouting&) = delete;
    ErrorRouting& operator=(const ErrorRouting&) = delete;

private:
    xmlStructuredErrorFunc m_structured;
    void* m_structuredContext;
    xmlGenericErrorFunc m_generic;
    void* m_genericContext;
};

// Lets unique_ptr free the reader on every path out of read(), including the throws after it is
// created.
struct ReaderDeleter {
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

// A Bal element as read, before finishBalance checks it and turns its direction into a sign; line
// is where Bal starts, for messages.
struct Balance {
    QString type;
    std::optional<Money> amount;
    QString direction;
    DateValue date = kNoDate;
    qsizetype line = 0;
};

// One transaction (TxDtls) of an entry.
struct Transaction {
    // TxDtls/Amt and TxDtls/AmtDtls/TxAmt/Amt, when given in the account's currency.
    std::optional<Money> amount, detailAmount;
    QString direction; // its own CdtDbtInd, empty when it has none
    QString servicerReference, endToEnd, info;
    QString debtorName, creditorName, debtorAccount, creditorAccount;
    QStringList unstructured;
};

// An Ntry element as read; finishEntry turns it into one operation, or splitBatch into one per
// transaction.
struct Entry {
    std::optional<Money> amount;
    QString foreignCurrency; // of its amount, when it is not the account's
    QString direction;
    bool reversal = false;
    QString status;
    DateValue booking = kNoDate;
    DateValue value = kNoDate;
    QString entryReference, servicerReference;
    QString entryInfo;
    QString proprietaryCode, domain, family, subFamily;
    std::vector<Transaction> transactions;
    qsizetype line = 0;
};

// Each instance reads once. read() walks the document node by node and routes each start, end and
// text node into the per-statement state held in the members below.
class CamtReader {
public:
    CamtReader(const QByteArray& bytes, const QString& fileName, NoteSink& notes, ProgressSink& progress)
        : m_bytes(bytes), m_fileName(fileName), m_notes(notes), m_progress(progress) {}

    QList<BankStatement> read() {
        xml::InstallSafeEntityLoader();
        // An empty or all-blank file gets its own message before libxml2 sees it.
        if (m_bytes.trimmed().isEmpty())
            throw Error(QStringLiteral("Plik camt.053 jest pusty"));
        // xmlReaderForMemory takes an int size, so a larger buffer could not be passed whole.
        if (m_bytes.size() > INT_MAX)
            throw Error(QStringLiteral("Plik camt.053 jest zbyt duży (ponad 2 GB)"));
        // A tag of thousands of attributes would cost the parser the square of their number.
        xml::MarkupScanner scanner;
        if (!scanner.feed(m_bytes.constData(), m_bytes.size()))
            throw Error(QStringLiteral("Plik camt.053 nie jest poprawnym dokumentem XML: %1").arg(scanner.failure()));
        // The reader decodes the first bytes as it is created: errors are collected from then on.
        ErrorRouting routing(m_errors);
        std::unique_ptr<xmlTextReader, ReaderDeleter> reader(xmlReaderForMemory(
            m_bytes.constData(), static_cast<int>(m_bytes.size()), nullptr, nullptr, kReaderOptions));
        // A null reader means either an error the collector already holds or, with none held, a
        // failed allocation.
        if (!reader)
            throw Error(m_errors.have
                            ? QStringLiteral("Plik camt.053 nie jest poprawnym dokumentem XML: %1").arg(m_errors.text)
                            : QStringLiteral("Nie można odczytać pliku camt.053: brak pamięci"));
        m_reader = reader.get();
        // The same collector goes on the reader too, so that its errors are gathered alongside
        // those of the global route.
        xmlTextReaderSetStructuredErrorHandler(m_reader, &ReadErrors::collect, &m_errors);
        ProgressMeter meter(m_progress, m_bytes.size());
        int status = 0;
        // Where the reader stands is asked only now and then: for a file in another encoding than
        // UTF-8 the answer costs a conversion.
        for (qint64 nodes = 1; (status = xmlTextReaderRead(m_reader)) == 1; ++nodes) {
            node();
            if (nodes % 256 == 0)
                meter.advance(xmlTextReaderByteConsumed(m_reader));
        }
        // A collected error fails the read even when the reader ended with 0, so a recoverable
        // error is not passed over.
        if (status < 0 || m_errors.have)
            throw Error(QStringLiteral("Plik camt.053 nie jest poprawnym dokumentem XML: %1")
                            .arg(m_errors.have ? m_errors.text : QStringLiteral("błąd odczytu")));
        if (!m_sawRoot)
            throw Error(QStringLiteral("Plik camt.053 jest pusty: nie ma w nim elementu Document"));
        if (m_statements.isEmpty())
            throw Error(QStringLiteral("Plik camt.053 nie zawiera żadnego wyciągu (elementu Stmt)"));
        meter.finish();
        // The statements are moved out, which leaves this reader empty.
        return std::move(m_statements);
    }

private:
    // The statement's currency: the account's, else that of the statement's first amount.
    const QString& statementCurrency() const {
        // For example, with no Acct/Ccy and a first Bal/Amt of Ccy="PLN", the statement's currency
        // is PLN until finishStatement fixes it.
        return m_statement.currency.isEmpty() ? m_amountCurrency : m_statement.currency;
    }

    // Returns false when either currency is unknown. An amount without Ccy, or one read before any
    // currency is known, therefore counts as the account's.
    bool isForeign(const QString& currency) const {
        return !currency.isEmpty() && !statementCurrency().isEmpty() && currency != statementCurrency();
    }

    // The last transaction of the entry; a transaction's part stands only within TxDtls, which opens one.
    Transaction& transaction() { return m_entry.transactions.back(); }

    // Where a finding stands: the file (when known) and the line.
    QString place(qsizetype line) const {
        return m_fileName.isEmpty() ? QStringLiteral("wiersz %1").arg(line)
                                    : QStringLiteral("%1, wiersz %2").arg(m_fileName, QString::number(line));
    }

    // Without a line, the start of the most recently opened element is named. finishBalance and
    // finishEntry pass their container's own start, since inner elements have opened after it.
    [[noreturn]] void fail(const QString& text, qsizetype line = 0) const {
        if (line <= 0)
            line = m_elementLine;
        throw Error(QStringLiteral("Błąd w pliku camt.053, wiersz %1: %2").arg(QString::number(line), text));
    }

    void node() {
        switch (xmlTextReaderNodeType(m_reader)) {
        case XML_READER_TYPE_ELEMENT: {
            // The flag is read before startElement. An empty element such as <Sts/> gives no end
            // node, so endElement is run at once to keep the depth and the path balanced.
            const bool empty = xmlTextReaderIsEmptyElement(m_reader) == 1;
            startElement();
            if (empty)
                endElement();
            break;
        }
        case XML_READER_TYPE_END_ELEMENT:
            endElement();
            break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            // Text at depth 3 or less (around Document, BkToCstmrStmt and Stmt) is not gathered.
            // Deeper text accumulates, so text split over several nodes, such as text followed by
            // CDATA, is joined.
            if (m_depth > 3)
                m_text += QString::fromUtf8(reinterpret_cast<const char*>(xmlTextReaderConstValue(m_reader)));
            break;
        case XML_READER_TYPE_DOCUMENT_TYPE:
            // Any DOCTYPE ends the read; the refusal names an external entity when one is
            // declared.
            throw Error(doctypeRefusal());
        case XML_READER_TYPE_ENTITY_REFERENCE:
            // Without entity substitution, a reference to a declared entity appears as a node of
            // its own and is refused here; fail does not return.
            fail(QStringLiteral("wyciąg nie może zawierać odwołań do encji"));
        default:
            break;
        }
    }

    // A bank statement has no document type declaration. One that declares an external entity
    // names it, so that the user knows what the file would have brought in.
    QString doctypeRefusal() const {
        // The reader's current node is the declaration itself (asking for the document instead
        // would leave it to be freed here).
        const xmlNodePtr node = xmlTextReaderCurrentNode(m_reader);
        // For any other node type dtd stays null, and only the generic DOCTYPE refusal can be
        // given.
        const auto dtd = node && node->type == XML_DTD_NODE ? reinterpret_cast<xmlDtdPtr>(node) : nullptr;
        QString external;
        // Stops once one external entity has been found; general entities are scanned before
        // parameter ones, so a general one is named first.
        const auto scan = [&](void* table, bool parameter) {
            if (!table || !external.isEmpty())
                return;
            struct Found {
                QString* text;
                bool parameter;
            } found{&external, parameter};
            // xmlHashScan takes a plain function pointer, so a capture-less lambda is used and its
            // state goes through the data pointer.
            xmlHashScan(
                static_cast<xmlHashTablePtr>(table),
                [](void* payload, void* data, const xmlChar*) {
                    auto* entity = static_cast<xmlEntityPtr>(payload);
                    auto* into = static_cast<Found*>(data);
                    // Internal and predefined entities hold only text; every other entity type
                    // points outside the file, and the first one found is named.
                    if (into->text->isEmpty() && entity->etype != XML_INTERNAL_GENERAL_ENTITY &&
                        entity->etype != XML_INTERNAL_PARAMETER_ENTITY &&
                        entity->etype != XML_INTERNAL_PREDEFINED_ENTITY)
                        *into->text = xml::externalEntityRefusal(entity->name, entity->ExternalID, entity->SystemID,
                                                                 into->parameter);
                },
                &found);
        };
        if (dtd) {
            scan(dtd->entities, false);
            scan(dtd->pentities, true);
        }
        if (!external.isEmpty())
            return QStringLiteral("Plik camt.053 nie może zostać wczytany: %1").arg(external);
        return QStringLiteral("Plik camt.053 nie może zawierać deklaracji DOCTYPE");
    }

    // A null name never matches.
    static bool nameIs(const xmlChar* name, const char* expected) {
        return name && qstrcmp(reinterpret_cast<const char*>(name), expected) == 0;
    }

    void startElement() {
        const xmlChar* local = xmlTextReaderConstLocalName(m_reader);
        ++m_depth;
        // Kept for fail() and for the Bal and Ntry records.
        m_elementLine = xmlGetLineNo(xmlTextReaderCurrentNode(m_reader));
        // Text is cleared at each start, so a parent's text before a child is dropped; the leaf
        // elements that targets read keep their whole text.
        m_text.clear();
        if (m_depth == 1) {
            m_sawRoot = true;
            const char* uri = reinterpret_cast<const char*>(xmlTextReaderConstNamespaceUri(m_reader));
            const QByteArray ns(uri ? uri : "");
            const QByteArray version = ns.mid(kNamespacePrefix.size());
            const bool known =
                ns.startsWith(kNamespacePrefix) && version.size() == 2 && version >= "02" && version <= "08";
            // Both the local name and the namespace must fit; any root element other than
            // Document, or an unknown version, stops the read at once.
            if (!nameIs(local, "Document") || !known)
                fail(QStringLiteral("to nie jest wyciąg camt.053 w obsługiwanej wersji (.001.02 do .001.08): element "
                                    "główny %1 w przestrzeni nazw „%2”")
                         .arg(QString::fromUtf8(reinterpret_cast<const char*>(local)), QString::fromUtf8(ns)));
            // Kept so that each element inside a statement can be compared against it.
            m_namespace = ns;
            return;
        }
        if (m_depth == 2) {
            if (!nameIs(local, "BkToCstmrStmt"))
                fail(QStringLiteral("w elemencie Document oczekiwano BkToCstmrStmt, a jest %1")
                         .arg(QString::fromUtf8(reinterpret_cast<const char*>(local))));
            return;
        }
        if (m_depth == 3) {
            // Other children of BkToCstmrStmt, such as the group header, turn statement mode off,
            // so nothing inside them is read.
            m_inStatement = nameIs(local, "Stmt");
            if (m_inStatement) {
                m_statement = BankStatement();
                m_opening.reset();
                // All three balances and the first amount's currency are reset for each Stmt, so
                // one statement's balances never carry over to the next.
                m_previousClosing.reset();
                m_closing.reset();
                m_amountCurrency.clear();
            }
            // Each child of BkToCstmrStmt starts with an empty path.
            m_pathLengths.clear();
            m_path.clear();
            return;
        }
        if (!m_inStatement)
            return;
        // Only elements of the statement's namespace are the statement's; others (supplementary
        // data) keep their place in the path but never match.
        const char* uri = reinterpret_cast<const char*>(xmlTextReaderConstNamespaceUri(m_reader));
        const bool own = uri && m_namespace == uri;
        // The length before this element is pushed, so endElement can cut the path back to exactly
        // the parent's path.
        m_pathLengths.push_back(m_path.size());
        // Children of Stmt start the path without a slash: "Bal", then "Bal/Amt".
        if (m_depth > 4)
            m_path += '/';
        m_path += own ? reinterpret_cast<const char*>(local) : "?";
        // Each amount names its currency, whose decimals it may not exceed; the first one stands in
        // for the account's currency when that is not given.
        const bool ownAmount = m_path == "Bal/Amt" || m_path == "Ntry/Amt";
        // Ccy is an attribute, available only at the start tag. It is saved here and used by
        // amountOf when the element's text is taken at its end.
        if (ownAmount || m_path == "Ntry/NtryDtls/TxDtls/Amt" || m_path == "Ntry/NtryDtls/TxDtls/AmtDtls/TxAmt/Amt") {
            m_currency.clear();
            if (xmlChar* currency = xmlTextReaderGetAttribute(m_reader, BAD_CAST "Ccy")) {
                m_currency = QString::fromUtf8(reinterpret_cast<const char*>(currency)).trimmed();
                xmlFree(currency);
            }
            // Only balance and entry amounts can supply the statement's currency; a transaction
            // amount may be in the currency the payer ordered.
            if (ownAmount && m_amountCurrency.isEmpty())
                m_amountCurrency = m_currency;
        }
        // Each TxDtls opens a new Transaction, so that transaction() always has one to fill for
        // the paths below TxDtls.
        if (m_path == "Ntry/NtryDtls/TxDtls")
            m_entry.transactions.emplace_back();
        // Bal and Ntry reset their records as they open, so nothing of a previous balance or entry
        // leaks into them.
        if (m_depth == 4) {
            if (m_path == "Bal") {
                m_balance = Balance();
                m_balance.line = m_elementLine;
            } else if (m_path == "Ntry") {
                m_entry = Entry();
                m_entry.line = m_elementLine;
            }
        }
    }

    void endElement() {
        // The post-decrement leaves depth as the level of the element now closing.
        const int depth = m_depth--;
        // Closing Stmt completes the statement; closing any other child of BkToCstmrStmt leaves
        // nothing to finish.
        if (depth == 3 && m_inStatement) {
            finishStatement();
            m_inStatement = false;
            return;
        }
        if (depth < 4 || !m_inStatement)
            return;
        // Bal and Ntry are containers, so they are finished here rather than looked up among the
        // targets.
        if (depth == 4 && m_path == "Bal")
            finishBalance();
        else if (depth == 4 && m_path == "Ntry")
            finishEntry();
        else if (const auto it = targetsByPath().constFind(m_path); it != targetsByPath().constEnd())
            take(*it, m_text.trimmed());
        // The path is cut back to the parent, whose own text starts afresh.
        m_path.truncate(m_pathLengths.back());
        m_pathLengths.pop_back();
        m_text.clear();
    }

    Money amountOf(const QString& text) const {
        // The amount's own Ccy sets the allowed decimals; without one, the account's currency is
        // used, and with neither readCamtAmount gets an empty currency.
        const QString currency = !m_currency.isEmpty() ? m_currency : m_statement.currency;
        const BankAmount amount = readCamtAmount(text, currency);
        if (!amount.value)
            fail(amount.refusal == kNotAnAmount ? QStringLiteral("kwota %1 %2").arg(quoted(text), amount.refusal)
                                                : QStringLiteral("kwota %1: %2").arg(quoted(text), amount.refusal));
        return *amount.value;
    }

    DateValue dateOf(const QString& text) const {
        DateValue date = kNoDate;
        // Only the first ten characters are read, so a DtTm value gives its date and its time and
        // zone are dropped.
        if (!TextToDateValue(text.left(10), date))
            fail(QStringLiteral("%1 nie jest datą RRRR-MM-DD").arg(quoted(text)));
        return date;
    }

    static QString quoted(const QString& text) {
        // Texts over 40 characters are cut to 40 and end in an ellipsis, so a long value does not
        // flood the message.
        return QStringLiteral("„%1”").arg(text.size() > 40 ? text.left(40) + QChar(0x2026) : text);
    }

    void take(Target target, const QString& text) {
        switch (target) {
        case Target::StatementId:
            m_statement.reference = text;
            break;
        case Target::LegalNumber:
            m_legalNumber = text;
            break;
        case Target::ElectronicNumber:
            m_electronicNumber = text;
            break;
        case Target::PeriodFrom:
            m_statement.fromDate = dateOf(text);
            break;
        case Target::PeriodTo:
            m_statement.toDate = dateOf(text);
            break;
        case Target::AccountIban:
            m_statement.account = text;
            m_statement.iban = ibanFromAccount(text);
            break;
        case Target::AccountOther:
            // Othr/Id is used only when no account has been taken yet; an IBAN read after it still
            // replaces it.
            if (m_statement.account.isEmpty()) {
                m_statement.account = text;
                m_statement.iban = ibanFromAccount(text);
            }
            break;
        case Target::AccountCurrency:
            m_statement.currency = text;
            break;
        case Target::BalanceType:
            m_balance.type = text;
            break;
        case Target::BalanceAmount:
            m_balance.amount = amountOf(text);
            break;
        case Target::BalanceDirection:
            m_balance.direction = text;
            break;
        case Target::BalanceDate:
            m_balance.date = dateOf(text);
            break;
        // The refusal waits for finishEntry, which checks the status first, so a pending or
        // information-only entry in a foreign currency is skipped rather than refused.
        case Target::EntryAmount:
            // An amount in another currency than the account's is not read: the entry is refused.
            if (isForeign(m_currency))
                m_entry.foreignCurrency = m_currency;
            else
                m_entry.amount = amountOf(text);
            break;
        case Target::EntryDirection:
            m_entry.direction = text;
            break;
        case Target::EntryReversal:
            // Any other text, such as "false" or "0", leaves the entry unreversed.
            m_entry.reversal = text == u"true" || text == u"1";
            break;
        case Target::EntryStatus: // Sts holds the code itself up to .001.06, Sts/Cd after
            // Sts holds the code in older versions and Sts/Cd in newer ones. In the newer layout
            // the outer Sts closes after Cd with only whitespace, which trims to empty and must
            // not wipe the code already read.
            if (!text.isEmpty())
                m_entry.status = text;
            break;
        case Target::BookingDate:
            m_entry.booking = dateOf(text);
            break;
        case Target::ValueDate:
            m_entry.value = dateOf(text);
            break;
        case Target::EntryReference:
            m_entry.entryReference = text;
            break;
        case Target::ServicerReference:
            m_entry.servicerReference = text;
            break;
        case Target::EntryInfo:
            m_entry.entryInfo = text;
            break;
        case Target::ProprietaryCode:
            m_entry.proprietaryCode = text;
            break;
        case Target::DomainCode:
            m_entry.domain = text;
            break;
        case Target::FamilyCode:
            m_entry.family = text;
            break;
        case Target::SubFamilyCode:
            m_entry.subFamily = text;
            break;
        // The parts of a transaction (TxDtls) go to the entry's last one.
        case Target::DebtorName:
            transaction().debtorName = text;
            break;
        case Target::CreditorName:
            transaction().creditorName = text;
            break;
        case Target::DebtorAccount:
            // Only the first account on each side is kept, whether it came from IBAN or from
            // Othr/Id.
            if (transaction().debtorAccount.isEmpty())
                transaction().debtorAccount = text;
            break;
        case Target::CreditorAccount:
            if (transaction().creditorAccount.isEmpty())
                transaction().creditorAccount = text;
            break;
        case Target::Unstructured:
            if (!text.isEmpty())
                transaction().unstructured << text;
            break;
        case Target::EndToEndId:
            // "NOTPROVIDED" is dropped so that the entry reference can be used in its place.
            if (text != u"NOTPROVIDED")
                transaction().endToEnd = text;
            break;
        case Target::TransactionServicerReference:
            transaction().servicerReference = text;
            break;
        case Target::TransactionInfo:
            transaction().info = text;
            break;
        // A transaction's amount in another currency (what the payer ordered) is no part of the account's.
        case Target::TransactionAmount:
            // A foreign transaction amount stays unset, so splitBatch can use only a detail amount
            // in the account's currency; with neither, it keeps the entry whole.
            if (!isForeign(m_currency))
                transaction().amount = amountOf(text);
            break;
        case Target::TransactionAmountDetail:
            if (!isForeign(m_currency))
                transaction().detailAmount = amountOf(text);
            break;
        case Target::TransactionDirection:
            transaction().direction = text;
            break;
        }
    }

    void finishBalance() {
        if (!m_balance.amount)
            fail(QStringLiteral("saldo %1 bez kwoty (Amt)").arg(m_balance.type), m_balance.line);
        // Anything but CRDT or DBIT stops the read. A DBIT balance is stored negative: 100.00 DBIT
        // becomes -100.00.
        if (m_balance.direction != u"CRDT" && m_balance.direction != u"DBIT")
            fail(QStringLiteral("saldo %1 bez znaku CRDT lub DBIT (CdtDbtInd)").arg(m_balance.type), m_balance.line);
        const BankBalance balance{m_balance.date,
                                  m_balance.direction == u"DBIT" ? -*m_balance.amount : *m_balance.amount};
        // A later balance of the same type replaces an earlier one; every other type, once
        // checked, is dropped.
        if (m_balance.type == u"OPBD")
            m_opening = balance;
        else if (m_balance.type == u"PRCD")
            m_previousClosing = balance;
        else if (m_balance.type == u"CLBD")
            m_closing = balance;
    }

    void finishEntry() {
        // Pending and information-only entries have not moved the balance.
        if (m_entry.status == u"PDNG" || m_entry.status == u"INFO")
            return;
        // This check comes after the status test. The message names the file through place(),
        // where fail() gives only the line.
        if (!m_entry.foreignCurrency.isEmpty())
            throw Error(QStringLiteral("Błąd w pliku camt.053 %1: operacja w walucie %2 na rachunku w walucie %3 — jej "
                                       "kwota nie jest kwotą rachunku i saldo wyciągu nie byłoby prawdziwe")
                            .arg(place(m_entry.line), m_entry.foreignCurrency, statementCurrency()));
        if (!m_entry.amount)
            fail(QStringLiteral("operacja bez kwoty (Amt)"), m_entry.line);
        if (m_entry.direction != u"CRDT" && m_entry.direction != u"DBIT")
            fail(QStringLiteral("operacja bez znaku CRDT lub DBIT (CdtDbtInd)"), m_entry.line);
        if (m_entry.booking == kNoDate && m_entry.value == kNoDate)
            fail(QStringLiteral("operacja bez daty księgowania (BookgDt) i daty waluty (ValDt)"), m_entry.line);
        BankOperation op;
        const bool credit = m_entry.direction == u"CRDT";
        // The sign comes from CdtDbtInd alone: Amt 50.00 with DBIT gives -50.00. RvslInd only sets
        // the flag.
        op.amount = credit ? *m_entry.amount : -*m_entry.amount;
        op.reversal = m_entry.reversal;
        // Each date fills in for the other, so both are set once either is.
        op.bookingDate = m_entry.booking != kNoDate ? m_entry.booking : m_entry.value;
        op.valueDate = m_entry.value != kNoDate ? m_entry.value : m_entry.booking;
        if (!m_entry.domain.isEmpty())
            op.typeCode = QStringList{m_entry.domain, m_entry.family, m_entry.subFamily}.join(u'/');
        else
            op.typeCode = m_entry.proprietaryCode;
        // The proprietary code is kept as the operation code in either case.
        op.operationCode = m_entry.proprietaryCode;
        // The operation built so far serves as the template for each transaction's operation.
        if (splitBatch(op))
            return;

        // One operation for the entry. The other party (of the reversed operation, for a reversal):
        // the debtor of a credit, the creditor of a debit; the names of several transactions joined.
        const bool fromDebtor = credit != m_entry.reversal;
        QStringList names;
        QString endToEnd, transactionServicerReference, transactionInfo;
        QStringList unstructured;
        for (const Transaction& tx : m_entry.transactions) {
            const QString& name = counterpartyName(tx, fromDebtor);
            // Names repeated across transactions appear once, in the order they were first met.
            if (!name.isEmpty() && !names.contains(name))
                names << name;
            // The first transaction that yields any account supplies it; the names of all of them
            // are joined.
            if (op.counterpartyAccount.isEmpty())
                op.counterpartyAccount = counterpartyAccount(tx, fromDebtor);
            unstructured << tx.unstructured;
            if (endToEnd.isEmpty())
                endToEnd = tx.endToEnd;
            if (transactionServicerReference.isEmpty())
                transactionServicerReference = tx.servicerReference;
            if (transactionInfo.isEmpty())
                transactionInfo = tx.info;
        }
        op.counterpartyName = names.join(QStringLiteral(", "));
        // The description falls back in order: all unstructured lines of all transactions joined
        // by spaces, then the entry's additional info, then the first transaction's non-empty
        // additional info.
        if (!unstructured.isEmpty())
            op.description = unstructured.join(u' ');
        else if (!m_entry.entryInfo.isEmpty())
            op.description = m_entry.entryInfo;
        else
            op.description = transactionInfo;
        // The first transaction's end-to-end reference is preferred to NtryRef; for the bank
        // reference, the entry's own AcctSvcrRef comes first.
        op.reference = endToEnd.isEmpty() ? m_entry.entryReference : endToEnd;
        op.bankReference =
            m_entry.servicerReference.isEmpty() ? transactionServicerReference : m_entry.servicerReference;
        m_statement.operations.append(std::move(op));
    }

    static const QString& counterpartyName(const Transaction& tx, bool fromDebtor) {
        const QString& name = fromDebtor ? tx.debtorName : tx.creditorName;
        // When the chosen side has no name, the other side's name is used, so an operation still
        // gets the only name given.
        return name.isEmpty() ? (fromDebtor ? tx.creditorName : tx.debtorName) : name;
    }

    static const QString& counterpartyAccount(const Transaction& tx, bool fromDebtor) {
        const QString& account = fromDebtor ? tx.debtorAccount : tx.creditorAccount;
        return account.isEmpty() ? (fromDebtor ? tx.creditorAccount : tx.debtorAccount) : account;
    }

    // A batch entry whose every transaction states its amount: each transaction its own operation,
    // when together they make the entry's amount exactly. When they do not, that is told and the
    // entry stays one operation. Returns whether the operations were made.
    bool splitBatch(const BankOperation& entry) {
        const std::vector<Transaction>& transactions = m_entry.transactions;
        // An entry with fewer than two transactions is never split, and no warning is given.
        if (transactions.size() < 2)
            return false;
        QList<Money> amounts;
        Money sum;
        for (const Transaction& tx : transactions) {
            // TxDtls/Amt is preferred, and AmtDtls/TxAmt/Amt serves when it is missing. A
            // transaction with neither keeps the entry whole, with no warning.
            const std::optional<Money>& amount = tx.amount ? tx.amount : tx.detailAmount;
            if (!amount)
                return false;
            // A transaction without its own CdtDbtInd takes the entry's direction: with an entry
            // of -30.00, a transaction of 10.00 without an indicator gives -10.00.
            const bool credit = tx.direction == u"CRDT" || (tx.direction != u"DBIT" && !entry.amount.isNegative());
            amounts << (credit ? *amount : -*amount);
            sum += amounts.back();
        }
        // For example, an entry of 100.00 with transactions of 60.00 and 30.00 sums to 90.00: a
        // warning is given and the entry stays one operation.
        if (sum != entry.amount) {
            m_notes.warning(QStringLiteral("Plik camt.053 %1: kwoty %2 transakcji operacji (TxDtls) dają razem %3, a "
                                           "kwota operacji to %4 — operacja wczytana jako jedna pozycja")
                                .arg(place(m_entry.line), QString::number(transactions.size()), FormatAmount(sum),
                                     FormatAmount(entry.amount)));
            return false;
        }
        for (qsizetype k = 0; k < qsizetype(transactions.size()); ++k) {
            const Transaction& tx = transactions[k];
            // Each copy keeps the entry's dates, codes and reversal flag; only the amount,
            // parties, description and references are per transaction.
            BankOperation op = entry;
            op.amount = amounts[k];
            // This is finishEntry's rule applied to the transaction's own sign: a non-negative
            // amount that is not reversed takes the debtor's side.
            const bool fromDebtor = !op.amount.isNegative() != op.reversal;
            op.counterpartyName = counterpartyName(tx, fromDebtor);
            op.counterpartyAccount = counterpartyAccount(tx, fromDebtor);
            if (!tx.unstructured.isEmpty())
                op.description = tx.unstructured.join(u' ');
            else if (!m_entry.entryInfo.isEmpty())
                op.description = m_entry.entryInfo;
            else
                op.description = tx.info;
            op.reference = tx.endToEnd.isEmpty() ? m_entry.entryReference : tx.endToEnd;
            op.bankReference = tx.servicerReference.isEmpty() ? m_entry.servicerReference : tx.servicerReference;
            m_statement.operations.append(std::move(op));
        }
        return true;
    }

    void finishStatement() {
        // LglSeqNb wins over ElctrncSeqNb. Both are cleared here, since startElement does not
        // reset them for the next Stmt.
        m_statement.number = m_legalNumber.isEmpty() ? m_electronicNumber : m_legalNumber;
        m_legalNumber.clear();
        m_electronicNumber.clear();
        // The closing balance of the previous statement opens this one when no opening is given.
        m_statement.opening = m_opening ? m_opening : m_previousClosing;
        m_statement.closing = m_closing;
        // For example, with no Acct/Ccy and a first Bal/Amt of Ccy="EUR", the statement is in EUR.
        if (m_statement.currency.isEmpty())
            m_statement.currency = m_amountCurrency;
        // The period is taken from the balance dates only when FrToDt gave none.
        if (m_statement.fromDate == kNoDate && m_statement.opening)
            m_statement.fromDate = m_statement.opening->date;
        if (m_statement.toDate == kNoDate && m_statement.closing)
            m_statement.toDate = m_statement.closing->date;
        m_statements.append(std::move(m_statement));
        // Reset after the move so the next statement starts from an empty record.
        m_statement = BankStatement();
    }

    // A reference, so the caller's bytes must outlive read().
    const QByteArray& m_bytes;
    QString m_fileName;
    NoteSink& m_notes;
    ProgressSink& m_progress;
    xmlTextReaderPtr m_reader = nullptr;
    ReadErrors m_errors;
    QByteArray m_namespace;
    bool m_sawRoot = false;
    bool m_inStatement = false;
    int m_depth = 0;
    long m_elementLine = 0; // where the element last started begins
    QByteArray m_path;      // below Stmt
    // The length of m_path before each open element below Stmt, one entry per depth level.
    std::vector<qsizetype> m_pathLengths;
    QString m_text;

    BankStatement m_statement;
    // m_amountCurrency is the Ccy of the first balance or entry amount of the current statement.
    QString m_legalNumber, m_electronicNumber, m_amountCurrency;
    QString m_currency; // of the amount being read
    // The statement's OPBD, PRCD and CLBD balances; finishStatement uses PRCD as the opening
    // balance only when OPBD is absent.
    std::optional<BankBalance> m_opening, m_previousClosing, m_closing;
    Balance m_balance;
    Entry m_entry;
    QList<BankStatement> m_statements;
};

} // namespace

QList<BankStatement> readCamt053(const QByteArray& bytes, const QString& fileName, NoteSink& notes,
                                 ProgressSink& progress) {
    // Each call builds a fresh reader, since a CamtReader keeps its state across nodes and reads
    // only once.
    return CamtReader(bytes, fileName, notes, progress).read();
}

QList<BankStatement> readCamt053(const QByteArray& bytes, ProgressSink& progress) {
    NoNotes notes;
    // No file name is passed, so the messages built with place() give only the line.
    return readCamt053(bytes, QString(), notes, progress);
}

QList<BankStatement> readCamt053(const QByteArray& bytes) {
    NoProgress progress;
    return readCamt053(bytes, progress);
}

} // namespace jpkwb
