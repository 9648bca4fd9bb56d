// The map view as a host drives it: projection, regions, touches, annotation views,
// selection, the user mark, the pins' drop and the tiles.
#include "ScreenCapture.h"
#include "StandInFixture.h"
#include "UiTestDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Sandbox.h"
#include "platform/map/AnnotationView.h"
#include "platform/map/CalloutView.h"
#include "platform/map/GeoMath.h"
#include "platform/map/MapAnnotation.h"
#include "platform/map/MapView.h"
#include "platform/map/MapViewDelegate.h"
#include "platform/map/PinAnnotationView.h"
#include "platform/map/TileCache.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Animations.h"
#include "platform/ui/core/BasicAnimation.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/navigation/Window.h"

#include <QNativeGestureEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
const CLLocationCoordinate2D kWestLake{30.2590, 120.1480};

// A card like the app's driver pins, for the pictures and the view-factory path.
class CardView : public AnnotationView
{
public:
    // A 96×34 white card with a green rounded border and the title in bold 12-point type. The
    // recorder returns it for each annotation while cards is set.
    CardView(MapAnnotation *a, const QString &name) : AnnotationView(a, QStringLiteral("card"))
    {
        setFrame(QRectF(0, 0, 96, 34));
        setBackgroundColor(QColor(255, 255, 255));
        layer()->setCornerRadius(6);
        layer()->setBorderWidth(1);
        layer()->setBorderColor(QColor(46, 204, 113));
        auto *label = new Label(QRectF(8, 0, 80, 34));
        label->setText(name);
        label->setFont(Font::boldSystemFontOfSize(12));
        addSubview(label);
    }
};

// A card of one colour that says which of its parts are solid and which are its own,
// for the map's leaving out of hidden views; it counts how often it is drawn.
class Sheet : public AnnotationView
{
public:
    // The frame starts at the origin with the given size, and the map places it on the annotation.
    Sheet(MapAnnotation *a, QColor colour, QSize size) : AnnotationView(a, QStringLiteral("sheet")), m_colour(colour)
    {
        setFrame(QRectF(QPointF(), QSizeF(size)));
    }
    // The full picture, the colour with its detail rectangle darker. Each call is counted, so the
    // tests can see whether the map asked for it.
    QPixmap mapPicture() override
    {
        ++ownDrawn;
        QPixmap picture(frame().size().toSize());
        picture.fill(m_colour);
        QPainter p(&picture);
        p.fillRect(detailRect(), m_colour.darker());
        return picture;
    }
    // The same picture without the detail, so outside detailRect it matches mapPicture pixel for
    // pixel. The tests expect it whenever only the detail of a sheet is hidden.
    QPixmap backdropPicture() override
    {
        ++backdropDrawn;
        QPixmap picture(frame().size().toSize());
        picture.fill(m_colour);
        return picture;
    }
    // The whole frame counts as solid while the static flag is set, and nothing counts otherwise.
    // Clearing the flag makes the map draw every sheet in full.
    QRect opaqueRect() const override { return solid ? QRect(QPoint(), frame().size().toSize()) : QRect(); }
    // An inset of 10 px on each side, which gives 60×40 on an 80×60 sheet.
    QRect detailRect() const override { return QRect(10, 10, int(frame().width()) - 20, int(frame().height()) - 20); }
    // Static, so one switch changes both sheets between two grabs.
    static inline bool solid = true;
    int ownDrawn = 0, backdropDrawn = 0;

private:
    QColor m_colour;
};

struct Recorder : MapViewDelegate
{
    bool cards = false;
    bool drops = false; // each added view falls into place, as the hosts' pins do
    QList<AnnotationView *> added;
    QList<AnnotationView *> selected, deselected;
    QList<CLLocationCoordinate2D> longClicks;
    AnnotationView *mapView_viewForAnnotation(MapView *, MapAnnotation *a) override
    {
        // Returning null lets the map make its own view, and the user location always gets the
        // map's own mark.
        if (!cards || dynamic_cast<UserLocation *>(a))
            return nullptr;
        return new CardView(a, a->title());
    }
    void mapView_didAddAnnotationViews(MapView *, const QList<AnnotationView *> &views) override
    {
        // Views are recorded whether or not they drop.
        added += views;
        for (AnnotationView *v : views) {
            if (!drops)
                continue;
            // Animates position.y from 50 to 300 over 0.5 s under the key "basic". Only the
            // layer's animation is added; the view's frame is left as the map placed it.
            BasicAnimation drop = BasicAnimation::animationWithKeyPath(QStringLiteral("position.y"));
            drop.fromValue = 50.0;
            drop.toValue = 300.0;
            drop.duration = 0.5;
            drop.timingFunction = MediaTimingFunction::functionWithControlPoints(0.5, 0.0, 0.9, 0.8);
            v->layer()->addAnimation_forKey(drop, QStringLiteral("basic"));
        }
    }
    void mapView_didSelectAnnotationView(MapView *, AnnotationView *v) override { selected.append(v); }
    void mapView_didDeselectAnnotationView(MapView *, AnnotationView *v) override { deselected.append(v); }
    void mapview_onLongClick(MapView *, CLLocationCoordinate2D c) override { longClicks.append(c); }
};

class Host : public ViewController
{
public:
    MapView *map = nullptr;
    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        // 320×455 points, so the map's centre is at (160, 227.5).
        map = new MapView(QRectF(0, 0, 320, 455));
        view()->addSubview(map);
    }
};

QPointF windowPoint(MapView *map, CLLocationCoordinate2D c)
{
    // Takes the coordinate to a point in the map, then to window coordinates (nullptr as the
    // target), which is what the touch driver takes.
    return map->convertPoint_toView(map->convertCoordinate_toPointToView(c, nullptr), nullptr);
}
} // namespace

// Registers the coordinate type with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(CLLocationCoordinate2D)

class TestMapView : public QObject
{
    Q_OBJECT
    Host *host = nullptr;
    // The current host's map. The host holds it, and cleanup deletes both.
    MapView *map = nullptr;
    Recorder recorder;
    // Made once for the whole run; the sandbox root points into it.
    QTemporaryDir sandbox;

private slots:
    void initTestCase()
    {
        // Files that the code under test writes go under this temporary directory.
        Sandbox::setRootPathForTesting(sandbox.path());
        // No server in most cases: tiles stay missing and the grid shows.
        TileCache::shared().setUrlTemplate(QStringLiteral("http://127.0.0.1:9/tiles/{z}/{x}/{y}.png"));
    }

    void init()
    {
        // Virtual time lets settle advance animations and press timers deterministically.
        Clock::useVirtualTime();
        Animations::setAnimationsEnabled(true);
        // A fresh Recorder drops the flags and lists left by earlier tests.
        recorder = Recorder();
        host = new Host();
        // Shows the host, so its viewDidLoad has built the map before the map is read.
        UiTestDriver::showRoot(host);
        map = host->map;
        map->setDelegate(&recorder);
        // Every test starts from the same 0.05° square at West Lake, set without animation.
        map->setRegion_animated({kWestLake, {0.05, 0.05}}, false);
    }

    void cleanup()
    {
        // Deleting the key window takes the host and its map with it. Running the posted deferred
        // deletions then means nothing outlives the test.
        delete Window::keyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Clock::useRealTime();
    }

    void projectionRoundTrip_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("rotation");
        for (double zoom : {3.0, 10.5, 14.0, 18.7})
            for (double rotation : {0.0, 37.0})
                QTest::addRow("zoom %g turned %g", zoom, rotation) << zoom << rotation;
    }
    void projectionRoundTrip()
    {
        QFETCH(double, zoom);
        QFETCH(double, rotation);
        map->setZoomLevel(zoom);
        map->setRotation(rotation);
        // The points are a corner, the centre (160, 227.5) and points off any grid. Each must go
        // to a coordinate and back to within 1e-3 px, and converting again must give the same
        // coordinate to within 1e-6°.
        for (QPointF p : {QPointF(0, 0), QPointF(160, 227.5), QPointF(311.25, 17.5), QPointF(40, 450)}) {
            const CLLocationCoordinate2D c = map->convertPoint_toCoordinateFromView(p, map);
            const QPointF back = map->convertCoordinate_toPointToView(c, map);
            const CLLocationCoordinate2D again = map->convertPoint_toCoordinateFromView(back, map);
            QVERIFY2(std::abs(again.latitude - c.latitude) < 1e-6 && std::abs(again.longitude - c.longitude) < 1e-6,
                     qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
            QVERIFY(QLineF(back, p).length() < 1e-3);
        }
        // The centre is where the map was centred, whatever the heading.
        const CLLocationCoordinate2D mid = map->convertPoint_toCoordinateFromView(map->bounds().center(), map);
        QVERIFY(std::abs(mid.latitude - kWestLake.latitude) < 1e-9);
        QVERIFY(std::abs(mid.longitude - kWestLake.longitude) < 1e-9);
    }

    void headingTurnsTheMap()
    {
        // Rotation is the heading. At 90, a point 0.01° east, about 960 m at this latitude, lies
        // straight above the centre.
        map->setRotation(90);
        // Heading east: east is up.
        const QPointF east =
            map->convertCoordinate_toPointToView({kWestLake.latitude, kWestLake.longitude + 0.01}, map);
        QVERIFY(east.y() < map->bounds().center().y() - 50);
        QVERIFY(std::abs(east.x() - map->bounds().center().x()) < 1e-6);
        map->setRotation(-90);
        // Headings are normalised, so -90 reads back as 270.
        QCOMPARE(map->rotation(), 270.0);
    }

    void aRegionShowsAtLeastItsSpan_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("latDelta");
        QTest::addColumn<double>("lonDelta");
        QTest::newRow("0.05 square at West Lake") << 30.259 << 0.05 << 0.05;
        QTest::newRow("0.01 square") << 30.259 << 0.01 << 0.01;
        QTest::newRow("tall") << 30.259 << 0.2 << 0.001;
        QTest::newRow("wide") << 30.259 << 0.001 << 0.3;
        QTest::newRow("far north") << 70.0 << 0.5 << 0.5;
        QTest::newRow("equator") << 0.0 << 0.05 << 0.05;
    }
    void aRegionShowsAtLeastItsSpan()
    {
        QFETCH(double, latitude);
        QFETCH(double, latDelta);
        QFETCH(double, lonDelta);
        const CLLocationCoordinate2D centre{latitude, 120.15};
        // The region is set with animation and settled for one second of virtual time before it is
        // read.
        map->setRegion_animated({centre, {latDelta, lonDelta}}, true);
        UiTestDriver::settle(1);
        const MKCoordinateRegion r = map->region();
        QVERIFY(std::abs(r.center.latitude - latitude) < 1e-9);
        // To fit the view's 320×455 shape the shown span may exceed the asked one, but it never
        // falls short of it.
        QVERIFY(r.span.latitudeDelta >= latDelta - 1e-9);
        QVERIFY(r.span.longitudeDelta >= lonDelta - 1e-9);
        // And not much more: one of the two fits exactly.
        QVERIFY(r.span.latitudeDelta < latDelta * 1.01 || r.span.longitudeDelta < lonDelta * 1.01);
        // Both edges of the asked span are on the map.
        for (double dLat : {-latDelta / 2, latDelta / 2}) {
            // The east edge at both the south and the north limit must lie inside the bounds, give
            // or take 1e-6 px.
            const QPointF p = map->convertCoordinate_toPointToView({latitude + dLat, 120.15 + lonDelta / 2}, map);
            QVERIFY(map->bounds().adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(p));
        }
    }

    void aBadRegionChangesNothing()
    {
        const MKCoordinateRegion before = map->region();
        // A NaN centre and an infinite span are both rejected, and the region stays as init set
        // it.
        map->setRegion_animated({{qQNaN(), 120}, {0.05, 0.05}}, false);
        map->setRegion_animated({{30, 120}, {qInf(), 0.05}}, false);
        QCOMPARE(map->region().center.latitude, before.center.latitude);
        QCOMPARE(map->region().span.longitudeDelta, before.span.longitudeDelta);
    }

    void aLongPressGivesTheCoordinateUnderTheFinger()
    {
        // The map is turned 20°, so the long-press coordinate has to pass through the rotation.
        map->setRotation(20);
        const QPointF inMap(200, 120);
        const CLLocationCoordinate2D expected = map->convertPoint_toCoordinateFromView(inMap, map);
        UiTestDriver::pressAt(map->convertPoint_toView(inMap, nullptr));
        // The press is held for 0.6 s of virtual time before the release, and the test counts that
        // as a long press.
        UiTestDriver::settle(0.6);
        UiTestDriver::releaseAt(map->convertPoint_toView(inMap, nullptr));
        QCOMPARE(recorder.longClicks.size(), 1);
        QVERIFY(std::abs(recorder.longClicks[0].latitude - expected.latitude) < 1e-9);
        QVERIFY(std::abs(recorder.longClicks[0].longitude - expected.longitude) < 1e-9);
        // A long press neither moves the map nor selects anything.
        QVERIFY(std::abs(map->region().center.latitude - kWestLake.latitude) < 1e-12);
        QVERIFY(recorder.selected.isEmpty());

        // A short tap is no long press.
        UiTestDriver::tapAt(map->convertPoint_toView(inMap, nullptr));
        // A full second is settled after the tap, so any pending timer has had time to fire; the
        // count must still be one.
        UiTestDriver::settle(1);
        QCOMPARE(recorder.longClicks.size(), 1);
    }

    void annotationViewsSitOnTheirCoordinatesAndFollowAPan()
    {
        recorder.cards = true;
        PointAnnotation a({30.27, 120.14}), b({30.25, 120.16});
        a.setTitle(QStringLiteral("甲"));
        map->addAnnotations({&a, &b});
        // Each of the two views is reported to the delegate once.
        QCOMPARE(recorder.added.size(), 2);
        QCOMPARE(map->annotations().size(), 2);
        AnnotationView *va = map->viewForAnnotation(&a);
        // With cards set, the delegate's view is used instead of the map's own pin.
        QVERIFY(dynamic_cast<CardView *>(va));
        QCOMPARE(va->annotation(), &a);
        auto centredOn = [&](AnnotationView *v, MapAnnotation *an) {
            // A view counts as placed when its centre is within 1e-6 px of its coordinate's point.
            return QLineF(v->center(), map->convertCoordinate_toPointToView(an->coordinate(), map)).length() < 1e-6;
        };
        QVERIFY(centredOn(va, &a) && centredOn(map->viewForAnnotation(&b), &b));

        const QPointF before = va->center();
        const QPointF start = map->convertPoint_toView(QPointF(160, 300), nullptr);
        // The drag moves (-60, 40) px from well inside the map. It must not be read as a long
        // press.
        UiTestDriver::drag(start, start + QPointF(-60, 40));
        // The map moved with the finger, and the views with the map.
        QVERIFY(QLineF(va->center(), before + QPointF(-60, 40)).length() < 1.5);
        QVERIFY(centredOn(va, &a) && centredOn(map->viewForAnnotation(&b), &b));
        QVERIFY(recorder.longClicks.isEmpty());

        // Removing takes the view away; adding the same annotation twice makes one view.
        map->addAnnotation(&a);
        // Adding a again makes no second view, so the delegate's count stays at 2.
        QCOMPARE(recorder.added.size(), 2);
        map->removeAnnotations({&a, &b});
        QVERIFY(map->annotations().isEmpty());
        QVERIFY(!map->viewForAnnotation(&a));
        // Removed views are gone only after the deferred deletions run, so they are flushed before
        // looking for any CardView.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(map->findChildren<CardView *>().isEmpty());
    }

    void aDraggedMapDrawsItsPinsWhereTheyWillRest()
    {
        // Mid-drag the pins are drawn from the map's own projection, their widgets left
        // behind until the finger lifts: both must give the same picture, the same taps.
        recorder.cards = true;
        PointAnnotation a({30.2713, 120.1437}), b({30.2577, 120.1611});
        a.setTitle(QStringLiteral("甲"));
        map->addAnnotations({&a, &b});
        // c is added with cards off, so it gets the map's own pin beside the two cards.
        recorder.cards = false;
        PointAnnotation c({30.2649, 120.1523});
        map->addAnnotation(&c);
        QWindow *window = Window::keyWindow()->windowHandle();
        const QPoint start = map->convertPoint_toView(QPointF(160, 300), nullptr).toPoint();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
        // Five moves of (-13, 7) reach (-65, 35), the point where the release happens, so lifting
        // the finger moves the map no further.
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(window, start + QPoint(-13 * i, 7 * i));
        const QImage dragging = map->grab().toImage();
        const QPointF onA = map->convertCoordinate_toPointToView(a.coordinate(), map);
        // Hit-testing at a's current projected point must already return a's view.
        QCOMPARE(map->annotationViewAt(onA), map->viewForAnnotation(&a));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start + QPoint(-65, 35));
        // The picture after the release must equal the mid-drag picture exactly.
        QCOMPARE(map->grab().toImage(), dragging);
        // After the release each widget, cards and pin alike, sits exactly on its coordinate.
        for (MapAnnotation *an :
             {static_cast<MapAnnotation *>(&a), static_cast<MapAnnotation *>(&b), static_cast<MapAnnotation *>(&c)})
            QCOMPARE(map->viewForAnnotation(an)->center(), map->convertCoordinate_toPointToView(an->coordinate(), map));
        map->removeAnnotations({&a, &b, &c});
    }

    void viewsHiddenUnderSolidOnesAreLeftOut_data()
    {
        QTest::addColumn<QPoint>("shift"); // of the top sheet from the bottom one
        QTest::addColumn<QSize>("topSize");
        QTest::addColumn<double>("topAlpha");
        QTest::addColumn<QString>("bottomDrawn"); // "own", "backdrop" or "none"
        const QSize big(80, 60), small(60, 40);
        // The bottom sheet is 80×60 with its detail at (10,10)–(70,50). A big top sheet with no
        // shift hides it wholly, so it is not drawn. Shifted by one pixel, a column shows but the
        // detail stays covered, so the backdrop is enough.
        QTest::newRow("covered whole") << QPoint() << big << 1.0 << "none";
        QTest::newRow("covered but for a pixel") << QPoint(1, 0) << big << 1.0 << "backdrop";
        QTest::newRow("details covered") << QPoint(10, 10) << small << 1.0 << "backdrop";
        // The small top sheet at (10,10) covers exactly the 60×40 detail. At (11,10) the detail's
        // left column shows, so the full picture is needed, just as under a half-clear cover or
        // with the sheets apart.
        QTest::newRow("details peek out") << QPoint(11, 10) << small << 1.0 << "own";
        QTest::newRow("see-through cover") << QPoint() << big << 0.5 << "own";
        QTest::newRow("apart") << QPoint(100, 0) << big << 1.0 << "own";
    }

    // Leaving out what is hidden must never change a pixel: the picture with the sheets'
    // solid parts declared is the picture with none declared.
    void viewsHiddenUnderSolidOnesAreLeftOut()
    {
        QFETCH(QPoint, shift);
        QFETCH(QSize, topSize);
        QFETCH(double, topAlpha);
        QFETCH(QString, bottomDrawn);
        struct Sheets : MapViewDelegate
        {
            QSize topSize;
            AnnotationView *mapView_viewForAnnotation(MapView *, MapAnnotation *a) override
            {
                // The first view asked for becomes the bottom sheet (red, 80×60) and the second
                // the top one (blue, topSize). This relies on addAnnotations asking in list order.
                const bool first = !bottom;
                auto *sheet =
                    new Sheet(a, first ? QColor(200, 60, 60) : QColor(60, 60, 200), first ? QSize(80, 60) : topSize);
                (first ? bottom : top) = sheet;
                return sheet;
            }
            Sheet *bottom = nullptr, *top = nullptr;
        } sheets;
        sheets.topSize = topSize;
        map->setDelegate(&sheets);
        const QPointF at(150, 200);
        // Sizes differ: the top sheet's corner sits `shift` from the bottom one's.
        const QPointF topCentre = at - QPointF(40, 30) + shift + QPointF(topSize.width(), topSize.height()) / 2;
        // The bottom sheet is centred on at, so its corner is at at − (40, 30). For a shift of
        // (10, 10) with the small top: (150, 200) − (40, 30) + (10, 10) + (30, 20) = (150, 200),
        // the same centre.
        PointAnnotation below(map->convertPoint_toCoordinateFromView(at, map));
        PointAnnotation above(map->convertPoint_toCoordinateFromView(topCentre, map));
        map->addAnnotations({&below, &above});
        // At alpha 0.5 the test expects the bottom sheet drawn in full, because the top one is
        // see-through.
        sheets.top->setAlpha(topAlpha);

        // The first grab has nothing declared solid, so everything is drawn and the bottom sheet
        // exactly once.
        Sheet::solid = false;
        const QImage everything = map->grab().toImage();
        QCOMPARE(sheets.bottom->ownDrawn, 1);
        // The counter is reset so the second grab's count stands alone.
        sheets.bottom->ownDrawn = 0;
        Sheet::solid = true;
        const QImage leftOut = map->grab().toImage();
        Sheet::solid = true;
        // Declaring the solid parts must not change a single pixel.
        QCOMPARE(leftOut, everything);
        QCOMPARE(sheets.bottom->ownDrawn, bottomDrawn == "own" ? 1 : 0);
        QCOMPARE(sheets.bottom->backdropDrawn > 0, bottomDrawn == "backdrop");
        map->removeAnnotations({&below, &above});
        // The shared recorder is put back for the tests that follow.
        map->setDelegate(&recorder);
    }

    void wheelAndPinchZoomAroundThePointer()
    {
        const QPointF inMap(80, 100);
        const CLLocationCoordinate2D under = map->convertPoint_toCoordinateFromView(inMap, map);
        const double zoom = map->zoomLevel();
        // A map point plus widgetOrigin gives the position in the widget's own pixels. The wheel
        // event also needs the global position.
        const QPoint global = map->mapToGlobal((inMap + map->widgetOrigin()).toPoint());
        // A vertical angle delta of 240 must raise the zoom by exactly one level.
        QWheelEvent wheel(inMap + map->widgetOrigin(), global, QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(map, &wheel);
        QCOMPARE(map->zoomLevel(), zoom + 1);
        const QPointF after = map->convertCoordinate_toPointToView(under, map);
        // The coordinate under the pointer stays under it, to within 1e-3 px.
        QVERIFY(QLineF(after, inMap).length() < 1e-3);

        // A pinch that doubles the scale is one zoom level more, around the fingers.
        QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                                  inMap + map->widgetOrigin(), inMap + map->widgetOrigin(), QPointF(global), 1.0,
                                  QPointF());
        // The gesture value 1.0, centred on the pointer, must add one more level and keep the same
        // coordinate under it.
        QCoreApplication::sendEvent(map, &pinch);
        QCOMPARE(map->zoomLevel(), zoom + 2);
        QVERIFY(QLineF(map->convertCoordinate_toPointToView(under, map), inMap).length() < 1e-3);
    }

    void selectionAndCallout()
    {
        PointAnnotation pin({30.262, 120.150});
        pin.setTitle(QStringLiteral("浙江省杭州市西湖区北山街12号"));
        PointAnnotation other({30.250, 120.140});
        map->addAnnotations({&pin, &other});
        auto *pinView = qobject_cast<PinAnnotationView *>(map->viewForAnnotation(&pin));
        QVERIFY(pinView); // the kit's own pin when the delegate gives none
        QVERIFY(pinView->canShowCallout());
        QVERIFY(!map->viewForAnnotation(&other)->canShowCallout()); // nothing to show

        // The pin's tip is the coordinate: tap the pin's head.
        const QPointF head = windowPoint(map, pin.coordinate()) - QPointF(0, 20);
        UiTestDriver::tapAt(head);
        QCOMPARE(recorder.selected, QList<AnnotationView *>{pinView});
        QVERIFY(pinView->isSelected());
        QVERIFY(map->calloutView());
        // The bubble shows the annotation's title.
        QCOMPARE(map->calloutView()->title(), pin.title());
        // The bubble's tail points at the pin's head.
        const QPointF tip = map->calloutView()->frame().topLeft() + map->calloutView()->tailTip();
        // The tail tip and the anchor are each relative to their own view's frame. Adding each
        // frame's corner compares them in map coordinates.
        QVERIFY(QLineF(tip, pinView->frame().topLeft() + pinView->calloutAnchor()).length() < 1e-6);

        // A selected pin stays selected when tapped again.
        UiTestDriver::tapAt(head);
        QCOMPARE(recorder.selected.size(), 1);
        QVERIFY(recorder.deselected.isEmpty());

        // Another pin: the first is deselected first.
        UiTestDriver::tapAt(windowPoint(map, other.coordinate()) - QPointF(0, 20));
        QCOMPARE(recorder.deselected, QList<AnnotationView *>{pinView});
        QCOMPARE(recorder.selected.size(), 2);
        QVERIFY(!pinView->isSelected());
        QVERIFY(!map->calloutView()); // no title, no bubble

        // The bare map deselects.
        UiTestDriver::tapAt(map->convertPoint_toView(QPointF(300, 440), nullptr));
        // The tap at (300, 440), in the bottom-right corner away from both pins, also deselects
        // other.
        QCOMPARE(recorder.deselected.size(), 2);
        QVERIFY(map->selectedAnnotations().isEmpty());

        // Selecting in code, then removing the selected annotation, leaves no bubble behind.
        map->selectAnnotation_animated(&pin, false);
        // Selecting in code shows the callout just as a tap does.
        QVERIFY(map->calloutView());
        map->removeAnnotation(&pin);
        QVERIFY(!map->calloutView());
        QVERIFY(map->selectedAnnotations().isEmpty());
        // other is removed as well, which leaves the map empty for cleanup.
        map->removeAnnotation(&other);
    }

    void theUserMarkMovesOnlyWithAFix()
    {
        map->setShowsUserLocation(true);
        // The user mark has no view until a position arrives.
        QVERIFY(!map->viewForAnnotation(const_cast<UserLocation *>(map->userLocation()))); // no fix yet
        map->updateUserLocation(kWestLake);
        AnnotationView *mark = map->viewForAnnotation(const_cast<UserLocation *>(map->userLocation()));
        QVERIFY(mark);
        // The mark is reported to the delegate like any added view, yet it is not among
        // annotations().
        QCOMPARE(recorder.added, QList<AnnotationView *>{mark});
        QVERIFY(map->annotations().isEmpty());
        QVERIFY(QLineF(mark->center(), map->convertCoordinate_toPointToView(kWestLake, map)).length() < 1e-6);
        const CLLocationCoordinate2D next{30.262, 120.151};
        map->updateUserLocation(next);
        // A new position moves the existing mark rather than making another.
        QVERIFY(QLineF(mark->center(), map->convertCoordinate_toPointToView(next, map)).length() < 1e-6);
        map->setShowsUserLocation(false);
        // Turning the display off removes the mark's view.
        QVERIFY(!map->viewForAnnotation(const_cast<UserLocation *>(map->userLocation())));
    }

    void theDropAnimationEndsWhereItBegan()
    {
        // The map draws its pins itself: the pin must be seen falling, and at rest after.
        recorder.drops = true;
        PointAnnotation pin({30.262, 120.150});
        map->addAnnotation(&pin);
        AnnotationView *v = map->viewForAnnotation(&pin);
        // The frame is taken before any animation time passes, to compare with the frame after the
        // drop.
        const QRectF frame = v->frame();
        // The pin's red edge, beside its white dot, where the view's centre is at c.
        const auto redAt = [this](QPointF c) {
            const QImage shot = map->grab().toImage();
            // The pixel at (8, -23.5) from the centre counts as red when its red is over 200, its
            // green under 110 and its blue under 100.
            const QColor seen = shot.pixelColor((c + QPointF(8, -23.5)).toPoint());
            return seen.red() > 200 && seen.green() < 110 && seen.blue() < 100;
        };
        // Half of the 0.5 s drop has passed.
        UiTestDriver::settle(0.25);
        // Midway the pin is drawn between 50 and 300, off its place.
        const double shownY = v->center().y() + v->layer()->presentationOffset().y();
        // The drawn position is the view's centre plus the layer's presentation offset.
        QVERIFY(shownY > 50 && shownY < 300);
        QVERIFY(std::abs(v->layer()->presentationOffset().y()) > 50);
        QVERIFY(redAt(QPointF(v->center().x(), shownY)));
        // The resting place is not red yet: the pin is drawn where the animation has it, not at
        // its frame.
        QVERIFY(!redAt(v->center()));
        // At 0.75 s in total the drop is over.
        UiTestDriver::settle(0.5);
        QVERIFY(v->layer()->animationKeys().isEmpty());
        QCOMPARE(v->layer()->presentationOffset(), QPointF());
        // The frame never moved; the animation changed only what was drawn.
        QCOMPARE(v->frame(), frame);
        QVERIFY(redAt(v->center()));
        map->removeAnnotation(&pin);
        recorder.drops = false;
    }

    void missingTilesShowTheGridAndTilesLandWhenTheyCome()
    {
        // No tile server: the light land colour and grid, and painting did not wait.
        QImage shot = ScreenCapture::grab(map);
        // 242 red at (3, 3) is the land colour painted where tiles are missing.
        QCOMPARE(ScreenCapture::colorAt(shot, QPointF(3, 3)).red(), 242);

        StandInFixture standIn;
        // Memory is cleared, so the next paint has to ask for its tiles.
        TileCache::shared().clearMemory();
        TileCache::shared().setUrlTemplate(TileCache::defaultUrlTemplate());
        map->update();
        ScreenCapture::grab(map); // a paint asks for the tiles it lacks
        // Waits up to 10 s until no tile request is still outstanding.
        QTRY_VERIFY_WITH_TIMEOUT(TileCache::shared().pendingCount() == 0, 10000);
        // At least four tile requests reached the local server.
        QVERIFY(standIn.requests(QStringLiteral("tiles")).size() >= 4);
        // The zoom is rounded to the nearest level, so 14.6 gives 15, to name the tile under West
        // Lake.
        const int z = int(std::floor(map->zoomLevel() + 0.5));
        const int x = WebMercator::tileX(kWestLake.longitude, z), y = WebMercator::tileY(kWestLake.latitude, z);
        QVERIFY(!TileCache::shared().tile(z, x, y, false).isNull());
        // Written to disk beside the painting, off the main thread.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(TileCache::diskDirectory() + QStringLiteral("%1/%2/%3.png").arg(z).arg(x).arg(y)), 5000);

        // From the disk cache once memory forgot it: no new request.
        const int asked = standIn.requests(QStringLiteral("tiles")).size();
        // With memory cleared, the next tile() call must be answered from the disk copy, so the
        // request count stays the same.
        TileCache::shared().clearMemory();
        TileCache::shared().tile(z, x, y);
        QTRY_VERIFY_WITH_TIMEOUT(!TileCache::shared().tile(z, x, y, false).isNull(), 5000);
        QCOMPARE(standIn.requests(QStringLiteral("tiles")).size(), asked);
        // The unreachable template is restored so later tests again see missing tiles.
        TileCache::shared().setUrlTemplate(QStringLiteral("http://127.0.0.1:9/tiles/{z}/{x}/{y}.png"));
    }

    void pictures()
    {
        StandInFixture standIn;
        TileCache::shared().setUrlTemplate(TileCache::defaultUrlTemplate());
        recorder.cards = true;
        // The unique_ptrs keep the six annotations alive while the map refers to them. They are
        // removed from the map before they go out of scope.
        std::vector<std::unique_ptr<PointAnnotation>> drivers;
        const QStringList names = {"王师傅", "李师傅", "张师傅", "刘师傅", "陈师傅", "杨师傅"};
        const double offsets[6][2] = {{0.012, -0.010}, {0.006, 0.011}, {-0.004, -0.013},
                                      {-0.011, 0.006}, {0.015, 0.004}, {-0.016, -0.002}};
        QList<MapAnnotation *> list;
        for (int i = 0; i < 6; ++i) {
            drivers.push_back(std::make_unique<PointAnnotation>(
                CLLocationCoordinate2D{kWestLake.latitude + offsets[i][0], kWestLake.longitude + offsets[i][1]}));
            drivers.back()->setTitle(names[i]);
            list.append(drivers.back().get());
        }
        map->setShowsUserLocation(true);
        map->updateUserLocation(kWestLake);
        // Six cards and the user mark are shown, then the capture waits until every tile has
        // arrived.
        map->addAnnotations(list);
        ScreenCapture::grab(map);
        QTRY_VERIFY_WITH_TIMEOUT(TileCache::shared().pendingCount() == 0, 10000);
        // The capture must produce a non-empty result.
        QVERIFY(!ScreenCapture::capture(map, QStringLiteral("map-drivers")).isEmpty());
        map->removeAnnotations(list);

        recorder.cards = false;
        const QPointF inMap(120, 180);
        UiTestDriver::pressAt(map->convertPoint_toView(inMap, nullptr));
        UiTestDriver::settle(0.6);
        UiTestDriver::releaseAt(map->convertPoint_toView(inMap, nullptr));
        QCOMPARE(recorder.longClicks.size(), 1);
        // The pressed coordinate becomes a titled pin, selected in code, so the picture shows its
        // bubble.
        PointAnnotation pressed(recorder.longClicks[0]);
        pressed.setTitle(QStringLiteral("浙江省杭州市西湖区北山街118号"));
        map->addAnnotation(&pressed);
        map->selectAnnotation_animated(&pressed, false);
        ScreenCapture::grab(map);
        QTRY_VERIFY_WITH_TIMEOUT(TileCache::shared().pendingCount() == 0, 10000);
        QVERIFY(!ScreenCapture::capture(map, QStringLiteral("map-long-press")).isEmpty());
        map->removeAnnotation(&pressed);

        // Close up, the streets carry their names.
        map->setRegion_animated({{30.2790, 120.1400}, {0.006, 0.006}}, false);
        // The region is now a 0.006° square around a nearby point, and again the test waits for
        // its tiles.
        ScreenCapture::grab(map);
        QTRY_VERIFY_WITH_TIMEOUT(TileCache::shared().pendingCount() == 0, 10000);
        QVERIFY(!ScreenCapture::capture(map, QStringLiteral("map-streets")).isEmpty());
        // The unreachable template is restored for the tests that follow.
        TileCache::shared().setUrlTemplate(QStringLiteral("http://127.0.0.1:9/tiles/{z}/{x}/{y}.png"));
    }
};

VEROLT_UI_TEST_MAIN(TestMapView)
#include "tst_MapView.moc"
