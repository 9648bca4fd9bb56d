// The order form's tab root. For now it carries its tab item, the contact phone it
// starts from, and follows the start address that the map resolves; the form itself
// comes later.
#pragma once

#include "platform/ui/ViewController.h"

#include <QString>

struct Notification;

class SubmitOrderViewController : public ViewController
{
    Q_OBJECT
public:
    explicit SubmitOrderViewController(QObject *parent = nullptr);
    ~SubmitOrderViewController() override;

    void viewDidLoad() override;

    // "updateUserLocation": the address of the customer's position became known.
    void locationSuccessNotify(const Notification &notification);

    QString sBeginAddr() const { return _sBeginAddr; }
    QString sContaxtTel() const { return _sContaxtTel; }

private:
    bool isresetContaxtTel = false;
    QString _sContaxtTel;
    QString _sContaxtTelUserTel;
    QString _sBeginAddr;
};
