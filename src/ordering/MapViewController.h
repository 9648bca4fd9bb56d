// The map tab's root screen. For now it carries its tab item and answers a dispatched
// one-key booking by switching to the orders tab; the map and the list of nearby
// drivers come later.
#pragma once

#include "platform/ui/ViewController.h"

struct Notification;

class MapViewController : public ViewController
{
    Q_OBJECT
public:
    explicit MapViewController(QObject *parent = nullptr);
    ~MapViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Sent by the tab bar's delegate each time the customer selects the map tab while
    // this screen is on top of its stack.
    void reflashDriverListInfo();

    // "mapPageGoOrderPage": "1" means a one-key booking was dispatched.
    void messagedeal(const Notification &notification);
};
