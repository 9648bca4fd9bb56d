#include "ui/DriverAnnotationView.h"

#include "config/Settings.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/BasicAnimation.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Layer.h"
#include "ui/DriverAnnotation.h"
#include "ui/RatingView.h"
#include "ui/UiLog.h"
#include "ui/Utils.h"

#include <QCache>
#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <optional>

namespace {

const QColor kFreeGreen(0x50, 0xB4, 0x28);

// Many cards show the same few photos (the picture cache hands out one image per
// address): each is rounded once. Cards live on the main thread only.
QImage roundPhotoOf(const QImage &photo)
{
    static QCache<qint64, QImage> rounded(64);
    if (const QImage *done = rounded.object(photo.cacheKey()))
        return *done;
    const QImage round = Utils::circleImage_withParam(photo, 3.0);
    if (!photo.isNull())
        rounded.insert(photo.cacheKey(), new QImage(round));
    return round;
}

// A label of the card whose text a picture can take straight, without the cost of
// rendering a widget: the card's picture is the rest of the card (few different ones)
// with the driver's own texts drawn on it, as the label itself would draw them.
class CardLabel : public Label
{
public:
    using Label::Label;
    void drawInto(QPainter &p)
    {
        p.save();
        p.translate(convertPoint_toView(QPointF(), static_cast<View *>(parentWidget()->parentWidget())));
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        drawRect(p, bounds());
        p.restore();
    }
};

// Draws a card's parts straight with their own drawRect, as View's paint would for
// parts with no layer styling (none of the card's has any), in stacking order.
struct PartPainter : View
{
    static void drawTree(QPainter &p, View *card, View *part, const QList<const View *> &skipped)
    {
        if (part->isHidden() || skipped.contains(part))
            return;
        const QRectF b(QPointF(), part->bounds().size());
        p.save();
        p.translate(part->convertPoint_toView(QPointF(), card));
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        if (part->backgroundColor().isValid() && part->backgroundColor().alpha() > 0) {
            QPainterPath shape;
            shape.addRect(b);
            p.fillPath(shape, part->backgroundColor());
        }
        if (part->clipsToBounds())
            p.setClipRect(b);
        (part->*(&PartPainter::drawRect))(p, b);
        p.restore();
        for (QObject *child : part->children())
            if (auto *view = qobject_cast<View *>(child))
                drawTree(p, card, view, skipped);
    }

    // A card-sized picture of the card with some of its parts left out.
    static QPixmap pictureOf(View *card, double dpr, const QList<const View *> &leftOut)
    {
        QPixmap picture(QSize(124, 54) * dpr);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        drawTree(p, card, card, leftOut);
        return picture;
    }
};

Image backgroundImage(bool free)
{
    return Image::imageNamed(free ? QStringLiteral("map_driver_free.png") : QStringLiteral("map_driver_busy.png"));
}

DriverInfo recordOf(MapAnnotation *annotation)
{
    if (auto *driver = dynamic_cast<DriverAnnotation *>(annotation))
        return driver->dDriverInfo();
    return DriverInfo();
}

} // namespace

DriverAnnotationView::DriverAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier)
    : DriverAnnotationView(annotation, reuseIdentifier, DriverPinLayout)
{
}

DriverAnnotationView::DriverAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier, bool pinLayout)
    : AnnotationView(annotation, reuseIdentifier), m_hasCard(true), m_pinLayout(pinLayout)
{
    SystemLog::log(lcUi(), QStringLiteral("DriverAnnotationView initWithAnnotation in "));
    m_dDriverInf = recordOf(annotation);
    setFrame(QRectF(0, 0, 124, 54));
    SystemLog::log(lcUi(), QStringLiteral("DriverAnnotationView initWithAnnotation out "));
}

DriverAnnotationView::DriverAnnotationView(const QRectF &frame) : AnnotationView(frame) {}

QString DriverAnnotationView::pictureKey(const DriverInfo &info, bool pinLayout, double dpr)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(pinLayout)
        .arg(dpr)
        .arg(isFree(info.dDriverStatus()))
        .arg(info.dDriverPic().cacheKey())
        .arg(Json::toInt32(double(info.dDriverLevel())))
        .arg(info.dDriverName(), info.dDriverBh(), info.dDriverStatus());
}

const QPixmap &DriverAnnotationView::picture()
{
    if (!m_pictureStale && !m_picture.isNull())
        return m_picture;
    const double dpr = devicePixelRatioF();
    QString key = pictureKey(m_dDriverInf, m_pinLayout, dpr);
    if (m_picture.isNull() || key != m_pictureKey) {
        m_picture = pictureOf(key, m_dDriverInf, m_pinLayout, dpr);
        m_pictureKey = std::move(key);
    }
    m_pictureStale = false;
    return m_picture;
}

DriverAnnotationView *DriverAnnotationView::stampFor(bool pinLayout)
{
    // Both layouts' stamps are built only once.
    static QPointer<DriverAnnotationView> stamps[2];
    QPointer<DriverAnnotationView> &stamp = stamps[pinLayout ? 1 : 0];
    if (!stamp) {
        stamp = new DriverAnnotationView(QRectF(0, 0, 124, 54));
        stamp->m_hasCard = true;
        stamp->m_pinLayout = pinLayout;
        stamp->buildCard();
        // The stamps go with the application rather than after it.
        qAddPostRoutine([] {
            for (QPointer<DriverAnnotationView> &s : stamps)
                delete s.data();
        });
    }
    return stamp;
}

QPixmap DriverAnnotationView::pictureOf(const QString &key, const DriverInfo &info, bool pinLayout, double dpr)
{
    // Cards on one map mostly differ, but the same driver's card comes back after the
    // map tab replays its pins.
    static QCache<QString, QPixmap> pictures(16);
    if (const QPixmap *done = pictures.object(key))
        return *done;
    DriverAnnotationView *stamp = stampFor(pinLayout);
    stamp->m_dDriverInf = info;
    stamp->fillCard();
    QPixmap picture = stamp->plainCard(dpr);
    QPainter p(&picture);
    // In the order of the parts: a long name runs under the status word.
    static_cast<CardLabel *>(stamp->m_name)->drawInto(p);
    static_cast<CardLabel *>(stamp->m_status)->drawInto(p);
    if (stamp->m_number)
        static_cast<CardLabel *>(stamp->m_number)->drawInto(p);
    p.end();
    pictures.insert(key, new QPixmap(picture));
    return picture;
}

QPixmap DriverAnnotationView::backdropPicture()
{
    if (!m_hasCard || m_background)
        return QPixmap();
    // The background alone, as the card's picture draws it under the parts; asked for
    // each card on every frame of a crowded map.
    const double dpr = devicePixelRatioF();
    const bool free = isFree(m_dDriverInf.dDriverStatus());
    static QPixmap backdrops[2][2];
    QPixmap &backdrop = backdrops[m_pinLayout ? 1 : 0][free ? 1 : 0];
    if (!backdrop.isNull() && backdrop.devicePixelRatio() == dpr)
        return backdrop;
    DriverAnnotationView *stamp = stampFor(m_pinLayout);
    stamp->m_background->setImage(backgroundImage(free));
    backdrop = PartPainter::pictureOf(stamp, dpr, stamp->detailParts());
    return backdrop;
}

QRect DriverAnnotationView::detailRect() const
{
    if (!m_hasCard)
        return AnnotationView::detailRect();
    // Where the photo, the texts and the stars lie (a point more for the text's soft
    // edges), within the card.
    static QRect details[2];
    QRect &detail = details[m_pinLayout ? 1 : 0];
    if (detail.isNull()) {
        DriverAnnotationView *stamp = stampFor(m_pinLayout);
        QRectF parts;
        for (const View *part : stamp->detailParts())
            parts |= QRectF(part->convertPoint_toView(QPointF(), stamp), part->bounds().size());
        detail = parts.toAlignedRect().adjusted(-1, -1, 1, 1) & QRect(0, 0, 124, 54);
    }
    return detail;
}

QList<const View *> DriverAnnotationView::detailParts() const
{
    QList<const View *> parts{m_photo, m_name, m_status, m_rating};
    if (m_number)
        parts.append(m_number);
    return parts;
}

QPixmap DriverAnnotationView::plainCard(double dpr) const
{
    // The card without its texts: the same for every driver of one photo, status and
    // level. Held up to 6 MiB: some 230 cards at one pixel a point, the looks of a
    // screen full of pins (a cache smaller than what one refresh draws never hits).
    static QCache<QString, QPixmap> plain(6144);
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(m_pinLayout)
                            .arg(dpr)
                            .arg(isFree(m_dDriverInf.dDriverStatus()))
                            .arg(m_dDriverInf.dDriverPic().cacheKey())
                            .arg(Json::toInt32(double(m_dDriverInf.dDriverLevel())));
    if (const QPixmap *done = plain.object(key))
        return *done;
    // Each part drawn as its widget paints itself, the texts left out, without the cost
    // of rendering widgets.
    const QPixmap picture =
        PartPainter::pictureOf(const_cast<DriverAnnotationView *>(this), dpr, {m_name, m_status, m_number});
    plain.insert(key, new QPixmap(picture), qMax(1, int(picture.width() * picture.height() * 4 / 1024)));
    return picture;
}

void DriverAnnotationView::buildCard() const
{
    const bool pinLayout = m_pinLayout;
    const double textY = pinLayout ? 3 : 8;
    auto *self = const_cast<DriverAnnotationView *>(this);

    m_background = new ImageView(QRectF(0, 0, 124, 54));
    self->addSubview(m_background);

    m_photo = new ImageView(QRectF(2, 1, 46, 46));
    m_background->addSubview(m_photo);

    m_name = new CardLabel(QRectF(48, textY, 50, 15));
    m_name->setBackgroundColor(Qt::transparent);
    m_name->setTextAlignment(TextAlignment::Left);
    m_name->setLineBreakMode(LineBreakMode::TruncateTail);
    m_name->setFont(Font::boldSystemFontOfSize(12));
    m_name->setTextColor(Qt::black);
    m_background->addSubview(m_name);

    m_status = new CardLabel(QRectF(94, textY, 60, 15));
    m_status->setBackgroundColor(Qt::transparent);
    m_status->setTextAlignment(TextAlignment::Left);
    m_status->setFont(Font::boldSystemFontOfSize(10));
    m_background->addSubview(m_status);

    if (pinLayout) {
        m_number = new CardLabel(QRectF(49, 18, 58, 12));
        m_number->setBackgroundColor(Qt::transparent);
        m_number->setTextAlignment(TextAlignment::Left);
        m_number->setFont(Font::boldSystemFontOfSize(10));
        m_number->setTextColor(Qt::black);
        m_background->addSubview(m_number);
    }

    m_rating = new RatingView(pinLayout ? QRectF(48, 32, 100, 22) : QRectF(48, 28, 100, 25));
    m_rating->setUserInteractionEnabled(false);
    m_rating->setImagesDeselected_partlySelected_fullSelected_andDelegate(
        QStringLiteral("s_star_k.png"), QStringLiteral("s_star_h.png"), QStringLiteral("s_star.png"), nullptr);
    m_background->addSubview(m_rating);
}

void DriverAnnotationView::makeParts() const
{
    if (!m_hasCard || m_background)
        return;
    buildCard();
    fillCard();
    auto *self = const_cast<DriverAnnotationView *>(this);
    self->m_picture = QPixmap();
    self->m_pictureKey.clear();
    self->redrawOnMap();
}

ImageView *DriverAnnotationView::backgroundView() const
{
    makeParts();
    return m_background;
}

ImageView *DriverAnnotationView::photoView() const
{
    makeParts();
    return m_photo;
}

Label *DriverAnnotationView::nameLabel() const
{
    makeParts();
    return m_name;
}

Label *DriverAnnotationView::statusLabel() const
{
    makeParts();
    return m_status;
}

Label *DriverAnnotationView::numberLabel() const
{
    makeParts();
    return m_number;
}

RatingView *DriverAnnotationView::ratingView() const
{
    makeParts();
    return m_rating;
}

void DriverAnnotationView::setDDriverInf(const DriverInfo &info)
{
    m_dDriverInf = info;
    if (!m_hasCard)
        return;
    // The picture is made again when next drawn, and only if what it shows changed.
    m_pictureStale = true;
    if (m_background)
        fillCard();
    redrawOnMap();
}

void DriverAnnotationView::drawOnMap(QPainter &p)
{
    if (!m_hasCard || m_background) {
        AnnotationView::drawOnMap(p);
        return;
    }
    drawOwnContent(p);
}

QPixmap DriverAnnotationView::mapPicture()
{
    if (!m_hasCard || m_background)
        return QPixmap();
    return picture();
}

QRect DriverAnnotationView::opaqueRect() const
{
    if (!m_hasCard)
        return QRect();
    // The card's body is its background's; the photo, texts and stars lie on it.
    const bool free = isFree(m_dDriverInf.dDriverStatus());
    static std::optional<QRect> cores[2];
    std::optional<QRect> &core = cores[free ? 1 : 0];
    if (!core)
        core = opaqueCoreOf(backgroundImage(free).toQImage(), QSizeF(124, 54));
    return *core;
}

void DriverAnnotationView::drawRect(QPainter &p, const QRectF &)
{
    if (m_hasCard && !m_background)
        p.drawPixmap(QPointF(0, 0), picture());
}

void DriverAnnotationView::fillCard() const
{
    const bool free = isFree(m_dDriverInf.dDriverStatus());
    m_background->setImage(backgroundImage(free));
    // Rounding a photo is the costly part of a card: done again only for another photo.
    const QImage photo = m_dDriverInf.dDriverPic();
    if (photo.cacheKey() != m_photoKey || m_photo->image().isNull()) {
        m_photoKey = photo.cacheKey();
        m_photo->setImage(Image(roundPhotoOf(photo)));
    }
    m_name->setText(Utils::getDiverName(m_dDriverInf.dDriverName()));
    m_status->setText(statusWord(m_dDriverInf.dDriverStatus()));
    m_status->setTextColor(free ? kFreeGreen : QColor(Qt::red));
    if (m_number)
        m_number->setText(m_dDriverInf.dDriverBh());
    m_rating->displayRating(Json::toInt32(double(m_dDriverInf.dDriverLevel())));
}

void DriverAnnotationView::dropIn(const QList<AnnotationView *> &views)
{
    for (AnnotationView *view : views) {
        BasicAnimation drop = BasicAnimation::animationWithKeyPath(QStringLiteral("position.y"));
        drop.fromValue = 50.0;
        drop.toValue = 300.0;
        drop.duration = 0.5;
        drop.timingFunction = MediaTimingFunction::functionWithControlPoints(0.5, 0.0, 0.9, 0.8);
        view->layer()->addAnimation_forKey(drop, QStringLiteral("basic"));
    }
}
