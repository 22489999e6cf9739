#include "test_env.h"
#include "widget/asset_image.h"

// What the first screen takes ready-made instead of decoding it at start-up
// must stay what it was made from.
class TestStartupAssets : public QObject
{
    Q_OBJECT

private slots:
    // The entry logo's pixels are logo.png fitted into 200 x 120.
    void entryLogoIsTheScaledPicture()
    {
        const QImage kept =
            asset_image::loadPixels(asset_image::kEntryLogoPath, asset_image::kEntryLogoSize);
        QVERIFY(!kept.isNull());
        const QImage made = asset_image::load(QStringLiteral(":/assets/logo.png"), "png")
                                .scaled(200, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(made.size(), asset_image::kEntryLogoSize);
        int worst = 0;
        for (int y = 0; y < made.height(); ++y) {
            for (int x = 0; x < made.width(); ++x) {
                const QRgb a = kept.pixel(x, y);
                const QRgb b = made.pixel(x, y);
                worst =
                    std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        }
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
        // A wrong size or a missing file gives no picture.
        QVERIFY(asset_image::loadPixels(asset_image::kEntryLogoPath, {100, 100}).isNull());
        QVERIFY(asset_image::loadPixels(":/assets/none.argb32", {120, 120}).isNull());
    }
};

VANTRO_TEST_MAIN(TestStartupAssets)
#include "test_startup_assets.moc"
