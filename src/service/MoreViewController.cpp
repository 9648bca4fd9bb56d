/*
 * Builds the More tab's menu table and sends each row tap to its screen, web page, share sheet or
 * SMS composer. Loading the view builds the table through customAppear(true), and each later
 * viewWillAppear calls customAppear(false), which reuses the table. Both paths ask the server for
 * the invitation grant, then rebuild the menu at once from the last known answer.
 * handleInvitationReply applies the answer later, rebuilds m_array and m_imgArray and reloads the
 * table. The invitation fields, the session they were asked for and a question counter are shared
 * by these steps, so a stale or foreign answer is dropped.
 */
#include "service/MoreViewController.h"

#include "account/UserCenterViewController.h"
#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "service/AboutViewController.h"
#include "service/BarInsets.h"
#include "service/InvitationViewController.h"
#include "service/MenuScreen.h"
#include "service/MoreMenuCell.h"
#include "service/OpinionViewController.h"
#include "service/ServiceReplies.h"
#include "ui/HtmlViewController.h"
#include "ui/Utils.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/SystemLog.h"
#include "platform/services/MessagingSdk.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/View.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/TabBarItem.h"
#include "service/MessageComposeResultLog.h"
#include "service/ServiceLog.h"
#include "ui/ScreenPush.h"

namespace {

const QString kCellId = QStringLiteral("MoreCell");
// The icon view is added once per new cell and found again by this tag each time the cell is
// reused.
constexpr int kIconTag = 1001;
const QRectF kIconFrame(20, 10, 25, 25);

// These values are the row indices when the invitation row is shown; without it,
// tableView_didSelectRowAtIndexPath shifts the rows from Invitation onward back onto these values.
enum MenuAction { UserCenter = 0, Share, Invitation, Fees, Terms, Feedback, About };

// Used by the share-sheet handler when a WeChat send fails and when the device cannot send SMS.
void showFailure(const QString &message, AlertViewDelegate *delegate)
{
    (new AlertView(QStringLiteral("失败"), message, delegate, QStringLiteral("完成")))->show();
}

} // namespace

MoreViewController::MoreViewController(QObject *parent) : ViewController(parent)
{
    setTitle(QStringLiteral("更多"));
    setTabBarItem(new TabBarItem(QStringLiteral("更多"),
                                 Image::imageNamed(QStringLiteral("tab_more.png")).scaledToFitSize(QSizeF(30, 30)), 4));
    m_invitation = false;
}

MoreViewController::~MoreViewController() = default;

void MoreViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    // The table is built here; clearing the flag afterwards makes the viewWillAppear that follows
    // the first load only set it back, instead of asking the server a second time.
    customAppear(true);
    m_isInitFinishTag = false;
}

void MoreViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Only appearances after the first one refresh the grant and the rows.
    if (!m_isInitFinishTag)
        m_isInitFinishTag = true;
    else
        customAppear(false);
    BarInsets::insetBelowBars(this, m_tableView);
}

void MoreViewController::customAppear(bool build)
{
    SystemLog::log(lcService(), QStringLiteral("MoreViewController customAppear...1:%1").arg(build ? 1 : 0));
    // The question goes out before the menu is rebuilt, but its answer arrives later, so
    // rebuildMenu here uses the previous answer, or none after forgetInvitation cleared it.
    getServerConstants();
    SystemLog::log(lcService(), QStringLiteral("MoreViewController customAppear...2"));
    rebuildMenu();
    if (!build) {
        // m_tableView is a QPointer, so it reads null once the table has been destroyed.
        if (m_tableView)
            m_tableView->reloadData();
        return;
    }
    // Only the first call creates the table, and by then rebuildMenu has already filled m_array
    // for it.
    m_tableView = MenuScreen::addTable(this, this, this);
}

void MoreViewController::rebuildMenu()
{
    // m_imgArray stays index-aligned with m_array, so without the invitation row "more_2" is
    // dropped and the later icons keep their names; for example, row 2 is then "收费标准" with
    // "more_3".
    if (m_invitation) {
        m_array = {QStringLiteral("个人中心"), QStringLiteral("分享"), QStringLiteral("邀请码"),
                   QStringLiteral("收费标准"), ProtocolPageTitle,      QStringLiteral("意见反馈"),
                   QStringLiteral("关于")};
        m_imgArray = {QStringLiteral("more_0"), QStringLiteral("more_1"), QStringLiteral("more_2"),
                      QStringLiteral("more_3"), QStringLiteral("more_4"), QStringLiteral("more_5"),
                      QStringLiteral("more_6")};
    } else {
        m_array = {QStringLiteral("个人中心"), QStringLiteral("分享"),     QStringLiteral("收费标准"),
                   ProtocolPageTitle,          QStringLiteral("意见反馈"), QStringLiteral("关于")};
        m_imgArray = {QStringLiteral("more_0"), QStringLiteral("more_1"), QStringLiteral("more_3"),
                      QStringLiteral("more_4"), QStringLiteral("more_5"), QStringLiteral("more_6")};
    }
}

void MoreViewController::getServerConstants()
{
    SystemLog::log(lcService(), QStringLiteral("MoreViewController customAppear...11"));
    // The live session decides, not the signed-in flag; sign-out empties it, and with
    // it goes what the signed-out account was granted.
    const DriverAPI &api = DriverAPI::sharedInstance();
    const QString tel = api.dClientTel();
    const QString token = api.dProcotol();
    // With no session nothing is sent and the counter is not advanced, so
    // isAskingForInvitationCode stays false.
    if (tel.isEmpty() || token.isEmpty()) {
        forgetInvitation();
        return;
    }
    // A different phone or token drops the old grant before asking, so the menu rebuilt right
    // after shows no invitation row from the previous account.
    if (tel != m_invitationTel || token != m_invitationToken) {
        forgetInvitation();
        m_invitationTel = tel;
        m_invitationToken = token;
    }
    SystemLog::log(lcService(), QStringLiteral("MoreViewController customAppear...12"));
    const QString url = HtmlObject::newGenerateGetInvitationCodeWithVer_tel_protocol(ClientVersion, tel, token);
    SystemLog::log(lcService(), url);
    // Asked in the background: a server that hangs must not hold the tab for the time-out.
    const quint64 asked = ++m_invitationAsked;
    Utils::getHtmlContentWithGet(
        this, url, [this, asked, tel, token](const QString &body) { handleInvitationReply(body, asked, tel, token); });
}

void MoreViewController::forgetInvitation()
{
    // The menu is left as it is; customAppear rebuilds it after getServerConstants returns.
    m_invitation = false;
    m_invitationCode = QString();
    m_invitationMoney = 0;
    m_invitationTel = QString();
    m_invitationToken = QString();
    // An answer still on its way belongs to the session that asked.
    m_invitationAnswered = m_invitationAsked;
}

void MoreViewController::handleInvitationReply(const QString &body, quint64 asked, const QString &tel,
                                               const QString &token)
{
    // Dropped when a newer question was sent, or when the session changed in between; for example,
    // after a sign-out forgetInvitation empties m_invitationTel, so an answer with the old phone
    // no longer matches even though its number does.
    if (asked != m_invitationAsked || tel != m_invitationTel || token != m_invitationToken)
        return;
    // Marked answered before parsing, so a failed or unreadable reply also ends the pending state.
    m_invitationAnswered = asked;
    // A null body is treated the same as a body that does not decode as JSON.
    const std::optional<QJsonDocument> reply = body.isNull() ? std::nullopt : Json::decode(body.toUtf8());
    const std::optional<ServiceReplies::InvitationGrant> grant = ServiceReplies::invitationGrant(reply);
    // Only an object answers the question; anything else keeps what the last answer said.
    if (!grant) {
        SystemLog::log(lcService(), QStringLiteral("MoreViewController getServerConstants: the reply is not JSON"));
        return;
    }
    // A refusal hides the invitation row and leaves the code as "".
    m_invitation = grant->granted;
    m_invitationCode = grant->code;
    // A refusal leaves the bonus as it was.
    if (grant->granted)
        m_invitationMoney = grant->money;
    SystemLog::log(lcService(),
                   QStringLiteral("MoreViewController getServerConstants...json:%1").arg(Json::describe(reply)));
    // Needed here because customAppear rebuilt the menu before this answer existed.
    rebuildMenu();
    if (m_tableView)
        m_tableView->reloadData();
}

int MoreViewController::tableView_numberOfRowsInSection(TableView *, int)
{
    // Six rows without the invitation row, seven with it.
    return m_array.size();
}

double MoreViewController::tableView_heightForHeaderInSection(TableView *, int)
{
    return 10;
}

double MoreViewController::tableView_heightForFooterInSection(TableView *, int)
{
    return 10;
}

TableViewCell *MoreViewController::tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCellId);
    if (!cell) {
        cell = new MoreMenuCell(kCellId);
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        auto *icon = new ImageView(QRectF());
        icon->setTag(kIconTag);
        cell->addSubview(icon);
    }
    const int row = indexPath.row();
    // QStringList::value gives an empty string for a row past the end of the list.
    cell->textLabel()->setText(m_array.value(row));
    auto *icon = static_cast<ImageView *>(cell->viewWithTag(kIconTag));
    // The new icon is created with an empty rect, so its frame is set on every use.
    icon->setFrame(kIconFrame);
    // Falls back to "more_<row>" when m_imgArray is shorter than m_array.
    const QString image = row < m_imgArray.size() ? m_imgArray.at(row) : QStringLiteral("more_%1").arg(row);
    icon->setImage(Image::imageNamed(image + QStringLiteral(".png")));
    return cell;
}

void MoreViewController::tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    // Without the invitation row, row 2 ("收费标准") becomes action 3, Fees, and row 5 becomes About;
    // rows 0 and 1 are unchanged.
    int action = indexPath.row();
    // Without the invitation row the rows below it move up; their actions do not.
    if (!m_invitation && action >= Invitation)
        action += 1;

    auto push = [this](ViewController *screen) { pushScreen(this, screen); };
    switch (action) {
    case UserCenter: push(new UserCenterViewController()); break;
    case Share: showShareSheet(); break;
    case Invitation: {
        auto *invitation = new InvitationViewController();
        // Passes the code and bonus from the last answer that granted them.
        invitation->initCode_WithMoney(m_invitationCode, m_invitationMoney);
        push(invitation);
        break;
    }
    case Fees: customEnterHtmlVCWithTitle_andUrl(QStringLiteral("收费标准"), HtmlObject::getCompanyFeeURL()); break;
    case Terms: customEnterHtmlVCWithTitle_andUrl(ProtocolPageTitle, HtmlObject::getCompanyProtocolURL()); break;
    case Feedback: push(new OpinionViewController()); break;
    case About: push(new AboutViewController()); break;
    default: break;
    }
}

void MoreViewController::customEnterHtmlVCWithTitle_andUrl(const QString &title, const QString &url)
{
    auto *page = new HtmlViewController(title, url);
    pushScreen(this, page);
}

QString MoreViewController::shareText() const
{
    // The text uses whatever code the last answer left, which is "" after a refusal.
    return Utils::getShareMessageModelWithInvitationCode(m_invitationCode);
}

void MoreViewController::showShareSheet()
{
    // The button order matters: shareSheet_clickedButtonAtIndex reads 0 as WeChat chat, 1 as the
    // timeline and 2 as SMS.
    auto *sheet = new ShareSheet(QStringLiteral("分享给好友"), this, QStringLiteral("关闭"),
                                 {{QStringLiteral("微信"), Image::imageNamed(QStringLiteral("sns_chat2.png"))},
                                  {QStringLiteral("朋友圈"), Image::imageNamed(QStringLiteral("sns_quan2.png"))},
                                  {QStringLiteral("短信"), Image::imageNamed(QStringLiteral("sns_message2.png"))}});
    sheet->showInView(view());
}

void MoreViewController::shareSheet_clickedButtonAtIndex(ShareSheet *, int buttonIndex)
{
    switch (buttonIndex) {
    case 0:
    case 1: {
        const MessagingScene scene = buttonIndex == 0 ? MessagingScene::Chat : MessagingScene::Timeline;
        // Only a false return from the SDK is reported to the user; on success nothing more
        // happens here.
        if (!MessagingSdk::sendText(shareText(), scene))
            showFailure(QStringLiteral("请检查您的手机微信是否正常"), this);
        break;
    }
    case 2:
        // Checked before the composer is made, so a device without SMS only sees the alert.
        if (!MessageComposeViewController::canSendText())
            showFailure(QStringLiteral("设备没有短信功能"), this);
        else
            displaySMSComposerSheet();
        break;
    default: break;
    }
}

void MoreViewController::displaySMSComposerSheet()
{
    auto *composer = new MessageComposeViewController();
    // Makes this screen receive the finish callback, which is where the composer is dismissed.
    composer->setMessageComposeDelegate(this);
    composer->setBody(shareText());
    presentViewController_animated_completion(composer, true);
}

void MoreViewController::messageComposeViewController_didFinishWithResult(MessageComposeViewController *controller,
                                                                          MessageComposeResult result)
{
    // Every result, cancelling included, is logged and then dismissed.
    logMessageComposeResult(result);
    controller->dismissViewControllerAnimated_completion(true);
}
