/*
 * Runs the order form of the order tab: four rows for the start address, contact phone, start time
 * and driver count, with a submit button. It shows only while signed in; otherwise a sign-in panel
 * stands in its place. The start address follows the map's location notifications until the
 * customer chooses one through the address search or an address notification, and coordinates
 * travel with it. Submitting asks for confirmation, sends one request at a time and reads the
 * reply through OrderingReplies::submission. A taken order returns the contact to the session
 * phone and lets the map's place follow again.
 */
#include "ordering/SubmitOrderViewController.h"

#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "net/RunTimeShare.h"
#include "ordering/AddressViewController.h"
#include "ordering/OrderingLog.h"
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
#include "platform/ui/core/View.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/TabBarItem.h"
#include "ui/ScreenPush.h"

namespace {

// One cell identifier for all four rows; every cell carries every part, and the tags below find
// them again in a reused cell.
const QString kCellId = QStringLiteral("SubmitOrderCell");
constexpr int kAddressTag = 501;
constexpr int kContactFieldTag = 502;
constexpr int kTimeTag = 503;
constexpr int kCountTag = 504;
constexpr int kIconTag = 505;
constexpr int kAddressBookTag = 506;

// Every sheet answers through one delegate method, so _sTimeOrCounter keeps which one is open.
enum Sheet { TimeSheet = 1, DriverCountSheet = 2, CallSheet = 3 };
// Kept in _sAlertTag: the confirmation, a sent or over-limit reply, or a failed reply.
enum Alert { ConfirmAlert = 1, SentAlert = 2, FailedAlert = 3 };

// The orders tab, opened after the server takes an order.
constexpr int kOrdersTab = 2;

struct Look
{
    static constexpr double valueSize = 15; // the values, the contact field and "通讯录"
    static constexpr QRectF iconFrame{10, 15, 16, 16};
    static constexpr QRectF valueFrame{95, 2, 200, 40};
    static constexpr QRectF contactFieldFrame{110, 5, 140, 35};
    static constexpr QRectF addressBookFrame{260, 5, 50, 35};
    // Across the table, 100 points above the bottom of the view.
    static QRectF submitButtonFrame(double viewHeight) { return QRectF(10, viewHeight - 100, 300, 40); }
};

Label *makeValueLabel(int tag)
{
    // Starts with a zero frame and stays unseen until showRow gives it one for its row.
    auto *label = new Label(QRectF());
    label->setTag(tag);
    label->setFont(Font::boldSystemFontOfSize(Look::valueSize));
    label->setTextAlignment(TextAlignment::Center);
    return label;
}

// The box around China: coordinates outside it cannot be a start address we serve.
bool insideServiceArea(double latitude, double longitude)
{
    return longitude >= 73.33 && longitude <= 135.05 && latitude >= 3.51 && latitude <= 53.33;
}

float leadingFloat(const QString &text)
{
    // The float goes into lat or lon, the coordinates sent with the order.
    return static_cast<float>(Json::doubleValue(QJsonValue(text)));
}

} // namespace

SubmitOrderViewController::SubmitOrderViewController(QObject *parent) : ViewController(parent)
{
    setTitle(QStringLiteral("下单"));
    setTabBarItem(new TabBarItem(QStringLiteral("下单"), Image::imageNamed(QStringLiteral("tab_makeorder.png")), 2));
    isresetContaxtTel = false;
    // _sContaxtTelUserTel remembers which session phone the contact came from, so a change of
    // sign-in is noticed later.
    _sContaxtTel = DriverAPI::sharedInstance().dClientTel();
    _sContaxtTelUserTel = _sContaxtTel;
    NotificationCenter::defaultCenter().addObserver(this, kUpdateUserLocationNotification,
                                                    [this](const Notification &n) { locationSuccessNotify(n); });
}

SubmitOrderViewController::~SubmitOrderViewController()
{
    // The recognizer may still be on the table if editing never ended; it is detached before it is
    // deleted.
    if (_sTableView && _sTapGesture)
        _sTableView->removeGestureRecognizer(_sTapGesture);
    delete _sTapGesture.data();
    NotificationCenter::defaultCenter().removeObserver(this);
}

void SubmitOrderViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setEdgesForExtendedLayout(RectEdge::None);
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    const Location here = DriverAPI::sharedInstance().dLocation();
    // Starting coordinates come from the session until a location or chosen address replaces them.
    lat = static_cast<float>(here.latitude());
    lon = static_cast<float>(here.longitude());
    customAppear();
    // Chosen addresses from elsewhere arrive only once the view exists; location updates are
    // observed from construction on.
    NotificationCenter::defaultCenter().addObserver(this, kAddressToOrderNotification,
                                                    [this](const Notification &n) { messagedeal(n); });
}

void SubmitOrderViewController::customAppear()
{
    auto *call = new Button(ButtonType::Custom, QRectF(0, 0, 30, 30));
    call->setBackgroundImage_forState(Image::imageNamed(QStringLiteral("map_user.png")), ControlState::Normal);
    call->addAction(ControlEvent::TouchUpInside, [this]() { handleCallBtnPress(); });
    navigationItem()->setRightBarButtonItem(new BarButtonItem(call));

    // "现在" and "1人" are the same titles the sheets offer, so customSubmitOrder reads them like a
    // choice.
    _sBeginAddr = DriverAPI::sharedInstance().dLocationStr();
    _sBeginTime = QStringLiteral("现在");
    _sDriverCount = QStringLiteral("1人");
}

void SubmitOrderViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Signed out: the panel replaces the form, and the table is torn down with the contact field's
    // text.
    if (!RunTimeShare::sharedInstance().isLoginIn()) {
        setTitle(QStringLiteral("未登录"));
        addLoginView();
        deleteTableViewAndLoginButton();
        return;
    }
    setTitle(QStringLiteral("下单"));
    delteLoginView();
    addTableViewAndLoginButton();
    // The contact returns to the session phone after a taken order or when a different customer
    // signed in; a number typed for the current session stays.
    if (isresetContaxtTel || DriverAPI::sharedInstance().dClientTel() != _sContaxtTelUserTel) {
        resetContactToSessionPhone();
        if (_sContactField)
            _sContactField->setText(_sContaxtTel);
    }
}

void SubmitOrderViewController::resetContactToSessionPhone()
{
    _sContaxtTel = DriverAPI::sharedInstance().dClientTel();
    _sContaxtTelUserTel = _sContaxtTel;
    // Clearing the flag makes the reset happen once per taken order.
    isresetContaxtTel = false;
}

// ---- Panel or form

void SubmitOrderViewController::addLoginView()
{
    // The form registers as the panel's sign-in delegate, so customLoginInSuccessDelegate is
    // called when the customer signs in there.
    m_loginGate.show(view(), this);
}

void SubmitOrderViewController::delteLoginView()
{
    m_loginGate.remove();
}

void SubmitOrderViewController::addTableViewAndLoginButton()
{
    // Runs on every appearance while signed in; an existing form is kept as it is.
    if (_sTableView)
        return;
    _sTableView = new TableView(view()->bounds(), TableViewStyle::Grouped);
    _sTableView->setDelegate(this);
    _sTableView->setDataSource(this);
    _sTableView->setBackgroundColor(Qt::transparent);
    view()->addSubview(_sTableView);

    m_submitButton = new Button(ButtonType::System, Look::submitButtonFrame(view()->bounds().height()));
    m_submitButton->setTitle_forState(QStringLiteral("提交订单"), ControlState::Normal);
    m_submitButton->setTitleColor_forState(Qt::white, ControlState::Normal);
    m_submitButton->setBackgroundColor(FlatUI::customOrangeColor());
    m_submitButton->addAction(ControlEvent::TouchUpInside, [this]() { handleSubmitOrderBtn(); });
    // The button is a subview of the table, so it scrolls with the rows.
    _sTableView->addSubview(m_submitButton);

    // One recognizer for the form's life: it is attached only while the contact field is edited.
    if (!_sTapGesture) {
        _sTapGesture = new TapGestureRecognizer([this]() { handleTapGesture(); });
        _sTapGesture->setParent(this);
    }
}

void SubmitOrderViewController::deleteTableViewAndLoginButton()
{
    if (!_sTableView)
        return;
    // The recognizer leaves the table and is reparented to this before the table is deleted, so it
    // outlives the table.
    if (_sTapGesture && _sTapGesture->view() == _sTableView) {
        _sTableView->removeGestureRecognizer(_sTapGesture);
        _sTapGesture->setParent(this);
    }
    _sTableView->removeFromSuperview();
    _sTableView->deleteLater();
    _sTableView = nullptr;
}

void SubmitOrderViewController::customLoginInSuccessDelegate()
{
    delteLoginView();
    setTitle(QStringLiteral("下单"));
    addTableViewAndLoginButton();
}

// ---- The four rows

int SubmitOrderViewController::tableView_numberOfRowsInSection(TableView *, int)
{
    // Fixed rows: 0 address, 1 contact, 2 time, 3 driver count.
    return 4;
}

TableViewCell *SubmitOrderViewController::makeCell()
{
    // Value2 keeps the row's own title in the text label; the values sit in the added subviews.
    auto *cell = new TableViewCell(TableViewCellStyle::Value2, kCellId);
    cell->textLabel()->setTextAlignment(TextAlignment::Center);
    auto *address = makeValueLabel(kAddressTag);
    address->setNumberOfLines(2);
    cell->addSubview(address);
    // Number pad only; the length check happens on submission.
    auto *field = new TextField(QRectF());
    field->setTag(kContactFieldTag);
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setKeyboardType(KeyboardType::NumberPad);
    field->setFont(Font::boldSystemFontOfSize(Look::valueSize));
    field->setPlaceholder(QStringLiteral("请输入手机号码"));
    field->setClearButtonMode(TextFieldViewMode::Always);
    field->setTextAlignment(TextAlignment::Center);
    cell->addSubview(field);
    cell->addSubview(makeValueLabel(kTimeTag));
    cell->addSubview(makeValueLabel(kCountTag));
    auto *icon = new ImageView(QRectF());
    icon->setTag(kIconTag);
    cell->addSubview(icon);
    auto *book = new Label(QRectF());
    book->setTag(kAddressBookTag);
    book->setText(QStringLiteral("通讯录"));
    book->setTextColor(Qt::black);
    book->setFont(Font::boldSystemFontOfSize(Look::valueSize));
    book->setBackgroundColor(Qt::transparent);
    cell->addSubview(book);
    return cell;
}

void SubmitOrderViewController::showRow(TableViewCell *cell, int row)
{
    auto *address = static_cast<Label *>(cell->viewWithTag(kAddressTag));
    auto *field = static_cast<TextField *>(cell->viewWithTag(kContactFieldTag));
    auto *time = static_cast<Label *>(cell->viewWithTag(kTimeTag));
    auto *count = static_cast<Label *>(cell->viewWithTag(kCountTag));
    auto *icon = static_cast<ImageView *>(cell->viewWithTag(kIconTag));
    switch (row) {
    case 0:
        cell->textLabel()->setText(QStringLiteral("%1位置").arg(serviceWord()));
        icon->setImage(Image::imageNamed(QStringLiteral("10.png")));
        address->setFrame(Look::valueFrame);
        address->setText(_sBeginAddr);
        break;
    case 1: {
        cell->textLabel()->setText(QStringLiteral("联系电话"));
        icon->setImage(Image::imageNamed(QStringLiteral("11.png")));
        cell->setAccessoryType(TableViewCellAccessoryType::None);
        // The same reset rules as viewWillAppear, plus an empty contact, which takes the session
        // phone.
        if (isresetContaxtTel || _sContaxtTel.isEmpty()
            || DriverAPI::sharedInstance().dClientTel() != _sContaxtTelUserTel)
            resetContactToSessionPhone();
        field->setFrame(Look::contactFieldFrame);
        field->setDelegate(this);
        field->setText(_sContaxtTel);
        // The field of the last drawn contact row is the one submission reads.
        _sContactField = field;
        cell->viewWithTag(kAddressBookTag)->setFrame(Look::addressBookFrame);
        break;
    }
    case 2:
        cell->textLabel()->setText(QStringLiteral("预约时间"));
        icon->setImage(Image::imageNamed(QStringLiteral("12.png")));
        time->setFrame(Look::valueFrame);
        time->setText(_sBeginTime);
        break;
    default:
        cell->textLabel()->setText(QStringLiteral("司机人数"));
        icon->setImage(Image::imageNamed(QStringLiteral("13.png")));
        count->setFrame(Look::valueFrame);
        count->setText(_sDriverCount);
        break;
    }
}

TableViewCell *SubmitOrderViewController::tableView_cellForRowAtIndexPath(TableView *tableView,
                                                                          const IndexPath &indexPath)
{
    // The table may hand back a cell last used for any row.
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCellId);
    if (!cell)
        cell = makeCell();
    // A reused cell may come from another row: every part starts hidden at zero size.
    for (int tag : {kAddressTag, kContactFieldTag, kTimeTag, kCountTag, kAddressBookTag})
        cell->viewWithTag(tag)->setFrame(QRectF());
    auto *field = static_cast<TextField *>(cell->viewWithTag(kContactFieldTag));
    cell->viewWithTag(kIconTag)->setFrame(Look::iconFrame);
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    // A reused field that once served as the contact row stops reporting to this form; showRow
    // sets the delegate again if the cell becomes row 1.
    if (field->delegate() == this && field != _sContactField)
        field->setDelegate(nullptr);

    showRow(cell, indexPath.row());
    return cell;
}

void SubmitOrderViewController::tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    switch (indexPath.row()) {
    case 0: {
        // The search returns its choice through didChoseAddressForBeginAddressWithDic.
        auto *search = new AddressViewController(true);
        search->setADelegate(this);
        pushScreen(this, search);
        break;
    }
    case 1: {
        auto *picker = new PeoplePickerNavigationController();
        picker->setPeoplePickerDelegate(this);
        picker->navigationBar()->setTintColor(Qt::white);
        // The picker answers through the people-picker methods at the end.
        presentViewController_animated_completion(picker, true);
        break;
    }
    case 2: handleOrderTimeMethod(); break;
    case 3: handleDriverNumberMethod(); break;
    default: break;
    }
}

void SubmitOrderViewController::customReloadTableView()
{
    if (_sTableView)
        _sTableView->reloadData();
}

// ---- Sheets and the hotline

void SubmitOrderViewController::handleOrderTimeMethod()
{
    _sTimeOrCounter = TimeSheet;
    // The handler reads index 0 as "现在", 1 to 3 as the hours and 4 as the hotline entry.
    auto *sheet = new ActionSheet(QStringLiteral("选择%1时间").arg(serviceWord()), this, QStringLiteral("关闭"),
                                  QStringLiteral("现在"),
                                  {QStringLiteral("1小时"), QStringLiteral("2小时"), QStringLiteral("3小时"),
                                   QStringLiteral("预约更多司机:%1").arg(HotlineNumber)});
    sheet->showInView(view());
}

void SubmitOrderViewController::handleDriverNumberMethod()
{
    _sTimeOrCounter = DriverCountSheet;
    // Index 0 is "1人", 1 and 2 the larger counts, and 3 the hotline entry.
    auto *sheet = new ActionSheet(
        QStringLiteral("选择司机人数"), this, QStringLiteral("关闭"), QStringLiteral("1人"),
        {QStringLiteral("2人"), QStringLiteral("3人"), QStringLiteral("预约更多司机:%1").arg(HotlineNumber)});
    sheet->showInView(view());
}

void SubmitOrderViewController::handleCallBtnPress()
{
    _sTimeOrCounter = CallSheet;
    auto *sheet = new ActionSheet(QStringLiteral("拨打电话"), this, QStringLiteral("关闭"),
                                  QStringLiteral("客服电话:%1").arg(HotlineNumber));
    sheet->showInView(view());
}

void SubmitOrderViewController::actionSheet_clickedButtonAtIndex(ActionSheet *actionSheet, int buttonIndex)
{
    // Each sheet's chosen title is stored as shown, so it must stay one that customSubmitOrder and
    // the counts understand.
    const QString title = actionSheet->buttonTitleAtIndex(buttonIndex);
    switch (_sTimeOrCounter) {
    case TimeSheet:
        if (buttonIndex >= 0 && buttonIndex <= 3) {
            _sBeginTime = title;
            customReloadTableView();
        } else if (buttonIndex == 4) {
            EnterServicePhone();
        }
        break;
    case DriverCountSheet:
        SystemLog::log(lcOrdering(), QStringLiteral("司机人数:%1 - index:%2").arg(title).arg(buttonIndex));
        if (buttonIndex >= 0 && buttonIndex <= 2) {
            _sDriverCount = title;
            customReloadTableView();
        } else if (buttonIndex == 3) {
            EnterServicePhone();
        }
        break;
    case CallSheet:
        if (buttonIndex == 0)
            EnterServicePhone();
        break;
    default: break;
    }
}

void SubmitOrderViewController::EnterServicePhone()
{
    QString number = HotlineNumber;
    number.remove(QLatin1Char('-'));
    UrlOpener::openURL(QStringLiteral("tel://%1").arg(number));
}

// ---- Submission

void SubmitOrderViewController::handleSubmitOrderBtn()
{
    // A second confirmation while one order is on its way would send the drivers twice.
    if (m_submitting)
        return;
    // The field's live text is read, since the customer may tap submit before editing ends.
    const QString contact = _sContactField ? _sContactField->text() : _sContaxtTel;
    // Exactly 11 characters; the number pad already keeps out letters.
    if (contact.size() != 11) {
        dismissErrorMsg(QStringLiteral("请输入正确地联系电话"));
        return;
    }
    if (_sBeginAddr.trimmed().isEmpty()) {
        dismissErrorMsg(QStringLiteral("请选择开始地址"));
        return;
    }
    _sAlertTag = ConfirmAlert;
    const QString word = serviceWord();
    const QString message = QStringLiteral("%1位置:%2\n联系电话:%3\n%4时间:%5\n司机人数:%6")
                                .arg(word, _sBeginAddr, contact, word, _sBeginTime, _sDriverCount);
    auto *alert =
        new AlertView(QStringLiteral("确定下单?"), message, this, QStringLiteral("取消"), {QStringLiteral("确定")});
    alert->show();
}

void SubmitOrderViewController::alertView_clickedButtonAtIndex(AlertView *, int buttonIndex)
{
    // Both the sent and the over-limit alert take the customer to the orders tab, whichever button
    // closes them.
    if (_sAlertTag == SentAlert) {
        if (TabBarController *tabs = tabBarController())
            tabs->setSelectedIndex(kOrdersTab);
        return;
    }
    // Index 1 is "确定", after the cancel button at 0.
    if (_sAlertTag == ConfirmAlert && buttonIndex == 1)
        customSubmitOrder();
}

void SubmitOrderViewController::customSubmitOrder()
{
    if (m_submitting)
        return;
    DriverAPI &api = DriverAPI::sharedInstance();
    double latitude = lat, longitude = lon;
    // Coordinates outside the box are replaced by the session's current location.
    if (!insideServiceArea(latitude, longitude)) {
        const Location here = api.dLocation();
        latitude = static_cast<float>(here.latitude());
        longitude = static_cast<float>(here.longitude());
    }
    // Anything but the three hour choices, "现在" included, is sent as 0 minutes; for example "2小时"
    // gives "120".
    QString minutes = QStringLiteral("0");
    if (_sBeginTime == QStringLiteral("1小时"))
        minutes = QStringLiteral("60");
    else if (_sBeginTime == QStringLiteral("2小时"))
        minutes = QStringLiteral("120");
    else if (_sBeginTime == QStringLiteral("3小时"))
        minutes = QStringLiteral("180");
    const int count = Json::intValue(QJsonValue(_sDriverCount));
    const QString contact = _sContactField ? _sContactField->text() : _sContaxtTel;

    const QString url = HtmlObject::
        newGenerateSubmitOrderWithVer_tel_clientID_startAddr_endAddress_time_count_contactName_contactTel_lat_lon_acc_protocol(
            ClientVersion, api.dClientTel(), api.dClientID(), _sBeginAddr, QStringLiteral(""), minutes, count,
            QStringLiteral(""), contact, static_cast<float>(latitude), static_cast<float>(longitude),
            QStringLiteral("0"), api.dProcotol());

    // Set only when the request goes out and cleared by its reply, so a second confirmation in
    // between sends nothing.
    m_submitting = true;
    api.fetchDictionary(this, url, [this](const std::optional<QJsonDocument> &reply) { handleSubmitReply(reply); });
}

void SubmitOrderViewController::handleSubmitReply(const std::optional<QJsonDocument> &reply)
{
    // Cleared first, so every reply, a failed one included, lets the customer submit again.
    m_submitting = false;
    const OrderingReplies::Submission submission = OrderingReplies::submission(reply);
    QString title;
    switch (submission) {
    case OrderingReplies::Submission::Sent:
        SystemLog::log(lcOrdering(), QStringLiteral("下单成功"));
        _sAlertTag = SentAlert;
        title = QStringLiteral("温馨提醒：您的订单已发送成功！");
        break;
    case OrderingReplies::Submission::OverLimit:
        SystemLog::log(lcOrdering(), QStringLiteral("超过最大下单数导致发送失败"));
        _sAlertTag = SentAlert;
        title = QStringLiteral("温馨提醒：您当日下单数已超过限额，请联系客服！");
        break;
    case OrderingReplies::Submission::Failed:
        SystemLog::log(lcOrdering(), QStringLiteral("下单失败"));
        _sAlertTag = FailedAlert;
        title = QStringLiteral("温馨提醒：您的订单下发失败！");
        break;
    }
    // Only an order the server took back ends this contact; a failed one keeps the form.
    if (submission != OrderingReplies::Submission::Failed) {
        // The next appearance or contact-row draw returns the contact to the session phone.
        isresetContaxtTel = true;
        // The chosen place has served its order: the map's own place may follow again.
        m_addressChosen = false;
    }
    // This alert sets no confirmation tag, so closing it never submits again.
    auto *alert = new AlertView(title, QString(), this, QStringLiteral("关闭"));
    alert->show();
}

// ---- Notifications and the address search

void SubmitOrderViewController::locationSuccessNotify(const Notification &notification)
{
    // The place the customer chose stands until the order goes or another is chosen.
    if (m_addressChosen)
        return;
    // The map stores the point of this address in the live session before it posts.
    const Location here = DriverAPI::sharedInstance().dLocation();
    // The address comes from the notification, the point from the session; the two are read
    // together on each update.
    _sBeginAddr = notification.userInfo.value(QStringLiteral("address")).toString();
    lat = static_cast<float>(here.latitude());
    lon = static_cast<float>(here.longitude());
    // The whole table reloads, which also redraws the contact row from _sContaxtTel.
    customReloadTableView();
}

void SubmitOrderViewController::messagedeal(const Notification &notification)
{
    // An object that is not a map gives an empty entry, which takeChosenAddress ignores.
    const QVariantMap entry = notification.object.toMap();
    SystemLog::log(lcOrdering(), QStringLiteral("***SubmitOrderViewController get message:%1")
                                     .arg(entry.value(QStringLiteral("address")).toString()));
    takeChosenAddress(entry);
}

void SubmitOrderViewController::didChoseAddressForBeginAddressWithDic(const QVariantMap &entry)
{
    takeChosenAddress(entry);
}

void SubmitOrderViewController::takeChosenAddress(const QVariantMap &entry)
{
    // An address goes out with its own point or not at all: an entry that lacks either
    // half changes nothing, so the order never carries one place's text and another's
    // coordinates.
    const QString address = entry.value(QStringLiteral("address")).toString();
    const QString location = entry.value(QStringLiteral("location")).toString();
    const int comma = location.indexOf(QLatin1Char(','));
    if (address.isEmpty() || location.size() < 2 || comma < 0)
        return;
    // "30.5,114.3" splits into "30.5" and "114.3"; "30.5," leaves the second half empty and is
    // refused below.
    const QString first = location.left(comma), second = location.mid(comma + 1);
    if (first.isEmpty() || second.isEmpty())
        return;
    // The text before the comma is the latitude and the text after it the longitude.
    lat = leadingFloat(first);
    lon = leadingFloat(second);
    _sBeginAddr = address;
    // From here, location notifications leave the address alone until a taken order clears this
    // flag.
    m_addressChosen = true;
    // Only row 0 changes, so the contact field being edited keeps its keyboard.
    if (_sTableView)
        _sTableView->reloadRowsAtIndexPaths_withRowAnimation({IndexPath::indexPathForRow_inSection(0, 0)},
                                                             TableViewRowAnimation::None);
}

// ---- The contact field and the address book

void SubmitOrderViewController::textFieldDidBeginEditing(TextField *)
{
    // While the field edits, a tap anywhere on the table ends the editing.
    if (_sTableView && _sTapGesture)
        _sTableView->addGestureRecognizer(_sTapGesture);
}

void SubmitOrderViewController::textFieldDidEndEditing(TextField *textField)
{
    // The typed number becomes the contact that later redraws and submissions use.
    _sContaxtTel = textField->text();
    if (_sTableView && _sTapGesture && _sTapGesture->view() == _sTableView) {
        _sTableView->removeGestureRecognizer(_sTapGesture);
        _sTapGesture->setParent(this);
    }
}

void SubmitOrderViewController::handleTapGesture()
{
    if (_sContactField)
        _sContactField->resignFirstResponder();
}

bool SubmitOrderViewController::peoplePickerNavigationController_shouldContinueAfterSelectingPerson(
    PeoplePickerNavigationController *peoplePicker, const Person &person)
{
    // Each number overwrites the one before, so the person's last number stands; a person with no
    // numbers leaves the contact unchanged.
    for (const PhoneNumber &phone : person.phones) {
        QString number = phone.value;
        number.remove(QLatin1Char('-'));
        _sContaxtTel = number;
    }
    customReloadTableView();
    peoplePicker->dismissViewControllerAnimated_completion(true);
    // False stops the picker from opening the person's details; it has already been dismissed.
    return false;
}

bool SubmitOrderViewController::peoplePickerNavigationController_shouldContinueAfterSelectingPerson_property_identifier(
    PeoplePickerNavigationController *, const Person &, PersonProperty, int)
{
    // Not reached while the method above returns false; returning true lets the picker go on.
    return true;
}

void SubmitOrderViewController::peoplePickerNavigationControllerDidCancel(
    PeoplePickerNavigationController *peoplePicker)
{
    // Cancelling leaves the contact as it was.
    peoplePicker->dismissViewControllerAnimated_completion(true);
}
