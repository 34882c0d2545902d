/*
 * Downloads one URL into a device the caller owns. start() checks the address and issues a GET on
 * a network manager of its own. Each readyRead goes to takeData, which writes the chunk and
 * reports progress. The reply's finished signal goes to finish, which picks the outcome and passes
 * it to end. end() acts only once, releases the reply and emits finished. cancel() only aborts, so
 * a cancelled transfer still ends through finish.
 */
#include "validation/http_download.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace jpkwb {

namespace {

// A transfer that receives nothing for this long ends with an error instead of hanging.
constexpr int kTransferTimeoutMs = 60'000;

bool IsSuccess(int status) {
    return status >= 200 && status < 300;
}

QNetworkRequest MakeRequest(const QUrl& url) {
    QNetworkRequest request(url);
    // With manual redirects a 3xx answer is not followed. Since it is not 2xx, it ends as a
    // failure with its status line.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    request.setRawHeader("Accept", "text/html,*/*");
    request.setRawHeader("Accept-Encoding", "iso-8859-2");
    request.setRawHeader("Content-Type", "text/html; charset=ISO-8859-1");
    request.setTransferTimeout(kTransferTimeoutMs);
    return request;
}

int StatusOf(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QString StatusLine(const QNetworkReply& reply, int status) {
    const QString reason =
        QString::fromLatin1(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    // For example, status 404 with reason "Not Found" gives "HTTP/1.1 404 Not Found"; with no
    // reason phrase the result is "HTTP/1.1 404".
    return reason.isEmpty() ? QStringLiteral("HTTP/1.1 %1").arg(status)
                            : QStringLiteral("HTTP/1.1 %1 %2").arg(status).arg(reason);
}

} // namespace

HttpDownload::HttpDownload(QString address, QIODevice& sink, QObject* parent)
    : AsyncJob(parent), m_address(std::move(address)), m_sink(sink) {}

HttpDownload::~HttpDownload() {
    if (m_reply) {
        // Disconnecting first keeps the finished signal raised by the abort from reaching this
        // object while it is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void HttpDownload::start() {
    if (m_started)
        return;
    m_started = true;
    const QUrl url(m_address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        // Told after start() has returned, as every other end.
        QTimer::singleShot(0, this, [this] {
            end(false, QStringLiteral("Nieobsługiwany adres (tylko http i https): %1").arg(m_address));
        });
        return;
    }
    // Every transfer has a manager and so a connection of its own.
    m_manager = std::make_unique<QNetworkAccessManager>();
    m_manager->setProxy(QNetworkProxy::NoProxy);
    m_reply = m_manager->get(MakeRequest(url));
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpDownload::takeData);
    connect(m_reply, &QNetworkReply::finished, this, &HttpDownload::finish);
}

void HttpDownload::cancel() {
    if (m_finished || m_cancelled)
        return;
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

// Progress is counted here, chunk by chunk: QNetworkReply's own progress signal is throttled and
// stays silent when a slow server sends one chunk and then waits.
void HttpDownload::takeData() {
    if (!m_reply || !m_reply->isReadable())
        return;
    // The data is read out even when it is then dropped, so the reply's buffer does not keep
    // holding it.
    const QByteArray chunk = m_reply->readAll();
    // The body of a non-2xx answer is never written to the sink.
    if (chunk.isEmpty() || m_cancelled || !m_sinkError.isEmpty() || !IsSuccess(StatusOf(*m_reply)))
        return;
    // A short write aborts the transfer, and finish() then reports the sink's error in place of
    // the abort's.
    if (m_sink.write(chunk) != chunk.size()) {
        m_sinkError = m_sink.errorString();
        m_reply->abort();
        return;
    }
    m_received += chunk.size();
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // The total is -1 when the server sent no Content-Length.
    Q_EMIT progressed(m_received, length.isValid() ? length.toLongLong() : -1);
}

void HttpDownload::finish() {
    // Picks up any data still buffered before the outcome is decided.
    takeData();
    QNetworkReply& reply = *m_reply;
    const int code = StatusOf(reply);
    // The checks run in this order so that the cause is reported rather than its consequence. A
    // sink error or a cancel each abort the reply, which would otherwise show up as a network
    // error. Code 0 means no HTTP status was received.
    if (!m_sinkError.isEmpty())
        end(false, m_sinkError);
    else if (m_cancelled)
        end(false, QStringLiteral("Przerwano pobieranie"));
    else if (code != 0 && !IsSuccess(code))
        end(false, StatusLine(reply, code));
    else if (reply.error() != QNetworkReply::NoError)
        end(false, reply.errorString());
    else if (code == 0)
        end(false, QStringLiteral("Brak odpowiedzi HTTP"));
    else
        end(true, QString());
}

void HttpDownload::end(bool succeeded, const QString& errorText) {
    // Later calls are ignored, so the first outcome recorded stands.
    if (m_finished)
        return;
    m_finished = true;
    m_succeeded = succeeded;
    m_errorText = errorText;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    Q_EMIT finished();
}

QString downloadFailedMessage(const HttpDownload& download) {
    // The address and the reason are separated by a carriage return.
    return QStringLiteral("Błąd pobierania z ") + download.address() + u'\r' + download.errorText();
}

} // namespace jpkwb
