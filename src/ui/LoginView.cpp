#include "ui/LoginView.h"

#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "net/RunTimeShare.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/TapGestureRecognizer.h"
#include "ui/LoginReplies.h"
#include "ui/QRCodeImage.h"
#include "ui/UiLog.h"
#include "ui/Utils.h"

#include <QPointer>

#include <atomic>
#include <memory>

// The payment-QR answer may come back before the sign-in has told anyone of itself
// (loopback answers in a millisecond; the host's callback may take longer). Its
// "downloadCodeImg" must still follow "loginSuccess": the sign-in, once announced, and
// the stored answer each mark their side done, and whichever comes second posts.
struct LoginView::SignInProgress
{
    std::atomic<bool> oneSideDone{false};
    // True for the side that finishes second.
    bool finishSide() { return oneSideDone.exchange(true); }
};

namespace {

const QString kCodeTitle = QStringLiteral("获取验证码");
constexpr qint64 kCodeSeconds = 60;
constexpr double kCountingFontSize = 40;
constexpr double kReadyFontSize = 17;
constexpr int kPhoneLength = 11;
constexpr int kCodeLength = 4;

// The form: the phone number across, the code and its button side by side below it,
// the sign-in button across below them; every row 40 high with 10 between.
const QRectF kPhoneFrame(10, 10, 300, 40);
const QRectF kCodeFieldFrame(10, 60, 140, 40);
const QRectF kCodeButtonFrame(170, 60, 140, 40);
const QRectF kLoginButtonFrame(10, 110, 300, 40);
const QColor kButtonTitleColor = Qt::white;
constexpr double kButtonCornerRadius = 5;

void postDownloadCodeImg()
{
    NotificationCenter::defaultCenter().postNotificationName(kDownloadCodeImgNotification);
}

} // namespace

LoginView::LoginView(const QRectF &frame) : View(frame)
{
    setBackgroundColor(FlatUI::customBackgroundColor());

    m_lPhoneField = new TextField(kPhoneFrame);
    m_lPhoneField->setBorderStyle(TextBorderStyle::RoundedRect);
    m_lPhoneField->setPlaceholder(QStringLiteral("请输入手机号"));
    m_lPhoneField->setKeyboardType(KeyboardType::NumberPad);
    m_lPhoneField->setDelegate(this);
    addSubview(m_lPhoneField);

    m_lCodeField = new TextField(kCodeFieldFrame);
    m_lCodeField->setBorderStyle(TextBorderStyle::RoundedRect);
    m_lCodeField->setPlaceholder(QStringLiteral("请输入验证码"));
    m_lCodeField->setKeyboardType(KeyboardType::NumberPad);
    m_lCodeField->setDelegate(this);
    addSubview(m_lCodeField);

    m_lCodeBtn = new Button(ButtonType::System, kCodeButtonFrame);
    // The font goes first: the title is laid out for the font it has when it is set.
    m_lCodeBtn->titleLabel()->setFont(Font::systemFontOfSize(kReadyFontSize));
    m_lCodeBtn->setTitle_forState(kCodeTitle, ControlState::Normal);
    m_lCodeBtn->setTitleColor_forState(kButtonTitleColor, ControlState::Normal);
    m_lCodeBtn->setBackgroundColor(FlatUI::tangerineColor());
    m_lCodeBtn->layer()->setCornerRadius(kButtonCornerRadius);
    m_lCodeBtn->addAction(ControlEvent::TouchUpInside, [this] { handleCodeBtnPress(); });
    addSubview(m_lCodeBtn);

    m_loginBtn = new Button(ButtonType::System, kLoginButtonFrame);
    m_loginBtn->setTitle_forState(QStringLiteral("登录"), ControlState::Normal);
    m_loginBtn->setTitleColor_forState(kButtonTitleColor, ControlState::Normal);
    m_loginBtn->setBackgroundColor(FlatUI::carrotColor());
    m_loginBtn->layer()->setCornerRadius(kButtonCornerRadius);
    m_loginBtn->addAction(ControlEvent::TouchUpInside, [this] { handleLoginBtnPress(); });
    addSubview(m_loginBtn);

    addGestureRecognizer(new TapGestureRecognizer([this] { handleTapGesture(); }));

    // One timer for every countdown, so that a second code reply restarts the count
    // instead of leaving an earlier timer ticking on unseen.
    m_lCodeTimer = new Timer(this);
}

LoginView::~LoginView()
{
    m_lCodeTimer->invalidate();
}

void LoginView::handleCodeBtnPress()
{
    if (m_lPhoneField->text().size() == kPhoneLength)
        loginGetCodeData();
    else
        dismissErrorMsg(QStringLiteral("请输入正确地手机号码"));
}

void LoginView::handleLoginBtnPress()
{
    if (m_lCodeField->text().size() == kCodeLength && m_lPhoneField->text().size() == kPhoneLength)
        loginGetLoginData();
    else
        dismissErrorMsg(QStringLiteral("号码不完整"));
}

void LoginView::handleTapGesture()
{
    m_lPhoneField->resignFirstResponder();
    m_lCodeField->resignFirstResponder();
}

void LoginView::loginGetCodeData()
{
    showWithStatusMsg(QStringLiteral("正在获取验证码, 请稍后..."));
    const QString url = HtmlObject::newGenerateLoginCodeWithTel(m_lPhoneField->text());
    // The answer is logged whether or not the panel is still shown; a panel that has gone
    // took its spinner with it, and only a panel counts down.
    DriverAPI::sharedInstance().fetchDictionary(
        nullptr, url, [panel = QPointer<LoginView>(this)](const std::optional<QJsonDocument> &reply) {
            SystemLog::log(lcUi(), QStringLiteral("获取登陆验证码 = %1").arg(Json::describe(reply)));
            if (panel)
                panel->handleCodeReply(reply);
        });
}

void LoginView::handleCodeReply(const std::optional<QJsonDocument> &reply)
{
    if (LoginReplies::readCodeReply(reply)) {
        dismissSuccessMsg(QStringLiteral("获取验证码成功, 请在60秒内完成输入"));
        loginAddCodeTimer();
        m_lCodeField->becomeFirstResponder();
    } else {
        dismissErrorMsg(QStringLiteral("获取验证码失败, 请再次获取..."));
    }
}

void LoginView::loginAddCodeTimer()
{
    m_lCodeNumber = kCodeSeconds;
    m_lCodeTimer->scheduleWithTimeInterval(1.0, true, [this] { handleCodeTimer(); });
    m_lCodeTimer->fire();
}

void LoginView::handleCodeTimer()
{
    m_lCodeNumber -= 1;
    m_lCodeBtn->titleLabel()->setFont(Font::systemFontOfSize(kCountingFontSize));
    m_lCodeBtn->setTitle_forState(QString::number(m_lCodeNumber), ControlState::Normal);
    m_lCodeBtn->setUserInteractionEnabled(false);
    m_lCodeBtn->setAlpha(0.5);

    if (m_lCodeNumber == 0) {
        m_lCodeTimer->invalidate();
        m_lCodeBtn->titleLabel()->setFont(Font::systemFontOfSize(kReadyFontSize));
        m_lCodeBtn->setTitle_forState(kCodeTitle, ControlState::Normal);
        m_lCodeBtn->setUserInteractionEnabled(true);
        m_lCodeBtn->setAlpha(1.0);
    }
}

void LoginView::loginGetLoginData()
{
    showWithStatusMsg(QStringLiteral("登录中"));
    // The session is filled with the number that was signed in, even if the field is
    // edited while the request is on its way.
    const QString tel = m_lPhoneField->text();
    const QString url = HtmlObject::newGenerateLoginWithTel_captcha(tel, m_lCodeField->text());
    // The answer is the customer's whether or not the panel is still shown.
    DriverAPI::sharedInstance().fetchDictionary(
        nullptr, url, [panel = QPointer<LoginView>(this), tel](const std::optional<QJsonDocument> &reply) {
            SystemLog::log(lcUi(), QStringLiteral("登录结束"));
            handleLoginReply(panel, reply, tel);
        });
}

void LoginView::handleLoginReply(const QPointer<LoginView> &panel, const std::optional<QJsonDocument> &reply,
                                 const QString &tel)
{
    SystemLog::log(lcUi(), QStringLiteral("登录 = %1").arg(Json::describe(reply)));
    const LoginReply r = LoginReplies::readLoginReply(reply);
    switch (r.outcome) {
    case LoginReply::Outcome::SignedIn: loginSuccessWithReply(panel, r, tel); break;
    case LoginReply::Outcome::CodeExpired:
        dismissErrorMsg(QStringLiteral("温馨提醒：由于验证码超时，导致登陆失败。"));
        break;
    case LoginReply::Outcome::CodeWrong:
        dismissErrorMsg(QStringLiteral("温馨提醒：由于验证码错误，导致登陆失败。"));
        break;
    case LoginReply::Outcome::Failed: dismissErrorMsg(QStringLiteral("温馨提醒：登陆失败。")); break;
    }
}

void LoginView::loginSuccessWithReply(const QPointer<LoginView> &panel, const LoginReply &reply, const QString &tel)
{
    dismissSuccessMsg(QStringLiteral("登录成功"));

    DriverAPI &api = DriverAPI::sharedInstance();
    std::optional<UserInfo> stored;
    if (!api.dClientTel().isNull() && api.dClientTel() == tel)
        stored = api.getUserInfo();
    // A reused record keeps its version and its previous QR image until the new one comes.
    UserInfo info = stored.value_or(UserInfo());
    info.setUClientId(reply.clientID);
    info.setUName(reply.name);
    info.setUProtocol(reply.protocol);
    info.setUTel(tel);
    info.setUSex(reply.sex);
    info.setUSignTime(Utils::getCurrentTimeLong());

    const auto progress = std::make_shared<SignInProgress>();
    // The code request starts under the record lock: its answer, on the worker, waits
    // for the lock and so always finds the record this sign-in stores.
    api.updateUserInfo([&](std::optional<UserInfo> &record) {
        requestCodeImage(info, progress);
        record = info;
        return true;
    });

    api.setDVer(reply.ver);
    api.setDProcotol(reply.protocol);
    api.setDClientTel(tel);
    api.setDClientID(reply.clientID);
    api.setDSignTime(info.uSignTime());
    api.setDClientName(reply.name);

    RunTimeShare::sharedInstance().setLoginInOrOut(true);

    // The host usually removes and deletes the panel here: nothing below touches it.
    if (CustomLoginInDelegate *delegate = panel ? panel->lDelegate() : nullptr)
        delegate->customLoginInSuccessDelegate();
    NotificationCenter::defaultCenter().postNotificationName(kLoginSuccessNotification);

    if (progress->finishSide())
        postDownloadCodeImg();
}

void LoginView::downloadCodeImageWithInfo(const UserInfo &info)
{
    requestCodeImage(info, nullptr);
}

void LoginView::requestCodeImage(const UserInfo &info, const std::shared_ptr<SignInProgress> &progress)
{
    const QString url = HtmlObject::newGenerateAccountCodeWithVer_tel_protocol(float(Json::leadingDouble(info.uVer())),
                                                                               info.uTel(), info.uProtocol());
    SystemLog::log(lcUi(), QStringLiteral("获取支付二维码 URL = %1").arg(url));

    const QString tel = info.uTel();
    const QString token = info.uProtocol();
    DriverAPI::sharedInstance().fetchDataWithDictionary_withHtml(
        [tel, token, progress](const std::optional<QJsonDocument> &reply) {
            const QString code = LoginReplies::readPaymentCodeReply(reply);
            if (!code.isNull()) {
                // Rendered here, off the main thread; null when the text cannot be encoded.
                const QImage image = QRCodeImage::imageWithText(code);
                bool stored = false;
                // Read afresh: the record may have changed since the request left. The
                // code belongs only to the sign-in that asked for it; after a sign-out
                // or another customer's sign-in it must not land in their record.
                DriverAPI::sharedInstance().updateUserInfo([&](std::optional<UserInfo> &current) {
                    stored = current && current->uTel() == tel && current->uProtocol() == token;
                    if (stored)
                        current->setUCodeImg(image);
                    return stored;
                });
                if (stored && (!progress || progress->finishSide()))
                    postDownloadCodeImg();
            }
            SystemLog::log(lcUi(), QStringLiteral("获取支付二维码结束"));
        },
        url);
}
