// What the list screens under the More tab's "关于" share: the palette's background under
// our back item, and a grouped, see-through table that fills the view and sits below the
// bars. A screen fills in its rows in customAppear.
#pragma once

#include "platform/ui/lists/TableView.h"
#include "platform/ui/navigation/ViewController.h"

#include <QPointer>

class MenuScreen : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    explicit MenuScreen(QObject *parent = nullptr);
    ~MenuScreen() override;

    // The background and the back item in place of the navigation bar's own, then
    // customAppear.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void handleBackItem();
    virtual void customAppear() = 0;

    TableView *aTableView() const { return m_tableView; }

    // Made with the view's bounds and added to the view.
    static TableView *addTable(ViewController *screen, TableViewDataSource *source, TableViewDelegate *delegate);

protected:
    QPointer<TableView> m_tableView;
};
