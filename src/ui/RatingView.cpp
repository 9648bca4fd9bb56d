/*
 * Five star pictures in a row show a level from 0 to 10. Set-up sizes a cell from the pictures and
 * makes the stars, displayRating picks each star's picture and tells the delegate, and the mouse
 * handlers map a touch's x to a level. The cell width serves both the layout and the touch
 * arithmetic, so a touch before set-up is ignored.
 */
#include "ui/RatingView.h"

#include "platform/foundation/SystemLog.h"
#include "platform/ui/controls/ImageView.h"
#include "ui/UiLog.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>

RatingView::RatingView(const QRectF &frame) : View(frame) {}

RatingView::~RatingView() = default;

void RatingView::setImagesDeselected_partlySelected_fullSelected_andDelegate(const QString &deselectedName,
                                                                             const QString &partlySelectedName,
                                                                             const QString &fullSelectedName,
                                                                             RatingViewDelegate *delegate)
{
    m_unselectedImage = Image::imageNamed(deselectedName);
    m_partlySelectedImage = partlySelectedName.isEmpty() ? m_unselectedImage : Image::imageNamed(partlySelectedName);
    m_fullySelectedImage = Image::imageNamed(fullSelectedName);
    m_viewDelegate = delegate;

    m_height = 0;
    m_width = 0;
    // The cell fits the largest of the three pictures in each direction; pictures 36 and 40 wide
    // give a 44-point cell once the 4 below is added.
    for (const Image *image : {&m_fullySelectedImage, &m_partlySelectedImage, &m_unselectedImage}) {
        m_height = std::max(m_height, image->size().height());
        m_width = std::max(m_width, image->size().width());
    }
    m_height += 4;
    m_width += 4;

    m_starRating = 0;

    // List cells repeat the set-up on every reuse: the old stars would pile up under
    // the new ones, so they go first.
    for (auto &star : m_s) {
        if (star) {
            star->removeFromSuperview();
            star->deleteLater();
        }
        star = nullptr;
    }
    for (int k = 0; k < 5; ++k) {
        // Each star takes half a cell: with a 40-point cell, star k (from 0) sits at x = 20k and
        // is 20 wide, the span levelForTouchAt splits into two quarter-cells.
        auto *star = new ImageView(QRectF(k * m_width / 2, 0, m_width / 2, m_height / 2));
        star->setImage(m_unselectedImage);
        star->setUserInteractionEnabled(false);
        m_s[k] = star;
    }
    for (ImageView *star : m_s)
        addSubview(star);

    setFrame(QRectF(frame().topLeft(), QSizeF(6 * m_width, 0.6 * m_height)));
}

void RatingView::displayRating(int rating)
{
    for (int k = 1; k <= 5; ++k) {
        ImageView *star = m_s[k - 1];
        if (!star)
            continue;
        // Level 7 traced: stars 1 to 3 are full (7 ≥ 2, 4, 6), star 4 is half (7 = 2·4 − 1), star
        // 5 is empty; a negative level leaves all empty and one above 10 fills all.
        if (rating >= 2 * k)
            star->setImage(m_fullySelectedImage);
        else if (rating == 2 * k - 1)
            star->setImage(m_partlySelectedImage);
        else
            star->setImage(m_unselectedImage);
    }
    m_starRating = rating;
    if (RatingViewDelegate *d = m_viewDelegate.get())
        d->ratingChanged(float(rating));
}

int RatingView::levelForTouchAt(double x, double cellWidth)
{
    // A cell width that is not positive (NaN included) or a NaN touch gives level 0.
    if (!(cellWidth > 0) || std::isnan(x))
        return 0;
    // Clamped as a double first: a far touch must not overflow the integer.
    const double level = std::ceil(x / (cellWidth / 4));
    // With a 40-point cell, x = 25 gives ceil(25 / 10) = 3, the left half of star 2; a touch left
    // of the view gives a negative level, clamped to 0.
    return int(std::clamp(level, 0.0, 10.0));
}

void RatingView::rateTouchAt(const QPointF &point)
{
    // Before set-up there are no stars and no cell width to measure a touch against.
    if (!(m_width > 0))
        return;
    const double x = point.x();
    const int n = levelForTouchAt(x, m_width);
    SystemLog::log(lcUi(), QString::asprintf("*** newrating：%d ; width:%f ;ptx：%f", n, m_width, x));
    // A drag within one half star rates once.
    if (n != m_starRating)
        displayRating(n);
}

void RatingView::mousePressEvent(QMouseEvent *event)
{
    rateTouchAt(event->position());
    event->accept();
}

void RatingView::mouseMoveEvent(QMouseEvent *event)
{
    // A move rates only while a button is held, so hovering changes nothing.
    if (event->buttons() != Qt::NoButton)
        rateTouchAt(event->position());
    event->accept();
}

void RatingView::mouseReleaseEvent(QMouseEvent *event)
{
    rateTouchAt(event->position());
    event->accept();
}
