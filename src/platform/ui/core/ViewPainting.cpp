#include "platform/ui/core/View.h"

#include "platform/ui/core/ViewInternals.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPainterPath>

namespace {

// Draws a view (with its children) with the alpha, rotation and layer-animation offset
// that the phone applies to the whole layer tree. It draws the state it last took, not
// the state of the moment it paints, so that what it draws stays inside the area that
// was announced for repainting, and that area can be cleared when the state moves on.
class ViewEffect : public QGraphicsEffect
{
public:
    explicit ViewEffect(View *view) : m_view(view) { takeState(); }

    void takeState()
    {
        m_opacity = ViewInternals::shownAlpha(m_view) * m_view->layer()->presentationOpacity();
        m_rotation = ViewInternals::shownRotation(m_view) + m_view->layer()->presentationRotation();
        m_offset = m_view->layer()->presentationOffset();
    }

    // Where the view is drawn, in its widget's coordinates.
    QRect drawnRect() const { return boundingRectFor(QRectF(m_view->rect())).toAlignedRect(); }

    QRectF boundingRectFor(const QRectF &rect) const override
    {
        QTransform t = transform(rect);
        return t.mapRect(rect).united(rect);
    }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pm.isNull())
            return;
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->setOpacity(painter->opacity() * m_opacity);
        painter->setTransform(transform(sourceBoundingRect(Qt::LogicalCoordinates)), true);
        painter->drawPixmap(offset, pm);
        painter->restore();
    }

private:
    QTransform transform(const QRectF &rect) const
    {
        QTransform t;
        const QPointF c = rect.topLeft() + m_view->widgetOrigin() + m_view->bounds().center();
        t.translate(c.x() + m_offset.x(), c.y() + m_offset.y());
        t.rotateRadians(m_rotation);
        t.translate(-c.x(), -c.y());
        return t;
    }
    View *m_view;
    double m_opacity = 1;
    double m_rotation = 0;
    QPointF m_offset;
};

} // namespace

void View::updateEffect()
{
    const bool needs = m_shownAlpha < 1.0 || m_shownRotation != 0 || !m_layer->animationKeys().isEmpty();
    auto *current = dynamic_cast<ViewEffect *>(graphicsEffect());
    // Qt repaints a view drawn through an effect only where the effect draws it now: the
    // superview must paint again where it was drawn before (a moved or turned view would
    // leave its old picture behind, as would one whose effect goes).
    const QRect before = current ? current->drawnRect() : QRect();
    if (needs && !current) {
        setGraphicsEffect(new ViewEffect(this));
    } else if (!needs && current) {
        setGraphicsEffect(nullptr);
    } else if (current) {
        current->takeState();
        current->update();
    }
    if (QWidget *sup = parentWidget(); sup && before.isValid() && !isWindow()) {
        auto *now = dynamic_cast<ViewEffect *>(graphicsEffect());
        if (const QRect after = now ? now->drawnRect() : rect(); after != before)
            sup->update(before.translated(pos()));
    }
    // A rounded, masking layer clips its children to the curve.
    if (m_layer->masksToBounds() && m_layer->cornerRadius() > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_layer->cornerRadius(), m_layer->cornerRadius());
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    } else {
        updateOverflow();
    }
}

// ---- painting ----

void View::drawRect(QPainter &p, const QRectF &rect) {}

void View::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.translate(widgetOrigin());
    const QRectF b(QPointF(0, 0), m_shownFrame.size());
    const double radius = m_layer->cornerRadius();
    QPainterPath shape;
    if (radius > 0)
        shape.addRoundedRect(b, radius, radius);
    else
        shape.addRect(b);

    if (m_layer->shadowOpacity() > 0 && m_layer->shadowColor().alpha() > 0) {
        // A soft shadow inside what the view may paint: a few widening, fading rims.
        QColor c = m_layer->shadowColor();
        const int steps = qMax(1, qRound(m_layer->shadowRadius()));
        for (int i = steps; i >= 1; --i) {
            c.setAlphaF(m_layer->shadowOpacity() / steps * 0.6);
            QPainterPath sp;
            sp.addRoundedRect(
                b.translated(m_layer->shadowOffset().width(), m_layer->shadowOffset().height()).adjusted(-i, -i, i, i),
                radius + i, radius + i);
            p.fillPath(sp, c);
        }
    }
    if (m_backgroundColor.isValid() && m_backgroundColor.alpha() > 0)
        p.fillPath(shape, m_backgroundColor);
    p.save();
    if (clipsToBounds())
        p.setClipPath(shape);
    drawRect(p, b);
    p.restore();
    if (m_layer->borderWidth() > 0) {
        const double w = m_layer->borderWidth();
        QPainterPath border;
        const QRectF br = b.adjusted(w / 2, w / 2, -w / 2, -w / 2);
        if (radius > 0)
            border.addRoundedRect(br, qMax(0.0, radius - w / 2), qMax(0.0, radius - w / 2));
        else
            border.addRect(br);
        p.setPen(QPen(m_layer->borderColor(), w));
        p.setBrush(Qt::NoBrush);
        p.drawPath(border);
    }
}
