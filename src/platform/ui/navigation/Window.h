// The one window: a fixed 320 x 568 top-level widget titled "Verolt". It lays its root
// view controller's view over the whole screen and keeps layers above it, bottom to
// top: presented screens, the 20-point status bar, alerts and action sheets, the HUD.
// The first one shown holds the first-frame gate (platform/foundation) until drawn.
#pragma once

#include "platform/ui/core/View.h"
#include "platform/ui/core/WindowHost.h"
#include "platform/ui/navigation/ViewController.h"

#include <QPointer>

class ViewController;

class Window : public View, public WindowHost
{
    Q_OBJECT
public:
    explicit Window(const QRectF &frame = QRectF()); // empty: the main screen's bounds
    ~Window() override;

    ViewController *rootViewController() const { return m_root; }
    void setRootViewController(ViewController *controller); // the window owns it
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    static Window *keyWindow();

    // The view that holds presented screens (covers the whole window).
    View *modalLayer() const { return m_modalLayer; }
    // The view that holds alerts and sheets above presented screens.
    View *alertLayer() const { return m_alertLayer; }
    View *hudLayer() const { return m_hudLayer; }

    // The view that keeps the keyboard in this window, if any.
    View *firstResponder() const override { return m_firstResponder; }

    // What the status bar shows beside the clock, the same in every window; the
    // application sets it (setting it redraws the key window).
    struct StatusBarState
    {
        bool hidden = false;
        bool networkActivity = false;
    };
    static StatusBarState statusBarState();
    static void setStatusBarState(const StatusBarState &state);

protected:
    void layoutSubviews() override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend class TextInputCore;
    friend struct ResponderChain;
    void setFirstResponder(View *view);
    Window *hostedWindow() override { return this; }
    View *hostView() override { return this; }
    void releaseFirstFrameGate();
    QPointer<ViewController> m_root;
    View *m_rootHolder;
    View *m_modalLayer;
    View *m_alertLayer;
    View *m_hudLayer;
    View *m_statusBar;
    QPointer<View> m_firstResponder;
    bool m_holdsFirstFrameGate = false; // the first window shown, not drawn yet
};
