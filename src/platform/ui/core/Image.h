// A picture with a size in points. Images come by the file name the screens use
// ("tab_map.png") from the bundle, or from a QImage a screen drew; a null Image is
// "no image". Cheap to copy (implicitly shared).
#pragma once

#include "platform/ui/core/UiTypes.h"

#include <QImage>
#include <QSizeF>
#include <QString>

class QPainter;

class Image
{
public:
    Image() = default;
    // scale: pixels per point of the source (1 for everything this app draws).
    explicit Image(const QImage &image, double scale = 1.0);

    // The bundle picture under that file name (Bundle::imageNamed); a null Image and
    // one log line when the bundle has none.
    static Image imageNamed(const QString &fileName);
    static Image imageWithContentsOfFile(const QString &path);

    bool isNull() const { return m_image.isNull(); }
    // The bundle file name it came by ("tab_map.png"); null for a drawn picture. Assistive
    // technology reads it where a button has no title.
    QString name() const { return m_name; }
    QSizeF size() const; // in points
    double scale() const { return m_scale; }
    const QImage &toQImage() const { return m_image; }

    // Scaled (up or down) to fit inside the box, keeping proportions.
    Image scaledToFitSize(const QSizeF &box) const;
    // Stretches only between the cap insets when drawn larger than its size.
    Image resizableImageWithCapInsets(const EdgeInsets &caps) const;
    EdgeInsets capInsets() const { return m_caps; }
    bool isResizable() const { return m_resizable; }

    // Draws into rect as contentMode says (cap insets honoured for resizable images).
    void drawInRect(QPainter &p, const QRectF &rect, ContentMode mode = ContentMode::ScaleToFill) const;

    bool operator==(const Image &o) const { return m_image == o.m_image && m_caps == o.m_caps; }

private:
    QImage m_image;
    double m_scale = 1.0;
    EdgeInsets m_caps;
    bool m_resizable = false;
    QString m_name;
};
