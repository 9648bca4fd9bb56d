// The facade of the order-server requests, the keeper of the stored session record,
// and the live session of the signed-in customer. One instance for the process.
//
// The live session belongs to the main thread: it is written there only (sign-in,
// restore, the map's position updates) and completions hop there before reading it.
#pragma once

#include "model/DriverInfo.h"
#include "model/Location.h"
#include "model/Persistency.h"
#include "model/UserInfo.h"
#include "net/HTTPClient.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class DriverAPI
{
public:
    static DriverAPI &sharedInstance();

    void saveUserInfoWithObj(const UserInfo &info);
    // A fresh copy read from the file on every call; nothing when there is no record.
    std::optional<UserInfo> getUserInfo();
    // Read, change and store the record as one step under the record lock.
    void updateUserInfo(const std::function<bool(std::optional<UserInfo> &record)> &change);

    // Sign-in time present and (with a limit) not too old or in the future, an
    // 11-character phone number and a non-empty token.
    bool checkClientTelAndProocotol() const;
    // The same check with a given age limit in seconds (0 or less: no limit).
    bool checkClientTelAndProocotolWithLimit(int limit) const;

    // Completion first, URL second; each returns at once and its completion runs once,
    // on the URL session's worker thread.
    void fetchDataWithDictionary_withHtml(HTTPClient::JsonCompletion completion, const QString &url);
    void fetchDataWithArray_withHtml(HTTPClient::JsonCompletion completion, const QString &url);
    void fetchDriverInfoAndPic_withHtml(HTTPClient::DriversCompletion completion, const QString &url);

    // The road from a request back to a screen: the reply reaches `handler` on the main
    // thread, and only while `receiver` lives, so a screen the customer has left hears
    // nothing. A null receiver hears every reply: for answers that belong to the
    // customer rather than to a screen (a stored record, a message). The three methods
    // above stay for work that must be done on the worker.
    using MainJsonHandler = std::function<void(const std::optional<QJsonDocument> &reply)>;
    using MainDriversHandler = std::function<void(const std::optional<QList<DriverInfo>> &drivers)>;
    void fetchDictionary(const QObject *receiver, const QString &url, MainJsonHandler handler);
    void fetchArray(const QObject *receiver, const QString &url, MainJsonHandler handler);
    void fetchDrivers(const QObject *receiver, const QString &url, MainDriversHandler handler);

    QString dClientTel() const { return m_clientTel; }
    void setDClientTel(const QString &v) { m_clientTel = v; }
    QString dProcotol() const { return m_procotol; }
    void setDProcotol(const QString &v) { m_procotol = v; }
    QString dClientID() const { return m_clientID; }
    void setDClientID(const QString &v) { m_clientID = v; }
    QString dClientName() const { return m_clientName; }
    void setDClientName(const QString &v) { m_clientName = v; }
    QString dVer() const { return m_ver; }
    void setDVer(const QString &v) { m_ver = v; }
    QDateTime dSignTime() const { return m_signTime; }
    void setDSignTime(const QDateTime &v) { m_signTime = v; }
    Location dLocation() const { return m_location; }
    void setDLocation(const Location &v) { m_location = v; }
    QString dLocationStr() const { return m_locationStr; }
    void setDLocationStr(const QString &v) { m_locationStr = v; }

private:
    DriverAPI() = default;
    DriverAPI(const DriverAPI &) = delete;
    DriverAPI &operator=(const DriverAPI &) = delete;

    HTTPClient m_httpClient;
    Persistency m_persistency;

    QString m_clientTel;
    QString m_procotol;
    QString m_clientID;
    QString m_clientName;
    QString m_ver;
    QDateTime m_signTime;
    Location m_location;
    QString m_locationStr;
};
