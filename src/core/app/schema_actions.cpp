// The tab "Opis pól:": the schema shown re-indented, downloaded first when it is missing, and the
// lengths report of the text columns.
#include "app/actions.h"
#include "app/workspace.h"
#include "common/error.h"
#include "common/ui.h"
#include "validation/http_download.h"

#include <QSaveFile>

namespace jpkwb {

bool loadSchemaDescriptions(Ui& ui, QString& memoText, const QString& address, const SchemaFolders& folders) {
    const QString fileName = QString::fromLatin1(kJpkWbSchemaFileName);
    QString path = findSchemaFile(fileName, folders);
    if (path.isEmpty()) {
        path = schemaDownloadTarget(fileName, folders);
        bool downloaded = false;
        if (!address.isEmpty()) {
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly)) {
                ui.error(QStringLiteral("Nie można utworzyć pliku \"%1\": %2").arg(path, file.errorString()));
                return false;
            }
            HttpDownload download(address, file);
            ui.waitFor(QStringLiteral("Pobieranie:") + fileName, download);
            downloaded = download.succeeded();
            if (!downloaded)
                ui.inform(downloadFailedMessage(download));
            if (downloaded && !file.commit()) {
                ui.error(QStringLiteral("Błąd zapisu pliku \"%1\": %2").arg(path, file.errorString()));
                downloaded = false;
            }
            if (!downloaded)
                file.cancelWriting(); // nothing is left at the path

        }
        if (!downloaded) {
            ui.inform(QStringLiteral("Brak pliku : ") + path);
            return false;
        }
    }
    try {
        memoText = readSchemaText(path);
        memoText = indentXmlText(memoText);
    } catch (const Error& e) {
        ui.error(e.message());
        return false;
    }
    return true;
}

void showMaxLen(const Workspace& workspace, Ui& ui) {
    ui.inform(maxLenText(workspace.statementRows().longestSeen()));
}

} // namespace jpkwb
