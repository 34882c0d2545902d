#include "translations.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace jpkwb::gui {

namespace {

// The texts of Qt's print dialogs that Qt's own Polish translation leaves in English, by their
// English text; the context does not matter, since each means the same wherever it appears.
const char* const kPrintDialogTexts[][2] = {
    {"Pages", "Strony"},
    {"Double Sided Printing", "Drukowanie dwustronne"},
    {"Off", "Wyłączone"},
    {"Long side binding", "Oprawa wzdłuż dłuższej krawędzi"},
    {"Short side binding", "Oprawa wzdłuż krótszej krawędzi"},
    {"Advanced", "Zaawansowane"},
    {"There are conflicts in some options. Please fix them.", "Niektóre opcje wykluczają się. Popraw je."},
    {"Day (06:00 to 17:59)", "Dzień (06:00 do 17:59)"},
    {"Night (18:00 to 05:59)", "Noc (18:00 do 05:59)"},
    {"Second Shift (16:00 to 23:59)", "Druga zmiana (16:00 do 23:59)"},
    {"Third Shift (00:00 to 07:59)", "Trzecia zmiana (00:00 do 07:59)"},
};

// The print dialogs' contexts: the dialog, its page setup, its options and the printer's
// properties.
bool IsPrintDialogContext(const char* context) {
    const QByteArray name(context);
    return name.startsWith("QPrint") || name.startsWith("QPageSetup") || name.startsWith("QUnixPrint") ||
           name.startsWith("QCups") || name.startsWith("QPPD");
}

// The program's own small translation, asked before Qt's.
class OwnTranslator : public QTranslator {
public:
    OwnTranslator() {
        for (const auto& text : kPrintDialogTexts)
            m_texts.insert(QByteArray(text[0]), QString::fromUtf8(text[1]));
    }
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (!context || !sourceText || !IsPrintDialogContext(context))
            return QString();
        QByteArray key(sourceText);
        key.replace("&", "");
        return m_texts.value(key);
    }
    bool isEmpty() const override { return false; }

private:
    QHash<QByteArray, QString> m_texts;
};

} // namespace

bool installQtTranslations(QTranslator& translator) {
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    QLocale::setDefault(polish);
    if (!translator.load(polish, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

void installOwnTranslations() {
    // Installed after Qt's, so that it is asked first.
    static OwnTranslator own;
    QCoreApplication::removeTranslator(&own);
    QCoreApplication::installTranslator(&own);
}

} // namespace jpkwb::gui
