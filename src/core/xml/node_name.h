#pragma once
// The name rule of node paths: a leading "^" is dropped; a segment without ":" is compared with the
// node name less its prefix; a "*" makes the part before it a prefix of the name; case matters.
#include <QStringView>

namespace jpkwb {

bool nodeNameMatches(QStringView nodeName, QStringView segment);

} // namespace jpkwb
