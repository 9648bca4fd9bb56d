// The sign-in panel that a screen lays over its own view while the customer is signed
// out: phone number, SMS code with a 60-second countdown, sign-in, then the session
// stored and set, the host told, and the customer's payment QR code fetched.
//
// The panel belongs to the main thread. Its countdown timer is its child: a host that
// only removes the panel lets the countdown run on, one that deletes it stops it.
#pragma once

#include "model/UserInfo.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/WeakDelegate.h"
#include "platform/ui/text/TextField.h"
#include "ui/CustomLoginInDelegate.h"
#include "ui/LoginReplies.h"
#include "ui/ProgressMessages.h"

#include <QJsonDocument>
#include <QPointer>
#include <memory>
#include <optional>

class Button;
class Timer;

class LoginView : public View, public TextFieldDelegate, public ProgressMessages
{
    Q_OBJECT
public:
    explicit LoginView(const QRectF &frame);
    ~LoginView() override;

    CustomLoginInDelegate *lDelegate() const { return m_lDelegate.get(); }
    void setLDelegate(CustomLoginInDelegate *delegate) { m_lDelegate = delegate; }
    qint64 lCodeNumber() const { return m_lCodeNumber; }
    void setLCodeNumber(qint64 number) { m_lCodeNumber = number; }

    TextField *lPhoneField() const { return m_lPhoneField; }
    TextField *lCodeField() const { return m_lCodeField; }
    Button *lCodeBtn() const { return m_lCodeBtn; }
    Button *loginBtn() const { return m_loginBtn; }
    Timer *lCodeTimer() const { return m_lCodeTimer; }

    // Actions.
    void handleCodeBtnPress();
    void handleLoginBtnPress();
    void handleTapGesture();

    // Steps.
    void loginGetCodeData();
    void loginGetLoginData();
    void loginAddCodeTimer();
    void handleCodeTimer();
    // Fetches the payment code of the record's customer and, when it comes, puts its
    // QR image into the stored record. Runs on its own; the panel may be gone by then.
    void downloadCodeImageWithInfo(const UserInfo &info);

private:
    struct SignInProgress;
    void handleCodeReply(const std::optional<QJsonDocument> &reply);
    // The sign-in's answer is the customer's whether or not the panel is still shown
    // (null when it has gone): an accepted sign-in is stored and announced all the same.
    static void handleLoginReply(const QPointer<LoginView> &panel, const std::optional<QJsonDocument> &reply,
                                 const QString &tel);
    static void loginSuccessWithReply(const QPointer<LoginView> &panel, const LoginReply &reply, const QString &tel);
    static void requestCodeImage(const UserInfo &info, const std::shared_ptr<SignInProgress> &progress);

    TextField *m_lPhoneField = nullptr;
    TextField *m_lCodeField = nullptr;
    Timer *m_lCodeTimer = nullptr;
    qint64 m_lCodeNumber = 0;
    Button *m_lCodeBtn = nullptr;
    WeakDelegate<CustomLoginInDelegate> m_lDelegate;
    Button *m_loginBtn = nullptr;
};
