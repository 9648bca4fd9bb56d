// The customer's account screen ("个人中心"). Signed out it holds the sign-in panel;
// signed in, a table of the stored session record (name, sex, payment password and QR
// code, common addresses, account number, card date, balance) with the edit screens
// behind its rows, and the sign-out button.
//
// The record is changed only on the main thread, through the record's one locked
// update, and only while it still belongs to the sign-in that asked.
#pragma once

#include "account/MofifyNameProtocol.h"
#include "account/SelectSexProtocol.h"
#include "model/UserInfo.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/navigation/ViewController.h"
#include "ui/CustomLoginInDelegate.h"
#include "ui/LoginGate.h"
#include "ui/LoginView.h"

#include <QPointer>
#include <functional>

class UserCenterViewController : public ViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public CustomLoginInDelegate,
                                 public MofifyNameProtocol,
                                 public SelectSexProtocol
{
    Q_OBJECT
public:
    UserCenterViewController();
    ~UserCenterViewController() override;

    TableView *uTableView() const { return m_uTableView; }
    LoginView *uLoginView() const { return m_loginGate.panel(); }
    UserInfo uInfo() const { return m_uInfo; }
    Button *exitButton() const { return m_exitButton; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning();
    void customAppear();
    void handleBackItem();

    void addTableView();
    void deleteTableView();
    void addLoginView();
    void deleteLoginView();
    void update();
    void customReloadTableView();
    void handleExitBtn();
    void getMemberCardInfo();

    void customLoginInSuccessDelegate() override;
    void customModifyUserName(const QString &name) override;
    void customSelectSex(const QString &sex) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableView_numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    double tableView_heightForHeaderInSection(TableView *tableView, int section) override;
    double tableView_heightForFooterInSection(TableView *tableView, int section) override;
    void tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void pushScreen(ViewController *screen);
    void pushCommonAddressScreen();
    QString valueForRow(const IndexPath &indexPath) const;
    // Sends one profile change; on success the record's field is set by apply.
    void saveProfileField(const QString &url, const QString &tel, const QString &token,
                          std::function<void(UserInfo &)> apply);
    void rereadAndReload();

    QPointer<TableView> m_uTableView;
    LoginGate m_loginGate;
    QPointer<Button> m_exitButton;
    UserInfo m_uInfo;
    QString m_uCreateTime;
    QString m_uAmount;
    bool m_observing = false;
};
