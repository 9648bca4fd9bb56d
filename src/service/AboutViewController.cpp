#include "service/AboutViewController.h"

#include "ui/BackBarItem.h"
#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "net/VersionFile.h"
#include "service/AssistViewController.h"
#include "service/BarInsets.h"
#include "ui/HtmlViewController.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "service/ServiceLog.h"
#include "ui/ScreenPush.h"

namespace {

const QString kCellId = QStringLiteral("MoreAboutCell");
// Which address an update offer opens: the one it was made with, not a later offer's.
const char *const kOfferedUrlProperty = "offeredUpdateUrl";

} // namespace

AboutViewController::AboutViewController(QObject *parent) : ViewController(parent)
{
    setTitle(QStringLiteral("关于"));
}

AboutViewController::~AboutViewController() = default;

QString AboutViewController::installedVersion()
{
    return ClientVersionString;
}

QString AboutViewController::hotlineDigits()
{
    return QString(HotlineNumber).remove(QLatin1Char('-'));
}

void AboutViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    navigationItem()->setHidesBackButton(true);
    BackBarItem::install(this, [this] { handleBackItem(); });
    customAppear();
}

void AboutViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    BarInsets::insetBelowBars(this, m_tableView);
}

void AboutViewController::handleBackItem()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void AboutViewController::customAppear()
{
    m_array = {QStringLiteral("公司简介"), QStringLiteral("检查最新版本"), QStringLiteral("客服热线"),
               QStringLiteral("使用帮助")};
    m_tableView = new TableView(view()->bounds(), TableViewStyle::Grouped);
    m_tableView->setDelegate(this);
    m_tableView->setDataSource(this);
    m_tableView->setBackgroundColor(Qt::transparent);
    view()->addSubview(m_tableView);
}

int AboutViewController::tableView_numberOfRowsInSection(TableView *, int)
{
    return m_array.size();
}

TableViewCell *AboutViewController::tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCellId);
    if (!cell)
        cell = new TableViewCell(TableViewCellStyle::Value2, kCellId);
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->textLabel()->setText(m_array.value(indexPath.row()));
    QString detail;
    if (indexPath.row() == 1)
        detail = installedVersion();
    else if (indexPath.row() == 2)
        detail = HotlineNumber;
    cell->detailTextLabel()->setText(detail);
    return cell;
}

void AboutViewController::tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    switch (indexPath.row()) {
    case 0: {
        auto *page = new HtmlViewController(QStringLiteral("公司简介"), HtmlObject::getCompanyInfoURL());
        pushScreen(this, page);
        break;
    }
    case 1:
        mapCheckVersionUpdate();
        break;
    case 2: {
        m_alertTag = HotlineAlert;
        auto *alert = new AlertView(QStringLiteral("呼叫客服:%1").arg(hotlineDigits()), QString(), this,
                                    QStringLiteral("取消"), {QStringLiteral("确定")});
        alert->setTag(HotlineAlert);
        alert->show();
        break;
    }
    case 3: {
        auto *help = new AssistViewController();
        pushScreen(this, help);
        break;
    }
    default:
        break;
    }
}

void AboutViewController::mapCheckVersionUpdate()
{
    const QString url = VersionFile::url();
    QPointer<AboutViewController> self(this);
    DriverAPI::sharedInstance().fetchDataWithDictionary_withHtml(
        [self](const std::optional<QJsonDocument> &reply) {
            SystemLog::log(lcService(), QStringLiteral("版本更新 dic = %1").arg(Json::describe(reply)));
            MainQueue::async([self, reply]() {
                if (self)
                    self->showVersionAnswer(reply);
            });
        },
        url);
}

void AboutViewController::showVersionAnswer(const std::optional<QJsonDocument> &reply)
{
    // No answer at all says nothing about the versions: the check failed.
    if (!reply || !reply->isObject()) {
        m_alertTag = CheckFailedAlert;
        auto *alert = new AlertView(QStringLiteral("温馨提醒"), QStringLiteral("检查更新失败，请稍后再试。"), this,
                                    QStringLiteral("确定"));
        alert->setTag(CheckFailedAlert);
        alert->show();
        return;
    }
    const VersionFile file = VersionFile::fromReply(reply);
    if (file.isNewerThanInstalled()) {
        m_alertTag = UpdateAlert;
        m_updateUrl = file.verName();
        auto *alert = new AlertView(file.offerTitle(), VersionFile::offerMessage(), this, QString(),
                                    {VersionFile::offerButtonTitle()});
        alert->setTag(UpdateAlert);
        alert->setProperty(kOfferedUrlProperty, file.verName());
        alert->show();
        return;
    }
    m_alertTag = NewestAlert;
    auto *alert = new AlertView(QStringLiteral("温馨提醒"), QStringLiteral("目前版本已经是最新版本，无需更新！"), this,
                                QStringLiteral("确定"));
    alert->setTag(NewestAlert);
    alert->show();
}

void AboutViewController::alertView_clickedButtonAtIndex(AlertView *alertView, int buttonIndex)
{
    switch (alertView->tag()) {
    case UpdateAlert: {
        const QString address = alertView->property(kOfferedUrlProperty).toString();
        if (VersionFile::isOpenableUpdateAddress(address))
            UrlOpener::openURL(address);
        else
            SystemLog::log(lcService(), QStringLiteral("版本更新: not a web address, not opened: %1").arg(address));
        break;
    }
    case HotlineAlert:
        if (buttonIndex == 1)
            UrlOpener::openURL(QStringLiteral("tel://%1").arg(hotlineDigits()));
        break;
    default:
        break;
    }
}
