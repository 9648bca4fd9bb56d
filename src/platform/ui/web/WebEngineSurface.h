// The seam between the web view and the web engine. The engine is large (it maps a
// browser into the process and asks for OpenGL), and a customer sees a web page only on
// a few screens, so it lives in a module of its own that the first web view loads.
// Nothing here needs the engine's headers, and nothing crosses the seam but plain calls
// and callbacks, so the module shares no Qt meta-object with the app.
#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class WebEngineSurface
{
public:
    virtual ~WebEngineSurface() = default;

    // The widget that shows the page; owned by the parent given to the factory.
    virtual QWidget *widget() = 0;
    virtual void load(const QUrl &url) = 0;
    virtual void setHtml(const QString &html, const QUrl &baseUrl) = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    virtual QString title() const = 0;

    QRect geometry() const { return const_cast<WebEngineSurface *>(this)->widget()->geometry(); }
    void setGeometry(const QRect &r) { widget()->setGeometry(r); }

    // Called on the main thread as the engine starts and ends a load.
    std::function<void()> onLoadStarted;
    std::function<void(bool ok)> onLoadFinished;
};

class WebEngineFactory
{
public:
    virtual ~WebEngineFactory() = default;
    // Starts the engine (its profile and a first page), the one slow step of the first
    // surface: after it, a surface comes at once. Main thread only; does nothing twice.
    virtual void start() = 0;
    // A surface whose widget is a child of parent and is deleted with it.
    virtual WebEngineSurface *createSurface(QWidget *parent) = 0;
};

#define VeroltWebEngineFactory_iid "org.verolt.WebEngineFactory/1"
Q_DECLARE_INTERFACE(WebEngineFactory, VeroltWebEngineFactory_iid)
