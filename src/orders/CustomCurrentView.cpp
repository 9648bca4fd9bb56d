/*
 * Shows the customer's current orders in a two-section table: section 0 holds orders a driver has
 * accepted, under a QR-code card header, and section 1 holds orders still being dispatched.
 * downloadCurrentOrderInfo fetches the list, and applyReply splits it into the two arrays and
 * reloads the table. Every row uses one cell layout whose tagged parts (photo, stars, labels and
 * three buttons) are made once in makeCell, then shown, moved or hidden for each order. Row
 * buttons find their row through rowOfButton and open an alert or action sheet that carries the
 * order ID or driver phone. The answers then cancel an order, dial a number, or refresh the list
 * and the host's counter.
 */
#include "orders/CustomCurrentView.h"
#include "orders/CellButton.h"

#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "orders/OrdersLog.h"
#include "orders/OrdersLook.h"
#include "orders/OrdersReplies.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/ViewController.h"
#include "ui/OrderCancellation.h"
#include "ui/OrderView.h"
#include "ui/PhotoLoader.h"
#include "ui/RatingView.h"
#include "ui/Utils.h"

#include <QVariant>

namespace {

// One identifier for every row, and makeCell is the only place cells are built, so any dequeued
// cell already has every tagged part.
const QString kCellIdentifier = QStringLiteral("CustomCurrentCell");
// What a dialog acts on, captured when its button was tapped.
const char *const kOrderIDProperty = "veroltOrderID";
const char *const kDriverTelProperty = "veroltDriverTel";
// The section-0 header is 140 high while its card frame is 130, which leaves 10 below the card.
constexpr double kQRCardHeaderHeight = 140;
constexpr QRectF kQRCardFrame{0, 0, 310, 130};

// The cast is unchecked, so the tag must name a part that makeCell created with that same type.
template <typename T>
T *part(TableViewCell *cell, int tag)
{
    return static_cast<T *>(cell->viewWithTag(tag));
}

} // namespace

// The view is both delegate and data source of its own table, and adds that table as its only
// subview.
CustomCurrentView::CustomCurrentView(const QRectF &frame) : View(frame)
{
    SystemLog::log(lcOrders(), QStringLiteral("***CustomCurrentView initWithFrame"));
    setBackgroundColor(FlatUI::customBackgroundColor());
    m_cTableView = OrdersLook::makeTable();
    m_cTableView->setDelegate(this);
    m_cTableView->setDataSource(this);
    addSubview(m_cTableView);
}

CustomCurrentView::~CustomCurrentView() = default;

// The URL is built from the client version, the signed-in phone and the protocol. The reply
// reaches applyReply later, through the callback. This also runs after every dialog closes, by way
// of refreshAfterDialog.
void CustomCurrentView::downloadCurrentOrderInfo()
{
    SystemLog::log(lcOrders(), QStringLiteral("***CustomCurrentView downloadCurrentOrderInfo"));
    DriverAPI &api = DriverAPI::sharedInstance();
    const QString url =
        HtmlObject::newGenerateCurrentOrderWithVer_tel_protocol(ClientVersion, api.dClientTel(), api.dProcotol());
    SystemLog::log(lcOrders(), QStringLiteral("Current order info URL = %1").arg(url));
    api.fetchArray(this, url, [this](const std::optional<QJsonDocument> &reply) { applyReply(reply); });
}

// Both arrays are replaced whole on each reply, never merged, so rows always match the latest list
// before the reload.
void CustomCurrentView::applyReply(const std::optional<QJsonDocument> &reply)
{
    SystemLog::log(lcOrders(), QStringLiteral("当前订单数据 arr = %1").arg(Json::describe(reply)));
    OrdersReplies::CurrentOrders orders = OrdersReplies::currentOrders(reply);
    m_cCurrentOrderArr = std::move(orders.accepted);
    m_cDistributionArr = std::move(orders.dispatching);
    customReloadTableView();
}

void CustomCurrentView::customReloadTableView()
{
    m_cTableView->reloadData();
}

// The search starts at the superview and returns the first owner found while walking up, or null
// if no ancestor has one.
ViewController *CustomCurrentView::viewController() const
{
    for (View *v = superview(); v; v = v->superview()) {
        if (ViewController *controller = v->owningViewController())
            return controller;
    }
    return nullptr;
}

bool CustomCurrentView::isAccepted(const QJsonObject &order)
{
    return OrdersReplies::isAccepted(order);
}

// For example, driverStatus "3" with code "1234" gives "已就位 [订单验证码:1234]". Without a code only the
// word is returned, with its trailing space. Any status other than 2, 3 or 4 gives an empty text,
// so the status label is blank.
QString CustomCurrentView::statusText(const QJsonObject &order)
{
    const QString status = Json::text(order, QStringLiteral("driverStatus"));
    QString word;
    if (status == QLatin1String("2"))
        word = QStringLiteral("来途中 ");
    else if (status == QLatin1String("3"))
        word = QStringLiteral("已就位 ");
    else if (status == QLatin1String("4"))
        word = QStringLiteral("%1中 ").arg(serviceWord());
    else
        return QString();
    const QString code = Json::identifier(order, QStringLiteral("code"));
    if (code.isEmpty())
        return word;
    return QStringLiteral("%1[订单验证码:%2]").arg(word, code);
}

// A placeholder row appears only when nothing is dispatching and fewer than two orders are
// accepted. For example, 0 accepted with 0 dispatching gives 1 row (the empty row), and 1 accepted
// with 0 dispatching gives 1 row showing that order. 0 accepted with 2 dispatching gives 0 rows,
// and 3 accepted gives 3 rows.
int CustomCurrentView::acceptedSectionRows(int accepted, int dispatching)
{
    if (dispatching > 0 || accepted >= 2)
        return accepted;
    return 1;
}

// Only digits and '+' survive: "400-123 456" becomes "400123456". A text with none of them gives
// an empty result, which the sheet handler treats as nothing to dial.
QString CustomCurrentView::dialledNumber(const QString &number)
{
    QString out;
    for (const QChar c : number) {
        if ((c >= u'0' && c <= u'9') || c == u'+')
            out.append(c);
    }
    return out;
}

// ---- table -------------------------------------------------------------------

int CustomCurrentView::numberOfSectionsInTableView(TableView *)
{
    // Section 0 stays even when empty, so the QR card header is always shown.
    return 2;
}

// Section 1 has exactly one row per dispatching order; the placeholder row only ever goes in
// section 0.
int CustomCurrentView::tableView_numberOfRowsInSection(TableView *, int section)
{
    if (section == 0)
        return acceptedSectionRows(int(m_cCurrentOrderArr.size()), int(m_cDistributionArr.size()));
    return int(m_cDistributionArr.size());
}

double CustomCurrentView::tableView_heightForHeaderInSection(TableView *, int section)
{
    return section == 0 ? kQRCardHeaderHeight : OrdersLook::gap;
}

View *CustomCurrentView::tableView_viewForHeaderInSection(TableView *, int section)
{
    // Made anew each time so that it shows the QR code the record holds now.
    return section == 0 ? new OrderView(kQRCardFrame) : nullptr;
}

double CustomCurrentView::tableView_heightForFooterInSection(TableView *, int)
{
    return OrdersLook::gap;
}

double CustomCurrentView::tableView_heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return OrdersLook::rowHeight;
}

// Selecting a row does nothing beyond clearing the highlight and logging; all actions go through
// the row buttons.
void CustomCurrentView::tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    SystemLog::log(lcOrders(), QStringLiteral("Section:%1 -> Row:%2").arg(indexPath.section()).arg(indexPath.row()));
}

TableViewCell *CustomCurrentView::makeCell()
{
    auto *cell = new TableViewCell(TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);

    auto *photo = new ImageView(QRectF());
    photo->setTag(PhotoTag);
    cell->addSubview(photo);

    // Stars and actions are set up once per cell; a hand-out only changes what they show.
    auto *stars = new RatingView(QRectF());
    stars->setTag(StarsTag);
    stars->setUserInteractionEnabled(false);
    stars->setImagesDeselected_partlySelected_fullSelected_andDelegate(
        QStringLiteral("s_star_k.png"), QStringLiteral("s_star_h.png"), QStringLiteral("s_star.png"), nullptr);
    cell->addSubview(stars);

    // The labels take every tag from StatusTag to Value2Tag, so those tags must stay consecutive.
    // showEmpty likewise walks every tag from PhotoTag to CancelTag.
    for (int tag = StatusTag; tag <= Value2Tag; ++tag) {
        auto *label = new Label(QRectF());
        label->setTag(tag);
        cell->addSubview(label);
    }

    // The handlers look up the row at tap time through rowOfButton, because a reused cell's
    // buttons serve whichever order it shows now.
    addCellButton(cell, LocationTag, QStringLiteral("local.png"), [this](Button *b) { handleLocationBtn(b); });
    addCellButton(cell, CallTag, QStringLiteral("call.png"), [this](Button *b) { handleCallBtn(b); });
    addCellButton(cell, CancelTag, QStringLiteral("close.png"), [this](Button *b) { handleCancelOrderBtn(b); });
    return cell;
}

TableViewCell *CustomCurrentView::tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = makeCell();
    // The card look is applied before the content on every hand-out, reused cells included.
    OrdersLook::showCard(cell);

    const int row = indexPath.row();
    // In section 0 a row past the accepted orders is the placeholder row from acceptedSectionRows,
    // so it gets the empty look.
    if (indexPath.section() == 1) {
        if (row < m_cDistributionArr.size())
            showDispatching(cell, m_cDistributionArr.at(row));
    } else if (row < m_cCurrentOrderArr.size()) {
        showAccepted(cell, m_cCurrentOrderArr.at(row));
    } else {
        showEmpty(cell);
    }
    return cell;
}

// Dispatching rows show the default photo, no stars, the order ID and start address, and only a
// cancel button.
void CustomCurrentView::showDispatching(TableViewCell *cell, const QJsonObject &order)
{
    auto *photo = part<ImageView>(cell, PhotoTag);
    photo->setFrame(OrdersLook::photoFrame);
    // An empty address asks for nothing: the default picture stays.
    PhotoLoader::showDriverPhoto(photo, QString(), QString());
    photo->setHidden(false);
    part<View>(cell, StarsTag)->setHidden(true);

    OrdersLook::showText(part<Label>(cell, StatusTag), QRectF(60, 5, 100, 20), QStringLiteral("派发中"),
                         OrdersLook::statusColour, OrdersLook::headlineSize);
    OrdersLook::showText(part<Label>(cell, Label1Tag), QRectF(60, 30, 55, 20), QStringLiteral("订单号:"),
                         OrdersLook::captionColour);
    OrdersLook::showText(part<Label>(cell, Value1Tag), QRectF(115, 30, 100, 20),
                         Json::identifier(order, QStringLiteral("orderID")), OrdersLook::valueColour);
    OrdersLook::showText(part<Label>(cell, Label2Tag), QRectF(60, 50, 55, 20),
                         QStringLiteral("%1位置:").arg(serviceWord()), OrdersLook::captionColour);
    auto *address = part<Label>(cell, Value2Tag);
    OrdersLook::showText(address, QRectF(115, 50, 150, 20), Json::text(order, QStringLiteral("startAddress")),
                         OrdersLook::valueColour);
    address->setBackgroundColor(Qt::transparent);

    // Location and call are shrunk to an empty frame instead of hidden, so only the cancel button
    // takes space in the row.
    for (int tag : {int(LocationTag), int(CallTag)}) {
        View *button = part<View>(cell, tag);
        button->setFrame(QRectF());
        button->setHidden(false);
    }
    View *cancel = part<View>(cell, CancelTag);
    cancel->setFrame(OrdersLook::buttonAt(260, 20));
    cancel->setHidden(false);
}

// Accepted rows show the driver's photo, rating, name and phone, plus the location and call
// buttons. Cancel is hidden, so an accepted order cannot be cancelled from this row.
void CustomCurrentView::showAccepted(TableViewCell *cell, const QJsonObject &order)
{
    auto *photo = part<ImageView>(cell, PhotoTag);
    photo->setFrame(OrdersLook::photoFrame);
    photo->setHidden(false);
    PhotoLoader::showDriverPhoto(photo, Json::text(order, QStringLiteral("driverPhotoUrl")),
                                 QStringLiteral("****LOAD DRIVER PIC:"));

    auto *stars = part<RatingView>(cell, StarsTag);
    // The set-up sized the stars from their pictures; only the origin is ours.
    stars->setFrame(QRectF(QPointF(60, 5), stars->frame().size()));
    // The 64-bit level is clamped to the int range before conversion, so an oversize value becomes
    // INT_MAX instead of wrapping.
    stars->displayRating(int(
        qBound<qint64>(qint64(INT_MIN), Json::integerValue(order, QStringLiteral("driverLevel")), qint64(INT_MAX))));
    stars->setHidden(false);

    OrdersLook::showText(part<Label>(cell, StatusTag), QRectF(153, 3, 150, 20), statusText(order),
                         OrdersLook::statusColour);
    OrdersLook::showText(part<Label>(cell, Label1Tag), QRectF(60, 25, 30, 20), QStringLiteral("司机:"),
                         OrdersLook::captionColour);
    OrdersLook::showText(part<Label>(cell, Value1Tag), QRectF(90, 25, 80, 20),
                         Utils::getDiverName(Json::text(order, QStringLiteral("driverName"))), OrdersLook::valueColour);
    OrdersLook::showText(part<Label>(cell, Label2Tag), QRectF(60, 45, 30, 20), QStringLiteral("手机:"),
                         OrdersLook::captionColour);
    auto *tel = part<Label>(cell, Value2Tag);
    OrdersLook::showText(tel, QRectF(90, 45, 80, 20), Json::text(order, QStringLiteral("driverTel")),
                         OrdersLook::valueColour);
    tel->setBackgroundColor(Qt::transparent);

    View *location = part<View>(cell, LocationTag);
    location->setFrame(OrdersLook::buttonAt(215, 28));
    // At status "4" the location button is hidden, while call stays visible.
    location->setHidden(Json::text(order, QStringLiteral("driverStatus")) == QLatin1String("4"));
    View *call = part<View>(cell, CallTag);
    call->setFrame(OrdersLook::buttonAt(260, 28));
    call->setHidden(false);
    part<View>(cell, CancelTag)->setHidden(true);
}

// Every part except the status label is hidden, and that label shows the empty-list text.
void CustomCurrentView::showEmpty(TableViewCell *cell)
{
    for (int tag = PhotoTag; tag <= CancelTag; ++tag)
        part<View>(cell, tag)->setHidden(tag != StatusTag);
    // A photo still on its way for the order this cell showed before must not land.
    PhotoLoader::showDriverPhoto(part<ImageView>(cell, PhotoTag), QString(), QString());
    OrdersLook::showEmpty(part<Label>(cell, StatusTag));
}

// ---- buttons and dialogs -------------------------------------------------------

IndexPath CustomCurrentView::rowOfButton(Button *sender)
{
    View *v = sender;
    while (v && !qobject_cast<TableViewCell *>(v))
        v = v->superview();
    const IndexPath path = v ? m_cTableView->indexPathForCell(static_cast<TableViewCell *>(v)) : IndexPath();
    if (path.isValid()) {
        SystemLog::log(lcOrders(), QStringLiteral("index setion:%1;row:%2;").arg(path.section()).arg(path.row()));
        m_cSelectTableViewIndexPath = path;
    }
    return path;
}

// Only dispatching rows can be cancelled. The order ID is stored on the alert at tap time, so a
// reload before the answer cannot change which order gets cancelled.
void CustomCurrentView::handleCancelOrderBtn(Button *sender)
{
    const IndexPath path = rowOfButton(sender);
    if (!path.isValid() || path.section() != 1 || path.row() >= m_cDistributionArr.size())
        return;
    auto *alert = new AlertView(QStringLiteral("温馨提醒：确认取消该订单?"), QString(), this, QStringLiteral("关闭"),
                                {QStringLiteral("确定")});
    alert->setTag(CancelConfirmTag);
    alert->setProperty(kOrderIDProperty,
                       Json::identifier(m_cDistributionArr.at(path.row()), QStringLiteral("orderID")));
    alert->show();
}

// In the sheet, button 0 is the hotline and button 1 is the driver. The driver's phone is stored
// on the sheet for actionSheet_clickedButtonAtIndex.
void CustomCurrentView::handleCallBtn(Button *sender)
{
    const IndexPath path = rowOfButton(sender);
    if (!path.isValid() || path.section() != 0 || path.row() >= m_cCurrentOrderArr.size())
        return;
    const QString driverTel = Json::text(m_cCurrentOrderArr.at(path.row()), QStringLiteral("driverTel"));
    auto *sheet = new ActionSheet(QStringLiteral("拨打电话"), this, QStringLiteral("关闭"),
                                  QStringLiteral("客服电话:%1").arg(HotlineNumber),
                                  {QStringLiteral("司机电话:%1").arg(driverTel)});
    sheet->setProperty(kDriverTelProperty, driverTel);
    sheet->showInView(this);
}

// The accepted order goes to the host for its map screen; nothing happens when no host is set.
void CustomCurrentView::handleLocationBtn(Button *sender)
{
    const IndexPath path = rowOfButton(sender);
    if (!path.isValid() || path.section() != 0 || path.row() >= m_cCurrentOrderArr.size())
        return;
    if (CustomDriverLocationProtocol *host = m_cDelegate.get())
        host->customEnterMapViewForDriverLocation(m_cCurrentOrderArr.at(path.row()));
}

// On the confirm alert, index 1 is "确定". Every other answer, including "关闭" on the confirm alert
// and closing the result alert, refreshes the counter and the list.
void CustomCurrentView::alertView_clickedButtonAtIndex(AlertView *alertView, int buttonIndex)
{
    SystemLog::log(lcOrders(), QStringLiteral("***CustomCurrentView clickedButtonAtIndex:%1").arg(buttonIndex));
    if (alertView->tag() == CancelConfirmTag && buttonIndex == 1) {
        cancelOrder(alertView->property(kOrderIDProperty).toString());
        return;
    }
    refreshAfterDialog();
}

// The reply is turned into a message by OrderCancellation. The result alert is tagged
// CancelResultTag, so closing it falls through to refreshAfterDialog and reloads the list.
void CustomCurrentView::cancelOrder(const QString &orderID)
{
    DriverAPI &api = DriverAPI::sharedInstance();
    const QString url = HtmlObject::newGenerateCancelOrderWithVer_orderIDs_tel_protocol(
        ClientVersion, orderID, api.dClientTel(), api.dProcotol());
    SystemLog::log(lcOrders(), QStringLiteral("订单取消 url = %1").arg(url));
    api.fetchDictionary(this, url, [this](const std::optional<QJsonDocument> &reply) {
        SystemLog::log(lcOrders(), QStringLiteral("订单取消结果 dic = %1").arg(Json::describe(reply)));
        auto *alert = new AlertView(OrderCancellation::message(OrderCancellation::read(reply)), QString(), this,
                                    QStringLiteral("关闭"));
        alert->setTag(CancelResultTag);
        alert->show();
    });
}

// The host's counter is refreshed first, and only if a host is set; the list download runs either
// way.
void CustomCurrentView::refreshAfterDialog()
{
    if (CustomDriverLocationProtocol *host = m_cDelegate.get())
        host->downloadOrderCounter();
    downloadCurrentOrderInfo();
}

// Index 0 dials the hotline and index 1 the driver's phone stored on the sheet. Any other index
// leaves the number empty, so nothing is dialled.
void CustomCurrentView::actionSheet_clickedButtonAtIndex(ActionSheet *actionSheet, int buttonIndex)
{
    SystemLog::log(lcOrders(), QStringLiteral("***CustomCurrentView clickedButtonAtIndex:%1").arg(buttonIndex));
    QString number;
    if (buttonIndex == 0)
        number = dialledNumber(HotlineNumber);
    else if (buttonIndex == 1)
        number = dialledNumber(actionSheet->property(kDriverTelProperty).toString());
    if (!number.isEmpty())
        UrlOpener::openURL(QStringLiteral("tel://%1").arg(number));
}
