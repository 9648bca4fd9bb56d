// Our stand-in for the messaging app's SDK: registration, the hand-off of the URL with
// which the messaging app answers, and sending a text to a chat or to the timeline.
//
// Nothing leaves the machine. There is no messaging app on a desktop, so a send is
// refused (answers false) unless a messaging app has been plugged in (tests do that);
// the answer of a plugged-in app comes back, as on the phone, as a URL opened with
// this program: "<registered app id>://resp?type=send&errcode=<code>[&errstr=<text>]".
// Main thread only.
#pragma once

#include <QString>
#include <functional>

// What the messaging app answers about a request it received from us.
struct MessagingResponse
{
    enum class Kind { SendMessage, Other };
    Kind kind = Kind::Other;
    int errCode = 0;
    QString errStr;
};

// The error codes the messaging app answers with.
namespace MessagingError {
inline constexpr int Ok = 0;
inline constexpr int General = -1;
inline constexpr int Cancelled = -2;
inline constexpr int SendFailed = -3;
inline constexpr int AuthDenied = -4;
inline constexpr int Unsupported = -5;
} // namespace MessagingError

// Where a text goes: a chat the customer picks, or their timeline.
enum class MessagingScene { Chat = 0, Timeline = 1 };

class MessagingSdkDelegate
{
public:
    virtual ~MessagingSdkDelegate() = default;
    virtual void onResp(const MessagingResponse &response) = 0;
};

class MessagingSdk
{
public:
    // Remembers the app id, which is also the scheme of the answers we accept. An id
    // that cannot be a URL scheme (empty, or not a letter followed by letters, digits,
    // "+", "-" or ".") is refused and the previous registration stays.
    static bool registerApp(const QString &appId);
    static QString registeredAppId();

    // Hands an answer of the messaging app to the delegate. Only URLs of the registered
    // scheme with a well-formed answer are taken (true); any other URL is left alone
    // (false) and the delegate hears nothing.
    static bool handleOpenURL(const QString &url, MessagingSdkDelegate *delegate);

    // Whether a messaging app is there to receive a send.
    static bool isAppInstalled();
    // Hands a text-only message to the messaging app for the scene. Answers at once
    // whether the app accepted the request; an empty text, a missing registration or a
    // missing app is refused. The app's outcome comes later through handleOpenURL.
    static bool sendText(const QString &text, MessagingScene scene);

    // The URL with which the messaging app answers (what a plugged-in app opens).
    static QString responseURL(MessagingResponse::Kind kind, int errCode, const QString &errStr = QString());

    // Tests: plug in a messaging app that receives every accepted send and answers
    // whether it takes it; nullptr unplugs it. Also forgets the registration on reset.
    using AppReceiver = std::function<bool(const QString &text, MessagingScene scene)>;
    static void setMessagingAppForTesting(AppReceiver app);
    static void resetForTesting();
};
