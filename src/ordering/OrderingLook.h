// The driver card that the nearby-driver list and the driver centre draw alike: the
// round photo, the name, the status word in green (free) or red, and small stars.
#pragma once

#include "ui/RatingView.h"

#include <QColor>
#include <QRectF>

struct OrderingLook
{
    static constexpr QRectF driverPhotoFrame{5, 5, 60, 60};
    static constexpr double driverPhotoBorder = 3; // white ring around the round photo
    static constexpr QRectF driverNameFrame{70, 5, 80, 20};
    static constexpr double driverNameSize = 16;
    static constexpr QRectF driverStatusFrame{140, 5, 50, 20};

    static QColor driverStatusColour(bool free) { return free ? QColor(Qt::green) : QColor(Qt::red); }
    // Six star widths by three fifths of a star: the stars' own pictures scaled down.
    static QRectF smallStarsAt(const RatingView *stars, double x, double y)
    {
        return QRectF(QPointF(x, y), QSizeF(stars->cellWidth() * 6, stars->cellHeight() * 0.6));
    }
    // Stars that only show a rating, never take one.
    static void setUpShownStars(RatingView *stars)
    {
        stars->setUserInteractionEnabled(false);
        stars->setImagesDeselected_partlySelected_fullSelected_andDelegate(
            QStringLiteral("s_star_k.png"), QStringLiteral("s_star_h.png"), QStringLiteral("s_star.png"), nullptr);
    }
};
