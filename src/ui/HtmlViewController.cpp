/*
 * Shows one web page through a WebPageLoader. Once the view loads, a back button is installed and
 * the page is laid over the whole view and loaded. The web view's start, finish and fail callbacks
 * go to the loader, which marks the load as started or stopped.
 */
#include "ui/HtmlViewController.h"

#include "config/FlatUI.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/View.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "ui/BackBarItem.h"

HtmlViewController::HtmlViewController(const QString &title, const QString &url) : m_page(url)
{
    navigationItem()->setTitle(title);
}

HtmlViewController::~HtmlViewController() = default;

void HtmlViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(FlatUI::customBackgroundColor());

    BackBarItem::install(this, [this] { handleBackItem(); });

    customAppear();
}

void HtmlViewController::customAppear()
{
    // Needs the loaded view, since the page takes the view's bounds as they are at this moment.
    m_page.addTo(view(), view()->bounds(), this);
    getHTMLData();
}

void HtmlViewController::getHTMLData()
{
    m_page.load();
}

void HtmlViewController::handleBackItem()
{
    // Does nothing when the screen is not on a navigation stack.
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void HtmlViewController::webViewDidStartLoad(WebView *)
{
    m_page.loadDidStart();
}

void HtmlViewController::webViewDidFinishLoad(WebView *)
{
    m_page.loadDidStop();
}

// A page that fails stays as far as it loaded; the customer only sees the spinner stop.
void HtmlViewController::webView_didFailLoadWithError(WebView *, const QString &)
{
    m_page.loadDidStop();
}
