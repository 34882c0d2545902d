/*
 * Runs HttpDownload against a LocalHttpServer on this machine. Each test checks what reached the
 * caller's sink, the progress and cancel traffic recorded by a RecordingUi, the finished signal
 * and the error text. Every test builds a download over a QIODevice it owns and hands it to
 * ui.waitFor, after which the download is expected to be finished. The assertions then read the
 * download's state and the request heads the server recorded. The fixture sets the server's
 * answers once per test, and failures are checked both through errorText and through
 * downloadFailedMessage.
 */
#include "common/recording_ui.h"
#include "validation/http_download.h"

#include "local_http_server.h"
#include "qt_printers.h"

#include <QBuffer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace jpkwb;

namespace {

// Builds size bytes cycling through 'a' to 'z', so a dropped or misplaced chunk changes the
// content; for example, index 27 holds 'b' because 27 % 26 is 1.
QByteArray Payload(qsizetype size) {
    QByteArray data(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        data[i] = static_cast<char>('a' + i % 26);
    return data;
}

// The text downloadFailedMessage is expected to give: the fixed prefix, the address, a carriage
// return, then the reason.
QString FailureMessage(const QString& url, const QString& reason) {
    return QStringLiteral("Błąd pobierania z ") + url + u'\r' + reason;
}

// A sink that takes nothing, as a full disk does.
class RefusingDevice : public QIODevice {
public:
    // The device must be open for writing so that writes reach writeData and fail there; the error
    // string is what the download is expected to report as its errorText.
    RefusingDevice() {
        open(QIODevice::WriteOnly);
        setErrorString(QStringLiteral("Brak miejsca na dysku"));
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Returning -1 makes every write fail with nothing taken, so received() must stay 0.
    qint64 writeData(const char*, qint64) override { return -1; }
};

class HttpDownloadTest : public testing::Test {
protected:
    // Each path gets a status line, extra header lines, a body and a last field that is -1 for all
    // but /wolno. The cancel test needs that path's 2,000,000-byte body still arriving after the
    // first bytes. /brak has no answer, and the test expects the server to give 404 for it.
    void SetUp() override {
        // Stops the test before any download runs if the server is not listening.
        ASSERT_TRUE(server.listening());
        server.answer("/plik.xsd", {"200 OK", {}, body, -1});
        server.answer("/przeniesiony", {"302 Found", "Location: /plik.xsd\r\n", "gdzie indziej", -1});
        server.answer("/blad", {"500 Internal Server Error", {}, "awaria", -1});
        server.answer("/wolno", {"200 OK", {}, Payload(2'000'000), 64'000});
    }

    LocalHttpServer server;
    // Built when the fixture is constructed, before SetUp runs, so SetUp and the tests compare
    // against the same 300,000 bytes.
    const QByteArray body = Payload(300'000);
    RecordingUi ui;
};

TEST_F(HttpDownloadTest, FetchesTheBodyWithTheRequestHeaders) {
    QByteArray received;
    QBuffer sink(&received);
    sink.open(QIODevice::WriteOnly);
    const QString url = server.url(QStringLiteral("/plik.xsd"));
    // sink is declared before download, so it is destroyed after it.
    HttpDownload download(url, sink);
    // The spy is attached before waiting so that the one finished emission is counted.
    QSignalSpy finished(&download, &AsyncJob::finished);

    ui.waitFor(QStringLiteral("Pobieranie:plik.xsd"), download);
    EXPECT_TRUE(download.isFinished());
    EXPECT_TRUE(download.succeeded());
    EXPECT_FALSE(download.wasCancelled());
    EXPECT_TRUE(download.errorText().isEmpty()) << download.errorText().toStdString();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(received, body);
    EXPECT_EQ(download.received(), body.size());
    // The download tells nothing itself: its caller decides what the user reads.
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(u'|').toStdString();

    // The progress counts the bytes up to the whole body, against the announced total.
    ASSERT_FALSE(ui.progressReports.isEmpty());
    // With the 300,000-byte body, the last report must be (300000, 300000): every byte counted
    // against the total the server announced.
    EXPECT_EQ(ui.progressReports.last(), (std::pair<qint64, qint64>(body.size(), body.size())));
    // Counts must strictly grow, so no report repeats or goes back.
    for (qsizetype i = 1; i < ui.progressReports.size(); ++i)
        EXPECT_GT(ui.progressReports[i].first, ui.progressReports[i - 1].first) << i;
    EXPECT_EQ(ui.progressEnds, 1);

    // Exactly one request went out; a retry or a followed redirect would add another head.
    ASSERT_EQ(server.requests.size(), 1);
    const QByteArray& head = server.requests.first();
    EXPECT_TRUE(head.startsWith("GET /plik.xsd HTTP/1.1\r\n")) << head.toStdString();
    for (const char* line : {"User-Agent: Mozilla/3.0 (compatible; Indy Library)", "Accept: text/html,*/*",
                             "Accept-Encoding: iso-8859-2", "Content-Type: text/html; charset=ISO-8859-1"}) {
        SCOPED_TRACE(line);
        // A header must sit between CRLFs, or be the last line if the recorded head ends without
        // one; the framing keeps a header from matching inside a longer line.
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
    // Each case has its own RecordingUi and sink, so nothing carries over between cases; only the
    // fixture's server is shared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RecordingUi caseUi;
        QByteArray received;
        QBuffer sink(&received);
        sink.open(QIODevice::WriteOnly);
        const QString url = server.url(QString::fromLatin1(c.path));
        // Cleared because the shared server keeps the heads of earlier cases.
        server.requests.clear();

        HttpDownload download(url, sink);
        QSignalSpy finished(&download, &AsyncJob::finished);
        caseUi.waitFor(QStringLiteral("x"), download);
        EXPECT_TRUE(download.isFinished());
        EXPECT_FALSE(download.succeeded());
        EXPECT_FALSE(download.wasCancelled());
        EXPECT_EQ(finished.count(), 1);
        // The error text is the status line as the server sent it, for example "HTTP/1.1 302
        // Found".
        EXPECT_EQ(download.errorText(), QString::fromLatin1(c.reason));
        EXPECT_EQ(downloadFailedMessage(download), FailureMessage(url, QString::fromLatin1(c.reason)));
        // The bodies of these answers ("gdzie indziej", "awaria") must not reach the sink.
        EXPECT_TRUE(received.isEmpty());
        EXPECT_EQ(download.received(), 0);
        EXPECT_TRUE(caseUi.messages.isEmpty());
        // A redirect is not followed: the server sees one request only.
        EXPECT_EQ(server.requests.size(), 1);
    }
}

TEST_F(HttpDownloadTest, CancelInTheMiddleStopsTheTransfer) {
    QByteArray received;
    QBuffer sink(&received);
    sink.open(QIODevice::WriteOnly);
    const QString url = server.url(QStringLiteral("/wolno"));
    // The stop is asked for once the first bytes have arrived; the server then sends nothing more.
    ui.cancelWhen = [](qint64 done, qint64) { return done > 0; };
    // cancelWhen is set before the download starts, so it is already in place when the first
    // progress report arrives.
    HttpDownload download(url, sink);

    ui.waitFor(QStringLiteral("x"), download);
    EXPECT_TRUE(ui.cancelled);
    EXPECT_TRUE(download.isFinished());
    EXPECT_TRUE(download.wasCancelled());
    EXPECT_FALSE(download.succeeded());
    EXPECT_EQ(download.errorText(), QStringLiteral("Przerwano pobieranie"));
    EXPECT_EQ(downloadFailedMessage(download), FailureMessage(url, QStringLiteral("Przerwano pobieranie")));
    ASSERT_FALSE(ui.progressReports.isEmpty());
    // The last report stops strictly between 0 and 2,000,000 bytes but still holds the full
    // announced total as its second value.
    EXPECT_GT(ui.progressReports.last().first, 0);
    EXPECT_LT(ui.progressReports.last().first, 2'000'000);
    EXPECT_EQ(ui.progressReports.last().second, 2'000'000);
    EXPECT_EQ(ui.progressEnds, 1);
    // What arrived before the stop stays in the caller's sink.
    EXPECT_GT(received.size(), 0);
    EXPECT_LT(received.size(), 2'000'000);
    // received() equals what the sink took, even when the transfer stops early.
    EXPECT_EQ(download.received(), received.size());
}

TEST_F(HttpDownloadTest, SinkThatTakesNothingFailsWithItsReason) {
    RefusingDevice sink;
    HttpDownload download(server.url(QStringLiteral("/plik.xsd")), sink);
    ui.waitFor(QStringLiteral("x"), download);
    EXPECT_TRUE(download.isFinished());
    EXPECT_FALSE(download.succeeded());
    // The sink's own error string becomes errorText, in place of a generic text.
    EXPECT_EQ(download.errorText(), QStringLiteral("Brak miejsca na dysku"));
    EXPECT_EQ(download.received(), 0);
}

TEST_F(HttpDownloadTest, HttpsIsSpokenAndAPlainServerFailsTheHandshake) {
    QString url = server.url(QStringLiteral("/plik.xsd"));
    // Only the scheme changes, so the download talks TLS to the same plain port, whose server
    // cannot complete the handshake.
    url.replace(QStringLiteral("http://"), QStringLiteral("https://"));
    QByteArray received;
    QBuffer sink(&received);
    sink.open(QIODevice::WriteOnly);
    HttpDownload download(url, sink);
    ui.waitFor(QStringLiteral("x"), download);
    EXPECT_TRUE(download.isFinished());
    EXPECT_FALSE(download.succeeded());
    EXPECT_FALSE(download.errorText().isEmpty());
    // The address is accepted as https and fails later, in the connection, instead of being
    // refused as unsupported.
    EXPECT_FALSE(download.errorText().startsWith(QStringLiteral("Nieobsługiwany adres")))
        << download.errorText().toStdString();
    EXPECT_TRUE(downloadFailedMessage(download).startsWith(QStringLiteral("Błąd pobierania z ") + url + u'\r'));
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(server.requests.isEmpty()); // no request went out in plain text
}

// Needs no server: every address here, the empty one included, is expected to fail without any
// connection.
TEST(HttpDownload, RefusesAddressesOtherThanHttp) {
    for (const char* address :
         {"ftp://127.0.0.1/plik.xsd", "file:///etc/hostname", "Schemat.xsd", "urn:x/schemat.xsd", ""}) {
        SCOPED_TRACE(address);
        RecordingUi ui;
        QByteArray received;
        QBuffer sink(&received);
        sink.open(QIODevice::WriteOnly);
        HttpDownload download(QString::fromLatin1(address), sink);
        QSignalSpy finished(&download, &AsyncJob::finished);
        ui.waitFor(QStringLiteral("x"), download);
        EXPECT_TRUE(download.isFinished());
        EXPECT_EQ(finished.count(), 1); // told also when it fails at once
        EXPECT_FALSE(download.succeeded());
        EXPECT_TRUE(download.errorText().startsWith(QStringLiteral("Nieobsługiwany adres")))
            << download.errorText().toStdString();
        EXPECT_TRUE(received.isEmpty());
    }
}

} // namespace
