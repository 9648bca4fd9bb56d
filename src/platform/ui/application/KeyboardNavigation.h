// The keyboard for someone who drives the touch screens from a desktop: Tab and
// Shift+Tab move a focus through what a tap could reach on the screen on top (in
// reading order, wrapping round), Return or Space press it as a tap would, Escape goes
// back one screen or cancels the alert or sheet on top, and Ctrl+Q closes the window.
//
// The focus is our own, not Qt's: Qt would hand it to the first control whenever the
// window is activated, and a customer who only taps must see nothing of it. It shows
// as a ring (Style::focusRing) only after a key moved it, and a touch puts it away.
// A text input that gets the focus begins editing; the focus leaving it ends editing.
//
// One filter on the application sees the keys before any widget: install() it once
// after the QApplication exists (Application::didCreateQApplication does).
#pragma once

#include "platform/ui/core/View.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

class QKeyEvent;
class Window;

class KeyboardNavigation : public QObject
{
    Q_OBJECT
public:
    // A focus stop: a view, and the part of it for views that hold several tappable
    // things without a widget each (an alert's buttons, tab-bar items, segments).
    struct Stop
    {
        QPointer<View> view;
        int part = -1; // -1: the whole view
        bool operator==(const Stop &o) const { return view == o.view && part == o.part; }
    };

    static void install();
    static KeyboardNavigation *instance(); // nullptr before install()

    // Where the focus is (view nullptr: nowhere) and whether its ring shows.
    Stop focus() const { return m_focus; }
    bool isRingShown() const;
    // The stops of w that Tab visits now, in order.
    static QList<Stop> stops(Window *w);
    // How many parts a view has (alert and sheet buttons, tab-bar items, segments); 0
    // for a view that is one thing.
    static int partCount(const View *v);
    // The stop's rectangle in its view's own coordinates.
    static QRectF rectOf(const Stop &stop);
    // What a tap on the stop does (a text input begins editing).
    static void press(const Stop &stop);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyboardNavigation() = default;
    bool handleKey(Window *w, QKeyEvent *e);
    void move(Window *w, bool forward);
    void goBack(Window *w);
    void setFocus(const Stop &stop);
    void forget();
    void placeRing();
    Stop m_focus;
    QPointer<QWidget> m_ring;
};
