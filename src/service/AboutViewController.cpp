/*
 * Builds the "关于" menu screen: a four-row table whose order in m_array fixes what the cell builder
 * shows and what the tap handler does for each row. Selecting a row pushes the company page or the
 * help screen, starts the version check, or asks before calling the hotline. Every alert goes
 * through showAlert, which records its kind both in m_alertTag and as the alert's tag.
 * alertView_clickedButtonAtIndex then dispatches on that tag, and an update offer carries its own
 * address on the alert.
 */
#include "service/AboutViewController.h"

#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "net/VersionFile.h"
#include "service/AssistViewController.h"
#include "service/MenuScreen.h"
#include "ui/HtmlViewController.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/lists/TableViewCell.h"
#include "service/ServiceLog.h"
#include "service/ServiceReplies.h"
#include "ui/ScreenPush.h"

namespace {

// Cells dequeued under this identifier are reused across rows, so every field a row shows must be
// set again for each row.
const QString kCellId = QStringLiteral("MoreAboutCell");
// Which address an update offer opens: the one it was made with, not a later offer's.
const char *const kOfferedUrlProperty = "offeredUpdateUrl";

} // namespace

AboutViewController::AboutViewController(QObject *parent) : MenuScreen(parent)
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

void AboutViewController::customAppear()
{
    // Rebuilt on each appearance; the indexes 0 to 3 here are the ones the cell builder and the
    // tap handler switch on.
    m_array = {QStringLiteral("公司简介"), QStringLiteral("检查最新版本"), QStringLiteral("客服热线"),
               QStringLiteral("使用帮助")};
    m_tableView = addTable(this, this, this);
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
    // Set even when empty, so a cell reused from row 1 or 2 does not keep its version or number on
    // rows 0 and 3.
    cell->detailTextLabel()->setText(detail);
    return cell;
}

void AboutViewController::tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // Deselected at once so the row does not stay highlighted behind a pushed screen or an alert.
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    switch (indexPath.row()) {
    case 0: {
        auto *page = new HtmlViewController(QStringLiteral("公司简介"), HtmlObject::getCompanyInfoURL());
        pushScreen(this, page);
        break;
    }
    case 1: mapCheckVersionUpdate(); break;
    case 2: {
        // Only a prompt here; the call itself is placed from alertView_clickedButtonAtIndex.
        showAlert(HotlineAlert, QStringLiteral("呼叫客服:%1").arg(hotlineDigits()), QString(), QStringLiteral("取消"),
                  {QStringLiteral("确定")});
        break;
    }
    case 3: {
        auto *help = new AssistViewController();
        pushScreen(this, help);
        break;
    }
    default: break;
    }
}

void AboutViewController::mapCheckVersionUpdate()
{
    const QString url = VersionFile::url();
    // The optional reply is logged and handed on as it comes; which of the three outcomes it means
    // is decided in ServiceReplies::versionAnswer.
    DriverAPI::sharedInstance().fetchDictionary(this, url, [this](const std::optional<QJsonDocument> &reply) {
        SystemLog::log(lcService(), QStringLiteral("版本更新 dic = %1").arg(Json::describe(reply)));
        showVersionAnswer(ServiceReplies::versionAnswer(reply));
    });
}

void AboutViewController::showVersionAnswer(const ServiceReplies::VersionAnswer &answer)
{
    using Outcome = ServiceReplies::VersionAnswer::Outcome;
    switch (answer.outcome) {
    case Outcome::CheckFailed:
        showAlert(CheckFailedAlert, QStringLiteral("温馨提醒"), QStringLiteral("检查更新失败，请稍后再试。"),
                  QStringLiteral("确定"));
        break;
    case Outcome::Newer: {
        m_updateUrl = answer.file.verName();
        AlertView *alert = showAlert(UpdateAlert, answer.file.offerTitle(), VersionFile::offerMessage(), QString(),
                                     {VersionFile::offerButtonTitle()});
        // The click handler reads this property; m_updateUrl only keeps the latest offer for
        // mUpdateUrl().
        alert->setProperty(kOfferedUrlProperty, answer.file.verName());
        break;
    }
    case Outcome::Newest:
        showAlert(NewestAlert, QStringLiteral("温馨提醒"), QStringLiteral("目前版本已经是最新版本，无需更新！"),
                  QStringLiteral("确定"));
        break;
    }
}

// The tag names the alert opened last, so it is set as the alert is about to open.
AlertView *AboutViewController::showAlert(int tag, const QString &title, const QString &message, const QString &cancel,
                                          const QStringList &others)
{
    m_alertTag = tag;
    // This screen goes in as the alert's AlertViewDelegate, which is how its clicks come back to
    // alertView_clickedButtonAtIndex.
    auto *alert = new AlertView(title, message, this, cancel, others);
    alert->setTag(tag);
    alert->show();
    // Returned so a caller can attach more to the alert, as the update offer does.
    return alert;
}

void AboutViewController::alertView_clickedButtonAtIndex(AlertView *alertView, int buttonIndex)
{
    // Dispatches on the clicked alert's own tag rather than m_alertTag, so a click on an older
    // alert is still handled as its own kind.
    switch (alertView->tag()) {
    case UpdateAlert: {
        // Any button of the offer leads here; the address is checked first and, if not openable,
        // only logged.
        const QString address = alertView->property(kOfferedUrlProperty).toString();
        if (VersionFile::isOpenableUpdateAddress(address))
            UrlOpener::openURL(address);
        else
            SystemLog::log(lcService(), QStringLiteral("版本更新: not a web address, not opened: %1").arg(address));
        break;
    }
    case HotlineAlert:
        // Index 1 is taken as the "确定" button that follows "取消"; any other index closes the prompt
        // without calling.
        if (buttonIndex == 1)
            UrlOpener::openURL(QStringLiteral("tel://%1").arg(hotlineDigits()));
        break;
    // The newest-version and check-failed notices only inform, so their clicks do nothing.
    default: break;
    }
}
