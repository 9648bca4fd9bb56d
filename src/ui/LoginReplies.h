// What the sign-in panel reads out of the order server's replies: pure functions of the
// decoded JSON (nullopt: no reply), so that every shape a server may send is one row of
// a table.
#pragma once

#include <QJsonDocument>
#include <QString>
#include <optional>

struct LoginReply
{
    enum class Outcome { SignedIn, CodeExpired, CodeWrong, Failed };
    Outcome outcome = Outcome::Failed;
    // Filled when signed in; a missing key is a null text.
    QString clientID, name, protocol, sex, ver;
};

class LoginReplies
{
public:
    // Whether the SMS code was sent.
    static bool readCodeReply(const std::optional<QJsonDocument> &reply);
    static LoginReply readLoginReply(const std::optional<QJsonDocument> &reply);
    // The payment code's text; null when the answer carries none.
    static QString readPaymentCodeReply(const std::optional<QJsonDocument> &reply);
};
