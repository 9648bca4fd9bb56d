/*
 * Lets the customer pick a sex from a grouped table built at load over the fixed list "男", "女". A
 * row is checked when its text equals m_sSex, which the opener sets before pushing. A tap on
 * either row, even the one already checked, reports that row's text to the weak delegate and pops
 * the screen.
 */
#include "account/SexViewController.h"

#include "config/FlatUI.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "ui/BackBarItem.h"

SexViewController::SexViewController()
{
    setTitle(QStringLiteral("性别"));
}

SexViewController::~SexViewController() = default;

void SexViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    // The phone insets a table below a translucent bar by itself; ours starts below it.
    setEdgesForExtendedLayout(RectEdge::None);
    BackBarItem::install(this, [this] { handleBackItem(); });
    customAppear();
}

void SexViewController::customAppear()
{
    // The order here fixes the rows: row 0 is "男" and row 1 is "女".
    m_sArray = {QStringLiteral("男"), QStringLiteral("女")};
    // Built from the bounds at load; viewDidAppear fits it again.
    m_sTableView = new TableView(view()->bounds(), TableViewStyle::Grouped);
    m_sTableView->setDelegate(this);
    m_sTableView->setDataSource(this);
    m_sTableView->setBackgroundColor(Qt::transparent);
    view()->addSubview(m_sTableView);
}

void SexViewController::handleBackItem()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

int SexViewController::tableView_numberOfRowsInSection(TableView *, int)
{
    // Two rows, from the list.
    return int(m_sArray.size());
}

TableViewCell *SexViewController::tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const QString identifier = QStringLiteral("MoreUserSexCell");
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = new TableViewCell(TableViewCellStyle::Value1, identifier);
    // QStringList::value gives an empty text for a row outside the list.
    const QString sex = m_sArray.value(indexPath.row());
    cell->textLabel()->setText(sex);
    // A current value that matches neither row, such as an empty one, leaves both rows unchecked.
    cell->setAccessoryType(m_sSex == sex ? TableViewCellAccessoryType::Checkmark : TableViewCellAccessoryType::None);
    return cell;
}

void SexViewController::tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    // The delegate may be gone; the screen is popped either way.
    if (SelectSexProtocol *delegate = m_sDelegate.get())
        delegate->customSelectSex(m_sArray.value(indexPath.row()));
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// The stack gives the view its final frame only after viewWillAppear: what was built
// to fill the view is fitted again here.
void SexViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    m_sTableView->setFrame(view()->bounds());
}
