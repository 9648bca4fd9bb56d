// The page of one driver: his card, a hotline button, one-key booking (through the
// sign-in panel when needed, a confirmation, then the dispatch countdown) and the
// customers' evaluations of him.
#pragma once

#include "model/DriverInfo.h"
#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/navigation/ViewController.h"
#include "ui/CustomLoginInDelegate.h"
#include "ui/LoginGate.h"
#include "ui/LoginView.h" // the gate hands out its panel

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <optional>

class Button;
class ImageView;
class Label;
class RatingView;
class TapGestureRecognizer;
struct Notification;

class DriverCenterViewController : public ViewController,
                                   public TableViewDataSource,
                                   public TableViewDelegate,
                                   public AlertViewDelegate,
                                   public ActionSheetDelegate,
                                   public CustomLoginInDelegate
{
    Q_OBJECT
public:
    explicit DriverCenterViewController(const DriverInfo &driverInfo);
    ~DriverCenterViewController() override;

    void viewDidLoad() override;
    void customAppear();

    void handleScanBigPic();
    void handleCallBtn();
    void enterSystemCallEventWithTel(const QString &tel);
    void handleSelectedBtn();
    void addLoginView();
    void deleteLoginView();
    void customLoginInSuccessDelegate() override;
    void getOnePointReverseDriver();
    void getUserEvaluateContent();
    void messagedeal(const Notification &notification);
    void handleBackItem();

    void actionSheet_clickedButtonAtIndex(ActionSheet *actionSheet, int buttonIndex) override;
    void alertView_clickedButtonAtIndex(AlertView *alertView, int buttonIndex) override;

    int tableView_numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QString tableView_titleForHeaderInSection(TableView *tableView, int section) override;
    double tableView_heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    // The evaluating customer's number as the page shows it (and logs it).
    static QString generateClientMobilePhone(const QString &tel);
    // The order identifiers of a booking reply as one text for the countdown: a list
    // joined with ",", a single text or number as it is; empty when there are none.
    static QString joinedOrderIDs(const QJsonObject &reply);

    void handleBookingReply(const std::optional<QJsonDocument> &reply);
    void handleEvaluations(const std::optional<QJsonDocument> &reply);

    DriverInfo dDriverInfo() const { return m_dDriverInfo; }
    LoginView *dLoginView() const { return m_loginGate.panel(); }
    bool dSmallOrBig() const { return m_dSmallOrBig; }
    ImageView *dDriverImgView() const { return m_dDriverImgView; }
    TableView *dTableView() const { return m_dTableView; }
    QList<QJsonObject> dEvaluateArr() const { return m_dEvaluateArr; }
    Button *callButton() const { return m_callBtn; }
    Button *oneKeyButton() const { return m_oneKeyBtn; }
    Label *statusLabel() const { return m_statusLabel; }
    bool isBooking() const { return m_booking; }

    enum Tag { TelTag = 701, DateTag = 702, ContentTag = 703, StarsTag = 704 };
    enum AlertTag { ConfirmAlertTag = 711 };

private:
    Button *makeButton(const QRectF &frame, const QString &title, const QString &icon);
    void showCountdown(const QString &orderIDs);

    DriverInfo m_dDriverInfo;
    LoginGate m_loginGate;
    bool m_dSmallOrBig = true;
    ImageView *m_dDriverImgView = nullptr;
    TapGestureRecognizer *m_dTapGesture = nullptr;
    TableView *m_dTableView = nullptr;
    QList<QJsonObject> m_dEvaluateArr;
    Button *m_callBtn = nullptr;
    Button *m_oneKeyBtn = nullptr;
    Label *m_statusLabel = nullptr;
    bool m_booking = false;
};
