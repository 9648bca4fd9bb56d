#include "ordering/DriverCenterViewController.h"

#include "ordering/OrderingLog.h"
#include "ui/BackBarItem.h"
#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "net/RunTimeShare.h"
#include "ordering/CountdownViewController.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/DriverAnnotationView.h"
#include "ui/LoginView.h"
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
const QRectF kSmallPhotoFrame(5, 5, 60, 60);
constexpr int kConfirmButtonIndex = 1;

void setUpStars(RatingView *stars)
{
    stars->setUserInteractionEnabled(false);
    stars->setImagesDeselected_partlySelected_fullSelected_andDelegate(
        QStringLiteral("s_star_k.png"), QStringLiteral("s_star_h.png"), QStringLiteral("s_star.png"), nullptr);
}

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

DriverCenterViewController::DriverCenterViewController(const DriverInfo &driverInfo) : m_dDriverInfo(driverInfo)
{
    setTitle(QStringLiteral("司机信息"));
}

DriverCenterViewController::~DriverCenterViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void DriverCenterViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    setEdgesForExtendedLayout(RectEdge::None);

    BackBarItem::install(this, [this] { handleBackItem(); });

    NotificationCenter::defaultCenter().addObserver(this, kDriverCenterBackNotification,
                                                    [this](const Notification &n) { messagedeal(n); });
    customAppear();
}

Button *DriverCenterViewController::makeButton(const QRectF &frame, const QString &title, const QString &icon)
{
    auto *button = new Button(ButtonType::System, frame);
    button->layer()->setCornerRadius(5);
    button->setTitle_forState(title, ControlState::Normal);
    button->setTitleColor_forState(Qt::white, ControlState::Normal);
    // The title sits centred in the space right of the icon; our button insets the
    // title's own rectangle by title insets, so the space is given as content insets.
    button->setContentEdgeInsets(EdgeInsets{5, 50, 5, 20});
    auto *iconView = new ImageView(QRectF(20, 5, 25, 25));
    iconView->setImage(Image::imageNamed(icon));
    button->addSubview(iconView);
    view()->addSubview(button);
    return button;
}

void DriverCenterViewController::customAppear()
{
    const DriverInfo &d = m_dDriverInfo;
    m_dDriverImgView = new ImageView(kSmallPhotoFrame);
    m_dDriverImgView->setImage(Image(Utils::circleImage_withParam(d.dDriverPic(), 3)));
    m_dDriverImgView->setUserInteractionEnabled(true);
    m_dTapGesture = new TapGestureRecognizer([this]() { handleScanBigPic(); });
    m_dDriverImgView->addGestureRecognizer(m_dTapGesture);
    view()->addSubview(m_dDriverImgView);

    cardLabel(view(), QRectF(70, 5, 80, 20), Utils::getDiverName(d.dDriverName()), Font::boldSystemFontOfSize(16))
        ->setTextAlignment(TextAlignment::Left);
    const bool free = DriverAnnotationView::isFree(d.dDriverStatus());
    m_statusLabel = cardLabel(view(), QRectF(140, 5, 50, 20), DriverAnnotationView::statusWord(d.dDriverStatus()),
                              Font::boldSystemFontOfSize(12));
    m_statusLabel->setTextAlignment(TextAlignment::Center);
    m_statusLabel->setTextColor(free ? QColor(Qt::green) : QColor(Qt::red));

    auto *stars = new RatingView(QRectF(200, 5, 90, 20));
    setUpStars(stars);
    stars->displayRating(Json::toInt32(double(d.dDriverLevel())));
    view()->addSubview(stars);

    cardLabel(view(), QRectF(70, 25, 120, 20), QStringLiteral("距离:%1").arg(d.dDriverDistance()),
              Font::boldSystemFontOfSize(12));
    cardLabel(view(), QRectF(70, 45, 80, 20), QStringLiteral("%1:%2次").arg(serviceWord()).arg(d.dDriverCount()),
              Font::boldSystemFontOfSize(12));
    cardLabel(view(), QRectF(180, 45, 120, 20), QStringLiteral("驾龄:%1").arg(d.dDriverExperience()),
              Font::boldSystemFontOfSize(12));

    m_callBtn = makeButton(QRectF(5, 75, 150, 35), QStringLiteral("呼叫客服"), QStringLiteral("driver_phone.png"));
    m_callBtn->setBackgroundColor(FlatUI::customOnKeyPointBackgroundColor());
    m_callBtn->addAction(ControlEvent::TouchUpInside, [this]() { handleCallBtn(); });

    m_oneKeyBtn = makeButton(QRectF(165, 75, 150, 35), QStringLiteral("一键预约"), QStringLiteral("driver_onekey.png"));
    if (m_statusLabel->text() == QStringLiteral("空闲")) {
        m_oneKeyBtn->setBackgroundColor(FlatUI::customOnKeyPointBackgroundColor());
        m_oneKeyBtn->addAction(ControlEvent::TouchUpInside, [this]() { handleSelectedBtn(); });
    } else {
        m_oneKeyBtn->setBackgroundColor(QColor(0xAA, 0xAA, 0xAA));
        m_oneKeyBtn->setUserInteractionEnabled(false);
    }

    m_dTableView = new TableView(QRectF(0, 120, 320, Screen::mainScreen().bounds().height() - 184), TableViewStyle::Plain);
    m_dTableView->setBackgroundColor(Qt::transparent);
    m_dTableView->setDataSource(this);
    m_dTableView->setDelegate(this);
    view()->addSubview(m_dTableView);

    getUserEvaluateContent();
}

void DriverCenterViewController::handleScanBigPic()
{
    NavigationController *nav = navigationController();
    if (m_dSmallOrBig) {
        if (nav)
            nav->setNavigationBarHidden(true);
        // The whole photo at its own proportions on black, not the small round cut
        // stretched over the screen.
        m_dDriverImgView->setImage(Image(m_dDriverInfo.dDriverPic()));
        m_dDriverImgView->setContentMode(ContentMode::ScaleAspectFit);
        m_dDriverImgView->setBackgroundColor(Qt::black);
        m_dDriverImgView->setFrame(QRectF(0, 0, 320, Screen::mainScreen().bounds().height()));
        view()->bringSubviewToFront(m_dDriverImgView);
    } else {
        if (nav)
            nav->setNavigationBarHidden(false);
        m_dDriverImgView->setImage(Image(Utils::circleImage_withParam(m_dDriverInfo.dDriverPic(), 3)));
        m_dDriverImgView->setContentMode(ContentMode::ScaleToFill);
        m_dDriverImgView->setBackgroundColor(Qt::transparent);
        m_dDriverImgView->setFrame(kSmallPhotoFrame);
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
    if (m_booking)
        return;
    if (!RunTimeShare::sharedInstance().isLoginIn()) {
        navigationItem()->setTitle(QStringLiteral("未登录"));
        addLoginView();
        return;
    }
    auto *alert = new AlertView(kConfirmTitle, QString(), this, kCloseTitle, {QStringLiteral("确定")});
    alert->show();
}

void DriverCenterViewController::addLoginView()
{
    if (m_dLoginView)
        return;
    m_dLoginView = new LoginView(view()->bounds());
    m_dLoginView->setLDelegate(this);
    view()->addSubview(m_dLoginView);
}

void DriverCenterViewController::deleteLoginView()
{
    if (m_dLoginView && m_dLoginView->superview()) {
        LoginView *panel = m_dLoginView;
        panel->removeFromSuperview();
        panel->deleteLater();
    }
    m_dLoginView = nullptr;
}

void DriverCenterViewController::customLoginInSuccessDelegate()
{
    navigationItem()->setTitle(QStringLiteral("司机中心"));
    deleteLoginView();
}

void DriverCenterViewController::alertView_clickedButtonAtIndex(AlertView *alert, int buttonIndex)
{
    if (buttonIndex == kConfirmButtonIndex && alert->title() == kConfirmTitle)
        getOnePointReverseDriver();
}

void DriverCenterViewController::getOnePointReverseDriver()
{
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
    const QString url = HtmlObject::newGenerateOneKeyPointDriverWithVer_tel_clientid_startAddr_lat_lon_acc_driverBh_protocol(
        ClientVersion, api.dClientTel(), api.dClientID(), api.dLocationStr(), float(here.latitude()),
        float(here.longitude()), 1, m_dDriverInfo.dDriverBh(), api.dProcotol());
    m_booking = true;
    QPointer<DriverCenterViewController> self(this);
    api.fetchDataWithDictionary_withHtml(
        [self](const std::optional<QJsonDocument> &reply) {
            MainQueue::async([self, reply] {
                if (self)
                    self->handleBookingReply(reply);
            });
        },
        url);
}

QString DriverCenterViewController::joinedOrderIDs(const QJsonObject &reply)
{
    const QJsonValue v = reply.value(QStringLiteral("orderID"));
    if (!v.isArray())
        return Json::identifier(v);
    QStringList ids;
    for (const QJsonValue &entry : v.toArray()) {
        const QString id = Json::identifier(entry);
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids.join(QLatin1Char(','));
}

void DriverCenterViewController::handleBookingReply(const std::optional<QJsonDocument> &reply)
{
    m_booking = false;
    SystemLog::log(lcOrdering(), QStringLiteral("dic = %1").arg(Json::describe(reply)));
    const QJsonObject o = reply && reply->isObject() ? reply->object() : QJsonObject();
    const qint64 result = Json::integerValue(o, QStringLiteral("result"));
    const QString ids = result == 1 ? joinedOrderIDs(o) : QString();
    if (result == 1 && !ids.isEmpty()) {
        SystemLog::log(lcOrdering(), QStringLiteral("一键预约成功"));
        // Presenting from a page that has left the screen would put the countdown over
        // whatever the customer is looking at now.
        if (!isAppeared() || presentedViewController()) {
            SystemLog::log(lcOrdering(), QStringLiteral("一键预约成功, 页面已不在屏幕上: %1").arg(ids));
            return;
        }
        auto *countdown = new CountdownViewController(ids, kDriverCenterBackNotification);
        auto *nav = new NavigationController(countdown);
        presentViewController_animated_completion(nav, true);
        return;
    }
    if (result == 2) {
        SystemLog::log(lcOrdering(), QStringLiteral("一键预约失败,当日下单数已超过限额"));
        (new AlertView(kLimitText, QString(), this, kCloseTitle))->show();
        return;
    }
    SystemLog::log(lcOrdering(), QStringLiteral("一键预约失败"));
    (new AlertView(kFailedText, QString(), this, kCloseTitle))->show();
}

void DriverCenterViewController::getUserEvaluateContent()
{
    const QString url = HtmlObject::newGenerateDriverEvaluateContentWithVer_driverBh_page_protocol(
        ClientVersion, m_dDriverInfo.dDriverBh(), 1, DriverAPI::sharedInstance().dProcotol());
    QPointer<DriverCenterViewController> self(this);
    DriverAPI::sharedInstance().fetchDataWithArray_withHtml(
        [self](const std::optional<QJsonDocument> &reply) {
            // Other customers' numbers are logged as the page shows them.
            QJsonDocument logged;
            if (reply && reply->isArray()) {
                QJsonArray masked;
                for (const QJsonValue &v : reply->array()) {
                    QJsonObject e = v.toObject();
                    if (e.contains(QStringLiteral("clientTel")))
                        e.insert(QStringLiteral("clientTel"),
                                 generateClientMobilePhone(Json::text(e, QStringLiteral("clientTel"))));
                    masked.append(v.isObject() ? QJsonValue(e) : v);
                }
                logged = QJsonDocument(masked);
            } else if (reply) {
                logged = *reply;
            }
            SystemLog::log(lcOrdering(), QStringLiteral("评价内容 = %1").arg(reply ? Json::compact(logged) : QStringLiteral("(null)")));
            MainQueue::async([self, reply] {
                if (self)
                    self->handleEvaluations(reply);
            });
        },
        url);
}

void DriverCenterViewController::handleEvaluations(const std::optional<QJsonDocument> &reply)
{
    m_dEvaluateArr = Json::objects(reply);
    m_dTableView->reloadData();
}

QString DriverCenterViewController::generateClientMobilePhone(const QString &tel)
{
    if (tel.isNull())
        return QStringLiteral("*****");
    if (tel.size() >= 9)
        return QStringLiteral("%1*****%2").arg(tel.left(3), tel.mid(9));
    return tel.left(3) + QStringLiteral("*****");
}

void DriverCenterViewController::messagedeal(const Notification &notification)
{
    const QString code = notification.object.toString();
    SystemLog::log(lcOrdering(), QStringLiteral("***DriverCenterViewController get DriverCenterViewController message:%1")
                       .arg(notification.object.isValid() ? code : QStringLiteral("(null)")));
    if (notification.object.typeId() != QMetaType::QString || code != QLatin1String("1"))
        return;
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden_animated(true, false);
    handleBackItem();
    NotificationCenter::defaultCenter().postNotificationName(kMapPageGoOrderPageNotification, code);
}

void DriverCenterViewController::handleBackItem()
{
    if (m_dLoginView) {
        deleteLoginView();
        return;
    }
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

int DriverCenterViewController::tableView_numberOfRowsInSection(TableView *, int)
{
    return int(m_dEvaluateArr.size());
}

QString DriverCenterViewController::tableView_titleForHeaderInSection(TableView *, int)
{
    return QStringLiteral("客户评价");
}

double DriverCenterViewController::tableView_heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return 50;
}

TableViewCell *DriverCenterViewController::tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCellId);
    if (!cell) {
        cell = new TableViewCell(TableViewCellStyle::Default, kCellId);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        // Set up once; a second set-up would add another five stars.
        auto *stars = new RatingView(QRectF());
        stars->setTag(StarsTag);
        setUpStars(stars);
        cell->addSubview(stars);
        for (int tag : {TelTag, DateTag, ContentTag}) {
            auto *label = new Label(QRectF());
            label->setTag(tag);
            label->setFont(Font::systemFontOfSize(12));
            label->setBackgroundColor(Qt::transparent);
            cell->addSubview(label);
        }
    }
    const QJsonObject e = m_dEvaluateArr.at(indexPath.row());

    auto *stars = static_cast<RatingView *>(cell->viewWithTag(StarsTag));
    stars->setFrame(QRectF(QPointF(10, 5), QSizeF(stars->cellWidth() * 6, stars->cellHeight() * 0.6)));
    stars->displayRating(Json::toInt32(Json::doubleValue(e, QStringLiteral("commentNum"))));

    auto *tel = static_cast<Label *>(cell->viewWithTag(TelTag));
    tel->setFrame(QRectF(120, 5, 100, 15));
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
