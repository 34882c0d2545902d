// MT940 files: the three forms of operation details, encodings, line breaks, envelopes, the mBank
// samples and malformed files.
#include "test_paths.h"
#include "bank_statement_expect.h"
#include "common/error.h"
#include "common/file_io.h"
#include "import/bank_statement.h"
#include "import/mt940_reader.h"
#include "money_support.h"
#include "qt_printers.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace jpkwb;
using namespace jpktest;

namespace {

// Sample exports sit two directories above the schema directory given by JPKWB_SCHEMA_DIR; the
// trailing slash lets a bare file name be appended directly.
const QString kSamples = QStringLiteral(JPKWB_SCHEMA_DIR "/../../samples/bank_exports/");

// Converts text to bytes in the named code page so each form is fed to the reader in its native
// encoding. Failures are reported with EXPECT, so the test goes on with whatever bytes came back.
QByteArray encoded(const char* codec, const QString& text) {
    QStringEncoder encoder(codec);
    EXPECT_TRUE(encoder.isValid()) << codec;
    QByteArray bytes = encoder.encode(text);
    // Checked after encoding, so a character that the target code page cannot hold marks the test
    // failed instead of silently changing the input.
    EXPECT_FALSE(encoder.hasError()) << codec;
    return bytes;
}

// Returns the message of the Error that readMt940 throws. If the read succeeds, it records a
// non-fatal failure with the statement count and returns an empty string, so the caller's
// comparison with the expected message also fails. Exceptions of other types are not caught here.
QString errorOf(const QByteArray& bytes, TextEncoding encoding = TextEncoding::Utf8) {
    try {
        const QList<BankStatement> statements = readMt940(bytes, encoding);
        ADD_FAILURE() << "read " << statements.size() << " statements";
    } catch (const Error& e) {
        return e.message();
    }
    return QString();
}

// "~NN" subfields (as PKO BP writes them), Windows-1250, CR LF, the SOH/ETX envelope. The details
// wrap at any character, also inside a subfield.
const char* const kTildeForm[] = {
    "\x01",
    ":20:MT940/2024/03/01",
    ":25:/PL61109010140000071219812874",
    ":28C:12/1",
    ":60F:C240301PLN1000,00",
    ":61:2403010301D150,50S0340000123456//PKO0001",
    "PRZELEW WYCHODZĄCY",
    ":86:020~00PRZELEW ZEWNĘTRZNY~20Faktura FV/3/2024 za ~21usługi księ",
    "gowe~27Biuro Rachunkowe~28 Kowalska~29ul. Długa 1, Kraków",
    "~32Biuro Rachunkowe Kowalska s~33p. z o.o.~38PL271140200400003",
    "00201355387",
    ":61:2403020302C2000,00S0340000123457//PKO0002",
    ":86:020~00PRZELEW PRZYCHODZĄCY~20Zapłata za FV/1/2024~27Hurtow",
    "nia ~28Żółw s.c.~3010202472~310000640201234567",
    ":62F:C240302PLN2849,50",
    "-",
    ":20:MT940/2024/03/02",
    ":25:/PL61109010140000071219812874",
    ":28C:13/1",
    ":60F:C240302PLN2849,50",
    ":61:2403040304RD150,50S0340000123456//PKO0003",
    ":86:020~00ZWROT~20Zwrot: Faktura FV/3/2024~32Biuro Rachunkowe Kowalska s",
    "~33p. z o.o.~38PL27114020040000300201355387",
    ":62F:C240304PLN3000,00",
    "-\x03",
};

// "<NN" subfields (as Millennium writes them), code page 852, a lone CR after each line, no entry
// date in one operation, an intermediate balance (:60M:/:62M:) between the two statements.
const char* const kAngleForm[] = {
    ":20:0000123",
    ":25:PL57102024720000640201234567",
    ":28C:5",
    ":60F:D240228EUR10,00",
    ":61:2402290301C110,00NTRFNONREF//0301A1",
    ":86:150<00Przelew przychodzący<20Zapłata za fakturę<21 nr 7/2024<27Spółdz",
    "ielnia Mleczarska<28 Łąka<38PL25105014451000009234567890",
    ":61:240301D5,25NCHGNONREF",
    ":86:073<00Opłata<20Prowizja za przelew",
    ":62M:C240301EUR94,75",
    "-",
    ":20:0000124",
    ":25:PL57102024720000640201234567",
    ":28C:6",
    ":60M:C240301EUR94,75",
    ":61:240302RC110,00NTRFREF-42//0302B7",
    ":86:150<00Zwrot przelewu<20Zwrot: Zapłata za fakturę nr 7/2024<32Spó",
    "łdzielnia Mleczarska<38PL25105014451000009234567890",
    ":62F:D240302EUR15,25",
    "-",
};

// Labelled free text (as mBank writes it), UTF-8, LF: a debit with its recipient, a ";" inside a
// title, breaks inside values, an entry date in the next year, and a reversed credit.
const char* const kFreeTextForm[] = {
    "\x01",
    ":20:ST231231CYC/1",
    ":25:PL29114010810000267002001002",
    ":28C:52/1",
    ":60F:C231231PLN500,00",
    ":61:2312310102DN120,00NTRFNONREF//MB231231000001",
    "921-PRZELEW ZEWNĘTRZNY",
    ":86:921 PRZELEW ZEWNĘTRZNY WYCHODZĄCY; NA RACH.: ",
    "91116022020000000123456789; DO: KRZYSZTOF WIŚNIEWSKI  UL",
    ". LEŚNA 5 00-001 WARSZAWA; TYT.: FV 12/2023; ZALICZKA  ; ",
    "TNR: 123456789012345.000001",
    ":61:2312310102CN0,50NTRFNONREF//MB231231000002",
    "911-TRANSAKCJA IPH",
    ":86:911 TRANSAKCJA COLLECT; ID IPH: XX000000000009; Z RACH.: ",
    "56114010810000267002001001; OD: JAN NOWAK  UL. NIJAKA 1 M 2 ",
    "31-234 KRAKÓW; TYT.: PRZELEW ŚRODKÓW   ; TNR: 1791710738641",
    "11.010001",
    ":62F:C240102PLN380,50",
    ":64:C240102PLN380,50",
    "-",
    ":20:ST240102CYC/1",
    ":25:PL29114010810000267002001002",
    ":28C:1/1",
    ":60F:C240102PLN380,50",
    ":61:2401020102RCN0,50NTRFNONREF//MB240102000003",
    ":86:911 ZWROT TRANSAKCJI; Z RACH.: 56114010810000267002001001; ",
    "OD: JAN NOWAK; TYT.: ZWROT PRZELEWU ŚRODKÓW",
    ":62F:C240102PLN380,00",
    "-\x03",
};

// Appends the break after every line, the last one included, so each joined text ends with a
// break. The array size N is deduced from the argument. Lines are taken as UTF-8 because the
// Polish literals are written that way.
template <size_t N> QString joined(const char* const (&lines)[N], const char* lineBreak) {
    QString out;
    for (const char* line : lines)
        out += QString::fromUtf8(line) + QString::fromLatin1(lineBreak);
    return out;
}

} // namespace

// Each case encodes one sample form and compares both statements it holds with the expected
// values. Worked numbers: the first form opens at 1000,00, a D150,50 and a C2000,00 give 1000 -
// 150.5 + 2000 = 2849.5, and the RD150,50 in the next statement adds 150.5 to reach 3000 with its
// reversal flag set. In the second form, the opening D10,00 reads as -10 and RC110,00 reads as
// -110, so 94.75 - 110 = -15.25. Wrapped subfields are joined without a blank, for example
// ~21"usługi księ" followed by "gowe".
TEST(Mt940Reader, ReadsEachFormOfDetails) {
    struct Case {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
        std::vector<ExpectedStatement> statements;
    };
    // In each expected operation the first date is the entry date and the second is the value
    // date. For example, 2402290301 books on 2024-03-01 with value 2024-02-29, and 2312310102
    // books in the following year, on 2024-01-02. The reference comes from between the transaction
    // type and "//", and NONREF yields an empty reference.
    const Case cases[] = {
        {"~NN, Windows-1250, CR LF",
         encoded("windows-1250", joined(kTildeForm, "\r\n")),
         TextEncoding::Windows1250,
         {{"/PL61109010140000071219812874",
           "PL61109010140000071219812874",
           "12/1",
           "PLN",
           1000.0,
           2849.5,
           {{"2024-03-01", "2024-03-01", -150.5, false, "Biuro Rachunkowe Kowalska sp. z o.o.",
             "PL27114020040000300201355387", "Faktura FV/3/2024 za usługi księgowe", "0000123456", "PKO0001", "S034",
             "PRZELEW ZEWNĘTRZNY"},
            {"2024-03-02", "2024-03-02", 2000.0, false, "Hurtownia Żółw s.c.", "102024720000640201234567",
             "Zapłata za FV/1/2024", "0000123457", "PKO0002", "S034", "PRZELEW PRZYCHODZĄCY"}}},
          {"/PL61109010140000071219812874",
           "PL61109010140000071219812874",
           "13/1",
           "PLN",
           2849.5,
           3000.0,
           {{"2024-03-04", "2024-03-04", 150.5, true, "Biuro Rachunkowe Kowalska sp. z o.o.",
             "PL27114020040000300201355387", "Zwrot: Faktura FV/3/2024", "0000123456", "PKO0003", "S034", "ZWROT"}}}}},
        {"<NN, code page 852, CR",
         encoded("IBM852", joined(kAngleForm, "\r")),
         TextEncoding::Cp852,
         {{"PL57102024720000640201234567",
           "PL57102024720000640201234567",
           "5",
           "EUR",
           -10.0,
           94.75,
           {{"2024-03-01", "2024-02-29", 110.0, false, "Spółdzielnia Mleczarska Łąka", "PL25105014451000009234567890",
             "Zapłata za fakturę nr 7/2024", "", "0301A1", "NTRF", "Przelew przychodzący"},
            {"2024-03-01", "2024-03-01", -5.25, false, "", "", "Prowizja za przelew", "", "", "NCHG", "Opłata"}}},
          {"PL57102024720000640201234567",
           "PL57102024720000640201234567",
           "6",
           "EUR",
           94.75,
           -15.25,
           {{"2024-03-02", "2024-03-02", -110.0, true, "Spółdzielnia Mleczarska", "PL25105014451000009234567890",
             "Zwrot: Zapłata za fakturę nr 7/2024", "REF-42", "0302B7", "NTRF", "Zwrot przelewu"}}}}},
        {"free text, UTF-8, LF",
         joined(kFreeTextForm, "\n").toUtf8(),
         TextEncoding::Utf8,
         {{"PL29114010810000267002001002",
           "PL29114010810000267002001002",
           "52/1",
           "PLN",
           500.0,
           380.5,
           {{"2024-01-02", "2023-12-31", -120.0, false, "KRZYSZTOF WIŚNIEWSKI  UL. LEŚNA 5 00-001 WARSZAWA",
             "91116022020000000123456789", "FV 12/2023; ZALICZKA", "123456789012345.000001", "MB231231000001", "NTRF",
             "921 PRZELEW ZEWNĘTRZNY WYCHODZĄCY"},
            {"2024-01-02", "2023-12-31", 0.5, false, "JAN NOWAK  UL. NIJAKA 1 M 2 31-234 KRAKÓW",
             "56114010810000267002001001", "PRZELEW ŚRODKÓW", "179171073864111.010001", "MB231231000002", "NTRF",
             "911 TRANSAKCJA COLLECT"}}},
          {"PL29114010810000267002001002",
           "PL29114010810000267002001002",
           "1/1",
           "PLN",
           380.5,
           380.0,
           {{"2024-01-02", "2024-01-02", -0.5, true, "JAN NOWAK", "56114010810000267002001001",
             "ZWROT PRZELEWU ŚRODKÓW", "", "MB240102000003", "NTRF", "911 ZWROT TRANSAKCJI"}}}}},
    };
    // Runs readMt940 on the encoded bytes of each form. SCOPED_TRACE names the form in any
    // failure, and an empty reconcileStatements list confirms that every closing balance follows
    // from its opening balance and operations.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<BankStatement> read = readMt940(c.bytes, c.encoding);
        expectStatements(read, c.statements);
        EXPECT_EQ(reconcileStatements(read), QStringList());
    }
}

// The text line under :61: is kept as supplementary, and an operation without such a line gets an
// empty one. fromDate and toDate match the opening balance date 231231 and the closing balance
// date 240102 of the first statement.
TEST(Mt940Reader, KeepsTheOperationLineDetails) {
    const QList<BankStatement> read = readMt940(joined(kFreeTextForm, "\n").toUtf8(), TextEncoding::Utf8);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].reference, "ST231231CYC/1");
    EXPECT_EQ(DateToText(read[0].fromDate), "2023-12-31");
    EXPECT_EQ(DateToText(read[0].toDate), "2024-01-02");
    EXPECT_EQ(read[0].operations[0].supplementary, text("921-PRZELEW ZEWNĘTRZNY"));
    EXPECT_EQ(read[1].operations[0].supplementary, "");
}

// The same statement with each kind of line break and envelope reads the same.
TEST(Mt940Reader, LineBreaksAndEnvelopes) {
    // A minimal statement: the 10,00 opening balance plus the single C1,00 operation equals the
    // 11,00 closing balance. Its ~20 subfield supplies the description that each case checks.
    const QString body = ":20:REF1\n:25:PL29114010810000267002001002\n:28C:1/1\n:60F:C240105PLN10,00\n"
                         ":61:240105C1,00NTRFNONREF\n:86:~20Wpłata\n:62F:C240105PLN11,00\n";
    // Every variant wraps the same body, so all must give one statement with reference REF1,
    // closing 11,00 and one operation. The block cases put the body inside the {4: ... -} block,
    // with headers before it and a trailer block after it.
    struct Case {
        const char* name;
        QString text;
    } cases[] = {
        {"LF", body},
        {"CR LF", QString(body).replace("\n", "\r\n")},
        {"CR", QString(body).replace("\n", "\r")},
        {"no break after the last line", body.chopped(1)},
        {"SOH/ETX and -", "\x01\n" + body + "-\x03\n"},
        {"UTF-8 byte order mark and blank lines", QChar(0xFEFF) + QString("\n\n") + body + "\n\n-\n\n"},
        {"SWIFT blocks", "{1:F01BREXPLPWAXXX0000000000}{2:O9401200240105BREXPLPWAXXX00000000002401051200N}{4:\r\n" +
                             QString(body).replace("\n", "\r\n") + "-}{5:{CHK:123456789ABC}}"},
        {"block header on its own line", "{1:F01BREXPLPWAXXX0000000000}\n{2:O940}{4:\n" + body + "-}\n"},
    };
    // readMt940Text takes decoded text, so the byte order mark reaches the reader here as the
    // character U+FEFF rather than as bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<BankStatement> read = readMt940Text(c.text);
        // ASSERT stops this case before indexing read[0] or operations[0] when the count is wrong.
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read[0].reference, "REF1");
        ASSERT_TRUE(read[0].closing);
        EXPECT_EQ(read[0].closing->amount, 11.0_zl);
        ASSERT_EQ(read[0].operations.size(), 1);
        EXPECT_EQ(read[0].operations[0].description, text("Wpłata"));
    }
}

// Parses only the text of a :86: field; the credit flag picks which party the free-text form
// reports. Among subfield forms, ~32/~33 override ~27..~29 for the name, and ~38 overrides ~30
// plus ~31 for the account. When only ~30 and ~31 are given, they are concatenated, as in 10901014
// followed by 0000071219812874. When there is no title label, the description falls back to the
// operation text ("OPŁATA ZA KARTĘ"). A title such as "A;B ; TNR" keeps its inner ";" and loses
// the trailing blank. Empty input yields all-empty fields.
TEST(Mt940Reader, DetailsInEachForm) {
    struct Case {
        const char* text;
        bool credit;
        const char* code;
        const char* name;
        const char* account;
        const char* description;
        const char* reference;
    } cases[] = {
        // Subfields: ~32/~33 before ~27..~29, ~38 before ~30/~31, a leading code without ~00.
        {"020~20Tytuł~27Nazwa z 27~32Nazwa ~33z 32~38PL61109010140000071219812874~3010901014", true, "020",
         "Nazwa z 32", "PL61109010140000071219812874", "Tytuł", ""},
        {"<00Przelew<20Część 1 <21część 2<27Jan<28 Kowalski<3010901014<310000071219812874", false, "Przelew",
         "Jan Kowalski", "109010140000071219812874", "Część 1 część 2", ""},
        {"~00OPŁATA", false, "OPŁATA", "", "", "OPŁATA", ""},
        // Pieces of one role part with a blank unless the earlier one fills its line (27 characters,
        // cut by length); names go on in their continuation subfields.
        {"020~20Faktura FVS/019/EUR/2024~2133B~32Kowalski", true, "020", "Kowalski", "", "Faktura FVS/019/EUR/2024 33B",
         ""},
        {"020~20Zapłata za fakturę FVS/019/~21EUR/2024", true, "020", "", "", "Zapłata za fakturę FVS/019/EUR/2024",
         ""},
        {"020^00PRZELEW^20Czynsz^32Jan Kowalski^62i Wspólnicy^63sp.j.", false, "PRZELEW",
         "Jan Kowalski i Wspólnicy sp.j.", "", "Czynsz", ""},
        {"166?00GUTSCHRIFT?20Miete?60März?32Spółdzielnia Mieszkaniowa?62Lokatorsko-Własnościowa", true, "GUTSCHRIFT",
         "Spółdzielnia Mieszkaniowa Lokatorsko-Własnościowa", "", "Miete März", ""},
        // A "<" or "~" further into the text is no subfield mark.
        {"Zapłata <20 sztuk> ~20", true, "", "", "", "Zapłata <20 sztuk> ~20", ""},
        // Another separator after the code reads by the association's table; one that marks a
        // single number only is free text.
        {"020|00PRZELEW|20Tytuł |21dalej|32Nazwa|38PL27114020040000300201355387", false, "PRZELEW", "Nazwa",
         "PL27114020040000300201355387", "Tytuł dalej", ""},
        {"123#45 zł za bilet", true, "", "", "", "123#45 zł za bilet", ""},
        // An account number is the counterparty's wherever it stands, never title or name.
        {"166?00GUTSCHRIFT?100599?20EREF+123?21SVWZ+Rechnung 7?2261109010140000071219812874?32Firma", true,
         "GUTSCHRIFT", "Firma", "61109010140000071219812874", "EREF+123 SVWZ+Rechnung 7", ""},
        {"020<00Przelew<20Faktura 7<2661109010140000071219812874<27Jan Nowak", true, "Przelew", "Jan Nowak",
         "61109010140000071219812874", "Faktura 7", ""},
        // Free text: the sender for a credit, the recipient for a debit, whichever is given otherwise.
        {"PRZELEW; Z RACH.: 111; OD: NADAWCA; NA RACH.: 222; DO: ODBIORCA; TYT.: A;B ; TNR: 9", true, "PRZELEW",
         "NADAWCA", "111", "A;B", "9"},
        {"PRZELEW; Z RACH.: 111; OD: NADAWCA; NA RACH.: 222; DO: ODBIORCA; TYT.: A;B ; TNR: 9", false, "PRZELEW",
         "ODBIORCA", "222", "A;B", "9"},
        {"PRZELEW; DLA: ODBIORCA; TYT.: X;", true, "PRZELEW", "ODBIORCA", "", "X", ""},
        {"OPŁATA ZA KARTĘ; TNR: 1", false, "OPŁATA ZA KARTĘ", "", "", "OPŁATA ZA KARTĘ", "1"},
        {"  Zwykły opis bez etykiet; druga część  ", true, "", "", "", "Zwykły opis bez etykiet; druga część", ""},
        {"", true, "", "", "", "", ""},
    };
    // Each field is compared after conversion through text(), so the expected char literals and
    // the parsed QStrings are compared as the same kind of value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Mt940Details d = readMt940Details(text(c.text), c.credit);
        EXPECT_EQ(d.operationCode, text(c.code));
        EXPECT_EQ(d.counterpartyName, text(c.name));
        EXPECT_EQ(d.counterpartyAccount, text(c.account));
        EXPECT_EQ(d.description, text(c.description));
        EXPECT_EQ(d.reference, text(c.reference));
    }
}

// Three operations of 0,01 take the 0,40 opening balance to 0,43. runningBalances gives the
// balance after each operation, so the values are 0,41, 0,42 and 0,43, and only the first and last
// are checked.
TEST(Mt940Reader, MBankSample) {
    const QList<BankStatement> read =
        readMt940(ReadWholeFile(kSamples + "mBank__mt940.sta"), TextEncoding::Windows1250);
    ASSERT_EQ(read.size(), 1);
    const BankStatement& s = read[0];
    EXPECT_EQ(s.account, "PL29114010810000267002001002");
    EXPECT_EQ(s.iban, "PL29114010810000267002001002");
    EXPECT_EQ(s.number, "1/1");
    EXPECT_EQ(s.currency, "PLN");
    // Both balances are optional, so the test asserts that both are present before dereferencing
    // them.
    ASSERT_TRUE(s.opening && s.closing);
    EXPECT_EQ(s.opening->amount, 0.40_zl);
    EXPECT_EQ(s.closing->amount, 0.43_zl);
    EXPECT_EQ(DateToText(s.opening->date), "2017-01-19");
    ASSERT_EQ(s.operations.size(), 3);
    const char* const references[] = {"179171073864111.010001", "179171073864192.000001", "179171073864291.000001"};
    const char* const bankReferences[] = {"MB170119012058", "MB170119012085", "MB170119012121"};
    // Each operation differs only in its reference and bank reference; every other field is
    // expected to match across all three.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const BankOperation& op = s.operations[k];
        EXPECT_EQ(op.amount, 0.01_zl);
        EXPECT_EQ(DateToText(op.bookingDate), "2017-01-19");
        EXPECT_EQ(op.counterpartyName, "JAN NOWAK  UL. NIJAKA 1 M 2 31-234 KRAKOW");
        EXPECT_EQ(op.counterpartyAccount, "56114010810000267002001001");
        EXPECT_EQ(op.description, "PRZELEW SRODKOW");
        EXPECT_EQ(op.reference, references[k]);
        EXPECT_EQ(op.bankReference, bankReferences[k]);
        EXPECT_EQ(op.supplementary, "911-TRANSAKCJA IPH");
        EXPECT_EQ(op.operationCode, "911 TRANSAKCJA COLLECT");
    }
    EXPECT_EQ(reconcileStatements(read), QStringList());
    const QList<Money> running = runningBalances(s);
    ASSERT_EQ(running.size(), 3);
    EXPECT_EQ(running[0], 0.41_zl);
    EXPECT_EQ(running[2], 0.43_zl);
}

// The file reads without error, but reconciliation reports one message. The opening balance 0,46
// plus operations totalling 89,00 gives 89,46, not the stated closing balance of 860,17. The first
// operation's reference spans a line break in the file and must come back joined.
TEST(Mt940Reader, MBankSampleThatDoesNotReconcile) {
    const QList<BankStatement> read =
        readMt940(ReadWholeFile(kSamples + "mBank__with_newline_in_tnr.sta"), TextEncoding::Windows1250);
    ASSERT_EQ(read.size(), 1);
    ASSERT_EQ(read[0].operations.size(), 2);
    const BankOperation& first = read[0].operations[0];
    EXPECT_EQ(first.amount, 45.0_zl);
    EXPECT_EQ(first.reference, "179301073837502.000001");
    EXPECT_EQ(first.counterpartyName, "AAAAAA AAAAAA  UL.AAAAAAAAAAA 27 M.32 31-000 AAAAAA");
    EXPECT_EQ(first.counterpartyAccount, "00000000000000000000000000");
    EXPECT_EQ(first.description, "_FAKTURA VAT NR FVD-0000/02/2017  A AAAAA AAAAAA UL. AAAAAAAAAAA 220/22");
    EXPECT_EQ(read[0].operations[1].counterpartyName, "AAAAA AAAAAAAAA  UL.AAAAAAA AAAAAAAAAAAAA 22 31-000 AAAAAA");
    EXPECT_EQ(read[0].operations[1].reference, "179301073844398.000001");
    EXPECT_EQ(reconcileStatements(read),
              QStringList{text("Wyciąg 3/1: saldo końcowe 860,17 nie wynika z salda początkowego 0,46 i sumy operacji "
                               "89,00 (0,46 + 89,00 = 89,46)")});
}

// An interim report with a :34F: field is refused outright, with an error that names the field and
// its line (5), rather than being read as a statement without balances.
TEST(Mt940Reader, RefusesAnInterimReport) {
    EXPECT_EQ(errorOf(ReadWholeFile(kSamples + "mBank__mt942.sta")),
              text("Plik jest raportem śródokresowym MT942 (pole :34F: w wierszu 5), a nie wyciągiem MT940: raport nie "
                   "ma salda początkowego ani końcowego, więc nie może być wczytany jako wyciąg. Pobierz z banku "
                   "wyciąg MT940."));
}

TEST(Mt940Reader, MalformedFilesEndWithTheirLine) {
    const QByteArray good = joined(kFreeTextForm, "\n").toUtf8();
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "Plik nie zawiera żadnego wyciągu MT940 (brak pola :20:)"},
        {"envelope only", "\x01\r\n\r\n-\x03\r\n", "Plik nie zawiera żadnego wyciągu MT940 (brak pola :20:)"},
        {"a CSV file: lines before a :20: that never comes", "Data;Kwota\n2024-01-01;5,00\n",
         "Plik nie zawiera żadnego wyciągu MT940 (brak pola :20:)"},
        {":61: without amount",
         ":20:X\n:25:PL29114010810000267002001002\n:60F:C240105PLN1,00\n:61:240105CNTRFNONREF\n:62F:C240105PLN1,00\n",
         "Błąd w pliku MT940, wiersz 4: w polu :61: brak kwoty operacji"},
        {":61: without mark", ":20:X\n:25:A\n:60F:C240105PLN1,00\n:61:2401051,00NTRF\n",
         "Błąd w pliku MT940, wiersz 4: w polu :61: brak znaku operacji (C, D, RC lub RD)"},
        {":61: with a bad date", ":20:X\n:25:A\n:60F:C240105PLN1,00\n:61:241305C1,00NTRF\n",
         "Błąd w pliku MT940, wiersz 4: w polu :61: data waluty „241305” nie jest datą w postaci RRMMDD"},
        {":61: with a bad entry date", ":20:X\n:25:A\n:60F:C240105PLN1,00\n:61:2401050231C1,00NTRF\n",
         "Błąd w pliku MT940, wiersz 4: w polu :61: błędna data księgowania „0231”"},
        {":61: with two decimal commas", ":20:X\n:25:A\n:60F:C240105PLN1,00\n:61:240105C1,0,0NTRF\n",
         "Błąd w pliku MT940, wiersz 4: w polu :61: błędna kwota operacji „1,0,0” (dwa przecinki)"},
        {":61: without a decimal comma", ":20:X\n:25:A\n:60F:C240105PLN1,00\n:61:240105D0340000000001NTRF\n",
         "Błąd w pliku MT940, wiersz 4: w polu :61: błędna kwota operacji „0340000000001” (brak przecinka "
         "dziesiętnego)"},
        {":61: with the letter O for a zero", ":20:X\n:25:A\n:60F:C240105PLN1,00\n:61:240105D1O0,00NTRF//X\n",
         "Błąd w pliku MT940, wiersz 4: w polu :61: błędna kwota operacji „1O0,00” (znak „O” nie jest cyfrą)"},
        {":61: with a third decimal", ":20:X\n:25:A\n:60F:C240105PLN1,00\n:61:240105C1,005NTRF\n",
         "Błąd w pliku MT940, wiersz 4: w polu :61: błędna kwota operacji „1,005” (więcej cyfr po przecinku (3), "
         "niż ma waluta PLN (2))"},
        {":61: with a point that may group thousands", ":20:X\n:25:A\n:60F:C240105EUR1,00\n:61:240105C1.000NTRF\n",
         "Błąd w pliku MT940, wiersz 4: w polu :61: błędna kwota operacji „1.000” (brak przecinka dziesiętnego)"},
        {":61: with a letter that starts no transaction type", ":20:X\n:25:A\n:60F:C240105EUR1,00\n:61:240105C10,00X\n",
         "Błąd w pliku MT940, wiersz 4: w polu :61: błędna kwota operacji „10,00X” (znak „X” nie jest cyfrą)"},
        {"header lines between statements that no statement follows", good + "ABNANL2A\n940\n",
         "Błąd w pliku MT940, wiersz 30: tekst poza polami wyciągu MT940 „ABNANL2A”"},
        {"a field after a statement's end other than :20:", good + ":25:A\n",
         "Błąd w pliku MT940, wiersz 30: pole :25: poza wyciągiem (wyciąg zaczyna się od pola :20:)"},
        {"balance without a decimal comma", ":20:X\n:25:A\n:60F:C240105PLN100\n",
         "Błąd w pliku MT940, wiersz 3: w polu :60F: błędna kwota salda „100” (brak przecinka dziesiętnego)"},
        {"balance without currency", ":20:X\n:25:A\n:60F:C2401051,00\n",
         "Błąd w pliku MT940, wiersz 3: w polu :60F: brak kodu waluty"},
        {"balance without mark", ":20:X\n:25:A\n:60F:240105PLN1,00\n",
         "Błąd w pliku MT940, wiersz 3: w polu :60F: brak znaku salda C lub D"},
        {"balance without amount", ":20:X\n:25:A\n:60F:C240105PLN\n",
         "Błąd w pliku MT940, wiersz 3: w polu :60F: brak kwoty salda"},
        {"operation before the opening balance", ":20:X\n:25:A\n:61:240105C1,00NTRF\n",
         "Błąd w pliku MT940, wiersz 3: operacja przed saldem początkowym (:60F:)"},
        {"a field before any :20:", "\x01\n:25:A\n", "Plik nie zawiera żadnego wyciągu MT940 (brak pola :20:)"},
        {"text after a one-line field", ":20:X\n:25:A\n:60F:C240105PLN1,00\nreszta\n",
         "Błąd w pliku MT940, wiersz 4: nieoczekiwany tekst po polu :60F: „reszta”"},
        {"text after the end of a statement", good + "śmieci\n",
         "Błąd w pliku MT940, wiersz 30: tekst poza polami wyciągu MT940 „śmieci”"},
        {"cut inside the details", good.left(good.indexOf("TNR: 1791")),
         "Błąd w pliku MT940, wiersz 16: wyciąg rozpoczęty w wierszu 2 urywa się przed saldem końcowym (:62F:); "
         "plik jest niepełny lub uszkodzony"},
        {"next statement before the closing balance", ":20:X\n:25:A\n:60F:C240105PLN1,00\n:20:Y\n",
         "Błąd w pliku MT940, wiersz 4: wyciąg rozpoczęty w wierszu 1 urywa się przed saldem końcowym (:62F:); plik "
         "jest niepełny lub uszkodzony"},
        {"statement without account", ":20:X\n:60F:C240105PLN1,00\n:62F:C240105PLN1,00\n-\n",
         "Błąd w pliku MT940, wiersz 4: wyciąg rozpoczęty w wierszu 1 nie ma numeru rachunku (:25:)"},
        {"currencies differ", ":20:X\n:25:A\n:60F:C240105PLN1,00\n:62F:C240105EUR1,00\n",
         "Błąd w pliku MT940, wiersz 4: waluta salda końcowego EUR różni się od waluty salda początkowego PLN"},
    };
    // errorOf returns an empty string when no error is thrown, so a malformed case that reads
    // successfully fails both in errorOf and here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.bytes), text(c.message));
    }
}

// The fixed seed makes the bytes the same on every run. Sizes grow from 512 bytes to 512 + 49 × 37
// = 2325 bytes.
TEST(Mt940Reader, RandomBytesEndWithAMessage) {
    std::mt19937 random(1940);
    for (int round = 0; round < 50; ++round) {
        // Qt::Uninitialized avoids zero-filling, because the loop below overwrites every byte.
        QByteArray bytes(512 + round * 37, Qt::Uninitialized);
        for (char& b : bytes)
            b = static_cast<char>(random() & 0xFF);
        // Odd rounds start a valid statement and open a :61: field, so the random bytes are parsed
        // as operation data rather than being rejected as text before any :20:.
        if (round % 2)
            bytes.prepend(":20:X\n:25:A\n:60F:C240105PLN1,00\n:61:"); // garbage inside a statement
        SCOPED_TRACE(round);
        // Every outcome must be a line-numbered format error or the no-statement message. A
        // successful read, an empty message or an exception of another type fails the round.
        const QString message = errorOf(bytes, TextEncoding::Windows1250);
        EXPECT_TRUE(message.startsWith(text("Błąd w pliku MT940, wiersz ")) ||
                    message == text("Plik nie zawiera żadnego wyciągu MT940 (brak pola :20:)"))
            << message.toStdString();
    }
}
