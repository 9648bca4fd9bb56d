// The map with many drivers, offscreen: how long adding 500 driver pins (the real
// cards, with their drop) blocks the window, how long a refresh that keeps them
// takes, and frame times while a finger pans over tiles that no cache holds, beside
// a plain QPainter drawing of the same tiles and cards, each card its own picture as
// the map's are, every one drawn in full (the floor). Reports the
// mean, the 95th percentile and the worst of each (targets: adding under 16 ms; the
// pan's 95th percentile at most twice the floor's).
#include "model/DriverInfo.h"
#include "platform/foundation/Sandbox.h"
#include "platform/map/GeoMath.h"
#include "platform/map/MapView.h"
#include "platform/map/MapViewDelegate.h"
#include "platform/map/TileCache.h"
#include "ui/DriverAnnotation.h"
#include "ui/DriverAnnotationView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr int kPins = 500;
constexpr int kRounds = 20;
constexpr int kSteps = 100;
const CLLocationCoordinate2D kCentre{30.2590, 120.1480};

class Cards : public MapViewDelegate
{
public:
    AnnotationView *mapView_viewForAnnotation(MapView *, MapAnnotation *a) override
    {
        auto *view = new DriverAnnotationView(a, QStringLiteral("driverAnnotation"));
        view->setCanShowCallout(false);
        return view;
    }
    void mapView_didAddAnnotationViews(MapView *, const QList<AnnotationView *> &views) override
    {
        DriverAnnotationView::dropIn(views);
    }
};

struct Stats
{
    double mean = 0, p95 = 0, worst = 0;
};

Stats statsOf(std::vector<double> v)
{
    Stats s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    for (double t : v)
        s.mean += t;
    s.mean /= double(v.size());
    s.p95 = v[std::min(v.size() - 1, size_t(std::ceil(0.95 * double(v.size()))) - 1)];
    s.worst = v.back();
    return s;
}

void print(const char *what, const Stats &s)
{
    std::printf("%-34s mean %7.2f ms   p95 %7.2f ms   worst %7.2f ms\n", what, s.mean, s.p95, s.worst);
}

// What the window does for one frame: the work the step posted, then one paint of the
// map and its views into the window's backing store (the update a step asked for and
// the one asked here are one paint).
void frame(QWidget &map)
{
    map.update();
    QCoreApplication::sendPostedEvents();
}

void send(QWidget *w, QEvent::Type type, QPointF pos)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QImage photo(int i)
{
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
    return image;
}

std::vector<DriverInfo> drivers(double shift)
{
    // A few photos shared among the drivers, the same images on every refresh, as the
    // photo cache hands them out.
    static const std::vector<QImage> photos = [] {
        std::vector<QImage> made;
        for (int i = 0; i < 8; ++i)
            made.push_back(photo(i));
        return made;
    }();
    std::vector<DriverInfo> list;
    for (int i = 0; i < kPins; ++i) {
        const double a = i * 2.399963, r = 0.0005 + 0.0011 * std::sqrt(double(i)); // a sunflower
        list.emplace_back(photos[size_t(i) % photos.size()], QStringLiteral("师傅%1").arg(i),
                          QStringLiteral("%1").arg(1 + i % 2), float(i % 11), QStringLiteral("5年"), i,
                          QStringLiteral("300米"), QStringLiteral("13800000000"),
                          float(kCentre.latitude + r * std::sin(a) + shift), float(kCentre.longitude + r * std::cos(a)),
                          QStringLiteral("D%1").arg(i));
    }
    return list;
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    QApplication app(argc, argv);
    Sandbox::setRootPathForTesting(home.path() + "/data");
    TileCache::shared().setUrlTemplate(QString()); // no tile anywhere: every tile is a miss

    MapView map(QRectF(0, 0, 320, 455));
    Cards cards;
    map.setDelegate(&cards);
    map.setRegion_animated({kCentre, {0.05, 0.05}}, false);
    map.show();
    QImage image(map.size(), QImage::Format_ARGB32_Premultiplied);

    // Adding 500 new pins, and a refresh that keeps them (moved, cards refreshed).
    std::vector<double> adding, keeping;
    QElapsedTimer timer;
    std::vector<std::unique_ptr<DriverAnnotation>> pins; // the map does not own them
    for (int round = 0; round < kRounds; ++round) {
        pins.clear();
        QList<MapAnnotation *> list;
        for (const DriverInfo &d : drivers(0)) {
            pins.push_back(std::make_unique<DriverAnnotation>(d));
            list.append(pins.back().get());
        }
        QCoreApplication::processEvents();
        timer.start();
        map.addAnnotations(list);
        frame(map);
        adding.push_back(timer.nsecsElapsed() / 1e6);

        const std::vector<DriverInfo> moved = drivers(0.0003 * (round + 1));
        QCoreApplication::processEvents();
        timer.start();
        for (size_t i = 0; i < pins.size(); ++i) {
            pins[i]->setDDriverInfo(moved[i]);
            pins[i]->setCoordinate({double(moved[i].dDriverLat()), double(moved[i].dDriverLon())});
            if (auto *view = dynamic_cast<DriverAnnotationView *>(map.viewForAnnotation(pins[i].get())))
                view->setDDriverInf(moved[i]);
            map.annotationDidMove(pins[i].get());
        }
        frame(map);
        keeping.push_back(timer.nsecsElapsed() / 1e6);
        if (round + 1 < kRounds) {
            map.removeAnnotations(list);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The pan, every tile a miss, over the last 500 pins once they have landed.
    QElapsedTimer landing;
    landing.start();
    while (landing.elapsed() < 700)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::vector<double> pan;
    QPointF finger(160, 230);
    send(&map, QEvent::MouseButtonPress, finger);
    for (int i = 0; i < kSteps; ++i) {
        finger += i < kSteps / 2 ? QPointF(-4, 3) : QPointF(4, -3);
        QCoreApplication::processEvents();
        timer.start();
        send(&map, QEvent::MouseMove, finger);
        frame(map);
        pan.push_back(timer.nsecsElapsed() / 1e6);
    }
    send(&map, QEvent::MouseButtonRelease, finger);

    // The floor: the same grid tiles and the same cards, each as its own picture (the
    // pictures the map made), drawn with a plain QPainter at the same places, every one
    // in full, bottom first.
    std::vector<std::pair<QPointF, QPixmap>> pictures;
    for (MapAnnotation *a : map.annotations()) {
        AnnotationView *view = map.viewForAnnotation(a);
        const QPointF centre = map.convertCoordinate_toPointToView(a->coordinate(), nullptr);
        pictures.emplace_back(centre - QPointF(62, 27), view ? view->mapPicture() : QPixmap());
    }
    std::vector<double> floor;
    QPointF offset;
    for (int i = 0; i < kSteps; ++i) {
        offset += i < kSteps / 2 ? QPointF(-4, 3) : QPointF(4, -3);
        timer.start();
        QPainter p(&image);
        const QPointF shift(std::fmod(offset.x(), 256.0), std::fmod(offset.y(), 256.0));
        for (double x = shift.x() - 256; x < image.width(); x += 256) {
            for (double y = shift.y() - 256; y < image.height(); y += 256) {
                const QRectF tile(x, y, 256, 256);
                p.fillRect(tile, QColor(242, 239, 233));
                p.setPen(QPen(QColor(222, 218, 210), 1));
                for (int k = 0; k < 4; ++k) {
                    p.drawLine(QPointF(x + k * 64, y), QPointF(x + k * 64, y + 256));
                    p.drawLine(QPointF(x, y + k * 64), QPointF(x + 256, y + k * 64));
                }
            }
        }
        for (const auto &[topLeft, picture] : pictures) {
            const QPointF at = topLeft + offset;
            if (QRectF(at, QSizeF(124, 54)).intersects(QRectF(image.rect())))
                p.drawPixmap(at, picture);
        }
        p.end();
        floor.push_back(timer.nsecsElapsed() / 1e6);
    }

    std::printf("%d driver pins, %d rounds; pan %d frames over uncached tiles, offscreen\n", kPins, kRounds, kSteps);
    const Stats add = statsOf(adding), keep = statsOf(keeping), frames = statsOf(pan), plain = statsOf(floor);
    print("adding 500 pins", add);
    print("refresh keeping 500 pins", keep);
    print("pan frame, map", frames);
    print("pan frame, plain QPainter floor", plain);
    std::printf("adding: p95 %s 16 ms; pan p95 / floor p95 = %.2f (target <= 2)\n",
                add.p95 < 16 ? "<" : ">=", plain.p95 > 0 ? frames.p95 / plain.p95 : 0.0);
    map.removeAnnotations(map.annotations());
    return 0;
}
