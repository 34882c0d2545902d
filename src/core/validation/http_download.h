#pragma once
// Fetching one file over HTTP or HTTPS with a single GET: progress and cancel through the UI seam,
// no redirects followed, any answer but success an error. The window's download dialog shows the
// progress that Ui::transferProgress reports; the engine does the transfer.
#include <QString>

class QIODevice;

namespace jpkwb {

class Ui;

struct HttpGetResult {
    bool ok = false;
    bool cancelled = false; // Ui::transferProgress asked to stop
    QString errorText;      // why it failed: the status line, the connection's error, the stop
};

// One GET of `address` (http or https; a certificate is checked), its body written to `sink` as it
// arrives. Request headers: User-Agent "Mozilla/3.0 (compatible; Indy Library)", Accept
// "text/html,*/*", Accept-Encoding "iso-8859-2", Content-Type "text/html; charset=ISO-8859-1"; no
// proxy, no authentication. A redirect or any status outside 2xx fails with "HTTP/1.1 <code> <reason>"
// and writes nothing. Progress goes to ui.transferProgress(count so far, announced total or -1);
// false from it stops the transfer. Needs a QCoreApplication (the transfer runs a local event loop).
HttpGetResult HttpGet(const QString& address, QIODevice& sink, Ui& ui);

// The stream form: fetches `adres_pobrania` into the caller's open `stream` and puts the stream
// back to its beginning. A failed GET shows "Błąd pobierania z " + address + "\r" + the reason; the
// bytes that arrived stay in the stream. `naglowek` is the heading the window's dialog shows.
bool DownloadToStream(const QString& naglowek, const QString& adres_pobrania, QIODevice& stream, Ui& ui);

// The file form: creates (or replaces) `fn_pobrany` with what `adres_pobrania` answers. The file is
// written aside and renamed into place on success; after a failure no file is left at that name.
// A file that cannot be created shows "Błąd możliwości zapisu do pliku " + name + "\r" + reason and
// fetches nothing.
bool DownloadToFile(const QString& naglowek, const QString& fn_pobrany, const QString& adres_pobrania, Ui& ui);

} // namespace jpkwb
