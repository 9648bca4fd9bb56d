// One test's world: its own files and defaults, the virtual clock, a server (the
// in-process stand-in, a recording server, or none), and a customer signed in or not.
// When it goes, what the screens left queued runs out, alerts, sheets and the spinner
// are put away, the window goes, the customer is signed out and the rest is undone in
// reverse order. A screen test reads: the world, the action, what the customer sees,
// what the server got.
//
//     TestWorld world(TestWorld::StandIn);
//     world.signIn();                       // TestFixtures::kTel, token from the stand-in
//     ... drive the screen ...
//     QCOMPARE(world.standIn().queries("orderList.do").size(), 1);
#pragma once

#include "StandInFixture.h"
#include "core/LogCapture.h"
#include "core/RecordingServer.h"
#include "core/SandboxScope.h"
#include "core/TestFixtures.h"
#include "core/VirtualClockScope.h"
#include "model/UserInfo.h"

#include <QDateTime>

#include <memory>

class TestWorld
{
public:
    enum ServerKind { NoServer, StandIn, Recording };

    explicit TestWorld(ServerKind server = StandIn, const OrderServerSettings &settings = {});
    ~TestWorld();
    TestWorld(const TestWorld &) = delete;
    TestWorld &operator=(const TestWorld &) = delete;

    StandInFixture &standIn() { return *m_standIn; }
    RecordingServer &server() { return *m_recording; }
    bool isReady() const; // the server asked for is up

    // The customer signed in on this side (live session set, signed-in flag on), without
    // the sign-in panel; with the stand-in, signed in there too and with its token.
    OrderServerState::Session signIn(const QString &tel = TestFixtures::kTel,
                                     const QDateTime &signedInAt = QDateTime());
    // The same, with the customer's record stored as the panel stores it (a null name or
    // sex: absent from the record).
    UserInfo signInWithRecord(const QString &tel = TestFixtures::kTel, const QString &name = TestFixtures::kName,
                              const QString &sex = TestFixtures::kSex);
    // The live session emptied and the flag off.
    static void signOut();
    // Puts away every alert, sheet and the spinner still showing.
    static void dismissDialogs();
    // From now on the platform log's lines are kept (see LogCapture) instead of printed,
    // until the world goes.
    LogCapture &captureLog();

    SandboxScope sandbox;
    VirtualClockScope clock;

private:
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<StandInFixture> m_standIn;
    std::unique_ptr<RecordingServer> m_recording;
};
