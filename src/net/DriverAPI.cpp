/*
 * Holds the single process-wide facade. Record storage is passed through to a Persistency member
 * and requests to an HTTPClient member. The session check reads the sign-in time, phone number and
 * token set through the header's setters. The fetch methods without a suffix wrap the caller's
 * handler with onMainThread before handing it to the worker-thread methods.
 */
#include "net/DriverAPI.h"

#include "config/Settings.h"
#include "net/OnMainThread.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"

#include <cmath>

DriverAPI &DriverAPI::sharedInstance()
{
    // A function-local static is made exactly once, also when threads race to it.
    static DriverAPI instance;
    return instance;
}

void DriverAPI::saveUserInfoWithObj(const UserInfo &info)
{
    // getUserInfo reads back what this stores, through incodeUserInfo.
    m_persistency.decodeUserInfo(info);
}

std::optional<UserInfo> DriverAPI::getUserInfo()
{
    return m_persistency.incodeUserInfo();
}

void DriverAPI::updateUserInfo(const std::function<bool(std::optional<UserInfo> &record)> &change)
{
    m_persistency.updateUserInfo(change);
}

bool DriverAPI::checkClientTelAndProocotol() const
{
    return checkClientTelAndProocotolWithLimit(SessionAgeLimit);
}

bool DriverAPI::checkClientTelAndProocotolWithLimit(int limit) const
{
    if (!m_signTime.isValid())
        return false;

    // Milliseconds become seconds: a sign-in 1499 ms ago gives 1.499, which rounds to an age of 1;
    // 400 ms gives 0; a sign-in time in the future gives a negative age.
    const double ageSeconds = double(m_signTime.msecsTo(Clock::now())) / 1000.0;
    // std::round goes half away from zero, as the age rule wants.
    const int age = Json::toInt32(std::round(ageSeconds));
    // An age under one second, future times included, fails whenever a limit is set and passes
    // with limit 0. Above the limit fails: with a limit of 600, 600.4 s rounds to 600 and passes,
    // while 600.5 s rounds to 601 and fails.
    if (age < 1) {
        if (limit > 0)
            return false;
    } else if (limit > 0 && age > limit) {
        return false;
    }

    // A null number fails here, as does one of any length other than 11.
    if (m_clientTel.isNull() || m_clientTel.size() != 11)
        return false;
    if (m_procotol.isEmpty())
        return false;
    return true;
}

void DriverAPI::fetchDataWithDictionary_withHtml(HTTPClient::JsonCompletion completion, const QString &url)
{
    m_httpClient.downloadDataWithDictionary_withHtml(std::move(completion), url);
}

void DriverAPI::fetchDataWithArray_withHtml(HTTPClient::JsonCompletion completion, const QString &url)
{
    m_httpClient.downloadDataWithArray_withHtml(std::move(completion), url);
}

void DriverAPI::fetchDriverInfoAndPic_withHtml(HTTPClient::DriversCompletion completion, const QString &url)
{
    m_httpClient.downloadDriverInfoAndPic_withHtml(std::move(completion), url);
}

void DriverAPI::fetchDictionary(const QObject *receiver, const QString &url, MainJsonHandler handler)
{
    // The completion the worker runs is onMainThread's wrapper, not the handler itself; the same
    // holds for the two methods below.
    fetchDataWithDictionary_withHtml(onMainThread(receiver, std::move(handler)), url);
}

void DriverAPI::fetchArray(const QObject *receiver, const QString &url, MainJsonHandler handler)
{
    fetchDataWithArray_withHtml(onMainThread(receiver, std::move(handler)), url);
}

void DriverAPI::fetchDrivers(const QObject *receiver, const QString &url, MainDriversHandler handler)
{
    fetchDriverInfoAndPic_withHtml(onMainThread(receiver, std::move(handler)), url);
}
