#include "ui/HtmlViewController.h"

#include "config/FlatUI.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

HtmlViewController::HtmlViewController(const QString &title, const QString &url) : m_page(url)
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
    m_page.addTo(view(), view()->bounds(), this);
    getHTMLData();
}

void HtmlViewController::getHTMLData()
{
    m_page.load();
}

void HtmlViewController::handleBackItem()
{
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
