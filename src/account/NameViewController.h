// The contact-name editor the user centre pushes: one field, Done hands the name to
// the delegate and leaves. It talks to no server itself.
#pragma once

#include "account/MofifyNameProtocol.h"
#include "platform/ui/core/WeakDelegate.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/text/TextField.h"

class NameViewController : public ViewController, public TextFieldDelegate
{
    Q_OBJECT
public:
    NameViewController();
    ~NameViewController() override;

    MofifyNameProtocol *nDelegate() const { return m_nDelegate.get(); }
    void setNDelegate(MofifyNameProtocol *delegate) { m_nDelegate = delegate; }
    TextField *nNameField() const { return m_nNameField; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void customAppear();
    void handleBackItem();

    void textFieldDidBeginEditing(TextField *textField) override;
    bool textFieldShouldReturn(TextField *textField) override;
    void textFieldDidEndEditing(TextField *textField) override;

private:
    TextField *m_nNameField = nullptr;
    bool m_nCloseOrComplete = false;
    // Set by the customer's own Done: editing that ends any other way (the screen
    // leaving, another tab) hands nothing over.
    bool m_doneTapped = false;
    WeakDelegate<MofifyNameProtocol> m_nDelegate;
};
