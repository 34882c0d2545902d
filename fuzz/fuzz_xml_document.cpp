// libFuzzer target: any bytes as an XML file. A document that parses is searched with a few paths
// of the JPK_WB reader, its texts, dates and amounts are read, some are set and removed, rows are
// copied, and it is saved and parsed again. Nothing may crash, leak or hang.
#include "common/error.h"
#include "common/notes.h"
#include "xml/node_path.h"
#include "xml/xml_document.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace jpkwb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    XmlDocument doc;
    try {
        doc = XmlDocument::parse(bytes);
    } catch (const Error&) {
        return 0;
    }
    NoteList ui;
    const XmlNode root = doc.documentElement();
    static const char* const kPaths[] = {
        "Naglowek", "^Naglowek|DataOd", "Podmiot1|AdresPodmiotu|Gmina", "*", "Wyciag*", "etd:NIP", "a|^b|c", "^*|^*|^*",
        "#text",    "#comment"};
    try {
        for (const char* path : kPaths) {
            const QString p = QString::fromLatin1(path);
            const XmlNode node = findNodeByPath(root, p, true);
            (void)nodeText(node);
            (void)nodeLocalName(node);
            (void)nodeAttribute(node, QStringLiteral("kodSystemowy"));
            (void)dateByPath(root, p);
            (void)amountByPath(root, p, ui);
            (void)textByPath(node, QStringLiteral("^*"), QString(), false, ui);
        }
        if (XmlNode row = findNodeByPath(root, QStringLiteral("*|*"), true); row && row.isElement())
            if (row.parent() && row.parent().isElement())
                row.insertAfter(row.cloneDeep());
        setTextByPath(root, QStringLiteral("*|*"), QStringLiteral("x & <y>"), ui);
        setAmountByPath(root, QStringLiteral("#text"), -0.125);
        removeNodeByPath(root, QStringLiteral("*|*|*"), ui);
    } catch (const Error&) {
        // An element with child elements refuses text: an error the caller reports.
    }
    // What was saved must parse again, unless the root element itself was removed.
    const QByteArray saved = doc.toUtf8Bytes();
    if (!doc.documentElement())
        return 0;
    try {
        XmlDocument::parse(saved);
    } catch (const Error& e) {
        std::fprintf(stderr, "saved document does not parse: %s\n", e.what());
        std::abort();
    }
    return 0;
}
