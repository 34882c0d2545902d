// The tab "Opis pól:": the schema shown re-indented, downloaded first when it is missing, and the
// lengths report of the text columns.
#include "app/actions.h"
#include "app/workspace.h"
#include "common/error.h"
#include "common/file_io.h"
#include "common/ui.h"
#include "validation/http_download.h"


namespace jpkwb {

bool loadSchemaDescriptions(Ui& ui, QString& memoText, const QString& address, const SchemaFolders& folders) {
    const QString fileName = QString::fromLatin1(kJpkWbSchemaFileName);
    QString path = findSchemaFile(fileName, folders);
    if (path.isEmpty()) {
        path = schemaDownloadTarget(fileName, folders);
        bool downloaded = false;
        if (!address.isEmpty()) {
            // Written aside and renamed into place, under the same rules as every file written.
            AtomicFileWriter file(path);
            if (!file.open(QIODevice::WriteOnly)) {
                ui.error(file.errorString());
                return false;
            }
            HttpDownload download(address, file);
            ui.waitFor(QStringLiteral("Pobieranie:") + fileName, download);
            downloaded = download.succeeded();
            if (!downloaded)
                ui.inform(downloadFailedMessage(download));
            if (downloaded) {
                try {
                    file.commit();
                } catch (const Error& e) {
                    ui.error(e.message());
                    downloaded = false;
                }
            }
            // Without a commit the writer leaves nothing at the path.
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
