// The app's first window keeps back, until it has been drawn, what its frame does not show.
#include "platform/foundation/FirstFrameGate.h"
#include "platform/ui/navigation/Window.h"

#include <QtTest>

class TestFirstFrame : public QObject
{
    Q_OBJECT
private slots:
    void firstWindowHoldsTheGateUntilDrawn()
    {
        auto *first = new Window();
        bool ran = false;
        first->makeKeyAndVisible();
        FirstFrameGate::whenOpen([&] { ran = true; });
        QVERIFY(!FirstFrameGate::isOpen());
        QVERIFY(!ran);
        QTRY_VERIFY_WITH_TIMEOUT(ran, 900); // drawn, not the one-second limit
        QVERIFY(FirstFrameGate::isOpen());

        // Later windows hold nothing back.
        delete first;
        auto *second = new Window();
        second->makeKeyAndVisible();
        QVERIFY(FirstFrameGate::isOpen());
        delete second;
    }
};

QTEST_MAIN(TestFirstFrame)
#include "tst_FirstFrame.moc"
