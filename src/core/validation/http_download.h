#pragma once
// Fetching one file over HTTP or HTTPS with a single GET, asynchronously: the download runs in the
// event loop of its thread and tells by signals how it goes; whoever waits for it keeps that loop
// running (the window's download dialog, or an event loop of the command line). No redirects are
// followed and any answer but success is an error.
#include "common/async_job.h"

#include <QString>

#include <memory>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

namespace jpkwb {

class HttpDownload : public AsyncJob {
    Q_OBJECT
public:
    // One GET of `address` (http or https; a certificate is checked), its body written to `sink` as
    // it arrives. Request headers: User-Agent "Mozilla/3.0 (compatible; Indy Library)", Accept
    // "text/html,*/*", Accept-Encoding "iso-8859-2", Content-Type "text/html; charset=ISO-8859-1";
    // no proxy, no authentication. A redirect or any status outside 2xx fails with "HTTP/1.1 <code>
    // <reason>" and writes nothing. A transfer that receives nothing for 60 s fails.
    HttpDownload(QString address, QIODevice& sink, QObject* parent = nullptr);
    ~HttpDownload() override;

    void start() override;
    // Stops the transfer; it then ends as failed with "Przerwano pobieranie".
    void cancel() override;
    bool isFinished() const override { return m_finished; }

    const QString& address() const { return m_address; }
    bool succeeded() const { return m_succeeded; }
    bool wasCancelled() const { return m_cancelled; }
    // Why it failed: the status line, the connection's error, the stop.
    const QString& errorText() const { return m_errorText; }
    qint64 received() const { return m_received; }

private:
    void takeData();
    void finish();
    void end(bool succeeded, const QString& errorText);

    QString m_address;
    QIODevice& m_sink;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    QNetworkReply* m_reply = nullptr;
    qint64 m_received = 0;
    bool m_started = false;
    bool m_finished = false;
    bool m_succeeded = false;
    bool m_cancelled = false;
    QString m_sinkError;
    QString m_errorText;
};

// The message when a download failed: "Błąd pobierania z " + address + "\r" + the reason.
QString downloadFailedMessage(const HttpDownload& download);

} // namespace jpkwb
