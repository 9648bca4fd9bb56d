#include "platform/ui/application/KeyboardNavigation.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/dialogs/DialogView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/TabBar.h"
#include "platform/ui/navigation/TabBarItem.h"
#include "platform/ui/navigation/Window.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

KeyboardNavigation *&theInstance()
{
    static KeyboardNavigation *instance = nullptr;
    return instance;
}

// Drawn over the focused view as its child, so that it moves, scrolls, hides and goes
// with the view; it takes no touches.
class FocusRing : public QWidget
{
public:
    FocusRing()
    {
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        setAttribute(Qt::WA_NoSystemBackground, true);
        setProperty("verolt_own_mouse", true); // View keeps its hands off our mouse setting
        setFocusPolicy(Qt::NoFocus);
    }
    double radius = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const FocusRingStyle &st = Style::standard().focusRing;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(Qt::NoBrush);
        const double outer = st.width / 2;
        p.setPen(QPen(st.color, st.width));
        p.drawRoundedRect(QRectF(rect()).adjusted(outer, outer, -outer, -outer), radius, radius);
        const double inner = st.width + st.innerWidth / 2;
        const double r = qMax(0.0, radius - st.width);
        p.setPen(QPen(st.innerColor, st.innerWidth));
        p.drawRoundedRect(QRectF(rect()).adjusted(inner, inner, -inner, -inner), r, r);
    }
};

bool isTextInput(const View *v)
{
    return qobject_cast<const TextField *>(v) || qobject_cast<const TextView *>(v);
}

TableView *tableOf(const TableViewCell *cell)
{
    for (QWidget *p = cell->parentWidget(); p; p = p->parentWidget())
        if (auto *t = qobject_cast<TableView *>(p))
            return t;
    return nullptr;
}

// How many parts a view is made of; 0 for a view that is one stop; -1 for none.
int partsOf(const View *v)
{
    if (qobject_cast<const DialogView *>(v) || qobject_cast<const TabBar *>(v))
        return KeyboardNavigation::partCount(v);
    if (auto *seg = qobject_cast<const SegmentedControl *>(v))
        return seg->isEnabled() ? seg->numberOfSegments() : -1;
    if (auto *c = qobject_cast<const Control *>(v))
        return c->isEnabled() ? 0 : -1;
    if (auto *tv = qobject_cast<const TextView *>(v))
        return tv->isEditable() ? 0 : -1;
    if (auto *cell = qobject_cast<const TableViewCell *>(v)) {
        const TableView *table = tableOf(cell);
        return table && table->allowsSelection() && table->indexPathForCell(cell).isValid() ? 0 : -1;
    }
    return -1;
}

bool partEnabled(const View *v, int part)
{
    if (auto *bar = qobject_cast<const TabBar *>(v)) {
        const TabBarItem *item = bar->items().value(part);
        return item && item->isEnabled();
    }
    return true;
}

QRectF inWindow(const Window *w, const View *v, const QRectF &local)
{
    return QRectF(v->mapTo(w, local.topLeft() + v->widgetOrigin()), local.size());
}

// What a tap at the middle of the rectangle would reach: the view or one of its own.
bool reachable(Window *w, View *v, const QRectF &local)
{
    QWidget *hit = w->childAt(inWindow(w, v, local).center().toPoint());
    return hit && (hit == v || v->isAncestorOf(hit));
}

ScrollView *scrollViewOf(const View *v)
{
    for (QWidget *p = v->parentWidget(); p; p = p->parentWidget())
        if (auto *s = qobject_cast<ScrollView *>(p))
            return s;
    return nullptr;
}

// Where s must scroll to show the rectangle (in v's coordinates) whole, a page at a time
// when it pages; its own offset when the rectangle shows already.
QPointF offsetShowing(ScrollView *s, const View *v, const QRectF &local)
{
    const QRectF at(v->mapTo(s, local.topLeft() + v->widgetOrigin()) - s->widgetOrigin(), local.size());
    const QSizeF size = s->bounds().size();
    QPointF off = s->contentOffset();
    auto axis = [](double offset, double lo, double hi, double extent, double content, bool paging) {
        if (lo >= 0 && hi <= extent)
            return offset;
        double target = lo < 0 || hi - lo > extent ? offset + lo : offset + hi - extent;
        if (paging && extent > 0)
            target = std::floor((offset + lo) / extent) * extent;
        return qBound(0.0, target, qMax(0.0, content - extent));
    };
    off.setX(axis(off.x(), at.left(), at.right(), size.width(), s->contentSize().width(), s->isPagingEnabled()));
    off.setY(axis(off.y(), at.top(), at.bottom(), size.height(), s->contentSize().height(), s->isPagingEnabled()));
    return off;
}

// Out of sight in a scroll view that itself can be reached: the focus scrolls to it,
// as a screen reader's does (the last page of a paged guide, a row under the fold).
bool reachableByScrolling(Window *w, View *v, const QRectF &local)
{
    ScrollView *s = scrollViewOf(v);
    return s && s->isVisibleOnScreen() && reachable(w, s, s->bounds())
           && offsetShowing(s, v, local) != s->contentOffset();
}

NavigationController *navigationControllerOf(NavigationBar *bar)
{
    for (QWidget *p = bar->parentWidget(); p; p = p->parentWidget())
        if (auto *v = qobject_cast<View *>(p))
            if (auto *nav = qobject_cast<NavigationController *>(v->owningViewController()))
                if (nav->navigationBar() == bar)
                    return nav;
    return nullptr;
}

} // namespace

void KeyboardNavigation::install()
{
    if (theInstance())
        return;
    theInstance() = new KeyboardNavigation;
    theInstance()->setParent(qApp);
    qApp->installEventFilter(theInstance());
}

KeyboardNavigation *KeyboardNavigation::instance()
{
    return theInstance();
}

int KeyboardNavigation::partCount(const View *v)
{
    if (auto *d = qobject_cast<const DialogView *>(v))
        return d->numberOfButtons();
    if (auto *bar = qobject_cast<const TabBar *>(v))
        return bar->items().size();
    if (auto *seg = qobject_cast<const SegmentedControl *>(v))
        return seg->numberOfSegments();
    return 0;
}

bool KeyboardNavigation::isRingShown() const
{
    return m_focus.view && m_ring && m_ring->parentWidget() == m_focus.view && !m_ring->isHidden();
}

QRectF KeyboardNavigation::rectOf(const Stop &stop)
{
    View *v = stop.view;
    if (!v)
        return QRectF();
    if (stop.part < 0)
        return v->bounds();
    if (auto *d = qobject_cast<DialogView *>(v))
        return d->rectForButtonAtIndex(stop.part);
    if (auto *bar = qobject_cast<TabBar *>(v))
        return bar->rectForItemAtIndex(stop.part);
    if (auto *seg = qobject_cast<SegmentedControl *>(v))
        return seg->rectForSegmentAtIndex(stop.part);
    return v->bounds();
}

QList<KeyboardNavigation::Stop> KeyboardNavigation::stops(Window *w)
{
    struct Placed
    {
        Stop stop;
        QRectF at;
    };
    QList<Placed> placed;
    if (!w)
        return {};
    for (View *v : w->findChildren<View *>()) {
        const int parts = partsOf(v);
        if (parts < 0 || !v->isVisibleOnScreen() || !v->QWidget::isEnabled())
            continue;
        for (int part = parts ? 0 : -1; part < parts; ++part) {
            const Stop stop{v, part};
            const QRectF r = rectOf(stop);
            if (!r.isEmpty() && partEnabled(v, part) && (reachable(w, v, r) || reachableByScrolling(w, v, r)))
                placed.append({stop, inWindow(w, v, r)});
        }
    }
    // Reading order: rows from the top, left to right within a row.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        const int ay = qRound(a.at.top()), by = qRound(b.at.top());
        return ay != by ? ay < by : a.at.left() < b.at.left();
    });
    QList<Stop> out;
    for (const Placed &p : placed)
        out.append(p.stop);
    return out;
}

bool KeyboardNavigation::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::Resize)
        return false;
    if (type == QEvent::Resize) {
        if (watched == m_focus.view)
            placeRing();
        return false;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    Window *w = widget ? qobject_cast<Window *>(widget->window()) : nullptr;
    if (!w)
        return false;
    if (type == QEvent::MouseButtonPress) {
        // A customer who taps sees no focus.
        forget();
        return false;
    }
    return handleKey(w, static_cast<QKeyEvent *>(event));
}

bool KeyboardNavigation::handleKey(Window *w, QKeyEvent *e)
{
    const bool quit = e->matches(QKeySequence::Quit)
                      || (e->key() == Qt::Key_Q && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier);
    if (quit) {
        w->close(); // as the window's close button does: the app ends
        return true;
    }
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (e->key()) {
    case Qt::Key_Tab: move(w, !(mods & Qt::ShiftModifier)); return true;
    case Qt::Key_Backtab: move(w, false); return true;
    case Qt::Key_Escape: goBack(w); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const Stop s = m_focus;
        if (!s.view || s.view->window() != w)
            return false;
        // An input that is editing keeps its own keys (Return is its return key).
        if (isTextInput(s.view) && s.view->isFirstResponder())
            return false;
        press(s);
        return true;
    }
    default: return false;
    }
}

void KeyboardNavigation::move(Window *w, bool forward)
{
    const QList<Stop> list = stops(w);
    if (list.isEmpty()) {
        forget();
        return;
    }
    Stop current = m_focus;
    if (!current.view || current.view->window() != w)
        current = Stop{w->firstResponder(), -1};
    const int at = list.indexOf(current);
    const int n = list.size();
    const int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    setFocus(list.at(next));
}

void KeyboardNavigation::setFocus(const Stop &stop)
{
    Window *w = stop.view ? stop.view->window() : nullptr;
    if (!w)
        return;
    // Typing must go where the focus is: the input holding the keyboard gives it up,
    // unless it refuses, and then the focus stays on it.
    if (View *editing = w->firstResponder(); editing && editing != stop.view && !editing->resignFirstResponder()) {
        m_focus = Stop{editing, -1};
        placeRing();
        return;
    }
    m_focus = stop;
    if (ScrollView *s = scrollViewOf(stop.view); s && !reachable(w, stop.view, rectOf(stop)))
        s->setContentOffset(offsetShowing(s, stop.view, rectOf(stop)));
    if (isTextInput(stop.view))
        stop.view->becomeFirstResponder();
    placeRing();
    if (QAccessible::isActive() && m_focus.view) {
        QAccessibleEvent ev(m_focus.view.data(), QAccessible::Focus);
        if (m_focus.part >= 0)
            ev.setChild(m_focus.part);
        QAccessible::updateAccessibility(&ev);
    }
}

void KeyboardNavigation::press(const Stop &stop)
{
    View *v = stop.view;
    if (auto *d = qobject_cast<DialogView *>(v)) {
        d->clickButtonAtIndex(stop.part);
    } else if (auto *bar = qobject_cast<TabBar *>(v)) {
        bar->tapItemAtIndex(stop.part);
    } else if (auto *seg = qobject_cast<SegmentedControl *>(v)) {
        seg->tapSegmentAtIndex(stop.part);
    } else if (isTextInput(v)) {
        v->becomeFirstResponder();
    } else if (auto *c = qobject_cast<Control *>(v)) {
        if (!c->isEnabled())
            return;
        // The events of a tap, in its order; the first may already take the control away.
        QPointer<Control> guard(c);
        c->sendActionsForControlEvents(ControlEvent::TouchDown);
        if (guard)
            c->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    } else if (auto *cell = qobject_cast<TableViewCell *>(v)) {
        if (TableView *table = tableOf(cell))
            table->activateRowAtIndexPath(table->indexPathForCell(cell));
    }
}

void KeyboardNavigation::goBack(Window *w)
{
    // The alert or sheet on top takes the key: its cancel button, if it has one (one
    // without asks for a choice, as on the phone).
    if (DialogView *d = DialogView::topmost(); d && d->window() == w) {
        if (d->cancelButtonIndex() >= 0)
            d->clickButtonAtIndex(d->cancelButtonIndex());
        return;
    }
    // Otherwise the back button of the navigation bar on top: the bar's own, or the
    // screen's left item where that stands for it (a pushed or presented screen's).
    NavigationBar *top = nullptr;
    for (NavigationBar *bar : w->findChildren<NavigationBar *>())
        if (bar->isVisibleOnScreen() && reachable(w, bar, bar->bounds()))
            top = bar;
    if (!top)
        return;
    if (Button *back = top->backButton()) {
        press(Stop{back, -1});
        return;
    }
    auto *left = qobject_cast<Control *>(top->leftItemView());
    NavigationController *nav = navigationControllerOf(top);
    if (left && left->isVisibleOnScreen() && nav
        && (nav->viewControllers().size() > 1 || nav->presentingViewController()))
        press(Stop{left, -1});
}

void KeyboardNavigation::forget()
{
    m_focus = Stop();
    if (m_ring)
        m_ring->hide();
}

void KeyboardNavigation::placeRing()
{
    View *v = m_focus.view;
    if (!v) {
        forget();
        return;
    }
    if (!m_ring)
        m_ring = new FocusRing;
    auto *ring = static_cast<FocusRing *>(m_ring.data());
    if (ring->parentWidget() != v)
        ring->setParent(v);
    const double corner = v->layer()->cornerRadius();
    ring->radius = m_focus.part < 0 && corner > 0 ? corner : Style::standard().focusRing.cornerRadius;
    ring->setGeometry(rectOf(m_focus).translated(v->widgetOrigin()).toAlignedRect());
    ring->raise();
    ring->show();
    ring->update();
}
