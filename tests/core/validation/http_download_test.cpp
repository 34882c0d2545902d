#include "common/recording_ui.h"
#include "validation/http_download.h"

#include "local_http_server.h"
#include "qt_printers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

QByteArray Payload(qsizetype size) {
    QByteArray data(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        data[i] = static_cast<char>('a' + i % 26);
    return data;
}

QString FailureMessage(const QString& url, const QString& reason) {
    return QStringLiteral("Błąd pobierania z ") + url + u'\r' + reason;
}

class HttpDownloadTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listening());
        server.answer("/plik.xsd", {"200 OK", {}, body, -1});
        server.answer("/przeniesiony", {"302 Found", "Location: /plik.xsd\r\n", "gdzie indziej", -1});
        server.answer("/blad", {"500 Internal Server Error", {}, "awaria", -1});
        server.answer("/wolno", {"200 OK", {}, Payload(2'000'000), 64'000});
    }

    LocalHttpServer server;
    const QByteArray body = Payload(300'000);
    RecordingUi ui;
};

TEST_F(HttpDownloadTest, StreamFormFetchesTheBodyWithTheRequestHeadersAndRewinds) {
    QByteArray received;
    QBuffer stream(&received);
    stream.open(QIODevice::ReadWrite);
    const QString url = server.url(QStringLiteral("/plik.xsd"));

    EXPECT_TRUE(DownloadToStream(QStringLiteral("Pobieranie:plik.xsd"), url, stream, ui));
    EXPECT_EQ(received, body);
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(u'|').toStdString();
    ASSERT_FALSE(ui.transferDone.isEmpty());
    EXPECT_EQ(ui.transferDone.last(), body.size());
    EXPECT_EQ(ui.transferTotals.last(), body.size());

    ASSERT_EQ(server.requests.size(), 1);
    const QByteArray& head = server.requests.first();
    EXPECT_TRUE(head.startsWith("GET /plik.xsd HTTP/1.1\r\n")) << head.toStdString();
    for (const char* line : {"User-Agent: Mozilla/3.0 (compatible; Indy Library)", "Accept: text/html,*/*",
                             "Accept-Encoding: iso-8859-2", "Content-Type: text/html; charset=ISO-8859-1"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(head.contains(QByteArray("\r\n") + line + "\r\n") || head.endsWith(QByteArray("\r\n") + line))
            << head.toStdString();
    }
}

TEST_F(HttpDownloadTest, ErrorStatusOrRedirectFailsWithTheStatusAndWritesNothing) {
    struct Case {
        const char* path;
        const char* reason;
    } cases[] = {
        {"/brak", "HTTP/1.1 404 Not Found"},
        {"/przeniesiony", "HTTP/1.1 302 Found"},
        {"/blad", "HTTP/1.1 500 Internal Server Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RecordingUi caseUi;
        QByteArray received;
        QBuffer stream(&received);
        stream.open(QIODevice::ReadWrite);
        const QString url = server.url(QString::fromLatin1(c.path));
        server.requests.clear();

        EXPECT_FALSE(DownloadToStream(QStringLiteral("x"), url, stream, caseUi));
        EXPECT_EQ(caseUi.texts(), QStringList{FailureMessage(url, QString::fromLatin1(c.reason))});
        EXPECT_TRUE(received.isEmpty());
        // A redirect is not followed: the server sees one request only.
        EXPECT_EQ(server.requests.size(), 1);
    }
}

TEST_F(HttpDownloadTest, CancelInTheMiddleStopsTheTransfer) {
    QByteArray received;
    QBuffer stream(&received);
    stream.open(QIODevice::ReadWrite);
    ui.cancelAtBytes = 1;
    const QString url = server.url(QStringLiteral("/wolno"));

    EXPECT_FALSE(DownloadToStream(QStringLiteral("x"), url, stream, ui));
    EXPECT_EQ(ui.texts(), QStringList{FailureMessage(url, QStringLiteral("Przerwano pobieranie"))});
    ASSERT_FALSE(ui.transferDone.isEmpty());
    EXPECT_GT(ui.transferDone.last(), 0);
    EXPECT_LT(ui.transferDone.last(), 2'000'000);
    EXPECT_EQ(ui.transferTotals.last(), 2'000'000);
    // What arrived before the stop stays in the caller's stream.
    EXPECT_LT(received.size(), 2'000'000);
}

TEST_F(HttpDownloadTest, FileFormKeepsTheFileOnlyAfterSuccess) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("pobrany.xsd"));

    ASSERT_TRUE(DownloadToFile(QStringLiteral("x"), target, server.url(QStringLiteral("/plik.xsd")), ui));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);
    file.close();

    struct Case {
        const char* path;
        qint64 cancelAt;
    } failures[] = {{"/brak", -1}, {"/przeniesiony", -1}, {"/wolno", 1}};
    for (const Case& c : failures) {
        SCOPED_TRACE(c.path);
        RecordingUi caseUi;
        caseUi.cancelAtBytes = c.cancelAt;
        ASSERT_TRUE(QFile::exists(target)); // the file of the earlier success, replaced or removed now
        EXPECT_FALSE(DownloadToFile(QStringLiteral("x"), target, server.url(QString::fromLatin1(c.path)), caseUi));
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(caseUi.messages.size(), 1);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "no partial file is left aside";
        RecordingUi againUi;
        ASSERT_TRUE(DownloadToFile(QStringLiteral("x"), target, server.url(QStringLiteral("/plik.xsd")), againUi));
    }
}

TEST_F(HttpDownloadTest, FileThatCannotBeCreatedFetchesNothing) {
    const QString target = QStringLiteral("/nonexistent-folder-jpkwb/plik.xsd");
    EXPECT_FALSE(DownloadToFile(QStringLiteral("x"), target, server.url(QStringLiteral("/plik.xsd")), ui));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("Błąd możliwości zapisu do pliku ") + target + u'\r'))
        << ui.messages[0].text.toStdString();
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(HttpDownloadTest, HttpsIsSpokenAndAPlainServerFailsTheHandshake) {
    QString url = server.url(QStringLiteral("/plik.xsd"));
    url.replace(QStringLiteral("http://"), QStringLiteral("https://"));
    QByteArray received;
    QBuffer stream(&received);
    stream.open(QIODevice::ReadWrite);
    EXPECT_FALSE(DownloadToStream(QStringLiteral("x"), url, stream, ui));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("Błąd pobierania z ") + url + u'\r'));
    EXPECT_FALSE(ui.messages[0].text.contains(QStringLiteral("Nieobsługiwany adres")));
    EXPECT_TRUE(received.isEmpty());
}

TEST(HttpGet, RefusesAddressesOtherThanHttp) {
    for (const char* address :
         {"ftp://127.0.0.1/plik.xsd", "file:///etc/hostname", "Schemat.xsd", "urn:x/schemat.xsd"}) {
        SCOPED_TRACE(address);
        RecordingUi ui;
        QByteArray received;
        QBuffer sink(&received);
        sink.open(QIODevice::WriteOnly);
        const HttpGetResult result = HttpGet(QString::fromLatin1(address), sink, ui);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.errorText.startsWith(QStringLiteral("Nieobsługiwany adres")))
            << result.errorText.toStdString();
        EXPECT_TRUE(received.isEmpty());
    }
}

} // namespace
