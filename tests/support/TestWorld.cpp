#include "TestWorld.h"

#include "UiTestDriver.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "platform/ui/navigation/Window.h"

#include <QTest>

TestWorld::TestWorld(ServerKind server, const OrderServerSettings &settings)
{
    // These are singletons, so anything an earlier test in the process left is cleared here.
    UserDefaults::standardUserDefaults().resetForTesting();
    signOut();
    ProgressHUD::dismiss();
    if (server == StandIn)
        m_standIn = std::make_unique<StandInFixture>(settings);
    else if (server == Recording)
        m_recording = std::make_unique<RecordingServer>();
}

TestWorld::~TestWorld()
{
    // Drained before dialogs and the window go, so queued work runs against the screens it was
    // posted for.
    UiTestDriver::waitForMainQueue();
    dismissDialogs();
    // The key window and its screens go; a later UiTestDriver::window() makes a new one.
    delete Window::keyWindow();
    // Requests to the stand-in travel over real sockets: what is still on its way
    // lands (and finds its screen gone) before the stand-in stops.
    if (m_standIn)
        QTest::qWait(50);
    UiTestDriver::waitForMainQueue();
    signOut();
    // Released here, before the final ProgressHUD::dismiss(), rather than as members.
    m_log.reset();
    m_recording.reset();
    m_standIn.reset();
    ProgressHUD::dismiss();
}

LogCapture &TestWorld::captureLog()
{
    if (!m_log)
        m_log = std::make_unique<LogCapture>();
    return *m_log;
}

bool TestWorld::isReady() const
{
    return !m_standIn || m_standIn->isRunning();
}

OrderServerState::Session TestWorld::signIn(const QString &tel, const QDateTime &signedInAt)
{
    OrderServerState::Session session;
    if (m_standIn)
        session = m_standIn->signIn(tel);
    else
        session = {TestFixtures::kToken, TestFixtures::kClientID};
    DriverAPI &api = DriverAPI::sharedInstance();
    api.setDClientTel(tel);
    api.setDProcotol(session.token);
    api.setDClientID(session.clientID);
    // An invalid signedInAt (the default) means now on the clock, which may be virtual.
    api.setDSignTime(signedInAt.isValid() ? signedInAt : Clock::now());
    RunTimeShare::sharedInstance().setLoginInOrOut(true);
    return session;
}

UserInfo TestWorld::signInWithRecord(const QString &tel, const QString &name, const QString &sex)
{
    // Read once, so the live session and the stored record carry the same sign-in time.
    const QDateTime signedInAt = Clock::now();
    const OrderServerState::Session session = signIn(tel, signedInAt);
    UserInfo info;
    info.setUTel(tel);
    info.setUProtocol(session.token);
    info.setUClientId(session.clientID);
    info.setUName(name);
    info.setUSex(sex);
    info.setUSignTime(signedInAt);
    DriverAPI &api = DriverAPI::sharedInstance();
    api.saveUserInfoWithObj(info);
    api.setDClientName(name);
    return info;
}

void TestWorld::signOut()
{
    DriverAPI &api = DriverAPI::sharedInstance();
    api.setDClientTel(QString());
    api.setDProcotol(QString());
    api.setDClientID(QString());
    api.setDClientName(QString());
    api.setDVer(QString());
    api.setDSignTime(QDateTime());
    RunTimeShare::sharedInstance().setLoginInOrOut(false);
}

void TestWorld::dismissDialogs()
{
    for (AlertView *a : AlertView::visibleAlerts())
        a->dismissWithClickedButtonIndex_animated(-1, false);
    for (ActionSheet *s : ActionSheet::visibleActionSheets())
        s->dismissWithClickedButtonIndex_animated(-1, false);
    ProgressHUD::dismiss();
}
