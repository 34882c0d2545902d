#pragma once
// A "billion laughs" JPK document: twelve levels of entities, each ten times the one below.
// A safe parser refuses it at once; an unsafe one expands it to gigabytes.
#include <QByteArray>

namespace jpktest {

inline QByteArray EntityBombJpk() {
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE JPK [\n <!ENTITY a0 \"hahahahahahahahahaha\">\n";
    for (int i = 1; i <= 12; ++i) {
        bomb += " <!ENTITY a" + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k)
            bomb += "&a" + QByteArray::number(i - 1) + ";";
        bomb += "\">\n";
    }
    bomb += "]>\n<JPK><Naglowek><KodUrzedu>&a12;</KodUrzedu></Naglowek></JPK>\n";
    return bomb;
}

} // namespace jpktest
