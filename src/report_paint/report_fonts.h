#pragma once
// The typeface of the report: DejaVu Sans, which the package depends on (fonts-dejavu-core), so that
// every Polish letter has its glyph and the PDF embeds the font it was written with.
#include <QString>

namespace jpkwb {

// The family name to use, the font files registered with the application once. Throws jpkwb::Error
// when neither the files nor the family can be found.
QString reportFontFamily();

} // namespace jpkwb
