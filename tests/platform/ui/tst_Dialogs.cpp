// Alerts, action sheets and the HUD report and behave as the phone's: button indexes
// (cancel 0 then the others for alerts; destructive first and cancel last for sheets),
// stacked alerts, and HUD forms that go away by themselves on the clock.
#include "ScreenCapture.h"
#include "UiTestDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "platform/ui/navigation/Window.h"
#include "platform/ui/text/TextField.h"

#include <QtTest>

namespace {
// Records each delegate callback as one line in heard, in the order they arrive, so a test can
// compare the whole sequence at once. Alert lines carry the alert's tag and the index. Sheet lines
// carry the index and the title the sheet reports at that index, so one line checks that index and
// title agree.
class Listener : public QObject, public AlertViewDelegate, public ActionSheetDelegate
{
public:
    void alertView_clickedButtonAtIndex(AlertView *a, int i) override
    {
        heard << QStringLiteral("alert %1:%2").arg(a->tag()).arg(i);
    }
    void alertView_didDismissWithButtonIndex(AlertView *a, int i) override
    {
        heard << QStringLiteral("gone %1:%2").arg(a->tag()).arg(i);
    }
    void actionSheet_clickedButtonAtIndex(ActionSheet *s, int i) override
    {
        heard << QStringLiteral("sheet %1 %2").arg(i).arg(s->buttonTitleAtIndex(i));
    }
    QStringList heard;
};
} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    // Each test gets a fresh window with a bare root controller. The clock is virtual, so the
    // HUD's timed dismissal follows UiTestDriver::settle() and not the wall clock.
    void init()
    {
        Clock::useVirtualTime();
        UiTestDriver::showRoot(new ViewController());
    }
    // ProgressHUD is reached through static calls and outlives any one test, so it is cleared
    // before the window holding its layer is deleted. Sending DeferredDelete then runs pending
    // deleteLater calls, so dialogs closed during the test are gone before the next test starts.
    void cleanup()
    {
        ProgressHUD::dismiss();
        delete Window::keyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Clock::useRealTime();
    }

    // A reply can land after the app's window is gone: its alert is nobody's to keep.
    void dialogWithoutAWindowGoesAway()
    {
        // With the key window deleted, the dialogs below have no window to appear in.
        delete Window::keyWindow();
        Listener listener;
        // QPointer becomes null once the object is destroyed, which is what the final checks rely
        // on.
        QPointer<AlertView> alert = new AlertView("t", "m", &listener, "关闭", {});
        QPointer<ActionSheet> sheet = new ActionSheet("t", &listener, "取消", QString(), {"拍照"});
        alert->show();
        sheet->showInView(nullptr);
        QVERIFY(!alert->isVisible() && !sheet->isVisible());
        // The dialogs are destroyed only when deferred deletes run, so visibility is checked
        // before this call and the pointers after it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alert && !sheet);
        // A dialog that never showed reports neither a click nor a dismissal.
        QVERIFY(listener.heard.isEmpty());
    }

    // index is where the tapped title must sit. Cancel is 0 whenever there is one, and the others
    // follow from 1. In the stacked rows, "拨打" is 1 and "短信" is 2. With a null cancel, the others
    // start at 0.
    void alertButtonsAreIndexedCancelFirst_data()
    {
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<int>("index");
        QTest::newRow("cancel beside one other: cancel") << "关闭" << QStringList{"确定"} << "关闭" << 0;
        QTest::newRow("cancel beside one other: other") << "关闭" << QStringList{"确定"} << "确定" << 1;
        QTest::newRow("stacked: second other") << "关闭" << QStringList{"拨打", "短信"} << "短信" << 2;
        QTest::newRow("stacked: cancel at the bottom is still 0")
            << "关闭" << QStringList{"拨打", "短信"} << "关闭" << 0;
        QTest::newRow("single cancel") << "完成" << QStringList{} << "完成" << 0;
        QTest::newRow("no cancel: others from 0") << QString() << QStringList{"好", "不好"} << "不好" << 1;
    }
    void alertButtonsAreIndexedCancelFirst()
    {
        QFETCH(QString, cancel);
        QFETCH(QStringList, others);
        QFETCH(QString, tapped);
        QFETCH(int, index);
        Listener listener;
        // The tag 7 appears in every heard line as "alert 7:i".
        auto *a = new AlertView("温馨提醒：确认取消该订单?", QString(), &listener, cancel, others);
        a->setTag(7);
        a->show();
        QCOMPARE(UiTestDriver::topAlert(), a);
        // The index-to-title mapping is checked before tapping, so a wrong index fails here rather
        // than as a wrong callback.
        QCOMPARE(a->buttonTitleAtIndex(index), tapped);
        // Tap where the title is drawn, as a person would.
        QVERIFY(UiTestDriver::tapAlertButton(a, index));
        // The click is reported before the dismissal, and both carry the same index.
        QCOMPARE(listener.heard,
                 QStringList({QStringLiteral("alert 7:%1").arg(index), QStringLiteral("gone 7:%1").arg(index)}));
        QVERIFY(!UiTestDriver::topAlert());
    }

    void alertIsCentredAndTwoButtonsSitSideBySide()
    {
        auto *a = new AlertView("成功", "分享成功", nullptr, "关闭", {"确定"});
        a->show();
        const QRectF box = a->boxRect();
        // 160 and 284 are half of the 320 by 568 screen. The vertical centre may be off by under 2
        // points.
        QCOMPARE(box.center().x(), 160.0);
        QVERIFY(qAbs(box.center().y() - 284) < 2);
        QVERIFY(a->rectForButtonAtIndex(0).left() < a->rectForButtonAtIndex(1).left()); // cancel on the left
        QCOMPARE(a->rectForButtonAtIndex(0).top(), a->rectForButtonAtIndex(1).top());
        QVERIFY(UiTestDriver::isShowing("分享成功"));
        // With a null delegate nothing is reported; this only closes the alert so cleanup finds
        // none.
        a->dismissWithClickedButtonIndex_animated(0, false);
    }

    void newestAlertIsOnTopAndTakesTheTaps()
    {
        Listener listener;
        auto *first = new AlertView("一", QString(), &listener, "关闭");
        first->setTag(1);
        first->show();
        auto *second = new AlertView("二", QString(), &listener, "关闭", {"确定"});
        second->setTag(2);
        second->show();
        // Alerts are listed in the order shown, oldest first.
        QCOMPARE(AlertView::visibleAlerts(), QList<AlertView *>({first, second}));
        // Both share the centre; a tap there reaches the newest.
        UiTestDriver::tapAt(second->convertPoint_toView(second->rectForButtonAtIndex(1).center(), nullptr));
        QCOMPARE(listener.heard.value(0), QStringLiteral("alert 2:1"));
        // Once the newer alert is gone, the older one is on top again.
        QCOMPARE(UiTestDriver::topAlert(), first);
        QVERIFY(UiTestDriver::tapAlertButton(first, 0));
        // heard[1] holds "gone 2:1" from the second alert's dismissal, so the first alert's click
        // lands at heard[2].
        QCOMPARE(listener.heard.value(2), QStringLiteral("alert 1:0"));
    }

    void alertWithTextInput()
    {
        auto *a = new AlertView("邀请码", QString(), nullptr, "取消", {"激活"});
        // PlainTextInput gives the alert one text field at index 0, which takes focus when shown.
        a->setAlertViewStyle(AlertViewStyle::PlainTextInput);
        a->show();
        TextField *field = a->textFieldAtIndex(0);
        QVERIFY(field);
        QVERIFY(field->isFirstResponder());
        UiTestDriver::typeText(field, "AB12");
        QCOMPARE(a->textFieldAtIndex(0)->text(), QStringLiteral("AB12"));
        QVERIFY(UiTestDriver::tapAlertButton(a, 1));
    }

    void actionSheetIndexesDestructiveFirstCancelLast_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::newRow("destructive") << 0 << "客服电话:400-000-0000";
        QTest::newRow("other") << 1 << "司机电话:13800000000";
        QTest::newRow("cancel") << 2 << "关闭";
    }
    void actionSheetIndexesDestructiveFirstCancelLast()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        Listener listener;
        // With one destructive title and one other, the indexes are destructive 0, other 1 and
        // cancel 2.
        auto *s = new ActionSheet("拨打电话", &listener, "关闭", "客服电话:400-000-0000", {"司机电话:13800000000"});
        s->showInView(Window::keyWindow()->rootViewController()->view());
        QCOMPARE(s->destructiveButtonIndex(), 0);
        QCOMPARE(s->cancelButtonIndex(), 2);
        // From the bottom of the window, the cancel button lowest.
        QVERIFY(s->rectForButtonAtIndex(2).bottom() > 550);
        QVERIFY(s->rectForButtonAtIndex(0).top() < s->rectForButtonAtIndex(1).top());
        QVERIFY(UiTestDriver::tapActionSheetButton(s, index));
        // There is exactly one line, because Listener records no sheet dismissal.
        QCOMPARE(listener.heard, QStringList({QStringLiteral("sheet %1 %2").arg(index).arg(title)}));
        QVERIFY(!UiTestDriver::topActionSheet());
    }

    void actionSheetWithoutDestructiveStartsWithOthers()
    {
        // The sheet is never shown, so only its index bookkeeping is checked.
        ActionSheet s("分享", nullptr, "取消", QString(), {"微信好友", "朋友圈", "短信"});
        QCOMPARE(s.destructiveButtonIndex(), -1);
        QCOMPARE(s.buttonTitleAtIndex(0), QStringLiteral("微信好友"));
        // Cancel comes after the three others, at 3, and without a destructive title the others
        // start at 0.
        QCOMPARE(s.cancelButtonIndex(), 3);
        QCOMPARE(s.firstOtherButtonIndex(), 0);
    }

    void hudSuccessAndErrorDismissThemselves_data()
    {
        QTest::addColumn<bool>("success");
        QTest::newRow("success") << true;
        QTest::newRow("error") << false;
    }
    void hudSuccessAndErrorDismissThemselves()
    {
        QFETCH(bool, success);
        ProgressHUD::showWithStatus("登录中");
        QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Spinner);
        // A spinner with status survives ten units of settling.
        UiTestDriver::settle(10); // a status form stays until dismissed
        QVERIFY(ProgressHUD::isVisible());
        if (success)
            ProgressHUD::showSuccessWithStatus("登录成功");
        else
            ProgressHUD::showErrorWithStatus("温馨提醒：登陆失败。");
        QCOMPARE(ProgressHUD::currentForm(), success ? ProgressHUD::Form::Success : ProgressHUD::Form::Error);
        // Showing success or error swaps the form in the existing HUD, so the layer still holds a
        // single view.
        QCOMPARE(Window::keyWindow()->hudLayer()->subviews().size(), 1); // one HUD, the form replaced
        // The automatic dismissal falls between these two settles: still showing after the first,
        // gone after the second.
        UiTestDriver::settle(1.0);
        QVERIFY(ProgressHUD::isVisible());
        UiTestDriver::settle(1.0);
        QVERIFY(!ProgressHUD::isVisible());
        QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::None);
    }

    void hudLetsTouchesThrough()
    {
        ProgressHUD::showWithStatus("正在获取验证码, 请稍后...");
        // The widget under the HUD's centre is outside the HUD layer, so a tap there reaches the
        // screen beneath.
        QWidget *hit = Window::keyWindow()->childAt(QPoint(160, 284));
        QVERIFY(hit);
        QVERIFY(!Window::keyWindow()->hudLayer()->isAncestorOf(hit));
        const QImage img = ScreenCapture::grab(Window::keyWindow());
        // The grey level below 80 shows the HUD's dark box is drawn at that point, even though it
        // takes no touches there.
        QVERIFY(qGray(ScreenCapture::colorAt(img, QPointF(112, 284)).rgb()) < 80); // the dark box
    }
};

VEROLT_UI_TEST_MAIN(TestDialogs)
#include "tst_Dialogs.moc"
