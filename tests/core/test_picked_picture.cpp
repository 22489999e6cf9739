#include "await.h"
#include "picture_files.h"
#include "picture_host.h"
#include "test_env.h"

#include "helper/func_helper.h"
#include "helper/picked_picture.h"
#include "helper/upright_image.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

using vantro_test::await;

namespace {

// Red on the left and blue on the right, as the fixtures are drawn.
bool keepsHalves(const QImage &image)
{
    const auto near = [](QColor c, QColor want) {
        return qAbs(c.red() - want.red()) < 40 && qAbs(c.green() - want.green()) < 40 &&
               qAbs(c.blue() - want.blue()) < 40;
    };
    const int y = image.height() / 2;
    return near(image.pixelColor(image.width() / 4, y), Qt::red) &&
           near(image.pixelColor(image.width() * 3 / 4, y), Qt::blue);
}

} // namespace

class TestPickedPicture : public QObject
{
    Q_OBJECT

private slots:
    void filesThatAreNoPictureAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("text named .png")
            << QByteArray("shopping list:\nmilk\n") << picked_picture::kNotAPicture;
        QTest::newRow("empty file") << QByteArray() << picked_picture::kNotAPicture;
        QTest::newRow("truncated PNG")
            << vantro_test::truncatedPng() << picked_picture::kNotAPicture;
        // A kind that cannot be read smaller, beyond what shows.
        QTest::newRow("BMP 16000 x 16000")
            << vantro_test::bmpHeader(16000, 16000) << picked_picture::kTooLarge;
        // Scaling it would hold the pick for minutes.
        QTest::newRow("PNG announcing 30000 x 30000")
            << vantro_test::pngHeader(30000, 30000) << picked_picture::kTooLarge;
    }
    void filesThatAreNoPictureAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const picked_picture::Picked picked = picked_picture::fit(bytes);
        QVERIFY(!picked.taken());
        QCOMPARE(picked.error, error);
        QVERIFY(picked.bytes.isEmpty());
    }

    void pictureThatShowsIsKeptByteForByte()
    {
        const QByteArray bytes = vantro_test::pngBytes(Qt::green, 300);
        const picked_picture::Picked picked = picked_picture::fit(bytes);
        QVERIFY(picked.taken());
        QCOMPARE(picked.bytes, bytes);
    }

    // Beyond what Qt decodes: scaled by halves to fit, the whole picture kept.
    void pictureBeyondWhatShowsIsScaledToFit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("PNG 6000 x 6000") << vantro_test::halvesPng(6000, 6000) << QSize(3000, 3000);
        QTest::newRow("PNG 12001 x 6000, odd width")
            << vantro_test::halvesPng(12001, 6000) << QSize(6001, 3000);
        QTest::newRow("JPEG 6000 x 6000")
            << vantro_test::halvesJpeg(6000, 6000) << QSize(3000, 3000);
    }
    void pictureBeyondWhatShowsIsScaledToFit()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, stored);
        QVERIFY(QImage::fromData(bytes).isNull()); // Qt itself refuses it
        const picked_picture::Picked picked = picked_picture::fit(bytes);
        QVERIFY2(picked.taken(), qPrintable(picked.error));
        const QImage image = QImage::fromData(picked.bytes);
        QCOMPARE(image.size(), stored);
        QVERIFY(keepsHalves(image));
        QVERIFY(picked.bytes.size() <= func_helper::kMaxImageBytes);
    }

    // A phone stores a photo on its side, with an orientation tag that turns
    // it. What is encoded again carries no tag, so its pixels are turned: the
    // stored picture reads the way it was taken with or without the tag's
    // help. One kept as it is keeps its tag.
    void photoIsStoredTheWayItWasTaken_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("shown");
        // The quarters stored as "rgbw", shown after the tag's turn (Exif).
        const QList<std::pair<int, QString>> turns{
            {1, "rgbw"}, // as stored
            {2, "grwb"}, // mirrored
            {3, "wbgr"}, // half a turn
            {4, "bwrg"}, // flipped
            {5, "rbgw"}, // transposed
            {6, "brwg"}, // a quarter turn clockwise: a portrait
            {7, "wgbr"}, // transversed
            {8, "gwrb"}, // a quarter turn anticlockwise
        };
        for (const QString way : {"scaled", "encoded again", "kept"}) {
            for (const auto &[orientation, shown] : turns) {
                // The slow way takes the turns a phone's camera writes.
                if (way == "scaled" && !QList{1, 3, 6, 8}.contains(orientation))
                    continue;
                const QString name = QStringLiteral("%1, orientation %2").arg(way).arg(orientation);
                QTest::newRow(qPrintable(name)) << way << orientation << shown;
            }
        }
    }
    void photoIsStoredTheWayItWasTaken()
    {
        QFETCH(QString, way);
        QFETCH(int, orientation);
        QFETCH(QString, shown);
        // Beyond the pixels Qt shows: scaled by half as it is read.
        const auto large = [] {
            static const QByteArray bytes = vantro_test::quartersJpeg(6800, 5100);
            return bytes;
        };
        static const QByteArray small = vantro_test::quartersJpeg(800, 600);
        QByteArray bytes =
            vantro_test::withOrientation(way == "scaled" ? large() : small, orientation);
        // A motion photo: its video follows the picture, beyond the download.
        if (way == "encoded again")
            bytes += QByteArray(func_helper::kMaxImageBytes, 'v');
        const picked_picture::Picked picked = picked_picture::fit(bytes);
        QVERIFY2(picked.taken(), qPrintable(picked.error));
        QVERIFY(picked.bytes.size() <= func_helper::kMaxImageBytes);

        const bool sideways = orientation >= 5;
        const QSize taken = way == "scaled" ? QSize(3400, 2550) : QSize(800, 600);
        const QSize upright = sideways ? taken.transposed() : taken;
        const QImage read = upright_image::decode(picked.bytes);
        QCOMPARE(read.size(), upright);
        QCOMPARE(vantro_test::quarters(read), shown);
        if (way == "kept") {
            QCOMPARE(picked.bytes, bytes);
            return;
        }
        // Qt's own read leaves the tag aside.
        const QImage stored = QImage::fromData(picked.bytes);
        QCOMPARE(stored.size(), upright);
        QCOMPARE(vantro_test::quarters(stored), shown);
    }

    // More bytes than the download takes: encoded again within it.
    void pictureBeyondTheDownloadIsBroughtWithinIt()
    {
        const QByteArray bytes = vantro_test::noisePng(2600, 2600);
        QVERIFY(bytes.size() > func_helper::kMaxImageBytes);
        QVERIFY(!QImage::fromData(bytes).isNull());
        const picked_picture::Picked picked = picked_picture::fit(bytes);
        QVERIFY2(picked.taken(), qPrintable(picked.error));
        QVERIFY(picked.bytes.size() <= func_helper::kMaxImageBytes);
        const QImage image = QImage::fromData(picked.bytes);
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), image.height());
    }

    void fileIsReadOnceOnAThreadOfItsOwn()
    {
        const QString path = vantro_test::writeBytes("pick.png", vantro_test::pngBytes(Qt::red));
        const picked_picture::Picked picked = await(picked_picture::read(path));
        QCOMPARE(picked.bytes, vantro_test::pngBytes(Qt::red));
        QFile::remove(path);
        QCOMPARE(await(picked_picture::read(path)).error, picked_picture::kUnreadable);
    }

    // The upload's file holds the bytes and goes when the save is over.
    void uploadFileHoldsTheBytesUntilTheSaveEnds()
    {
        const QByteArray bytes = vantro_test::pngBytes(Qt::blue);
        Upload seen;
        const auto send = [&seen](std::optional<QString> file) { return look(file, &seen); };
        const QVariantMap answer = await(picked_picture::sendWithPicture(bytes, send));
        QCOMPARE(answer.value("status").toBool(), true);
        QVERIFY(seen.path);
        QCOMPARE(seen.bytes, bytes);
        // In a folder of the program's own, which goes with the file; the
        // user's documents are left alone.
        const QFileInfo file(*seen.path);
        QVERIFY(QRegularExpression("^[0-9]+\\.jpg$").match(file.fileName()).hasMatch());
        QVERIFY(!file.exists());
        QVERIFY(!file.dir().exists());
        QVERIFY(documents().isEmpty());

        Upload without;
        const auto none = [&without](std::optional<QString> file) { return look(file, &without); };
        await(picked_picture::sendWithPicture(std::nullopt, none));
        QVERIFY(!without.path);
    }

    // Without a folder to write the file in, the save fails before sending.
    void uploadWithoutAFolderFailsTheSave()
    {
        const QByteArray tmp = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([tmp] { qputenv("TMPDIR", tmp); });
        // A file where the folder for temporary files should be.
        const QString notAFolder = vantro_test::writeBytes("not-a-folder", "text");
        qputenv("TMPDIR", notAFolder.toUtf8());
        Upload seen;
        const auto send = [&seen](std::optional<QString> file) { return look(file, &seen); };
        const QVariantMap answer =
            await(picked_picture::sendWithPicture(vantro_test::pngBytes(Qt::blue), send));
        QCOMPARE(answer.value("status").toBool(), false);
        QCOMPARE(answer.value("response").toString(), picked_picture::kNotWritten);
        QVERIFY(!seen.path);
        QVERIFY(documents().isEmpty());
    }

private:
    static QDir documents()
    {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    }
    struct Upload
    {
        std::optional<QString> path;
        QByteArray bytes;
    };
    // A save that only reads what it was given.
    static QCoro::Task<QVariantMap> look(std::optional<QString> file, Upload *seen)
    {
        seen->path = file;
        QFile f(file.value_or(QString()));
        if (file && f.open(QIODevice::ReadOnly))
            seen->bytes = f.readAll();
        co_return QVariantMap{{"status", true}};
    }
};

VANTRO_TEST_MAIN(TestPickedPicture)
#include "test_picked_picture.moc"
