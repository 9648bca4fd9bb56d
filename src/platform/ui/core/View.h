// The phone's view: a rectangle in points (doubles) in its superview's coordinates,
// with a tag, a background colour, alpha, a layer (corner radius, border, shadow,
// animations), touches on or off and gesture recognisers. Alpha and rotation apply to
// the view with its children, as the phone's layers do. Children that stick out of a
// plain view still show and take touches there, unless clipsToBounds / masksToBounds
// is set (controls, scroll views and bars always clip, as their drawing needs).
//
// A View is a QWidget that paints itself; subclasses draw in drawRect. A view added
// with addSubview is owned by its superview; removeFromSuperview hands ownership back
// to the caller (delete it, or add it again).
#pragma once

#include "platform/ui/core/Layer.h"
#include "platform/ui/core/UiTypes.h"

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class AnimationHandle;
class GestureRecognizer;
class ViewController;
class Window;
class WindowHost;

class View : public QWidget
{
    Q_OBJECT
public:
    explicit View(const QRectF &frame = QRectF());
    ~View() override;

    // Geometry, in points.
    QRectF frame() const { return m_frame; }
    virtual void setFrame(const QRectF &frame);
    QRectF bounds() const { return QRectF(QPointF(0, 0), m_frame.size()); }
    QPointF center() const { return m_frame.center(); }
    void setCenter(const QPointF &c);
    // A rotation (radians) applied around the centre when drawn (the phone's transform).
    double transformRotation() const { return m_rotation; }
    void setTransformRotation(double radians);
    virtual QSizeF sizeThatFits(const QSizeF &size) const;
    void sizeToFit();
    QPointF convertPoint_toView(const QPointF &p, const View *other) const; // nullptr: the window

    // Hierarchy. The z-order is the order of subviews(): last is on top.
    void addSubview(View *view);
    void insertSubview_atIndex(View *view, int index);
    void insertSubview_belowSubview(View *view, View *sibling);
    void insertSubview_aboveSubview(View *view, View *sibling);
    void removeFromSuperview();
    void bringSubviewToFront(View *view);
    void sendSubviewToBack(View *view);
    View *superview() const;
    QList<View *> subviews() const;
    bool isDescendantOfView(const View *view) const;
    // The window this view is in, if any. The toolkit's views below the window's group
    // ask windowHost(): it needs no knowledge of the window's class.
    Window *window() const;
    WindowHost *windowHost() const;
    // Depth-first search of this view and its descendants; nullptr when none.
    View *viewWithTag(int tag) const;
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // The controller whose root view this is (the phone's next responder), else nullptr.
    // The controller tells its view; the view knows no more of controllers than that.
    ViewController *owningViewController() const { return m_owningController; }
    // Whether the view keeps the touches on it and its children to itself: a control does,
    // and gesture recognisers above it leave them alone.
    virtual bool keepsOwnTouches() const { return false; }
    // The colour a bar shows behind what it holds, for views that are bars: what a view
    // placed on it sees behind itself (invalid: the bar's default look).
    virtual std::optional<QColor> barBackdrop() const { return std::nullopt; }

    // Appearance.
    QColor backgroundColor() const { return m_backgroundColor; } // invalid/transparent = clear
    void setBackgroundColor(const QColor &c);
    double alpha() const { return m_alpha; }
    void setAlpha(double a);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool clipsToBounds() const;
    void setClipsToBounds(bool on);
    Layer *layer() const { return m_layer.get(); }
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode m);
    void setNeedsDisplay();
    void setNeedsLayout();
    void layoutIfNeeded();

    // Touch handling.
    bool isUserInteractionEnabled() const { return m_userInteraction; }
    void setUserInteractionEnabled(bool on);
    void addGestureRecognizer(GestureRecognizer *recognizer); // the view owns it
    void removeGestureRecognizer(GestureRecognizer *recognizer);
    QList<GestureRecognizer *> gestureRecognizers() const;

    // Gives up the keyboard for any text input in this view's tree; true when one did.
    bool endEditing(bool force);
    // Whether this view holds the keyboard (text inputs override).
    virtual bool isFirstResponder() const { return false; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool becomeFirstResponder() { return false; }

    // Shown on screen: not hidden, alpha above 0, all ancestors likewise, in a window.
    bool isVisibleOnScreen() const;
    // A point given in global (screen) coordinates, in this view's own coordinates.
    QPointF pointFromGlobal(const QPointF &global) const;
    // Where the view's own (0, 0) lies in its widget (non-zero while children stick out
    // above or to the left).
    QPointF widgetOrigin() const { return QPointF(m_overflow.left(), m_overflow.top()); }

protected:
    // Own content, in the view's coordinates (bounds), after background and before border.
    virtual void drawRect(QPainter &p, const QRectF &rect);
    // Called after the frame changes (and from layoutIfNeeded) to place children.
    virtual void layoutSubviews();
    // Tells a view it entered (window != nullptr) or left a window.
    virtual void didMoveToWindow();
    virtual void willRemoveSubview(View *subview);
    // Whether children may show beyond this view's rectangle (see clipsToBounds).
    virtual bool allowsOverflow() const { return true; }

    void paintEvent(QPaintEvent *event) override;

private:
    friend class Layer;
    friend struct ViewInternals;
    friend class ViewController; // sets m_owningController
    void applyGeometry();
    void notifyWindowChange();

    QRectF m_frame;
    int m_tag = 0;
    ViewController *m_owningController = nullptr;
    QColor m_backgroundColor;
    double m_alpha = 1.0;
    bool m_hidden = false;
    bool m_userInteraction = true;
    bool m_clips = false;
    bool m_needsLayout = false;
    double m_rotation = 0;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    std::unique_ptr<Layer> m_layer;
    QList<GestureRecognizer *> m_recognizers;
    WindowHost *m_lastWindow = nullptr;
    // What is on screen while a block animation runs (the properties above are the targets).
    QRectF m_shownFrame;
    double m_shownAlpha = 1.0;
    double m_shownRotation = 0;
    // The block animation driving each animated property (shared by the views it moves).
    std::array<std::shared_ptr<AnimationHandle>, 3> m_runningAnimations;
    bool m_effectiveInteraction = true;
    void applyInteraction(bool parentEnabled);
    QMarginsF m_overflow;
    bool m_updatingOverflow = false;
    void updateOverflow();
    QRectF extentInParent() const; // shown frame plus overflow, in the superview's coordinates
    void updateEffect();
    virtual View *subviewContainer() { return this; }
    const View *subviewContainerConst() const { return const_cast<View *>(this)->subviewContainer(); }
};
