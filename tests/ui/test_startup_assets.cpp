#include "test_env.h"
#include "widget/asset_image.h"
#include "widget/dial_codes.h"

#include <QLocale>

#include <phonenumbers/phonenumberutil.h>

#include <set>
#include <string>

// What the first screen and the country picker take from tables kept in the
// program instead of decoding or loading a library at start-up: each must
// stay what it was made from.
class TestStartupAssets : public QObject
{
    Q_OBJECT

private slots:
    // Every calling code equals libphonenumber's, for its own regions and
    // for every region Qt knows; codes that are not regions give 0.
    void dialCodesMatchTheLibrary()
    {
        const auto *phones = i18n::phonenumbers::PhoneNumberUtil::GetInstance();
        std::set<std::string> supported;
        phones->GetSupportedRegions(&supported);
        QStringList expected;
        for (const std::string &region : supported)
            expected.append(QString::fromStdString(region));
        QCOMPARE(dial_codes::regions(), expected);

        QStringList asked = expected;
        for (int t = 1; t <= int(QLocale::LastTerritory); ++t)
            asked.append(QLocale::territoryToCode(QLocale::Territory(t)));
        asked << ""
              << "A"
              << "at"
              << "ZZ"
              << "001"
              << "ATX" << QString::fromUtf8("Ö1");
        for (const QString &region : std::as_const(asked)) {
            const int library = phones->GetCountryCodeForRegion(region.toStdString());
            if (dial_codes::forRegion(region) != library)
                QFAIL(qPrintable(QStringLiteral("%1: table %2, library %3")
                                     .arg(region)
                                     .arg(dial_codes::forRegion(region))
                                     .arg(library)));
        }
        QCOMPARE(dial_codes::forRegion("AT"), 43);
        QCOMPARE(dial_codes::forRegion("US"), 1);
    }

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
