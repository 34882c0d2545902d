// MT940 statement files: lines are grouped into fields (a tag line and its continuation lines), and
// the fields into statements. One pass over the text; every field is read once.
#include "import/mt940_reader.h"

#include "common/error.h"
#include "common/notes.h"
#include "common/progress.h"

#include <QHash>

#include <array>
#include <cmath>

namespace jpkwb {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isUpper(QChar c) {
    return c >= u'A' && c <= u'Z';
}

bool allDigits(QStringView text) {
    for (const QChar c : text)
        if (!isDigit(c))
            return false;
    return true;
}

int twoDigits(QStringView text, qsizetype at) {
    return (text[at].unicode() - u'0') * 10 + (text[at + 1].unicode() - u'0');
}

// A piece of the file's text for a message: control characters shown as "?", long texts cut.
QString quoted(QStringView text) {
    constexpr qsizetype kMax = 40;
    QString shown = text.left(kMax).toString();
    for (QChar& c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    if (text.size() > kMax)
        shown += QChar(0x2026);
    return QStringLiteral("„%1”").arg(shown);
}

[[noreturn]] void fail(qsizetype line, const QString& text) {
    throw Error(QStringLiteral("Błąd w pliku MT940, wiersz %1: %2").arg(QString::number(line), text));
}

// Envelope characters at either end of a line: SOH, ETX, other control characters, a byte order mark.
QStringView withoutControls(QStringView line) {
    auto isControl = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() == 0xFEFF; };
    while (!line.isEmpty() && isControl(line.front()))
        line = line.mid(1);
    while (!line.isEmpty() && isControl(line.back()))
        line.chop(1);
    return line;
}

// ":20:", ":28C:", ":NS:": a colon, two digits or capitals, an optional capital, a colon.
bool splitTag(QStringView line, QStringView& tag, QStringView& value) {
    if (line.size() < 4 || line[0] != u':')
        return false;
    auto tagChar = [](QChar c) { return isDigit(c) || isUpper(c); };
    if (!tagChar(line[1]) || !tagChar(line[2]))
        return false;
    if (line[3] == u':') {
        tag = line.mid(1, 2);
        value = line.mid(4);
        return true;
    }
    if (line.size() >= 5 && isUpper(line[3]) && line[4] == u':') {
        tag = line.mid(1, 3);
        value = line.mid(5);
        return true;
    }
    return false;
}

// The year of a two-digit year of a SWIFT date.
int fullYear(int yy) {
    return yy >= 80 ? 1900 + yy : 2000 + yy;
}

// A date YYMMDD at the start of the text; `what` names it in the message ("data waluty").
DateValue readDate(QStringView text, qsizetype line, const QString& field, const QString& what) {
    DateValue date = kNoDate;
    if (text.size() < 6 || !allDigits(text.left(6)) ||
        !TryEncodeDate(fullYear(twoDigits(text, 0)), twoDigits(text, 2), twoDigits(text, 4), date))
        fail(line,
             QStringLiteral("w polu :%1: %2 %3 nie jest datą w postaci RRMMDD").arg(field, what, quoted(text.left(6))));
    return date;
}

// The entry date (MMDD) lies in the year that puts it nearest to the value date: an entry on
// 2 January for a value date of 31 December belongs to the next year.
DateValue entryDate(DateValue valueDate, int month, int day, qsizetype line) {
    int year = 0, unusedMonth = 0, unusedDay = 0;
    DecodeDate(valueDate, year, unusedMonth, unusedDay);
    DateValue best = kNoDate;
    for (int candidateYear : {year - 1, year, year + 1}) {
        DateValue candidate = kNoDate;
        if (TryEncodeDate(candidateYear, month, day, candidate) &&
            (best == kNoDate || std::fabs(candidate - valueDate) < std::fabs(best - valueDate)))
            best = candidate;
    }
    if (best == kNoDate)
        fail(line,
             QStringLiteral("w polu :61: błędna data księgowania %1")
                 .arg(quoted(
                     QStringLiteral("%1%2").arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0')))));
    return best;
}

// A balance field (:60F:, :62F:, :64:): the mark C or D, the date, the currency, the amount.
BankBalance readBalance(QStringView value, qsizetype line, const QString& field, QString& currency) {
    value = value.trimmed();
    if (value.isEmpty() || (value[0] != u'C' && value[0] != u'D'))
        fail(line, QStringLiteral("w polu :%1: brak znaku salda C lub D").arg(field));
    BankBalance balance;
    balance.date = readDate(value.mid(1), line, field, QStringLiteral("data salda"));
    const QStringView code = value.mid(7, 3);
    if (code.size() != 3 || !isUpper(code[0]) || !isUpper(code[1]) || !isUpper(code[2]))
        fail(line, QStringLiteral("w polu :%1: brak kodu waluty").arg(field));
    currency = code.toString();
    const QStringView amountText = value.mid(10).trimmed();
    if (amountText.isEmpty())
        fail(line, QStringLiteral("w polu :%1: brak kwoty salda").arg(field));
    const BankAmount amount = readMt940Amount(amountText, code);
    if (!amount.value)
        fail(line,
             QStringLiteral("w polu :%1: błędna kwota salda %2 (%3)").arg(field, quoted(amountText), amount.refusal));
    balance.amount = value[0] == u'D' ? -*amount.value : *amount.value;
    return balance;
}

// The letter that starts the transaction type of :61: (N, F or S and its code).
bool isTypeLetter(QChar c) {
    return c == u'N' || c == u'F' || c == u'S';
}

// The length of the transaction type at `at`: its letter and up to three capitals or digits of its
// code ("NTRF", "S034", "NOV" before a blank, "NIT" at the end).
qsizetype transactionTypeLength(QStringView value, qsizetype at) {
    qsizetype k = at + 1;
    while (k < value.size() && k < at + 4 && (isUpper(value[k]) || isDigit(value[k])))
        ++k;
    return k - at;
}

// An operation line (:61:): value date, entry date, mark, funds code, amount, type, references.
BankOperation readOperation(QStringView value, const QString& supplementary, const QString& currency, qsizetype line) {
    value = value.trimmed();
    BankOperation op;
    op.valueDate = readDate(value, line, QStringLiteral("61"), QStringLiteral("data waluty"));
    qsizetype i = 6;
    op.bookingDate = op.valueDate;
    if (value.size() >= i + 4 && allDigits(value.mid(i, 4))) {
        op.bookingDate = entryDate(op.valueDate, twoDigits(value, i), twoDigits(value, i + 2), line);
        i += 4;
    } else if (value.mid(i, 4) == u"    ") {
        i += 4; // an entry date left blank: the operation has none of its own
    }
    bool credit = false;
    if (value.mid(i, 2) == u"RC" || value.mid(i, 2) == u"RD") {
        op.reversal = true;
        credit = value[i + 1] == u'D'; // a reversed debit gives the money back
        i += 2;
    } else if (i < value.size() && (value[i] == u'C' || value[i] == u'D')) {
        credit = value[i] == u'C';
        i += 1;
    } else {
        fail(line, QStringLiteral("w polu :61: brak znaku operacji (C, D, RC lub RD)"));
    }
    // The funds code: the third letter of the currency code, standing right before the amount.
    if (i + 1 < value.size() && isUpper(value[i]) && isDigit(value[i + 1]))
        ++i;
    // The amount runs to the letter of the transaction type; whatever stands there is the amount's
    // text, so that another letter or a missing comma is refused rather than read as far as it goes.
    qsizetype end = i;
    while (end < value.size() && !isTypeLetter(value[end]) && value[end] != u'/' && value[end] != u' ')
        ++end;
    if (end == i)
        fail(line, QStringLiteral("w polu :61: brak kwoty operacji"));
    const QStringView amountText = value.mid(i, end - i);
    const BankAmount amount = readMt940Amount(amountText, currency);
    if (!amount.value)
        fail(line, QStringLiteral("w polu :61: błędna kwota operacji %1 (%2)").arg(quoted(amountText), amount.refusal));
    op.amount = credit ? *amount.value : -*amount.value;
    i = end;
    if (i < value.size() && isTypeLetter(value[i])) {
        const qsizetype length = transactionTypeLength(value, i);
        op.typeCode = value.mid(i, length).toString();
        i += length;
    }
    const QStringView references = value.mid(i);
    const qsizetype slashes = references.indexOf(u"//");
    const QStringView customer = (slashes < 0 ? references : references.left(slashes)).trimmed();
    if (customer != u"NONREF")
        op.reference = customer.toString();
    if (slashes >= 0)
        op.bankReference = references.mid(slashes + 2).trimmed().toString();
    op.supplementary = supplementary.trimmed();
    return op;
}

// Candidates for the account's IBAN: as written, after a bank code ("BIC/..."), less a currency.
QString statementIban(const QString& account) {
    QStringList candidates{account};
    const qsizetype slash = account.lastIndexOf(u'/');
    if (slash >= 0)
        candidates << account.mid(slash + 1);
    for (qsizetype k = 0, n = candidates.size(); k < n; ++k) {
        const QString& c = candidates[k];
        if (c.size() > 3 && isUpper(c[c.size() - 1]) && isUpper(c[c.size() - 2]) && isUpper(c[c.size() - 3]))
            candidates << c.left(c.size() - 3);
    }
    for (const QString& c : candidates) {
        const QString iban = ibanFromAccount(c);
        if (!iban.isEmpty())
            return iban;
    }
    return QString();
}

// The tags that only an MT942 interim report has.
bool isInterimTag(QStringView tag) {
    return tag == u"34F" || tag == u"13D" || tag == u"13" || tag == u"90D" || tag == u"90C";
}

// One field: the tag line and what the lines after it add.
struct Field {
    QString tag;
    qsizetype line = 0;
    QString value;           // the text after the tag
    QString continuation;    // the continuation lines joined as they stand
    qsizetype extraLine = 0; // the first continuation line, 0 when none
};

// One copy of the short texts that repeat from operation to operation (a transaction type, an
// operation code, a counterparty's account): each operation shares it instead of holding its own.
class SharedTexts {
public:
    QString operator()(const QString& text) {
        if (text.isEmpty())
            return text;
        const auto it = m_texts.constFind(text);
        if (it != m_texts.constEnd())
            return *it;
        if (m_texts.size() < kMost)
            m_texts.insert(text, text);
        return text;
    }

private:
    static constexpr qsizetype kMost = 4096; // a file of ever new texts fills no more than this
    QHash<QString, QString> m_texts;
};

class StatementBuilder {
public:
    void addField(const Field& field) {
        const QString& tag = field.tag;
        if (tag == u"20") {
            if (m_open)
                finishStatement(field.line);
            startStatement(field);
            return;
        }
        if (!m_open)
            fail(field.line, QStringLiteral("pole :%1: poza wyciągiem (wyciąg zaczyna się od pola :20:)").arg(tag));
        const bool afterOperation = m_lastWasOperation;
        m_lastWasOperation = false;
        if (tag == u"25") {
            singleLine(field);
            m_statement.account = field.value.trimmed();
            m_statement.iban = statementIban(m_statement.account);
        } else if (tag == u"28C" || tag == u"28") {
            singleLine(field);
            m_statement.number = field.value.trimmed();
        } else if (tag == u"60F" || tag == u"60M") {
            singleLine(field);
            if (m_statement.opening)
                fail(field.line, QStringLiteral("drugie saldo początkowe w jednym wyciągu"));
            m_statement.opening = readBalance(field.value, field.line, tag, m_statement.currency);
            m_statement.fromDate = m_statement.opening->date;
        } else if (tag == u"61") {
            if (!m_statement.opening)
                fail(field.line, QStringLiteral("operacja przed saldem początkowym (:60F:)"));
            if (m_statement.closing)
                fail(field.line, QStringLiteral("operacja po saldzie końcowym (:62F:)"));
            BankOperation op = readOperation(field.value, field.continuation, m_statement.currency, field.line);
            op.typeCode = m_shared(op.typeCode);
            op.supplementary = m_shared(op.supplementary);
            m_statement.operations.append(std::move(op));
            m_lastWasOperation = true;
        } else if (tag == u"86") {
            // Details that follow an operation belong to it; elsewhere (before the first operation,
            // after the closing balance) they describe the statement.
            if (!afterOperation) {
                const QString text = (field.value + field.continuation).trimmed();
                if (!text.isEmpty())
                    m_statement.information +=
                        (m_statement.information.isEmpty() ? QString() : QStringLiteral(" ")) + text;
            } else {
                BankOperation& op = m_statement.operations.last();
                // A reversal names the parties of the operation it reverses: a reversed debit has a recipient.
                const bool credit = !op.amount.isNegative() != op.reversal;
                const Mt940Details details = readMt940Details(field.value + field.continuation, credit);
                op.operationCode = m_shared(details.operationCode);
                op.counterpartyName = details.counterpartyName;
                op.counterpartyAccount = m_shared(details.counterpartyAccount);
                op.description = details.description;
                if (op.reference.isEmpty())
                    op.reference = details.reference;
            }
        } else if (tag == u"62F" || tag == u"62M") {
            singleLine(field);
            if (!m_statement.opening)
                fail(field.line, QStringLiteral("saldo końcowe bez salda początkowego (:60F:)"));
            if (m_statement.closing)
                fail(field.line, QStringLiteral("drugie saldo końcowe w jednym wyciągu"));
            QString currency;
            m_statement.closing = readBalance(field.value, field.line, tag, currency);
            m_statement.toDate = m_statement.closing->date;
            if (currency != m_statement.currency)
                fail(field.line, QStringLiteral("waluta salda końcowego %1 różni się od waluty salda początkowego %2")
                                     .arg(currency, m_statement.currency));
        } else if (tag == u"64" || tag == u"65") {
            QString currency;
            readBalance(field.value, field.line, tag, currency); // checked, not kept
        }
        // Other tags carry nothing the statement rows need.
    }

    // A "-" line or the end of the SWIFT text block.
    void terminator(qsizetype line) {
        if (m_open)
            finishStatement(line);
    }

    // Whether a statement was begun yet.
    bool started() const { return m_open || !m_done.isEmpty(); }

    QList<BankStatement> finish(qsizetype lastLine) {
        if (m_open)
            finishStatement(lastLine);
        if (m_done.isEmpty())
            throw Error(QStringLiteral("Plik nie zawiera żadnego wyciągu MT940 (brak pola :20:)"));
        return std::move(m_done);
    }

private:
    void startStatement(const Field& field) {
        singleLine(field);
        m_statement = BankStatement();
        m_statement.reference = field.value.trimmed();
        m_startLine = field.line;
        m_open = true;
        m_lastWasOperation = false;
    }

    void finishStatement(qsizetype line) {
        if (m_statement.account.isEmpty())
            fail(line, QStringLiteral("wyciąg rozpoczęty w wierszu %1 nie ma numeru rachunku (:25:)").arg(m_startLine));
        if (!m_statement.opening)
            fail(line,
                 QStringLiteral("wyciąg rozpoczęty w wierszu %1 nie ma salda początkowego (:60F:)").arg(m_startLine));
        if (!m_statement.closing)
            fail(line, QStringLiteral("wyciąg rozpoczęty w wierszu %1 urywa się przed saldem końcowym (:62F:); "
                                      "plik jest niepełny lub uszkodzony")
                           .arg(m_startLine));
        m_done.append(std::move(m_statement));
        m_statement = BankStatement();
        m_open = false;
        m_lastWasOperation = false;
    }

    static void singleLine(const Field& field) {
        if (field.extraLine > 0)
            fail(field.extraLine,
                 QStringLiteral("nieoczekiwany tekst po polu :%1: %2").arg(field.tag, quoted(field.continuation)));
    }

    QList<BankStatement> m_done;
    SharedTexts m_shared;
    BankStatement m_statement;
    qsizetype m_startLine = 0;
    bool m_open = false;
    bool m_lastWasOperation = false;
};

} // namespace

QList<BankStatement> readMt940(QByteArray bytes, const EncodingChoice& encoding, const QString& fileName,
                               NoteSink& notes, ProgressSink& progress) {
    const DecodedText decoded = DecodeFileText(bytes, encoding, ControlCharacters::BankFile);
    bytes = QByteArray();
    QList<BankStatement> statements = readMt940Text(decoded.text, progress);
    // What the decoding met is told once the file has proved to be a statement.
    TellDecoding(decoded, encoding, fileName, notes);
    return statements;
}

QList<BankStatement> readMt940(const QByteArray& bytes, TextEncoding encoding, ProgressSink& progress) {
    NoNotes notes;
    return readMt940(bytes, EncodingChoice{encoding, true}, QString(), notes, progress);
}

QList<BankStatement> readMt940(const QByteArray& bytes, TextEncoding encoding) {
    NoProgress progress;
    return readMt940(bytes, encoding, progress);
}

QList<BankStatement> readMt940Text(const QString& text) {
    NoProgress progress;
    return readMt940Text(text, progress);
}

QList<BankStatement> readMt940Text(const QString& text, ProgressSink& progress) {
    ProgressMeter meter(progress, text.size());
    StatementBuilder builder;
    Field field;
    bool haveField = false;
    auto flush = [&] {
        if (haveField)
            builder.addField(field);
        haveField = false;
    };

    qsizetype lineNumber = 0;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    // Outside a statement (before the first :20:, after a "-") the bank's own header lines are passed over.
    bool between = true;
    qsizetype strayLine = 0; // the first line passed over after a statement, while no :20: followed it
    QString strayText;
    while (pos < size) {
        meter.advance(pos);
        // The next line, ended by CR LF, a lone CR or a lone LF.
        qsizetype end = pos;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        QStringView line = withoutControls(QStringView(text).mid(pos, end - pos));
        pos = (end + 1 < size && text[end] == u'\r' && text[end + 1] == u'\n') ? end + 2 : end + 1;
        ++lineNumber;

        // The SWIFT block header "{1:...}{2:...}{4:" leaves the text block after it; other block
        // lines ("{5:...}") carry nothing.
        if (line.size() >= 3 && line[0] == u'{' && isDigit(line[1]) && line[2] == u':') {
            const qsizetype block = line.indexOf(u"{4:");
            if (block < 0)
                continue;
            line = withoutControls(line.mid(block + 3));
        }
        if (line.trimmed().isEmpty() || line == u"}")
            continue;
        QStringView tag, value;
        const bool tagged = splitTag(line, tag, value);
        if (line == u"-" || line.startsWith(u"-}")) {
            flush();
            builder.terminator(lineNumber);
            between = true;
            continue;
        }
        if (between) {
            // Before the first statement anything but its :20: is the bank's; between statements a
            // field other than :20: stays an error of the file.
            if (!tagged || (!builder.started() && tag != u"20")) {
                // Between statements such lines count only when a statement follows them.
                if (builder.started() && strayLine == 0) {
                    strayLine = lineNumber;
                    strayText = line.toString();
                }
                continue;
            }
            between = false;
            strayLine = 0;
        }
        if (tagged) {
            if (isInterimTag(tag))
                throw Error(QStringLiteral("Plik jest raportem śródokresowym MT942 (pole :%1: w wierszu %2), a nie "
                                           "wyciągiem MT940: raport nie ma salda początkowego ani końcowego, więc nie "
                                           "może być wczytany jako wyciąg. Pobierz z banku wyciąg MT940.")
                                .arg(tag.toString(), QString::number(lineNumber)));
            flush();
            field.tag = tag.toString();
            field.line = lineNumber;
            field.value = value.toString();
            field.continuation.clear();
            field.extraLine = 0;
            haveField = true;
            continue;
        }
        if (!haveField)
            fail(lineNumber, QStringLiteral("tekst poza polami wyciągu MT940 %1").arg(quoted(line)));
        if (field.extraLine == 0)
            field.extraLine = lineNumber;
        field.continuation += line;
    }
    flush();
    if (strayLine > 0)
        fail(strayLine, QStringLiteral("tekst poza polami wyciągu MT940 %1").arg(quoted(strayText)));
    QList<BankStatement> statements = builder.finish(lineNumber);
    meter.finish();
    return statements;
}

} // namespace jpkwb
