// The orders tab's root. For now it carries its tab item and listens for a sign-in
// (made now, or restored at start); the order lists and the badge count come later.
#pragma once

#include "platform/ui/ViewController.h"

struct Notification;

class OrderViewController : public ViewController
{
    Q_OBJECT
public:
    explicit OrderViewController(QObject *parent = nullptr);
    ~OrderViewController() override;

    void viewDidLoad() override;

    // "loginSuccess" and "loginOrNot".
    void handleLoginInNotify(const Notification &notification);
    void handleLoginOrNotNotify(const Notification &notification);
};
