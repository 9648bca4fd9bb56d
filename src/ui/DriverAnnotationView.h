// The 124 x 54 card a map draws for a driver: free or busy background, round photo,
// name, status word, driver number (in the wide layout) and stars. A map may show
// hundreds of cards, so a card is one picture that the map draws; the picture is made
// when the card is first drawn and again only when what it shows changes (by a hidden
// stamp card built of the real parts), and the parts themselves are made only when
// someone asks for one.
#pragma once

#include "model/DriverInfo.h"
#include "platform/foundation/Json.h"
#include "platform/map/AnnotationView.h"

#include <QPixmap>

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

    // The card's parts, made on first use (from then on they draw the card).
    ImageView *backgroundView() const;
    ImageView *photoView() const;
    Label *nameLabel() const;
    Label *statusLabel() const;
    Label *numberLabel() const;
    RatingView *ratingView() const;

    void drawOnMap(QPainter &p) override;
    QPixmap mapPicture() override;
    QRect opaqueRect() const override;
    QPixmap backdropPicture() override;
    QRect detailRect() const override;

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;

private:
    // The card's picture for a record, from the cache or drawn by a stamp card.
    static QPixmap pictureOf(const QString &key, const DriverInfo &info, bool pinLayout, double dpr);
    // What the picture of a record depends on (its position does not count).
    static QString pictureKey(const DriverInfo &info, bool pinLayout, double dpr);
    const QPixmap &picture();
    // The hidden card, built of the real parts, that draws the pictures of a layout.
    static DriverAnnotationView *stampFor(bool pinLayout);
    QList<const View *> detailParts() const;
    QPixmap plainCard(double dpr) const;
    void buildCard() const;
    void fillCard() const;
    void makeParts() const;

    bool m_hasCard = false; // made by the card-building constructor
    bool m_pinLayout = true;
    QPixmap m_picture;          // the card as drawn, while its parts are not made
    QString m_pictureKey;       // what m_picture shows; empty until first drawn
    bool m_pictureStale = true; // the record changed since the picture was made

    DriverInfo m_dDriverInf;
    mutable ImageView *m_background = nullptr;
    mutable ImageView *m_photo = nullptr;
    mutable Label *m_name = nullptr;
    mutable Label *m_status = nullptr;
    mutable Label *m_number = nullptr;
    mutable RatingView *m_rating = nullptr;
    mutable qint64 m_photoKey = 0; // the photo the round picture was made from
};
