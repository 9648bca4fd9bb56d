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
    struct MemberCard
    {
        QString createTime;
        QString amount;
    };

    struct ClientInfo
    {
        QString name;
        QString sex;
        QString clientID;
    };

    // saveNameInfo.do, saveSexInfo.do and savePasswordInfo.do succeed on "result" 1,
    // the number or its text.
    static bool resultIsOne(const std::optional<QJsonDocument> &reply);
    // clientInfo.do succeeds on "result" 0; nothing otherwise.
    static std::optional<ClientInfo> clientInfo(const std::optional<QJsonDocument> &reply);
    // accountInfo.do: the card's date and balance as sent; a missing key (or no reply)
    // is a null text.
    static MemberCard memberCard(const std::optional<QJsonDocument> &reply);
    // accountInfoDetail.do: the entries of the list that are objects; none for anything else.
    static QList<QJsonObject> accountDetails(const std::optional<QJsonDocument> &reply);
    // The server's sex as the customer reads it: 0 (number or text) is "女", 1 is "男";
    // any other text is kept; other numbers read "男"; a missing value reads as 0.
    static QString sexText(const QJsonValue &value);
};
