// The sex chooser the user centre pushes: "男" and "女", the current one checked; a
// tap hands the choice to the delegate and leaves.
#pragma once

#include "account/SelectSexProtocol.h"
#include "platform/ui/core/WeakDelegate.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/navigation/ViewController.h"

#include <QStringList>

// Acts as its own table data source and delegate. The opener sets the current sex and the delegate
// before pushing.
class SexViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    SexViewController();
    ~SexViewController() override;

    SelectSexProtocol *sDelegate() const { return m_sDelegate.get(); }
    void setSDelegate(SelectSexProtocol *delegate) { m_sDelegate = delegate; }
    QString sSex() const { return m_sSex; }
    // Compared by text against "男" and "女"; any other value checks no row.
    void setSSex(const QString &sex) { m_sSex = sex; }
    TableView *sTableView() const { return m_sTableView; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void customAppear();
    void handleBackItem();

    int tableView_numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    TableView *m_sTableView = nullptr;
    QStringList m_sArray;
    // get() may give null, so the tap checks it before reporting.
    WeakDelegate<SelectSexProtocol> m_sDelegate;
    QString m_sSex;
};
