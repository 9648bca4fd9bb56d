/*
 * Runs the countdown screen after a booking. A CountdownView counts down, and each value it
 * announces goes to observeValueForKeyPath, which polls the order status every five seconds while
 * the count is not negative and gives up at -5. Status replies, the give-up step and the delayed
 * all-decided report each lead to one alert or action sheet, and m_cTag lets only the first of
 * them show. Closing that alert or sheet calls handleBackItem, which stops the count and sets
 * m_closed so late replies are dropped, then posts the creator's notification tag with the code
 * chosen for the report.
 */
#include "ordering/CountdownViewController.h"

#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "ordering/CountdownView.h"
#include "ordering/OrderingLog.h"
#include "ordering/OrderingReplies.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/View.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "ui/OrderCancellation.h"

#include <QJsonObject>

namespace {

const QString kCellId = QStringLiteral("SubmitCountTimeCell");
const QString kSendingText = QStringLiteral("正在发送订单,请稍后...");
const QString kDispatchedText = QStringLiteral("温馨提醒：您的订单已成功派发司机！");
const QString kBusyText = QStringLiteral("温馨提醒：司机正在忙碌中，请选择其他司机或拨打客服电话，当前订单将自动取消.");
const QString kGiveUpBusyText =
    QStringLiteral("温馨提醒：司机正在忙碌中，请选择其他司机或拨打客服电话，当前订单将自动取消。");
const QString kCloseTitle = QStringLiteral("关闭");
const QString kDispatchedCode = QStringLiteral("1");
const QString kNotDispatchedCode = QStringLiteral("2");
// With a 60-second start, polls go out at 55, 50, … 0, twelve in all; the starting value is never
// announced, so it is never polled.
constexpr qint64 kPollEverySeconds = 5;
// Five seconds after zero without a decision, the screen stops counting and reports on its own.
constexpr qint64 kGiveUpAt = -5;

QString hotlineSheetButton()
{
    return QStringLiteral("客服电话:%1").arg(HotlineNumber);
}

} // namespace

// Single-order form: the count starts at 60 seconds.
CountdownViewController::CountdownViewController(const QString &orderId, const QString &noticeMessageTag)
    : CountdownViewController(orderId, 60, noticeMessageTag)
{
}

CountdownViewController::CountdownViewController(const QString &orderIds, int needTimes,
                                                 const QString &noticeMessageTag)
    : m_cOrderId(orderIds), m_cNoticeMessageTag(noticeMessageTag), m_cTime(needTimes)
{
    setTitle(QStringLiteral("下单倒计时"));
}

CountdownViewController::~CountdownViewController() = default;

void CountdownViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    setEdgesForExtendedLayout(RectEdge::None);
    customAppear();
}

void CountdownViewController::customAppear()
{
    // The view starts counting at once; its signal drives both the polling and the give-up step.
    m_cCountdownView = new CountdownView(QRectF(50, 20, 220, 120), m_cTime);
    view()->addSubview(m_cCountdownView);
    connect(m_cCountdownView, &CountdownView::cTimerIntegerChanged, this,
            &CountdownViewController::observeValueForKeyPath);

    m_cTableView = new TableView(QRectF(0, 160, 320, 240), TableViewStyle::Grouped);
    m_cTableView->setBackgroundColor(Qt::transparent);
    m_cTableView->setDataSource(this);
    m_cTableView->setDelegate(this);
    m_cTableView->setUserInteractionEnabled(false);
    view()->addSubview(m_cTableView);

    m_cOrderStatusStr = kSendingText;
}

void CountdownViewController::observeValueForKeyPath(qint64 newValue)
{
    // Polls only at multiples of five that are not negative, so 0 still polls and -5 does not.
    if (newValue >= 0 && newValue % kPollEverySeconds == 0)
        listenOrderStatus();
    // From -5 on, the count stops and, unless a report is already shown, the give-up sheet
    // appears. With 2 drivers accepted its title carries 2; with none the plain busy text is used.
    if (newValue <= kGiveUpAt) {
        stopCountdown();
        if (!m_cTag) {
            const QString title = m_cSuccessOrderNumber >= 1
                                      ? QStringLiteral("温馨提醒：当前%1个司机已成功接单，剩余订单将自动取消。")
                                            .arg(m_cSuccessOrderNumber)
                                      : kGiveUpBusyText;
            showBusySheet(title);
            m_cTag = true;
        }
    }
}

void CountdownViewController::listenOrderStatus()
{
    const QString url = HtmlObject::newGenerateDowntimeWithVer_orderIDs_protocol(
        ClientVersion, m_cOrderId, DriverAPI::sharedInstance().dProcotol());
    SystemLog::log(lcOrdering(), QStringLiteral("检测订单状态 url = %1").arg(url));
    DriverAPI::sharedInstance().fetchDictionary(this, url, [this](const std::optional<QJsonDocument> &reply) {
        SystemLog::log(lcOrdering(), QStringLiteral("订单状态 dic = %1").arg(Json::describe(reply)));
        handleOrderStatusReply(reply);
    });
}

void CountdownViewController::handleOrderStatusReply(const std::optional<QJsonDocument> &reply)
{
    // A reply that arrives after handleBackItem has closed the screen changes nothing.
    if (m_closed)
        return;
    using Kind = OrderingReplies::DispatchStatus::Kind;
    const OrderingReplies::DispatchStatus status = OrderingReplies::dispatchStatus(reply);
    switch (status.kind) {
    // These replies leave the count running, so the next multiple of five polls again.
    case Kind::Unknown:
    case Kind::Waiting: return;
    // The alert sets code "1", so closing it posts dispatched.
    case Kind::Dispatched:
        stopCountdown();
        if (!m_cTag) {
            auto *alert = new AlertView(kDispatchedText, QString(), this, kCloseTitle);
            m_cMessageintCode = kDispatchedCode;
            alert->show();
            m_cTag = true;
        }
        return;
    case Kind::NotDispatched:
        stopCountdown();
        if (!m_cTag) {
            showBusySheet(kBusyText);
            m_cTag = true;
        }
        return;
    // Both mixed states record how many drivers accepted and refused. Only a decided state moves
    // on to the report; an undecided one keeps polling.
    case Kind::Undecided:
    case Kind::Decided:
        m_cSuccessOrderNumber = status.dispatched;
        m_cFalseOrderNumber = status.refused;
        if (status.kind == Kind::Decided)
            reportWhenDecided();
        return;
    }
}

void CountdownViewController::reportWhenDecided()
{
    // The count stops even when a report is already shown or pending, so a decided reply always
    // ends the polling.
    stopCountdown();
    // The pending flag keeps repeated decided replies that arrive within the delay from stacking
    // several timers and messages.
    if (m_cTag || m_decidedReportPending)
        return;
    showWithStatusMsg(QStringLiteral("温馨提醒：%1个司机已接受订单，请稍后。").arg(m_cSuccessOrderNumber));
    // The message alone would leave the customer on a modal screen with no way out:
    // after a moment it gives way to the report that the list amounts to.
    m_decidedReportPending = true;
    auto *delay = new Timer(this);
    // A one-shot timer that frees itself when it fires, just before the report runs.
    delay->scheduleWithTimeInterval(DecidedReportDelaySeconds, false, [this, delay] {
        delay->deleteLater();
        reportDecidedList();
    });
}

void CountdownViewController::reportDecidedList()
{
    // The flag is cleared whatever follows; m_cTag, set below, is what blocks any later report.
    m_decidedReportPending = false;
    // The message goes also when an earlier poll's "1" or "2" has reported meanwhile.
    dismiss();
    if (m_closed || m_cTag)
        return;
    m_cTag = true;
    // With at least one acceptance the customer gets the dispatched alert with code "1"; with
    // none, the busy sheet.
    if (m_cSuccessOrderNumber >= 1) {
        auto *alert = new AlertView(kDispatchedText, QString(), this, kCloseTitle);
        m_cMessageintCode = kDispatchedCode;
        alert->show();
    } else {
        showBusySheet(kBusyText);
    }
}

void CountdownViewController::showBusySheet(const QString &title)
{
    // The sheet has the close title and one hotline entry; actionSheet_clickedButtonAtIndex
    // handles the chosen index.
    auto *sheet = new ActionSheet(title, this, kCloseTitle, hotlineSheetButton());
    sheet->showInView(view());
}

void CountdownViewController::cancelOrders()
{
    cancelOrdersWithAlertTag(true);
}

void CountdownViewController::cancelOrdersWithAlertTag(bool showsResult)
{
    const DriverAPI &api = DriverAPI::sharedInstance();
    // One request cancels every order in m_cOrderId, sending the customer's phone and the
    // protocol.
    const QString url = HtmlObject::newGenerateCancelOrderWithVer_orderIDs_tel_protocol(
        ClientVersion, m_cOrderId, api.dClientTel(), api.dProcotol());
    SystemLog::log(lcOrdering(), QStringLiteral("订单取消 url = %1").arg(url));
    // The reply is read also when the customer has left: a cancellation nobody waits
    // for (the customer is already dialling) must at least leave a trace.
    const QObject *receiver = showsResult ? this : nullptr;
    DriverAPI::sharedInstance().fetchDictionary(
        receiver, url, [this, showsResult](const std::optional<QJsonDocument> &reply) {
            SystemLog::log(lcOrdering(), QStringLiteral("订单取消结果 dic = %1").arg(Json::describe(reply)));
            const OrderCancellation::Outcome outcome = OrderCancellation::read(reply);
            // With showsResult the outcome goes to an alert; otherwise only a failed cancellation
            // is logged.
            if (showsResult)
                handleCancelReply(outcome);
            else if (outcome == OrderCancellation::Outcome::Failed)
                SystemLog::log(lcOrdering(),
                               QStringLiteral("订单取消失败: %1").arg(OrderCancellation::message(outcome)));
        });
}

void CountdownViewController::handleCancelReply(OrderCancellation::Outcome outcome)
{
    if (m_closed)
        return;
    auto *alert = new AlertView(OrderCancellation::message(outcome), QString(), this, kCloseTitle);
    // Code "2" means closing this alert posts not dispatched, whether or not the cancellation
    // succeeded.
    m_cMessageintCode = kNotDispatchedCode;
    alert->show();
}

void CountdownViewController::handleBackItem()
{
    stopCountdown();
    // Set before the dismissal so that any reply still in flight is ignored by the handlers above.
    m_closed = true;
    // Dismisses the whole navigation stack when the screen sits in one, and otherwise dismisses
    // itself as a modal.
    if (NavigationController *nav = navigationController())
        nav->dismissViewControllerAnimated_completion(true);
    else
        dismissViewControllerAnimated_completion(true);
}

void CountdownViewController::stopCountdown()
{
    if (m_cCountdownView)
        m_cCountdownView->stopTimer();
}

void CountdownViewController::customReloadTableView()
{
    if (m_cTableView)
        m_cTableView->reloadData();
}

void CountdownViewController::actionSheet_clickedButtonAtIndex(ActionSheet *, int buttonIndex)
{
    SystemLog::log(lcOrdering(), QStringLiteral("Button index = %1").arg(buttonIndex));
    // Button 0 cancels without showing the outcome, dials the hotline with its dashes stripped so
    // the tel URL carries digits only, closes the screen and posts "2". Button 1 cancels and shows
    // the outcome, whose alert later closes the screen.
    if (buttonIndex == 0) {
        cancelOrdersWithAlertTag(false);
        QString number = HotlineNumber;
        number.remove(QLatin1Char('-'));
        UrlOpener::openURL(QStringLiteral("tel://%1").arg(number));
        // Copied before handleBackItem starts the dismissal, so the post that follows needs no
        // member of the closing screen.
        const QString tag = m_cNoticeMessageTag;
        handleBackItem();
        NotificationCenter::defaultCenter().postNotificationName(tag, kNotDispatchedCode);
    } else if (buttonIndex == 1) {
        cancelOrders();
    }
}

void CountdownViewController::alertView_clickedButtonAtIndex(AlertView *, int buttonIndex)
{
    // Only the first button closes the screen. m_cMessageintCode holds "1" after the dispatched
    // alert and "2" after a cancellation result.
    if (buttonIndex != 0)
        return;
    const QString tag = m_cNoticeMessageTag;
    const QString code = m_cMessageintCode;
    handleBackItem();
    NotificationCenter::defaultCenter().postNotificationName(tag, code);
}

int CountdownViewController::numberOfSectionsInTableView(TableView *)
{
    return 2;
}

int CountdownViewController::tableView_numberOfRowsInSection(TableView *, int section)
{
    // Section 0 holds the time row and the position row; section 1 holds the single status row.
    return section == 0 ? 2 : 1;
}

double CountdownViewController::tableView_heightForFooterInSection(TableView *, int)
{
    return 1;
}

TableViewCell *CountdownViewController::tableView_cellForRowAtIndexPath(TableView *tableView,
                                                                        const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCellId);
    if (!cell) {
        cell = new TableViewCell(TableViewCellStyle::Value2, kCellId);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    }
    const QString word = serviceWord();
    if (indexPath.section() == 0 && indexPath.row() == 0) {
        cell->textLabel()->setText(QStringLiteral("%1时间").arg(word));
        // Shows the local time at the moment the cell is built, formatted yyyy-MM-dd HH:mm:ss.
        cell->detailTextLabel()->setText(Clock::now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    } else if (indexPath.section() == 0) {
        cell->textLabel()->setText(QStringLiteral("%1位置").arg(word));
        cell->detailTextLabel()->setText(DriverAPI::sharedInstance().dLocationStr());
    } else {
        cell->textLabel()->setText(QStringLiteral("订单状态"));
        // The status text is set once, in customAppear, to the sending message.
        cell->detailTextLabel()->setText(m_cOrderStatusStr);
        cell->detailTextLabel()->setTextColor(Qt::red);
        cell->detailTextLabel()->setFont(Font::boldSystemFontOfSize(18));
    }
    // The table never reloads and takes no touches: nothing would lay the new texts
    // out later.
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    return cell;
}
