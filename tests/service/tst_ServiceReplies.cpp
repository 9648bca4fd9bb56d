// Reading the service replies as the transport hands them over: when the More tab shows
// the invitation row and with what, and how the about screen answers a version file.
#include "config/Settings.h"
#include "platform/foundation/Json.h"
#include "service/ServiceReplies.h"

#include <QtTest>

class TestServiceReplies : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds the raw bytes, whether invitationGrant yields a value at all, and the fields
    // expected when it does. A result or money given as text reads like a number; an object
    // without a result is answered but refused; an array or no reply yields no value.
    void invitationGrant_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("money");
        QTest::newRow("granted") << QByteArray(R"({"result":1,"code":"K7Q2","invitemoney":10})") << true << true
                                 << "K7Q2" << 10;
        QTest::newRow("result as text") << QByteArray(R"({"result":"1","code":"K7Q2","invitemoney":"10"})") << true
                                        << true << "K7Q2" << 10;
        // A granted reply without a code still shows the row, with an empty code.
        QTest::newRow("granted, no code") << QByteArray(R"({"result":1})") << true << true << "" << 0;
        QTest::newRow("refused") << QByteArray(R"({"result":0,"code":"K7Q2","invitemoney":10})") << true << false << ""
                                 << 0;
        QTest::newRow("no result") << QByteArray(R"({"code":"K7Q2"})") << true << false << "" << 0;
        QTest::newRow("a list") << QByteArray(R"([{"result":1}])") << false << false << "" << 0;
        QTest::newRow("no reply") << QByteArray() << false << false << "" << 0;
    }

    void invitationGrant()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, answered);
        // Empty bytes and the array row both come back from here as no value, and the test returns
        // early for them.
        const auto grant = ServiceReplies::invitationGrant(Json::decode(reply));
        QCOMPARE(grant.has_value(), answered);
        if (!grant)
            return;
        QTEST(grant->granted, "granted");
        QTEST(grant->code, "code");
        // An absent code must come back as an empty string, not a null one.
        QVERIFY(!grant->code.isNull());
        QTEST(grant->money, "money");
    }

    void versionAnswer_data()
    {
        using O = ServiceReplies::VersionAnswer::Outcome;
        // Rows are built around the installed code N. Here N+1 gives Newer; N, even quoted, gives
        // Newest; a missing verCode reads as 0, which is not above N, so also Newest. An array or
        // no reply gives CheckFailed.
        const qint64 installed = QString(CurrentVersionCode).toLongLong();
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("outcome");
        QTest::newRow("newer") << QStringLiteral("{\"verCode\":%1,\"verName\":\"x.apk\"}").arg(installed + 1).toUtf8()
                               << int(O::Newer);
        QTest::newRow("same") << QStringLiteral("{\"verCode\":\"%1\"}").arg(installed).toUtf8() << int(O::Newest);
        QTest::newRow("no code reads 0") << QByteArray(R"({"verName":"x.apk"})") << int(O::Newest);
        QTest::newRow("a list") << QByteArray(R"([])") << int(O::CheckFailed);
        QTest::newRow("no reply") << QByteArray() << int(O::CheckFailed);
    }

    void versionAnswer()
    {
        QFETCH(QByteArray, reply);
        QTEST(int(ServiceReplies::versionAnswer(Json::decode(reply)).outcome), "outcome");
    }
};

QTEST_GUILESS_MAIN(TestServiceReplies)
#include "tst_ServiceReplies.moc"
