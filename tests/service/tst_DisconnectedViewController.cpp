// The offline screen: the picture and the three buttons placed in fractions of the
// screen, the hotline dialled without dashes, the network settings, and a reconnect
// that changes nothing.
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"

#include "config/Settings.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/navigation/Window.h"
#include "service/DisconnectedViewController.h"

#include <QPointer>
#include <QtTest>

#include <memory>

// Presents the offline screen modally over a plain root at a chosen screen height, then checks
// where its picture and three buttons sit, what each button opens, and that dismissing restores
// the status bar. init replaces URL opening with a recorder that fills m_opened. present sets the
// screen bounds before building the screens so the layout uses them. cleanup restores the default
// bounds, the status bar and URL opening before dropping the world.
class TestDisconnectedViewController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    QStringList m_opened;
    QPointer<ViewController> m_presenter;
    QPointer<DisconnectedViewController> m_screen;

    void present(double height)
    {
        // The bounds are set before the screen is made, because its layout reads the screen size.
        Screen::setBoundsForTesting(QRectF(0, 0, 320, height));
        m_presenter = new ViewController();
        UiTestDriver::showRoot(m_presenter);
        m_screen = new DisconnectedViewController();
        m_presenter->presentViewController_animated_completion(m_screen, true);
        UiTestDriver::settle();
    }
    Button *button(int tag) const
    {
        // Buttons are found by tag among the picture's subviews, so a missing tag gives nullptr.
        return qobject_cast<Button *>(m_screen->disconnectedImageView()->viewWithTag(tag));
    }

private slots:
    void init()
    {
        m_world = std::make_unique<TestWorld>(TestWorld::NoServer);
        m_opened.clear();
        UrlOpener::setRecorderForTesting([this](const QString &url) {
            m_opened << url;
            return true;
        });
    }
    void cleanup()
    {
        UrlOpener::setRecorderForTesting(nullptr);
        Screen::setBoundsForTesting(QRectF(0, 0, Screen::Width, Screen::Height));
        Application::sharedApplication().setStatusBarHidden(false);
        m_world.reset();
    }

    void buttonsSitInFractionsOfTheScreen_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QList<double>>("tops");
        QTest::addColumn<double>("buttonHeight");
        // Everything scales with the screen: x is 0.1 × 320 = 32, width is 0.8 × 320 = 256, tops
        // are 0.7, 0.8 and 0.9 of the height (336, 384 and 432 at 480), and button height is 0.08
        // of it (38.4).
        QTest::newRow("480") << 480.0 << QStringLiteral("disconnected.png") << QList<double>{336, 384, 432} << 38.4;
        // At 568 the same fractions give tops of 397.6, 454.4 and 511.2, a button height of 45.44,
        // and the taller picture.
        QTest::newRow("568") << 568.0 << QStringLiteral("disconnected_i5.png") << QList<double>{397.6, 454.4, 511.2}
                             << 45.44;
    }
    void buttonsSitInFractionsOfTheScreen()
    {
        QFETCH(double, height);
        QFETCH(QString, picture);
        QFETCH(QList<double>, tops);
        QFETCH(double, buttonHeight);
        present(height);
        // The offline screen hides the status bar while it is shown.
        QVERIFY(Application::sharedApplication().isStatusBarHidden());
        ImageView *image = m_screen->disconnectedImageView();
        QCOMPARE(image->frame(), QRectF(0, 0, 320, height));
        QCOMPARE(image->image(), Image::imageNamed(picture));
        QVERIFY(!image->image().isNull());
        const QStringList titles = {HotlineNumber, QStringLiteral("设置网络"), QStringLiteral("重新连接")};
        for (int i = 0; i < 3; ++i) {
            Button *b = button(i + 1);
            QVERIFY(b);
            QCOMPARE(b->frame().x(), 32.0);
            QCOMPARE(b->frame().width(), 256.0);
            // Products such as 0.7 × 568 are not exact in floating point, so tops and heights are
            // compared within 1e-9.
            QVERIFY(qAbs(b->frame().y() - tops.at(i)) < 1e-9);
            QVERIFY(qAbs(b->frame().height() - buttonHeight) < 1e-9);
            QCOMPARE(b->titleForState(ControlState::Normal), titles.at(i));
        }
        ScreenCapture::capture(m_presenter, QStringLiteral("offline-%1").arg(int(height)));
    }

    void theButtonsDialOpenSettingsAndReconnect()
    {
        present(568);
        QVERIFY(UiTestDriver::tap(button(DisconnectedViewController::TelButtonTag)));
        QCOMPARE(m_opened,
                 QStringList{QStringLiteral("tel://%1").arg(QString(HotlineNumber).remove(QLatin1Char('-')))});
        QVERIFY(UiTestDriver::tap(button(DisconnectedViewController::NetworkButtonTag)));
        // The network button opens the settings address shown here.
        QCOMPARE(m_opened.last(), QStringLiteral("prefs:root=WIFI"));
        const QImage before = ScreenCapture::grab(m_presenter);
        QVERIFY(UiTestDriver::tap(button(DisconnectedViewController::ConnectButtonTag)));
        UiTestDriver::settle();
        QCOMPARE(m_opened.size(), 2);
        // Reconnect opens no address, since the count stays at 2, and leaves the presenter's
        // pixels the same as before the tap.
        QCOMPARE(ScreenCapture::grab(m_presenter), before);

        m_screen->dismiss();
        UiTestDriver::settle();
        QVERIFY(!m_presenter->presentedViewController());
        // Dismissing the screen shows the status bar again.
        QVERIFY(!Application::sharedApplication().isStatusBarHidden());
    }
};

VEROLT_UI_TEST_MAIN(TestDisconnectedViewController)
#include "tst_DisconnectedViewController.moc"
