// Five stars showing a level from 0 to 10 in half stars. Where the host leaves its
// touches on, a touch or a drag across the stars sets the level: the left half of star
// k gives 2k - 1, its right half 2k. Hosts that only show a level turn touches off.
#pragma once

#include "ui/RatingViewDelegate.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/WeakDelegate.h"

#include <QPointer>
#include <QString>

class RatingView : public View
{
    Q_OBJECT
public:
    explicit RatingView(const QRectF &frame = QRectF());
    ~RatingView() override;

    // The empty, half and full star by picture name; an empty half-star name shows the
    // empty star for odd levels. Resets the level to 0 and shows five empty stars; the
    // view becomes 6 cells wide and 0.6 cells high at its origin. May be repeated.
    void setImagesDeselected_partlySelected_fullSelected_andDelegate(const QString &deselectedName,
                                                                     const QString &partlySelectedName,
                                                                     const QString &fullSelectedName,
                                                                     RatingViewDelegate *delegate);
    // Shows level r (stored as given, also outside 0..10) and tells the delegate, every time.
    void displayRating(int rating);
    int rating() const { return m_starRating; }

    ImageView *s1() const { return m_s[0]; }
    ImageView *s2() const { return m_s[1]; }
    ImageView *s3() const { return m_s[2]; }
    ImageView *s4() const { return m_s[3]; }
    ImageView *s5() const { return m_s[4]; }
    void setS1(ImageView *v) { m_s[0] = v; }
    void setS2(ImageView *v) { m_s[1] = v; }
    void setS3(ImageView *v) { m_s[2] = v; }
    void setS4(ImageView *v) { m_s[3] = v; }
    void setS5(ImageView *v) { m_s[4] = v; }

    Image unselectedImage() const { return m_unselectedImage; }
    Image partlySelectedImage() const { return m_partlySelectedImage; }
    Image fullySelectedImage() const { return m_fullySelectedImage; }
    RatingViewDelegate *viewDelegate() const { return m_viewDelegate.get(); }
    // One star cell: the largest of the three pictures plus 4 points each way.
    double cellWidth() const { return m_width; }
    double cellHeight() const { return m_height; }

protected:
    // A press, a drag and a release all rate; there is no cancelled touch here.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The level a touch at x (in the view, points) asks for: ceil(x / (cell width / 4))
    // within 0..10, so that the left half of star k gives 2k - 1 and its right half 2k.
    static int levelForTouchAt(double x, double cellWidth);
    void rateTouchAt(const QPointF &point);

    QPointer<ImageView> m_s[5];
    Image m_unselectedImage;
    Image m_partlySelectedImage;
    Image m_fullySelectedImage;
    WeakDelegate<RatingViewDelegate> m_viewDelegate;
    int m_starRating = 0;
    double m_height = 0;
    double m_width = 0;
};
