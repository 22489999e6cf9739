#include "await.h"
#include "picture_files.h"
#include "picture_host.h"
#include "test_env.h"

#include "helper/func_helper.h"
#include "helper/picked_picture.h"

#include <QColor>
#include <QFile>
#include <QImage>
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
        QVERIFY(!QFile::exists(*seen.path));

        Upload without;
        const auto none = [&without](std::optional<QString> file) { return look(file, &without); };
        await(picked_picture::sendWithPicture(std::nullopt, none));
        QVERIFY(!without.path);
    }

private:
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
