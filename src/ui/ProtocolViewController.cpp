#include "ui/ProtocolViewController.h"

#include "config/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/View.h"
#include "platform/ui/navigation/NavigationItem.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The two answers side by side under the page, 50 above the bottom of the screen.
constexpr double kButtonsAboveBottom = 50;
constexpr double kButtonWidth = 140;
constexpr double kButtonHeight = 35;
constexpr double kButtonCornerRadius = 5;
const QColor kAcceptColor = QColor::fromRgbF(0, 0, 1, 1);
const QColor kRejectColor = QColor::fromRgbF(0.5, 0.5, 0.5, 1);

std::function<void(int)> &exitHandler()
{
    static std::function<void(int)> handler;
    return handler;
}
} // namespace

ProtocolViewController::ProtocolViewController() : ProtocolViewController(ProtocolPageTitle, QString()) {}

ProtocolViewController::ProtocolViewController(const QString &title, const QString &url) : m_page(url)
{
    navigationItem()->setTitle(title);
}

ProtocolViewController::~ProtocolViewController() = default;

void ProtocolViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::white);
    customAppear();
}

void ProtocolViewController::customAppear()
{
    // Nothing writes "StatusHeight" today; it is the hook for lifting the buttons above
    // a taller status area. Anything that is not a number reads as 0.
    const qint64 statusHeight = UserDefaults::standardUserDefaults().integerForKey(kStatusHeightKey);
    const double s = double(statusHeight);
    const double H = Screen::mainScreen().bounds().height();

    m_page.addTo(view(), QRectF(10, 10, 300, H - 70), this);
    getHTMLData();

    auto *enter = new Button(ButtonType::Custom, QRectF(170, H - kButtonsAboveBottom - s, kButtonWidth, kButtonHeight));
    enter->setTitle_forState(QStringLiteral("接受"), ControlState::Normal);
    enter->setBackgroundColor(kAcceptColor);
    enter->layer()->setCornerRadius(kButtonCornerRadius);
    enter->addAction(ControlEvent::TouchUpInside, [this]() { handleEnterPress(); });
    view()->addSubview(enter);
    m_enterButton = enter;

    auto *reject = new Button(ButtonType::Custom, QRectF(10, H - kButtonsAboveBottom - s, kButtonWidth, kButtonHeight));
    reject->setTitle_forState(QStringLiteral("拒绝"), ControlState::Normal);
    reject->setTitleColor_forState(Qt::black, ControlState::Normal);
    reject->setBackgroundColor(kRejectColor);
    reject->layer()->setCornerRadius(kButtonCornerRadius);
    reject->addAction(ControlEvent::TouchUpInside, [this]() { handleRejectBtn(); });
    view()->addSubview(reject);
    m_rejectButton = reject;
}

void ProtocolViewController::getHTMLData()
{
    m_page.load();
}

void ProtocolViewController::handleEnterPress()
{
    // The delegate is told at once, while the dismissal still slides.
    WeakDelegate<EnterMapViewProtocol> delegate = m_pDelegate;
    dismissViewControllerAnimated_completion(true, nullptr);
    if (EnterMapViewProtocol *d = delegate.get())
        d->customEnterMapView();
}

void ProtocolViewController::handleRejectBtn()
{
    exitProcess(0);
}

void ProtocolViewController::exitProcess(int status)
{
    if (const auto &handler = exitHandler()) {
        handler(status);
        return;
    }
    // Refusing the terms leaves at once with nothing saved. _Exit skips static
    // destructors, which would tear down the web engine under a live application and
    // turn a clean refusal into a crash status.
    std::fflush(nullptr);
    std::_Exit(status);
}

void ProtocolViewController::setExitHandlerForTesting(std::function<void(int status)> handler)
{
    exitHandler() = std::move(handler);
}

void ProtocolViewController::webViewDidStartLoad(WebView *)
{
    m_page.loadDidStart();
}

void ProtocolViewController::webViewDidFinishLoad(WebView *)
{
    m_page.loadDidStop();
}

void ProtocolViewController::webView_didFailLoadWithError(WebView *, const QString &)
{
    m_page.loadDidStop();
}
