// A million amounts near the largest that a JPK file takes add up exactly: the control sums that the
// writer puts into the file equal an independent decimal sum (and a Python Decimal reading of the
// file, where Python is at hand).
#include "common/notes.h"
#include "common/progress.h"
#include "jpk/jpk_writer.h"
#include "statement/statement_header.h"
#include "statement/statement_row.h"
#include "statement/sums.h"

#include "money_support.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace jpkwb;

namespace {

// A non-negative whole number in base 10^9 limbs, least significant first: a sum that shares no
// code with Money.
class DecimalSum {
public:
    void add(std::uint64_t value) {
        size_t i = 0;
        std::uint64_t carry = value;
        while (carry != 0) {
            if (i == m_limbs.size())
                m_limbs.push_back(0);
            const std::uint64_t t = m_limbs[i] + carry % kBase;
            carry = carry / kBase + t / kBase;
            m_limbs[i] = static_cast<std::uint32_t>(t % kBase);
            ++i;
        }
    }
    // The number as hundredths: "123.45".
    std::string asHundredths() const {
        std::string digits;
        for (size_t i = m_limbs.size(); i-- > 0;) {
            std::string limb = std::to_string(m_limbs[i]);
            if (i + 1 != m_limbs.size())
                limb.insert(0, 9 - limb.size(), '0');
            digits += limb;
        }
        while (digits.size() < 3)
            digits.insert(0, 1, '0');
        return digits.substr(0, digits.size() - 2) + '.' + digits.substr(digits.size() - 2);
    }

private:
    static constexpr std::uint64_t kBase = 1'000'000'000;
    std::vector<std::uint32_t> m_limbs;
};

QString ElementText(const QByteArray& bytes, const char* name) {
    const QByteArray open = QByteArray("<") + name + '>';
    const qsizetype from = bytes.indexOf(open);
    const qsizetype to = bytes.indexOf(QByteArray("</") + name + '>', from);
    if (from < 0 || to < 0)
        return QString();
    return QString::fromLatin1(bytes.mid(from + open.size(), to - from - open.size()));
}

} // namespace

TEST(ExactSums, AMillionAmountsNearTheLargestAddUpExactly) {
    constexpr std::uint64_t kLargest = 999'999'999'999'999'999; // 9 999 999 999 999 999,99 in hundredths
    constexpr int kCount = 1'000'000;
    QList<StatementRow> rows;
    rows.reserve(kCount);
    DecimalSum credits, debits;
    for (int i = 0; i < kCount; ++i) {
        // Both signs, every last digit, the largest amount itself among them.
        const std::uint64_t size = kLargest - static_cast<std::uint64_t>(i) * 7919;
        StatementRow row;
        row.setInteger(kRowNumberColumn, i + 1);
        row.setAmount(kAmountColumn, Money::fromCents(i % 3 == 1 ? -Money::Cents(size) : Money::Cents(size)));
        (i % 3 == 1 ? debits : credits).add(size);
        rows.append(row);
    }
    const CreditsAndDebits held = creditsAndDebits(rows);
    EXPECT_EQ(moneyXmlText(held.credits).toStdString(), credits.asHundredths());
    EXPECT_EQ(moneyXmlText(held.debits).toStdString(), debits.asHundredths());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("JPK_WB.xml"));
    StatementHeader header;
    header.setDate(HeaderItem::PeriodFrom, EncodeDate(2024, 3, 1));
    header.setDate(HeaderItem::PeriodTo, EncodeDate(2024, 3, 31));
    NoteList notes;
    NoProgress progress;
    ASSERT_TRUE(writeJpkFile(path, header, rows, notes, progress));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString sumaUznan = ElementText(bytes, "SumaUznan");
    const QString sumaObciazen = ElementText(bytes, "SumaObciazen");
    EXPECT_EQ(sumaUznan.toStdString(), credits.asHundredths());
    EXPECT_EQ(sumaObciazen.toStdString(), debits.asHundredths());

    // A reading of the file that shares nothing with this program.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return;
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QStringLiteral(R"py(
import re, sys
from decimal import Decimal
text = open(sys.argv[1], encoding="utf-8").read()
amounts = [Decimal(a) for a in re.findall(r"<KwotaOperacji>([^<]*)</KwotaOperacji>", text)]
print(len(amounts), sum(a for a in amounts if a >= 0), -sum(a for a in amounts if a < 0))
)py"),
                           path});
    ASSERT_TRUE(process.waitForFinished(120'000));
    const QString out = QString::fromLatin1(process.readAllStandardOutput()).trimmed();
    EXPECT_EQ(out, QStringLiteral("%1 %2 %3").arg(kCount).arg(sumaUznan, sumaObciazen))
        << process.readAllStandardError().toStdString();
}
