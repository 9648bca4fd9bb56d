// The base of tap and long-press recognisers. Attached with View::addGestureRecognizer,
// it watches touches on its view and the view's descendants (buttons and other controls
// keep their own taps, as on the phone) and runs its action when it recognises.
#pragma once

#include "platform/ui/core/UiTypes.h"
#include "platform/ui/core/View.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>

class GestureRecognizer : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(GestureRecognizer *recognizer)>;

    explicit GestureRecognizer(Action action);
    ~GestureRecognizer() override;

    View *view() const { return m_view; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on); // a disabled recogniser hears nothing and lets touches through
    GestureRecognizerState state() const { return m_state; }
    QPointF locationInView(const View *view) const; // nullptr: the window
    bool cancelsTouchesInView() const { return m_cancelsTouches; }
    void setCancelsTouchesInView(bool on) { m_cancelsTouches = on; }

protected:
    friend class View;
    virtual void attach(View *view);
    virtual void detach();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Subclasses decide from the press, moves and release on the view's tree.
    virtual bool touchPressed(const QPointF &windowPos) = 0;
    virtual bool touchMoved(const QPointF &windowPos) = 0;
    virtual bool touchReleased(const QPointF &windowPos) = 0;
    virtual void reset();
    void setState(GestureRecognizerState s);
    void fire();
    // Whether a press on target belongs to this recogniser (not a control's).
    bool acceptsTarget(QObject *target) const;

    QPointer<View> m_view;
    QPointF m_location; // window coordinates
    bool m_tracking = false;

private:
    Action m_action;
    bool m_enabled = true;
    bool m_cancelsTouches = true;
    GestureRecognizerState m_state = GestureRecognizerState::Possible;
};
