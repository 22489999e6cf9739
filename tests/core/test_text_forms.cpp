/*
 * Checks the text and number helpers: how textform writes values as text and reads numbers back,
 * how Money parses and adds amounts in whole millionths, how StoredAmount keeps an amount's text
 * and checks its range, which typed numbers are refused, and how json_text escapes strings. Most
 * slots come in pairs. QtTest calls each X_data first to build named rows, then runs X once per
 * row, and X fetches the columns by the same names and types. Money results are compared by
 * micros() or text(). Refused input is expected as an AmountError or FormatError exception, never
 * as a clamped or wrapped value.
 */
#include "await.h"
#include "test_env.h"

#include "helper/errors.h"
#include "helper/json_text.h"
#include "helper/text_forms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

// QtTest runs each private slot as a test function. Q_OBJECT needs the moc output that is included
// at the end of the file.
class TestTextForms : public QObject
{
    Q_OBJECT

private slots:
    // A whole double keeps a ".0" (1500.0 gives "1500.0") while an int does not (5 gives "5").
    // Both kinds of null give "null", and a string comes back as it is, so "2.50" keeps its
    // trailing zero.
    void textFormOfValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("int") << QVariant(5) << "5";
        QTest::newRow("long long") << QVariant(qint64(-12)) << "-12";
        QTest::newRow("fraction") << QVariant(2.5) << "2.5";
        QTest::newRow("whole double") << QVariant(1500.0) << "1500.0";
        QTest::newRow("tenth") << QVariant(0.1) << "0.1";
        QTest::newRow("null") << QVariant() << "null";
        QTest::newRow("typed null") << QVariant(QMetaType(QMetaType::QString)) << "null";
        QTest::newRow("true") << QVariant(true) << "true";
        QTest::newRow("false") << QVariant(false) << "false";
        QTest::newRow("text kept") << QVariant("2.50") << "2.50";
        // What the service's JSON numbers become.
        const QVariantMap json =
            QJsonDocument::fromJson(R"({"a": 5, "b": 2.5})").toVariant().toMap();
        // The whole JSON number 5 is expected as "5" without ".0", unlike the double 1500.0 above,
        // while 2.5 keeps its fraction.
        QTest::newRow("json whole") << json.value("a") << "5";
        QTest::newRow("json fraction") << json.value("b") << "2.5";
    }
    void textFormOfValues()
    {
        // QFETCH must name a column added in the _data slot with the same type, or the row fails
        // when it runs.
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(textform::of(value), text);
    }

    void readingNumbersFromText()
    {
        QCOMPARE(textform::toInt("5.0"), 5);
        QCOMPARE(textform::toInt(" 7 "), 7);
        QCOMPARE(textform::toInt("", -1), -1);
        QCOMPARE(textform::toInt("abc", -1), -1);
        QCOMPARE(textform::toInt("nan", -1), -1);
        QCOMPARE(textform::toInt(QVariant(), 3), 3);
        QCOMPARE(textform::toDouble("2.5"), 2.5);
        QCOMPARE(textform::toDouble("inf", -1.0), -1.0);
        QCOMPARE(textform::toDouble("x", 4.0), 4.0);
    }

    // The expected values are millionths of a unit, so "2.5" is 2'500'000. Anything that does not
    // read as a number, such as "12abc", "-", "." or "1.2.3", parses as 0 rather than failing.
    void moneyParse_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("micros");
        QTest::newRow("text") << QVariant("2.5") << qint64(2'500'000);
        QTest::newRow("text with blanks") << QVariant(" 1500.0 ") << qint64(1'500'000'000);
        QTest::newRow("leading point") << QVariant(".25") << qint64(250'000);
        QTest::newRow("negative") << QVariant("-3.75") << qint64(-3'750'000);
        QTest::newRow("int") << QVariant(5) << qint64(5'000'000);
        QTest::newRow("double") << QVariant(0.1) << qint64(100'000);
        QTest::newRow("missing") << QVariant() << qint64(0);
        QTest::newRow("empty") << QVariant("") << qint64(0);
        QTest::newRow("garbage") << QVariant("12abc") << qint64(0);
        QTest::newRow("only a sign") << QVariant("-") << qint64(0);
        QTest::newRow("only a point") << QVariant(".") << qint64(0);
        // Rounding happens at the seventh decimal. "1.2345675" has 5 there and rounds up to
        // 1'234'568, and the negative rounds away from zero. "1.9999995" carries into the whole
        // part and gives 2'000'000.
        QTest::newRow("round half up") << QVariant("1.2345675") << qint64(1'234'568);
        QTest::newRow("round down") << QVariant("1.2345674") << qint64(1'234'567);
        QTest::newRow("round negative away") << QVariant("-1.2345675") << qint64(-1'234'568);
        QTest::newRow("round carries") << QVariant("1.9999995") << qint64(2'000'000);
        QTest::newRow("trailing point") << QVariant("5.") << qint64(5'000'000);
        QTest::newRow("two points") << QVariant("1.2.3") << qint64(0);
        QTest::newRow("plus sign") << QVariant("+0.000001") << qint64(1);
        QTest::newRow("bytes") << QVariant(QByteArray("7.5")) << qint64(7'500'000);
        // Exact up to the largest amount kept; beyond it, nothing.
        QTest::newRow("thirteen digits")
            << QVariant("1000000000000") << qint64(1'000'000'000'000'000'000);
        QTest::newRow("largest with a fraction")
            << QVariant("8999999999999.999999") << qint64(8'999'999'999'999'999'999);
        QTest::newRow("the largest")
            << QVariant("9000000000000.0") << qint64(9'000'000'000'000'000'000);
        QTest::newRow("beyond the largest") << QVariant("9000000000001") << qint64(0);
        // U+0663 is a digit outside ASCII, and its presence turns the whole text into no number.
        QTest::newRow("non-ASCII digit") << QVariant(QString::fromUtf8("1\u0663")) << qint64(0);
        // A number (a service's JSON) stands for the decimals of its shortest text.
        QTest::newRow("large double")
            << QVariant(72057602039.481) << qint64(72'057'602'039'481'000);
        QTest::newRow("double at the top")
            << QVariant(8999999999999.998) << qint64(8'999'999'999'999'998'000);
        // No double holds ....999 there: the nearest is ....998046875, whose
        // shortest text is ....998. Why amounts travel as text.
        QTest::newRow("double at the top, .999")
            << QVariant(8999999999999.999) << qint64(8'999'999'999'999'998'000);
    }
    void moneyParse()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, micros);
        // Only the millionths are compared here, so two rows with the same amount but different
        // input types must agree exactly.
        QCOMPARE(Money::parse(value).micros(), micros);
    }

    // An amount as a double is the double nearest it (read once from its
    // text), and a number's text keeps every digit in its documented form.
    void exactForms_data()
    {
        // numberForm gives an optional text, and value_or(QString()) turns "no number" into the
        // null QString that the refusing rows expect. Leading zeros and a plus sign are dropped,
        // and trailing zeros are cut, but at least ".0" is kept.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("form"); // null: no number
        QTest::newRow("whole") << "1500"
                               << "1500.0";
        QTest::newRow("zeros and sign") << " +02.50 "
                                        << "2.5";
        QTest::newRow("negative") << "-0.10"
                                  << "-0.1";
        QTest::newRow("leading point") << ".5"
                                       << "0.5";
        QTest::newRow("trailing point") << "5."
                                        << "5.0";
        QTest::newRow("the top to the millionth") << "8999999999999.999999"
                                                  << "8999999999999.999999";
        QTest::newRow("finer than a millionth") << "12.3456789"
                                                << "12.3456789";
        QTest::newRow("exponent") << "1e3"
                                  << "1000.0";
        // The point moves in the text: a double keeps no more than 16 digits.
        QTest::newRow("exponent, 17 digits") << "89999999999999995e-4"
                                             << "8999999999999.9995";
        QTest::newRow("exponent, 20 digits") << "-12345678901234567891E-6"
                                             << "-12345678901234.567891";
        QTest::newRow("exponent below a unit") << "+25e-8"
                                               << "0.00000025";
        // A zero with an exponent still comes out as "0.0", with no shifted zeros.
        QTest::newRow("exponent of zero") << "0.0e+5"
                                          << "0.0";
        // The last four rows are refused outright: a huge exponent, a comma as the decimal mark,
        // empty text and "inf".
        QTest::newRow("exponent too large") << "1e400" << QString();
        QTest::newRow("comma") << "1,5" << QString();
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("infinity") << "inf" << QString();
    }
    void exactForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, form);
        QCOMPARE(textform::numberForm(text).value_or(QString()), form);
    }
    // The double nearest the amount, as the compiler reads the literal: the
    // millionths divided as a double are a last bit off.
    void moneyToDoubleRoundsOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("nearest");
        QTest::newRow("fils") << "72057602039.481" << 72057602039.481;
        QTest::newRow("cents") << "144124033975.29" << 144124033975.29;
        QTest::newRow("whole") << "576469158665" << 576469158665.0;
        QTest::newRow("the top, .999") << "8999999999999.999" << 8999999999999.999;
    }
    void moneyToDoubleRoundsOnce()
    {
        QFETCH(QString, text);
        QFETCH(double, nearest);
        QCOMPARE(Money::parse(text).toDouble(), nearest);
    }

    // A record's amount keeps its text to the last digit; money holds it
    // only within its range, checked on the text itself, never clamped.
    void storedAmounts_data()
    {
        // read gives no amount for text that is no number, for a bool and for null. held() has a
        // Money only when the amount is inside the top of ±9000000000000.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text"); // null: no number
        QTest::addColumn<bool>("held");
        QTest::newRow("the top") << QVariant("8999999999999.999") << "8999999999999.999" << true;
        QTest::newRow("the top exactly") << QVariant("9000000000000") << "9000000000000.0" << true;
        // Half a millionth beyond the top is not held, even though rounding at the millionth would
        // bring it back to the top. The range is judged on the full text.
        QTest::newRow("a half of a fils beyond")
            << QVariant("9000000000000.0005") << "9000000000000.0005" << false;
        QTest::newRow("finer than a millionth beyond")
            << QVariant("9000000000000.0000001") << "9000000000000.0000001" << false;
        QTest::newRow("beyond, as text")
            << QVariant("10000000000000") << "10000000000000.0" << false;
        QTest::newRow("beyond, as a number") << QVariant(1e13) << "10000000000000.0" << false;
        QTest::newRow("beyond below") << QVariant("-1e13") << "-10000000000000.0" << false;
        QTest::newRow("a service's double")
            << QVariant(72057602039.481) << "72057602039.481" << true;
        QTest::newRow("letters") << QVariant("abc") << QString() << false;
        QTest::newRow("a flag") << QVariant(true) << QString() << false;
        QTest::newRow("null") << QVariant() << QString() << false;
        QTest::newRow("zero") << QVariant("0.0") << "0.0" << true;
        // "-0" loses its sign and reads as "0.0".
        QTest::newRow("zero below") << QVariant("-0") << "0.0" << true;
    }
    void storedAmounts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(bool, held);
        // An amount that is absent or held takes the else branch. There, parseHeld must equal
        // parse: the parsed amount when held, or 0 for unreadable values, as in the moneyParse
        // rows.
        const std::optional<StoredAmount> amount = StoredAmount::read(value);
        QCOMPARE(amount ? amount->text() : QString(), text);
        QCOMPARE(amount && amount->held().has_value(), held);
        if (amount && !held) {
            QVERIFY_THROWS_EXCEPTION(AmountError, amount->money());
            // For an amount outside the range, isAboveZero still answers from the text's sign,
            // even though money() throws.
            QCOMPARE(amount->isAboveZero(), !text.startsWith('-'));
            // Added up, it fails the sum instead of counting as 0.
            QVERIFY_THROWS_EXCEPTION(AmountError, Money::parseHeld(value));
        } else {
            QCOMPARE(Money::parseHeld(value), Money::parse(value));
        }
    }

    void moneyArithmeticHasNoBinaryNoise()
    {
        // Each operation works on whole millionths. 0.1 and 0.2 as doubles parse to 100000 and
        // 200000, and their sum of 300000 prints as "0.3".
        const Money dime = Money::parse("0.10");
        QCOMPARE((dime + dime + dime).text(), QString("0.3"));
        QCOMPARE((dime * 3).text(), QString("0.3"));
        QCOMPARE((Money::parse(0.1) + Money::parse(0.2)).text(), QString("0.3"));
        QCOMPARE((Money::parse("1") - Money::parse("2.5")).text(), QString("-1.5"));
        QCOMPARE(Money::parse("-0.05").text(), QString("-0.05"));
        QCOMPARE(Money::fromInt(1500).text(), QString("1500.0"));
        QCOMPARE(Money().text(), QString("0.0"));
        QCOMPARE(Money::parse("2.5").times(Money::parse("3")).text(), QString("7.5"));
        // 0.333333 × 0.5 is 0.1666665, which rounds at the millionth to 0.166667. The negative
        // rounds away from zero to -0.166667.
        QCOMPARE(Money::parse("0.333333").times(Money::parse("0.5")).text(), QString("0.166667"));
        QCOMPARE(Money::parse("-0.333333").times(Money::parse("0.5")).text(), QString("-0.166667"));

        // A till total over many lines stays exact.
        Money total;
        // 1000 × 19.99 gives exactly "19990.0", and taking 0.01 away gives "19989.99", with no
        // drift from repeated adding.
        for (int i = 0; i < 1000; ++i)
            total += Money::parse("19.99");
        QCOMPARE(total.text(), QString("19990.0"));
        total -= Money::parse("0.01");
        QCOMPARE(total.text(), QString("19989.99"));
        QVERIFY(Money::parse("2.5") > Money::parse("2.49"));
    }

    // Sums and products are exact up to what money holds, and refused beyond
    // it: never wrapped to another amount (2 x 5e12 was -8446744073709.551616).
    void moneyBeyondItsRangeIsRefused()
    {
        // five is 5e12 units, or 5e18 millionths. Doubling it passes both the 9e18 top and the
        // qint64 limit.
        const Money five = Money::parse("5000000000000");
        const Money one = Money::fromInt(1);
        struct Case
        {
            const char *name;
            std::function<Money()> run;
            // A null result means the case must throw AmountError.
            QString result; // null: AmountError
        };
        // "the largest sum" subtracts one before adding it back, so every step stays within the
        // top and the result is exactly 9000000000000.0. 4500000000000 × 2 reaches the top without
        // passing it, and multiplying by -1 is allowed.
        const QList<Case> cases{
            {"times a count", [=] { return five * 2; }, {}},
            {"times an amount", [=] { return five.times(Money::fromInt(2)); }, {}},
            {"sum", [=] { return five + five; }, {}},
            {"difference", [=] { return Money() - five - five; }, {}},
            {"compound sum",
             [=] {
                 Money total = five;
                 total += five;
                 return total;
             },
             {}},
            {"whole units", [] { return Money::fromInt(Money::kMaxWhole + 1); }, {}},
            {"the largest sum", [=] { return Money::fromInt(Money::kMaxWhole) - one + one; },
             "9000000000000.0"},
            {"the largest product", [] { return Money::parse("4500000000000") * 2; },
             "9000000000000.0"},
            {"a negative product", [=] { return five * -1; }, "-5000000000000.0"},
        };
        // Each case's lambda is called inside the check, so a throw lands in
        // QVERIFY_THROWS_EXCEPTION instead of ending the test.
        for (const Case &c : cases) {
            if (c.result.isNull()) {
                QVERIFY_THROWS_EXCEPTION(AmountError, c.run());
            } else {
                QCOMPARE(c.run().text(), c.result);
            }
        }
    }

    // The one rule for whole numbers typed by the cashier or the owner: text
    // that reads as a number the store cannot keep is refused with why; text
    // that is no whole number is left to the reader that stores it.
    void typedRefusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("refusal");
        // The Typed enum travels through an int column and is rebuilt with textform::Typed(kind)
        // in typedRefusals.
        const int quantity = int(textform::Typed::Quantity);
        const int count = int(textform::Typed::Count);
        // An empty refusal means the text is accepted here. A quantity must be at least 0 and at
        // most what money holds. A count may be negative and may reach the qint64 maximum
        // 9223372036854775807, and only one past that is refused.
        QTest::newRow("quantity") << "3" << quantity << "";
        QTest::newRow("quantity below 0") << "-3" << quantity << "Enter a valid quantity";
        QTest::newRow("quantity beyond money")
            << "9000000000001" << quantity << "Enter a smaller quantity";
        QTest::newRow("quantity beyond 64 bits")
            << "99999999999999999999" << quantity << "Enter a smaller quantity";
        QTest::newRow("quantity, fraction") << "1.5" << quantity << "";
        QTest::newRow("count below 0") << "-5" << count << "";
        QTest::newRow("count, the largest") << "9223372036854775807" << count << "";
        QTest::newRow("count beyond 64 bits")
            << "9223372036854775808" << count << "Enter a smaller quantity";
    }
    void typedRefusals()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, refusal);
        QCOMPARE(textform::refusal(text, textform::Typed(kind)), refusal);
    }

    // Typed numbers that are stored for good: a value, or "error" for FormatError.
    void strictNumbers_data()
    {
        // decimalText yields a value whose text() is in number form, and wholeText yields an
        // integer. The two read differently: "0x1F" is 31 as a whole number but refused as a
        // decimal, while "1e3" is a decimal but not a whole number.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("whole");
        QTest::newRow("whole") << " 17 "
                               << "17.0"
                               << "17";
        QTest::newRow("fraction") << "3.5"
                                  << "3.5"
                                  << "error";
        QTest::newRow("point first") << "-.25"
                                     << "-0.25"
                                     << "error";
        // 0.0000005 rounds half up at the millionth to 0.000001.
        QTest::newRow("rounded at the millionth") << "0.0000005"
                                                  << "0.000001"
                                                  << "error";
        QTest::newRow("exponent") << "1e3"
                                  << "1000.0"
                                  << "error";
        QTest::newRow("hexadecimal") << "0x1F"
                                     << "error"
                                     << "31";
        QTest::newRow("NaN") << "NaN"
                             << "error"
                             << "error";
        QTest::newRow("Infinity") << "Infinity"
                                  << "error"
                                  << "error";
        QTest::newRow("empty") << ""
                               << "error"
                               << "error";
        QTest::newRow("lone point") << "."
                                    << "error"
                                    << "error";
        QTest::newRow("too large to hold") << "1e20"
                                           << "error"
                                           << "error";
        // Beyond what money holds by a cent, or by a millionth, is beyond it.
        QTest::newRow("the largest") << "9000000000000"
                                     << "9000000000000.0"
                                     << "9000000000000";
        QTest::newRow("a cent beyond") << "9000000000000.01"
                                       << "error"
                                       << "error";
        QTest::newRow("a millionth below") << "-9000000000000.000001"
                                           << "error"
                                           << "error";
        QTest::newRow("finer than a millionth beyond") << "9000000000000.0000001"
                                                       << "error"
                                                       << "error";
        QTest::newRow("trailing text") << "5kg"
                                       << "error"
                                       << "error";
    }
    void strictNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, decimal);
        QFETCH(QString, whole);
        // A returned value must match the expected text. A FormatError is only right when the row
        // expects "error", and its message must begin with "Invalid double".
        try {
            QCOMPARE(textform::decimalText(text).text(), decimal);
        } catch (const FormatError &e) {
            QCOMPARE(QString("error"), decimal);
            QVERIFY(e.message().startsWith("Invalid double"));
        }
        try {
            QCOMPARE(QString::number(textform::wholeText(text)), whole);
        } catch (const FormatError &) {
            QCOMPARE(QString("error"), whole);
        }
        // decimalText takes an optional text, and an absent one is refused with FormatError.
        VERIFY_THROWS(textform::decimalText(std::nullopt), FormatError);
    }

    // Texts written into a request's JSON come out as QJsonDocument writes
    // them, whatever they hold.
    void jsonStringsAsQtWritesThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QString();
        QTest::newRow("empty") << QString("");
        QTest::newRow("plain") << QString("prod-000001 Rice 12.5 / 1:2");
        QTest::newRow("quote") << QString("5\" pipe");
        QTest::newRow("backslash") << QString("a\\b");
        QTest::newRow("line breaks and tab") << QString("a\nb\r\tc");
        QTest::newRow("control bytes") << QString::fromLatin1("a\x01\x1f b\x7f");
        QTest::newRow("accents and emoji") << QString("Çay ☕ 😀");
        QTest::newRow("lone surrogate") << QString(QChar(0xd800));
    }
    void jsonStringsAsQtWritesThem()
    {
        QFETCH(QString, text);
        // appendString appends a JSON string literal to the buffer. Wrapping it in brackets makes
        // it comparable with QJsonArray's compact output, which has no spaces.
        QString written = "[";
        json_text::appendString(written, text);
        written += "]";
        QCOMPARE(written,
                 QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)));
    }
};

// Including test_text_forms.moc below supplies the meta-object code for the Q_OBJECT class
// declared in this .cpp. Without it, linking fails.
VANTRO_TEST_MAIN(TestTextForms)
#include "test_text_forms.moc"
