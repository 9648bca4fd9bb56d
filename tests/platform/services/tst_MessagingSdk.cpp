// The messaging app's SDK as the app meets it: registration, answers that come back as
// URLs of our own scheme, and sends that a missing messaging app refuses.
#include "platform/services/MessagingSdk.h"

#include <QtTest>

namespace {
const QString kAppId = QStringLiteral("wx00000000standin");

struct RecordingDelegate : MessagingSdkDelegate
{
    QList<MessagingResponse> responses;
    void onResp(const MessagingResponse &response) override { responses << response; }
};
} // namespace

Q_DECLARE_METATYPE(MessagingResponse::Kind)

class TestMessagingSdk : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Every test starts from a blank SDK with kAppId registered, so no test depends on what an
        // earlier one registered or installed.
        MessagingSdk::resetForTesting();
        QVERIFY(MessagingSdk::registerApp(kAppId));
    }
    // Leaves no registration or messaging app hook behind for other test classes in the same
    // process.
    void cleanupTestCase() { MessagingSdk::resetForTesting(); }

    // The rows accept letters, digits and the characters '.', '-' and '+'. They refuse an empty
    // id, a leading digit, a blank, a slash and non-ASCII text.
    void registrationNeedsAnIdThatCanBeAScheme_data()
    {
        QTest::addColumn<QString>("appId");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("letters and digits") << QStringLiteral("wx1234abcd") << true;
        QTest::newRow("scheme punctuation") << QStringLiteral("app.share-2+x") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("starts with a digit") << QStringLiteral("1wx") << false;
        QTest::newRow("blank inside") << QStringLiteral("wx 1") << false;
        QTest::newRow("slash") << QStringLiteral("wx/1") << false;
        QTest::newRow("not ASCII") << QStringLiteral("微信") << false;
    }
    void registrationNeedsAnIdThatCanBeAScheme()
    {
        QFETCH(QString, appId);
        QFETCH(bool, accepted);
        // Each row starts from kAppId because init registers it again, so an id accepted by one
        // row does not carry into the next.
        QCOMPARE(MessagingSdk::registerApp(appId), accepted);
        // A refused id leaves the earlier registration in force.
        QCOMPARE(MessagingSdk::registeredAppId(), accepted ? appId : kAppId);
    }

    // For rows where handled is false, the kind, code and text columns are never read; only the
    // return value and the empty delegate are checked.
    void answersOfOurOwnSchemeReachTheDelegate_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<MessagingResponse::Kind>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("errStr");
        const auto send = MessagingResponse::Kind::SendMessage;
        const auto other = MessagingResponse::Kind::Other;
        QTest::newRow("sent") << kAppId + "://resp?type=send&errcode=0" << true << send << 0 << QString();
        QTest::newRow("cancelled") << kAppId + "://resp?type=send&errcode=-2" << true << send << -2 << QString();
        // The scheme is matched without regard to case: the upper-cased id is still taken as ours.
        QTest::newRow("scheme in capitals")
            << kAppId.toUpper() + "://resp?type=send&errcode=-3" << true << send << -3 << QString();
        // errstr arrives as percent-encoded UTF-8 and must reach the delegate as the decoded text
        // given in the row.
        QTest::newRow("error text") << kAppId + "://resp?type=send&errcode=-1&errstr=%E5%A4%B1%E8%B4%A5" << true << send
                                    << -1 << QStringLiteral("失败");
        // An answer of a type the SDK does not name is still delivered, with kind Other.
        QTest::newRow("another kind") << kAppId + "://resp?type=auth&errcode=0" << true << other << 0 << QString();
        // Each remaining row is refused: another scheme, a web URL, a host other than resp, a
        // missing or non-numeric errcode, and an empty string.
        QTest::newRow("another program") << "otherapp://resp?type=send&errcode=0" << false << other << 0 << QString();
        QTest::newRow("web page") << "http://127.0.0.1/resp?type=send&errcode=0" << false << other << 0 << QString();
        QTest::newRow("not an answer") << kAppId + "://oauth?code=1" << false << other << 0 << QString();
        QTest::newRow("no code") << kAppId + "://resp?type=send" << false << other << 0 << QString();
        QTest::newRow("code not a number")
            << kAppId + "://resp?type=send&errcode=x1" << false << other << 0 << QString();
        QTest::newRow("empty") << QString() << false << other << 0 << QString();
    }
    void answersOfOurOwnSchemeReachTheDelegate()
    {
        QFETCH(QString, url);
        QFETCH(bool, handled);
        RecordingDelegate delegate;
        // A URL that is taken must call onResp exactly once; a refused one must not call it at
        // all.
        QCOMPARE(MessagingSdk::handleOpenURL(url, &delegate), handled);
        QCOMPARE(delegate.responses.size(), handled ? 1 : 0);
        if (!handled)
            return;
        const MessagingResponse r = delegate.responses.first();
        QTEST(r.kind, "kind");
        QTEST(r.errCode, "code");
        QTEST(r.errStr, "errStr");
    }

    void nothingIsHandledBeforeRegistration()
    {
        // This undoes the registration made by init. The URL below uses the same scheme as kAppId,
        // so the missing registration is the only reason it can be refused.
        MessagingSdk::resetForTesting();
        RecordingDelegate delegate;
        QVERIFY(
            !MessagingSdk::handleOpenURL(QStringLiteral("wx00000000standin://resp?type=send&errcode=0"), &delegate));
        QVERIFY(delegate.responses.isEmpty());
    }

    // Round trip: responseURL builds an answer under the registered scheme, and handleOpenURL must
    // return the same kind, code and text.
    void answerUrlCarriesKindCodeAndTextBack()
    {
        // The text holds '&', '=' and a blank, which would split or corrupt the query unless
        // responseURL escapes them.
        const QString url =
            MessagingSdk::responseURL(MessagingResponse::Kind::SendMessage, -5, QStringLiteral("不支持 & 出错=1"));
        QVERIFY(url.startsWith(kAppId + "://"));
        RecordingDelegate delegate;
        QVERIFY(MessagingSdk::handleOpenURL(url, &delegate));
        QCOMPARE(delegate.responses.size(), 1);
        QCOMPARE(delegate.responses.first().kind, MessagingResponse::Kind::SendMessage);
        QCOMPARE(delegate.responses.first().errCode, -5);
        QCOMPARE(delegate.responses.first().errStr, QStringLiteral("不支持 & 出错=1"));
        // Taken without a delegate too: the answer was ours, nobody listened.
        QVERIFY(MessagingSdk::handleOpenURL(url, nullptr));
    }

    void sendIsRefusedWithoutAMessagingApp()
    {
        // After the reset in init no messaging app hook is set, so the app counts as missing and
        // both scenes are refused.
        QVERIFY(!MessagingSdk::isAppInstalled());
        QVERIFY(!MessagingSdk::sendText(QStringLiteral("推荐"), MessagingScene::Chat));
        QVERIFY(!MessagingSdk::sendText(QStringLiteral("推荐"), MessagingScene::Timeline));
    }

    void sendHandsTheTextAndSceneToTheApp()
    {
        QList<QPair<QString, MessagingScene>> received;
        bool answer = true;
        // The hook captures received and answer by reference. Each call records the text and
        // scene, and returns the current answer, which sendText passes back.
        MessagingSdk::setMessagingAppForTesting([&](const QString &text, MessagingScene scene) {
            received << qMakePair(text, scene);
            return answer;
        });
        QVERIFY(MessagingSdk::isAppInstalled());
        QVERIFY(MessagingSdk::sendText(QStringLiteral("亲，推荐"), MessagingScene::Chat));
        // The hook now answers false, so sendText must report the failure even though the app was
        // reached.
        answer = false;
        QVERIFY(!MessagingSdk::sendText(QStringLiteral("下载地址"), MessagingScene::Timeline));
        QCOMPARE(received.size(), 2);
        QCOMPARE(received.at(0).first, QStringLiteral("亲，推荐"));
        // Chat reaches the app as 0 and Timeline as 1.
        QCOMPARE(int(received.at(0).second), 0);
        QCOMPARE(int(received.at(1).second), 1);

        // An empty text, or no registration, never reaches the app.
        QVERIFY(!MessagingSdk::sendText(QString(), MessagingScene::Chat));
        // The reset drops both the registration and the earlier hook. A new hook that always
        // answers true is installed, so only the missing registration can refuse the send.
        MessagingSdk::resetForTesting();
        MessagingSdk::setMessagingAppForTesting([&](const QString &text, MessagingScene scene) {
            received << qMakePair(text, scene);
            return true;
        });
        QVERIFY(!MessagingSdk::sendText(QStringLiteral("推荐"), MessagingScene::Chat));
        // Still two: neither the empty text nor the unregistered send called either hook.
        QCOMPARE(received.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestMessagingSdk)
#include "tst_MessagingSdk.moc"
