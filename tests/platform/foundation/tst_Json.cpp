#include "platform/foundation/Json.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestJson : public QObject
{
    Q_OBJECT
private:
    static QJsonObject parse(const QByteArray &json)
    {
        return QJsonDocument::fromJson(json).object();
    }

private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("object") << QByteArray(R"({"result":1})") << true;
        QTest::newRow("array") << QByteArray("[1,2]") << true;
        QTest::newRow("empty array") << QByteArray("[]") << true;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"a\":1}") << true;
        QTest::newRow("byte-order mark only") << QByteArray("\xEF\xBB\xBF") << false;
        QTest::newRow("scalar number") << QByteArray("5") << false;
        QTest::newRow("scalar text") << QByteArray(R"("x")") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("html") << QByteArray("<html></html>") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("truncated") << QByteArray(R"({"a":)") << false;
        QTest::newRow("trailing garbage") << QByteArray(R"({"a":1} x)") << false;
    }
    void decode()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QCOMPARE(Json::decode(body).has_value(), decodes);
    }

    // The phone's integerValue / intValue / floatValue of one reply value.
    void values_data()
    {
        QTest::addColumn<QByteArray>("json"); // the value under "v"
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<int>("int32");
        QTest::addColumn<double>("real");
        QTest::newRow("number") << QByteArray("12") << qint64(12) << 12 << 12.0;
        QTest::newRow("text number") << QByteArray(R"("12")") << qint64(12) << 12 << 12.0;
        QTest::newRow("leading blanks and junk") << QByteArray(R"(" 3x")") << qint64(3) << 3 << 3.0;
        QTest::newRow("leading tab and sign") << QByteArray(R"("\t-7")") << qint64(-7) << -7 << -7.0;
        QTest::newRow("plus sign") << QByteArray(R"("+8")") << qint64(8) << 8 << 8.0;
        QTest::newRow("not a number") << QByteArray(R"("abc")") << qint64(0) << 0 << 0.0;
        QTest::newRow("empty text") << QByteArray(R"("")") << qint64(0) << 0 << 0.0;
        QTest::newRow("lone sign") << QByteArray(R"("-")") << qint64(0) << 0 << 0.0;
        QTest::newRow("float text") << QByteArray(R"("4.5")") << qint64(4) << 4 << 4.5;
        QTest::newRow("float number truncates") << QByteArray("4.7") << qint64(4) << 4 << 4.7;
        QTest::newRow("negative float") << QByteArray("-4.7") << qint64(-4) << -4 << -4.7;
        QTest::newRow("one point zero") << QByteArray("1.0") << qint64(1) << 1 << 1.0;
        QTest::newRow("exponent text") << QByteArray(R"("1e3")") << qint64(1) << 1 << 1000.0;
        QTest::newRow("dangling exponent") << QByteArray(R"("3e")") << qint64(3) << 3 << 3.0;
        QTest::newRow("leading point") << QByteArray(R"(".5")") << qint64(0) << 0 << 0.5;
        QTest::newRow("true") << QByteArray("true") << qint64(1) << 1 << 1.0;
        QTest::newRow("false") << QByteArray("false") << qint64(0) << 0 << 0.0;
        QTest::newRow("null") << QByteArray("null") << qint64(0) << 0 << 0.0;
        QTest::newRow("array") << QByteArray("[1]") << qint64(0) << 0 << 0.0;
        QTest::newRow("object") << QByteArray(R"({"a":1})") << qint64(0) << 0 << 0.0;
        QTest::newRow("big integer text")
            << QByteArray(R"("99999999999")") << qint64(99999999999LL) << std::numeric_limits<int>::max() << 99999999999.0;
        QTest::newRow("beyond 64 bits text")
            << QByteArray(R"("-99999999999999999999")") << std::numeric_limits<qint64>::min()
            << std::numeric_limits<int>::min() << -99999999999999999999.0;
        QTest::newRow("huge float number")
            << QByteArray("1e300") << std::numeric_limits<qint64>::max() << std::numeric_limits<int>::max() << 1e300;
        QTest::newRow("exact 64-bit number")
            << QByteArray("9007199254740993") << qint64(9007199254740993LL) << std::numeric_limits<int>::max()
            << 9007199254740993.0;
    }
    void values()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, integer);
        QFETCH(int, int32);
        QFETCH(double, real);
        const QJsonObject o = parse("{\"v\":" + json + "}");
        QCOMPARE(Json::integerValue(o, "v"), integer);
        QCOMPARE(Json::intValue(o, "v"), int32);
        QCOMPARE(Json::doubleValue(o, "v"), real);
        QCOMPARE(Json::floatValue(o, "v"), float(real));
    }

    void missingKeyReadsZero()
    {
        const QJsonObject o;
        QCOMPARE(Json::integerValue(o, "v"), qint64(0));
        QCOMPARE(Json::intValue(o, "v"), 0);
        QCOMPARE(Json::floatValue(o, "v"), 0.0f);
        QVERIFY(Json::text(o, "v").isNull());
        QVERIFY(!Json::hasText(o, "v"));
    }

    void textOnlyFromText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNull");
        QTest::newRow("text") << QByteArray(R"("张三")") << QStringLiteral("张三") << false;
        QTest::newRow("empty text is not absent") << QByteArray(R"("")") << QStringLiteral("") << false;
        QTest::newRow("number") << QByteArray("12") << QString() << true;
        QTest::newRow("null") << QByteArray("null") << QString() << true;
        QTest::newRow("object") << QByteArray("{}") << QString() << true;
    }
    void textOnlyFromText()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QFETCH(bool, isNull);
        const QJsonObject o = parse("{\"v\":" + json + "}");
        QCOMPARE(Json::text(o, "v"), text);
        QCOMPARE(Json::text(o, "v").isNull(), isNull);
        QCOMPARE(Json::hasText(o, "v"), !isNull);
    }

    void equalsIntOrText_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("equal");
        QTest::newRow("number 1") << QByteArray(R"({"result":1})") << 1 << true;
        QTest::newRow("number 1.0") << QByteArray(R"({"result":1.0})") << 1 << true;
        QTest::newRow("text 1") << QByteArray(R"({"result":"1"})") << 1 << true;
        QTest::newRow("text 2 against 1") << QByteArray(R"({"result":"2"})") << 1 << false;
        QTest::newRow("text 2") << QByteArray(R"({"result":"2"})") << 2 << true;
        QTest::newRow("text abc") << QByteArray(R"({"result":"abc"})") << 1 << false;
        QTest::newRow("null") << QByteArray(R"({"result":null})") << 1 << false;
        QTest::newRow("missing against 1") << QByteArray("{}") << 1 << false;
        QTest::newRow("missing reads 0") << QByteArray("{}") << 0 << true;
        QTest::newRow("array") << QByteArray(R"({"result":[1]})") << 1 << false;
    }
    void equalsIntOrText()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, expected);
        QFETCH(bool, equal);
        QCOMPARE(Json::equalsIntOrText(parse(reply), "result", expected), equal);
    }

    void wrongShapesReadAsEmpty()
    {
        const QJsonObject o = parse(R"({"list":{"a":1},"obj":[1,2],"good":[1],"inner":{"x":1}})");
        QVERIFY(Json::array(o, "list").isEmpty());
        QVERIFY(Json::object(o, "obj").isEmpty());
        QCOMPARE(Json::array(o, "good").size(), 1);
        QCOMPARE(Json::integerValue(Json::object(o, "inner"), "x"), qint64(1));
        QVERIFY(Json::array(o, "missing").isEmpty());
    }

    void floatToInteger_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("int64");
        QTest::addColumn<int>("int32");
        const double inf = std::numeric_limits<double>::infinity();
        constexpr qint64 max64 = std::numeric_limits<qint64>::max();
        constexpr qint64 min64 = std::numeric_limits<qint64>::min();
        constexpr int max32 = std::numeric_limits<int>::max();
        constexpr int min32 = std::numeric_limits<int>::min();
        QTest::newRow("nan") << std::nan("") << qint64(0) << 0;
        QTest::newRow("+inf") << inf << max64 << max32;
        QTest::newRow("-inf") << -inf << min64 << min32;
        QTest::newRow("2^63") << 9223372036854775808.0 << max64 << max32;
        QTest::newRow("-2^63") << -9223372036854775808.0 << min64 << min32;
        QTest::newRow("-1e19") << -1e19 << min64 << min32;
        QTest::newRow("2^31") << 2147483648.0 << qint64(2147483648LL) << max32;
        QTest::newRow("-2^31 - 0.5") << -2147483648.5 << qint64(-2147483648LL) << min32;
        QTest::newRow("-2^31 - 1") << -2147483649.0 << qint64(-2147483649LL) << min32;
        QTest::newRow("truncates") << 30.99 << qint64(30) << 30;
        QTest::newRow("negative truncates") << -30.99 << qint64(-30) << -30;
    }
    void floatToInteger()
    {
        QFETCH(double, value);
        QFETCH(qint64, int64);
        QFETCH(int, int32);
        QCOMPARE(Json::toInt64(value), int64);
        QCOMPARE(Json::toInt32(value), int32);
    }

    void floatValueBeyondFloatRangeIsInfinite()
    {
        const QJsonObject o = parse(R"({"v":1e300,"w":"-1e300"})");
        QVERIFY(std::isinf(Json::floatValue(o, "v")) && Json::floatValue(o, "v") > 0);
        QVERIFY(std::isinf(Json::floatValue(o, "w")) && Json::floatValue(o, "w") < 0);
    }

    void compactForLogs()
    {
        const auto doc = Json::decode(R"({ "a" : [1, 2] })");
        QVERIFY(doc);
        QCOMPARE(Json::compact(*doc), QStringLiteral(R"({"a":[1,2]})"));
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_Json.moc"
