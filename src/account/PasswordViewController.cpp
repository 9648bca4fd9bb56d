/*
 * Changes the payment password from two secure fields and a save button built at load. Return on
 * the first field moves focus to the second, and Done on the second closes the keyboard. Saving
 * runs checkPasswords and stops at the first refusal. Otherwise it reads the stored user record
 * and fetches a URL built from the client version, the record's phone number and token, and the
 * new password. The reply replaces the spinner with a message and pops the screen only if the
 * screen still exists.
 */
#include "account/PasswordViewController.h"

#include "account/AccountLog.h"
#include "account/AccountLook.h"
#include "account/AccountReplies.h"
#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/navigation/NavigationController.h"
#include "ui/BackBarItem.h"

#include <QPointer>

namespace {

constexpr int kPasswordLength = 6;

// Shared by both fields. The keyboard offers digits and punctuation, so isSixAsciiDigits still has
// to reject anything that is not a digit.
TextField *makePasswordField(const QRectF &frame, const QString &placeholder, ReturnKeyType returnKey)
{
    auto *field = new TextField(frame);
    field->setPlaceholder(placeholder);
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setReturnKeyType(returnKey);
    field->setKeyboardType(KeyboardType::NumbersAndPunctuation);
    field->setSecureTextEntry(true);
    return field;
}

// Only the ASCII digits: full-width or other scripts' digits would reach the server as
// a password the driver's terminal cannot type.
bool isSixAsciiDigits(const QString &text)
{
    // Counts UTF-16 units: "12345" fails here, "123456" passes the loop, and "12345a" fails at the
    // letter.
    if (text.size() != kPasswordLength)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

PasswordViewController::PasswordViewController()
{
    setTitle(QStringLiteral("修改密码"));
}

PasswordViewController::~PasswordViewController() = default;

void PasswordViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    BackBarItem::install(this, [this] { handleBackItem(); });
    customAppear();
}

void PasswordViewController::customAppear()
{
    m_pFirstField = makePasswordField(AccountLook::formRow(80), QStringLiteral("新密码"), ReturnKeyType::Next);
    m_pFirstField->setDelegate(this);
    view()->addSubview(m_pFirstField);

    m_pSecondField = makePasswordField(AccountLook::formRow(130), QStringLiteral("确认密码"), ReturnKeyType::Done);
    m_pSecondField->setDelegate(this);
    view()->addSubview(m_pSecondField);

    m_saveButton = new Button(ButtonType::System, AccountLook::formRow(180));
    m_saveButton->setTitle_forState(QStringLiteral("保存"), ControlState::Normal);
    m_saveButton->setTitleColor_forState(AccountLook::kButtonTitleColor, ControlState::Normal);
    m_saveButton->setBackgroundColor(FlatUI::customOrangeColor());
    m_saveButton->layer()->setCornerRadius(AccountLook::kButtonCornerRadius);
    m_saveButton->addAction(ControlEvent::TouchUpInside, [this] { handleSavePasswordBtn(); });
    view()->addSubview(m_saveButton);
}

void PasswordViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // The first field takes focus so the customer can type at once.
    m_pFirstField->becomeFirstResponder();
}

void PasswordViewController::handleBackItem()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

bool PasswordViewController::textFieldShouldReturn(TextField *textField)
{
    // Next on the first field moves the customer on to the confirmation.
    if (textField == m_pFirstField) {
        m_pSecondField->becomeFirstResponder();
        return false;
    }
    if (textField == m_pSecondField) {
        m_pSecondField->resignFirstResponder();
        return true;
    }
    // Any other field is refused.
    return false;
}

// The checks run in a fixed order: emptiness, then agreement, then form. So "123" typed twice gets
// the six-digit refusal, while "123456" against "123457" gets the mismatch refusal first.
QString PasswordViewController::checkPasswords(const QString &first, const QString &second)
{
    if (first.isEmpty() || second.isEmpty())
        return QStringLiteral("请输入密码");
    if (first != second)
        return QStringLiteral("密码不一致");
    if (!isSixAsciiDigits(first))
        return QStringLiteral("请输入六位有效数字");
    return QString();
}

void PasswordViewController::handleSavePasswordBtn()
{
    const QString refusal = checkPasswords(m_pFirstField->text(), m_pSecondField->text());
    // Only the null QString from checkPasswords means a pass; every refusal is a non-null text.
    if (!refusal.isNull()) {
        dismissErrorMsg(refusal);
        return;
    }
    // The spinner stays up until an error or the reply's message replaces it.
    showWithStatusMsg(QStringLiteral("修改密码中..."));

    // The phone number and token of the stored record at the time of the tap; with no
    // record there is no one to set a password for.
    const std::optional<UserInfo> record = DriverAPI::sharedInstance().getUserInfo();
    // With no record there is no phone number or token to send, so the spinner is replaced by a
    // failure at once.
    if (!record) {
        dismissErrorMsg(QStringLiteral("修改失败"));
        return;
    }
    // The second field's text is sent; after checkPasswords it equals the first.
    const QString url = HtmlObject::newGenerateSavePasswordWithVer_tel_password_protocol(
        ClientVersion, record->uTel(), m_pSecondField->text(), record->uProtocol());

    // The message answers the customer's tap even when the screen has gone: the spinner
    // it replaces would otherwise stay up.
    DriverAPI::sharedInstance().fetchDictionary(
        nullptr, url, [self = QPointer(this)](const std::optional<QJsonDocument> &reply) {
            SystemLog::log(lcAccount(), QStringLiteral("设置密码 dic = %1").arg(Json::describe(reply)));
            // Anything but a result of one, including no reply at all, counts as a failure.
            if (!AccountReplies::resultIsOne(reply)) {
                ProgressMessages::dismissErrorMsg(QStringLiteral("修改失败"));
                return;
            }
            ProgressMessages::dismissSuccessMsg(QStringLiteral("修改成功"));
            // The screen is popped only if it is still alive; the message is shown either way.
            if (self)
                self->handleBackItem();
        });
}
