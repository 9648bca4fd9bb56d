// Sets the customer's six-digit payment password on the order server. The password
// lives only in the two fields: it is never logged, stored or kept by the screen.
#pragma once

#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/text/TextField.h"
#include "ui/ProgressMessages.h"

class Button;

class PasswordViewController : public ViewController, public TextFieldDelegate, public ProgressMessages
{
    Q_OBJECT
public:
    PasswordViewController();
    ~PasswordViewController() override;

    TextField *pFirstField() const { return m_pFirstField; }
    TextField *pSecondField() const { return m_pSecondField; }
    Button *saveButton() const { return m_saveButton; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void customAppear();
    void handleBackItem();
    void handleSavePasswordBtn();

    bool textFieldShouldReturn(TextField *textField) override;

    // The refusal the customer sees for the two texts, or a null text when they pass.
    static QString checkPasswords(const QString &first, const QString &second);

private:
    TextField *m_pFirstField = nullptr;
    TextField *m_pSecondField = nullptr;
    Button *m_saveButton = nullptr;
};
