// What the service screens read out of the order server's replies, as pure functions
// of the decoded JSON (nullopt: the request failed or the body was not JSON).
#pragma once

#include "net/VersionFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <optional>

class ServiceReplies
{
public:
    // getInvitationCode.do as the More tab reads it: granted on "result" 1, with the
    // code ("" when absent) and the bonus; not granted otherwise (code ""). Nothing
    // when the reply is no object: what the last answer said stands.
    struct InvitationGrant
    {
        bool granted = false;
        QString code;
        int money = 0;
    };
    static std::optional<InvitationGrant> invitationGrant(const std::optional<QJsonDocument> &reply);

    // getInvitationCode.do as the invitation screen reads it: the code and the bonus
    // when the reply carries a "code" key at all; nothing otherwise.
    struct OwnCode
    {
        QString code;
        int money = 0;
    };
    static std::optional<OwnCode> ownInvitationCode(const std::optional<QJsonDocument> &reply);

    // checkInvitationCode.do: the alert title that tells how the activation went.
    static QString activationResultTitle(const std::optional<QJsonDocument> &reply);

    // The version file as the about screen answers it: no object says nothing of the
    // versions, so the check failed.
    struct VersionAnswer
    {
        enum class Outcome { CheckFailed, Newer, Newest };
        Outcome outcome = Outcome::CheckFailed;
        VersionFile file;
    };
    static VersionAnswer versionAnswer(const std::optional<QJsonDocument> &reply);

    // AdviceBack.do: accepted on "result" 1, the number or its text.
    static bool feedbackAccepted(const std::optional<QJsonDocument> &reply);
    // AdviceBackList.do: the entries as sent (an entry that is no object shows empty
    // texts); none when the reply is no list.
    static QJsonArray feedbackEntries(const std::optional<QJsonDocument> &reply);
};
