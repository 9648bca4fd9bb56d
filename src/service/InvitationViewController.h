// "邀请码": the customer's invitation card, a row that sends the code to a friend by
// text message and a row that activates a code received from someone else.
#pragma once

#include "platform/services/MessageComposeViewController.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/navigation/ViewController.h"

#include <QJsonDocument>
#include <QPointer>
#include <optional>

class InvitationViewController : public ViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public AlertViewDelegate,
                                 public MessageComposeViewControllerDelegate
{
    Q_OBJECT
public:
    explicit InvitationViewController(QObject *parent = nullptr);
    ~InvitationViewController() override;

    // Called after construction and before the view loads.
    void initCode_WithMoney(const QString &code, int money);

    void viewDidLoad() override;
    void handleBackItem();
    void customAppear();

    void enterMessageShare();
    void activityAuthCode();
    void getActivityOneCouponCodeWith(const QString &code);
    // Asks for the customer's own code when the screen was given none; nothing calls it.
    void downloadInvitationCode();

    // The text message that carries the code to a friend.
    QString messageBody() const;

    int tableView_numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    double tableView_heightForHeaderInSection(TableView *tableView, int section) override;
    View *tableView_viewForHeaderInSection(TableView *tableView, int section) override;
    void tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void alertView_clickedButtonAtIndex(AlertView *alertView, int buttonIndex) override;
    void messageComposeViewController_didFinishWithResult(MessageComposeViewController *controller,
                                                          MessageComposeResult result) override;

    TableView *iTableView() const { return m_tableView; }
    QString iCodeStr() const { return m_codeStr; }
    double iInvitationMonry() const { return m_invitationMonry; }

private:
    QPointer<TableView> m_tableView;
    QString m_codeStr;
    double m_invitationMonry = 0;
};
