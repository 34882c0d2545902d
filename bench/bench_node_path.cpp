// Builds a JPK_WB document of N rows (default 1,000,000) from the template with the node-path
// functions, saves it, parses it back and reads every row, for N/4, N/2 and N, printing rows per
// second for each step so that a non-linear cost shows as a falling rate, and the peak memory.
// Also times a search from the root for a name that is missing (every node compared once).
// With a second argument, only N rows are built, saved to that file and parsed back, so that the
// peak memory of one round and the time of other tools on the same file can be compared.
#include "common/file_io.h"
#include "common/money.h"
#include "common/notes.h"
#include "xml/jpk_template.h"
#include "xml/node_path.h"
#include "xml/xml_document.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

using namespace jpkwb;

namespace {

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void Report(const char* step, int rows, QElapsedTimer& timer) {
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("  %-34s %7.3f s %12.0f rows/s\n", step, seconds, rows / seconds);
    timer.restart();
}

QByteArray Build(int rows, QElapsedTimer& timer) {
    NoNotes ui;
    XmlDocument doc = XmlDocument::parseText(jpkWbTemplate());
    const XmlNode root = doc.documentElement();
    const XmlNode ctrl = findNodeOrReport(root, QStringLiteral("WyciagCtrl"), ui);
    const XmlNode templateRow = findNodeOrReport(root, QStringLiteral("WyciagWiersz"), ui);
    const DetachedXmlNode pattern = templateRow.cloneDeep();
    templateRow.remove();
    for (int i = 1; i <= rows; ++i) {
        DetachedXmlNode copy = pattern.node().cloneDeep();
        const XmlNode row = copy.node();
        setTextByPath(row, QStringLiteral("^NumerWiersza"), QString::number(i), ui);
        setDateByPath(row, QStringLiteral("^DataOperacji"), 43100 + i % 365, ui);
        setTextByPath(row, QStringLiteral("^NazwaPodmiotu"), QStringLiteral("Kontrahent %1").arg(i % 1000), ui);
        setTextByPath(row, QStringLiteral("^OpisOperacji"), QStringLiteral("Przelew za fakturę FV/%1/2018").arg(i), ui);
        setAmountByPath(row, QStringLiteral("^KwotaOperacji"), Money::fromCents((i % 2 ? -1 : 1) * (i % 100000)));
        setAmountByPath(row, QStringLiteral("^SaldoOperacji"), Money::fromCents(10000000 + i));
        ctrl.insertBefore(std::move(copy));
    }
    Report("build (clone, 6 sets, insert)", rows, timer);

    if (findNodeByPath(root, QStringLiteral("Brak"), true))
        std::printf("  unexpected: a missing name was found\n");
    Report("search from the root, not found", rows, timer);

    QByteArray bytes = doc.toUtf8Bytes();
    Report("save to UTF-8 bytes", rows, timer);
    return bytes;
}

void Run(int rows, const QString& outFile = QString()) {
    std::printf("%d rows\n", rows);
    QElapsedTimer timer;
    timer.start();
    const QByteArray bytes = Build(rows, timer);
    std::printf("  peak memory after building and saving %.0f MB\n", PeakMegabytes());
    if (!outFile.isEmpty()) {
        WriteFileAtomically(outFile, bytes);
        std::printf("  written to %s\n", qPrintable(outFile));
    }
    timer.restart();

    XmlDocument loaded = XmlDocument::parse(bytes);
    Report("parse", rows, timer);

    double sum = 0;
    int count = 0;
    const XmlNode first = findNodeByPath(loaded.documentElement(), QStringLiteral("WyciagWiersz"), true);
    for (XmlNode row = first; row && row.name() == first.name(); row = row.nextSibling()) {
        ++count;
        for (XmlNode child = row.firstChild(); child; child = child.nextSibling()) {
            const QString name = nodeLocalName(child);
            const QString text = nodeText(child).trimmed();
            if (name == QLatin1String("KwotaOperacji"))
                sum += text.toDouble();
        }
    }
    Report("read every row (local name, text)", rows, timer);
    std::printf("  %d rows read, %zu MB of XML, sum %.2f, peak memory so far %.0f MB\n", count,
                static_cast<size_t>(bytes.size() >> 20), sum, PeakMegabytes());
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    std::printf("tzXML over libxml2: JPK_WB rows built, saved, parsed and read\n");
    if (argc > 2) {
        Run(n, QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    for (int part : {n / 4, n / 2, n})
        Run(part);
    return 0;
}
