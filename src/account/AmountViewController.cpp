/*
 * Shows the signed-in customer's account movements in a table that fills the view. viewDidLoad
 * builds the table and requests page 1. Each reply passes through AccountReplies::accountDetails
 * into applyPage, which replaces or extends the list and reloads the table. A final extra row
 * requests the next page when tapped. m_loadingPage allows one request at a time and is cleared
 * only when a reply handler runs.
 */
#include "account/AmountViewController.h"

#include "account/AccountLog.h"
#include "account/AccountReplies.h"
#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "ui/BackBarItem.h"

namespace {

// Marks the balance label added to a new cell, so a reused cell finds it again through
// viewWithTag.
constexpr int kCashLabelTag = 201;
constexpr double kRowHeight = 50;
// A row: the kind and amount over the time on the left, the balance in red on the right.
constexpr double kEntryFontSize = 14;
// Placed at x 200 with width 120, so it ends at 320, the right edge of the form.
const QRectF kCashFrame(200, 10, 120, 20);
const QColor kCashColor = Qt::red;

} // namespace

AmountViewController::AmountViewController()
{
    setTitle(QStringLiteral("账户明细"));
}

AmountViewController::~AmountViewController() = default;

void AmountViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    // The phone insets a table below a translucent bar by itself; ours starts below it.
    setEdgesForExtendedLayout(RectEdge::None);
    navigationItem()->setHidesBackButton(true);
    // The default back button is hidden above and replaced by this item, which pops the
    // controller.
    BackBarItem::install(this, [this] { handleBackItem(); });
    customAppear();
}

void AmountViewController::customAppear()
{
    // Sized to the view's bounds at load time; viewDidAppear fits it again.
    m_aTableView = new TableView(view()->bounds(), TableViewStyle::Plain);
    m_aTableView->setDelegate(this);
    m_aTableView->setDataSource(this);
    m_aTableView->setBackgroundColor(Qt::transparent);
    view()->addSubview(m_aTableView);
    downloadAccountDetails();
}

void AmountViewController::handleBackItem()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void AmountViewController::downloadAccountDetails()
{
    // The index goes back to 1 here; applyPage sets it again only if the page has entries.
    m_aPageIndex = 1;
    downloadAccountDetailsWithPages_isAdd(1, false);
}

void AmountViewController::downloadAccountDetailsWithPages_isAdd(qint32 page, bool add)
{
    // A call made while a page is loading is dropped, not queued.
    if (m_loadingPage)
        return;
    m_loadingPage = true;
    DriverAPI &api = DriverAPI::sharedInstance();
    const QString url = HtmlObject::newGenerateAccountDetailWithVer_tel_protocol_page(ClientVersion, api.dClientTel(),
                                                                                      api.dProcotol(), page);
    SystemLog::log(lcAccount(), QStringLiteral("账户明细 url = %1").arg(url));
    // page and add are captured, so the reply is applied as the page that was asked for.
    api.fetchArray(this, url, [this, page, add](const std::optional<QJsonDocument> &reply) {
        SystemLog::log(lcAccount(), QStringLiteral("账户明细 arr = %1").arg(Json::describe(reply)));
        applyPage(page, add, AccountReplies::accountDetails(reply));
    });
}

void AmountViewController::applyPage(qint32 page, bool add, const QList<QJsonObject> &entries)
{
    // Cleared first, so the next tap can request again even when the page came back empty or
    // failed.
    m_loadingPage = false;
    // A first page replaces the list; a failed reply yields no entries, so the table is emptied.
    if (!add)
        m_aAccountDetailArr.clear();
    // An empty page leaves the index unchanged, so the next tap asks for the same page again. For
    // example, with index 3 and an empty page 4, the next tap requests 4 again.
    if (!entries.isEmpty()) {
        m_aAccountDetailArr.append(entries);
        m_aPageIndex = page;
    }
    m_aTableView->reloadData();
}

int AmountViewController::tableView_numberOfRowsInSection(TableView *, int)
{
    // The extra row is the load-more row, so even an empty list shows one row.
    return int(m_aAccountDetailArr.size()) + 1;
}

double AmountViewController::tableView_heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRowHeight;
}

TableViewCell *AmountViewController::tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    // The load-more row is built new on every call, not dequeued.
    if (indexPath.row() >= m_aAccountDetailArr.size()) {
        auto *more = new TableViewCell(TableViewCellStyle::Default, QStringLiteral("LoadMoreCell"));
        more->textLabel()->setText(QStringLiteral("加载更多"));
        more->textLabel()->setTextAlignment(TextAlignment::Center);
        more->setAccessoryType(TableViewCellAccessoryType::None);
        return more;
    }

    const QString identifier = QStringLiteral("MoreUserAmountCell");
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    // The balance label is added once per new cell; its frame, colour and text are set on every
    // use below.
    if (!cell) {
        cell = new TableViewCell(TableViewCellStyle::Subtitle, identifier);
        cell->setAccessoryType(TableViewCellAccessoryType::None);
        auto *cash = new Label(QRectF());
        cash->setTag(kCashLabelTag);
        cell->addSubview(cash);
    }
    // The guard above keeps the row below the list size, so at() stays in range.
    const QJsonObject &entry = m_aAccountDetailArr.at(indexPath.row());
    cell->textLabel()->setFont(Font::systemFontOfSize(kEntryFontSize));
    cell->textLabel()->setText(QStringLiteral("%1: %2").arg(Json::text(entry, QStringLiteral("type")),
                                                            Json::text(entry, QStringLiteral("amount"))));
    cell->detailTextLabel()->setText(Json::text(entry, QStringLiteral("time")));
    auto *cash = static_cast<Label *>(cell->viewWithTag(kCashLabelTag));
    cash->setFrame(kCashFrame);
    cash->setTextColor(kCashColor);
    cash->setText(QStringLiteral("余额: %1").arg(Json::text(entry, QStringLiteral("cash"))));
    return cell;
}

void AmountViewController::tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    // Only the row whose index equals the list size, the load-more row, requests a page.
    if (indexPath.row() == m_aAccountDetailArr.size())
        downloadAccountDetailsWithPages_isAdd(m_aPageIndex + 1, true);
}

// The stack gives the view its final frame only after viewWillAppear: what was built
// to fill the view is fitted again here.
void AmountViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Refits the table, since the final frame arrives only here.
    m_aTableView->setFrame(view()->bounds());
}
