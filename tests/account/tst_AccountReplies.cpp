// Reading the account replies: what counts as success and the sex as the customer
// reads it, for every shape the server may send.
#include "account/AccountReplies.h"

#include <QtTest>

namespace {

// An empty or unparsable body becomes no document, which the tests use for a reply that never
// came.
std::optional<QJsonDocument> body(const QByteArray &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (doc.isNull())
        return std::nullopt;
    return doc;
}

} // namespace

class TestAccountReplies : public QObject
{
    Q_OBJECT

private slots:
    // resultIsOne accepts only 1, given as a number or as text; other values, a missing key, a
    // top-level array and no reply all fail.
    void resultIsOne_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("success");
        QTest::newRow("number 1") << QByteArray(R"({"result":1})") << true;
        QTest::newRow("text 1") << QByteArray(R"({"result":"1"})") << true;
        QTest::newRow("number 0") << QByteArray(R"({"result":0})") << false;
        QTest::newRow("text 0") << QByteArray(R"({"result":"0"})") << false;
        QTest::newRow("2") << QByteArray(R"({"result":2})") << false;
        QTest::newRow("missing") << QByteArray(R"({"name":"x"})") << false;
        QTest::newRow("array") << QByteArray(R"([{"result":1}])") << false;
        QTest::newRow("no reply") << QByteArray() << false;
    }

    void resultIsOne()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, success);
        QCOMPARE(AccountReplies::resultIsOne(body(reply)), success);
    }

    // Here a result of 0 means success, the opposite of resultIsOne, and any other result, an
    // array or no reply gives nothing.
    void clientInfo_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("clientID");
        // A numeric sex of 1 reads 男 and 0 reads 女; a word already given is kept as it is.
        QTest::newRow("sex 1") << QByteArray(R"({"result":0,"name":"李四","sex":1,"clientID":"C7"})") << true << "李四"
                               << "男"
                               << "C7";
        QTest::newRow("sex 0, result as text")
            << QByteArray(R"({"result":"0","name":"李四","sex":0,"clientID":"C7"})") << true << "李四"
            << "女"
            << "C7";
        // An empty name is passed through rather than treated as failure.
        QTest::newRow("sex as text 0") << QByteArray(R"({"result":0,"name":"","sex":"0","clientID":"C7"})") << true
                                       << ""
                                       << "女"
                                       << "C7";
        QTest::newRow("sex as a word is kept")
            << QByteArray(R"({"result":0,"name":"a","sex":"女","clientID":"C7"})") << true << "a"
            << "女"
            << "C7";
        // Failing rows still list empty fields only because every row must fill all columns.
        QTest::newRow("result 1") << QByteArray(R"({"result":1,"name":"李四","sex":1})") << false << ""
                                  << ""
                                  << "";
        QTest::newRow("result -1") << QByteArray(R"({"result":-1})") << false << ""
                                   << ""
                                   << "";
        QTest::newRow("array") << QByteArray(R"([{"result":0}])") << false << ""
                               << ""
                               << "";
        QTest::newRow("no reply") << QByteArray() << false << ""
                                  << ""
                                  << "";
    }

    void clientInfo()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, success);
        QFETCH(QString, name);
        QFETCH(QString, sex);
        QFETCH(QString, clientID);
        const auto info = AccountReplies::clientInfo(body(reply));
        QCOMPARE(info.has_value(), success);
        // A missing value leaves nothing to compare, so a failing row stops after the presence
        // check.
        if (!success)
            return;
        QCOMPARE(info->name, name);
        QCOMPARE(info->sex, sex);
        QCOMPARE(info->clientID, clientID);
    }

    // Numbers 1 and 2 read 男, as does the text 1; 0, the text 0 and a missing value read 女; the
    // words themselves pass through unchanged.
    void sexText_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("sex");
        QTest::newRow("0") << QJsonValue(0) << "女";
        QTest::newRow("1") << QJsonValue(1) << "男";
        QTest::newRow("2") << QJsonValue(2) << "男";
        QTest::newRow("text 0") << QJsonValue(QStringLiteral("0")) << "女";
        QTest::newRow("text 1") << QJsonValue(QStringLiteral("1")) << "男";
        QTest::newRow("男") << QJsonValue(QStringLiteral("男")) << "男";
        QTest::newRow("女") << QJsonValue(QStringLiteral("女")) << "女";
        // An undefined value, as returned for a key the object lacks, falls to 女.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "女";
    }

    void sexText()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, sex);
        QCOMPARE(AccountReplies::sexText(value), sex);
    }
};

// Runs without a GUI application, since only JSON is read.
QTEST_GUILESS_MAIN(TestAccountReplies)
#include "tst_AccountReplies.moc"
