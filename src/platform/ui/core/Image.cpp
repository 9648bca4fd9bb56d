/*
 * A QImage plus a scale in pixels per point; the size in points is the pixel size divided by that
 * scale. Pictures come from the bundle at the screen's density or from files at scale 1. They can
 * be scaled to a box or made nine-slice, and the result of each step feeds drawInRect.
 */
#include "platform/ui/core/Image.h"

#include "platform/foundation/Bundle.h"

#include <QGuiApplication>
#include <QPainter>

// A scale of zero or less becomes 1, so size() never divides by zero.
Image::Image(const QImage &image, double scale) : m_image(image), m_scale(scale > 0 ? scale : 1.0) {}

Image Image::imageNamed(const QString &fileName)
{
    if (fileName.isEmpty())
        return Image();
    // The bundle writes the log line for a name it does not have. Its pictures come in
    // the screen's density, so that they stay sharp where a point is two device pixels.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QImage img = Bundle::imageNamed(fileName, ratio);
    if (img.isNull())
        return Image();
    // The scale follows the loaded image's density: a 200-pixel picture at ratio 2 reports 100
    // points.
    Image out(img, img.devicePixelRatio());
    out.m_name = fileName;
    return out;
}

Image Image::imageWithContentsOfFile(const QString &path)
{
    QImage img(path);
    if (img.isNull())
        return Image();
    // A file image has scale 1 and no name.
    return Image(img);
}

QSizeF Image::size() const
{
    if (m_image.isNull())
        return QSizeF(0, 0);
    return QSizeF(m_image.width() / m_scale, m_image.height() / m_scale);
}

Image Image::scaledToFitSize(const QSizeF &box) const
{
    // A null image or an empty box returns the image unchanged.
    if (isNull() || box.isEmpty())
        return *this;
    const QSizeF s = size();
    // The smaller ratio keeps proportions: 100×50 points into a 40×40 box gives f = 0.4, so 40×20
    // points, which is 80×40 pixels at scale 2.
    const double f = qMin(box.width() / s.width(), box.height() / s.height());
    // Keeps the source's density: a picture for a 2x screen stays one.
    const QSize px(qMax(1, qRound(s.width() * f * m_scale)), qMax(1, qRound(s.height() * f * m_scale)));
    // The name is kept; the cap insets and the resizable flag fall back to their defaults.
    Image out(m_image.scaled(px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), m_scale);
    out.m_name = m_name;
    return out;
}

Image Image::resizableImageWithCapInsets(const EdgeInsets &caps) const
{
    Image out = *this;
    out.m_caps = caps;
    out.m_resizable = true;
    return out;
}

void Image::drawInRect(QPainter &p, const QRectF &rect, ContentMode mode) const
{
    if (isNull() || rect.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QSizeF s = size();
    if (m_resizable && !m_caps.isZero()) {
        // Nine-slice: the corners keep their size, edges and middle stretch.
        const double sx = m_scale;
        // Insets are in points. Source edges are multiplied by the scale to get pixels, while the
        // destination stays in points.
        const double l = m_caps.left, r = m_caps.right, t = m_caps.top, b = m_caps.bottom;
        const double xs[4] = {0, l, s.width() - r, s.width()};
        const double ys[4] = {0, t, s.height() - b, s.height()};
        const double dx[4] = {rect.left(), rect.left() + l, rect.right() - r, rect.right()};
        const double dy[4] = {rect.top(), rect.top() + t, rect.bottom() - b, rect.bottom()};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                QRectF src(xs[i] * sx, ys[j] * sx, (xs[i + 1] - xs[i]) * sx, (ys[j + 1] - ys[j]) * sx);
                QRectF dst(dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]);
                // Empty slices are skipped, such as those next to a zero inset or the middle when
                // the rect is smaller than the caps together.
                if (src.width() > 0 && src.height() > 0 && dst.width() > 0 && dst.height() > 0)
                    p.drawImage(dst, m_image, src);
            }
        p.restore();
        return;
    }
    QRectF target = rect;
    switch (mode) {
    case ContentMode::ScaleToFill: break;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // 200×100 points into a 100×100 rect: fit takes 0.5 and draws 100×50 centred; fill takes 1
        // and draws 200×100, cut by the clip.
        const double fx = rect.width() / s.width(), fy = rect.height() / s.height();
        const double f = mode == ContentMode::ScaleAspectFit ? qMin(fx, fy) : qMax(fx, fy);
        QSizeF ts(s.width() * f, s.height() * f);
        target = QRectF(rect.center() - QPointF(ts.width() / 2, ts.height() / 2), ts);
        // The clip keeps an aspect-fill image from spilling outside rect.
        p.setClipRect(rect, Qt::IntersectClip);
        break;
    }
    // These modes draw at the natural size in points, with no scaling, aligned inside rect.
    case ContentMode::Center: target = QRectF(rect.center() - QPointF(s.width() / 2, s.height() / 2), s); break;
    case ContentMode::Top: target = QRectF(rect.center().x() - s.width() / 2, rect.top(), s.width(), s.height()); break;
    case ContentMode::Bottom:
        target = QRectF(rect.center().x() - s.width() / 2, rect.bottom() - s.height(), s.width(), s.height());
        break;
    case ContentMode::Left:
        target = QRectF(rect.left(), rect.center().y() - s.height() / 2, s.width(), s.height());
        break;
    case ContentMode::Right:
        target = QRectF(rect.right() - s.width(), rect.center().y() - s.height() / 2, s.width(), s.height());
        break;
    }
    p.drawImage(target, m_image);
    p.restore();
}
