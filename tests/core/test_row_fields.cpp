#include "test_env.h"

#include "helper/row_fields.h"

#include <QTest>

namespace {

// The values RowFields gives for the keys "a", "m" and "z", "-" for a key the
// row lacks.
QStringList found(RowFields<3> &fields, const QVariantMap &row)
{
    QStringList values;
    for (const QVariant *value : fields.find(row))
        values << (value ? value->toString() : QStringLiteral("-"));
    return values;
}

} // namespace

class TestRowFields : public QObject
{
    Q_OBJECT

private slots:
    // One finder over a sequence of rows: each row's answer must be its own
    // values, whatever the rows before it looked like.
    void eachRowGetsItsOwnValues_data()
    {
        QTest::addColumn<QList<QVariantMap>>("rows");
        QTest::addColumn<QList<QStringList>>("expected");
        const QVariantMap wide{{"a", "a1"}, {"b", "b1"}, {"m", "m1"}, {"q", "q1"}, {"z", "z1"}};
        QTest::newRow("same keys") << QList<QVariantMap>{wide, QVariantMap{{"a", "a2"},
                                                                           {"b", "b2"},
                                                                           {"m", "m2"},
                                                                           {"q", "q2"},
                                                                           {"z", "z2"}}}
                                   << QList<QStringList>{{"a1", "m1", "z1"}, {"a2", "m2", "z2"}};
        // As many keys as the row before, but others at the same places.
        QTest::newRow("other keys, same size")
            << QList<QVariantMap>{wide, QVariantMap{{"a", "a2"},
                                                    {"b", "b2"},
                                                    {"n", "n2"},
                                                    {"q", "q2"},
                                                    {"z", "z2"}}}
            << QList<QStringList>{{"a1", "m1", "z1"}, {"a2", "-", "z2"}};
        QTest::newRow("the same keys at other places")
            << QList<QVariantMap>{wide,
                                  QVariantMap{{"a", "a2"},
                                              {"c", "c2"},
                                              {"d", "d2"},
                                              {"m", "m2"},
                                              {"z", "z2"}},
                                  wide}
            << QList<QStringList>{{"a1", "m1", "z1"}, {"a2", "m2", "z2"}, {"a1", "m1", "z1"}};
        QTest::newRow("missing keys, then all again")
            << QList<QVariantMap>{QVariantMap{{"m", "m0"}}, QVariantMap{}, wide, wide}
            << QList<QStringList>{
                   {"-", "m0", "-"}, {"-", "-", "-"}, {"a1", "m1", "z1"}, {"a1", "m1", "z1"}};
    }
    void eachRowGetsItsOwnValues()
    {
        QFETCH(QList<QVariantMap>, rows);
        QFETCH(QList<QStringList>, expected);
        RowFields<3> fields({QStringLiteral("a"), QStringLiteral("m"), QStringLiteral("z")});
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(found(fields, rows.at(i)), expected.at(i));
    }

    // Written through the finder, a row changes; a copy sharing its data
    // does not.
    void changesReachOnlyTheRow()
    {
        RowFields<2> fields({QStringLiteral("customer"), QStringLiteral("id")});
        QVariantMap first{{"customer", QVariant()}, {"id", "c1"}, {"name", "Ada"}};
        fields.find(first); // the places are known from here on
        QVariantMap row{{"customer", QVariant()}, {"id", "c2"}, {"name", "Bo"}};
        const QVariantMap copy = row;
        const auto [customer, id] = fields.find(row);
        QVERIFY(customer && id);
        *customer = id->toString() + "!";
        QCOMPARE(row.value("customer").toString(), QString("c2!"));
        QVERIFY(copy.value("customer").isNull());
    }
};

VANTRO_TEST_MAIN(TestRowFields)
#include "test_row_fields.moc"
