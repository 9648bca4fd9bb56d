/*
 * Keeps the process's sign-in flag, first-run mark and main rectangle in one static instance made
 * on first use. The sign-in answer combines the flag read from user defaults with DriverAPI's live
 * session check. Sign-in and first-run writes go straight to user defaults.
 */
#include "net/RunTimeShare.h"

#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "platform/foundation/UserDefaults.h"

RunTimeShare &RunTimeShare::sharedInstance()
{
    static RunTimeShare instance;
    return instance;
}

RunTimeShare::RunTimeShare() : m_rLoginInOrNot(UserDefaults::standardUserDefaults().lookupBoolForKey(kIsLoginInKey)) {}

bool RunTimeShare::isLoginIn()
{
    return isLoginInWithLimit(SessionAgeLimit);
}

bool RunTimeShare::isLoginInWithLimit(int limit)
{
    // !m_rLoginInOrNot tests for no value, not for false. Only an unread flag is looked up again;
    // a stored false stays cached.
    if (!m_rLoginInOrNot)
        m_rLoginInOrNot = UserDefaults::standardUserDefaults().lookupBoolForKey(kIsLoginInKey);
    // A flag still unknown leaves the answer to the live session's check alone.
    if (m_rLoginInOrNot == false)
        return false;
    // The check only runs once the flag is true or unknown.
    if (!DriverAPI::sharedInstance().checkClientTelAndProocotolWithLimit(limit)) {
        m_rLoginInOrNot = false;
        return false;
    }
    return true;
}

void RunTimeShare::setLoginInOrOut(bool loggedIn)
{
    m_rLoginInOrNot = loggedIn;
    UserDefaults::standardUserDefaults().setBool(loggedIn, kIsLoginInKey);
}

bool RunTimeShare::isFirstTimeRun() const
{
    const std::optional<QVariant> mark = UserDefaults::standardUserDefaults().lookupObjectForKey(kFirstTimeRunKey);
    // True only when the lookup succeeded and returned an invalid variant. A nullopt lookup yields
    // false.
    return mark && !mark->isValid();
}

void RunTimeShare::setFirstTimeRun(bool firstTime)
{
    UserDefaults::standardUserDefaults().setBool(firstTime, kFirstTimeRunKey);
}

void RunTimeShare::setMainRect(const QRectF &rect)
{
    m_rMainRect = rect;
}

QRectF RunTimeShare::getMainRect() const
{
    return m_rMainRect;
}
