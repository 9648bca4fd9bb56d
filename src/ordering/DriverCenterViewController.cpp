/*
 * Shows one driver's page: a card with photo, name, status, stars and counts, a hotline button, a
 * one-key booking button, and a list of customer evaluations below. The constructor only stores
 * the driver; viewDidLoad adds the back item and a notification observer, then customAppear builds
 * the card and starts the evaluation fetch. Booking goes from the confirm alert through
 * getOnePointReverseDriver to handleBookingReply, with m_booking set for the time the request is
 * out. A successful booking opens a countdown page, and when the "1" message comes back on
 * kDriverCenterBackNotification, messagedeal leaves this page and forwards it to the map page.
 */
#include "ordering/DriverCenterViewController.h"

#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "net/RunTimeShare.h"
#include "ordering/CountdownViewController.h"
#include "ordering/OrderingLog.h"
#include "ordering/OrderingLook.h"
#include "ordering/OrderingReplies.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/TapGestureRecognizer.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "ui/BackBarItem.h"
#include "ui/DriverAnnotationView.h"
#include "ui/RatingView.h"
#include "ui/Utils.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString kCellId = QStringLiteral("MapDriverInfoCell");
const QString kCloseTitle = QStringLiteral("关闭");
const QString kConfirmTitle = QStringLiteral("确定预约该司机?");
const QString kNoFixText = QStringLiteral("温馨提醒：正在获取您的位置，请稍后再试。");
const QString kLimitText = QStringLiteral("温馨提醒：您当日下单数已超过限额，请联系客服！");
const QString kFailedText = QStringLiteral("温馨提醒：一键预约失败!");
// The confirm alert has the close button and one other; only the other one, at this index, books.
constexpr int kConfirmButtonIndex = 1;

struct Look
{
    static constexpr double cardTextSize = 12;
    static constexpr QRectF buttonIconFrame{20, 5, 25, 25};
    static constexpr double buttonCornerRadius = 5;
    static constexpr QColor unavailableButtonColour{0xAA, 0xAA, 0xAA};
    static constexpr double cardHeight = 120; // the evaluations start below the card
    static constexpr double evaluationRowHeight = 50;
    static constexpr double evaluationTextSize = 12;
};

// Adds a transparent, fixed label to the parent; the label is returned so callers can adjust
// alignment or colour.
Label *cardLabel(View *parent, const QRectF &frame, const QString &text, const QFont &font)
{
    auto *label = new Label(frame);
    label->setFont(font);
    label->setText(text);
    label->setBackgroundColor(Qt::transparent);
    parent->addSubview(label);
    return label;
}

} // namespace

// Only the title is set here; views are built in viewDidLoad, once the root view exists.
DriverCenterViewController::DriverCenterViewController(const DriverInfo &driverInfo) : m_dDriverInfo(driverInfo)
{
    setTitle(QStringLiteral("司机信息"));
}

DriverCenterViewController::~DriverCenterViewController()
{
    // The observer is a lambda capturing this, so it has to be removed before the object goes
    // away.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void DriverCenterViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    setEdgesForExtendedLayout(RectEdge::None);

    BackBarItem::install(this, [this] { handleBackItem(); });

    // Registered before customAppear, so a message can be received as soon as the page is loaded.
    NotificationCenter::defaultCenter().addObserver(this, kDriverCenterBackNotification,
                                                    [this](const Notification &n) { messagedeal(n); });
    customAppear();
}

Button *DriverCenterViewController::makeButton(const QRectF &frame, const QString &title, const QString &icon)
{
    auto *button = new Button(ButtonType::System, frame);
    button->layer()->setCornerRadius(Look::buttonCornerRadius);
    button->setTitle_forState(title, ControlState::Normal);
    button->setTitleColor_forState(Qt::white, ControlState::Normal);
    // The title sits centred in the space right of the icon; our button insets the
    // title's own rectangle by title insets, so the space is given as content insets.
    button->setContentEdgeInsets(EdgeInsets{5, 50, 5, 20});
    // The icon spans x 20 to 45, inside the 50-point left inset, so it never overlaps the title.
    auto *iconView = new ImageView(Look::buttonIconFrame);
    iconView->setImage(Image::imageNamed(icon));
    button->addSubview(iconView);
    view()->addSubview(button);
    return button;
}

void DriverCenterViewController::customAppear()
{
    const DriverInfo &d = m_dDriverInfo;
    // The tap handler toggles the photo between this small round cut and the full-screen view.
    m_dDriverImgView = new ImageView(OrderingLook::driverPhotoFrame);
    m_dDriverImgView->setImage(Image(Utils::circleImage_withParam(d.dDriverPic(), OrderingLook::driverPhotoBorder)));
    m_dDriverImgView->setUserInteractionEnabled(true);
    m_dTapGesture = new TapGestureRecognizer([this]() { handleScanBigPic(); });
    m_dDriverImgView->addGestureRecognizer(m_dTapGesture);
    view()->addSubview(m_dDriverImgView);

    cardLabel(view(), OrderingLook::driverNameFrame, Utils::getDiverName(d.dDriverName()),
              Font::boldSystemFontOfSize(OrderingLook::driverNameSize))
        ->setTextAlignment(TextAlignment::Left);
    const QFont detailFont = Font::boldSystemFontOfSize(Look::cardTextSize);
    const bool free = DriverAnnotationView::isFree(d.dDriverStatus());
    m_statusLabel = cardLabel(view(), OrderingLook::driverStatusFrame,
                              DriverAnnotationView::statusWord(d.dDriverStatus()), detailFont);
    m_statusLabel->setTextAlignment(TextAlignment::Center);
    m_statusLabel->setTextColor(OrderingLook::driverStatusColour(free));

    auto *stars = new RatingView(QRectF(200, 5, 90, 20));
    OrderingLook::setUpShownStars(stars);
    stars->displayRating(Json::toInt32(double(d.dDriverLevel())));
    view()->addSubview(stars);

    cardLabel(view(), QRectF(70, 25, 120, 20), QStringLiteral("距离:%1").arg(d.dDriverDistance()), detailFont);
    cardLabel(view(), QRectF(70, 45, 80, 20), QStringLiteral("%1:%2次").arg(serviceWord()).arg(d.dDriverCount()),
              detailFont);
    cardLabel(view(), QRectF(180, 45, 120, 20), QStringLiteral("驾龄:%1").arg(d.dDriverExperience()), detailFont);

    m_callBtn = makeButton(QRectF(5, 75, 150, 35), QStringLiteral("呼叫客服"), QStringLiteral("driver_phone.png"));
    m_callBtn->setBackgroundColor(FlatUI::customOnKeyPointBackgroundColor());
    m_callBtn->addAction(ControlEvent::TouchUpInside, [this]() { handleCallBtn(); });

    m_oneKeyBtn = makeButton(QRectF(165, 75, 150, 35), QStringLiteral("一键预约"), QStringLiteral("driver_onekey.png"));
    // Booking is allowed only when the status label shows exactly this word; in every other case
    // the button is greyed and takes no touches, so handleSelectedBtn is never reached from it.
    if (m_statusLabel->text() == QStringLiteral("空闲")) {
        m_oneKeyBtn->setBackgroundColor(FlatUI::customOnKeyPointBackgroundColor());
        m_oneKeyBtn->addAction(ControlEvent::TouchUpInside, [this]() { handleSelectedBtn(); });
    } else {
        m_oneKeyBtn->setBackgroundColor(Look::unavailableButtonColour);
        m_oneKeyBtn->setUserInteractionEnabled(false);
    }

    // The evaluation list fills the screen height under the card, e.g. 568 - 64 - 120 = 384 on a
    // 568-point screen.
    const double below = Screen::mainScreen().bounds().height() - 64 - Look::cardHeight;
    m_dTableView = new TableView(QRectF(0, Look::cardHeight, 320, below), TableViewStyle::Plain);
    m_dTableView->setBackgroundColor(Qt::transparent);
    m_dTableView->setDataSource(this);
    m_dTableView->setDelegate(this);
    view()->addSubview(m_dTableView);

    // Runs last, because the reply reloads m_dTableView, which must already exist.
    getUserEvaluateContent();
}

void DriverCenterViewController::handleScanBigPic()
{
    NavigationController *nav = navigationController();
    // m_dSmallOrBig true means the photo is small now and this tap enlarges it; it is flipped at
    // the end of each tap.
    if (m_dSmallOrBig) {
        if (nav)
            nav->setNavigationBarHidden(true);
        // The whole photo at its own proportions on black, not the small round cut
        // stretched over the screen.
        m_dDriverImgView->setImage(Image(m_dDriverInfo.dDriverPic()));
        m_dDriverImgView->setContentMode(ContentMode::ScaleAspectFit);
        m_dDriverImgView->setBackgroundColor(Qt::black);
        // Full height from y 0 with the bar hidden, and brought to the front so it covers the card
        // and the list.
        m_dDriverImgView->setFrame(QRectF(0, 0, 320, Screen::mainScreen().bounds().height()));
        view()->bringSubviewToFront(m_dDriverImgView);
    } else {
        if (nav)
            nav->setNavigationBarHidden(false);
        // Restores the exact small state: round cut, fill mode, transparent background and the
        // card's frame.
        m_dDriverImgView->setImage(
            Image(Utils::circleImage_withParam(m_dDriverInfo.dDriverPic(), OrderingLook::driverPhotoBorder)));
        m_dDriverImgView->setContentMode(ContentMode::ScaleToFill);
        m_dDriverImgView->setBackgroundColor(Qt::transparent);
        m_dDriverImgView->setFrame(OrderingLook::driverPhotoFrame);
    }
    m_dSmallOrBig = !m_dSmallOrBig;
}

void DriverCenterViewController::handleCallBtn()
{
    auto *sheet = new ActionSheet(QStringLiteral("拨打电话"), this, kCloseTitle,
                                  QStringLiteral("客服电话:%1").arg(HotlineNumber));
    sheet->showInView(view());
}

void DriverCenterViewController::actionSheet_clickedButtonAtIndex(ActionSheet *, int buttonIndex)
{
    SystemLog::log(lcOrdering(), QStringLiteral("Button index = %1").arg(buttonIndex));
    // Only index 0 dials; every other index is ignored.
    if (buttonIndex == 0)
        enterSystemCallEventWithTel(HotlineNumber);
}

void DriverCenterViewController::enterSystemCallEventWithTel(const QString &tel)
{
    QString number = tel;
    number.remove(QLatin1Char('-'));
    UrlOpener::openURL(QStringLiteral("tel://%1").arg(number));
}

void DriverCenterViewController::handleSelectedBtn()
{
    // A request already out blocks a second confirm alert.
    if (m_booking)
        return;
    // A guest sees the login gate in place of the alert; customLoginInSuccessDelegate later
    // removes it and resets the title.
    if (!RunTimeShare::sharedInstance().isLoginIn()) {
        navigationItem()->setTitle(QStringLiteral("未登录"));
        addLoginView();
        return;
    }
    auto *alert = new AlertView(kConfirmTitle, QString(), this, kCloseTitle, {QStringLiteral("确定")});
    alert->setTag(ConfirmAlertTag);
    alert->show();
}

void DriverCenterViewController::addLoginView()
{
    m_loginGate.show(view(), this);
}

void DriverCenterViewController::deleteLoginView()
{
    m_loginGate.remove();
}

void DriverCenterViewController::customLoginInSuccessDelegate()
{
    navigationItem()->setTitle(QStringLiteral("司机中心"));
    deleteLoginView();
}

void DriverCenterViewController::alertView_clickedButtonAtIndex(AlertView *alert, int buttonIndex)
{
    // Both the index and the tag are checked, so other alerts that name this object as their
    // delegate never start a booking.
    if (buttonIndex == kConfirmButtonIndex && alert->tag() == ConfirmAlertTag)
        getOnePointReverseDriver();
}

void DriverCenterViewController::getOnePointReverseDriver()
{
    // Checked again here because the alert could be confirmed while a request from an earlier
    // confirm is still out.
    if (m_booking)
        return;
    DriverAPI &api = DriverAPI::sharedInstance();
    const Location here = api.dLocation();
    // Before the first fix the position reads 0/0: a driver would be sent to the sea.
    if (!here.hasValue()) {
        SystemLog::log(lcOrdering(), QStringLiteral("一键预约: 尚无定位"));
        (new AlertView(kNoFixText, QString(), this, kCloseTitle))->show();
        return;
    }
    const QString url =
        HtmlObject::newGenerateOneKeyPointDriverWithVer_tel_clientid_startAddr_lat_lon_acc_driverBh_protocol(
            ClientVersion, api.dClientTel(), api.dClientID(), api.dLocationStr(), float(here.latitude()),
            float(here.longitude()), 1, m_dDriverInfo.dDriverBh(), api.dProcotol());
    // Set only after every early return, and cleared first in handleBookingReply, so each reply
    // re-enables booking whatever its outcome.
    m_booking = true;
    api.fetchDictionary(this, url, [this](const std::optional<QJsonDocument> &reply) { handleBookingReply(reply); });
}

QString DriverCenterViewController::joinedOrderIDs(const QJsonObject &reply)
{
    return OrderingReplies::joinedOrderIDs(reply);
}

void DriverCenterViewController::handleBookingReply(const std::optional<QJsonDocument> &reply)
{
    // Cleared before the reply is read, so a failed or empty reply does not leave booking blocked.
    m_booking = false;
    SystemLog::log(lcOrdering(), QStringLiteral("dic = %1").arg(Json::describe(reply)));
    const OrderingReplies::Booking booking = OrderingReplies::booking(reply);
    // Every outcome returns from its own case; the reply's parsing lives in
    // OrderingReplies.booking.
    switch (booking.outcome) {
    case OrderingReplies::Booking::Outcome::Booked:
        SystemLog::log(lcOrdering(), QStringLiteral("一键预约成功"));
        showCountdown(booking.orderIDs);
        return;
    case OrderingReplies::Booking::Outcome::OverLimit:
        SystemLog::log(lcOrdering(), QStringLiteral("一键预约失败,当日下单数已超过限额"));
        (new AlertView(kLimitText, QString(), this, kCloseTitle))->show();
        return;
    case OrderingReplies::Booking::Outcome::Failed:
        SystemLog::log(lcOrdering(), QStringLiteral("一键预约失败"));
        (new AlertView(kFailedText, QString(), this, kCloseTitle))->show();
        return;
    }
}

void DriverCenterViewController::showCountdown(const QString &orderIDs)
{
    // Presenting from a page that has left the screen would put the countdown over
    // whatever the customer is looking at now.
    if (!isAppeared() || presentedViewController()) {
        SystemLog::log(lcOrdering(), QStringLiteral("一键预约成功, 页面已不在屏幕上: %1").arg(orderIDs));
        return;
    }
    // The countdown is given kDriverCenterBackNotification, the name messagedeal listens on, so
    // its message comes back to this page.
    auto *countdown = new CountdownViewController(orderIDs, kDriverCenterBackNotification);
    presentViewController_animated_completion(new NavigationController(countdown), true);
}

void DriverCenterViewController::getUserEvaluateContent()
{
    // Only the first page of evaluations is asked for; no later pages are fetched.
    const QString url = HtmlObject::newGenerateDriverEvaluateContentWithVer_driverBh_page_protocol(
        ClientVersion, m_dDriverInfo.dDriverBh(), 1, DriverAPI::sharedInstance().dProcotol());
    DriverAPI::sharedInstance().fetchArray(this, url, [this](const std::optional<QJsonDocument> &reply) {
        // Other customers' numbers are logged as the page shows them.
        SystemLog::log(lcOrdering(),
                       QStringLiteral("评价内容 = %1").arg(Json::describe(OrderingReplies::evaluationsForLog(reply))));
        handleEvaluations(reply);
    });
}

void DriverCenterViewController::handleEvaluations(const std::optional<QJsonDocument> &reply)
{
    // Replaces the whole list, then reloads, so the row count and the rows always come from the
    // same list.
    m_dEvaluateArr = OrderingReplies::evaluations(reply);
    m_dTableView->reloadData();
}

QString DriverCenterViewController::generateClientMobilePhone(const QString &tel)
{
    return OrderingReplies::maskedClientPhone(tel);
}

void DriverCenterViewController::messagedeal(const Notification &notification)
{
    // A missing object gives an empty string here; the log shows "(null)" for it instead.
    const QString code = notification.object.toString();
    SystemLog::log(lcOrdering(),
                   QStringLiteral("***DriverCenterViewController get DriverCenterViewController message:%1")
                       .arg(notification.object.isValid() ? code : QStringLiteral("(null)")));
    // Only a string object equal to "1" is acted on; any other type or value is logged and
    // dropped.
    if (notification.object.typeId() != QMetaType::QString || code != QLatin1String("1"))
        return;
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden_animated(true, false);
    // If the login gate is showing, this only removes it and the page stays; otherwise the page is
    // popped.
    handleBackItem();
    // The same "1" is passed on, so the map page gets the code this page received.
    NotificationCenter::defaultCenter().postNotificationName(kMapPageGoOrderPageNotification, code);
}

void DriverCenterViewController::handleBackItem()
{
    // Back first closes the login gate when it is shown, and only a second back leaves the page.
    if (m_loginGate.isShown()) {
        deleteLoginView();
        return;
    }
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

int DriverCenterViewController::tableView_numberOfRowsInSection(TableView *, int)
{
    // Zero rows until the evaluation reply arrives.
    return int(m_dEvaluateArr.size());
}

QString DriverCenterViewController::tableView_titleForHeaderInSection(TableView *, int)
{
    return QStringLiteral("客户评价");
}

double DriverCenterViewController::tableView_heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return Look::evaluationRowHeight;
}

TableViewCell *DriverCenterViewController::tableView_cellForRowAtIndexPath(TableView *tableView,
                                                                           const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCellId);
    if (!cell) {
        cell = new TableViewCell(TableViewCellStyle::Default, kCellId);
        // Rows only show evaluations, so tapping them does nothing visible.
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        // Set up once; a second set-up would add another five stars.
        auto *stars = new RatingView(QRectF());
        stars->setTag(StarsTag);
        OrderingLook::setUpShownStars(stars);
        cell->addSubview(stars);
        for (int tag : {TelTag, DateTag, ContentTag}) {
            auto *label = new Label(QRectF());
            label->setTag(tag);
            label->setFont(Font::systemFontOfSize(Look::evaluationTextSize));
            label->setBackgroundColor(Qt::transparent);
            cell->addSubview(label);
        }
    }
    // Frames and texts below are set on each call, so a reused cell shows only this row's
    // evaluation.
    const QJsonObject e = m_dEvaluateArr.at(indexPath.row());

    auto *stars = static_cast<RatingView *>(cell->viewWithTag(StarsTag));
    stars->setFrame(OrderingLook::smallStarsAt(stars, 10, 5));
    // The score is read as a double and cut to an int for the stars.
    stars->displayRating(Json::toInt32(Json::doubleValue(e, QStringLiteral("commentNum"))));

    auto *tel = static_cast<Label *>(cell->viewWithTag(TelTag));
    tel->setFrame(QRectF(120, 5, 100, 15));
    // The customer's number is shown masked through OrderingReplies, never as it came in.
    tel->setText(generateClientMobilePhone(Json::text(e, QStringLiteral("clientTel"))));

    auto *date = static_cast<Label *>(cell->viewWithTag(DateTag));
    date->setFrame(QRectF(220, 5, 100, 15));
    date->setText(Json::text(e, QStringLiteral("commentDate")));

    auto *content = static_cast<Label *>(cell->viewWithTag(ContentTag));
    content->setFrame(QRectF(10, 20, 300, 30));
    content->setNumberOfLines(2);
    content->setText(Json::text(e, QStringLiteral("commentContent")));
    return cell;
}
