// A scrolling view: subviews added to it lie on its content and move with the content
// offset. Dragging (mouse) and the wheel scroll it; past either end it stretches the
// way the phone bounces (at half the finger's speed) and springs back on release, and
// every offset on the way, overscrolled ones included, reaches scrollViewDidScroll.
// Paging stops on whole pages. The spring runs on the foundation's Timer.
#pragma once

#include "platform/ui/core/Animator.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/WeakDelegate.h"

class ScrollView;
class Timer;

class ScrollViewDelegate
{
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView *scrollView) {}
    virtual void scrollViewWillBeginDragging(ScrollView *scrollView) {}
    virtual void scrollViewDidEndDragging_willDecelerate(ScrollView *scrollView, bool decelerate) {}
    virtual void scrollViewDidEndDecelerating(ScrollView *scrollView) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView *scrollView) {}
};

class ScrollView : public View
{
    Q_OBJECT
public:
    explicit ScrollView(const QRectF &frame = QRectF());
    ~ScrollView() override;

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);
    QPointF contentOffset() const { return m_offset; }
    void setContentOffset(const QPointF &offset); // reports did-scroll when it changes
    void setContentOffset_animated(const QPointF &offset, bool animated);
    EdgeInsets contentInset() const { return m_inset; }
    void setContentInset(const EdgeInsets &inset);
    void scrollRectToVisible_animated(const QRectF &rect, bool animated);

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool on);
    bool bounces() const { return m_bounces; }
    void setBounces(bool on);
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool on);
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool on);
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on);
    bool showsVerticalScrollIndicator() const { return m_showsV; }
    void setShowsVerticalScrollIndicator(bool on);
    bool showsHorizontalScrollIndicator() const { return m_showsH; }
    void setShowsHorizontalScrollIndicator(bool on);
    bool isDragging() const { return m_touch == Touch::Dragging; }

    ScrollViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ScrollViewDelegate *d) { m_delegate = d; }

    // The view that carries the subviews (moves with the offset).
    View *contentView() const { return m_content; }
    // Largest offset without overscroll.
    QPointF maximumContentOffset() const;
    QPointF minimumContentOffset() const;

protected:
    bool allowsOverflow() const override { return false; }
    // Subclasses (the table) react to every offset change after the delegate heard it.
    virtual void contentOffsetChanged() {}
    void layoutSubviews() override;
    void drawRect(QPainter &p, const QRectF &rect) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

    // Where the touch on this scroll view's content stands. A press becomes a drag once
    // it moves far enough along a scrolling axis; what it pressed is then let go of by a
    // synthetic release, during which the scroll view looks away.
    enum class Touch { Idle, Pressed, CancellingPress, Dragging };
    Touch touch() const { return m_touch; }
    bool pressBecameDrag() const { return m_touch == Touch::Dragging; }
    bool isPressed() const { return m_touch != Touch::Idle; }
    bool isSendingCancel() const { return m_touch == Touch::CancellingPress; }

private:
    friend class View;
    View *subviewContainer() override { return m_content; }
    void applyOffset(const QPointF &offset);
    bool ownsTarget(QObject *target) const;
    bool scrollsVertically() const;
    bool scrollsHorizontally() const;
    Touch m_touch = Touch::Idle;
    const QEvent *m_lastEvent = nullptr;
    quint64 m_lastEventStamp = 0;
    int m_lastEventType = 0;
    AnimationHandle m_settle;
    void beginDrag(const QPointF &windowPos);
    void dragTo(const QPointF &windowPos);
    void endDrag();
    void startSettle(const QPointF &target, double seconds);
    QPointF restingOffsetFor(const QPointF &offset) const;
    View *m_content;
    QSizeF m_contentSize;
    QPointF m_offset;
    EdgeInsets m_inset;
    bool m_paging = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_scrollEnabled = true;
    bool m_showsV = true;
    bool m_showsH = true;
    QPointF m_pressPos;
    QPointF m_pressOffset;
    QObject *m_pressTarget = nullptr;
    WeakDelegate<ScrollViewDelegate> m_delegate;
};
