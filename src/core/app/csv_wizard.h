#pragma once
// The column wizard's engine: the settings that import a CSV layout (import/csv_layout.h), put into
// a workspace or written as an ordinary settings file, and a preview of the rows they give.
#include "import/csv_layout.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace jpkwb {

class Workspace;

// The settings of the layout as key and value pairs of the settings file, in the order written:
// the encoding, separator, decimal sign and date layout, no header import, statement rows from a
// common file between the line before them and the line after them. Rows that open the file have
// no line before them; they are read as a file of their own ("Importuj Wyciągi").
QList<std::pair<QString, QString>> csvLayoutSettings(const CsvLayout& layout);

// Puts the layout's settings and its statement connection table into the workspace, as the user
// would set them (the table's change flag set, so that the settings file keeps it).
void applyCsvLayout(Workspace& workspace, const CsvLayout& layout);

// Writes the settings file of the layout (Windows-1250, written aside and renamed into place): the
// window's section with "FormVersion", the settings above and the statement table "WB". Throws
// jpkwb::Error when the layout lacks a date or an amount, or the file cannot be written.
void writeCsvLayoutSettings(const CsvLayout& layout, const QString& path);

// The rows that the layout's settings import from the file, as a fresh start with that settings
// file would: up to `limit` rows as texts of the statement columns (date, name, title, amount,
// balance), their count, and the messages of the import.
struct CsvPreview {
    QList<QStringList> rows;
    qsizetype rowCount = 0;
    QStringList messages;
    bool failed = false; // an error message was shown
};
CsvPreview previewCsvLayout(const CsvLayout& layout, const QString& fileName, int limit);

} // namespace jpkwb
