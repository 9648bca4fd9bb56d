// What the order screens' tests share: the application's bar colours and waiting for
// replies.
#pragma once

#include "TestWorld.h"
#include "UiTestDriver.h"
#include "config/FlatUI.h"
#include "config/Settings.h"
#include "core/LogCapture.h"
#include "core/TestImages.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UrlSession.h"
#include "platform/ui/core/Appearance.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace orderstest {

using TestFixtures::kTel;
using TestFixtures::kToken;

// The bars coloured as the application colours them, so that pictures show what the
// customer sees (white bar items on the blue bar).
inline void useAppBarColours()
{
    Appearance::navigationBar().setBarTintColor(FlatUI::customNavigationBarTintColor());
    Appearance::tabBar().setBarTintColor(FlatUI::customTabbarBarTintColor());
}

// Every request sent so far has reached the server, and every answer given at once has
// been applied on the main thread (held ones excepted): what did not happen by now was
// never going to.
inline void settleRequests()
{
    for (int round = 0; round < 3; ++round) {
        UrlSession::sharedSession().waitForQueuedRequestsForTesting();
        UiTestDriver::waitForMainQueue();
    }
}

// Spins until cond holds, then lets what the worker was doing at that moment reach the
// main thread: a reply logged on the worker has then been applied too.
template <typename Cond>
bool waitFor(Cond cond, int timeoutMs = 5000)
{
    const bool ok = QTest::qWaitFor([&] { return cond(); }, timeoutMs);
    settleRequests();
    return ok;
}

inline int linesStartingWith(const LogCapture &log, const QString &prefix)
{
    int n = 0;
    for (const QString &line : log.lines())
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

inline QByteArray pngOf(const QColor &colour, int size = 40)
{
    return TestImages::png(colour, QSize(size, size));
}

} // namespace orderstest
