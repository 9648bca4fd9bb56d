/*
 * Shows the customer's invitation card as the header of a grouped table, with two rows under it:
 * one sends the code by text message, the other activates a code received from someone else. The
 * code and bonus arrive through initCode_WithMoney before the view loads. The header card is built
 * anew each time the table asks for it, so reloadData after downloadInvitationCode shows the
 * stored values. The first row opens the system composer with messageBody. The second row shows a
 * text-entry alert, whose confirm button sends the code to the server; the reply appears in a
 * further alert.
 */
#include "service/InvitationViewController.h"

#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "service/InvitationView.h"
#include "ui/BackBarItem.h"
#include "ui/OrderView.h"
#include "ui/Utils.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/text/TextField.h"
#include "service/MessageComposeResultLog.h"
#include "service/ServiceLog.h"
#include "service/ServiceReplies.h"

namespace {

// A cell dequeued with this identifier was made in tableView_cellForRowAtIndexPath, so it already
// holds the icon view tagged kIconTag.
const QString kCellId = QStringLiteral("MoreInvitationCell");
constexpr int kIconTag = 2001;
// Lets alertView_clickedButtonAtIndex tell the code-entry alert apart; the alert that shows the
// activation result is not given this tag.
constexpr int kEntryAlertTag = 1;
// The card and its rows are one width, 5 in from either side of the screen.
constexpr double kCardWidth = 310;
constexpr double kRowHeight = 45;
const QRectF kIconFrame(10, 10, 25, 25);

} // namespace

InvitationViewController::InvitationViewController(QObject *parent) : ViewController(parent)
{
    setTitle(QStringLiteral("邀请码"));
}

InvitationViewController::~InvitationViewController() = default;

void InvitationViewController::initCode_WithMoney(const QString &code, int money)
{
    m_codeStr = code;
    m_invitationMonry = money;
}

void InvitationViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    setEdgesForExtendedLayout(RectEdge::None);
    BackBarItem::install(this, [this] { handleBackItem(); });
    customAppear();
}

void InvitationViewController::handleBackItem()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void InvitationViewController::customAppear()
{
    // The table matches the card's width so header and rows line up, and it leaves 100 points of
    // the screen's height uncovered.
    m_tableView =
        new TableView(QRectF(5, 5, kCardWidth, Screen::mainScreen().bounds().height() - 100), TableViewStyle::Grouped);
    m_tableView->setDelegate(this);
    m_tableView->setDataSource(this);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setSeparatorColor(Qt::transparent);
    view()->addSubview(m_tableView);
}

int InvitationViewController::tableView_numberOfRowsInSection(TableView *, int)
{
    // Row 0 sends the code, row 1 activates one.
    return 2;
}

double InvitationViewController::tableView_heightForHeaderInSection(TableView *, int)
{
    // Room for the 160-high card placed 20 down, with 20 more below it.
    return 200;
}

View *InvitationViewController::tableView_viewForHeaderInSection(TableView *, int)
{
    // A new card on every call, from the stored code and bonus; the bonus is kept as a double and
    // handed over through Json::toInt32.
    return new InvitationView(QRectF(0, 20, kCardWidth, 160), m_codeStr, Json::toInt32(m_invitationMonry));
}

TableViewCell *InvitationViewController::tableView_cellForRowAtIndexPath(TableView *tableView,
                                                                         const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCellId);
    if (!cell) {
        cell = new TableViewCell(TableViewCellStyle::Default, kCellId);
        auto *icon = new ImageView();
        icon->setTag(kIconTag);
        cell->addSubview(icon);
    }
    // Set on every pass, since a reused cell comes back with whatever a previous pass left.
    cell->setBackgroundColor(Qt::transparent);
    // The rows lie on the same card as the order rows.
    if (!qobject_cast<OrderView *>(cell->backgroundView()))
        cell->setBackgroundView(
            new OrderView(QRectF(0, 0, kCardWidth, kRowHeight), Image::imageNamed(QStringLiteral("orderbg2.png"))));
    // The cast relies on every cell with kCellId having come from the branch above, which adds the
    // tagged ImageView.
    auto *icon = static_cast<ImageView *>(cell->viewWithTag(kIconTag));
    // Set on every pass because the icon view is created without a frame.
    icon->setFrame(kIconFrame);
    if (indexPath.row() == 0) {
        cell->textLabel()->setText(QStringLiteral("\t发送邀请码给好友"));
        icon->setImage(Image::imageNamed(QStringLiteral("invite_icon1.png")));
    } else {
        cell->textLabel()->setText(QStringLiteral("\t激活邀请码"));
        icon->setImage(Image::imageNamed(QStringLiteral("invite_icon2.png")));
    }
    return cell;
}

void InvitationViewController::tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    if (indexPath.row() == 0)
        enterMessageShare();
    else
        activityAuthCode();
}

QString InvitationViewController::messageBody() const
{
    // Without a code, the message still goes out, with nothing after the colon.
    const QString code = m_codeStr.isNull() ? QStringLiteral("") : m_codeStr;
    // %.0f rounds the bonus to whole yuan: 12.6 shows as 13.
    return QStringLiteral("%1, 使用时填写我的邀请码:%2, 我还可以获得%3元赠送金额哦。")
        .arg(Utils::getShareMessageModelWithInvitationCode(code), code, QString::asprintf("%.0f", m_invitationMonry));
}

void InvitationViewController::enterMessageShare()
{
    // A device that cannot send texts gets an alert with only a done button and never sees the
    // composer.
    if (!MessageComposeViewController::canSendText()) {
        (new AlertView(QStringLiteral("失败"), QStringLiteral("设备没有短信功能"), nullptr, QStringLiteral("完成")))
            ->show();
        return;
    }
    auto *composer = new MessageComposeViewController();
    composer->setMessageComposeDelegate(this);
    composer->setBody(messageBody());
    // The composer reports back through messageComposeViewController_didFinishWithResult, which
    // logs the result and dismisses it.
    presentViewController_animated_completion(composer, true);
}

void InvitationViewController::messageComposeViewController_didFinishWithResult(
    MessageComposeViewController *controller, MessageComposeResult result)
{
    logMessageComposeResult(result);
    // The composer is dismissed whatever the result, including a failed send.
    controller->dismissViewControllerAnimated_completion(true);
}

void InvitationViewController::activityAuthCode()
{
    auto *alert = new AlertView(QStringLiteral("请输入邀请码"), QString(), this, QStringLiteral("取消"),
                                {QStringLiteral("确定")});
    // Plain-text input gives the alert one text field, read back as index 0 when a button is
    // pressed.
    alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    alert->setTag(kEntryAlertTag);
    alert->show();
}

void InvitationViewController::alertView_clickedButtonAtIndex(AlertView *alertView, int buttonIndex)
{
    // Index 1 is the confirm button, listed after cancel at index 0; every other press, and every
    // other alert, only logs.
    if (buttonIndex == 1 && alertView->tag() == kEntryAlertTag) {
        SystemLog::log(lcService(), QStringLiteral("点击确认...5"));
        TextField *field = alertView->textFieldAtIndex(0);
        const QString code = field ? field->text() : QString();
        // Empty input reopens the same alert instead of asking the server with no code.
        if (code.isEmpty())
            activityAuthCode();
        else
            getActivityOneCouponCodeWith(code);
        return;
    }
    SystemLog::log(lcService(), QStringLiteral("点击取消....6"));
}

void InvitationViewController::getActivityOneCouponCodeWith(const QString &code)
{
    SystemLog::log(lcService(), QStringLiteral("验证码号码:%1").arg(code));
    DriverAPI &api = DriverAPI::sharedInstance();
    // The request carries the client version, the customer's phone number as DriverAPI holds it,
    // the entered code and the protocol value.
    const QString url = HtmlObject::newGenerateActivityInvitationCodeWithVer_tel_code_protocol(
        ClientVersion, api.dClientTel(), code, api.dProcotol());
    SystemLog::log(lcService(), QStringLiteral("激活邀请码 url = %1").arg(url));
    // The customer hears how the activation went even after leaving the screen.
    api.fetchDictionary(nullptr, url, [self = QPointer(this)](const std::optional<QJsonDocument> &reply) {
        // When the controller is gone, self.data() is null and the result alert shows with no
        // delegate.
        SystemLog::log(lcService(), QStringLiteral("激活邀请码  dic = %1").arg(Json::describe(reply)));
        (new AlertView(ServiceReplies::activationResultTitle(reply), QString(), self.data(), QStringLiteral("关闭")))
            ->show();
    });
}

void InvitationViewController::downloadInvitationCode()
{
    // Skips the request when both a code of four or more characters and a bonus of zero or more
    // are present: "AB12" with 10 returns at once, while "AB" goes to the server.
    if (m_codeStr.size() >= 4 && m_invitationMonry >= 0)
        return;
    DriverAPI &api = DriverAPI::sharedInstance();
    const QString url =
        HtmlObject::newGenerateGetInvitationCodeWithVer_tel_protocol(ClientVersion, api.dClientTel(), api.dProcotol());
    SystemLog::log(lcService(), QStringLiteral("获取邀请码数字 url = %1").arg(url));
    // Unlike the activation request, this one passes the controller itself as context and uses
    // this directly in the callback.
    api.fetchDictionary(this, url, [this](const std::optional<QJsonDocument> &reply) {
        SystemLog::log(lcService(), QStringLiteral("邀请码数字 dic = %1").arg(Json::describe(reply)));
        // A reply without the customer's own code keeps the earlier values and only logs.
        if (const std::optional<ServiceReplies::OwnCode> own = ServiceReplies::ownInvitationCode(reply)) {
            m_codeStr = own->code;
            m_invitationMonry = own->money;
        } else {
            SystemLog::log(lcService(), QStringLiteral("邀请码为空"));
        }
        // The table reloads either way, rebuilding the card from the stored values; the QPointer
        // is null while the view has not loaded yet.
        if (m_tableView)
            m_tableView->reloadData();
    });
}
