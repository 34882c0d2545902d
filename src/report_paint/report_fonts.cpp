/*
 * Names the font family the report paints with, searched once per process: each listed font file
 * that exists is registered with Qt's font database and the first family reported is kept,
 * otherwise an installed family of the expected name is used.
 */
#include "report_fonts.h"

#include "common/error.h"

#include <QFile>
#include <QFontDatabase>

#include <mutex>

namespace jpkwb {

namespace {

const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};
const char kFamily[] = "DejaVu Sans";

} // namespace

QString reportFontFamily() {
    static std::once_flag once;
    static QString family;
    std::call_once(once, [] {
        // Registered from the package's files, so that no other font of the same name stands in.
        for (const char* path : kFontFiles) {
            if (!QFile::exists(QString::fromLatin1(path)))
                continue;
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            // Later files are registered too, but the name stays the first one found.
            if (family.isEmpty() && !families.isEmpty())
                family = families.first();
        }
        if (family.isEmpty() && QFontDatabase::hasFamily(QString::fromLatin1(kFamily)))
            family = QString::fromLatin1(kFamily);
    });
    // Checked on every call: the search is not repeated, so after a failed search each later call
    // throws too.
    if (family.isEmpty())
        throw Error(QStringLiteral("Brak czcionki %1 (pakiet fonts-dejavu-core), której raport potrzebuje dla "
                                   "polskich liter")
                        .arg(QLatin1String(kFamily)));
    return family;
}

} // namespace jpkwb
