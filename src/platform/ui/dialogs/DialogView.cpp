#include "platform/ui/dialogs/DialogView.h"

#include "platform/ui/navigation/Window.h"

#include <QMouseEvent>

namespace {
QList<QPointer<DialogView>> &shown()
{
    static QList<QPointer<DialogView>> list;
    return list;
}
} // namespace

DialogView::~DialogView()
{
    shown().removeAll(QPointer<DialogView>(this));
    shown().removeAll(QPointer<DialogView>());
}

QList<DialogView *> DialogView::shownDialogs()
{
    QList<DialogView *> out;
    for (const auto &d : shown()) // a view leaves the list when it stops showing
        if (d)
            out.append(d.data());
    return out;
}

void DialogView::presentIn(Window *w)
{
    if (m_shown)
        return;
    if (!w) {
        // Nothing can show it or take it: a reply that lands as the app's window goes
        // would otherwise leave the dialog to nobody.
        deleteLater();
        return;
    }
    m_shown = true;
    reportWillPresent();
    setFrame(w->bounds());
    w->alertLayer()->addSubview(this);
    shown().append(this);
    reportDidPresent();
}

DialogView *DialogView::topmost()
{
    const QList<DialogView *> dialogs = shownDialogs();
    return dialogs.isEmpty() ? nullptr : dialogs.last();
}

void DialogView::clickButtonAtIndex(int index)
{
    if (index >= 0 && index < m_buttons.size() && m_shown)
        clicked(index);
}

void DialogView::clicked(int index)
{
    QPointer<DialogView> self(this);
    reportClicked(index);
    if (self)
        dismissWithClickedButtonIndex_animated(index, true);
}

void DialogView::dismissWithClickedButtonIndex_animated(int buttonIndex, bool animated)
{
    Q_UNUSED(animated);
    if (m_dismissed)
        return;
    m_dismissed = true;
    QPointer<DialogView> self(this);
    reportWillDismiss(buttonIndex);
    if (!self)
        return;
    willLeaveWindow();
    shown().removeAll(QPointer<DialogView>(this));
    m_shown = false;
    removeFromSuperview();
    reportDidDismiss(buttonIndex);
    if (self)
        deleteLater();
}

int DialogView::buttonAt(const QPointF &p) const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (rectForButtonAtIndex(i).contains(p))
            return i;
    return -1;
}

void DialogView::mousePressEvent(QMouseEvent *e)
{
    m_pressed = buttonAt(e->position());
    update();
    e->accept();
}

void DialogView::mouseReleaseEvent(QMouseEvent *e)
{
    const int i = buttonAt(e->position());
    const int pressed = m_pressed;
    m_pressed = -1;
    update();
    e->accept();
    // A tap outside the buttons (the dimmed screen) does nothing, as on the phone.
    if (i >= 0 && i == pressed)
        clicked(i);
}
