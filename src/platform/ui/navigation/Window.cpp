#include "platform/ui/navigation/Window.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FirstFrameGate.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/ViewController.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {
// A window that never gets drawn (no display) keeps nothing back for longer than this.
constexpr int kFirstFrameGateLimitMs = 1000;
QPointer<Window> &keyWindowRef()
{
    static QPointer<Window> w;
    return w;
}

Window::StatusBarState &statusBarStateRef()
{
    static Window::StatusBarState state;
    return state;
}

// The phone's status bar, drawn by us: carrier, time, battery. Its text turns light
// over a dark or saturated navigation bar.
class StatusBarView : public View
{
public:
    StatusBarView() { setUserInteractionEnabled(false); }

protected:
    void drawRect(QPainter &p, const QRectF &rect) override
    {
        if (Window::statusBarState().hidden)
            return;
        const StatusBarStyle &st = Style::standard().statusBar;
        QColor fg = st.textColor;
        if (Window *w = window()) {
            for (View *bar : w->findChildren<View *>()) {
                const std::optional<QColor> backdrop = bar->barBackdrop();
                if (!backdrop || !bar->isVisibleOnScreen())
                    continue;
                const QPoint at = bar->mapTo(w, QPoint(0, 0));
                if (at.y() == int(Screen::StatusBarHeight) && at.x() == 0) {
                    if (Style::isDark(*backdrop))
                        fg = st.textOnDarkColor;
                    break;
                }
            }
        }
        p.setPen(fg);
        p.setFont(Font::systemFontOfSize(st.fontSize));
        // Five signal dots and, where the phone names its carrier, the product.
        for (int i = 0; i < 5; ++i) {
            p.setBrush(fg);
            p.drawEllipse(QRectF(6 + i * 6.5, 7, 5.5, 5.5));
        }
        p.drawText(QRectF(42, 0, 100, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Verolt"));
        p.setFont(Font::boldSystemFontOfSize(st.fontSize));
        const QDateTime now = Clock::now();
        p.drawText(rect, Qt::AlignCenter, now.toLocalTime().toString(QStringLiteral("HH:mm")));
        repaintAtNextMinute(now);
        if (Window::statusBarState().networkActivity) {
            p.setFont(Font::systemFontOfSize(st.fontSize));
            p.drawText(QRectF(110, 0, 20, rect.height()), Qt::AlignCenter, QStringLiteral("✻"));
        }
        // Battery.
        p.setFont(Font::systemFontOfSize(st.fontSize));
        p.drawText(QRectF(rect.right() - 70, 0, 36, rect.height()), Qt::AlignVCenter | Qt::AlignRight,
                   QStringLiteral("100%"));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(fg, 1));
        const QRectF body(rect.right() - 30, 6, 22, 9);
        p.drawRoundedRect(body, 2, 2);
        p.fillRect(body.adjusted(1.5, 1.5, -1.5, -1.5), fg);
        p.fillRect(QRectF(body.right() + 1, 8.5, 1.5, 4), fg);
    }

private:
    // The clock changes with the minute, whether or not anything else is drawn then. Only
    // a drawn clock asks for the next one: a hidden bar or window wakes nobody.
    void repaintAtNextMinute(const QDateTime &drawn)
    {
        const qint64 ms = drawn.toMSecsSinceEpoch();
        const qint64 next = (ms / kMinuteMs + 1) * kMinuteMs;
        if (next == m_repaintAtMs && m_minuteTimer.isValid())
            return;
        m_repaintAtMs = next;
        m_minuteTimer.scheduleWithTimeInterval(double(next - ms) / 1000.0, false, [this] { update(); });
    }
    static constexpr qint64 kMinuteMs = 60 * 1000;
    Timer m_minuteTimer;
    qint64 m_repaintAtMs = 0;
};

// A layer of the window that is out of the way (hidden) while it holds nothing, so that
// touches reach what lies beneath.
class WindowLayer : public View
{
public:
    WindowLayer() { setHidden(true); }

protected:
    void childEvent(QChildEvent *e) override
    {
        View::childEvent(e);
        if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved)
            QMetaObject::invokeMethod(
                this, [this] { refresh(); }, Qt::QueuedConnection);
        if (e->type() == QEvent::ChildAdded)
            setHidden(false);
    }
    void refresh() { setHidden(subviews().isEmpty()); }
};
} // namespace

Window::Window(const QRectF &frame) : View(frame.isEmpty() ? Screen::mainScreen().bounds() : frame)
{
    setWindowTitle(QStringLiteral("Verolt"));
    setBackgroundColor(SystemColor::Surface);
    const QRectF b = bounds();
    setFixedSize(qRound(b.width()), qRound(b.height()));
    setAttribute(Qt::WA_NoSystemBackground, false);
    m_rootHolder = new View(b);
    m_modalLayer = new WindowLayer();
    m_statusBar = new StatusBarView();
    m_alertLayer = new WindowLayer();
    m_hudLayer = new WindowLayer();
    for (View *v : {m_rootHolder, m_modalLayer, m_statusBar, m_alertLayer, m_hudLayer}) {
        v->setProperty("verolt_private", true);
        addSubview(v);
    }
    m_hudLayer->setUserInteractionEnabled(false);
    layoutSubviews();
}

Window::~Window()
{
    releaseFirstFrameGate();
    if (keyWindowRef() == this)
        keyWindowRef() = nullptr;
    // The root's tree goes before the widgets it lives in.
    if (m_root)
        delete m_root.data();
}

void Window::layoutSubviews()
{
    const QRectF b = bounds();
    for (View *v : {m_rootHolder, m_modalLayer, m_alertLayer, m_hudLayer})
        if (v)
            v->setFrame(b);
    if (m_statusBar)
        m_statusBar->setFrame(QRectF(0, 0, b.width(), Screen::StatusBarHeight));
}

void Window::setRootViewController(ViewController *controller)
{
    if (m_root == controller)
        return;
    if (m_root) {
        if (isVisible())
            m_root->beginAppearanceTransition(false, false);
        if (m_root->isViewLoaded())
            m_root->view()->removeFromSuperview();
        if (isVisible())
            m_root->endAppearanceTransition();
        m_root->deleteLater();
    }
    m_root = controller;
    if (!controller)
        return;
    controller->setParent(this);
    if (isVisible()) {
        View *v = controller->view();
        m_rootHolder->addSubview(v);
        v->setFrame(bounds());
        controller->beginAppearanceTransition(true, false);
        controller->endAppearanceTransition();
    }
}

void Window::makeKeyAndVisible()
{
    keyWindowRef() = this;
    const bool wasVisible = isVisible();
    // The first window on its way to the screen keeps back what its frame does not show.
    static bool firstFrameAwaited = false;
    if (!wasVisible && !firstFrameAwaited) {
        firstFrameAwaited = true;
        m_holdsFirstFrameGate = true;
        FirstFrameGate::hold();
        QTimer::singleShot(kFirstFrameGateLimitMs, this, [this] { releaseFirstFrameGate(); });
    }
    show();
    if (!wasVisible && m_root) {
        View *v = m_root->view();
        if (v->superview() != m_rootHolder)
            m_rootHolder->addSubview(v);
        const bool container = qobject_cast<NavigationController *>(m_root) || qobject_cast<TabBarController *>(m_root);
        v->setFrame(container ? bounds() : m_root->frameForViewIn(bounds(), Screen::StatusBarHeight, 0));
        m_root->beginAppearanceTransition(true, false);
        m_root->endAppearanceTransition();
    }
    activateWindow();
}

bool Window::isKeyWindow() const
{
    return keyWindowRef() == this;
}
Window::StatusBarState Window::statusBarState()
{
    return statusBarStateRef();
}

void Window::setStatusBarState(const StatusBarState &state)
{
    statusBarStateRef() = state;
    if (Window *w = keyWindow())
        w->update();
}

Window *Window::keyWindow()
{
    return keyWindowRef();
}

void Window::setFirstResponder(View *view)
{
    if (m_firstResponder == view)
        return;
    // The one holding the keyboard must give it up first; it may refuse.
    if (m_firstResponder && view) {
        QPointer<View> previous = m_firstResponder;
        if (!previous->resignFirstResponder())
            return;
    }
    m_firstResponder = view;
}

void Window::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    // Opened once this frame is done (its subviews are drawn after the window itself).
    if (m_holdsFirstFrameGate)
        QTimer::singleShot(0, this, [this] { releaseFirstFrameGate(); });
}

void Window::hideEvent(QHideEvent *event)
{
    releaseFirstFrameGate();
    View::hideEvent(event);
}

void Window::releaseFirstFrameGate()
{
    if (!m_holdsFirstFrameGate)
        return;
    m_holdsFirstFrameGate = false;
    FirstFrameGate::open();
}

void Window::closeEvent(QCloseEvent *event)
{
    // Closing the window ends the app, as the phone's process would end.
    event->accept();
}
