// The screen that follows a successful one-key booking: a 60-second ring, a status
// poll every five seconds, and exactly one report (dispatched, busy, given up, or the
// result of cancelling what is left), after which it closes and posts its creator's
// notification with "1" (dispatched) or "2" (not dispatched).
#pragma once

#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/navigation/ViewController.h"
#include "ui/OrderCancellation.h"
#include "ui/ProgressMessages.h"

#include <QJsonDocument>
#include <QString>

#include <optional>

class CountdownView;

class CountdownViewController : public ViewController,
                                public TableViewDataSource,
                                public TableViewDelegate,
                                public AlertViewDelegate,
                                public ActionSheetDelegate,
                                public ProgressMessages
{
    Q_OBJECT
public:
    CountdownViewController(const QString &orderId, const QString &noticeMessageTag);
    CountdownViewController(const QString &orderIds, int needTimes, const QString &noticeMessageTag);
    ~CountdownViewController() override;

    void viewDidLoad() override;
    void customAppear();

    void observeValueForKeyPath(qint64 newValue);
    void listenOrderStatus();
    void cancelOrders();
    void cancelOrdersWithAlertTag(bool showsResult);
    void handleBackItem();
    void customReloadTableView();

    void actionSheet_clickedButtonAtIndex(ActionSheet *actionSheet, int buttonIndex) override;
    void alertView_clickedButtonAtIndex(AlertView *alertView, int buttonIndex) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableView_numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    double tableView_heightForFooterInSection(TableView *tableView, int section) override;

    // The handling of one status reply on the main thread; the poll's completion lands here.
    void handleOrderStatusReply(const std::optional<QJsonDocument> &reply);
    void handleCancelReply(OrderCancellation::Outcome outcome);

    TableView *cTableView() const { return m_cTableView; }
    CountdownView *cCountdownView() const { return m_cCountdownView; }
    QString cOrderStatusStr() const { return m_cOrderStatusStr; }
    QString cOrderId() const { return m_cOrderId; }
    int cSuccessOrderNumber() const { return m_cSuccessOrderNumber; }
    int cFalseOrderNumber() const { return m_cFalseOrderNumber; }
    QString cNoticeMessageTag() const { return m_cNoticeMessageTag; }
    QString cMessageintCode() const { return m_cMessageintCode; }
    int cTime() const { return m_cTime; }
    bool cTag() const { return m_cTag; }

    // How long the all-decided message stays before its report.
    static constexpr double DecidedReportDelaySeconds = 1.5;

private:
    void stopCountdown();
    void showBusySheet(const QString &title);
    void reportWhenDecided();
    void reportDecidedList();

    TableView *m_cTableView = nullptr;
    CountdownView *m_cCountdownView = nullptr;
    QString m_cOrderStatusStr;
    QString m_cOrderId;
    int m_cSuccessOrderNumber = 0;
    int m_cFalseOrderNumber = 0;
    QString m_cNoticeMessageTag;
    QString m_cMessageintCode;
    int m_cTime = 60;
    bool m_cTag = false;
    bool m_decidedReportPending = false;
    bool m_closed = false;
};
