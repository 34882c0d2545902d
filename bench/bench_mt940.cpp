// Reads generated bank files of N/4, N/2 and N operations (default N = 1,000,000) and prints
// operations per second for each, so that a cost that is not linear shows as a falling rate. MT940
// (Windows-1250, mBank-style free-text details, statements of 1000 operations) and camt.053.
#include "common/encoding.h"
#include "common/error.h"
#include "import/bank_statement.h"
#include "import/camt053_reader.h"
#include "import/mt940_reader.h"

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

using namespace jpkwb;

namespace {

constexpr int kPerStatement = 1000;

QByteArray makeMt940(int operations) {
    QString text;
    text.reserve(qsizetype(operations) * 260);
    long long balanceCents = 0;
    for (int done = 0, number = 1; done < operations; ++number) {
        const int count = std::min(kPerStatement, operations - done);
        auto balance = [](long long cents) {
            return QStringLiteral("%1%2,%3")
                .arg(QChar(cents < 0 ? u'D' : u'C'))
                .arg(std::llabs(cents) / 100)
                .arg(std::llabs(cents) % 100, 2, 10, QLatin1Char('0'));
        };
        text += QStringLiteral("\x01\r\n:20:ST240105CYC/%1\r\n:25:PL29114010810000267002001002\r\n:28C:%1/1\r\n")
                    .arg(number);
        text += QStringLiteral(":60F:%1\r\n").arg(balance(balanceCents).insert(1, QStringLiteral("240105PLN")));
        for (int k = 0; k < count; ++k, ++done) {
            const bool credit = done % 3 != 0;
            const long long cents = 100 + (done * 7919LL) % 500000;
            balanceCents += credit ? cents : -cents;
            text += QStringLiteral(":61:2401050105%1N%2,%3NTRFNONREF//MB2401050%4\r\n911-PRZELEW\r\n")
                        .arg(QChar(credit ? u'C' : u'D'))
                        .arg(cents / 100)
                        .arg(cents % 100, 2, 10, QLatin1Char('0'))
                        .arg(done, 7, 10, QLatin1Char('0'));
            text += QStringLiteral(":86:911 PRZELEW ZEWNĘTRZNY; Z RACH.: 56114010810000267002001001; OD: "
                                   "PRZEDSIĘBIORSTWO NR %1  UL. DŁUGA 1 \r\n31-234 KRAKÓW; TYT.: FAKTURA VAT "
                                   "FV/%1/2024   ; TNR: 17917107386%1.000001\r\n")
                        .arg(done);
        }
        text +=
            QStringLiteral(":62F:%1\r\n-\x03\r\n").arg(balance(balanceCents).insert(1, QStringLiteral("240105PLN")));
    }
    return EncodeWindows1250(text);
}

QByteArray makeCamt053(int operations) {
    QByteArray xml;
    xml.reserve(qsizetype(operations) * 560);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
           "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">\n<BkToCstmrStmt>\n";
    for (int done = 0, number = 1; done < operations; ++number) {
        const int count = std::min(kPerStatement, operations - done);
        xml += "<Stmt><Id>S" + QByteArray::number(number) +
               "</Id><Acct><Id><IBAN>PL29114010810000267002001002</IBAN></Id><Ccy>PLN</Ccy></Acct>\n";
        for (int k = 0; k < count; ++k, ++done) {
            const bool credit = done % 3 != 0;
            xml += "<Ntry><Amt Ccy=\"PLN\">" + QByteArray::number(1 + done % 5000) + ".25</Amt><CdtDbtInd>" +
                   (credit ? "CRDT" : "DBIT") +
                   "</CdtDbtInd><Sts>BOOK</Sts><BookgDt><Dt>2024-01-05</Dt></BookgDt><ValDt><Dt>2024-01-05</Dt>"
                   "</ValDt><AcctSvcrRef>R" +
                   QByteArray::number(done) +
                   "</AcctSvcrRef>\n<NtryDtls><TxDtls><RltdPties><Dbtr><Nm>Przedsiębiorstwo nr " +
                   QByteArray::number(done) +
                   "</Nm></Dbtr><DbtrAcct><Id><IBAN>PL61109010140000071219812874</IBAN></Id></DbtrAcct><Cdtr><Nm>"
                   "Odbiorca</Nm></Cdtr></RltdPties><RmtInf><Ustrd>Faktura VAT FV/" +
                   QByteArray::number(done) + "/2024</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
        }
        xml += "</Stmt>\n";
    }
    xml += "</BkToCstmrStmt>\n</Document>\n";
    return xml;
}

template <typename Read> void run(const char* format, const QByteArray& bytes, int operations, Read read) {
    QElapsedTimer timer;
    timer.start();
    const QList<BankStatement> statements = read(bytes);
    const double seconds = timer.nsecsElapsed() / 1e9;
    qsizetype operationsRead = 0;
    for (const BankStatement& s : statements)
        operationsRead += s.operations.size();
    const QStringList warnings = reconcileStatements(statements);
    std::printf("%-8s %8d operations (%6.1f MB): %7.3f s, %10.0f operations/s, %6.1f MB/s (read %lld, %lld "
                "warnings)\n",
                format, operations, bytes.size() / 1e6, seconds, operations / seconds, bytes.size() / 1e6 / seconds,
                static_cast<long long>(operationsRead), static_cast<long long>(warnings.size()));
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    try {
        for (int part : {n / 4, n / 2, n})
            run("MT940", makeMt940(part), part,
                [](const QByteArray& b) { return readMt940(b, TextEncoding::Windows1250); });
        for (int part : {n / 4, n / 2, n})
            run("camt.053", makeCamt053(part), part, [](const QByteArray& b) { return readCamt053(b); });
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
