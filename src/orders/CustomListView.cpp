/*
 * Fetches the customer's past orders page by page and shows them as cards in one table section,
 * followed by a load-more row once any order is present. A first-page fetch bumps the list
 * generation and clears the load-more flag, so only replies asked for under the current generation
 * reach applyPage, which replaces the list for a first page and appends for a next page. Taps and
 * the evaluate button hand an order ID to the host through the weak delegate. A swipe-to-delete
 * stores the order ID on the confirmation alert, and confirming sends a hide request and then
 * fetches page 1 again.
 */
#include "orders/CustomListView.h"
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
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/lists/TableViewCell.h"
#include "ui/OrderView.h"
#include "ui/PhotoLoader.h"
#include "ui/Utils.h"

#include <QVariant>

namespace {

const QString kOrderCellIdentifier = QStringLiteral("CustomListOrderCell");
const QString kLoadMoreIdentifier = QStringLiteral("LoadMoreCell");
// Dynamic property under which the delete confirmation alert carries the ID of the order it asks
// about.
const char *const kOrderIDProperty = "veroltOrderID";

// Finds a part by tag and casts it without a check, so every tag looked up must have been added by
// makeOrderCell as a view of the requested type.
template <typename T>
T *part(TableViewCell *cell, int tag)
{
    return static_cast<T *>(cell->viewWithTag(tag));
}

} // namespace

// Nothing is fetched here; the owner fills the list by calling downloadCurrentOrderInfo.
CustomListView::CustomListView(const QRectF &frame) : View(frame)
{
    setBackgroundColor(FlatUI::customBackgroundColor());
    m_cTableView = OrdersLook::makeTable();
    m_cTableView->setDelegate(this);
    m_cTableView->setDataSource(this);
    addSubview(m_cTableView);
}

CustomListView::~CustomListView() = default;

void CustomListView::downloadCurrentOrderInfo(const QString &page)
{
    downloadCurrentOrderInfo_isAdd(page, false);
}

void CustomListView::downloadCurrentOrderInfo_isAdd(const QString &page, bool add)
{
    // Only a first-page fetch bumps the generation. A next page still in flight is then dropped on
    // arrival, and because that reply never reaches applyPage, the loading flag is reset here;
    // otherwise loadMore would stay blocked for good.
    if (!add) {
        // The list starts anew: whatever is still on its way belongs to the old one.
        ++m_listGeneration;
        m_loadingMore = false;
    }
    DriverAPI &api = DriverAPI::sharedInstance();
    const QString url = HtmlObject::newGenerateOldOrderWithVer_tel_protocol_agentID_page(
        ClientVersion, api.dClientTel(), api.dProcotol(), AgentID, page);
    SystemLog::log(lcOrders(), QStringLiteral("Old order info URL = %1").arg(url));
    // Captured by value and compared when the reply arrives, so a reply from before a later
    // first-page fetch is ignored.
    const quint64 generation = m_listGeneration;
    api.fetchArray(this, url, [this, generation, page, add](const std::optional<QJsonDocument> &reply) {
        if (generation == m_listGeneration)
            applyPage(reply, page, add);
    });
}

// A first page drops the old list even when the reply carries nothing, so a failed refresh shows
// the empty row. The page number moves only when entries came back, so after page "2" an empty
// page "3" leaves it at "2", and the next load-more asks for "3" again.
void CustomListView::applyPage(const std::optional<QJsonDocument> &reply, const QString &page, bool add)
{
    if (add)
        m_loadingMore = false;
    else
        m_cListOrderArr.clear();
    const QList<QJsonObject> entries = OrdersReplies::pastPage(reply);
    if (!entries.isEmpty()) {
        m_cListOrderArr.append(entries);
        m_pagenumber = page;
    }
    customReloadListTableView();
}

void CustomListView::loadMore()
{
    // Only one next page is out at a time; further taps on the load-more row do nothing until
    // applyPage or a first-page fetch clears the flag.
    if (m_loadingMore)
        return;
    m_loadingMore = true;
    // The page number starts at "0" and holds the last page that brought entries. After page "1"
    // has loaded, this asks for "2".
    downloadCurrentOrderInfo_isAdd(QString::number(m_pagenumber.toInt() + 1), true);
}

void CustomListView::customReloadListTableView()
{
    m_cTableView->reloadData();
}

// ---- table -------------------------------------------------------------------

int CustomListView::tableView_numberOfRowsInSection(TableView *, int)
{
    // An empty list gets a single row for the empty card. Otherwise every order gets a row plus
    // one load-more row: 3 orders give 4 rows, and row 3 loads more.
    return m_cListOrderArr.isEmpty() ? 1 : int(m_cListOrderArr.size()) + 1;
}

double CustomListView::tableView_heightForHeaderInSection(TableView *, int)
{
    return OrdersLook::gap;
}

double CustomListView::tableView_heightForFooterInSection(TableView *, int)
{
    return OrdersLook::gap;
}

double CustomListView::tableView_heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return OrdersLook::rowHeight;
}

TableViewCell *CustomListView::makeOrderCell()
{
    auto *cell = new TableViewCell(TableViewCellStyle::Default, kOrderCellIdentifier);
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    auto *photo = new ImageView(QRectF());
    photo->setTag(PhotoTag);
    cell->addSubview(photo);
    for (int tag = NameTitleTag; tag <= AddressTag; ++tag) {
        auto *label = new Label(QRectF());
        label->setTag(tag);
        cell->addSubview(label);
    }
    addCellButton(cell, EvaluateTag, QStringLiteral("assess.png"), [this](Button *b) { handleEvaluateBtn(b); });
    return cell;
}

TableViewCell *CustomListView::tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const int row = indexPath.row();
    // The load-more row is the one just past the last order, and it exists only when the list is
    // not empty.
    if (!m_cListOrderArr.isEmpty() && row == m_cListOrderArr.size()) {
        // Reused like any cell, so that reloads do not pile up spare ones in the queue.
        TableViewCell *more = tableView->dequeueReusableCellWithIdentifier(kLoadMoreIdentifier);
        if (!more)
            more = new TableViewCell(TableViewCellStyle::Default, kLoadMoreIdentifier);
        // The text is set on every hand-out because a tap replaces it with "loading more …" on the
        // live cell, and the reload after the reply must bring the caption back.
        more->textLabel()->setText(QStringLiteral("加载更多"));
        more->textLabel()->setTextAlignment(TextAlignment::Center);
        more->setAccessoryType(TableViewCellAccessoryType::None);
        return more;
    }

    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kOrderCellIdentifier);
    if (!cell)
        cell = makeOrderCell();
    OrdersLook::showCard(cell);

    auto *photo = part<ImageView>(cell, PhotoTag);
    // Hides every part with a tag from PhotoTag through EvaluateTag except the title label, which
    // shows the empty text. The loop relies on those tags being contiguous, from 3001 through
    // 3008.
    if (m_cListOrderArr.isEmpty()) {
        for (int tag = PhotoTag; tag <= EvaluateTag; ++tag)
            part<View>(cell, tag)->setHidden(tag != NameTitleTag);
        PhotoLoader::showDriverPhoto(photo, QString(), QString());
        OrdersLook::showEmpty(part<Label>(cell, NameTitleTag));
        return cell;
    }

    const QJsonObject &order = m_cListOrderArr.at(row);
    photo->setFrame(OrdersLook::photoFrame);
    photo->setHidden(false);
    PhotoLoader::showDriverPhoto(photo, Json::text(order, QStringLiteral("driverPhotoUrl")),
                                 QStringLiteral("****LOAD HIS DRIVER PIC:"));
    OrdersLook::showText(part<Label>(cell, NameTitleTag), QRectF(60, 5, 55, 20), QStringLiteral("姓名:"),
                         OrdersLook::captionColour);
    OrdersLook::showText(part<Label>(cell, NameTag), QRectF(115, 5, 150, 20),
                         Utils::getDiverName(Json::text(order, QStringLiteral("driverName"))), OrdersLook::valueColour);
    OrdersLook::showText(part<Label>(cell, TimeTitleTag), QRectF(60, 25, 55, 20), QStringLiteral("订单时间:"),
                         OrdersLook::captionColour);
    OrdersLook::showText(part<Label>(cell, TimeTag), QRectF(115, 25, 150, 20),
                         Json::text(order, QStringLiteral("daijiaTime")), OrdersLook::valueColour);
    OrdersLook::showText(part<Label>(cell, AddressTitleTag), QRectF(60, 45, 55, 25), QStringLiteral("开始位置:"),
                         OrdersLook::captionColour);
    OrdersLook::showText(part<Label>(cell, AddressTag), QRectF(115, 45, 150, 25),
                         Json::text(order, QStringLiteral("startAddress")), OrdersLook::valueColour);
    // The evaluate button shows only when the order's driverStatus text is exactly "2".
    View *evaluate = part<View>(cell, EvaluateTag);
    evaluate->setFrame(OrdersLook::buttonAt(250, 20));
    evaluate->setHidden(Json::text(order, QStringLiteral("driverStatus")) != QLatin1String("2"));
    return cell;
}

void CustomListView::tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // The empty card does nothing when tapped. The load-more row relabels its visible cell and
    // asks for the next page, and an order row opens that order's detail through the host, if one
    // is still set.
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    if (m_cListOrderArr.isEmpty())
        return;
    const int row = indexPath.row();
    if (row == m_cListOrderArr.size()) {
        if (TableViewCell *cell = tableView->cellForRowAtIndexPath(indexPath))
            cell->textLabel()->setText(QStringLiteral("loading more …"));
        loadMore();
        return;
    }
    if (row < m_cListOrderArr.size()) {
        if (CustomEnterEvaluateProtocol *host = m_cDelegate.get())
            host->customEnterOrderDetailVC(Json::identifier(m_cListOrderArr.at(row), QStringLiteral("orderID")));
    }
}

void CustomListView::handleEvaluateBtn(Button *sender)
{
    // Walks up the superviews to the cell that holds the button. The row is looked up at tap time,
    // so it matches the list as it is now; a missing cell, an invalid path or a row past the
    // orders does nothing.
    View *v = sender;
    while (v && !qobject_cast<TableViewCell *>(v))
        v = v->superview();
    if (!v)
        return;
    const IndexPath path = m_cTableView->indexPathForCell(static_cast<TableViewCell *>(v));
    if (!path.isValid() || path.row() >= m_cListOrderArr.size())
        return;
    if (CustomEnterEvaluateProtocol *host = m_cDelegate.get())
        host->customEnterEvaluareVC(Json::identifier(m_cListOrderArr.at(path.row()), QStringLiteral("orderID")));
}

bool CustomListView::tableView_canEditRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // Only order rows can be swiped. When the list is empty, row 0 is the empty card and 0 < 0
    // fails, and the load-more row fails too.
    return indexPath.row() < m_cListOrderArr.size();
}

void CustomListView::tableView_commitEditingStyle_forRowAtIndexPath(TableView *, TableViewCellEditingStyle style,
                                                                    const IndexPath &indexPath)
{
    if (style != TableViewCellEditingStyle::Delete || indexPath.row() >= m_cListOrderArr.size()) {
        SystemLog::log(lcOrders(), QStringLiteral("CustomListView commitEditingStyle: not a removal"));
        return;
    }
    m_cSelectTableViewIndexPath = indexPath;
    auto *alert = new AlertView(QStringLiteral("温馨提醒：确认删除该订单?"), QString(), this, QStringLiteral("关闭"),
                                {QStringLiteral("确定")});
    // The order is taken now: a reply may rebuild the list while the alert is up.
    alert->setProperty(kOrderIDProperty,
                       Json::identifier(m_cListOrderArr.at(indexPath.row()), QStringLiteral("orderID")));
    alert->show();
}

void CustomListView::alertView_clickedButtonAtIndex(AlertView *alertView, int buttonIndex)
{
    // Index 0 is the "关闭" cancel button; only "确定", at index 1, hides the order.
    if (buttonIndex != 1)
        return;
    DriverAPI &api = DriverAPI::sharedInstance();
    const QString url = HtmlObject::newGenerateHiddenOrderWithVer_orderID_protocol_tel(
        ClientVersion, alertView->property(kOrderIDProperty).toString(), api.dProcotol(), api.dClientTel());
    SystemLog::log(lcOrders(), QStringLiteral("订单删除 url = %1").arg(url));
    // The answer says nothing the list shows: the list is fetched again either way.
    api.fetchDictionary(this, url, [this](const std::optional<QJsonDocument> &) {
        // Fetches page 1 afresh, which bumps the generation and so drops any page still on its
        // way.
        downloadCurrentOrderInfo_isAdd(QStringLiteral("1"), false);
    });
}
