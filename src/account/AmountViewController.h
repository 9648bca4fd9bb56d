// The account statement: the signed-in customer's movements, page by page, with a
// last row "加载更多" for the next page.
#pragma once

#include "platform/ui/lists/TableView.h"
#include "platform/ui/navigation/ViewController.h"

#include <QJsonObject>
#include <QList>

class AmountViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    AmountViewController();
    ~AmountViewController() override;

    TableView *aTableView() const { return m_aTableView; }
    QList<QJsonObject> aAccountDetailArr() const { return m_aAccountDetailArr; }
    qint32 aPageIndex() const { return m_aPageIndex; }
    bool isLoadingPage() const { return m_loadingPage; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void customAppear();
    void handleBackItem();
    void downloadAccountDetails();
    void downloadAccountDetailsWithPages_isAdd(qint32 page, bool add);

    int tableView_numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    double tableView_heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void applyPage(qint32 page, bool add, const QList<QJsonObject> &entries);

    TableView *m_aTableView = nullptr;
    QList<QJsonObject> m_aAccountDetailArr;
    qint32 m_aPageIndex = 0;
    // One page at a time: a second "加载更多" before the answer would append the same
    // movements twice.
    bool m_loadingPage = false;
};
