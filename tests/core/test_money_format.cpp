#include "test_env.h"

#include "helper/money_format.h"

class TestMoneyFormat : public QObject
{
    Q_OBJECT
private slots:
    void format_data()
    {
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << QVariant("1500.0") << "$"
                               << "$1,500.00";
        QTest::newRow("millions") << QVariant("1234567.891") << "$"
                                  << "$1,234,567.89";
        QTest::newRow("empty text is 0") << QVariant("") << "$"
                                         << "$0.00";
        QTest::newRow("not a number is 0") << QVariant("abc") << "$"
                                           << "$0.00";
        QTest::newRow("a number") << QVariant(25.5) << "$"
                                  << "$25.50";
        QTest::newRow("negative") << QVariant("-1234.5") << "$"
                                  << "-$1,234.50";
        QTest::newRow("negative rounding to nothing") << QVariant("-0.001") << "$"
                                                      << "$0.00";
        QTest::newRow("half a cent rounds up") << QVariant("2.675") << "$"
                                               << "$2.68";
        QTest::newRow("another sign") << QVariant("1000") << "₦"
                                      << "₦1,000.00";
        QTest::newRow("a currency name") << QVariant("1000") << "GHS"
                                         << "GHS1,000.00";
        QTest::newRow("no minor unit") << QVariant("1234.6") << "JPY"
                                       << "JPY1,235";
        QTest::newRow("three decimals") << QVariant("1.5") << "KWD"
                                        << "KWD1.500";
        QTest::newRow("beyond exact range") << QVariant("12345678901234.5") << "$"
                                            << "$12,345,678,901,234.50";
        QTest::newRow("no currency") << QVariant("7") << ""
                                     << "$7.00";
    }
    void format()
    {
        QFETCH(QVariant, amount);
        QFETCH(QString, currency);
        QFETCH(QString, expected);
        QCOMPARE(money_format::format(amount, currency), expected);
    }
};

VANTRO_TEST_MAIN(TestMoneyFormat)
#include "test_money_format.moc"
