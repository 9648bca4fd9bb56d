/*
 * Checks WireQuery::parse, which turns a raw query string into ordered key and value pairs. It
 * splits on '&', drops empty pieces, cuts each piece at its first '=' and percent-decodes both
 * sides as UTF-8. A '+' is kept as it is unless form decoding is asked for. A malformed escape
 * anywhere makes parse return no value at all rather than a partial result. pairs() and keys()
 * keep wire order and repeats, value() answers for one key, and a key that is absent gives a null
 * string.
 */
#include "stand-in-server/WireQuery.h"

#include <QTest>

class tst_WireQuery : public QObject
{
    Q_OBJECT
private slots:
    void parsesAsTheServerDoes_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("values");

        QTest::newRow("plain") << QByteArray("a=1&b=2") << QStringList{"a", "b"} << QStringList{"1", "2"};
        // Only %2B gives a plus from an escape. A literal '+' is not read as a blank here.
        QTest::newRow("plus stays plus") << QByteArray("t=1+2&u=%2B") << QStringList{"t", "u"}
                                         << QStringList{"1+2", "+"};
        QTest::newRow("escaped blank, comma, ampersand, equals")
            << QByteArray("a=x%20y&b=%2C%26%3D") << QStringList{"a", "b"} << QStringList{"x y", ",&="};
        QTest::newRow("utf-8") << QByteArray("sex=%E7%94%B7&n=%E5%A5%B3") << QStringList{"sex", "n"}
                               << QStringList{"男", "女"};
        QTest::newRow("null text") << QByteArray("p=%28null%29") << QStringList{"p"} << QStringList{"(null)"};
        // Only the first '=' splits, so any later '=' stays in the value.
        QTest::newRow("split at the first equals") << QByteArray("a=b=c") << QStringList{"a"} << QStringList{"b=c"};
        // A bare key and a key with nothing after '=' both give an empty value.
        QTest::newRow("empty value and bare key")
            << QByteArray("endAddress=&flag") << QStringList{"endAddress", "flag"} << QStringList{"", ""};
        QTest::newRow("lower-case hex accepted") << QByteArray("a=%e7%94%b7") << QStringList{"a"} << QStringList{"男"};
        // Leading, doubled and trailing '&' give empty pieces, which are dropped.
        QTest::newRow("empty pieces skipped")
            << QByteArray("&a=1&&b=2&") << QStringList{"a", "b"} << QStringList{"1", "2"};
        QTest::newRow("repeated key kept in order")
            << QByteArray("a=1&a=2") << QStringList{"a", "a"} << QStringList{"1", "2"};
    }
    void parsesAsTheServerDoes()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, values);
        const auto q = WireQuery::parse(raw);
        QVERIFY(q.has_value());
        QCOMPARE(q->keys(), keys);
        QStringList got;
        for (const auto &p : q->pairs())
            got << p.second;
        QCOMPARE(got, values);
        // value() returns the first match. For "a=1&a=2", value("a") is "1" while pairs() still
        // holds both.
        QCOMPARE(q->value(keys.first()), values.first());
    }

    void refusesMalformedEscapes_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::newRow("not hex") << QByteArray("a=%G1");
        // An escape needs two hex digits after '%'. "%4" at the end of the input has only one.
        QTest::newRow("cut short at the end") << QByteArray("a=%4");
        QTest::newRow("lone percent") << QByteArray("a=%");
        // Keys are decoded too, so a bad escape in a key refuses the whole query.
        QTest::newRow("in a key") << QByteArray("%zz=1");
    }
    void refusesMalformedEscapes()
    {
        QFETCH(QByteArray, raw);
        QVERIFY(!WireQuery::parse(raw).has_value());
    }

    void formEncodingOnlyWhenAsked()
    {
        // With form decoding on, "a+b" gives "a b". Without it, "a+b" is kept as it is.
        QCOMPARE(WireQuery::parse("q=a+b", true)->value("q"), QString("a b"));
        QCOMPARE(WireQuery::parse("q=a+b", false)->value("q"), QString("a+b"));
        // A key that is not present gives a null string, not an empty one.
        QVERIFY(WireQuery::parse("a=1")->value("missing").isNull());
    }
};

QTEST_GUILESS_MAIN(tst_WireQuery)
#include "tst_WireQuery.moc"
