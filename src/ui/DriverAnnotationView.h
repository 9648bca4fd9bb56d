// The 124 x 54 card a map draws for a driver: free or busy background, round photo,
// name, status word, driver number (in the wide layout) and stars. Built once from the
// record the annotation carries; it never changes afterwards.
#pragma once

#include "model/DriverInfo.h"
#include "platform/foundation/Json.h"
#include "platform/map/AnnotationView.h"

class ImageView;
class Label;
class RatingView;

// No Q_OBJECT: hosts tell the card apart with dynamic_cast, and a meta-object here
// would tie every user of the shared views to the map kit.
class DriverAnnotationView : public AnnotationView
{
public:
    // The annotation should be a DriverAnnotation; for any other the card shows an
    // empty record rather than failing.
    DriverAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier);
    // The layout chosen here rather than by the build (the build's DriverPinLayout is
    // what the constructor above uses).
    DriverAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier, bool pinLayout);
    explicit DriverAnnotationView(const QRectF &frame);

    DriverInfo dDriverInf() const { return m_dDriverInf; }
    // A card already built shows the new record (hosts keep the pins of drivers
    // still present and hand them their newer records).
    void setDDriverInf(const DriverInfo &info);

    // A driver is free when his status reads as the integer 1; every other status,
    // a missing one included, is "reserved". Inline, so that lists and pages that
    // only need the rule do not need the card.
    static bool isFree(const QString &status) { return Json::leadingInteger(status) == 1; }
    static QString statusWord(const QString &status)
    {
        return isFree(status) ? QStringLiteral("空闲") : QStringLiteral("预约");
    }

    // The cards a map has just added fall into place (half a second, from 50 to 300
    // points down), as on the map tab and the driver map alike.
    static void dropIn(const QList<AnnotationView *> &views);

    ImageView *backgroundView() const { return m_background; }
    ImageView *photoView() const { return m_photo; }
    Label *nameLabel() const { return m_name; }
    Label *statusLabel() const { return m_status; }
    Label *numberLabel() const { return m_number; }
    RatingView *ratingView() const { return m_rating; }

private:
    void buildCard(bool pinLayout);
    void fillCard();

    DriverInfo m_dDriverInf;
    ImageView *m_background = nullptr;
    ImageView *m_photo = nullptr;
    Label *m_name = nullptr;
    Label *m_status = nullptr;
    Label *m_number = nullptr;
    RatingView *m_rating = nullptr;
    qint64 m_photoKey = 0; // the photo the round picture was made from
};
