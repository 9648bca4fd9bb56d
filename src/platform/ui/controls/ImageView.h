// Shows one image in its frame as its content mode says (scale to fill by default).
// Touches pass through it unless turned on, as on the phone.
#pragma once

#include "platform/ui/core/Image.h"
#include "platform/ui/core/View.h"

class ImageView : public View
{
    Q_OBJECT
public:
    explicit ImageView(const QRectF &frame = QRectF());
    explicit ImageView(const Image &image); // frame: the image's size at the origin

    Image image() const { return m_image; }
    void setImage(const Image &image);
    Image highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(const Image &image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);

    QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;

private:
    Image m_image;
    Image m_highlightedImage;
    bool m_highlighted = false;
};
