/*
 * Unit tests, run under Qt Test, for the UUID and func_helper helpers: identifier form and
 * ordering, greetings by hour, relative time text, base64 decoding into picture files, image
 * downloads and the backup folder. ImageHost plays the image host. initTestCase points
 * VANTRO_IMAGE_HOST at it, so every download reaches it whatever host the address names. init
 * clears its request log and removes sent pictures before each test. Tests that change TZ, the
 * image account, the image host or the image deadline put them back afterwards, because later
 * tests read the same values.
 */
#include "await.h"
#include "picture_files.h"
#include "test_env.h"

#include "helper/errors.h"
#include "helper/func_helper.h"
#include "helper/uuid.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QTimer>

#include <ctime>

using vantro_test::await;

namespace {

// The image host double: answers every GET with a body naming the path it was
// asked for, and remembers each request.
class ImageHost : public QAbstractHttpServer
{
public:
    // One entry per request received: the URL path, the raw Host header, and whether a non-empty
    // Authorization header came with it.
    struct Request
    {
        QString path;
        QByteArray host;
        bool hasAuthorization = false;
    };
    // Tests read the size of this list to prove how many requests reached the host; init empties
    // it.
    QList<Request> requests;

protected:
    // Records the request before answering, so refused paths are counted too. Paths under /acct/
    // get "IMG " plus the path as the body, which lets a test tie a body to the exact path sent.
    // Any other path gets a 404 with the body "missing". Returning true claims every request.
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        const QString path = request.url().path();
        requests.append({path, request.value("Host"), !request.value("Authorization").isEmpty()});
        auto responder = makeResponder(request, socket);
        if (path.startsWith("/acct/"))
            responder.write(("IMG " + path).toUtf8(), "image/jpeg");
        else
            responder.write("missing", "text/plain", QHttpServerResponder::StatusCode::NotFound);
        return true;
    }
    // handleRequest claims every request, so nothing is left for this to answer.
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}
};

// An image host that answers with a long picture one byte at a time, every
// 100 ms: never silent long enough for the transfer time-out.
class TricklingHost : public QTcpServer
{
public:
    // Port 0 lets the system pick a free port, which the test reads back with serverPort. At one
    // byte per 100 ms, the declared 100000 bytes would take about 10000 s, so only the client's
    // deadline ends the transfer.
    TricklingHost()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = nextPendingConnection();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                          "Content-Length: 100000\r\n\r\n");
            // The timer is a child of the socket, so it dies with the connection and the drip
            // stops.
            auto *drip = new QTimer(socket);
            connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            drip->start(100);
        });
    }
};

// Pictures written to be sent, in the program's own folder for them.
QStringList imageFiles()
{
    // Used after a refused call to prove that no picture was left behind.
    return vantro_test::sendingPictures();
}

// An unopenable file yields a marker instead of empty bytes, so a comparison with expected content
// fails visibly.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Builds a time with a fixed offset. For example, 13:00 with offset 60 is 13:00 at UTC+01:00,
// which is 12:00 UTC. The minutes are multiplied by 60 because QTimeZone takes the offset in
// seconds.
QDateTime at(const char *localTime, int offsetMinutes)
{
    QDateTime t = QDateTime::fromString(QString::fromLatin1(localTime), "yyyy-MM-dd HH:mm");
    return QDateTime(t.date(), t.time(), QTimeZone(offsetMinutes * 60));
}

} // namespace

class TestFuncHelper : public QObject
{
    Q_OBJECT

    ImageHost m_host;
    quint16 m_port = 0;

private slots:
    void initTestCase()
    {
        // listen returns 0 when it cannot bind, which the next check catches.
        m_port = m_host.listen(QHostAddress::LocalHost);
        QVERIFY(m_port != 0);
        // All image traffic goes to the local double, under account "acct". The sample address is
        // what an empty image address resolves to.
        qputenv("VANTRO_IMAGE_HOST", QByteArray("127.0.0.1:") + QByteArray::number(m_port));
        qputenv("VANTRO_IMAGE_ACCOUNT", "acct");
        qputenv("VANTRO_SAMPLE_IMAGE", "https://img.example.com/acct/image/upload/sample.jpg");
    }

    // Runs before every test function and every data row, so request counts and picture counts
    // start from zero.
    void init()
    {
        m_host.requests.clear();
        vantro_test::removeSendingPictures();
    }

    void identifiersAreVersionOneAndUnique()
    {
        // The 1 opening the third group is the version digit. The fourth group must start with 8,
        // 9, a or b, meaning its top two bits are 10.
        static const QRegularExpression form(
            "^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
        // Rebuilds the 60-bit time field. The third group minus its version digit gives bits
        // 48–59, the second group gives bits 32–47 and the first group gives bits 0–31.
        const auto timeField = [](const QString &id) {
            const QStringList part = id.split('-');
            return (part[2].mid(1).toULongLong(nullptr, 16) << 48) |
                   (part[1].toULongLong(nullptr, 16) << 32) | part[0].toULongLong(nullptr, 16);
        };
        QSet<QString> seen;
        seen.reserve(100'000);
        quint64 lastTime = 0;
        // Checking the form only every 1000th id keeps the loop cheap. The strict rise is checked
        // on every id.
        for (int i = 0; i < 100'000; ++i) {
            const QString id = UUID::getID();
            if (i % 1000 == 0)
                QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            // Calls within one 100-ns tick still get distinct, rising time fields.
            const quint64 time = timeField(id);
            QVERIFY2(time > lastTime, qPrintable(id));
            lastTime = time;
            seen.insert(id);
        }
        // A set as large as the number of calls proves that no id was repeated.
        QCOMPARE(seen.size(), 100'000);

        // The time field is now (100-ns steps since 1582-10-15), and the node
        // carries the multicast bit.
        const QString id = UUID::getID();
        QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
        // After the subtraction, dividing by 10,000 turns 100-ns steps into milliseconds, which
        // must lie within 5 s of the system clock.
        const qint64 unixMs = qint64((timeField(id) - 0x01B21DD213814000ULL) / 10'000);
        QVERIFY(qAbs(unixMs - QDateTime::currentMSecsSinceEpoch()) < 5000);
        // Takes the first two hex digits of the node group and checks the low bit of that octet.
        QVERIFY(id.section('-', 4).left(2).toUInt(nullptr, 16) & 0x01);
    }

    void greetingByHour_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("greeting");
        // The rows sit on each side of the two switch points: 11:59 and 12:00, then 16:59 and
        // 17:00.
        QTest::newRow("00:00") << QTime(0, 0) << "Good Morning";
        QTest::newRow("11:59") << QTime(11, 59) << "Good Morning";
        QTest::newRow("12:00") << QTime(12, 0) << "Good Afternoon";
        QTest::newRow("16:59") << QTime(16, 59) << "Good Afternoon";
        QTest::newRow("17:00") << QTime(17, 0) << "Good Evening";
        QTest::newRow("23:59") << QTime(23, 59) << "Good Evening";
    }
    void greetingByHour()
    {
        QFETCH(QTime, time);
        QFETCH(QString, greeting);
        QCOMPARE(func_helper::greeting(time), greeting);
    }

    void timeAgoTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        // hoursBefore writes text with seconds. The minute rows use both the seconds form and the
        // shorter form without seconds.
        const QDateTime utcNow = at("2023-07-05 16:34", 0);
        const auto hoursBefore = [&](qint64 hours) {
            return utcNow.addSecs(-hours * 3600).toString("yyyy-MM-dd HH:mm:ss");
        };
        // Text 59 s after now still reads as the current minute. Every future text below also
        // clamps to "0 minute ago".
        QTest::newRow("same minute") << "2023-07-05 16:34:59" << utcNow << "0 minute ago";
        QTest::newRow("1 minute") << "2023-07-05 16:33" << utcNow << "1 minute ago";
        QTest::newRow("30 minutes") << "2023-07-05 16:04:00" << utcNow << "30 minutes ago";
        QTest::newRow("59 minutes") << "2023-07-05 15:35:00" << utcNow << "59 minutes ago";
        // Counts round down to whole units: 90 minutes gives 1 hour. The rows pin the other steps
        // at 24 hours, 168 hours, 720 hours (30 days) and 8760 hours (365 days). For example, 8700
        // hours is 362.5 days, past 12 × 30 but short of 365, so it reads "12 months ago".
        QTest::newRow("90 minutes") << "2023-07-05 15:04:00" << utcNow << "1 hour ago";
        QTest::newRow("23 hours") << hoursBefore(23) << utcNow << "23 hours ago";
        QTest::newRow("25 hours") << hoursBefore(25) << utcNow << "1 day ago";
        QTest::newRow("48 hours") << hoursBefore(48) << utcNow << "2 days ago";
        QTest::newRow("167 hours") << hoursBefore(167) << utcNow << "6 days ago";
        QTest::newRow("168 hours") << hoursBefore(168) << utcNow << "1 week ago";
        QTest::newRow("719 hours") << hoursBefore(719) << utcNow << "4 weeks ago";
        QTest::newRow("720 hours") << hoursBefore(720) << utcNow << "1 month ago";
        QTest::newRow("8639 hours") << hoursBefore(8639) << utcNow << "11 months ago";
        QTest::newRow("8700 hours") << hoursBefore(8700) << utcNow << "12 months ago";
        QTest::newRow("8760 hours") << hoursBefore(8760) << utcNow << "1 year ago";
        QTest::newRow("3 years") << hoursBefore(3 * 8760 + 5) << utcNow << "3 years ago";
        // ISO text with T, milliseconds and Z is accepted too. 14:34 against 16:34 UTC gives 2
        // hours.
        QTest::newRow("service form") << "2023-07-05T14:34:00.000Z" << utcNow << "2 hours ago";
        QTest::newRow("future") << "2023-07-06 16:34:00" << utcNow << "0 minute ago";
        QTest::newRow("future minutes") << "2023-07-05 16:50" << utcNow << "0 minute ago";

        // The text is UTC whatever the device's zone.
        const QDateTime plusOne = at("2023-07-05 13:00", 60);
        // Now is 12:00 UTC. Text 11:30 is 30 minutes back, while text 13:00, which matches the
        // local clock, is an hour in the future in UTC and so reads as 0.
        QTest::newRow("UTC+1 30 minutes") << "2023-07-05 11:30:00" << plusOne << "30 minutes ago";
        QTest::newRow("UTC+1 now") << "2023-07-05 12:00:00" << plusOne << "0 minute ago";
        QTest::newRow("UTC+1 local clock text")
            << "2023-07-05 13:00:00" << plusOne << "0 minute ago";
        // 15:04 at UTC+5:30 is 09:34 UTC. So 08:04 is 90 minutes back (1 hour), 09:04 is 30
        // minutes back, and 09:34 the day before is 24 hours back (1 day).
        const QDateTime plusFiveThirty = at("2023-07-05 15:04", 330);
        QTest::newRow("UTC+5:30 90 minutes")
            << "2023-07-05 08:04" << plusFiveThirty << "1 hour ago";
        QTest::newRow("UTC+5:30 minutes count")
            << "2023-07-05 09:04" << plusFiveThirty << "30 minutes ago";
        QTest::newRow("UTC+5:30 previous day")
            << "2023-07-04 09:34" << plusFiveThirty << "1 day ago";
        // 10:00 at UTC−5 is 15:00 UTC, so text 15:00 is now and 13:00 is 2 hours back. 20:00 at
        // UTC−5 is 01:00 UTC the next day, 30 minutes after that day's 00:30.
        const QDateTime minusFive = at("2023-07-05 10:00", -300);
        QTest::newRow("UTC-5 five hours ahead")
            << "2023-07-05 15:00:00" << minusFive << "0 minute ago";
        QTest::newRow("UTC-5 2 hours") << "2023-07-05 13:00:00" << minusFive << "2 hours ago";
        QTest::newRow("UTC-5 next UTC day")
            << "2023-07-06 00:30" << at("2023-07-05 20:00", -300) << "30 minutes ago";
    }
    void timeAgoTable()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        QCOMPARE(func_helper::timeAgo(text, now), expected);
    }

    void timeAgoUsesTheDevicesZone()
    {
        // The text is written in UTC, and the one-argument overload must read it as UTC under
        // every zone below. The extra 60 s keeps the elapsed time clear of the two-hour boundary.
        const QString twoHoursAgo =
            QDateTime::currentDateTimeUtc().addSecs(-2 * 3600 - 60).toString("yyyy-MM-dd HH:mm:ss");
        const QByteArray savedTz = qgetenv("TZ");
        // POSIX TZ strings cover a zero, a half-hour, a negative and a positive offset. tzset
        // makes the C library reread TZ after each change.
        for (const char *zone : {"UTC0", "IST-5:30", "EST5", "CET-1"}) {
            qputenv("TZ", zone);
            tzset();
            QCOMPARE(func_helper::timeAgo(twoHoursAgo), QString("2 hours ago"));
        }
        // TZ is put back, or removed if it was unset, and tzset is called again so that later
        // tests see the original zone.
        if (savedTz.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", savedTz);
        tzset();
    }

    void timeAgoRefusesMalformedText_data()
    {
        QTest::addColumn<QString>("text");
        // Rows cover the wrong length, non-digits where digits belong, text shifted by a leading
        // blank, and fields out of range, including a day that June does not have.
        QTest::newRow("empty") << "";
        QTest::newRow("15 characters") << "2023-07-05 15:0";
        QTest::newRow("letter in hour") << "2023-07-05 1a:04";
        QTest::newRow("letter in year") << "20x3-07-05 15:04";
        QTest::newRow("sign in minute") << "2023-07-05 15:-4";
        QTest::newRow("shifted by a blank") << " 2023-07-05 15:04";
        QTest::newRow("month 13") << "2023-13-05 15:04";
        QTest::newRow("hour 25") << "2023-07-05 25:04";
        QTest::newRow("day 31 of June") << "2023-06-31 15:04";
    }
    void timeAgoRefusesMalformedText()
    {
        QFETCH(QString, text);
        VERIFY_THROWS(func_helper::timeAgo(text, at("2023-07-05 16:34", 0)), FormatError);
    }

    // Pictures go to a folder of the program's own, never the user's
    // Documents; without that folder the write fails, and a folder removed
    // while the program runs is made again.
    void picturesGoToTheProgramsOwnFolder()
    {
        // The folder is removed first, so the test starts without it.
        const QString folder = func_helper::imageFolder();
        QVERIFY(QDir(folder).removeRecursively());
        // The guard removes the blocking file even if a check below fails and returns early.
        const auto unblock = qScopeGuard([folder] { QFile::remove(folder); });
        // A plain file at the folder's path makes it impossible to create the folder.
        QFile blocker(folder); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The write must fail with FileError rather than fall back to Documents, which the next
        // check confirms.
        VERIFY_THROWS(await(func_helper::base64ToImage(QString("aGVsbG8="))), FileError);
        QVERIFY(vantro_test::documentsPictures().isEmpty());

        // With the blocker gone and the folder still missing, the helper must create the folder
        // again and write there.
        QVERIFY(QFile::remove(folder));
        const auto path = await(func_helper::base64ToImage(QString("aGVsbG8=")));
        QVERIFY(path);
        QCOMPARE(QFileInfo(*path).absolutePath(), folder);
        QCOMPARE(readFile(*path), QByteArray("hello"));
        QVERIFY(vantro_test::documentsPictures().isEmpty());
    }

    void base64IsDecodedIntoANewFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The same six bytes are sent once in the standard alphabet and once in the URL-safe
        // alphabet, so the helper must accept both.
        const QByteArray plusSlash("\xfb\xff\xbf\xfe\x00\x01", 6);
        QTest::newRow("standard") << plusSlash << QString::fromLatin1(plusSlash.toBase64());
        QTest::newRow("url-safe") << plusSlash
                                  << QString::fromLatin1(
                                         plusSlash.toBase64(QByteArray::Base64UrlEncoding));
        QTest::newRow("one =") << QByteArray("hello") << "aGVsbG8=";
        QTest::newRow("two =") << QByteArray("h") << "aA==";
        // URL-safe text may still carry = padding.
        QTest::newRow("url-safe with =") << QByteArray("\xff\xe0") << "_-A=";
        QTest::newRow("binary") << QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10)
                                << QString::fromLatin1(
                                       QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10).toBase64());
    }
    void base64IsDecodedIntoANewFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // The file name must be a 13-digit millisecond stamp taken during the call, from before to
        // the moment after it returns.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const auto path = await(func_helper::base64ToImage(text));
        QVERIFY(path);
        const QFileInfo info(*path);
        // Absolute paths are compared, so a relative folder path would still match.
        QCOMPARE(info.absolutePath(), QFileInfo(func_helper::imageFolder()).absoluteFilePath());
        QVERIFY2(QRegularExpression("^\\d{13}\\.jpg$").match(info.fileName()).hasMatch(),
                 qPrintable(info.fileName()));
        QVERIFY(vantro_test::documentsPictures().isEmpty());
        const qint64 stamp = info.completeBaseName().toLongLong();
        QVERIFY(stamp >= before && stamp <= QDateTime::currentMSecsSinceEpoch());
        QCOMPARE(readFile(*path), bytes);
    }

    void base64RefusesInvalidText_data()
    {
        QTest::addColumn<QString>("text");
        // Refused rows: missing padding, whitespace anywhere, = in the middle or too many of them,
        // + mixed with _, a data: prefix, non-Latin characters and a percent sign.
        QTest::newRow("no closing =") << "aGVsbG8";
        QTest::newRow("missing both =") << "aGk";
        QTest::newRow("line break") << "aGVs\nbG8=";
        QTest::newRow("blank") << "aGVs bG8=";
        QTest::newRow("trailing newline") << "aGVsbG8=\n";
        QTest::newRow("= inside") << "aG=sbG8=";
        QTest::newRow("three =") << "a===";
        QTest::newRow("only =") << "====";
        QTest::newRow("mixed alphabets") << "+_AA";
        QTest::newRow("data address") << "data:image/jpeg;base64,AAAA";
        QTest::newRow("non-latin") << QString::fromUtf8("ääää");
        QTest::newRow("percent") << "AA%A";
    }
    void base64RefusesInvalidText()
    {
        QFETCH(QString, text);
        VERIFY_THROWS(await(func_helper::base64ToImage(text)), FormatError);
        // A refused text must leave no file behind, not even an empty one.
        QVERIFY(imageFiles().isEmpty());
    }

    void base64OfNothingWritesNothing()
    {
        // Both no text and empty text give an empty optional and write nothing.
        QVERIFY(!await(func_helper::base64ToImage(std::nullopt)));
        QVERIFY(!await(func_helper::base64ToImage(QString(""))));
        QVERIFY(imageFiles().isEmpty());
    }

    void imagesInTheSameMillisecondGetTwoFiles()
    {
        // Every name of the next two seconds is taken already: the new image
        // must add a counter, not replace what is there.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Taking every stamp of the next 2000 ms ensures that whichever millisecond the two calls
        // land in, the plain name is already used.
        for (qint64 ms = now; ms < now + 2000; ++ms) {
            QFile taken(func_helper::imageFolder() + QString("/%1.jpg").arg(ms));
            QVERIFY(taken.open(QIODevice::WriteOnly));
            taken.write("old");
        }
        // The first image gets the counter suffix -1. The second must still get a name of its own.
        const QString first = *await(func_helper::base64ToImage(QString("Zmlyc3Q=")));
        const QString second = *await(func_helper::base64ToImage(QString("c2Vjb25k")));
        QVERIFY2(first.endsWith("-1.jpg"), qPrintable(first));
        QVERIFY(first != second);
        QCOMPARE(readFile(first), QByteArray("first"));
        QCOMPARE(readFile(second), QByteArray("second"));
        // 2000 old files plus 2 new ones prove that nothing was overwritten. The next check shows
        // the plain file with the first image's stamp still holds "old".
        QCOMPARE(imageFiles().size(), 2002);
        const QString stem = QFileInfo(first).completeBaseName().section('-', 0, 0);
        QCOMPARE(readFile(func_helper::imageFolder() + "/" + stem + ".jpg"), QByteArray("old"));
    }

    void imagesComeOnlyFromTheImageHost_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("path");
        // Only the path of the address is sent to the configured host. Scheme, host, credentials,
        // port, query and fragment are all dropped. An empty address fetches the sample image's
        // path.
        QTest::newRow("empty address: sample image") << ""
                                                     << "/acct/image/upload/sample.jpg";
        QTest::newRow("image host address")
            << "https://img.example.com/acct/image/upload/v1/shoe.jpg"
            << "/acct/image/upload/v1/shoe.jpg";
        QTest::newRow("another host named")
            << "https://evil.example.net:8443/acct/image/upload/v1/shoe.jpg"
            << "/acct/image/upload/v1/shoe.jpg";
        QTest::newRow("host with credentials") << "http://user:pw@10.0.0.1/acct/a.png"
                                               << "/acct/a.png";
        QTest::newRow("account twice") << "https://img/acct/x/acct/y.jpg"
                                       << "/acct/x/acct/y.jpg";
        QTest::newRow("with query and fragment") << "https://img/acct/p.jpg?w=100#top"
                                                 << "/acct/p.jpg";
    }
    void imagesComeOnlyFromTheImageHost()
    {
        QFETCH(QString, address);
        QFETCH(QString, path);
        // Exactly one request must arrive, carrying the configured host and port as Host and no
        // Authorization header, even when the address had credentials.
        const QByteArray bytes = await(func_helper::urlImageToByte(address));
        QCOMPARE(bytes, ("IMG " + path).toUtf8());
        QCOMPARE(m_host.requests.size(), 1);
        QCOMPARE(m_host.requests[0].path, path);
        QCOMPARE(m_host.requests[0].host, QByteArray("127.0.0.1:") + QByteArray::number(m_port));
        QVERIFY(!m_host.requests[0].hasAuthorization);
    }

    void addressWithoutTheAccountFailsWithoutARequest_data()
    {
        QTest::addColumn<QString>("address");
        // Each row is refused before any request: the path must begin with /acct/ as a whole
        // segment, and dot segments are refused, including percent-encoded ones in either case.
        QTest::newRow("other account") << "https://img.example.com/other/image/x.jpg";
        QTest::newRow("no //") << "img.example.com/acct/x.jpg";
        QTest::newRow("account only in host") << "https://acct/x.jpg";
        QTest::newRow("account as a prefix") << "https://img/acctx/x.jpg";
        QTest::newRow("climbs out") << "https://img/acct/../other/x.jpg";
        QTest::newRow("climbs out encoded") << "https://img/acct/%2e%2E/other/x.jpg";
        QTest::newRow("dot segment") << "https://img/acct/./x.jpg";
    }
    void addressWithoutTheAccountFailsWithoutARequest()
    {
        QFETCH(QString, address);
        // Both the bytes helper and the file helper refuse, and no file is written.
        VERIFY_THROWS(await(func_helper::urlImageToByte(address)), FormatError);
        VERIFY_THROWS(await(func_helper::urlToImage(address)), FormatError);
        QVERIFY(imageFiles().isEmpty());
        // A good address asked after them is the first and only request the
        // host sees: theirs would have come before it.
        QCOMPARE(await(func_helper::urlImageToByte("https://img/acct/after.jpg")),
                 QByteArray("IMG /acct/after.jpg"));
        QCOMPARE(m_host.requests.size(), 1);
        QCOMPARE(m_host.requests[0].path, QString("/acct/after.jpg"));
    }

    void downloadAnswersWhateverTheStatusButFailsOnTransportError()
    {
        // A 404 page still completes with its body, as the host sent it.
        qputenv("VANTRO_IMAGE_ACCOUNT", "nope");
        // Under account "nope" the address passes the account check, but ImageHost answers 404.
        // The body still comes back, without an error.
        QCOMPARE(await(func_helper::urlImageToByte("https://img/nope/x.jpg")),
                 QByteArray("missing"));
        // The account is set back before the rest of this test and the later tests, which expect
        // "acct".
        qputenv("VANTRO_IMAGE_ACCOUNT", "acct");

        // Binding and then closing yields a local port where nothing listens, so the connection
        // fails at the transport level.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        const QByteArray host = qgetenv("VANTRO_IMAGE_HOST");
        qputenv("VANTRO_IMAGE_HOST", "127.0.0.1:" + QByteArray::number(port));
        VERIFY_THROWS(await(func_helper::urlImageToByte("https://img/acct/x.jpg")), NetworkError);
        VERIFY_THROWS(await(func_helper::urlToImage("https://img/acct/x.jpg")), NetworkError);
        qputenv("VANTRO_IMAGE_HOST", host);
        QVERIFY(imageFiles().isEmpty());
    }

    void tricklingDownloadEndsByItsDeadline()
    {
        TricklingHost trickling;
        const QByteArray host = qgetenv("VANTRO_IMAGE_HOST");
        qputenv("VANTRO_IMAGE_HOST", "127.0.0.1:" + QByteArray::number(trickling.serverPort()));
        // The deadline drops to 1000 ms so the test stays short. The guard restores the deadline
        // and the host on every exit.
        const int deadline = func_helper::imageDeadlineMs();
        func_helper::setImageDeadlineMs(1000);
        const auto restore = qScopeGuard([&] {
            func_helper::setImageDeadlineMs(deadline);
            qputenv("VANTRO_IMAGE_HOST", host);
        });
        QElapsedTimer timer;
        timer.start();
        // The bytes helper and downloadImage each wait out their own 1000 ms, so together they
        // need about 2000 ms.
        VERIFY_THROWS(await(func_helper::urlImageToByte("https://img/acct/slow.jpg")),
                      NetworkError);
        VERIFY_THROWS(await(func_helper::downloadImage("https://img/acct/slow.jpg")), NetworkError);
        // Each ran until its own deadline (a coarse timer may fire a little early).
        QVERIFY(timer.elapsed() >= 1800);
    }

    void downloadedImageIsWrittenToAFile()
    {
        // The host named in the address does not matter: the file holds the body the local double
        // sent.
        const QString path =
            await(func_helper::urlToImage("https://cdn.example/acct/image/upload/cat.jpg"));
        QCOMPARE(QFileInfo(path).absolutePath(),
                 QFileInfo(func_helper::imageFolder()).absoluteFilePath());
        // The file follows the same 13-digit millisecond naming as decoded pictures.
        QVERIFY(QRegularExpression("/\\d{13}\\.jpg$").match(path).hasMatch());
        QCOMPARE(readFile(path), QByteArray("IMG /acct/image/upload/cat.jpg"));
        QVERIFY(vantro_test::documentsPictures().isEmpty());
    }

    void backupFolderUnderDownloads()
    {
        // The backup folder is vantro_backup directly under the user's Downloads folder.
        const QString downloads =
            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        const QString folder = await(func_helper::createFolder());
        QCOMPARE(folder, downloads + "/vantro_backup");
        QVERIFY(QFileInfo(folder).isDir());
        QFile keep(folder + "/backup.csv");
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        // A second call returns the same path without emptying the folder, which the kept file
        // shows.
        QCOMPARE(await(func_helper::createFolder()), folder); // an existing folder is left as it is
        QVERIFY(keep.exists());

        // A file in the folder's place: it cannot be made.
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // With a file at its path the folder cannot be made, so the call fails with FileError. The
        // blocker is removed afterwards so that later runs start clean.
        VERIFY_THROWS(await(func_helper::createFolder()), FileError);
        QVERIFY(blocker.remove());
    }
};

// Defines main for this test class. The moc include is needed because the Q_OBJECT class is
// declared in this source file.
VANTRO_TEST_MAIN(TestFuncHelper)
#include "test_func_helper.moc"
