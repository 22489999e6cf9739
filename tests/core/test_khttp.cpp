/*
 * Tests the program's HTTP helper against two local servers: a service double started afresh for
 * each test, and a bare listener that records the exact bytes a request carries. A test that needs
 * the raw bytes points the helper at the listener by setting VANTRO_SERVICE_URL to the listener's
 * port, awaits one call, then checks the recorded request line or body. The other tests drive the
 * double's modes and read back what it logged. Between them they check path encoding, headers,
 * form and multipart bodies, the fixed results given on failure, retries after a busy answer, and
 * how served numbers keep their digits. Tests that lower the timeout or the deadline leave them to
 * init and cleanup to set back.
 */
#include "await.h"
#include "service_double.h"
#include "service_fixture.h"
#include "test_env.h"

#include "helper/errors.h"
#include "helper/khttp.h"
#include "helper/money_format.h"
#include "models/login_model.h"

#include <QTcpServer>

#include <QTcpSocket>
#include <utility>

using vantro_test::await;

// Records the requests that reach a bare socket, before any HTTP server
// could normalise the path or parse the parts: each whole request as sent,
// and its request line.
class RawListener : public QTcpServer
{
public:
    // The first line of each GET or POST received, up to its CRLF, in the order the requests
    // arrived.
    QList<QByteArray> lines;
    // Each complete GET or POST request exactly as it arrived, headers and body together.
    QList<QByteArray> requests;
    QByteArray reply = "{\"status\":true}"; // the JSON every request is answered with
    RawListener()
    {
        // Port 0 lets the system choose a free port, which the tests read back through
        // serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = nextPendingConnection();
            // The socket is the context object, so this connection goes away along with its
            // socket.
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        });
    }

private:
    void read(QTcpSocket *socket)
    {
        // A request can arrive in several chunks, so the bytes collect in a property on the socket
        // and each call parses them again from the start.
        QByteArray data = socket->property("data").toByteArray() + socket->readAll();
        socket->setProperty("data", data);
        const qsizetype headerEnd = data.indexOf("\r\n\r\n");
        // With no blank line yet the headers are incomplete, so the listener waits for more data.
        if (headerEnd < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray &line : data.left(headerEnd).split('\n')) {
            // The check is case-insensitive, and mid(15) skips the 15 characters of
            // "content-length:". A request with no such header counts as having an empty body.
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // For example, with headerEnd at 100 and a length of 8, nothing is recorded until 112
        // bytes are in.
        if (data.size() < headerEnd + 4 + length)
            return;
        // Only GET and POST requests are recorded, but every complete request gets the answer
        // below.
        if (data.startsWith("GET") || data.startsWith("POST")) {
            lines.append(data.left(data.indexOf("\r\n")));
            requests.append(data);
        }
        // The Content-Length is taken from the current reply, so a reply changed partway through a
        // test is served whole to the requests that follow.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(reply.size()) + "\r\nConnection: close\r\n\r\n" + reply);
        socket->disconnectFromHost();
    }
};

// Each test runs against a ServiceDouble of its own, created in init and deleted in cleanup.
class TestKhttp : public QObject
{
    Q_OBJECT
    ServiceDouble *m_service = nullptr;

private slots:
    void init()
    {
        // Each test starts with a generous 30-second timeout; the tests that need a failure lower
        // it.
        m_service = vantro_test::startService(this);
        KHTTP::setTimeoutMs(30000);
    }
    void cleanup()
    {
        // Puts the deadline back to 30 seconds, since the drip test shortens it.
        KHTTP::setDeadlineMs(30000);
        delete m_service;
        m_service = nullptr;
    }

    // Each parameter becomes exactly one percent-encoded path segment. A space becomes %20, a
    // slash %2F, and ? and # become %3F and %23. A null value is sent as "null". Non-ASCII text is
    // sent as its UTF-8 bytes, so é becomes %C3%A9. "..." is not a dot segment, so it is kept as
    // it is.
    void pathsStayOneSegmentPerParameter_data()
    {
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QByteArray>("requestLine");
        QTest::newRow("no parameters")
            << QVariantList{} << QByteArray("GET /api/invoice/products HTTP/1.1");
        QTest::newRow("two parameters")
            << QVariantList{"abc", 12} << QByteArray("GET /api/invoice/products/abc/12 HTTP/1.1");
        QTest::newRow("blank") << QVariantList{"a b"}
                               << QByteArray("GET /api/invoice/products/a%20b HTTP/1.1");
        QTest::newRow("slash") << QVariantList{"a/b"}
                               << QByteArray("GET /api/invoice/products/a%2Fb HTTP/1.1");
        QTest::newRow("query and fragment")
            << QVariantList{"x?y#z"} << QByteArray("GET /api/invoice/products/x%3Fy%23z HTTP/1.1");
        QTest::newRow("three dots stay a name")
            << QVariantList{"..."} << QByteArray("GET /api/invoice/products/... HTTP/1.1");
        QTest::newRow("absent value")
            << QVariantList{QVariant()} << QByteArray("GET /api/invoice/products/null HTTP/1.1");
        QTest::newRow("unicode") << QVariantList{QString::fromUtf8("caf\u00e9")}
                                 << QByteArray("GET /api/invoice/products/caf%C3%A9 HTTP/1.1");
    }
    void pathsStayOneSegmentPerParameter()
    {
        QFETCH(QVariantList, params);
        QFETCH(QByteArray, requestLine);
        RawListener raw;
        // The listener lives only as long as this test; the environment variable sends the
        // helper's requests to it.
        qputenv("VANTRO_SERVICE_URL",
                QByteArray("http://127.0.0.1:") + QByteArray::number(raw.serverPort()));
        await(KHTTP::getData("invoice/products", params));
        // Exactly one request arrives, with no retry and no redirect.
        QCOMPARE(raw.lines.size(), 1);
        QCOMPARE(raw.lines.first(), requestLine);
    }

    // These values would be dropped or collapsed when the path is normalised, which would shift
    // the segments that come after them.
    void dotSegmentsNeverClimb_data()
    {
        QTest::addColumn<QString>("param");
        QTest::newRow("..") << "..";
        QTest::newRow(".") << ".";
        QTest::newRow("empty") << "";
    }
    void dotSegmentsNeverClimb()
    {
        QFETCH(QString, param);
        RawListener raw;
        qputenv("VANTRO_SERVICE_URL",
                QByteArray("http://127.0.0.1:") + QByteArray::number(raw.serverPort()));
        // Such a segment cannot travel as itself: nothing is sent, and the
        // caller falls back to its local data.
        const QVariantMap result = await(KHTTP::getData("invoice/products", {param, "x"}));
        QCOMPARE(result, KHTTP::offlineResult());
        // The refusal happens before any connection is made, so the listener records nothing.
        QVERIFY(raw.lines.isEmpty());
    }

    void headersCarryTheSessionToken()
    {
        // Before any login, both Token and Authorization are sent, but both are empty.
        await(KHTTP::getData("echo"));
        auto request = m_service->requests.last();
        QVERIFY(request.hasHeader("Token") && request.hasHeader("Authorization"));
        QCOMPARE(request.header("Token"), QString());
        QCOMPARE(request.header("Authorization"), QString());
        QCOMPARE(request.header("Accept"), QString("application/json"));

        const QString token = m_service->issueToken("store-1");
        // Once the token issued by the double is stored, both headers carry it and the secure
        // endpoint accepts the request.
        await(LoginModel::insertDB("store", "store-1", token));
        QVERIFY(KHTTP::isSuccess(await(KHTTP::getData("secure/echo"))));
        request = m_service->requests.last();
        QCOMPARE(request.header("Token"), token);
        QCOMPARE(request.header("Authorization"), token);

        await(LoginModel::deleteDB());
        // After the login is deleted, the headers go back to empty and the secure endpoint
        // refuses.
        QVERIFY(!KHTTP::isSuccess(await(KHTTP::getData("secure/echo"))));
        QCOMPARE(m_service->requests.last().header("Token"), QString());
    }

    void envelopeDefaults()
    {
        // The bare endpoint answers with an envelope that lacks these fields, so the helper fills
        // in the defaults: status true, a null message and an empty data list.
        const QVariantMap read = await(KHTTP::getData("bare"));
        // QVariantMap keeps its keys in sorted order, so this also checks that no other key was
        // added.
        QCOMPARE(read.keys(), QStringList({"data", "message", "status"}));
        QCOMPARE(read.value("status"), QVariant(true));
        QVERIFY(read.value("message").isNull());
        QCOMPARE(read.value("data"), QVariant(QVariantList{}));

        const QVariantMap write = await(KHTTP::post("bare", {{"a", "1"}}));
        // A post fills in imageName as an empty string.
        QCOMPARE(write.value("imageName"), QVariant(QString()));
        QVERIFY(write.value("message").isNull());
    }

    void formWritesArriveDecoded()
    {
        // The characters &, +, = and % must be encoded in the form body for the double to decode
        // them back unchanged.
        QVariantMap body{{"name", "Tom & Jerry"}, {"password", "p+ss w=rd%"}};
        const QVariantMap result =
            await(KHTTP::post("echo", body, {{"storeID", "s1"}, {"name", "Override"}}));
        QVERIFY(KHTTP::isSuccess(result));
        const auto form = m_service->requests.last().form;
        QCOMPARE(form.value("password").toString(), QString("p+ss w=rd%"));
        QCOMPARE(form.value("name").toString(), QString("Override"));
        QCOMPARE(form.value("storeID").toString(), QString("s1"));
        QCOMPARE(result.value("imageName").toString(), QString("stored.jpg"));
        // Callers turn numbers into text first; anything else is refused unsent.
        const int before = m_service->requests.size();
        // The int value is refused with a FormatError, and the unchanged request count shows
        // nothing was sent.
        VERIFY_THROWS(await(KHTTP::post("echo", {{"count", 5}})), FormatError);
        QCOMPARE(m_service->requests.size(), before);
    }

    void multipartWrites()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("1700000000000.jpg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("JPEGDATA");
        file.close();

        // The body and the second map both arrive as ordinary form fields. The file arrives as a
        // part named after its key, carrying the base name of its path, a generic content type and
        // its bytes unchanged.
        const QVariantMap result = await(KHTTP::postWithFiles(
            "echo", {{"productName", "Tea"}}, {{"productID", "p1"}}, {{"imageFile", path}}));
        QVERIFY(KHTTP::isSuccess(result));
        const auto request = m_service->requests.last();
        QCOMPARE(request.header("Access-Control-Allow-Origin"), QString("*"));
        QCOMPARE(request.form.value("productName").toString(), QString("Tea"));
        QCOMPARE(request.form.value("productID").toString(), QString("p1"));
        const auto *part = request.part("imageFile");
        QVERIFY(part);
        QCOMPARE(part->fileName, QString("1700000000000.jpg"));
        QCOMPARE(part->contentType, QString("application/octet-stream"));
        QCOMPARE(part->data, QByteArray("JPEGDATA"));

        // The service's own refusal text never reaches the caller.
        const QVariantMap refused = await(KHTTP::postWithFiles("refuse", {{"a", "b"}}, {}, {}));
        QCOMPARE(refused, KHTTP::multipartFailureResult());
        // The failure result's message is a boolean, not the text the service sent back.
        QCOMPARE(refused.value("message").typeId(), QMetaType::Bool);
        QVERIFY(!refused.value("message").toString().contains("image"));

        // With the double in NginxPage mode, the call gives the same fixed failure result.
        m_service->setMode(ServiceDouble::Mode::NginxPage);
        QCOMPARE(await(KHTTP::postWithFiles("echo", {}, {}, {})), KHTTP::multipartFailureResult());
    }

    // The file name is the user's: a quote or a line break in it stays inside
    // the quoted value (escaped as a browser does) and cannot end the header,
    // add one, or start a part of its own.
    void uploadFileNameCannotBreakTheRequest_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("sent");
        // A quote is sent as %22, a CR as %0D and an LF as %0A; every other character is left as
        // it is.
        QTest::newRow("quote") << "say \"hi\".jpg" << QByteArray("say %22hi%22.jpg");
        QTest::newRow("quote ends the value")
            << "a.jpg\"; name=\"storeID" << QByteArray("a.jpg%22; name=%22storeID");
        QTest::newRow("line break") << "x\r\nX-Injected: 1\r\n\r\nEVIL.jpg"
                                    << QByteArray("x%0D%0AX-Injected: 1%0D%0A%0D%0AEVIL.jpg");
        QTest::newRow("bare line feed") << "x\ny.jpg" << QByteArray("x%0Ay.jpg");
        QTest::newRow("plain") << "1700000000000.jpg" << QByteArray("1700000000000.jpg");
    }
    void uploadFileNameCannotBreakTheRequest()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, sent);
        QTemporaryDir dir;
        // The file is created under the test name itself; if the file system refuses it, QVERIFY2
        // prints the path.
        const QString path = dir.filePath(fileName);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
        file.write("JPEGDATA");
        file.close();

        RawListener raw;
        qputenv("VANTRO_SERVICE_URL",
                QByteArray("http://127.0.0.1:") + QByteArray::number(raw.serverPort()));
        const QVariantMap result =
            await(KHTTP::postWithFiles("echo", {{"storeID", "s1"}}, {}, {{"imageFile", path}}));
        QVERIFY(KHTTP::isSuccess(result));
        QCOMPARE(raw.requests.size(), 1);
        const QByteArray request = raw.requests.first();
        // The body begins right after the first blank line, which is the end of the headers, plus
        // its 4 bytes.
        const QByteArray body = request.mid(request.indexOf("\r\n\r\n") + 4);
        // Two parts, each with one Content-Disposition line of its own.
        QCOMPARE(body.count("Content-Disposition:"), 2);
        // The injected text never starts a line of its own, so it can be neither a header nor a
        // part.
        QVERIFY(!request.contains("\nX-Injected"));
        QVERIFY(!request.contains("\r\nEVIL"));
        QVERIFY(body.contains("name=\"storeID\"\r\n\r\ns1\r\n"));
        const QByteArray disposition =
            "Content-Disposition: form-data; name=\"imageFile\"; filename=\"" + sent + "\"\r\n";
        QVERIFY2(body.contains(disposition), body.constData());
        QVERIFY(body.contains("\r\n\r\nJPEGDATA\r\n"));
    }

    void failuresGiveTheOfflineResult_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("operation");
        // Two modes times three operations gives six rows, each named after its mode and
        // operation.
        for (const QString op : {"get", "post", "multipart"}) {
            QTest::newRow(qPrintable("not json " + op)) << int(ServiceDouble::Mode::NotJson) << op;
            QTest::newRow(qPrintable("hang " + op)) << int(ServiceDouble::Mode::Hang) << op;
        }
    }
    void failuresGiveTheOfflineResult()
    {
        QFETCH(int, mode);
        QFETCH(QString, operation);
        // 300 ms is short enough for the Hang mode to end in a timeout quickly.
        KHTTP::setTimeoutMs(300);
        m_service->setMode(ServiceDouble::Mode(mode));
        QVariantMap result;
        if (operation == "get")
            result = await(KHTTP::getData("echo"));
        else if (operation == "post")
            result = await(KHTTP::post("echo", {{"a", "b"}}));
        else
            result = await(KHTTP::postWithFiles("echo", {{"a", "b"}}, {}, {}));
        QCOMPARE(result, KHTTP::offlineResult());
    }

    void unreachableServiceSendsNothing()
    {
        const int before = m_service->requests.size();
        qunsetenv("VANTRO_SERVICE_URL");
        // With no service URL set, the status check fails and every call returns the offline
        // result without sending anything.
        QVERIFY(!await(KHTTP::checkStatus()));
        QCOMPARE(await(KHTTP::getData("echo")), KHTTP::offlineResult());
        const QVariantMap posted = await(KHTTP::post("echo", {{"a", "b"}}));
        QCOMPARE(posted, KHTTP::offlineResult());
        // The offline result does not gain the imageName default that a successful post would add.
        QVERIFY(!posted.contains("imageName"));
        QCOMPARE(await(KHTTP::postWithFiles("echo", {}, {}, {})), KHTTP::offlineResult());
        // Plain http to a host that is not this machine is never used.
        qputenv("VANTRO_SERVICE_URL", "http://example.com");
        QVERIFY(!await(KHTTP::checkStatus()));
        // No request reached the double at any point in this test.
        QCOMPARE(m_service->requests.size(), before);
    }

    void busyReadIsAskedAgainOnceASecondLater()
    {
        // Busy throughout: the repeat is answered 503 as well, and must not
        // schedule another one.
        m_service->setMode(ServiceDouble::Mode::Busy503, "echo");
        QElapsedTimer timer;
        timer.start();
        // The first 503 answer returns the offline result to the caller at once, and one repeat is
        // scheduled.
        QCOMPARE(await(KHTTP::getData("echo", {"x"})), KHTTP::offlineResult());
        QCOMPARE(m_service->requestsTo("echo").size(), 1);
        QCOMPARE(KHTTP::pendingBusyRepeats(), 1);
        // The wait allows up to 15 seconds for the repeat to finish.
        QVERIFY(QTest::qWaitFor([] { return KHTTP::pendingBusyRepeats() == 0; }, 15000));
        QVERIFY(timer.elapsed() >= 1000); // not before a second has passed
        const auto asked = m_service->requestsTo("echo");
        QCOMPARE(asked.size(), 2);
        // The repeat asks for the same path, "echo" with the "x" parameter still attached.
        QCOMPARE(asked.last().path, QString("echo/x"));
        // The repeat has ended; had it scheduled another, it would count here.
        QCOMPARE(KHTTP::pendingBusyRepeats(), 0);
    }

    void drippingServiceEndsByTheDeadline_data()
    {
        QTest::addColumn<QString>("operation");
        for (const QString op : {"get", "post", "multipart"})
            QTest::newRow(qPrintable(op)) << op;
    }
    void drippingServiceEndsByTheDeadline()
    {
        // A byte every 100 ms never lets the transfer time-out fire; only the
        // deadline ends the request (the body would take a day).
        QFETCH(QString, operation);
        // The deadline of 1500 ms is longer than the 1000 ms timeout but still far short of the
        // 20-second await, so the deadline is what ends the call.
        KHTTP::setTimeoutMs(1000);
        KHTTP::setDeadlineMs(1500);
        m_service->setDripIntervalMs(100);
        m_service->setMode(ServiceDouble::Mode::Drip);
        QVariantMap result;
        if (operation == "get")
            result = await(KHTTP::getData("echo"), 20000);
        else if (operation == "post")
            result = await(KHTTP::post("echo", {{"a", "b"}}), 20000);
        else
            result = await(KHTTP::postWithFiles("echo", {{"a", "b"}}, {}, {}), 20000);
        QCOMPARE(result, KHTTP::offlineResult());
        // Ending at the deadline does not send the request again.
        QCOMPARE(m_service->requestsTo("echo").size(), 1);
    }

    // Served numbers a double would change (an amount of more digits than it
    // keeps) arrive as their own text, to the last digit; others stay numbers,
    // and text that only looks like a number is left alone.
    void servedNumbersKeepTheirDigits()
    {
        RawListener raw;
        // The reply mixes number forms on purpose. debt and cost have more significant digits than
        // a double keeps exactly. whole fits in 64 bits, least is the smallest 64-bit value, and
        // past is one more than the largest. exp and expBig are long numbers written with an
        // exponent. note only looks like a number, inside a string.
        raw.reply = "{\"status\":true,\"data\":[{\"debt\":12345678901234.567,"
                    "\"cost\":8999999999999.9995,\"price\":2.5,\"count\":-5,\"big\":1e13,"
                    "\"id\":12345678901234567890,\"note\":\"a \\\"8999999999999.999\\\" b\","
                    "\"list\":[0.1,-0.30000000000000004],\"whole\":12345678901234567,"
                    "\"least\":-9223372036854775808,\"past\":9223372036854775808,"
                    "\"exp\":12345678901234567e-3,\"expBig\":-1234567890123456789E+2}]}";
        qputenv("VANTRO_SERVICE_URL",
                QByteArray("http://127.0.0.1:") + QByteArray::number(raw.serverPort()));
        const QVariantMap result = await(KHTTP::getData("customer"));
        QVERIFY(KHTTP::isSuccess(result));
        const QVariantMap row = result.value("data").toList().first().toMap();
        QCOMPARE(row.value("debt"), QVariant(QString("12345678901234.567")));
        QCOMPARE(row.value("cost"), QVariant(QString("8999999999999.9995")));
        QCOMPARE(row.value("id"), QVariant(QString("12345678901234567890")));
        // Short amounts such as 2.5, and 1e13, lose nothing in a double, so they stay numbers.
        QCOMPARE(row.value("price"), QVariant(2.5));
        QCOMPARE(row.value("count").toDouble(), -5.0);
        QCOMPARE(row.value("big"), QVariant(1e13));
        QCOMPARE(row.value("note"), QVariant(QString("a \"8999999999999.999\" b")));
        QCOMPARE(row.value("list"), QVariant(QVariantList{0.1, -0.30000000000000004}));
        // Because debt arrives as text, formatting it keeps all three decimals.
        QCOMPARE(money_format::format(row.value("debt"), "KWD"), "12345678901234.567");
        // Whole numbers within 64 bits the reader keeps whole; past them, and
        // long ones written with an exponent, come as their exact digits.
        // (QVariant finds a number equal to its text: the kinds are compared too.)
        const auto arrived = [&row](const char *key) {
            const QVariant value = row.value(key);
            return std::pair(value.typeId(), value.toString());
        };
        QCOMPARE(arrived("whole"),
                 std::pair(int(QMetaType::LongLong), QString("12345678901234567")));
        QCOMPARE(arrived("least"),
                 std::pair(int(QMetaType::LongLong), QString("-9223372036854775808")));
        QCOMPARE(arrived("past"),
                 std::pair(int(QMetaType::QString), QString("9223372036854775808")));
        // 12345678901234567e-3 arrives as the exact decimal 12345678901234.567, with no rounding
        // through a double.
        QCOMPARE(arrived("exp"), std::pair(int(QMetaType::QString), QString("12345678901234.567")));
        QCOMPARE(arrived("expBig"),
                 std::pair(int(QMetaType::QString), QString("-123456789012345678900.0")));
        // What is no JSON number (a leading zero) is refused with the reply.
        raw.reply = "{\"status\":true,\"data\":[0123456789012345678]}";
        QVERIFY(!KHTTP::isSuccess(await(KHTTP::getData("customer"))));
    }

    void httpErrorStatusWithJsonIsAnAnswer()
    {
        // The double answers an unknown endpoint with 404 and a JSON refusal.
        const QVariantMap result = await(KHTTP::getData("no/such/endpoint"));
        QCOMPARE(result.value("status"), QVariant(false));
        QCOMPARE(result.value("message").toString(), QString("Not found"));
    }
};

VANTRO_TEST_MAIN(TestKhttp)
#include "test_khttp.moc"
