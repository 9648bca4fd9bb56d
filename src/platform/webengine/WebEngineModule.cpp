// The web engine behind WebEngineSurface, built as a module that the app loads the
// first time it shows a web page.
#include "platform/ui/web/WebEngineSurface.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtPlugin>

namespace {

// One profile for every page of the app: kept in memory only, with no HTTP cache, so
// that nothing cached can answer a page the screens ask to load afresh (emptying a
// cache right before a load stalls the load in a fresh profile). A failed load shows
// nothing rather than the engine's own error page; the screen reports the failure.
QWebEngineProfile *sharedProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::NoCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    }
    return profile;
}

class EngineView : public QWebEngineView, public WebEngineSurface
{
public:
    explicit EngineView(QWidget *parent) : QWebEngineView(parent)
    {
        setPage(new QWebEnginePage(sharedProfile(), this));
        // The app's views route mouse events themselves; this widget handles its own.
        setProperty("verolt_own_mouse", true);
        setContextMenuPolicy(Qt::NoContextMenu);
        connect(this, &QWebEngineView::loadStarted, this, [this] {
            if (onLoadStarted)
                onLoadStarted();
        });
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (onLoadFinished)
                onLoadFinished(ok);
        });
    }

    QWidget *widget() override { return this; }
    void load(const QUrl &url) override { QWebEngineView::load(url); }
    void setHtml(const QString &html, const QUrl &baseUrl) override { QWebEngineView::setHtml(html, baseUrl); }
    void stop() override { QWebEngineView::stop(); }
    void reload() override { QWebEngineView::reload(); }
    QString title() const override { return QWebEngineView::title(); }
};

class WebEngineModule : public QObject, public WebEngineFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VeroltWebEngineFactory_iid)
    Q_INTERFACES(WebEngineFactory)
public:
    // The profile starts the engine's browser side; a first page starts what every page
    // shares. Both stay for the process, so the first surface costs no more than a later one.
    void start() override
    {
        if (m_warmPage)
            return;
        m_warmPage = new QWebEnginePage(sharedProfile(), this);
    }
    WebEngineSurface *createSurface(QWidget *parent) override { return new EngineView(parent); }

private:
    QPointer<QWebEnginePage> m_warmPage;
};

} // namespace

#include "WebEngineModule.moc"
