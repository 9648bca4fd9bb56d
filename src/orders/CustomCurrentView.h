// The current orders of the signed-in customer, under the payment-QR card: orders a
// driver has accepted (photo, stars, name, phone, the driver's position and a call
// sheet) and, below them, orders still being dispatched (each with a cancel button).
//
// Every dialog acts on the order whose button opened it, captured at the tap, because
// a reply may rebuild the lists while the dialog is up.
#pragma once

#include "orders/CustomDriverLocationProtocol.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/WeakDelegate.h"
#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/IndexPath.h"
#include "platform/ui/lists/TableView.h"

#include <QJsonObject>
#include <QList>

class Button;
class TableViewCell;
class ViewController;

class CustomCurrentView : public View,
                          public TableViewDataSource,
                          public TableViewDelegate,
                          public AlertViewDelegate,
                          public ActionSheetDelegate
{
    Q_OBJECT
public:
    // Cell parts, found again by tag on every hand-out.
    enum Tag {
        PhotoTag = 3011,
        StarsTag = 3012,
        StatusTag = 3013,
        Label1Tag = 3014,
        Value1Tag = 3015,
        Label2Tag = 3016,
        Value2Tag = 3017,
        LocationTag = 3018,
        CallTag = 3019,
        CancelTag = 3020,
    };
    enum DialogTag { CancelConfirmTag = 1, CancelResultTag = 2 };

    explicit CustomCurrentView(const QRectF &frame);
    ~CustomCurrentView() override;

    void downloadCurrentOrderInfo();
    void customReloadTableView();
    // The screen whose view holds this one, or nullptr.
    ViewController *viewController() const;

    CustomDriverLocationProtocol *cDelegate() const { return m_cDelegate.get(); }
    void setCDelegate(CustomDriverLocationProtocol *delegate) { m_cDelegate = delegate; }
    QList<QJsonObject> cCurrentOrderArr() const { return m_cCurrentOrderArr; }
    void setCCurrentOrderArr(const QList<QJsonObject> &orders) { m_cCurrentOrderArr = orders; }
    QList<QJsonObject> cDistributionArr() const { return m_cDistributionArr; }
    void setCDistributionArr(const QList<QJsonObject> &orders) { m_cDistributionArr = orders; }
    TableView *cTableView() const { return m_cTableView; }
    IndexPath cSelectTableViewIndexPath() const { return m_cSelectTableViewIndexPath; }

    void handleCancelOrderBtn(Button *sender);
    void handleCallBtn(Button *sender);
    void handleLocationBtn(Button *sender);

    // Rows of the accepted section with a accepted and d dispatching orders: the
    // empty-list row stands there only when both lists are empty.
    static int acceptedSectionRows(int accepted, int dispatching);
    // "来途中 ", "已就位 [订单验证码:…]" and so on; empty for a status that is not accepted.
    static QString statusText(const QJsonObject &order);
    static bool isAccepted(const QJsonObject &order);
    // What the dialler gets: the digits and "+" of a number; empty when none is left.
    static QString dialledNumber(const QString &number);

    // TableViewDataSource
    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableView_numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    // TableViewDelegate
    double tableView_heightForHeaderInSection(TableView *tableView, int section) override;
    View *tableView_viewForHeaderInSection(TableView *tableView, int section) override;
    double tableView_heightForFooterInSection(TableView *tableView, int section) override;
    double tableView_heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    // Dialogs
    void alertView_clickedButtonAtIndex(AlertView *alertView, int buttonIndex) override;
    void actionSheet_clickedButtonAtIndex(ActionSheet *actionSheet, int buttonIndex) override;

private:
    TableViewCell *makeCell();
    void showDispatching(TableViewCell *cell, const QJsonObject &order);
    void showAccepted(TableViewCell *cell, const QJsonObject &order);
    void showEmpty(TableViewCell *cell);
    // The row of the cell that holds the button (kept and logged), invalid when none.
    IndexPath rowOfButton(Button *sender);
    void applyReply(const std::optional<QJsonDocument> &reply);
    void cancelOrder(const QString &orderID);
    void refreshAfterDialog();

    TableView *m_cTableView = nullptr;
    IndexPath m_cSelectTableViewIndexPath;
    WeakDelegate<CustomDriverLocationProtocol> m_cDelegate;
    QList<QJsonObject> m_cCurrentOrderArr;
    QList<QJsonObject> m_cDistributionArr;
};
