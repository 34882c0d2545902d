// camt.053 documents: one per version family, the declared encoding, malformed and hostile files.
#include "common/error.h"
#include "common/file_io.h"
#include "common/notes.h"
#include "common/progress.h"
#include "import/camt053_reader.h"
#include "test_paths.h"

#include "bank_statement_expect.h"
#include "entity_bomb.h"
#include "qt_printers.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

#include <random>

using namespace jpkwb;
using namespace jpktest;

namespace {

// Test-made camt.053 files, one per version family plus variants.
const QString kData = QStringLiteral(JPKWB_TEST_DATA "/import/");

// Returns the message of the Error that readCamt053 throws. When reading succeeds, it records a
// failure and returns an empty QString, so an isEmpty check on the result also catches a file that
// was wrongly accepted.
QString errorOf(const QByteArray& bytes) {
    try {
        const QList<BankStatement> statements = readCamt053(bytes);
        ADD_FAILURE() << "read " << statements.size() << " statements";
    } catch (const Error& e) {
        return e.message();
    }
    return QString();
}

// A statement of one entry; `entry` is the inside of Ntry.
QByteArray oneEntry(const QByteArray& entry, const QByteArray& version = "02") {
    return "<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001." + version +
           "\">\n<BkToCstmrStmt>\n<Stmt>\n<Acct><Id><IBAN>PL29114010810000267002001002</IBAN></Id></Acct>\n<Ntry>\n" +
           entry + "\n</Ntry>\n</Stmt>\n</BkToCstmrStmt>\n</Document>\n";
}

} // namespace

TEST(Camt053Reader, ReadsEachVersionFamily) {
    struct Case {
        const char* file;
        std::vector<ExpectedStatement> statements;
    };
    // Each file holds two statements that chain. v06 keeps the account as a 26-digit number while
    // the IBAN gains "PL", and its second statement books a return on a date later than its value
    // date. Returns are marked with reversal true.
    const Case cases[] = {
        {"camt053_v02.xml",
         {{"PL61109010140000071219812874",
           "PL61109010140000071219812874",
           "12",
           "PLN",
           1000.0,
           2849.5,
           {{"2024-03-01", "2024-02-29", 2000.0, false, "Hurtownia Żółw s.c.", "PL57102024720000640201234567",
             "FV/1/2024 zaliczka & reszta", "E2E-1", "B-0001", "PMNT/RCDT/ESCT", ""},
            {"2024-03-02", "2024-03-02", -150.5, false, "Biuro Rachunkowe Kowalska sp. z o.o.",
             "PL27114020040000300201355387", "Faktura FV/3/2024", "N-2", "B-0002", "", ""}}},
          {"PL61109010140000071219812874",
           "PL61109010140000071219812874",
           "13",
           "PLN",
           2849.5,
           3000.0,
           {{"2024-03-04", "2024-03-04", 150.5, true, "Biuro Rachunkowe Kowalska sp. z o.o.", "",
             "Zwrot: Faktura FV/3/2024", "", "B-0003", "", ""}}}}},
        {"camt053_v06.xml",
         {{"61109010140000071219812874",
           "PL61109010140000071219812874",
           "7",
           "EUR",
           -100.0,
           50.0,
           {{"2024-04-02", "2024-04-03", 200.0, false, "", "", "Wpłata gotówkowa", "", "", "", ""},
            {"2024-04-30", "2024-04-30", -50.0, false, "", "", "Opłata miesięczna", "", "", "OPLATA", "OPLATA"}}},
          {"61109010140000071219812874",
           "PL61109010140000071219812874",
           "8",
           "EUR",
           50.0,
           0.0,
           {{"2024-05-06", "2024-04-02", -50.0, true, "Jan Nowak", "56114010810000267002001001", "Zwrot wpłaty", "", "",
             "", ""}}}}},
        {"camt053_v08.xml",
         {{"PL29114010810000267002001002",
           "PL29114010810000267002001002",
           "31",
           "PLN",
           10.0,
           12.5,
           {{"2024-05-02", "2024-05-02", 2.5, false, "Anna Wiśniewska", "PL81175000120000000012345678", "Składka",
             "SKL-05", "X1", "", ""}}},
          {"PL29114010810000267002001002",
           "PL29114010810000267002001002",
           "32",
           "PLN",
           12.5,
           10.0,
           {{"2024-05-03", "2024-05-03", -2.5, true, "Anna Wiśniewska", "", "Zwrot składki", "", "TX2", "", ""}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QList<BankStatement> read = readCamt053(ReadWholeFile(kData + c.file));
        expectStatements(read, c.statements);
        // No warnings means each statement's balances add up to its operations and each pair
        // chains.
        EXPECT_EQ(reconcileStatements(read), QStringList());
    }
}

TEST(Camt053Reader, PeriodAndReferences) {
    const QList<BankStatement> read = readCamt053(ReadWholeFile(kData + "camt053_v06.xml"));
    ASSERT_EQ(read.size(), 2);
    // The reference and period read here are not part of ExpectedStatement, so they are checked
    // separately.
    EXPECT_EQ(read[0].reference, "K-2024-04");
    EXPECT_EQ(DateToText(read[0].fromDate), "2024-04-01"); // FrToDt
    EXPECT_EQ(DateToText(read[0].toDate), "2024-04-30");
    EXPECT_EQ(DateToText(read[1].fromDate), "2024-04-30"); // the balances' dates without FrToDt
    EXPECT_EQ(DateToText(read[1].toDate), "2024-05-06");
}

TEST(Camt053Reader, DeclaredEncoding) {
    const QString name = QString::fromUtf8("Zakład Usług Łódź");
    QStringEncoder encoder("windows-1250");
    // oneEntry's own declaration, `<?xml version="1.0"?>` plus a newline, is exactly 22 bytes.
    // mid(22) drops it so the windows-1250 declaration is the only one. The name is stored as
    // windows-1250 bytes and must read back equal only if the reader decodes by the declared
    // encoding.
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n" +
        oneEntry("<Amt Ccy=\"PLN\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2024-01-02</Dt></BookgDt>"
                 "<NtryDtls><TxDtls><RltdPties><Dbtr><Nm>" +
                 QByteArray(encoder.encode(name)) + "</Nm></Dbtr></RltdPties></TxDtls></NtryDtls>")
            .mid(22); // without its own declaration
    const QList<BankStatement> read = readCamt053(document);
    ASSERT_EQ(read.size(), 1);
    ASSERT_EQ(read[0].operations.size(), 1);
    EXPECT_EQ(read[0].operations[0].counterpartyName, name);
    // oneEntry writes no Bal elements, so both balances stay unset.
    EXPECT_FALSE(read[0].opening);
    EXPECT_FALSE(read[0].closing);
}

TEST(Camt053Reader, MalformedDocumentsEndWithAMessage) {
    const QByteArray good = ReadWholeFile(kData + "camt053_v02.xml");
    const QByteArray date = "<BookgDt><Dt>2024-01-02</Dt></BookgDt>";
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"empty", "  \n", "Plik camt.053 jest pusty"},
        {"a report, not a statement", "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.02\"/>",
         "Błąd w pliku camt.053, wiersz 1: to nie jest wyciąg camt.053 w obsługiwanej wersji (.001.02 do .001.08): "
         "element główny Document w przestrzeni nazw „urn:iso:std:iso:20022:tech:xsd:camt.052.001.02”"},
        {"an unknown version", "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.01\"/>",
         "Błąd w pliku camt.053, wiersz 1: to nie jest wyciąg camt.053 w obsługiwanej wersji (.001.02 do .001.08): "
         "element główny Document w przestrzeni nazw „urn:iso:std:iso:20022:tech:xsd:camt.053.001.01”"},
        {"another root", "<?xml version=\"1.0\"?>\n<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2016/03/09/03092/\"/>",
         "Błąd w pliku camt.053, wiersz 2: to nie jest wyciąg camt.053 w obsługiwanej wersji (.001.02 do .001.08): "
         "element główny JPK w przestrzeni nazw „http://jpk.mf.gov.pl/wzor/2016/03/09/03092/”"},
        {"no namespace", "<Document><BkToCstmrStmt/></Document>",
         "Błąd w pliku camt.053, wiersz 1: to nie jest wyciąg camt.053 w obsługiwanej wersji (.001.02 do .001.08): "
         "element główny Document w przestrzeni nazw „”"},
        {"no statement",
         "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.04\"><BkToCstmrStmt><GrpHdr/></BkToCstmrStmt>"
         "</Document>",
         "Plik camt.053 nie zawiera żadnego wyciągu (elementu Stmt)"},
        {"another content", "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.04\"><Stmt/></Document>",
         "Błąd w pliku camt.053, wiersz 1: w elemencie Document oczekiwano BkToCstmrStmt, a jest Stmt"},
        {"entry without amount", oneEntry("<CdtDbtInd>CRDT</CdtDbtInd>" + date),
         "Błąd w pliku camt.053, wiersz 6: operacja bez kwoty (Amt)"},
        {"entry without direction", oneEntry("<Amt Ccy=\"PLN\">1.00</Amt>" + date),
         "Błąd w pliku camt.053, wiersz 6: operacja bez znaku CRDT lub DBIT (CdtDbtInd)"},
        {"entry without dates", oneEntry("<Amt Ccy=\"PLN\">1.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>"),
         "Błąd w pliku camt.053, wiersz 6: operacja bez daty księgowania (BookgDt) i daty waluty (ValDt)"},
        {"amount with a comma", oneEntry("<Amt Ccy=\"PLN\">\n12,50</Amt><CdtDbtInd>DBIT</CdtDbtInd>" + date),
         "Błąd w pliku camt.053, wiersz 7: kwota „12,50” nie jest liczbą nieujemną"},
        {"negative amount", oneEntry("<Amt Ccy=\"PLN\">-1</Amt><CdtDbtInd>DBIT</CdtDbtInd>" + date),
         "Błąd w pliku camt.053, wiersz 7: kwota „-1” nie jest liczbą nieujemną"},
        {"no such day",
         oneEntry("<Amt Ccy=\"PLN\">1</Amt><CdtDbtInd>DBIT</CdtDbtInd>\n<BookgDt><Dt>2024-02-30</Dt>"
                  "</BookgDt>"),
         "Błąd w pliku camt.053, wiersz 8: „2024-02-30” nie jest datą RRRR-MM-DD"},
        {"balance without direction",
         "<Document "
         "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt><Stmt>\n<Bal><Tp><CdOrPrtry>"
         "<Cd>OPBD</Cd></CdOrPrtry></Tp><Amt>1</Amt></Bal></Stmt></BkToCstmrStmt></Document>",
         "Błąd w pliku camt.053, wiersz 2: saldo OPBD bez znaku CRDT lub DBIT (CdtDbtInd)"},
        {"a DOCTYPE with an external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE Document [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<Document "
         "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">&x;</Document>",
         "Plik camt.053 nie może zostać wczytany: Dokument deklaruje encję zewnętrzną 'x' (SYSTEM "
         "\"file:///etc/passwd\"); program nie wczytuje encji zewnętrznych"},
        {"a DOCTYPE without entities", "<?xml version=\"1.0\"?>\n<!DOCTYPE Document>\n<Document/>",
         "Plik camt.053 nie może zawierać deklaracji DOCTYPE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.bytes), text(c.message));
    }
    // Bytes that the declared or guessed encoding cannot hold.
    EXPECT_TRUE(
        errorOf(QByteArray("<\0\0\0\x9a\0", 6)).startsWith(text("Plik camt.053 nie jest poprawnym dokumentem XML: ")));
    EXPECT_TRUE(errorOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document \xff\xfe\x00\x00/>")
                    .startsWith(text("Plik camt.053 nie jest poprawnym dokumentem XML: wiersz 2: ")));
    // Cut short anywhere, the document is not well-formed; libxml2 words the reason.
    for (const qsizetype cut : {qsizetype(10), good.size() / 3, good.size() / 2, good.size() - 15}) {
        SCOPED_TRACE(cut);
        EXPECT_TRUE(
            errorOf(good.left(cut)).startsWith(text("Plik camt.053 nie jest poprawnym dokumentem XML: wiersz ")));
    }
}

// An entity-expansion document must end in an error. The fixed seed 53 makes the 30 random inputs
// repeatable, growing from 300 to 300 + 29 × 41 = 1,489 bytes. Odd rounds start with a valid
// camt.053 opening so the bytes reach the statement parsing. Every round must throw.
TEST(Camt053Reader, HostileAndRandomInput) {
    EXPECT_FALSE(errorOf(EntityBombJpk()).isEmpty());
    std::mt19937 random(53);
    for (int round = 0; round < 30; ++round) {
        QByteArray bytes(300 + round * 41, Qt::Uninitialized);
        for (char& b : bytes)
            b = static_cast<char>(random() & 0xFF);
        if (round % 2)
            bytes.prepend("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt><Stmt>");
        SCOPED_TRACE(round);
        EXPECT_FALSE(errorOf(bytes).isEmpty());
    }
}

namespace {

// A statement of a PLN account (its currency stated when `accountCurrency`) with an opening balance
// and the entries given, each written on its own lines from line 6.
QByteArray pln(const QByteArray& entries, bool accountCurrency = true) {
    return "<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\">\n"
           "<BkToCstmrStmt><Stmt><Acct><Id><IBAN>PL29114010810000267002001002</IBAN></Id>" +
           QByteArray(accountCurrency ? "<Ccy>PLN</Ccy>" : "") +
           "</Acct>\n<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"PLN\">100.00</Amt>"
           "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2024-03-01</Dt></Dt></Bal>\n\n" +
           entries + "</Stmt></BkToCstmrStmt></Document>\n";
}

QByteArray entry(const char* amount, const char* direction, const QByteArray& details = QByteArray(),
                 const char* status = "BOOK") {
    // amount is "CCC n": left(3) is the currency and mid(4) the number, so "EUR 2.000" gives Ccy
    // EUR and "2.000". Every entry is booked on 2024-03-04 with bank reference B-1.
    return "<Ntry><Amt Ccy=\"" + QByteArray(amount).left(3) + "\">" + QByteArray(amount).mid(4) + "</Amt><CdtDbtInd>" +
           direction + "</CdtDbtInd><Sts><Cd>" + status +
           "</Cd></Sts><BookgDt><Dt>2024-03-04</Dt></BookgDt><AcctSvcrRef>B-1</AcctSvcrRef>\n<NtryDtls>" + details +
           "</NtryDtls></Ntry>\n";
}

// A transaction of a credit batch: the debtor's name, the title, and the amount element (or none).
QByteArray payment(const char* name, const char* title, const QByteArray& amount = QByteArray(),
                   const char* direction = nullptr) {
    // The end-to-end id is "E-" plus the title, and the creditor is always "Nasza Firma". In a
    // debit batch the expected counterparty of a DBIT transaction is therefore "Nasza Firma", and
    // that of a CRDT one is the debtor.
    return "<TxDtls><Refs><EndToEndId>E-" + QByteArray(title) + "</EndToEndId></Refs>" + amount +
           (direction ? "<CdtDbtInd>" + QByteArray(direction) + "</CdtDbtInd>" : QByteArray()) +
           "<RltdPties><Dbtr><Pty><Nm>" + name +
           "</Nm></Pty></Dbtr><Cdtr><Pty><Nm>Nasza Firma</Nm></Pty></Cdtr>"
           "</RltdPties><RmtInf><Ustrd>" +
           title + "</Ustrd></RmtInf></TxDtls>";
}

QByteArray amt(const char* currencyAndAmount) {
    return "<Amt Ccy=\"" + QByteArray(currencyAndAmount).left(3) + "\">" + QByteArray(currencyAndAmount).mid(4) +
           "</Amt>";
}

QByteArray txAmt(const char* currencyAndAmount) {
    // An instructed amount of USD 999.99 sits beside TxAmt. The cases expect the transaction
    // amount to come from TxAmt, never from InstdAmt.
    return "<AmtDtls><InstdAmt>" + amt("USD 999.99") + "</InstdAmt><TxAmt>" + amt(currencyAndAmount) +
           "</TxAmt></AmtDtls>";
}

} // namespace

// An entry whose amount is in another currency than the account's cannot count in its balance: the
// file is refused, naming the file, the entry's line and both currencies.
TEST(Camt053Reader, AnEntryInAnotherCurrencyIsRefusedWithItsLine) {
    struct Case {
        const char* name;
        QByteArray document;
        // On success each case expects one operation of -2.00, the PLN debit. The EUR entry marked
        // PDNG is pending and adds no operation.
        const char* error; // "" when it reads, with one operation
    };
    const Case cases[] = {
        {"EUR in a PLN account", pln(entry("PLN 1.00", "CRDT") + entry("EUR 2.00", "DBIT")),
         "Błąd w pliku camt.053 wyciag.xml, wiersz 8: operacja w walucie EUR na rachunku w walucie PLN — jej kwota "
         "nie jest kwotą rachunku i saldo wyciągu nie byłoby prawdziwe"},
        {"the account's currency from its first balance", pln(entry("EUR 2.000", "DBIT"), false),
         "Błąd w pliku camt.053 wyciag.xml, wiersz 6: operacja w walucie EUR na rachunku w walucie PLN — jej kwota "
         "nie jest kwotą rachunku i saldo wyciągu nie byłoby prawdziwe"},
        {"PLN in a PLN account", pln(entry("PLN 2.00", "DBIT")), ""},
        {"a pending EUR entry moves nothing", pln(entry("PLN 2.00", "DBIT") + entry("EUR 2.00", "DBIT", {}, "PDNG")),
         ""},
        {"an instructed amount in USD beside the transaction's PLN",
         pln(entry("PLN 2.00", "DBIT", payment("Jan", "T1", txAmt("PLN 2.00")))), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteList notes;
        NoProgress progress;
        try {
            const QList<BankStatement> read = readCamt053(c.document, QStringLiteral("wyciag.xml"), notes, progress);
            // Reached only when reading succeeded, so this fails exactly for a case that expected
            // a refusal.
            EXPECT_STREQ(c.error, "") << "read";
            ASSERT_EQ(read.size(), 1);
            ASSERT_EQ(read[0].operations.size(), 1);
            EXPECT_EQ(read[0].operations[0].amount, -2.0_zl);
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), text(c.error));
        }
        // None of these cases, read or refused, may leave a note.
        EXPECT_EQ(notes.texts(), QStringList());
    }
}

// A batch entry: each transaction that states its amount in the account's currency is its own
// operation when the amounts make the entry's exactly; else the entry is one operation whose
// counterparty names are joined, and amounts that do not make the entry's are told.
TEST(Camt053Reader, TransactionsOfABatchEntry) {
    struct Row {
        Money amount;
        const char* name;
        const char* description;
        const char* reference;
    };
    struct Case {
        const char* name;
        QByteArray entry;
        std::vector<Row> rows;
        const char* warning; // "" for none
    };
    const QByteArray three = payment("Anna Nowak", "FV/1", amt("PLN 100.00")) +
                             payment("Jan Kowalski", "FV/2", amt("PLN 20.50")) +
                             payment("Ewa Lis", "FV/3", amt("PLN 0.01"));
    const std::vector<Row> joined = {{120.51_zl, "Anna Nowak, Jan Kowalski, Ewa Lis", "FV/1 FV/2 FV/3", "E-FV/1"}};
    const Case cases[] = {
        {"three amounts that make the entry",
         entry("PLN 120.51", "CRDT", three),
         {{100.0_zl, "Anna Nowak", "FV/1", "E-FV/1"},
          {20.5_zl, "Jan Kowalski", "FV/2", "E-FV/2"},
          {0.01_zl, "Ewa Lis", "FV/3", "E-FV/3"}},
         ""},
        {"the amounts in AmtDtls/TxAmt",
         entry("PLN 120.51", "CRDT",
               payment("Anna Nowak", "FV/1", txAmt("PLN 100.00")) +
                   payment("Jan Kowalski", "FV/2", txAmt("PLN 20.50")) + payment("Ewa Lis", "FV/3", txAmt("PLN 0.01"))),
         {{100.0_zl, "Anna Nowak", "FV/1", "E-FV/1"},
          {20.5_zl, "Jan Kowalski", "FV/2", "E-FV/2"},
          {0.01_zl, "Ewa Lis", "FV/3", "E-FV/3"}},
         ""},
        {"a debit batch with a return in it",
         entry("PLN 79.99", "DBIT",
               payment("Dostawca A", "Z/1", amt("PLN 100.00"), "DBIT") +
                   payment("Dostawca B", "Z/2", amt("PLN 20.01"), "CRDT")),
         {{-100.0_zl, "Nasza Firma", "Z/1", "E-Z/1"}, {20.01_zl, "Dostawca B", "Z/2", "E-Z/2"}},
         ""},
        {"three without amounts",
         entry("PLN 120.51", "CRDT",
               payment("Anna Nowak", "FV/1") + payment("Jan Kowalski", "FV/2") + payment("Ewa Lis", "FV/3")),
         joined, ""},
        {"one of three without an amount",
         entry("PLN 120.51", "CRDT",
               payment("Anna Nowak", "FV/1", amt("PLN 100.00")) + payment("Jan Kowalski", "FV/2") +
                   payment("Ewa Lis", "FV/3", amt("PLN 0.01"))),
         joined, ""},
        {"amounts in the payer's currency only",
         entry("PLN 120.51", "CRDT",
               payment("Anna Nowak", "FV/1", amt("EUR 25.00")) + payment("Jan Kowalski", "FV/2", amt("EUR 4.00")) +
                   payment("Ewa Lis", "FV/3", amt("EUR 0.01"))),
         joined, ""},
        {"amounts that miss the entry by a grosz",
         entry("PLN 120.52", "CRDT", three),
         {{120.52_zl, "Anna Nowak, Jan Kowalski, Ewa Lis", "FV/1 FV/2 FV/3", "E-FV/1"}},
         "Plik camt.053 wyciag.xml, wiersz 6: kwoty 3 transakcji operacji (TxDtls) dają razem 120,51, a kwota "
         "operacji to 120,52 — operacja wczytana jako jedna pozycja"},
        {"one payer twice, named once",
         entry("PLN 3.00", "CRDT", payment("Anna Nowak", "A") + payment("Anna Nowak", "B")),
         {{3.0_zl, "Anna Nowak", "A B", "E-A"}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteList notes;
        NoProgress progress;
        const QList<BankStatement> read = readCamt053(pln(c.entry), QStringLiteral("wyciag.xml"), notes, progress);
        ASSERT_EQ(read.size(), 1);
        const QList<BankOperation>& ops = read[0].operations;
        ASSERT_EQ(ops.size(), qsizetype(c.rows.size()));
        // Money default-constructs to the starting sum here, and the operations' amounts are added
        // to it.
        Money sum;
        for (qsizetype k = 0; k < ops.size(); ++k) {
            SCOPED_TRACE(k);
            const Row& row = c.rows[size_t(k)];
            EXPECT_EQ(ops[k].amount, row.amount);
            EXPECT_EQ(ops[k].counterpartyName, text(row.name));
            EXPECT_EQ(ops[k].description, text(row.description));
            EXPECT_EQ(ops[k].reference, text(row.reference));
            EXPECT_EQ(ops[k].bankReference, "B-1");
            EXPECT_EQ(DateToText(ops[k].bookingDate), "2024-03-04");
            sum += ops[k].amount;
        }
        // The statement's sum is the entry's, however it was divided.
        EXPECT_EQ(sum, operationsTotal(read[0]));
        // A non-empty warning must be the only note.
        EXPECT_EQ(notes.texts(), *c.warning ? QStringList{text(c.warning)} : QStringList());
    }
}
