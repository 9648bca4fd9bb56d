/*
 * Implements a row of equal-width segments across the control's bounds. A press remembers the
 * segment under it, and a release over that same segment goes through tapSegmentAtIndex, which
 * changes the selection and sends ValueChanged only for a new segment or when momentary. Selecting
 * in code, retitling and inserting only repaint. Drawing clips to a rounded outline, fills the
 * selected segment with the tint, tints a pressed one faintly, and draws the selected title in the
 * colour found behind the control.
 */
#include "platform/ui/controls/SegmentedControl.h"

#include "platform/ui/core/Font.h"
#include "platform/ui/core/Style.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

SegmentedControl::SegmentedControl(const QStringList &items, const QRectF &frame)
    : Control(frame.isEmpty() ? QRectF(0, 0, qMax(1, int(items.size())) * 60.0, 29) : frame), m_items(items)
{
}

QString SegmentedControl::titleForSegmentAtIndex(int index) const
{
    // QStringList::value returns an empty string for an out-of-range index.
    return m_items.value(index);
}

void SegmentedControl::setTitle_forSegmentAtIndex(const QString &title, int index)
{
    // An out-of-range index changes nothing but still repaints.
    if (index >= 0 && index < m_items.size())
        m_items[index] = title;
    update();
}

void SegmentedControl::insertSegmentWithTitle_atIndex_animated(const QString &title, int index, bool)
{
    // The insertion point is clamped into 0..count, so any index inserts.
    m_items.insert(qBound(0, index, int(m_items.size())), title);
    // A selection at or after the insertion point moves up by one so the same title stays
    // selected.
    if (m_selected >= index && m_selected != NoSegment)
        ++m_selected;
    update();
}

void SegmentedControl::removeAllSegments()
{
    m_items.clear();
    m_selected = NoSegment;
    update();
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    // Any index outside the segments clears the selection.
    m_selected = (index >= 0 && index < m_items.size()) ? index : NoSegment;
    update();
}

QColor SegmentedControl::tintColor() const
{
    return m_tint.isValid() ? m_tint : Style::standard().segmentedControl.tintColor;
}
void SegmentedControl::setTintColor(const QColor &c)
{
    m_tint = c;
    update();
}
void SegmentedControl::setMomentary(bool on)
{
    m_momentary = on;
}

QRectF SegmentedControl::rectForSegmentAtIndex(int index) const
{
    if (m_items.isEmpty() || index < 0 || index >= m_items.size())
        return QRectF();
    // Segments share the width evenly; e.g. 180 wide with three segments gives 60 each.
    const double w = bounds().width() / m_items.size();
    return QRectF(index * w, 0, w, bounds().height());
}

int SegmentedControl::segmentAt(const QPointF &p) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (rectForSegmentAtIndex(i).contains(p))
            return i;
    return NoSegment;
}

void SegmentedControl::mousePressEvent(QMouseEvent *e)
{
    // Replaces the base press handling, so no highlight and no TouchDown: only the pressed segment
    // is kept.
    e->accept();
    if (!isEnabled())
        return;
    m_pressed = segmentAt(e->position());
    update();
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    const int pressed = m_pressed;
    m_pressed = NoSegment;
    update();
    // Releasing over a different segment, or outside every segment, cancels the tap.
    if (pressed == NoSegment || segmentAt(e->position()) != pressed)
        return;
    tapSegmentAtIndex(pressed);
}

void SegmentedControl::tapSegmentAtIndex(int index)
{
    if (!isEnabled() || index < 0 || index >= numberOfSegments())
        return;
    // Only a customer's change of segment is a change of value.
    if (m_momentary || index != m_selected) {
        // A momentary control never keeps a selection, so each of its taps sends ValueChanged.
        m_selected = m_momentary ? NoSegment : index;
        update();
        sendActionsForControlEvents(ControlEvent::ValueChanged);
    }
}

void SegmentedControl::drawRect(QPainter &p, const QRectF &rect)
{
    const SegmentedControlStyle &st = Style::standard().segmentedControl;
    const QColor tint = tintColor();
    // The selected title shows the colour behind the control, as iOS 7 cuts it out.
    QColor behind = st.defaultBehind;
    // Walks up the superviews to the first one with a bar backdrop or a fully opaque background
    // colour; if none has either, the style's default is used.
    for (View *v = superview(); v; v = v->superview()) {
        if (const std::optional<QColor> backdrop = v->barBackdrop()) {
            behind = *backdrop;
            break;
        }
        if (v->backgroundColor().isValid() && v->backgroundColor().alpha() == 255) {
            behind = v->backgroundColor();
            break;
        }
    }
    // Insets by half the 1-point stroke so the outline drawn at the end stays inside rect.
    const QRectF outline = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outline, st.cornerRadius, st.cornerRadius);
    p.save();
    p.setClipPath(shape);
    const QFont f = Font::systemFontOfSize(st.fontSize);
    const QFontMetricsF fm(f);
    p.setFont(f);
    for (int i = 0; i < m_items.size(); ++i) {
        const QRectF r = rectForSegmentAtIndex(i);
        const bool sel = i == m_selected;
        if (sel)
            p.fillRect(r, tint);
        else if (i == m_pressed) {
            QColor c = tint;
            c.setAlphaF(st.pressedAlpha);
            p.fillRect(r, c);
        }
        if (i > 0)
            p.fillRect(QRectF(r.left() - 0.5, r.top(), 1, r.height()), tint);
        p.setPen(sel ? behind : tint);
        // Titles are elided to the segment width less 4 points of padding on each side.
        p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                   fm.elidedText(m_items.at(i), Qt::ElideRight, r.width() - 8));
    }
    // The outline is stroked after the restore, so the rounded clip does not cut it.
    p.restore();
    p.setPen(QPen(tint, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}
