#include "service/GuideViewController.h"

#include "config/Settings.h"
#include "net/HtmlObject.h"
#include "net/RunTimeShare.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/web/WebView.h"
#include "ui/ProtocolViewController.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPageWidth = 320;
constexpr int kPageCount = 4;
// The last page rests at 960; a drag of 60 points past it asks for the terms.
constexpr double kEnterOffset = 1020;
// Taller phones get the pictures drawn for their height.
constexpr double kTallScreenAbove = 500;
// The web engine is made ready from the third picture on (counted from 0).
constexpr int kPrepareEngineFromPage = 2;
} // namespace

GuideViewController::GuideViewController(QObject *parent) : ViewController(parent) {}

GuideViewController::~GuideViewController()
{
    // The guide shows once: its pictures need not stay in the image cache.
    for (int i = 0; i < kPageCount; ++i)
        Bundle::forgetImageNamed(pictureName(i));
}

void GuideViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::white);
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden_animated(true, false);
    customAppear();
    Application::sharedApplication().setStatusBarHidden(prefersStatusBarHidden());
}

// The status bar is the guide's own choice only while the guide is what shows.
void GuideViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    Application::sharedApplication().setStatusBarHidden(prefersStatusBarHidden());
}

void GuideViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    Application::sharedApplication().setStatusBarHidden(false);
}

void GuideViewController::customAppear()
{
    const double h = Screen::mainScreen().bounds().height();
    const QRectF bounds = view()->bounds();

    auto *scroll = new ScrollView(bounds);
    scroll->setDelegate(this);
    scroll->setPagingEnabled(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setContentSize(QSizeF(kPageWidth * kPageCount, bounds.height()));

    m_pages.clear();
    for (int i = 1; i <= kPageCount; ++i) {
        auto *page = new ImageView(QRectF(kPageWidth * (i - 1), 0, kPageWidth, h));
        scroll->addSubview(page);
        m_pages << page;
        if (i == kPageCount) {
            auto *go = new Button(ButtonType::Custom, QRectF(1225, h - 100, 65, 45));
            go->setImage_forState(Image::imageNamed(QStringLiteral("btn_go.png")), ControlState::Normal);
            go->addAction(ControlEvent::TouchUpInside, [this](Control *) { handleEnterPress(); });
            scroll->addSubview(go);
        }
    }
    view()->addSubview(scroll);
    showPicturesAround(0);
}

QString GuideViewController::pictureName(int page) const
{
    // Taller phones get the pictures drawn for their height.
    const bool tall = Screen::mainScreen().bounds().height() > kTallScreenAbove;
    return tall ? QStringLiteral("help%1_i5.png").arg(page + 1) : QStringLiteral("help%1.png").arg(page + 1);
}

void GuideViewController::showPicturesAround(int page)
{
    for (int i = 0; i < m_pages.size(); ++i) {
        ImageView *view = m_pages.at(i);
        if (!view)
            continue;
        const bool near = std::abs(i - page) <= 1;
        if (near && view->image().isNull())
            view->setImage(Image::imageNamed(pictureName(i)));
        else if (!near && !view->image().isNull())
            view->setImage(Image());
    }
}

void GuideViewController::handleEnterPress()
{
    // Scroll events keep coming while the finger holds the last page past its end.
    if (presentedViewController())
        return;
    auto *terms = new ProtocolViewController(ProtocolPageTitle, HtmlObject::getCompanyProtocolURL());
    terms->setPDelegate(this);
    auto *nav = new NavigationController(terms);
    presentViewController_animated_completion(nav, true, nullptr);
    if (presentedViewController() != nav)
        nav->deleteLater(); // no window to present in
}

void GuideViewController::scrollViewDidScroll(ScrollView *scrollView)
{
    const double x = scrollView->contentOffset().x();
    const int page = std::clamp(int(std::lround(x / kPageWidth)), 0, kPageCount - 1);
    showPicturesAround(page);
    if (page >= kPrepareEngineFromPage)
        prepareTheTerms(scrollView);
    if (x >= kEnterOffset)
        handleEnterPress();
}

// The terms are the first web page, and the web engine's start stalls the main thread
// for about half a second: it runs while the customer reads the last pictures, never
// while the pictures move under a finger or slide to rest.
void GuideViewController::prepareTheTerms(ScrollView *scrollView)
{
    if (m_preparingTerms)
        return;
    m_preparingTerms = true;
    // Once the terms show, the pictures are out of sight and hold nothing up.
    WebView::prepareEngine([self = QPointer<GuideViewController>(this), scroll = QPointer<ScrollView>(scrollView)] {
        if (!self || !scroll || self->presentedViewController() || !scroll->isVisibleOnScreen())
            return false;
        const double x = scroll->contentOffset().x();
        return scroll->isDragging() || x != std::round(x / kPageWidth) * kPageWidth;
    });
}

void GuideViewController::customEnterMapView()
{
    RunTimeShare::sharedInstance().setFirstTimeRun(false);
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}
