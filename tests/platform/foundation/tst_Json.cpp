/*
 * Checks the Json helpers that read server replies. decode must accept only a whole object or
 * array, optionally after a byte-order mark. The value readers turn numbers, numeric text and
 * booleans into integers or reals, clamp at the integer limits and read zero for anything else or
 * a missing key. text and identifier differ on numbers a parser may have rounded. describe writes
 * the compact reply for logs, cut short to fit a SystemLog line. Most data rows hold one value
 * that the test splices under the key "v" and then read back with every reader.
 */
#include "platform/foundation/Json.h"

#include "platform/foundation/SystemLog.h"

#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <limits>

class TestJson : public QObject
{
    Q_OBJECT
private:
    // Built with QJsonDocument rather than Json::decode, so the readers are tested apart from
    // decode's own rules; text that is not an object yields an empty object.
    static QJsonObject parse(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }

private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("object") << QByteArray(R"({"result":1})") << true;
        QTest::newRow("array") << QByteArray("[1,2]") << true;
        QTest::newRow("empty array") << QByteArray("[]") << true;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"a\":1}") << true;
        // The mark is skipped, but with nothing after it there is no object or array left to
        // decode.
        QTest::newRow("byte-order mark only") << QByteArray("\xEF\xBB\xBF") << false;
        // Scalars and null are JSON values, yet only an object or array counts as a decoded reply.
        QTest::newRow("scalar number") << QByteArray("5") << false;
        QTest::newRow("scalar text") << QByteArray(R"("x")") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("html") << QByteArray("<html></html>") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("truncated") << QByteArray(R"({"a":)") << false;
        // A complete value followed by more text fails as a whole instead of decoding its
        // beginning.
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
        // Spliced as the value of "v" in values(), so each entry must be valid JSON on its own.
        QTest::addColumn<QByteArray>("json"); // the value under "v"
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<int>("int32");
        QTest::addColumn<double>("real");
        QTest::newRow("number") << QByteArray("12") << qint64(12) << 12 << 12.0;
        QTest::newRow("text number") << QByteArray(R"("12")") << qint64(12) << 12 << 12.0;
        // Text is read from its start: blanks and one sign are skipped, then digits up to the
        // first other character, so " 3x" reads 3 while "-" or "abc" reads 0.
        QTest::newRow("leading blanks and junk") << QByteArray(R"(" 3x")") << qint64(3) << 3 << 3.0;
        QTest::newRow("leading tab and sign") << QByteArray(R"("\t-7")") << qint64(-7) << -7 << -7.0;
        QTest::newRow("plus sign") << QByteArray(R"("+8")") << qint64(8) << 8 << 8.0;
        QTest::newRow("not a number") << QByteArray(R"("abc")") << qint64(0) << 0 << 0.0;
        QTest::newRow("empty text") << QByteArray(R"("")") << qint64(0) << 0 << 0.0;
        QTest::newRow("lone sign") << QByteArray(R"("-")") << qint64(0) << 0 << 0.0;
        // The integer readers stop at the point or exponent while the real reader takes them:
        // "4.5" gives 4 and 4.5, "1e3" gives 1 and 1000.
        QTest::newRow("float text") << QByteArray(R"("4.5")") << qint64(4) << 4 << 4.5;
        // JSON numbers truncate toward zero: 4.7 gives 4 and -4.7 gives -4.
        QTest::newRow("float number truncates") << QByteArray("4.7") << qint64(4) << 4 << 4.7;
        QTest::newRow("negative float") << QByteArray("-4.7") << qint64(-4) << -4 << -4.7;
        QTest::newRow("one point zero") << QByteArray("1.0") << qint64(1) << 1 << 1.0;
        QTest::newRow("exponent text") << QByteArray(R"("1e3")") << qint64(1) << 1 << 1000.0;
        QTest::newRow("dangling exponent") << QByteArray(R"("3e")") << qint64(3) << 3 << 3.0;
        QTest::newRow("leading point") << QByteArray(R"(".5")") << qint64(0) << 0 << 0.5;
        // Booleans read as 1 and 0; null, arrays and objects read 0 in every reader.
        QTest::newRow("true") << QByteArray("true") << qint64(1) << 1 << 1.0;
        QTest::newRow("false") << QByteArray("false") << qint64(0) << 0 << 0.0;
        QTest::newRow("null") << QByteArray("null") << qint64(0) << 0 << 0.0;
        QTest::newRow("array") << QByteArray("[1]") << qint64(0) << 0 << 0.0;
        QTest::newRow("object") << QByteArray(R"({"a":1})") << qint64(0) << 0 << 0.0;
        // The value fits in 64 bits but not in an int, so intValue clamps it to the int maximum.
        QTest::newRow("big integer text") << QByteArray(R"("99999999999")") << qint64(99999999999LL)
                                          << std::numeric_limits<int>::max() << 99999999999.0;
        // Text past the 64-bit range clamps to the lowest qint64 and int, while the real reader
        // still returns the approximate value.
        QTest::newRow("beyond 64 bits text")
            << QByteArray(R"("-99999999999999999999")") << std::numeric_limits<qint64>::min()
            << std::numeric_limits<int>::min() << -99999999999999999999.0;
        QTest::newRow("huge float number")
            << QByteArray("1e300") << std::numeric_limits<qint64>::max() << std::numeric_limits<int>::max() << 1e300;
        // This is 2^53 + 1, which has no exact double (it rounds to 9007199254740992), yet
        // integerValue must return it exactly.
        QTest::newRow("exact 64-bit number") << QByteArray("9007199254740993") << qint64(9007199254740993LL)
                                             << std::numeric_limits<int>::max() << 9007199254740993.0;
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
        // floatValue must equal the real read narrowed to float, so 1e300 becomes infinity there.
        QCOMPARE(Json::floatValue(o, "v"), float(real));
    }

    void missingKeyReadsZero()
    {
        // A missing key gives zero numbers and a null, not merely empty, text and identifier.
        const QJsonObject o;
        QCOMPARE(Json::integerValue(o, "v"), qint64(0));
        QCOMPARE(Json::intValue(o, "v"), 0);
        QCOMPARE(Json::floatValue(o, "v"), 0.0f);
        QVERIFY(Json::text(o, "v").isNull());
        QVERIFY(Json::identifier(o, "v").isNull());
        QVERIFY(!Json::hasText(o, "v"));
    }

    // A server may send any text as a number and any number as a text. A shown text
    // takes the number's decimal text; an identifier (sent back to the server or matched)
    // takes only a whole number that no parser can have rounded, and is missing otherwise.
    void textsAndIdentifiers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("identifier");
        const QString missing;
        QTest::newRow("text") << QByteArray(R"("张三")") << QStringLiteral("张三") << QStringLiteral("张三");
        // An empty text is present: both readers return an empty string that is not null, and
        // hasText is true.
        QTest::newRow("empty text is not absent") << QByteArray(R"("")") << QStringLiteral("") << QStringLiteral("");
        // Leading zeros survive because a text value is returned as sent, not reformatted as a
        // number.
        QTest::newRow("id as text stays as sent") << QByteArray(R"("0020001")") << "0020001"
                                                  << "0020001";
        QTest::newRow("huge id as text") << QByteArray(R"("100000000000000000000")") << "100000000000000000000"
                                         << "100000000000000000000";
        QTest::newRow("number") << QByteArray("12") << "12"
                                << "12";
        QTest::newRow("negative number") << QByteArray("-3") << "-3"
                                         << "-3";
        // Whole numbers sent as floats are written without a fraction: 2.0 gives "2" and 2e3 gives
        // "2000".
        QTest::newRow("whole float") << QByteArray("2.0") << "2"
                                     << "2";
        QTest::newRow("exponent, whole") << QByteArray("2e3") << "2000"
                                         << "2000";
        // Every whole number up to 2^53 has an exact double, so this one is still an identifier;
        // one more could have been rounded and is missing, though its text stays exact.
        QTest::newRow("2^53") << QByteArray("9007199254740992") << "9007199254740992"
                              << "9007199254740992";
        QTest::newRow("2^53 + 1") << QByteArray("9007199254740993") << "9007199254740993" << missing;
        QTest::newRow("fraction") << QByteArray("4.5") << "4.5" << missing;
        QTest::newRow("id with a fraction") << QByteArray("20001.7") << "20001.7" << missing;
        // 1e20 is whole but past 2^53, so its text takes exponent form and it has no identifier.
        QTest::newRow("1e20") << QByteArray("1e20") << "1e+20" << missing;
        QTest::newRow("1e300") << QByteArray("1e300") << "1e+300" << missing;
        // Non-numeric, non-text values give a null text, so true does not become "true".
        QTest::newRow("null") << QByteArray("null") << missing << missing;
        QTest::newRow("true") << QByteArray("true") << missing << missing;
        QTest::newRow("list") << QByteArray("[1]") << missing << missing;
        QTest::newRow("object") << QByteArray("{}") << missing << missing;
    }
    void textsAndIdentifiers()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QFETCH(QString, identifier);
        const QJsonObject o = parse("{\"v\":" + json + "}");
        QCOMPARE(Json::text(o, "v"), text);
        // QString compares null and empty as equal, so nullness is checked separately to keep ""
        // apart from an absent value.
        QCOMPARE(Json::text(o, "v").isNull(), text.isNull());
        QCOMPARE(Json::hasText(o, "v"), !text.isNull());
        QCOMPARE(Json::identifier(o, "v"), identifier);
        QCOMPARE(Json::identifier(o, "v").isNull(), identifier.isNull());
    }

    void objectsOfAList_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("types");
        QTest::newRow("two") << QByteArray(R"([{"type":"a"},{"type":"b"}])") << QStringList{"a", "b"};
        QTest::newRow("empty") << QByteArray("[]") << QStringList{};
        // Entries that are not objects are skipped rather than read as empty objects.
        QTest::newRow("not objects skipped") << QByteArray(R"([1,"x",{"type":"c"},null,[]])") << QStringList{"c"};
        QTest::newRow("an object") << QByteArray(R"({"result":0})") << QStringList{};
        QTest::newRow("no reply") << QByteArray() << QStringList{};
    }
    void objectsOfAList()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, types);
        QStringList got;
        // The decode result is passed straight in, so objects must yield nothing for a failed
        // decode as well as for a reply that is an object.
        for (const QJsonObject &entry : Json::objects(Json::decode(reply)))
            got << Json::text(entry, QStringLiteral("type"));
        QCOMPARE(got, types);
        // The same reply is also read as a QJsonValue; an empty reply becomes null so the spliced
        // text still parses.
        const QJsonObject holder = parse("{\"v\":" + (reply.isEmpty() ? QByteArray("null") : reply) + "}");
        QCOMPARE(Json::objects(holder.value("v")).size(), types.size());
    }

    void equalsIntOrText_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("equal");
        QTest::newRow("number 1") << QByteArray(R"({"result":1})") << 1 << true;
        // A float equal to the expected int matches, as does text that reads as that int.
        QTest::newRow("number 1.0") << QByteArray(R"({"result":1.0})") << 1 << true;
        QTest::newRow("text 1") << QByteArray(R"({"result":"1"})") << 1 << true;
        QTest::newRow("text 2 against 1") << QByteArray(R"({"result":"2"})") << 1 << false;
        QTest::newRow("text 2") << QByteArray(R"({"result":"2"})") << 2 << true;
        QTest::newRow("text abc") << QByteArray(R"({"result":"abc"})") << 1 << false;
        QTest::newRow("null") << QByteArray(R"({"result":null})") << 1 << false;
        QTest::newRow("missing against 1") << QByteArray("{}") << 1 << false;
        // A missing key reads 0, so it matches an expected 0.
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
        // Each key holds the wrong shape for its reader except "good" and "inner", which show the
        // readers still work on the right shapes.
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
        // NaN reads 0; infinities and values past either limit clamp to that limit in both widths.
        QTest::newRow("nan") << std::nan("") << qint64(0) << 0;
        QTest::newRow("+inf") << inf << max64 << max32;
        QTest::newRow("-inf") << -inf << min64 << min32;
        // 2^63 is one past the largest qint64, so it clamps to the maximum, while -2^63 is exactly
        // the minimum.
        QTest::newRow("2^63") << 9223372036854775808.0 << max64 << max32;
        QTest::newRow("-2^63") << -9223372036854775808.0 << min64 << min32;
        QTest::newRow("-1e19") << -1e19 << min64 << min32;
        QTest::newRow("2^31") << 2147483648.0 << qint64(2147483648LL) << max32;
        // Truncating toward zero turns -2^31 - 0.5 into -2^31, exactly the int minimum, whereas
        // -2^31 - 1 lies below it and clamps.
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
        // Values past the float range become infinities of the same sign, whether sent as numbers
        // or as text.
        const QJsonObject o = parse(R"({"v":1e300,"w":"-1e300"})");
        QVERIFY(std::isinf(Json::floatValue(o, "v")) && Json::floatValue(o, "v") > 0);
        QVERIFY(std::isinf(Json::floatValue(o, "w")) && Json::floatValue(o, "w") < 0);
    }

    void compactForLogs()
    {
        // Whitespace between tokens is dropped; a short reply is described exactly as compact
        // writes it, and a failed decode is described as "(null)".
        const auto doc = Json::decode(R"({ "a" : [1, 2] })");
        QVERIFY(doc);
        QCOMPARE(Json::compact(*doc), QStringLiteral(R"({"a":[1,2]})"));
        QCOMPARE(Json::describe(doc), QStringLiteral(R"({"a":[1,2]})"));
        QCOMPARE(Json::describe(std::nullopt), QStringLiteral("(null)"));
    }

    // A reply that fits in a log line is described exactly as the JSON writer writes it.
    void describeWritesTheCompactReply_data()
    {
        QTest::addColumn<QJsonDocument>("doc");
        // Covers fractions, exponents, a number a double cannot hold exactly, negative zero,
        // literals, empty containers and text outside ASCII, including a surrogate pair.
        QTest::newRow("values") << *Json::decode(
            R"({"n":[1,-2,0.1,1e20,1.5e-7,9007199254740993,-0.0],"b":[true,false,null],"e":[{},[]],"t":"中文😀"})");
        // Control characters, DEL and unpaired surrogates must be escaped by describe exactly as
        // the JSON writer escapes them.
        const QString escapes = QStringLiteral("q\"\\/\b\f\n\r\t") + QChar(1) + QChar(0x1f) + QChar(0x7f)
                                + QChar(0xD800) + QStringLiteral("x") + QChar(0xDC00);
        QTest::newRow("escapes") << QJsonDocument(QJsonArray{escapes, QJsonObject{{escapes, 1}}});
    }
    void describeWritesTheCompactReply()
    {
        QFETCH(QJsonDocument, doc);
        QCOMPARE(Json::describe(doc), Json::compact(doc));
    }

    // A long reply is written up to a few KiB, and says how many bytes it left out: all of
    // them, or, past the values it measures, at least those it measured.
    void describeCutsALongReply_data()
    {
        QTest::addColumn<QJsonDocument>("doc");
        QTest::addColumn<bool>("measuredWhole");
        // A single 4 MiB value must be cut inside its text.
        QTest::newRow("a value of 4 MiB")
            << QJsonDocument(QJsonObject{{"protocol", QString(4 * 1024 * 1024, u'a')}, {"result", 1}}) << true;
        QTest::newRow("escapes and Chinese")
            << QJsonDocument(QJsonObject{{"content", QStringLiteral("中\n\"😀").repeated(5000)}, {"result", 1}}) << true;
        QJsonArray some;
        QJsonArray many;
        for (int i = 0; i < 200000; ++i) {
            if (i < 20000)
                some.append(i);
            many.append(i);
        }
        // 20000 values can still be measured in full, so the exact count is given; 200000 are too
        // many, so the count is a lower bound.
        QTest::newRow("some values") << QJsonDocument(QJsonObject{{"a", some}, {"b", 2}}) << true;
        QTest::newRow("too many values to measure") << QJsonDocument(many) << false;
    }
    void describeCutsALongReply()
    {
        QFETCH(QJsonDocument, doc);
        QFETCH(bool, measuredWhole);
        const QString text = Json::describe(doc);
        const QByteArray full = Json::compact(doc).toUtf8();
        // Matches the closing "… (+N bytes)" or "… (+N bytes or more)"; group 1 is the count and
        // group 2 the "or more".
        static const QRegularExpression marker(QStringLiteral("… \\(\\+(\\d+) bytes( or more)?\\)$"));
        const QRegularExpressionMatch m = marker.match(text);
        QVERIFY2(m.hasMatch(), qPrintable(text.right(60)));
        // Room is left for the words the line puts before the reply.
        QVERIFY(text.size() <= SystemLog::MaxLineLength - 256);
        // The cut must fall past half the line, so the reply is not shortened far below the room
        // it has.
        QVERIFY(m.capturedStart() > SystemLog::MaxLineLength / 2);

        // It shows the reply's beginning; a text cut short is closed.
        QByteArray shown = text.left(m.capturedStart()).toUtf8();
        // If the shown part is not a prefix, the cut fell inside a text and a closing quote was
        // added; dropping that quote must leave a prefix.
        if (!full.startsWith(shown)) {
            QVERIFY(shown.endsWith('"'));
            shown.chop(1);
            QVERIFY(full.startsWith(shown));
        }
        // The count is exact when the whole reply was measured; otherwise it is a lower bound
        // between zero and the bytes really left out.
        const qint64 leftOut = m.captured(1).toLongLong();
        QCOMPARE(m.captured(2).isEmpty(), measuredWhole);
        if (measuredWhole)
            QCOMPARE(leftOut, full.size() - shown.size());
        else
            QVERIFY(leftOut > 0 && leftOut < full.size() - shown.size());
    }

    // Wherever the description stops inside a text, the logged line shows none of the first
    // digits of a phone number there.
    void describeCutsNoNumberInTwo()
    {
        // Each length shifts the phone number by one character against where describe stops.
        for (int length = 3500; length < 3600; ++length) {
            const QJsonDocument doc(
                QJsonObject{{"content", QString(length, u'x') + QStringLiteral("回电 138 1234 5678 谢谢")}});
            // Masked as the whole logged line, with the words that come before the reply, rather
            // than as the reply alone.
            const QString line = SystemLog::mask(QStringLiteral("提交意见 dic = ") + Json::describe(doc));
            QString digits;
            // Only the part before the ellipsis, which describe actually shows, is searched for
            // digits.
            for (QChar c : line.section(u'…', 0, 0))
                digits += c.isDigit() ? QString(c) : QString();
            // The only digits allowed are the number's last group, so a number cut in two never
            // shows its first digits.
            QVERIFY2(digits.isEmpty() || digits == QStringLiteral("5678"), qPrintable(line.right(60)));
        }
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_Json.moc"
