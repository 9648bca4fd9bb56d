// What the account screens read out of the order server's replies, as pure functions
// of the decoded JSON (none when the request failed or the body was not JSON).
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class AccountReplies
{
public:
    struct ClientInfo
    {
        QString name;
        QString sex;
        QString clientID;
    };

    // The reply for a log line; "(null)" when there was none.
    static QString describe(const std::optional<QJsonDocument> &reply);
    // saveNameInfo.do, saveSexInfo.do and savePasswordInfo.do succeed on "result" 1,
    // the number or its text.
    static bool resultIsOne(const std::optional<QJsonDocument> &reply);
    // clientInfo.do succeeds on "result" 0; nothing otherwise.
    static std::optional<ClientInfo> clientInfo(const std::optional<QJsonDocument> &reply);
    // The server's sex as the customer reads it: 0 (number or text) is "女", 1 is "男";
    // any other text is kept; other numbers read "男"; a missing value reads as 0.
    static QString sexText(const QJsonValue &value);
    // One page of accountInfoDetail.do: its entries that are objects, in order; a reply
    // that is not an array is an empty page.
    static QList<QJsonObject> accountPage(const std::optional<QJsonDocument> &reply);
    // A value of an account entry as the row shows it: a text as it is, a number in its
    // shortest form, anything else empty.
    static QString displayText(const QJsonObject &entry, const QString &key);
};
