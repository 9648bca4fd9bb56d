// The card behind the order rows and at the head of the current orders.
#include "ScreenCapture.h"
#include "UiTestDriver.h"
#include "core/SandboxScope.h"
#include "core/TestFixtures.h"
#include "net/DriverAPI.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "ui/OrderView.h"
#include "ui/QRCodeImage.h"

#include <QtTest>

// OrderView is built in two forms: with a frame alone it is the payment card with the stored code,
// and with a frame and a picture it is a single-picture card.
class TestOrderView : public QObject
{
    Q_OBJECT

private slots:
    void thePaymentCardShowsTheStoredQRCode()
    {
        SandboxScope sandbox;
        UserInfo record;
        record.setUTel(TestFixtures::kTel);
        record.setUProtocol(QStringLiteral("tok"));
        record.setUCodeImg(QRCodeImage::imageWithText(QStringLiteral("PAYCODE")));
        // The record is saved before the card is built, so the card shows the stored code;
        // withoutARecordTheCodeIsEmpty shows that with no record the code stays empty.
        DriverAPI::sharedInstance().saveUserInfoWithObj(record);

        OrderView card(QRectF(0, 0, 310, 130));
        const QList<View *> parts = card.subviews();
        // The casts below rely on this order of subviews: background, code, then hint.
        QCOMPARE(parts.size(), 3);
        auto *background = qobject_cast<ImageView *>(parts.at(0));
        QVERIFY(background);
        QCOMPARE(background->frame(), QRectF(0, 0, 310, 130));
        QCOMPARE(background->image().toQImage(), Bundle::imageNamed(QStringLiteral("bg.png.png")));
        auto *code = qobject_cast<ImageView *>(parts.at(1));
        // The code is 120 high at y 5, leaving 5 above and below in the 130-high card.
        QCOMPARE(code->frame(), QRectF(20, 5, 120, 120));
        QCOMPARE(code->image().toQImage(), record.uCodeImg());
        auto *hint = qobject_cast<Label *>(parts.at(2));
        QCOMPARE(hint->text(), QStringLiteral("扫描二维码结算"));
        // The hint starts 20 to the right of the code (20 + 120 + 20 = 160), and its 30 height at
        // y 50 puts its centre at 65, the middle of 130.
        QCOMPARE(hint->frame(), QRectF(160, 50, 100, 30));
        ScreenCapture::capture(&card, QStringLiteral("OrderView-payment-card"));
    }

    void withoutARecordTheCodeIsEmpty()
    {
        SandboxScope sandbox;
        OrderView card(QRectF(0, 0, 310, 130));
        // Index 1 is the code view, the same position as in the payment card.
        QVERIFY(qobject_cast<ImageView *>(card.subviews().at(1))->image().isNull());
    }

    void thePictureCardIsOnePictureOverTheCard()
    {
        const Image picture = Image::imageNamed(QStringLiteral("orderbg2.png"));
        QVERIFY(!picture.isNull());
        OrderView card(QRectF(0, 0, 310, 70), picture);
        // Given a picture, the card holds only its background.
        QCOMPARE(card.subviews().size(), 1);
        auto *background = qobject_cast<ImageView *>(card.subviews().at(0));
        QCOMPARE(background->frame(), QRectF(0, 0, 310, 70));
        QCOMPARE(background->image(), picture);
    }
};

VEROLT_UI_TEST_MAIN(TestOrderView)
#include "tst_OrderView.moc"
