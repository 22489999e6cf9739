/*
 * Tests money_format's conversions between Money and text. format and formatOrDash produce display
 * text, plainAmount strips shown text back to a number, fieldText gives editable field text, and
 * readTyped, readTakenAmount and readTakenCost parse typed input into a TypedAmount with a refusal
 * message. The cases fix each currency's decimals: none for JPY and KRW, three for KWD and BHD,
 * two for "$", USD and GHS. Codes match in any case but show as typed. Amounts are bounded at
 * 9,000,000,000,000 in both directions, and values beyond money pass through as text. compareRead
 * checks every parse against Money::parse of the expected text.
 */
#include "test_env.h"

#include "helper/money_format.h"

class TestMoneyFormat : public QObject
{
    Q_OBJECT

    // The amount read, or (amount null) the refusal with its message.
    static void compareRead(const money_format::TypedAmount &read, const QString &amount,
                            const QString &error)
    {
        // An accepted read must carry an empty error; a refused one must carry exactly the
        // expected message.
        QCOMPARE(read.error, error);
        // A null expected string means a refusal, so the amount must be present exactly when the
        // expected text is not null.
        QCOMPARE(read.amount.has_value(), !amount.isNull());
        if (read.amount)
            QCOMPARE(*read.amount, Money::parse(amount));
    }

private slots:
    void format_data()
    {
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("expected");
        // Amounts arrive as QVariant, either stored text or a number.
        QTest::newRow("whole") << QVariant("1500.0") << "$"
                               << "$1,500.00";
        QTest::newRow("millions") << QVariant("1234567.891") << "$"
                                  << "$1,234,567.89";
        // Empty or non-numeric text formats as zero instead of failing.
        QTest::newRow("empty text is 0") << QVariant("") << "$"
                                         << "$0.00";
        QTest::newRow("not a number is 0") << QVariant("abc") << "$"
                                           << "$0.00";
        QTest::newRow("a number") << QVariant(25.5) << "$"
                                  << "$25.50";
        // The minus sign goes before the currency text.
        QTest::newRow("negative") << QVariant("-1234.5") << "$"
                                  << "-$1,234.50";
        // -0.001 rounds to zero cents and loses its sign instead of showing "-$0.00".
        QTest::newRow("negative rounding to nothing") << QVariant("-0.001") << "$"
                                                      << "$0.00";
        // The double nearest 2.675 lies below it, so getting 2.68 shows the text is rounded as a
        // decimal, half up.
        QTest::newRow("half a cent rounds up") << QVariant("2.675") << "$"
                                               << "$2.68";
        QTest::newRow("another sign") << QVariant("1000") << "₦"
                                      << "₦1,000.00";
        QTest::newRow("a currency name") << QVariant("1000") << "GHS"
                                         << "GHS1,000.00";
        // JPY has no minor unit: 1234.6 rounds to 1,235 with no decimal part.
        QTest::newRow("no minor unit") << QVariant("1234.6") << "JPY"
                                       << "JPY1,235";
        // KWD keeps three decimals, so 1.5 shows as 1.500.
        QTest::newRow("three decimals") << QVariant("1.5") << "KWD"
                                        << "KWD1.500";
        QTest::newRow("the top") << QVariant("9000000000000") << "$"
                                 << "$9,000,000,000,000.00";
        // Beyond what money holds: the stored text to its last digit, never
        // a figure rounded through a double.
        QTest::newRow("beyond money") << QVariant("12345678901234.5") << "$"
                                      << "12345678901234.5";
        QTest::newRow("dinars beyond money") << QVariant("12345678901234.567") << "KWD"
                                             << "12345678901234.567";
        // A double beyond money is shown as its plain number text with one decimal.
        QTest::newRow("a number beyond money") << QVariant(1e13) << "$"
                                               << "10000000000000.0";
        // An empty currency falls back to "$".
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

    // Report lines hide only what shows as zero: fractions, negatives and
    // currencies without a minor unit keep their figures.
    void formatOrDash_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("expected"); // for "$", "USD", "JPY", ""
        // Each row is named after its amount text.
        const auto row = [](const char *amount, QStringList expected) {
            QTest::newRow(amount) << QString::fromLatin1(amount) << expected;
        };
        row("0", {"-", "-", "-", "-"});
        // 0.004 rounds to 0.00 in every currency, so it shows as a dash.
        row("0.004", {"-", "-", "-", "-"});
        // In JPY, 0.5 rounds away from zero to 1 and keeps its figure.
        row("0.5", {"$0.50", "USD0.50", "JPY1", "$0.50"});
        row("-0.5", {"-$0.50", "-USD0.50", "-JPY1", "-$0.50"});
        row("0.99", {"$0.99", "USD0.99", "JPY1", "$0.99"});
        row("1", {"$1.00", "USD1.00", "JPY1", "$1.00"});
        row("-1", {"-$1.00", "-USD1.00", "-JPY1", "-$1.00"});
        row("-50", {"-$50.00", "-USD50.00", "-JPY50", "-$50.00"});
        // In JPY, 0.4 rounds to 0 and becomes a dash, while the two-decimal currencies show 0.40.
        row("0.4", {"$0.40", "USD0.40", "-", "$0.40"});
        row("-0.004", {"-", "-", "-", "-"});
    }
    void formatOrDash()
    {
        QFETCH(QString, amount);
        QFETCH(QStringList, expected);
        // The expected columns follow this order; the empty currency shows as "$".
        const QStringList currencies{"$", "USD", "JPY", ""};
        for (int i = 0; i < currencies.size(); ++i)
            QCOMPARE(money_format::formatOrDash(Money::parse(amount), currencies.at(i)),
                     expected.at(i));
    }

    // A currency code keeps its own decimals in whatever case the store typed
    // it, and the text shows as typed: amounts, report lines and typed prices.
    void codeInAnyCase_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typedError"); // the amount typed as it is
        // Lowercase "kwd" still gets three decimals and is shown in lowercase.
        QTest::newRow("kwd") << "0.125"
                             << "kwd"
                             << "kwd0.125" << QString();
        // At three decimals 0.004 is not zero, so formatOrDash shows it instead of a dash.
        QTest::newRow("one fils") << "0.004"
                                  << "kwd"
                                  << "kwd0.004" << QString();
        QTest::newRow("Bhd") << "2.675"
                             << "Bhd"
                             << "Bhd2.675" << QString();
        // Lowercase jpy still has no minor unit: 1234.5 shows as 1,235, and typing the fraction is
        // refused.
        QTest::newRow("jpy") << "1234.5"
                             << "jpy"
                             << "jpy1,235"
                             << "Enter a whole amount";
        QTest::newRow("KWD") << "0.125"
                             << "KWD"
                             << "KWD0.125" << QString();
    }
    void codeInAnyCase()
    {
        QFETCH(QString, amount);
        QFETCH(QString, currency);
        QFETCH(QString, shown);
        QFETCH(QString, typedError);
        const Money money = Money::parse(amount);
        QCOMPARE(money_format::format(money, currency), shown);
        QCOMPARE(money_format::formatOrDash(money, currency), shown);
        // readTakenAmount reads back the amount as typed, or refuses it with typedError when one
        // is given.
        compareRead(money_format::readTakenAmount(amount, currency),
                    typedError.isEmpty() ? amount : QString(), typedError);
    }

    // What a money field shows reads back as the amount; typed text stays as typed.
    void plainAmount_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("plain");
        // The currency text and grouping commas are stripped, and the decimals are kept as shown.
        QTest::newRow("grouped") << "$1,250.00"
                                 << "$"
                                 << "1250.00";
        QTest::newRow("negative") << "-$3.00"
                                  << "$"
                                  << "-3.00";
        // Surrounding spaces and the space after a code are dropped.
        QTest::newRow("code") << " USD 1,000.5 "
                              << "USD"
                              << "1000.5";
        // An empty currency strips "$", matching format's default.
        QTest::newRow("default currency") << "$12.50"
                                          << ""
                                          << "12.50";
        QTest::newRow("typed") << " 250 "
                               << "$"
                               << "250";
        // Text of another currency is not stripped, so the reader can refuse it.
        QTest::newRow("other symbol kept") << "€5"
                                           << "$"
                                           << "€5";
        QTest::newRow("not a number") << "n/a"
                                      << "$"
                                      << "n/a";
        // Only grouping commas go: anything else stays for the reader to refuse.
        QTest::newRow("decimal comma") << "$1,5"
                                       << "$"
                                       << "1,5";
        QTest::newRow("comma misplaced") << "$12,34.5"
                                         << "$"
                                         << "12,34.5";
    }
    void plainAmount()
    {
        QFETCH(QString, shown);
        QFETCH(QString, currency);
        QFETCH(QString, plain);
        QCOMPARE(money_format::plainAmount(shown, currency), plain);
        // And what format() writes reads back as the same amount.
        const Money amount = Money::parse(QStringLiteral("-1234.5"));
        QCOMPARE(Money::parse(
                     money_format::plainAmount(money_format::format(amount, currency), currency)),
                 amount);
    }

    // A typed amount: the store's own format is read, with or without its
    // currency text; what could mean another amount is refused with why.
    void readTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("amount"); // null: refused
        QTest::addColumn<QString>("error");
        const QString comma = "Use a dot for decimals and commas only between thousands, as in "
                              "1,234.50";
        const QString invalid = "Enter a valid amount";
        // The top in the message is written in the currency's own format.
        const QString top = "Enter an amount up to $9,000,000,000,000.00";
        QTest::newRow("plain") << "250"
                               << "$"
                               << "250" << QString();
        QTest::newRow("grouped") << "1,234.50"
                                 << "$"
                                 << "1234.5" << QString();
        // Text exactly as format() shows it, spaces included, reads back.
        QTest::newRow("shown form") << " $1,234,567.05 "
                                    << "$"
                                    << "1234567.05" << QString();
        QTest::newRow("code") << "USD 1,000"
                              << "USD"
                              << "1000" << QString();
        // A missing whole part is accepted: ".5" reads as 0.5.
        QTest::newRow("fraction only") << ".5"
                                       << "$"
                                       << "0.5" << QString();
        QTest::newRow("negative") << "-$3.00"
                                  << "$"
                                  << "-3" << QString();
        QTest::newRow("three decimals") << "KWD 1.234"
                                        << "KWD"
                                        << "1.234" << QString();
        // A comma that cannot be a thousands separator gets the comma message rather than being
        // taken as a decimal point.
        QTest::newRow("decimal comma") << "1,5"
                                       << "$" << QString() << comma;
        QTest::newRow("decimal comma, currency") << "$1,50"
                                                 << "$" << QString() << comma;
        QTest::newRow("comma misplaced") << "12,34.5"
                                         << "$" << QString() << comma;
        // A comma with no digits before it is refused as simply invalid.
        QTest::newRow("leading comma") << ",500"
                                       << "$" << QString() << invalid;
        // Three decimals exceed the two of "$", and the message states the count.
        QTest::newRow("beyond the cents") << "2.505"
                                          << "$" << QString() << "Enter at most 2 decimals";
        QTest::newRow("yen fraction") << "JPY 1.5"
                                      << "JPY" << QString() << "Enter a whole amount";
        // Zeros past the currency's decimals change no amount: the form
        // amounts are stored in reads back in every currency.
        QTest::newRow("yen as stored") << "1500.0"
                                       << "JPY"
                                       << "1500" << QString();
        QTest::newRow("yen with zeros") << "JPY1,500.000"
                                        << "JPY"
                                        << "1500" << QString();
        // A nonzero digit after the zeros is still a yen fraction and is refused.
        QTest::newRow("yen, a fraction after zeros")
            << "1500.01"
            << "JPY" << QString() << "Enter a whole amount";
        QTest::newRow("cents with zeros") << "2.5000"
                                          << "$"
                                          << "2.5" << QString();
        QTest::newRow("dinars with zeros") << "1.2340"
                                           << "KWD"
                                           << "1.234" << QString();
        QTest::newRow("two dots") << "1.2.3"
                                  << "$" << QString() << invalid;
        QTest::newRow("letters") << "12x"
                                 << "$" << QString() << invalid;
        QTest::newRow("nothing") << ""
                                 << "$" << QString() << invalid;
        // Another currency's symbol is refused as invalid, not stripped.
        QTest::newRow("other currency") << "€5"
                                        << "$" << QString() << invalid;
        // Money's top itself is taken; the first amount beyond it is
        // refused naming the top, in the currency's form.
        QTest::newRow("too large") << "99999999999999"
                                   << "$" << QString() << top;
        // The top itself, with grouping, is accepted.
        QTest::newRow("the top") << "9,000,000,000,000"
                                 << "$"
                                 << "9000000000000" << QString();
        // One cent over the top is refused with the top message.
        QTest::newRow("a cent beyond the top") << "9000000000000.01"
                                               << "$" << QString() << top;
        QTest::newRow("yen beyond the top")
            << "JPY9,000,000,000,001"
            << "JPY" << QString() << "Enter an amount up to JPY9,000,000,000,000";
        // The largest three-decimal amount below the top is accepted for KWD.
        QTest::newRow("dinars at the top") << "8,999,999,999,999.999"
                                           << "KWD"
                                           << "8999999999999.999" << QString();
        // A negative beyond the bottom is refused naming the bottom.
        QTest::newRow("the bottom") << "-$9,000,000,000,000.00"
                                    << "$"
                                    << "-9000000000000" << QString();
        // Below the bottom, the message names the bottom in the currency's form.
        QTest::newRow("a cent beyond the bottom")
            << "-9000000000000.01"
            << "$" << QString() << "Enter an amount from -$9,000,000,000,000.00";
        QTest::newRow("yen beyond the bottom")
            << "-JPY9,000,000,000,001"
            << "JPY" << QString() << "Enter an amount from -JPY9,000,000,000,000";
    }
    void readTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, currency);
        QFETCH(QString, amount);
        QFETCH(QString, error);
        compareRead(money_format::readTyped(typed, currency), amount, error);
    }

    // A stored amount as a field shows it to be typed over: in the
    // currency's own form, which reads back as the same amount; what is
    // finer than the currency, or no amount, as it is.
    void fieldText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("shown");
        // JPY's stored "1500.0" becomes 1,500 with no decimals.
        QTest::newRow("yen") << "1500.0"
                             << "JPY"
                             << "1,500";
        QTest::newRow("won") << "25000.0"
                             << "KRW"
                             << "25,000";
        // Dollars are padded to two decimals.
        QTest::newRow("dollars") << "2.5"
                                 << "$"
                                 << "2.50";
        // KWD is grouped and padded to three decimals.
        QTest::newRow("dinars") << "1234.25"
                                << "KWD"
                                << "1,234.250";
        QTest::newRow("negative") << "-3"
                                  << "$"
                                  << "-3.00";
        QTest::newRow("the top") << "8999999999999.999"
                                 << "KWD"
                                 << "8,999,999,999,999.999";
        // Digits finer than the currency are kept as stored instead of being rounded away.
        QTest::newRow("finer than cents") << "12.345"
                                          << "$"
                                          << "12.345";
        QTest::newRow("a fraction of a yen") << "0.5"
                                             << "JPY"
                                             << "0.5";
        // Beyond money the stored text is returned unchanged.
        QTest::newRow("beyond money") << "9000000000001"
                                      << "$"
                                      << "9000000000001";
        QTest::newRow("no amount") << "abc"
                                   << "$"
                                   << "abc";
    }
    void fieldText()
    {
        QFETCH(QString, stored);
        QFETCH(QString, currency);
        QFETCH(QString, shown);
        QCOMPARE(money_format::fieldText(stored, currency), shown);
        // Only changed text is read back; unchanged rows such as 12.345 in "$" would be refused by
        // readTyped.
        if (shown != stored)
            compareRead(money_format::readTyped(shown, currency), stored, QString());
    }

    // A unit cost is read as the till reads money, to the millionth in every currency.
    void readTakenCost_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("amount"); // null: refused
        QTest::addColumn<QString>("error");
        const QString invalid = "Enter a valid amount";
        // A unit cost may have up to six decimals in any currency, so a fraction of a cent is
        // accepted.
        QTest::newRow("fraction of a cent") << "$1,500.125"
                                            << "$"
                                            << "1500.125" << QString();
        // Even a yen cost may be fractional, unlike readTyped.
        QTest::newRow("fraction of a yen") << "0.5"
                                           << "JPY"
                                           << "0.5" << QString();
        QTest::newRow("a millionth") << "0.000001"
                                     << "$"
                                     << "0.000001" << QString();
        // Seven decimals are refused, and the message states six.
        QTest::newRow("finer than a millionth") << "1.0000005"
                                                << "$" << QString() << "Enter at most 6 decimals";
        // Any negative cost is refused as invalid, with no bottom message.
        QTest::newRow("below 0") << "-0.01"
                                 << "$" << QString() << invalid;
        QTest::newRow("below money's bottom") << "-9000000000000.000001"
                                              << "$" << QString() << invalid;
        // Exponent notation is not accepted.
        QTest::newRow("exponent") << "1e3"
                                  << "$" << QString() << invalid;
        // Checked on the exact decimal, not on a double that rounds it up to the top.
        QTest::newRow("just below the top") << "8,999,999,999,999.9995"
                                            << "$"
                                            << "8999999999999.9995" << QString();
        // Zeros to six places at the top still read as the top.
        QTest::newRow("the top") << "9000000000000.000000"
                                 << "$"
                                 << "9000000000000" << QString();
        // One millionth over the top is refused, naming the top in the currency's two-decimal
        // form.
        QTest::newRow("beyond money")
            << "9000000000000.000001"
            << "$" << QString() << "Enter an amount up to $9,000,000,000,000.00";
    }
    void readTakenCost()
    {
        QFETCH(QString, typed);
        QFETCH(QString, currency);
        QFETCH(QString, amount);
        QFETCH(QString, error);
        compareRead(money_format::readTakenCost(typed, currency), amount, error);
    }
};

VANTRO_TEST_MAIN(TestMoneyFormat)
#include "test_money_format.moc"
