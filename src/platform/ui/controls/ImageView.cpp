/*
 * Holds a plain image and an optional highlighted one and repaints on any change. Drawing uses the
 * highlighted image only while highlighted and when it is not null, otherwise the plain image.
 */
#include "platform/ui/controls/ImageView.h"

#include <QPainter>

ImageView::ImageView(const QRectF &frame) : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const Image &image) : View(QRectF(QPointF(0, 0), image.size())), m_image(image)
{
    setUserInteractionEnabled(false);
}

void ImageView::setImage(const Image &image)
{
    m_image = image;
    update();
}
void ImageView::setHighlightedImage(const Image &image)
{
    m_highlightedImage = image;
    update();
}
void ImageView::setHighlighted(bool on)
{
    m_highlighted = on;
    update();
}

// The offered size is ignored.
QSizeF ImageView::sizeThatFits(const QSizeF &) const
{
    return m_image.size();
}

void ImageView::drawRect(QPainter &p, const QRectF &rect)
{
    const Image &img = (m_highlighted && !m_highlightedImage.isNull()) ? m_highlightedImage : m_image;
    img.drawInRect(p, rect, contentMode());
}
