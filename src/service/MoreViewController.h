// The More tab's root. For now it carries its tab item; the menu comes later.
#pragma once

#include "platform/ui/ViewController.h"

class MoreViewController : public ViewController
{
    Q_OBJECT
public:
    explicit MoreViewController(QObject *parent = nullptr);
    ~MoreViewController() override;

    void viewDidLoad() override;
};
