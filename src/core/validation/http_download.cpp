#include "validation/http_download.h"

#include "common/error.h"
#include "common/ui.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

#include <memory>

namespace jpkwb {

namespace {

// A transfer that receives nothing for this long ends with an error instead of hanging.
constexpr int kTransferTimeoutMs = 60'000;

bool IsSuccess(int status) {
    return status >= 200 && status < 300;
}

QNetworkRequest MakeRequest(const QUrl& url) {
    QNetworkRequest request(url);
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

QString StatusLine(const QNetworkReply& reply, int status) {
    const QString reason =
        QString::fromLatin1(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    return reason.isEmpty() ? QStringLiteral("HTTP/1.1 %1").arg(status)
                            : QStringLiteral("HTTP/1.1 %1 %2").arg(status).arg(reason);
}

} // namespace

HttpGetResult HttpGet(const QString& address, QIODevice& sink, Ui& ui) {
    HttpGetResult result;
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        result.errorText = QStringLiteral("Nieobsługiwany adres (tylko http i https): %1").arg(address);
        return result;
    }
    if (!QCoreApplication::instance()) {
        result.errorText = QStringLiteral("Pobieranie wymaga działającego programu (brak pętli zdarzeń)");
        return result;
    }

    // Every transfer has a manager and so a connection of its own.
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    std::unique_ptr<QNetworkReply> reply(manager.get(MakeRequest(url)));
    QNetworkReply* r = reply.get();

    bool cancelled = false;
    QString sinkError;
    qint64 received = 0;
    auto status = [r] { return r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    // Progress is counted here, chunk by chunk: QNetworkReply's own progress signal is throttled
    // and stays silent when a slow server sends one chunk and then waits.
    auto takeData = [&] {
        if (!r->isReadable())
            return;
        const QByteArray chunk = r->readAll();
        if (chunk.isEmpty() || cancelled || !sinkError.isEmpty() || !IsSuccess(status()))
            return;
        if (sink.write(chunk) != chunk.size()) {
            sinkError = sink.errorString();
            r->abort();
            return;
        }
        received += chunk.size();
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (!ui.transferProgress(received, length.isValid() ? length.toLongLong() : -1)) {
            cancelled = true;
            r->abort();
            return;
        }
        ui.processEvents();
    };

    QEventLoop loop;
    QObject::connect(r, &QNetworkReply::readyRead, &loop, takeData);
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!r->isFinished())
        loop.exec();
    takeData();

    const int code = status();
    if (!sinkError.isEmpty())
        result.errorText = sinkError;
    else if (cancelled) {
        result.cancelled = true;
        result.errorText = QStringLiteral("Przerwano pobieranie");
    } else if (code != 0 && !IsSuccess(code))
        result.errorText = StatusLine(*r, code);
    else if (r->error() != QNetworkReply::NoError)
        result.errorText = r->errorString();
    else if (code == 0)
        result.errorText = QStringLiteral("Brak odpowiedzi HTTP");
    else
        result.ok = true;
    return result;
}

bool DownloadToStream(const QString& naglowek, const QString& adres_pobrania, QIODevice& stream, Ui& ui) {
    Q_UNUSED(naglowek) // shown by the window's dialog only
    bool sukces = false;
    try {
        const HttpGetResult got = HttpGet(adres_pobrania, stream, ui);
        if (!got.ok)
            ui.inform(QStringLiteral("Błąd pobierania z ") + adres_pobrania + u'\r' + got.errorText);
        sukces = got.ok;
        ui.processEvents();
        if (!stream.isSequential())
            stream.seek(0);
    } catch (const Error& e) {
        ui.inform(QStringLiteral("Błąd pobierania ") + adres_pobrania + u'\r' + e.message());
        return false;
    } catch (const std::exception& e) {
        ui.inform(QStringLiteral("Błąd pobierania ") + adres_pobrania + u'\r' + QString::fromLocal8Bit(e.what()));
        return false;
    }
    return sukces;
}

bool DownloadToFile(const QString& naglowek, const QString& fn_pobrany, const QString& adres_pobrania, Ui& ui) {
    Q_UNUSED(naglowek)
    QSaveFile file(fn_pobrany);
    if (!file.open(QIODevice::WriteOnly)) {
        ui.inform(QStringLiteral("Błąd możliwości zapisu do pliku ") + fn_pobrany + u'\r' + file.errorString());
        return false;
    }
    const HttpGetResult got = HttpGet(adres_pobrania, file, ui);
    bool sukces = got.ok && file.commit();
    if (got.ok && !sukces)
        ui.inform(QStringLiteral("Błąd pobierania z ") + adres_pobrania + u'\r' + file.errorString());
    else if (!got.ok)
        ui.inform(QStringLiteral("Błąd pobierania z ") + adres_pobrania + u'\r' + got.errorText);
    if (!sukces) {
        file.cancelWriting();
        QFile::remove(fn_pobrany);
    }
    ui.processEvents();
    return sukces;
}

} // namespace jpkwb
