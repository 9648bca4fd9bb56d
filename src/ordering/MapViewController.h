// The map tab's root screen: a map/list switch in its title bar over the nearby-driver
// map and list, the driver centre for the driver the customer picks, and, once per run
// when its view first loads, the session restore, the version check and "loginOrNot".
#pragma once

#include "ordering/CustomMapAndTableProtocol.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/navigation/ViewController.h"

#include <QJsonDocument>
#include <QPointer>
#include <QString>

#include <optional>

class CustomMapView;
class CustomTableView;
class SegmentedControl;
struct Notification;

class MapViewController : public ViewController, public CustomMapAndTableProtocol, public AlertViewDelegate
{
    Q_OBJECT
public:
    explicit MapViewController(QObject *parent = nullptr);
    ~MapViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void customAppear();

    void handleSegmentedIndexChanged();
    void UISegmentedControlSelectMap();
    void enterDriverInfoCenterWithDic_withBool(const DriverInfo &driver, bool fromMap) override;

    // "mapPageGoOrderPage": "1" means a one-key booking was dispatched.
    void messagedeal(const Notification &notification);
    void mapCheckVersionUpdate();
    void handleVersionReply(const std::optional<QJsonDocument> &reply);
    void alertView_clickedButtonAtIndex(AlertView *alertView, int buttonIndex) override;

    // Sent by the tab bar's delegate each time the customer selects the map tab while
    // this screen is on top of its stack.
    void reflashDriverListInfo();

    bool prefersStatusBarHidden() const { return false; }

    CustomMapView *mMView() const { return m_mMView; }
    CustomTableView *mTView() const { return m_mTView; }
    bool mMapOrList() const { return m_mMapOrList; }
    QString mUpdateUrl() const { return m_mUpdateUrl; }
    SegmentedControl *segmentedControl() const;

private:
    void restoreSession();

    CustomMapView *m_mMView = nullptr;
    CustomTableView *m_mTView = nullptr;
    bool m_mMapOrList = false;
    QString m_mUpdateUrl;
};
