// The web engine for screen tests that run on the virtual clock: its surfaces record
// what they were asked to load and report a load only when the test says so. While it
// is in place, the engine is prepared afresh and becomes ready at the first step no hold
// objects to; holdEngine keeps it from getting there.
#pragma once

#include "platform/ui/web/WebEngineSurface.h"
#include "platform/ui/web/WebView.h"

#include <QPointer>
#include <QWidget>
#include <QtTest>

class FakeWebEngine : public WebEngineFactory
{
public:
    class Surface : public QWidget, public WebEngineSurface
    {
    public:
        explicit Surface(QWidget *parent) : QWidget(parent) {}
        QWidget *widget() override { return this; }
        void load(const QUrl &url) override { loads << url; }
        void setHtml(const QString &, const QUrl &baseUrl) override { loads << baseUrl; }
        void stop() override {}
        void reload() override {}
        QString title() const override { return {}; }
        // The engine's own reports of the current load.
        void start()
        {
            if (onLoadStarted)
                onLoadStarted();
        }
        void finish(bool ok = true)
        {
            if (onLoadFinished)
                onLoadFinished(ok);
        }
        QList<QUrl> loads;
    };

    FakeWebEngine() { WebView::setEngineFactoryForTesting(this); }
    ~FakeWebEngine() override { WebView::setEngineFactoryForTesting(nullptr); }

    void start() override { ++starts; }
    WebEngineSurface *createSurface(QWidget *parent) override
    {
        auto *surface = new Surface(parent);
        surfaces << surface;
        return surface;
    }

    // Keeps the engine from becoming ready until releaseEngine.
    void holdEngine()
    {
        held = true;
        WebView::prepareEngine([this] { return held; });
    }
    void releaseEngine() { held = false; }

    int starts = 0;
    bool held = false;
    QList<QPointer<Surface>> surfaces;
};

// For tests of the real engine: prepares it on the real clock and answers whether it is
// ready (false where it cannot start).
inline bool realWebEngineReady()
{
    WebView::prepareEngine();
    return QTest::qWaitFor([] { return WebView::isEngineReady(); }, 30000);
}
