// The driver pin: where a record puts it and the card drawn there, in both layouts.
#include "ScreenCapture.h"
#include "UiTestDriver.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Image.h"
#include "ui/DriverAnnotation.h"
#include "ui/DriverAnnotationView.h"
#include "ui/RatingView.h"

#include <QtTest>

namespace {

// Driver record with the fixed number HZ0012 and a position that defaults to 30.25, 120.15; the
// tests vary status, level, name and position.
DriverInfo driver(const QString &status, float level, const QString &name = QStringLiteral("王师傅"),
                  float lat = 30.25f, float lon = 120.15f)
{
    return DriverInfo(Image::imageNamed(QStringLiteral("driver_default.png")).toQImage(), name, status, level,
                      QStringLiteral("8年"), 1234, QStringLiteral("300米"), QStringLiteral("13900000000"), lat, lon,
                      QStringLiteral("HZ0012"));
}

// Counts the stars whose picture equals the fully selected image pixel for pixel, using QImage
// equality.
int fullStars(RatingView *r)
{
    int n = 0;
    for (ImageView *s : {r->s1(), r->s2(), r->s3(), r->s4(), r->s5()})
        n += s->image().toQImage() == r->fullySelectedImage().toQImage() ? 1 : 0;
    return n;
}

} // namespace

class TestDriverAnnotationView : public QObject
{
    Q_OBJECT
private slots:
    void annotationCarriesTheRecordAndItsPoint()
    {
        // The position is given as floats, so it is compared against those float values widened to
        // double.
        DriverAnnotation a(driver(QStringLiteral("1"), 8, QStringLiteral("王师傅"), 30.5f, 120.25f));
        QCOMPARE(a.coordinate().latitude, double(30.5f));
        QCOMPARE(a.coordinate().longitude, double(120.25f));
        QCOMPARE(a.dDriverInfo().dDriverBh(), QStringLiteral("HZ0012"));
        QVERIFY(a.title().isNull());
        // A 0, 0 position is kept as given, and a null name is accepted.
        DriverAnnotation origin(driver(QStringLiteral("1"), 8, QString(), 0, 0));
        QCOMPARE(origin.coordinate().latitude, 0.0);
        QCOMPARE(origin.coordinate().longitude, 0.0);
    }

    void showsStatusAndStars_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<float>("level");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("rating");
        // Only status "1" is free, and its green here is 0x50B428, not the plain green the list
        // uses. Levels are truncated, not clamped: 7.9 gives 7, 10 stays 10 and −2 stays −2.
        QTest::newRow("free") << "1" << 7.9f << "空闲" << QColor(0x50, 0xB4, 0x28) << 7;
        QTest::newRow("reserved") << "2" << 10.0f << "预约" << QColor(Qt::red) << 10;
        QTest::newRow("five") << "5" << 3.0f << "预约" << QColor(Qt::red) << 3;
        QTest::newRow("empty") << "" << -2.0f << "预约" << QColor(Qt::red) << -2;
        QTest::newRow("none") << QString() << 0.0f << "预约" << QColor(Qt::red) << 0;
    }
    void showsStatusAndStars()
    {
        QFETCH(QString, status);
        QFETCH(float, level);
        QFETCH(QString, word);
        QFETCH(QColor, colour);
        QFETCH(int, rating);
        DriverAnnotation a(driver(status, level));
        DriverAnnotationView v(&a, QStringLiteral("driverAnnotation"));
        // The card is 124 × 54 whatever the record holds.
        QCOMPARE(v.frame(), QRectF(0, 0, 124, 54));
        QCOMPARE(v.statusLabel()->text(), word);
        QCOMPARE(v.statusLabel()->textColor().rgba(), colour.rgba());
        // The card's edge stripe: green for the free picture, orange for the busy one.
        const QColor stripe = v.backgroundView()->image().toQImage().pixelColor(2, 20);
        QCOMPARE(stripe.green() > stripe.red(), word == QStringLiteral("空闲"));
        QCOMPARE(v.ratingView()->rating(), rating);
    }

    void starsForLevels()
    {
        DriverAnnotation a(driver(QStringLiteral("1"), 10.0f));
        DriverAnnotationView v(&a, QStringLiteral("driverAnnotation"));
        // Level 10 fills all five stars and −1 fills none.
        QCOMPARE(fullStars(v.ratingView()), 5);
        DriverAnnotation b(driver(QStringLiteral("1"), -1.0f));
        DriverAnnotationView w(&b, QStringLiteral("driverAnnotation"));
        QCOMPARE(fullStars(w.ratingView()), 0);
    }

    void twoLayouts()
    {
        DriverAnnotation a(driver(QStringLiteral("1"), 6, QString()));
        // The true layout adds the number label, lifts the top row to y 3 and lowers the stars to
        // y 32; a null name shows as 司机师傅.
        DriverAnnotationView wide(&a, QStringLiteral("driverAnnotation"), true);
        QCOMPARE(wide.nameLabel()->frame(), QRectF(48, 3, 50, 15));
        QCOMPARE(wide.statusLabel()->frame(), QRectF(94, 3, 60, 15));
        QVERIFY(wide.numberLabel());
        QCOMPARE(wide.numberLabel()->text(), QStringLiteral("HZ0012"));
        QCOMPARE(wide.ratingView()->frame().topLeft(), QPointF(48, 32));
        QCOMPARE(wide.nameLabel()->text(), QStringLiteral("司机师傅"));

        // The false layout has no number label, its top row sits at y 8 and its stars at y 28, and
        // the x positions stay the same.
        DriverAnnotationView narrow(&a, QStringLiteral("driverAnnotation"), false);
        QCOMPARE(narrow.nameLabel()->frame(), QRectF(48, 8, 50, 15));
        QCOMPARE(narrow.statusLabel()->frame(), QRectF(94, 8, 60, 15));
        QVERIFY(!narrow.numberLabel());
        QCOMPARE(narrow.ratingView()->frame().topLeft(), QPointF(48, 28));
    }

    void longNamesAreCutAndTheCardIsNotClipped()
    {
        DriverAnnotation a(driver(QStringLiteral("1"), 9, QStringLiteral("欧阳长名字司机师傅")));
        DriverAnnotationView v(&a, QStringLiteral("driverAnnotation"));
        // A long name is cut with a trailing ellipsis character instead of running past its label.
        QVERIFY(v.nameLabel()->displayedText().endsWith(QChar(0x2026)));
        // Neither the view nor its background clips, so parts of the card may draw past its 124 ×
        // 54 frame.
        QVERIFY(!v.clipsToBounds());
        QVERIFY(!v.backgroundView()->clipsToBounds());
        View host(QRectF(0, 0, 160, 70));
        host.setBackgroundColor(QColor(0xE0, 0xEE, 0xEE));
        // Placed 10, 6 inside the 160 × 70 host so that the capture shows the whole card on a
        // coloured backdrop.
        v.setFrame(QRectF(10, 6, 124, 54));
        v.setParent(nullptr);
        host.addSubview(&v);
        ScreenCapture::capture(&host, QStringLiteral("driver-pin"));
        // v lives on the stack and host, declared after it, is destroyed first, so v is taken out
        // of host before the function returns.
        v.removeFromSuperview();
    }
};

VEROLT_UI_TEST_MAIN(TestDriverAnnotationView)
#include "tst_DriverAnnotationView.moc"
