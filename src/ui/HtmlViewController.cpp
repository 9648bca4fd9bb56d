#include "ui/HtmlViewController.h"

#include "app/settings/FlatUI.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/URLRequest.h"
#include "platform/ui/View.h"

#include <QUrl>

HtmlViewController::HtmlViewController(const QString &title, const QString &url) : m_hHtmlUrl(url)
{
    navigationItem()->setTitle(title);
}

HtmlViewController::~HtmlViewController() = default;

void HtmlViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());

    auto *back = new Button(ButtonType::Custom, QRectF(0, 0, 30, 30));
    back->setImage_forState(Image::imageNamed(QStringLiteral("我要代驾_返回.png")), ControlState::Normal);
    back->titleLabel()->setFont(Font::systemFontOfSize(14));
    back->addAction(ControlEvent::TouchUpInside, [this]() { handleBackItem(); });
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(back));

    customAppear();
}

void HtmlViewController::customAppear()
{
    auto *web = new WebView(view()->bounds());
    web->setBackgroundColor(Qt::white);
    web->setDelegate(this);
    view()->addSubview(web);
    m_hWebView = web;

    auto *spinner = new ActivityIndicatorView(ActivityIndicatorViewStyle::Gray);
    spinner->setCenter(web->center());
    view()->addSubview(spinner);
    m_hActivityView = spinner;

    getHTMLData();
}

void HtmlViewController::getHTMLData()
{
    if (!m_hWebView)
        return;
    const URLRequest request = URLRequest::requestWithURL_cachePolicy_timeoutInterval(
        QUrl(m_hHtmlUrl), URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData, 6);
    m_hWebView->loadRequest(request);
}

void HtmlViewController::handleBackItem()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void HtmlViewController::webViewDidStartLoad(WebView *)
{
    Application::sharedApplication().setNetworkActivityIndicatorVisible(true);
    if (m_hActivityView)
        m_hActivityView->startAnimating();
}

void HtmlViewController::webViewDidFinishLoad(WebView *)
{
    Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
    if (m_hActivityView)
        m_hActivityView->stopAnimating();
}

// A page that fails stays as far as it loaded; the customer only sees the spinner stop.
void HtmlViewController::webView_didFailLoadWithError(WebView *, const QString &)
{
    Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
    if (m_hActivityView)
        m_hActivityView->stopAnimating();
}
