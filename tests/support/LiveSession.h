// A customer signed in at the stand-in and on this side, without the sign-in panel: the
// live session (phone, token, client id, sign-in time) set and the signed-in flag on;
// and the same emptied again. Tests that also need a stored record make it themselves.
#pragma once

#include "StandInFixture.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "platform/foundation/Clock.h"

namespace LiveSession {

inline OrderServerState::Session start(StandInFixture &standIn, const QString &tel,
                                       const QDateTime &signedInAt = Clock::now())
{
    const OrderServerState::Session session = standIn.signIn(tel);
    DriverAPI &api = DriverAPI::sharedInstance();
    api.setDClientTel(tel);
    api.setDProcotol(session.token);
    api.setDClientID(session.clientID);
    api.setDSignTime(signedInAt);
    RunTimeShare::sharedInstance().setLoginInOrOut(true);
    return session;
}

inline void end()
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

} // namespace LiveSession
