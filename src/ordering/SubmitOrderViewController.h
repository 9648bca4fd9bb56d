// The order form, root of the second tab: start address (the map's resolved address,
// or one chosen in the address search), contact phone (the signed-in phone, typed, or
// picked from the address book), time and number of drivers; confirmed in an alert and
// sent as the form variant of submitOrder.do. Signed out, the sign-in panel stands in
// its place. A sent order (or the day's limit) leads to the orders tab.
#pragma once

#include "ordering/ChoseAddressProtocol.h"
#include "platform/services/PeoplePickerNavigationController.h"
#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/text/TextField.h"
#include "ui/CustomLoginInDelegate.h"
#include "ui/ProgressMessages.h"

#include <QJsonDocument>
#include <QPointer>
#include <QString>
#include <optional>

struct Notification;
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/TapGestureRecognizer.h"
#include "ui/LoginGate.h"
#include "ui/LoginView.h" // the gate hands out its panel

class SubmitOrderViewController : public ViewController,
                                  public CustomLoginInDelegate,
                                  public ChoseAddressProtocol,
                                  public TableViewDataSource,
                                  public TableViewDelegate,
                                  public TextFieldDelegate,
                                  public ActionSheetDelegate,
                                  public AlertViewDelegate,
                                  public PeoplePickerNavigationControllerDelegate,
                                  public ProgressMessages
{
    Q_OBJECT
public:
    explicit SubmitOrderViewController(QObject *parent = nullptr);
    ~SubmitOrderViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void customAppear();

    void addLoginView();
    void delteLoginView();
    void addTableViewAndLoginButton();
    void deleteTableViewAndLoginButton();
    void customLoginInSuccessDelegate() override;

    // Table.
    int tableView_numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    // Sheets, the hotline, submission.
    void handleOrderTimeMethod();
    void handleDriverNumberMethod();
    void handleCallBtnPress();
    void actionSheet_clickedButtonAtIndex(ActionSheet *actionSheet, int buttonIndex) override;
    void EnterServicePhone();
    void handleSubmitOrderBtn();
    void alertView_clickedButtonAtIndex(AlertView *alertView, int buttonIndex) override;
    void customSubmitOrder();

    // "updateUserLocation": the address of the customer's position became known.
    void locationSuccessNotify(const Notification &notification);
    // "addressToOrder": the address search chose a start address.
    void messagedeal(const Notification &notification);
    void didChoseAddressForBeginAddressWithDic(const QVariantMap &entry) override;

    // The contact field.
    void textFieldDidBeginEditing(TextField *textField) override;
    void textFieldDidEndEditing(TextField *textField) override;
    void handleTapGesture();

    // The address book.
    bool
    peoplePickerNavigationController_shouldContinueAfterSelectingPerson(PeoplePickerNavigationController *peoplePicker,
                                                                        const Person &person) override;
    bool peoplePickerNavigationController_shouldContinueAfterSelectingPerson_property_identifier(
        PeoplePickerNavigationController *peoplePicker, const Person &person, PersonProperty property,
        int identifier) override;
    void peoplePickerNavigationControllerDidCancel(PeoplePickerNavigationController *peoplePicker) override;

    void customReloadTableView();

    // What the form holds (tests and the screen's pictures).
    QString sBeginAddr() const { return _sBeginAddr; }
    QString sContaxtTel() const { return _sContaxtTel; }
    QString sBeginTime() const { return _sBeginTime; }
    QString sDriverCount() const { return _sDriverCount; }
    float latitude() const { return lat; }
    float longitude() const { return lon; }
    bool isSubmitting() const { return m_submitting; }
    TableView *sTableView() const { return _sTableView; }
    TextField *sContactField() const { return _sContactField; }
    LoginView *sLoginView() const { return m_loginGate.panel(); }
    Button *submitButton() const { return m_submitButton; }

private:
    TableViewCell *makeCell();
    void showRow(TableViewCell *cell, int row);
    void handleSubmitReply(const std::optional<QJsonDocument> &reply);
    void resetContactToSessionPhone();
    void takeChosenAddress(const QVariantMap &entry);

    LoginGate m_loginGate;
    QPointer<TableView> _sTableView;
    QPointer<Button> m_submitButton;
    QPointer<TextField> _sContactField;
    QString _sBeginAddr;
    QString _sContaxtTel;
    QString _sContaxtTelUserTel;
    QString _sBeginTime;
    QString _sDriverCount;
    QPointer<TapGestureRecognizer> _sTapGesture; // the screen owns it while it is detached
    int _sTimeOrCounter = 0;
    int _sAlertTag = 0;
    float lat = 0;
    float lon = 0;
    bool isresetContaxtTel = false;
    bool m_submitting = false;
    bool m_addressChosen = false; // chosen in the address search: map refreshes leave it
};
