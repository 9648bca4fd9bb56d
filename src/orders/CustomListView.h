// The customer's past orders, page by page, with a last row "加载更多" that appends the
// next page. A tap opens an order's detail, the evaluate button (finished orders only)
// its evaluation, both through the host; a swipe hides an order after a confirmation.
//
// Replies are applied on the main thread in the order the customer asked for them: a
// fresh first page makes every reply still on its way stale, and only one next page
// is asked for at a time.
#pragma once

#include "orders/CustomEnterEvaluateProtocol.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/WeakDelegate.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/IndexPath.h"
#include "platform/ui/lists/TableView.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <optional>

class Button;

class CustomListView : public View, public TableViewDataSource, public TableViewDelegate, public AlertViewDelegate
{
    Q_OBJECT
public:
    enum Tag {
        PhotoTag = 3001,
        NameTitleTag = 3002,
        NameTag = 3003,
        TimeTitleTag = 3004,
        TimeTag = 3005,
        AddressTitleTag = 3006,
        AddressTag = 3007,
        EvaluateTag = 3008,
    };

    explicit CustomListView(const QRectF &frame);
    ~CustomListView() override;

    void downloadCurrentOrderInfo(const QString &page);
    void downloadCurrentOrderInfo_isAdd(const QString &page, bool add);
    void loadMore();
    void customReloadListTableView();
    void handleEvaluateBtn(Button *sender);

    CustomEnterEvaluateProtocol *cDelegate() const { return m_cDelegate.get(); }
    void setCDelegate(CustomEnterEvaluateProtocol *delegate) { m_cDelegate = delegate; }
    QList<QJsonObject> cListOrderArr() const { return m_cListOrderArr; }
    void setCListOrderArr(const QList<QJsonObject> &orders) { m_cListOrderArr = orders; }
    QString pagenumber() const { return m_pagenumber; }
    TableView *cTableView() const { return m_cTableView; }
    bool isLoadingMore() const { return m_loadingMore; }

    // TableViewDataSource
    int tableView_numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    bool tableView_canEditRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableView_commitEditingStyle_forRowAtIndexPath(TableView *tableView, TableViewCellEditingStyle style,
                                                        const IndexPath &indexPath) override;
    // TableViewDelegate
    double tableView_heightForHeaderInSection(TableView *tableView, int section) override;
    double tableView_heightForFooterInSection(TableView *tableView, int section) override;
    double tableView_heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    // AlertViewDelegate
    void alertView_clickedButtonAtIndex(AlertView *alertView, int buttonIndex) override;

private:
    TableViewCell *makeOrderCell();
    void applyPage(const std::optional<QJsonDocument> &reply, const QString &page, bool add);

    TableView *m_cTableView = nullptr;
    QString m_pagenumber = QStringLiteral("0");
    IndexPath m_cSelectTableViewIndexPath;
    WeakDelegate<CustomEnterEvaluateProtocol> m_cDelegate;
    QList<QJsonObject> m_cListOrderArr;
    // Bumped by every first-page fetch; a reply asked for under another value is stale.
    quint64 m_listGeneration = 0;
    bool m_loadingMore = false;
};
