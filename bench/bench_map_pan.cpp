// Frame time of the map while a finger pans it: 100 drag steps over a map with 50
// annotation views (pins and labelled cards) and every tile already in the memory
// cache, offscreen. Each frame is the drag event plus a full repaint of the map with
// its views. Reports the mean and the worst frame (target: mean under 8 ms).
#include "stand-in-server/TileRenderer.h"

#include "platform/foundation/Sandbox.h"
#include "platform/map/AnnotationView.h"
#include "platform/map/GeoMath.h"
#include "platform/map/MapAnnotation.h"
#include "platform/map/MapView.h"
#include "platform/map/MapViewDelegate.h"
#include "platform/map/TileCache.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr int kSteps = 100;
constexpr int kAnnotations = 50;
const CLLocationCoordinate2D kCentre{30.2590, 120.1480};

class Cards : public MapViewDelegate
{
public:
    AnnotationView *mapView_viewForAnnotation(MapView *, MapAnnotation *a) override
    {
        if (a->title().isEmpty())
            return nullptr; // the kit's pin
        auto *v = new AnnotationView(a, QStringLiteral("card"));
        v->setFrame(QRectF(0, 0, 124, 54));
        v->setBackgroundColor(Qt::white);
        v->layer()->setCornerRadius(6);
        auto *name = new Label(QRectF(48, 8, 50, 15));
        name->setFont(Font::boldSystemFontOfSize(12));
        name->setText(a->title());
        v->addSubview(name);
        auto *status = new Label(QRectF(94, 8, 30, 15));
        status->setFont(Font::boldSystemFontOfSize(10));
        status->setText(QStringLiteral("空闲"));
        v->addSubview(status);
        return v;
    }
};

void send(QWidget *w, QEvent::Type type, QPointF pos)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir sandbox;
    Sandbox::setRootPathForTesting(sandbox.path());
    TileCache::shared().setUrlTemplate(QString()); // no network: a miss would show as grid

    MapView map(QRectF(0, 0, 320, 455));
    Cards cards;
    map.setDelegate(&cards);
    map.setRegion_animated({kCentre, {0.05, 0.05}}, false);
    map.show();

    // Every tile the pan will show, drawn by the stand-in's renderer.
    const int z = int(std::floor(map.zoomLevel() + 0.5));
    const QPointF c = WebMercator::project(kCentre, z);
    const int x0 = int((c.x() - 900) / 256), x1 = int((c.x() + 900) / 256);
    const int y0 = int((c.y() - 900) / 256), y1 = int((c.y() + 900) / 256);
    TileCache::shared().setMemoryCapacity((x1 - x0 + 1) * (y1 - y0 + 1) + 16);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            TileCache::shared().insert(z, x, y, QImage::fromData(*TileRenderer::png(z, x, y)));

    std::vector<std::unique_ptr<PointAnnotation>> annotations;
    QList<MapAnnotation *> list;
    for (int i = 0; i < kAnnotations; ++i) {
        const double a = i * 2.399963, r = 0.002 + 0.0005 * i; // a sunflower spread around the centre
        auto p = std::make_unique<PointAnnotation>(
            CLLocationCoordinate2D{kCentre.latitude + r * std::sin(a), kCentre.longitude + r * std::cos(a)});
        if (i % 2 == 0)
            p->setTitle(QStringLiteral("师傅%1").arg(i));
        list.append(p.get());
        annotations.push_back(std::move(p));
    }
    map.addAnnotations(list);

    QImage frame(map.size(), QImage::Format_ARGB32_Premultiplied);
    map.render(&frame); // warm up fonts and pixmap caches
    std::vector<double> times;
    QPointF finger(160, 230);
    send(&map, QEvent::MouseButtonPress, finger);
    QElapsedTimer timer;
    for (int i = 0; i < kSteps; ++i) {
        // Down and to the left, then back, as a person looks around.
        finger += i < kSteps / 2 ? QPointF(-4, 3) : QPointF(4, -3);
        timer.start();
        send(&map, QEvent::MouseMove, finger);
        QPainter p(&frame);
        map.render(&p);
        p.end();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    send(&map, QEvent::MouseButtonRelease, finger);

    double sum = 0;
    for (double t : times)
        sum += t;
    const double mean = sum / times.size();
    const double worst = *std::max_element(times.begin(), times.end());
    std::printf(
        "map pan: %d frames, %d annotations, tiles cached: mean %.2f ms, worst %.2f ms (target: mean < 8 ms) %s\n",
        kSteps, kAnnotations, mean, worst, mean < 8 ? "OK" : "SLOW");
    map.removeAnnotations(list);
    return 0;
}
