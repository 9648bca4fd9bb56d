// The member-recharge form ("会员充值"): the account to recharge, a choice of amount
// (100, 200, 500 or typed in), the payment method and the pay button. It sends
// nothing; signed out it lays the sign-in panel over itself.
#pragma once

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/TapGestureRecognizer.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/text/TextField.h"
#include "ui/CustomLoginInDelegate.h"
#include "ui/LoginGate.h"
#include "ui/LoginView.h"

#include <QPointer>
#include <QSizeF>

// Serves as its own table data source and delegate, as the money field's delegate and as the
// sign-in gate's delegate, so every event of the form comes back to one object.
class ApayViewController : public ViewController,
                           public TableViewDataSource,
                           public TableViewDelegate,
                           public TextFieldDelegate,
                           public CustomLoginInDelegate
{
    Q_OBJECT
public:
    ApayViewController();
    ~ApayViewController() override;

    // The view pointers are null until customAppear builds them.
    TableView *aTableView() const { return m_aTableView; }
    TextField *aMoneyField() const { return m_aMoneyField; }
    ImageView *aImageView() const { return m_aImageView; }
    TapGestureRecognizer *aTapGesture() const { return m_aTapGesture; }
    // May be null; viewDidAppear checks it before fitting the panel.
    LoginView *aLoginView() const { return m_loginGate.panel(); }
    Button *payButton() const { return m_payButton; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void handleBackItem();
    void addLoginView();
    void deleteLoginView();
    // Safe to call more than once; later calls return at once because the table already exists.
    void customAppear();
    void handleApayTapGesture();
    void handleApayBtn();

    void customLoginInSuccessDelegate() override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableView_numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QString tableView_titleForHeaderInSection(TableView *tableView, int section) override;
    double tableView_heightForHeaderInSection(TableView *tableView, int section) override;
    double tableView_heightForFooterInSection(TableView *tableView, int section) override;
    void tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

    void textFieldDidBeginEditing(TextField *textField) override;
    void textFieldDidEndEditing(TextField *textField) override;

private:
    // Moves the check-mark image to frame, shows it and puts it on top of the table's rows.
    void placeCheckMark(const QRectF &frame);

    // QPointer becomes null if the object is destroyed, which is what the null checks in the
    // source rely on.
    QPointer<TableView> m_aTableView;
    QPointer<TextField> m_aMoneyField;
    QPointer<ImageView> m_aImageView;
    QPointer<TapGestureRecognizer> m_aTapGesture;
    // Owns the sign-in panel that covers the form while signed out.
    LoginGate m_loginGate;
    QPointer<Button> m_payButton;
    // The form's content size before the keyboard made room; editing ends by restoring it.
    QSizeF m_sizeBeforeEditing;
};
