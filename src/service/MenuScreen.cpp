/*
 * Gives the screens built on it a shared setup. viewDidLoad sets the background and the back item,
 * then calls the subclass's customAppear, which builds m_tableView, for instance with addTable.
 * Each time the screen appears, viewWillAppear then insets that table below the bars.
 */
#include "service/MenuScreen.h"

#include "config/FlatUI.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "service/BarInsets.h"
#include "ui/BackBarItem.h"

MenuScreen::MenuScreen(QObject *parent) : ViewController(parent) {}

MenuScreen::~MenuScreen() = default;

void MenuScreen::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    // The system back button is hidden so that only BackBarItem's item shows.
    navigationItem()->setHidesBackButton(true);
    BackBarItem::install(this, [this] { handleBackItem(); });
    customAppear();
}

void MenuScreen::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    BarInsets::insetBelowBars(this, m_tableView);
}

void MenuScreen::handleBackItem()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

TableView *MenuScreen::addTable(ViewController *screen, TableViewDataSource *source, TableViewDelegate *delegate)
{
    // Takes the view's bounds as they stand at the call; the table does not follow a later change
    // of size by itself.
    auto *table = new TableView(screen->view()->bounds(), TableViewStyle::Grouped);
    table->setDelegate(delegate);
    table->setDataSource(source);
    table->setBackgroundColor(Qt::transparent);
    screen->view()->addSubview(table);
    return table;
}
