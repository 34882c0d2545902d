/*
 * Compares a node name with one path segment: a leading "^" is dropped, a segment without ":"
 * ignores the name's prefix, and "*" turns the part before it into a prefix match.
 */
#include "xml/node_name.h"

namespace jpkwb {

bool nodeNameMatches(QStringView nodeName, QStringView segment) {
    if (segment.startsWith(u'^'))
        segment = segment.mid(1);
    QStringView name = nodeName;
    if (!segment.contains(u':')) {
        const qsizetype colon = name.indexOf(u':');
        if (colon >= 0)
            name = name.mid(colon + 1);
    }
    const qsizetype star = segment.indexOf(u'*');
    if (star >= 0)
        return name.startsWith(segment.left(star));
    return name == segment;
}

} // namespace jpkwb
