// The picture shown when the phone has no network, with three buttons: call the
// hotline, open the network settings, reconnect. Made to be presented modally; no
// screen presents it yet.
#pragma once

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/navigation/ViewController.h"

#include <QPointer>

class DisconnectedViewController : public ViewController
{
    Q_OBJECT
public:
    explicit DisconnectedViewController(QObject *parent = nullptr);
    ~DisconnectedViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() const { return true; }

    void telClicked();
    void networkClicked();
    void connectClicked();
    void dismiss();

    ImageView *disconnectedImageView() const { return m_disconnectedImageView; }
    void setDisconnectedImageView(ImageView *imageView) { m_disconnectedImageView = imageView; }

    static constexpr int TelButtonTag = 1;
    static constexpr int NetworkButtonTag = 2;
    static constexpr int ConnectButtonTag = 3;

private:
    QPointer<ImageView> m_disconnectedImageView;
};
