/*
 * Shows a full-screen picture for a lost connection with three buttons laid over it: call the
 * hotline, open the network settings, and reconnect. viewDidLoad sizes everything from the main
 * screen's bounds and picks the picture by screen height. The buttons are all made from one table
 * of position, title, tag and handler. viewWillAppear and viewWillDisappear set the status bar
 * around the time the screen is shown.
 */
#include "service/DisconnectedViewController.h"

#include "config/FlatUI.h"
#include "config/Settings.h"

#include "platform/foundation/UrlOpener.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/View.h"

namespace {
// Taller phones get the picture drawn for their height.
constexpr double kTallScreenAbove = 500;

// The three buttons, in fractions of the screen: a tenth in from either side, each 8%
// of the height high; bordered and filled in the bar's tint, their titles white, grey
// while pressed.
constexpr double kButtonInset = 0.1;
constexpr double kButtonWidth = 0.8;
constexpr double kButtonHeight = 0.08;
constexpr double kButtonBorderWidth = 3;
constexpr double kButtonCornerRadius = 6;
const QColor kTitleColor = Qt::white;
const QColor kPressedTitleColor(127, 127, 127);

} // namespace

DisconnectedViewController::DisconnectedViewController(QObject *parent) : ViewController(parent) {}

DisconnectedViewController::~DisconnectedViewController() = default;

void DisconnectedViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Everything is placed from the screen's size, not the view's, so the layout assumes this view
    // fills the screen.
    const QRectF screen = Screen::mainScreen().bounds();
    const double w = screen.width(), h = screen.height();

    m_disconnectedImageView = new ImageView(screen);
    // A screen exactly 500 points high still gets the shorter picture.
    m_disconnectedImageView->setImage(Image::imageNamed(h > kTallScreenAbove ? QStringLiteral("disconnected_i5.png")
                                                                             : QStringLiteral("disconnected.png")));
    // The buttons are the image view's children, so it has to take touches for them to receive
    // any.
    m_disconnectedImageView->setUserInteractionEnabled(true);
    view()->addSubview(m_disconnectedImageView);

    struct Entry
    {
        double y;
        QString title;
        int tag;
        void (DisconnectedViewController::*action)();
    };
    // Each y is a fraction of the height. On a 320 by 568 screen the buttons sit at 397.6, 454.4
    // and 511.2, each 32 in from the left, 256 wide and 45.44 high, so the last one ends at
    // 556.64, inside the screen.
    const Entry entries[] = {
        {0.7, HotlineNumber, TelButtonTag, &DisconnectedViewController::telClicked},
        {0.8, QStringLiteral("设置网络"), NetworkButtonTag, &DisconnectedViewController::networkClicked},
        {0.9, QStringLiteral("重新连接"), ConnectButtonTag, &DisconnectedViewController::connectClicked},
    };
    const QColor tint = FlatUI::customNavigationBarTintColor();
    for (const Entry &e : entries) {
        auto *button =
            new Button(ButtonType::Custom, QRectF(kButtonInset * w, e.y * h, kButtonWidth * w, kButtonHeight * h));
        button->layer()->setBorderWidth(kButtonBorderWidth);
        button->layer()->setBorderColor(tint);
        button->layer()->setCornerRadius(kButtonCornerRadius);
        button->setBackgroundColor(tint);
        button->setTitle_forState(e.title, ControlState::Normal);
        button->setTitleColor_forState(kTitleColor, ControlState::Normal);
        button->setTitleColor_forState(kPressedTitleColor, ControlState::Highlighted);
        button->setTag(e.tag);
        // The member pointer is copied out because the loop's entry does not outlive the loop; the
        // lambda later calls it on this screen.
        const auto action = e.action;
        button->addAction(ControlEvent::TouchUpInside, [this, action]() { (this->*action)(); });
        m_disconnectedImageView->addSubview(button);
    }
}

// The picture fills the screen; the status bar comes back for whatever follows.
void DisconnectedViewController::viewWillAppear(bool animated)
{
    // Hidden or shown as prefersStatusBarHidden answers for this screen.
    Application::sharedApplication().setStatusBarHidden(prefersStatusBarHidden());
}

void DisconnectedViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // Shown again whatever this screen preferred, so the next screen starts with a status bar.
    Application::sharedApplication().setStatusBarHidden(false);
}

void DisconnectedViewController::telClicked()
{
    UrlOpener::openURL(QStringLiteral("tel://%1").arg(QString(HotlineNumber).remove(QLatin1Char('-'))));
}

void DisconnectedViewController::networkClicked()
{
    UrlOpener::openURL(QStringLiteral("prefs:root=WIFI"));
}

void DisconnectedViewController::connectClicked() {}

void DisconnectedViewController::dismiss()
{
    // Only a screen that was presented is dismissed; otherwise the call does nothing.
    if (presentingViewController())
        dismissViewControllerAnimated_completion(true);
}
