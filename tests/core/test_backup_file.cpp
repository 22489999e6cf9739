#include "await.h"
#include "test_env.h"

#include "controllers/backup_sets.h"
#include "helper/backup_file.h"
#include "helper/db_helper.h"
#include "helper/errors.h"
#include "helper/func_helper.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>

using namespace backup_file;
using vantro_test::await;

namespace {

QStringList roundTrip(const QStringList &keys, const QVariantList &values, bool *encoded = nullptr)
{
    const Contents file = contentsOf(fileBytes({Table{keys, {values}}}));
    if (encoded)
        *encoded = file.encoded;
    if (file.records.size() != 1)
        throw std::runtime_error("expected one record");
    return valuesOf(file.records.first(), keys, file.encoded);
}

} // namespace

class TestBackupFile : public QObject
{
    Q_OBJECT

private slots:
    void recordTextAndValues()
    {
        QCOMPARE(recordText({"a", "b"}, {"x", "y"}), QStringLiteral("{a: x, b: y}"));
        QCOMPARE(valueText(QVariant()), QStringLiteral("null"));
        QCOMPARE(valueText(QString()), QString());
        QCOMPARE(valueText(12.0), QStringLiteral("12.0"));
        QCOMPARE(valueText(0.1), QStringLiteral("0.1"));
        QCOMPARE(valueText(qint64(-7)), QStringLiteral("-7"));
        QCOMPARE(valueText(true), QStringLiteral("true"));
        // An empty image value: the next entry's comma follows the blank at once.
        QCOMPARE(recordText({"image", "employeeID"}, {"", "e1"}),
                 QStringLiteral("{image: , employeeID: e1}"));
    }

    void goldenBytes()
    {
        const Table one{{"a", "b"}, {{"x", "y"}, {"say \"hi\", then\nleave", "z"}}};
        QCOMPARE(fileBytes({one}),
                 QByteArray("\"{a: x, b: y}\"\r\n\"{a: say \"\"hi\"\", then\nleave, b: z}\""));

        // Two tables: headers, the bare divider, lines; no line end after the last row.
        const Table headers{{"invoiceID", "amount"}, {{"i1", 12.0}, {"i2", 3.5}}};
        const Table lines{{"invoiceProductID", "invoiceID"},
                          {{"l1", "i1"}, {"l2", "i1"}, {"l3", "i2"}}};
        const QByteArray bytes = fileBytes({headers, lines});
        const QList<QByteArray> rows = bytes.split('\n');
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows.at(0), QByteArray("\"{invoiceID: i1, amount: 12.0}\"\r"));
        QCOMPARE(rows.at(2), QByteArray("{divider-divider: divider-divider}\r"));
        QCOMPARE(rows.at(5), QByteArray("\"{invoiceProductID: l3, invoiceID: i2}\""));

        const TwoTables back = splitAtDivider(contentsOf(bytes).records);
        QCOMPARE(back.headers.size(), 2);
        QCOMPARE(back.lines.size(), 3);
        QCOMPARE(valuesOf(back.headers.at(0), headers.keys, false), QStringList({"i1", "12.0"}));
    }

    void utf8WithoutBom()
    {
        const QByteArray bytes = fileBytes({Table{{"name"}, {{QStringLiteral("Café ✓")}}}});
        QCOMPARE(bytes, QStringLiteral("{name: Café ✓}").toUtf8());
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    }

    void keyRule_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("category is not categoryID")
            << "{categoryID: c1, storeID: s1, category: Drinks, image: }"
            << QStringList{"categoryID", "storeID", "category", "image"}
            << QStringList{"c1", "s1", "Drinks", ""};
        QTest::newRow("itemsLeft is not oldItemsLeft")
            << "{oldItemsLeft: 4, itemsLeft: 9}" << QStringList{"oldItemsLeft", "itemsLeft"}
            << QStringList{"4", "9"};
        QTest::newRow("paid is not totalPaid")
            << "{totalPaid: 5.0, paid: 1}" << QStringList{"totalPaid", "paid"}
            << QStringList{"5.0", "1"};
        QTest::newRow("null stays the text null, braces leave the last value")
            << "{a: null, b: x}}" << QStringList{"a", "b"} << QStringList{"null", "x"};
        QTest::newRow("a comma inside a value stays")
            << "{category: Tea, coffee, image: x}" << QStringList{"category", "image"}
            << QStringList{"Tea, coffee", "x"};
        QTest::newRow("a value holding the next key is cut there")
            << "{category: Tea, image: y, image: x}" << QStringList{"category", "image"}
            << QStringList{"Tea", "y,"};
        QTest::newRow("a key that ends another key is found inside it")
            << "{genID: g, ID: i}" << QStringList{"ID", "genID"} << QStringList{"g,", "g, ID: i"};
        QTest::newRow("blanks beyond ASCII are trimmed, other letters stay")
            << QString::fromUtf8("{a: \u00A0x\u3000, b: \u00E9t\u00E9}") << QStringList{"a", "b"}
            << QStringList{"x", QString::fromUtf8("\u00E9t\u00E9")};
    }
    void keyRule()
    {
        QFETCH(QString, record);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, values);
        QCOMPARE(valuesOf(record, keys, false), values);
        QStringList fromBytes;
        for (const QByteArray &value : valuesUtf8(record.toUtf8(), keys, false))
            fromBytes.append(QString::fromUtf8(value));
        QCOMPARE(fromBytes, values);
    }

    void missingKeyFails()
    {
        QVERIFY_THROWS_EXCEPTION(FormatError, valuesOf("{productID: p1}", {"category"}, false));
        // A bare number field (the reader of the described format makes it a number).
        QVERIFY_THROWS_EXCEPTION(FormatError, valuesOf("12", {"unitID"}, false));
    }

    // Values the plain form would lose come back exactly, and never set another field.
    void hostileValuesComeBack_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("a later key") << ", barcode: 1";
        QTest::newRow("a permission") << "Main St, storePerm: 1";
        QTest::newRow("closing brace") << "a}b}";
        QTest::newRow("blanks at the ends") << "  padded \t";
        QTest::newRow("line breaks") << "one\r\ntwo\nthree\r";
        QTest::newRow("percent text") << "50%3A off %";
        QTest::newRow("its own key") << "address: x";
        QTest::newRow("a megabyte") << QString(1 << 20, QLatin1Char('x')) + ", storePerm: 9}";
    }
    void hostileValuesComeBack()
    {
        QFETCH(QString, value);
        const QStringList keys{"name", "address", "barcode", "storePerm"};
        const QStringList back = roundTrip(keys, {"n", value, "b", qint64(0)});
        QCOMPARE(back, QStringList({"n", value, "b", "0"}));
        // Beside a value that forces the encoded form.
        bool encoded = false;
        const QString hostile = QStringLiteral(", storePerm: 1");
        QCOMPARE(roundTrip(keys, {"n", value, hostile, qint64(0)}, &encoded),
                 QStringList({"n", value, hostile, "0"}));
        QVERIFY(encoded);
        // The same value last in the record, where the plain rule drops braces.
        QCOMPARE(roundTrip({"a", "updatedAt"}, {"x", value}), QStringList({"x", value}));
    }

    void plainWhenEverythingReadsBack()
    {
        bool encoded = true;
        const QString date = QStringLiteral("July 5, 2023 3:04 PM");
        QCOMPARE(roundTrip({"name", "createdAt"}, {"Tea, green", date}, &encoded),
                 QStringList({"Tea, green", date}));
        QVERIFY(!encoded);
    }

    void readerRows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("empty file") << QByteArray() << QStringList();
        QTest::newRow("CR LF rows, empty last line") << QByteArray("{a: 1}\r\n\"{a: 2, b: 3}\"\r\n")
                                                     << QStringList{"{a: 1}", "{a: 2, b: 3}"};
        QTest::newRow("LF alone also ends a row")
            << QByteArray("\"{a: 1, b: 2}\"\n\"{a: 3, b: 4}\"")
            << QStringList{"{a: 1, b: 2}", "{a: 3, b: 4}"};
        QTest::newRow("line ends inside quotes are text")
            << QByteArray("\"{a: x\r\ny, b: \"\"q\"\"}\"") << QStringList{"{a: x\r\ny, b: \"q\"}"};
        QTest::newRow("a stray quote is text")
            << QByteArray("{a: 5\" tall}") << QStringList{"{a: 5\" tall}"};
        QTest::newRow("a byte-order mark is not text")
            << QByteArray("\xEF\xBB\xBF{a: 1}") << QStringList{"{a: 1}"};
        QTest::newRow("a CR alone is text") << QByteArray("{a: 1\r2}") << QStringList{"{a: 1\r2}"};
        QTest::newRow("text after a closing quote joins the field")
            << QByteArray("\"{a\"x,y\r\n") << QStringList{"{ax", "y"};
    }
    void readerRows()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, fields);
        QCOMPARE(csvFields(bytes), fields);
        QCOMPARE(recordsOf(bytes).records.size(), fields.size());
    }

    void invalidUtf8Fails()
    {
        QVERIFY_THROWS_EXCEPTION(FormatError, csvFields(QByteArray("{a: \xC3\x28}")));
        QVERIFY_THROWS_EXCEPTION(FormatError, csvFields(QByteArray("{a: \xED\xA0\x80}")));
        // A sequence cut short, before more text or at the end, after a long ASCII run.
        QVERIFY_THROWS_EXCEPTION(FormatError, csvFields(QByteArray("{a: \xC3}")));
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 csvFields(QByteArray(40, 'x') + QByteArray("\xE2\x82")));
        QCOMPARE(csvFields(QByteArray(40, 'x') + QByteArray("\xE2\x82\xAC")).first().size(), 41);
    }

    void recordBound_data()
    {
        QTest::addColumn<qint64>("bound");  // the reader's bound
        QTest::addColumn<qint64>("length"); // the record in the file, its quotes too
        QTest::addColumn<bool>("doubled");  // a doubled quote inside it
        QTest::addColumn<bool>("read");
        // Past a megabyte a record takes the reader's buffer instead of a copy.
        const qint64 longBound = (3 << 20) + 12345;
        QTest::newRow("short, at the bound") << qint64(4000) << qint64(4000) << false << true;
        QTest::newRow("short, beyond") << qint64(4000) << qint64(4001) << false << false;
        QTest::newRow("short, quote doubled") << qint64(4000) << qint64(4000) << true << true;
        QTest::newRow("long, at the bound") << longBound << longBound << false << true;
        QTest::newRow("long, beyond") << longBound << longBound + 1 << false << false;
        QTest::newRow("long, quote doubled") << longBound << longBound << true << true;
        QTest::newRow("long, within") << longBound << qint64(1 << 20) + 5 << false << true;
    }
    // The reader takes a record as long as its bound and refuses a longer one
    // as soon as it knows; the records around a long one read as they are.
    void recordBound()
    {
        QFETCH(qint64, bound);
        QFETCH(qint64, length);
        QFETCH(bool, doubled);
        QFETCH(bool, read);
        const QString path = vantro_test::homePath() + "/long.csv";
        const auto removed = qScopeGuard([&path] { QFile::remove(path); });
        const qint64 body = length - 7; // less "{a: and }"
        QByteArray expected = "{a: ";
        {
            QByteArray quoted(body, 'Q');
            for (qint64 i = 0; i < body; ++i)
                quoted[i] = char('A' + i % 23);
            if (doubled)
                quoted.replace(body / 2, 2, "\"\""); // one quote in the record
            expected += quoted + "}";
            expected.replace("\"\"", "\"");
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("{a: before}\r\n\"{a: " + quoted + "}\"\r\n{a: after}");
        }
        RecordReader reader(path, bound);
        QCOMPARE(reader.next().value_or(""), QByteArray("{a: before}"));
        if (!read) {
            try {
                reader.next();
                QFAIL("the record was read");
            } catch (const FormatError &error) {
                QCOMPARE(error.message(),
                         QStringLiteral("A record of the backup file is too long"));
            }
            return;
        }
        const QByteArray record = reader.next().value_or("");
        QCOMPARE(record.size(), expected.size());
        QVERIFY(record == expected);
        QCOMPARE(reader.bytesRead(), qint64(13) + length + 2);
        QCOMPARE(reader.next().value_or(""), QByteArray("{a: after}"));
        QVERIFY(!reader.next());
        QVERIFY(record == expected); // the record kept its bytes while reading went on
    }

    // However a long record is written, the reader looks at each of its
    // bytes twice at most (to find it, then to copy it out), and once when it
    // refuses it: a crafted record over the bound is refused as fast as it
    // is read, not after scanning what it holds again at every read.
    void longRecordsTakeLinearWork_data()
    {
        QTest::addColumn<QByteArray>("unit"); // repeated to fill the record
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<qint64>("over"); // bytes beyond the bound
        QTest::newRow("doubled quotes, beyond") << QByteArray("\"\"") << true << qint64(1);
        QTest::newRow("doubled quotes, at the bound") << QByteArray("\"\"") << true << qint64(0);
        QTest::newRow("quoted text, beyond") << QByteArray("ab, c") << true << qint64(1);
        QTest::newRow("bare text, beyond") << QByteArray("ab c") << false << qint64(1);
        QTest::newRow("bare text, at the bound") << QByteArray("ab c") << false << qint64(0);
    }
    void longRecordsTakeLinearWork()
    {
        QFETCH(QByteArray, unit);
        QFETCH(bool, quoted);
        QFETCH(qint64, over);
        const qint64 bound = (12 << 20) + 3;
        const QString path = vantro_test::homePath() + "/crafted.csv";
        const auto removed = qScopeGuard([&path] { QFile::remove(path); });
        const QByteArray open = quoted ? "\"{a: " : "{a: ";
        const QByteArray close = quoted ? "}\"" : "}";
        const qint64 inside = bound + over - open.size() - close.size();
        const QByteArray body =
            QByteArray(inside % unit.size(), 'x') + unit.repeated(inside / unit.size());
        const QByteArray record = open + body + close;
        QCOMPARE(record.size(), bound + over);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(record + "\r\n{a: after}");
        }
        const qint64 size = QFileInfo(path).size();
        RecordReader reader(path, bound);
        if (over > 0) {
            QVERIFY_THROWS_EXCEPTION(FormatError, reader.next());
            QVERIFY2(reader.bytesScanned() <= size,
                     qPrintable(QString::number(reader.bytesScanned())));
            return;
        }
        QByteArray expected = "{a: " + body + "}";
        if (quoted)
            expected.replace("\"\"", "\"");
        QVERIFY(reader.next().value_or("") == expected);
        QCOMPARE(reader.next().value_or(""), QByteArray("{a: after}"));
        QVERIFY2(reader.bytesScanned() <= 2 * size,
                 qPrintable(QString::number(reader.bytesScanned())));
    }

    // The reader's real bound holds the longest record the export writes: a
    // product's four pictures as large as a pick keeps them, texts as long as
    // a reply of the service with every byte encoded, and every key.
    void realBoundHoldsTheExportsRecord()
    {
        const qint64 pictures = 4 * ((func_helper::kMaxImageBytes + 2) / 3 * 4);
        const qint64 texts = 3 * KHTTP::kMaxReplyBytes;
        QCOMPARE(RecordReader::kMaxRecord, pictures + texts + RecordReader::kKeysAllowance);
        QVERIFY(RecordReader::kMaxRecord > 85 << 20); // four 14 MB photos
        for (int s = 0; s <= int(backup::DataSet::Units); ++s) {
            for (const QStringList &keys : backup::keysOf(backup::DataSet(s))) {
                // "{", "}", two CSV quotes, and "key: " and ", " per key
                qint64 length = 4;
                for (const QString &key : keys)
                    length += key.toUtf8().size() + 4;
                QVERIFY2(length <= RecordReader::kKeysAllowance, qPrintable(keys.join(',')));
            }
        }
    }

    // The texts of values as SQLite holds them, as valueText gives them.
    void storedValuesAsText()
    {
        QCOMPARE(valueUtf8(DbValue::null()), QByteArray("null"));
        QCOMPARE(valueUtf8(DbValue::whole(-12)), QByteArray("-12"));
        QCOMPARE(valueUtf8({DbValue::Kind::Real, 0, 12.0, {}}), QByteArray("12.0"));
        QCOMPARE(valueUtf8(DbValue::text("caf\xC3\xA9")), QByteArray("caf\xC3\xA9"));
        // Bytes that are not UTF-8 become what a QString of them holds.
        QCOMPARE(valueUtf8(DbValue::text("a\xFF")), QByteArray("a\xEF\xBF\xBD"));
    }

    void twoTablesNeedTheirDivider_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::newRow("no divider") << QStringList{"{a: 1}", "{a: 2}"};
        QTest::newRow("no headers") << QStringList{kDivider, "{a: 2}"};
        QTest::newRow("no lines") << QStringList{"{a: 1}", kDivider};
        QTest::newRow("two dividers") << QStringList{"{a: 1}", kDivider, "{b: 1}", kDivider};
    }
    void twoTablesNeedTheirDivider()
    {
        QFETCH(QStringList, records);
        QVERIFY_THROWS_EXCEPTION(FormatError, splitAtDivider(records));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("name");
        QTest::newRow("blank") << "Corner Shop"
                               << "2023-07-05-Corner_Shop_products.csv";
        QTest::newRow("two blanks") << "A  B"
                                    << "2023-07-05-A__B_products.csv";
        QTest::newRow("path and refused characters") << "../x\\y:*?\"<>|\t"
                                                     << "2023-07-05-.._x_y_________products.csv";
    }
    void fileNames()
    {
        QFETCH(QString, store);
        QFETCH(QString, name);
        QCOMPARE(fileName(QDate(2023, 7, 5), store, "_products.csv"), name);
    }

    void noStoreNameFails()
    {
        QVERIFY_THROWS_EXCEPTION(FormatError, fileName(QDate(2023, 7, 5), "", "_unit.csv"));
    }

    void writeReplacesTheSameName()
    {
        const QString first = await(writeFile("2023-07-05-S_unit.csv", "{a: 1}"));
        const QString second = await(writeFile("2023-07-05-S_unit.csv", "{a: 2}"));
        QCOMPARE(first, second);
        QCOMPARE(QFileInfo(first).dir().dirName(), QStringLiteral("vantro_backup"));
        QCOMPARE(readFile(second), QByteArray("{a: 2}"));
        QCOMPARE(QFileInfo(first).dir().entryList(QDir::Files).size(), 1);
        QVERIFY_THROWS_EXCEPTION(FileError, await(writeFile("../escape.csv", "x")));
    }
};

VANTRO_TEST_MAIN(TestBackupFile)
#include "test_backup_file.moc"
