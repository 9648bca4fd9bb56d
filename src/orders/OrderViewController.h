// The orders tab's root. Signed out it lays the sign-in panel over its view; signed in
// it shows "当前订单" / "历史订单" in its navigation bar over the two order lists, opens
// the screens they ask for, and keeps the number of current orders as its badge.
//
// The badge shows the last count received with success, set again after every count
// reply; showing the tab signed out clears the badge but not that count.
#pragma once

#include "orders/CustomCurrentView.h"
#include "orders/CustomDriverLocationProtocol.h"
#include "orders/CustomEnterEvaluateProtocol.h"
#include "orders/CustomListView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/navigation/ViewController.h"
#include "ui/CustomLoginInDelegate.h"
#include "ui/LoginGate.h"
#include "ui/LoginView.h" // the gate hands out its panel

#include <QPointer>

struct Notification;

class OrderViewController : public ViewController,
                            public CustomLoginInDelegate,
                            public CustomEnterEvaluateProtocol,
                            public CustomDriverLocationProtocol
{
    Q_OBJECT
public:
    explicit OrderViewController(QObject *parent = nullptr);
    ~OrderViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void addLoginView();
    void delteLoginView();
    void addTableViewAndSegmentedControl();
    void deleteTableViewAndSegmentedControl();
    void handleOrderSegmentedControl(SegmentedControl *sender);
    void downloadOrderCounter() override;

    // "loginSuccess" and "loginOrNot".
    void handleLoginInNotify(const Notification &notification);
    void handleLoginOrNotNotify(const Notification &notification);

    void customLoginInSuccessDelegate() override;
    void customEnterMapViewForDriverLocation(const QJsonObject &order) override;
    void customEnterEvaluareVC(const QString &orderID) override;
    void customEnterOrderDetailVC(const QString &orderID) override;

    LoginView *oLoginView() const { return m_loginGate.panel(); }
    SegmentedControl *oSegmentedControl() const { return m_oSegmentedControl; }
    CustomCurrentView *oCurrentOrderView() const { return m_oCurrentOrderView; }
    CustomListView *oListOrderView() const { return m_oListOrderView; }
    qint64 oBadgeCount() const { return m_oBadgeCount; }

private:
    void refreshLists();
    void showBadge();

    LoginGate m_loginGate;
    QPointer<SegmentedControl> m_oSegmentedControl;
    QPointer<CustomCurrentView> m_oCurrentOrderView;
    QPointer<CustomListView> m_oListOrderView;
    qint64 m_oBadgeCount = 0;
};
