/*
 * Shows one past order in a grouped table of two sections. customAppear sets the row titles,
 * builds the table and asks the server for the order; the reply, read by OrdersReplies::detail,
 * becomes m_cOrderInfoDic and the table is reloaded. Section 0 has one row per title, each value
 * read from the reply under the key at the same index of detailKeys. Section 1 has a fixed title
 * row and a row with the evaluation text and its date. Row counts depend on the reply's size, so
 * both sections stay empty until it arrives.
 */
#include "orders/ListDetailViewController.h"

#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "orders/OrdersLog.h"
#include "orders/OrdersReplies.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/View.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "ui/BackBarItem.h"
#include "ui/Utils.h"

namespace {

// One identifier per cell kind, so a dequeued cell already carries the subviews of its kind;
// evaluation cells rely on this for their tagged labels.
const QString kDetailIdentifier = QStringLiteral("OrderListCell");
const QString kTitleIdentifier = QStringLiteral("evalIdentifier");
const QString kEvaluationIdentifier = QStringLiteral("evalContentIdentifier");
// Index of "driverName" in detailKeys and of its title in m_lArray; the three must change
// together.
const int kDriverNameRow = 5;
constexpr double kSectionGap = 10;
constexpr double kEvaluationTextSize = 14;
constexpr QColor kEvaluationTitleColour{0x7F, 0x7F, 0x7F};

// A cell made at the size its row has never hears of a resize, so its own labels would
// keep their empty frames: it is laid out once when made.
TableViewCell *laidOut(TableViewCell *cell)
{
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    return cell;
}

} // namespace

ListDetailViewController::ListDetailViewController(QObject *parent) : ViewController(parent)
{
    setTitle(QStringLiteral("消费详情"));
}

ListDetailViewController::~ListDetailViewController() = default;

QStringList ListDetailViewController::detailKeys()
{
    return {QStringLiteral("orderID"),    QStringLiteral("startAddress"), QStringLiteral("endAddress"),
            QStringLiteral("daijiaTime"), QStringLiteral("endTime"),      QStringLiteral("driverName"),
            QStringLiteral("agentName"),  QStringLiteral("totalPrice")};
}

QString ListDetailViewController::evaluationDate(const QString &evaluationTime)
{
    // Eight or more characters give the text before the first space, e.g. "abcd efgh" gives
    // "abcd"; a text with no space is returned whole, and a missing time gives an empty date.
    if (evaluationTime.size() < 8)
        return QStringLiteral("");
    return evaluationTime.section(QLatin1Char(' '), 0, 0);
}

void ListDetailViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The table starts below the bar, or its first row would hide under it.
    setEdgesForExtendedLayout(RectEdge::None);
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    navigationItem()->setHidesBackButton(true);
    // Replaces the hidden default back button with one that pops this screen.
    BackBarItem::install(this, [this] { handleBackItem(); });
    customAppear();
}

void ListDetailViewController::customAppear()
{
    // Titles in the order of detailKeys; section 0 shows as many rows as this list has.
    m_lArray = {QStringLiteral("订单编号"),
                QStringLiteral("开始地址"),
                QStringLiteral("结束地址"),
                QStringLiteral("开始时间"),
                QStringLiteral("结束时间"),
                QStringLiteral("司机姓名"),
                QStringLiteral("%1公司").arg(serviceWord()),
                QStringLiteral("消费金额")};
    m_lTableView = new TableView(view()->bounds(), TableViewStyle::Grouped);
    m_lTableView->setDelegate(this);
    m_lTableView->setDataSource(this);
    m_lTableView->setBackgroundColor(Qt::transparent);
    view()->addSubview(m_lTableView);

    DriverAPI &api = DriverAPI::sharedInstance();
    const QString url = HtmlObject::newGenerateOrderInfoWithVer_orderID_tel_protocol(ClientVersion, m_orderID,
                                                                                     api.dClientTel(), api.dProcotol());
    SystemLog::log(lcOrders(), QStringLiteral("订单详情 url = %1").arg(url));
    // The reply replaces m_cOrderInfoDic, which may hold no value when no usable reply came; the
    // reload then shows no rows.
    api.fetchDictionary(this, url, [this](const std::optional<QJsonDocument> &reply) {
        m_cOrderInfoDic = OrdersReplies::detail(reply);
        SystemLog::log(lcOrders(), QStringLiteral("订单详情 dics = %1").arg(Json::describe(reply)));
        customReloadListTableView();
    });
}

void ListDetailViewController::handleBackItem()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void ListDetailViewController::customReloadListTableView()
{
    SystemLog::log(lcOrders(), QStringLiteral("***CustomListView customReloadListTableView"));
    if (m_lTableView)
        m_lTableView->reloadData();
}

int ListDetailViewController::numberOfSectionsInTableView(TableView *)
{
    return 2;
}

int ListDetailViewController::tableView_numberOfRowsInSection(TableView *, int section)
{
    const qsizetype keys = m_cOrderInfoDic ? m_cOrderInfoDic->size() : 0;
    if (section == 0)
        return keys > 8 ? int(m_lArray.size()) : 0;
    // The title and evaluation rows appear as soon as the reply has any key.
    return keys >= 1 ? 2 : 0;
}

double ListDetailViewController::tableView_heightForHeaderInSection(TableView *, int)
{
    // Header and footer both use kSectionGap, so adjacent sections sit 20 apart.
    return kSectionGap;
}

double ListDetailViewController::tableView_heightForFooterInSection(TableView *, int)
{
    return kSectionGap;
}

void ListDetailViewController::tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
}

TableViewCell *ListDetailViewController::tableView_cellForRowAtIndexPath(TableView *tableView,
                                                                         const IndexPath &indexPath)
{
    // A missing reply reads as an empty object, so every value below comes out null and shows
    // empty.
    const QJsonObject info = m_cOrderInfoDic.value_or(QJsonObject());
    if (indexPath.section() == 0) {
        TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kDetailIdentifier);
        if (!cell) {
            cell = laidOut(new TableViewCell(TableViewCellStyle::Value2, kDetailIdentifier));
            cell->textLabel()->setTextAlignment(TextAlignment::Left);
            // This setup runs only when the cell is made, and a reused cell keeps it; two lines
            // let a longer value wrap instead of being cut.
            cell->detailTextLabel()->setNumberOfLines(2);
        }
        const int row = indexPath.row();
        cell->textLabel()->setText(m_lArray.value(row));
        // value() gives an empty title and key for a row past the lists' end rather than failing.
        const QString key = detailKeys().value(row);
        QString value = key == QLatin1String("orderID") ? Json::identifier(info, key) : Json::text(info, key);
        if (row == kDriverNameRow)
            value = Utils::getDiverName(value);
        // A missing key gives a null text, which is shown as an empty one.
        cell->detailTextLabel()->setText(value.isNull() ? QStringLiteral("") : value);
        return cell;
    }
    if (indexPath.row() == 0) {
        TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kTitleIdentifier);
        if (!cell) {
            cell = laidOut(new TableViewCell(TableViewCellStyle::Default, kTitleIdentifier));
            cell->setSelectionStyle(TableViewCellSelectionStyle::None);
            cell->setBackgroundColor(kEvaluationTitleColour);
            // The title never changes, so it is set only when the cell is made.
            cell->textLabel()->setText(QStringLiteral("评价详情"));
        }
        return cell;
    }
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kEvaluationIdentifier);
    if (!cell) {
        cell = laidOut(new TableViewCell(TableViewCellStyle::Value2, kEvaluationIdentifier));
        // The labels are added only to new cells; reuse under kEvaluationIdentifier is what lets
        // viewWithTag find them later. The time label starts at x 240, where the 225-wide
        // evaluation label that starts at 15 ends.
        auto *evaluation = new Label(QRectF(15, 10, 225, 20));
        evaluation->setTag(EvaluationTag);
        auto *time = new Label(QRectF(240, 10, 80, 20));
        time->setTag(EvaluationTimeTag);
        for (Label *label : {evaluation, time}) {
            label->setFont(Font::boldSystemFontOfSize(kEvaluationTextSize));
            label->setBackgroundColor(Qt::transparent);
            cell->addSubview(label);
        }
    }
    const QString evaluation = Json::text(info, QStringLiteral("evaluation"));
    // The static casts hold because only this code creates cells under this identifier, and it
    // tags only Labels.
    static_cast<Label *>(cell->viewWithTag(EvaluationTag))
        ->setText(evaluation.isNull() ? QStringLiteral("") : evaluation);
    static_cast<Label *>(cell->viewWithTag(EvaluationTimeTag))
        ->setText(evaluationDate(Json::text(info, QStringLiteral("evaluationtime"))));
    return cell;
}
