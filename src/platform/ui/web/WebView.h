// A web page on Qt WebEngine. Pages load through one in-memory profile without an HTTP
// cache, so every load is fetched anew; loadRequest honours the request's time-out (the
// load is stopped and reported as failed). Like the phone's scroll views, a page lying
// under its screen's navigation bar is inset below it, unless the screen turned
// automaticallyAdjustsScrollViewInsets off. The delegate hears start, finish and fail,
// on the main thread. The engine is a module prepared in steps (see prepareEngine) when
// the first web view is made, or earlier; until it is there the view is plain white, a
// load counts as started and waits for it. If it cannot be loaded, the view stays blank
// and every load fails.
#pragma once

#include "platform/ui/core/View.h"
#include "platform/ui/core/WeakDelegate.h"
#include "platform/ui/web/URLRequest.h"
#include "platform/ui/web/WebEngineSurface.h"

#include <functional>

class WebView;
class Timer;
class WebEngineSurface;

class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webView_shouldStartLoadWithRequest(WebView *webView, const URLRequest &request) { return true; }
    virtual void webViewDidStartLoad(WebView *webView) {}
    virtual void webViewDidFinishLoad(WebView *webView) {}
    virtual void webView_didFailLoadWithError(WebView *webView, const QString &error) {}
};

class WebView : public View
{
    Q_OBJECT
public:
    explicit WebView(const QRectF &frame = QRectF());
    ~WebView() override;

    void loadRequest(const URLRequest &request);
    void loadHTMLString_baseURL(const QString &html, const QUrl &baseUrl);
    void stopLoading();
    void reload();
    bool isLoading() const { return m_loading; }
    URLRequest request() const { return m_request; }
    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool on) { m_scalesPageToFit = on; }

    WebViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(WebViewDelegate *d) { m_delegate = d; }

    // The engine's page (nullptr until the engine is ready, or when it could not be
    // loaded); tests only.
    WebEngineSurface *engineView() const { return m_engine; }

    // Makes the engine ready ahead of the first page. The module loads on a worker thread;
    // what must run on the main thread (the engine's start, about half a second) runs in
    // steps, each only while no hold answers true, so that it never stalls a drag or a
    // screen's slide. A hold lasts until the engine is ready; one that captured a view
    // must answer false once the view has gone. Each web view holds while its screen
    // slides in. Cheap to call again.
    static void prepareEngine(std::function<bool()> holdWhile = {});
    static bool isEngineReady();
    // Tests: this factory in place of the module, prepared afresh (nullptr: the module).
    static void setEngineFactoryForTesting(WebEngineFactory *factory);

protected:
    bool allowsOverflow() const override { return false; }
    void layoutSubviews() override;
    void didMoveToWindow() override;

private:
    // How far the top bars (status and navigation) cover this view's top edge.
    double topBarsOverlap() const;
    // While its screen slides in or out, no main-thread step of the engine may run.
    bool isSliding() const;
    friend class WebEngineStart;
    void attachEngine(WebEngineFactory *factory);
    void engineUnavailable();
    void loadInEngine(const URLRequest &request);
    void showPage();
    void started();
    void finished(bool ok);
    WebEngineSurface *m_engine = nullptr; // owned through its widget, a child of this view
    Timer *m_timeout = nullptr;
    URLRequest m_request;
    std::function<void()> m_pendingLoad; // asked for before the engine was ready
    bool m_loading = false;
    bool m_scalesPageToFit = false;
    WeakDelegate<WebViewDelegate> m_delegate;
};
